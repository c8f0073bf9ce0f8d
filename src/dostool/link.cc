// doslink: the comma syntax of both families' linkers, "objs , exe , map , libs , def , res ;",
// on the command line and in @files, and the linker options of every line that links.
#include <string>
#include <vector>

#include "dostool/build.h"
#include "dostool/names.h"
#include "dostool/options.h"
#include "dostool/out.h"
#include "dostool/roles.h"
#include "dostool/words.h"

namespace dostool {

namespace {

enum class does { libdir, map, mapname, com, out, drop, refuse };

struct linkopt {
  const char* name;  // lower case; a name ending in ':' takes a value after it
  does what;
  const char* why;
};

// Looked up ignoring letter case, except the one pair the families tell apart by case: /l
// (line numbers) and /Lpath (library directories).
const linkopt linkopts[] = {
    {"libpath:", does::libdir, "library directories"},
    {"m", does::map, "map file"},
    {"s", does::map, "map file"},
    {"map", does::map, "map file"},
    {"map:", does::map, "map file"},
    {"t", does::com, "a .com program"},
    {"tdc", does::com, "a .com program"},
    {"out:", does::out, "exe name"},
    {"tpd", does::refuse, "a DLL"},
    {"twd", does::refuse, "a DLL"},
    {"dll", does::refuse, "a DLL"},
    {"implib:", does::refuse, "a DLL"},
    {"gi", does::refuse, "a DLL"},
    {"x", does::drop, "no map"},
    {"c", does::drop, "case-sensitive names"},
    {"v", does::drop, "debug information"},
    {"l", does::drop, "line numbers"},
    {"li", does::drop, "line numbers"},
    {"n", does::drop, "no default libraries"},
    {"i", does::drop, "initialised segments"},
    {"d", does::drop, "duplicate symbols"},
    {"e", does::drop, "extended dictionary"},
    {"q", does::drop, "quiet"},
    {"3", does::drop, "32-bit code"},
    {"p", does::drop, "pack code"},
    {"p-", does::drop, "pack code"},
    {"ap", does::drop, "application type"},
    {"aa", does::drop, "application type"},
    {"tpe", does::drop, "target type"},
    {"tde", does::drop, "target type"},
    {"twe", does::drop, "target type"},
    {"gn", does::drop, "no state files"},
    {"v:", does::drop, "version"},
    {"b:", does::drop, "image base"},
    {"j", does::drop, "search paths"},
    {"e05", does::drop, "extended dictionary"},
    {"noi", does::drop, "case-sensitive names"},
    {"noignorecase", does::drop, "case-sensitive names"},
    {"noe", does::drop, "extended dictionary"},
    {"noextdictionary", does::drop, "extended dictionary"},
    {"nod", does::drop, "no default libraries"},
    {"nod:", does::drop, "no default libraries"},
    {"nodefaultlib", does::drop, "no default libraries"},
    {"nodefaultlib:", does::drop, "no default libraries"},
    {"st:", does::drop, "stack size"},
    {"stack:", does::drop, "stack size"},
    {"se:", does::drop, "segments"},
    {"seg:", does::drop, "segments"},
    {"f", does::drop, "far calls"},
    {"farcall", does::drop, "far calls"},
    {"farcalltranslation", does::drop, "far calls"},
    {"packc", does::drop, "pack code"},
    {"packcode", does::drop, "pack code"},
    {"packd", does::drop, "pack data"},
    {"packdata", does::drop, "pack data"},
    {"exe", does::drop, "pack the exe"},
    {"exepack", does::drop, "pack the exe"},
    {"co", does::drop, "debug information"},
    {"codeview", does::drop, "debug information"},
    {"nologo", does::drop, "banner"},
    {"batch", does::drop, "no prompts"},
    {"onerror:", does::drop, "on error"},
    {"pm:", does::drop, "application type"},
    {"incremental:", does::drop, "incremental link"},
    {"machine:", does::drop, "target machine"},
    {"subsystem:", does::drop, "subsystem"},
    {"debug", does::drop, "debug information"},
    {"debug:", does::drop, "debug information"},
    {"warn:", does::drop, "warnings"},
    {"w", does::drop, "warnings"},
    {"pdb:", does::drop, "program database"},
    {"release", does::drop, "checksum"},
    {"opt:", does::drop, "optimisation"},
};

// The long options of family B's 16-bit linker, which takes any abbreviation of them
// (/noi, /far, /packc, /st:N): looked up after the table above, first match first.
const linkopt longopts[] = {
    {"map", does::map, "map file"},
    {"tiny", does::com, "a .com program"},
    {"alignment", does::drop, "alignment"},
    {"batch", does::drop, "no prompts"},
    {"codeview", does::drop, "debug information"},
    {"cparmaxalloc", does::drop, "memory allocation"},
    {"dosseg", does::drop, "segment order"},
    {"dsallocate", does::drop, "data allocation"},
    {"dynamic", does::drop, "overlays"},
    {"exepack", does::drop, "pack the exe"},
    {"farcalltranslation", does::drop, "far calls"},
    {"high", does::drop, "load high"},
    {"information", does::drop, "progress"},
    {"linenumbers", does::drop, "line numbers"},
    {"noextdictionary", does::drop, "extended dictionary"},
    {"nofarcalltranslation", does::drop, "far calls"},
    {"nogroupassociation", does::drop, "groups"},
    {"noignorecase", does::drop, "case-sensitive names"},
    {"nologo", does::drop, "banner"},
    {"nonullsdosseg", does::drop, "segment order"},
    {"nopackcode", does::drop, "pack code"},
    {"nopackfunctions", does::drop, "pack functions"},
    {"oldoverlay", does::drop, "overlays"},
    {"onerror", does::drop, "on error"},
    {"overlayinterrupt", does::drop, "overlays"},
    {"packcode", does::drop, "pack code"},
    {"packdata", does::drop, "pack data"},
    {"packfunctions", does::drop, "pack functions"},
    {"pause", does::drop, "pause"},
    {"pmtype", does::drop, "application type"},
    {"quicklibrary", does::drop, "quick library"},
    {"segments", does::drop, "segments"},
    {"stack", does::drop, "stack size"},
    {"warnfixup", does::drop, "fixups"},
};

const linkopt* findlinkopt(const std::string& opt, std::string* value) {
  if (opt.size() > 1 && opt[0] == 'L' && lower(opt).compare(0, 8, "libpath:") != 0 &&
      lower(opt) != "li") {
    *value = opt.substr(1);
    return &linkopts[0];
  }
  std::string lo = lower(opt);
  size_t colon = lo.find(':');
  std::string name = colon == std::string::npos ? lo : lo.substr(0, colon + 1);
  // Family A's off forms: "/P-" is an entry of its own, the others drop their '-'.
  if (colon == std::string::npos && name.size() > 1 && name.back() == '-' && name != "p-")
    name.pop_back();
  *value = colon == std::string::npos ? "" : opt.substr(colon + 1);
  for (const linkopt& o : linkopts)
    if (name == o.name) return &o;
  std::string bare = colon == std::string::npos ? name : name.substr(0, name.size() - 1);
  if (bare.size() < 2) return nullptr;
  for (const linkopt& o : longopts)
    if (std::string(o.name).compare(0, bare.size(), bare) == 0) return &o;
  return nullptr;
}

}  // namespace

bool knownlinkoption(const std::string& opt) {
  std::string value;
  return !opt.empty() && findlinkopt(opt, &value) != nullptr;
}

bool linkoption(build* b, const std::string& opt, const std::string& word, int* status) {
  std::string value;
  const linkopt* o = opt.empty() ? nullptr : findlinkopt(opt, &value);
  if (!o) {
    *status = unknown(word);
    return false;
  }
  switch (o->what) {
    case does::libdir:
      for (const std::string& d : listparts(value)) {
        if (!isdir(d)) {
          dropped("/L" + d, "no such directory");
          continue;
        }
        b->libdirs.push_back(hostof(d));
        b->lopts.push_back("-L" + hostof(d));
      }
      break;
    case does::map:
      b->map = true;
      if (!value.empty()) b->mapname = value;
      break;
    case does::mapname:
      b->mapname = value;
      break;
    case does::com:
      b->exeext = ".com";
      break;
    case does::out:
      b->exe = value;
      break;
    case does::drop:
      dropped(word, o->why);
      break;
    case does::refuse:
      *status = refused(word, o->why);
      return false;
  }
  return true;
}

namespace {

// The pieces of a linker line: names, '+', ',' and ';'.
struct piece {
  char is;  // 'w' a word, '+', ',', ';'
  std::string text;
};

// Takes the text apart; "@NAME" reads that file in its place, where a line end that does not
// follow a '+' ends a field as a comma does.
bool pieces(const std::string& text, bool file, int depth, std::vector<piece>* out,
            std::string* missing) {
  size_t i = 0, n = text.size();
  size_t linestart = out->size();  // the pieces of this line start here
  while (i < n) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '\n') {
      ++i;
      // "a+" then an empty line: the empty line's end follows no '+', and ends the field.
      bool plus = out->size() > linestart && out->back().is == '+';
      if (file && !plus) out->push_back({',', ""});
      linestart = out->size();
    } else if (c == '+' || c == ',' || c == ';') {
      out->push_back({c, ""});
      ++i;
    } else {
      std::string w;
      bool quoted = false;
      while (i < n) {
        char d = text[i];
        if (d == '"') {
          quoted = !quoted;
          ++i;
          continue;
        }
        // An option's list of directories holds ';' (/Lc:\dev\lib;lib); one at its end ends the
        // line.
        bool listsep = d == ';' && (w[0] == '/' || w[0] == '-') && i + 1 < n &&
                       text[i + 1] != ' ' && text[i + 1] != '\t' && text[i + 1] != '\r' &&
                       text[i + 1] != '\n' && text[i + 1] != ',';
        if (!quoted && !listsep &&
            (d == ' ' || d == '\t' || d == '\r' || d == '\n' || d == '+' || d == ',' || d == ';'))
          break;
        w += d;
        ++i;
      }
      if (w.size() > 1 && w[0] == '@' && depth < MAXNEST) {
        std::string inner;
        if (!readtext(w.substr(1), &inner)) {
          *missing = w.substr(1);
          return false;
        }
        if (!pieces(inner, true, depth + 1, out, missing)) return false;
      } else {
        out->push_back({'w', w});
      }
    }
  }
  return true;
}

// A word holding '/' after its start: split where the text before is no existing directory
// and the text after begins a known option ("setargv.obj/NOE", "/noi/e/st:0x1500").
std::vector<std::string> slashparts(const std::string& w) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p = 1; p < w.size(); ++p) {
    if (w[p] != '/') continue;
    size_t next = w.find('/', p + 1);
    std::string opt = w.substr(p + 1, next == std::string::npos ? std::string::npos : next - p - 1);
    if (isdir(w.substr(0, p)) || !knownlinkoption(opt)) continue;
    out.push_back(w.substr(start, p - start));
    start = p;
  }
  out.push_back(w.substr(start));
  return out;
}

}  // namespace

int doslink(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += a + " ";
  std::vector<piece> ps;
  std::string missing;
  if (!pieces(text, false, 0, &ps, &missing)) return fatal("Unable to open file '" + missing + "'");
  build b;
  std::vector<std::string> fields[6];
  int field = 0, status = 0;
  for (const piece& p : ps) {
    if (p.is == ';') break;
    if (p.is == ',') {
      ++field;
      continue;
    }
    if (p.is != 'w') continue;
    for (const std::string& w : slashparts(p.text)) {
      bool option = w.size() > 1 && (w[0] == '/' || w[0] == '-');
      if (option && w[0] == '/' && !knownlinkoption(w.substr(1)) && present(w)) option = false;
      if (option) {
        if (ignored(w)) {
          dropped(w, "DOSTOOL_IGNORE");
        } else if (!linkoption(&b, w.substr(1), w, &status)) {
          return status;
        }
      } else if (field < 6) {
        fields[field].push_back(w);
      }
    }
  }
  // Without commas every name is in the first field: the objects, and the .lib names libraries.
  for (const std::string& w : fields[0]) {
    std::string e = extof(w);
    if (e == "def" || e == "res") {
      dropped(w, e == "def" ? "module definition" : "Windows resources");
    } else {
      b.inputs.push_back({w, e == "lib" ? kind::library : kind::object});
    }
  }
  if (!fields[1].empty()) b.exe = fields[1][0];
  if (!fields[2].empty()) {
    if (lower(fields[2][0]) == "nul" || lower(fields[2][0]) == "nul.map")
      b.map = false, b.mapname.clear();
    else
      b.mapname = fields[2][0];
  }
  for (const std::string& w : fields[3]) b.inputs.push_back({w, kind::library});
  for (int f = 4; f < 6; ++f)
    for (const std::string& w : fields[f])
      dropped(w, f == 4 ? "module definition" : "Windows resources");
  return runlink(b);
}

}  // namespace dostool
