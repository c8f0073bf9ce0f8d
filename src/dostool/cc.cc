// doscc and doscc-b: the compiler lines of both families, read into a build through the option
// tables, then compiled and linked.
#include <string>
#include <vector>

#include "dostool/build.h"
#include "dostool/names.h"
#include "dostool/options.h"
#include "dostool/out.h"
#include "dostool/roles.h"
#include "dostool/settings.h"
#include "dostool/words.h"

namespace dostool {

namespace {

// Each existing directory of a ';'-list, as a host path; the others are dropped (a DOS
// compiler's own c:\...\include).
std::vector<std::string> existingdirs(const std::string& list, const std::string& word) {
  std::vector<std::string> out;
  for (const std::string& d : listparts(list)) {
    if (isdir(d))
      out.push_back(hostof(d));
    else
      dropped(word.substr(0, 2) + d, "no such directory");
  }
  return out;
}

struct reading {
  build b;
  bool ccb;
  std::string oname;      // an -o name, decided at the end: the object, or a linking line's exe
  bool linkrest = false;  // family B after /link: the words go to the link
};

// The linker option word of a compiler line: -lX is one option when X is one, else its letters.
bool linkletters(reading* r, const std::string& word, const std::string& x, int* status) {
  if (knownlinkoption(x)) return linkoption(&r->b, x, word, status);
  for (char c : x) {
    std::string one(1, c);
    if (!knownlinkoption(one)) {
      *status = unknown(word);
      return false;
    }
    if (!linkoption(&r->b, one, word, status)) return false;
  }
  return true;
}

// The options whose off form is dropped, having no opposite on the host.
bool offdrops(act a) {
  return a == act::opt || a == act::optoff || a == act::debug || a == act::thread ||
         a == act::refuse;
}

// -I and -L: each existing directory of the list, for the host and for the searches.
void directories(build* b, act a, const std::string& value, const std::string& word) {
  for (const std::string& d : existingdirs(value, word)) {
    if (a == act::include) {
      b->copts.push_back("-I" + d);
      b->incdirs.push_back(d);
    } else {
      b->libdirs.push_back(d);
      b->lopts.push_back("-L" + d);
    }
  }
}

// A name with a '\' at its end is the objects' directory (/Foobj\, -oobj\); else family B's /Fo
// names the object, and an -o name waits for the end of the line, where -c decides whether it
// names the object or the exe.
void objectname(reading* r, const option* o, const std::string& value) {
  if (value.back() == '\\' || value.back() == '/') {
    r->b.objdir = value.substr(0, value.size() - 1);
  } else if (!r->ccb || o->text[0] != '/') {
    r->oname = value;
  } else {
    r->b.objname = value;
  }
}

// The one optimisation option, where the first stood; -O0 when the last turns it off.
void optimise(build* b, act a) {
  if (b->optat < 0) {
    b->optat = static_cast<int>(b->copts.size());
    b->copts.push_back("-O2");
  }
  b->optoff = a == act::optoff;
}

void once(std::vector<std::string>* opts, const char* opt) {
  for (const std::string& o : *opts)
    if (o == opt) return;
  opts->push_back(opt);
}

// The value of the option o written as w[*i]: the rest of its word, or, for an option that takes
// one and has none there, the next word (i moves past it). False, with *status set, when the
// command stops.
bool optionvalue(reading* r, const option* o, const std::vector<std::string>& w, size_t* i,
                 std::string* value, int* status) {
  const std::string& word = w[*i];
  *value = word.substr(std::string(o->text).size());
  if (!value->empty() || (o->is != form::value && o->does != act::obj)) return true;
  if (o->is == form::value && !r->ccb && o->does != act::obj) {
    *status = unknown(word);
    return false;
  }
  if (*i + 1 >= w.size()) {
    *status = fatal("Option " + word + " needs a value");
    return false;
  }
  *value = w[++*i];
  return true;
}

// Applies one option; i moves past a value written apart. False when the command stops.
bool apply(reading* r, const option* o, bool off, const std::vector<std::string>& w, size_t* i,
           int* status) {
  build& b = r->b;
  const std::string& word = w[*i];
  std::string value;
  if (!optionvalue(r, o, w, i, &value, status)) return false;
  if (off && offdrops(o->does)) {
    dropped(word, o->what);
    return true;
  }
  switch (o->does) {
    case act::compileonly:
      b.compileonly = !off;
      break;
    case act::define:
      b.copts.push_back((o->text[1] == 'D' ? "-D" : "-U") + value);
      break;
    case act::include:
    case act::libdir:
      directories(&b, o->does, value, word);
      break;
    case act::exe:
      b.exe = value;
      break;
    case act::obj:
      objectname(r, o, value);
      break;
    case act::outdir:
      b.objdir = value;
      break;
    case act::opt:
    case act::optoff:
      optimise(&b, o->does);
      break;
    case act::debug:
      once(&b.copts, "-g");
      break;
    case act::uchar:
      b.copts.push_back(off ? "-fsigned-char" : "-funsigned-char");
      break;
    case act::cpp:
      b.all = value.empty() || value[0] != '-' ? lang::cxx : lang::byext;
      break;
    case act::csrc:
      b.all = lang::c;
      break;
    case act::assembly:
      b.assembly = !off;
      break;
    case act::syntax:
      b.syntaxonly = !off;
      break;
    case act::map:
      b.map = !off;
      if (r->ccb && !value.empty()) b.mapname = value;
      break;
    case act::linkopt:
      return linkletters(r, word, value, status);
    case act::com:
      b.exeext = off ? ".exe" : ".com";
      break;
    case act::thread:
      once(&b.copts, "-pthread");
      once(&b.lopts, "-pthread");
      break;
    case act::link:
      r->linkrest = true;
      break;
    case act::filec:
    case act::filecpp:
      b.inputs.push_back({value, kind::source, o->does == act::filec ? lang::c : lang::cxx});
      break;
    case act::drop:
      dropped(word, o->what);
      break;
    case act::refuse:
      *status = refused(word, o->what);
      return false;
  }
  return true;
}

// A word after family B's /link: a linker option, or a library or object for the link.
bool linkword(reading* r, const std::string& word, int* status) {
  if (word[0] == '/' || word[0] == '-') return linkoption(&r->b, word.substr(1), word, status);
  std::string e = extof(word);
  r->b.inputs.push_back({word, e == "obj" ? kind::object : kind::library});
  return true;
}

// Family A's default options, as if their words came first: NAME.cfg in the current directory,
// NAME the name the compiler was started under, then the files DOSTOOL_CFG lists.
bool defaults(std::vector<std::string>* words, std::string* missing) {
  std::string text;
  std::string own = config.started + ".cfg";
  if (!config.started.empty() && present(own) && readtext(own, &text)) *words = textwords(text);
  for (const std::string& f : config.cfg) {
    if (!readtext(f, &text)) {
      *missing = f;
      return false;
    }
    std::vector<std::string> more = textwords(text);
    words->insert(words->end(), more.begin(), more.end());
  }
  return true;
}

int compiler(const std::vector<std::string>& args, bool ccb) {
  std::vector<std::string> all, w;
  std::string missing;
  if (!ccb && !defaults(&all, &missing)) return fatal("Unable to open file '" + missing + "'");
  all.insert(all.end(), args.begin(), args.end());
  if (!expand(all, !ccb, &w, &missing)) return fatal("Unable to open file '" + missing + "'");
  reading r;
  r.ccb = ccb;
  int status = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    const std::string& word = w[i];
    if (word.empty()) continue;
    if (r.linkrest) {
      if (!linkword(&r, word, &status)) return status;
      continue;
    }
    bool isoption = word.size() > 1 && (word[0] == '-' || (ccb && word[0] == '/'));
    if (isoption && ccb && word[0] == '/' && present(word) && !isdir(word)) isoption = false;
    if (!isoption) {
      if (!fileword(&r.b, word, &status)) return status;
      continue;
    }
    if (ignored(word)) {
      dropped(word, "DOSTOOL_IGNORE");
      continue;
    }
    bool off;
    const option* o = findoption(word, ccb, &off);
    if (!o) return unknown(word);
    if (!apply(&r, o, off, w, &i, &status)) return status;
  }
  if (!r.oname.empty()) {
    std::string e = extof(r.oname);
    bool linking = !r.b.compileonly && !r.b.assembly && !r.b.syntaxonly;
    if (linking && (e == "exe" || e == "com" || (ccb && !hasext(r.oname))))
      r.b.exe = r.oname;
    else
      r.b.objname = r.oname;
  }
  return runbuild(r.b);
}

}  // namespace

int doscc(const std::vector<std::string>& args) {
  return compiler(args, false);
}

int dosccb(const std::vector<std::string>& args) {
  return compiler(args, true);
}

}  // namespace dostool
