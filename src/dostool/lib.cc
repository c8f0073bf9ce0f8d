// doslib: the librarian's commands, "LIB [options] commands [, listfile [, newlib]] [;]", applied
// in the order written to a copy of the ar archive LIB, which then replaces it.
#include <cstdio>
#include <string>
#include <vector>

#include "dostool/build.h"
#include "dostool/names.h"
#include "dostool/out.h"
#include "dostool/roles.h"
#include "dostool/run.h"
#include "dostool/settings.h"
#include "dostool/words.h"
#include "platform/dosfs.h"
#include "platform/files.h"
#include "platform/tools.h"

namespace dostool {

namespace {

// The pieces of a librarian line: words, ',', ';', and 'e', the end of a file's line without
// '&', which ends the commands.
struct piece {
  // 'w', ',', ';' or 'e'; text is filled for 'w' alone.
  char is;
  std::string text;
};

// Splits text into pieces, putting the contents of an @file in the place of its word. Only in a
// file does a line end mean anything; on the command line it is a blank. False, with the name in
// *missing, when a file cannot be read.
bool pieces(const std::string& text, bool file, int depth, std::vector<piece>* out,
            std::string* missing) {
  size_t i = 0, n = text.size();
  bool amp = false;  // the line so far ends in '&'
  bool any = false;  // the line holds text
  while (i < n) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '\n') {
      ++i;
      // A blank line gives no 'e', nor does a last line that lacks its newline, so commands may go
      // on after such a file.
      if (file && any && !amp) out->push_back({'e', ""});
      amp = any = false;
    } else if (c == '&') {
      // Counts as a continuation only when it comes last on its line: a later word, ',' or ';'
      // sets amp back to false.
      amp = any = true;
      ++i;
    } else if (c == ',' || c == ';') {
      out->push_back({c, ""});
      amp = false;
      any = true;
      ++i;
    } else {
      std::string w;
      while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n' &&
             text[i] != ',' && text[i] != ';' && text[i] != '&')
        w += text[i++];
      amp = false;
      any = true;
      // At depth MAXNEST the word is kept as it stands, which ends the recursion of a file that
      // names itself. A lone '@' is an ordinary word.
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

enum class op { add, remove, replace, extract, extractremove };

// One step for apply, with the name as written and no extension added yet.
struct command {
  op what;
  std::string name;
};

op opof(const std::string& ops) {
  if (ops == "-") return op::remove;
  if (ops == "-+" || ops == "+-") return op::replace;
  if (ops == "*") return op::extract;
  if (ops == "-*" || ops == "*-") return op::extractremove;
  return op::add;  // "+", "++" and a bare name
}

// The commands of one word: "+a.obj+b.obj", "-+x", "*y"; an operator alone waits in pending for
// the next word.
bool commandsof(const std::string& w, std::string* pending, std::vector<command>* out,
                int* status) {
  size_t i = 0;
  while (i < w.size()) {
    // A word is read as operators, then a name, over and over. Only '+' ends a name, so '-' may
    // stand inside one: "+my-file+b" adds my-file and b.
    std::string ops;
    while (i < w.size() && (w[i] == '+' || w[i] == '-' || w[i] == '*')) ops += w[i++];
    std::string name;
    while (i < w.size() && w[i] != '+') name += w[i++];
    if (name.empty()) {
      *pending = ops;
      // The word is used up here, as a '+' would have been taken among the operators. With "-+"
      // and then "x", the second word finds "-+" in pending and becomes a replace.
      continue;
    }
    if (ops.empty()) {
      ops = *pending;
      if (ops.empty()) {
        // A bare name is an add, but only with the extension .obj or .lib or none at all;
        // "readme.txt" stops the command.
        std::string e = extof(name);
        if (hasext(name) && e != "obj" && e != "lib") {
          *status = fatal("'" + name + "' is no object or library");
          return false;
        }
      }
    }
    // A waiting operator serves one name only; the next bare name is an add again.
    pending->clear();
    out->push_back({opof(ops), name});
  }
  return true;
}

// Reads one option word. /out: gives the library's name, options without meaning for ar are
// dropped with a notice, and any other stops the command.
bool libraryoption(const std::string& w, std::string* out, int* status) {
  std::string lo = lower(w.substr(1));
  if (lo.compare(0, 4, "out:") == 0) {
    *out = w.substr(5);
    return true;
  }
  // Compared as whole words, in lower case, without the leading '/'.
  static const char* const dropped_[] = {
      "c", "e", "0", "a", "batch", "nologo", "noi", "noe", "noignorecase", "noextdictionary"};
  for (const char* d : dropped_) {
    if (lo == d) {
      dropped(w, "librarian option");
      return true;
    }
  }
  // Takes /p, /p512, /p:512 and /pagesize:512. An ar archive has no page size, so the number is
  // not used.
  if ((lo[0] == 'p' && lo.find_first_not_of("0123456789", 1) == std::string::npos) ||
      lo.compare(0, 2, "p:") == 0 || lo.compare(0, 9, "pagesize:") == 0) {
    dropped(w, "page size");
    return true;
  }
  *status = unknown(w);
  return false;
}

// The work on the copy: its members as ar lists them, kept in step with each command.
struct work {
  std::string libword;  // LIB as the command named it, ".lib" added
  std::string temp;     // the copy, a host path
  std::string scratch;  // a directory of this run for listings and renamed members
  std::vector<std::string> members;
  // Numbers the directories m0, m1 and so on under scratch.
  int made = 0;
};

// Reads the member names of archive, one a line, from ar's "t" output. The listing goes to the
// same file on each call, so it is read in full before the next one.
bool members(const std::string& archive, const std::string& scratch,
             std::vector<std::string>* out) {
  out->clear();
  std::string list = scratch + "/list";
  dosmake::toolhold(list.c_str());
  std::vector<std::string> argv = config.ar;
  argv.insert(argv.end(), {"t", archive});
  if (hostrun(argv, list.c_str()) != 0) return false;
  std::string text;
  readtext(list, &text);
  std::string w;
  for (char c : text) {
    if (c == '\n') {
      if (!w.empty()) out->push_back(w);
      w.clear();
    } else if (c != '\r') {
      w += c;
    }
  }
  return true;
}

// Directory, extension and letter case do not count: "OBJ\MAIN.OBJ" matches the member main.obj.
bool same(const std::string& member, const std::string& name) {
  return lower(basename(member)) == lower(basename(name));
}

// Gives copies of the names, so removeall can erase from wk->members while it walks the result.
std::vector<std::string> matching(const work& wk, const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& m : wk.members)
    if (same(m, name)) out.push_back(m);
  return out;
}

int ar(const std::vector<std::string>& words, const char* outfile = nullptr) {
  std::vector<std::string> argv = config.ar;
  argv.insert(argv.end(), words.begin(), words.end());
  return hostrun(argv, outfile);
}

int removeall(work* wk, const std::vector<std::string>& ms) {
  for (const std::string& m : ms) {
    // The list changes only after ar has succeeded, so it stays in step with the archive.
    if (int s = ar({"d", wk->temp, m})) return s;
    // The step back makes up for the erased element. At i = 0 the unsigned index wraps round, and
    // the loop's ++i brings it to 0 again.
    for (size_t i = 0; i < wk->members.size(); ++i)
      if (wk->members[i] == m) wk->members.erase(wk->members.begin() + i--);
  }
  return 0;
}

// Adds one object file under its base name lower-cased.
int addobject(work* wk, const std::string& host, bool check, const std::string& word) {
  std::string member = lower(host.substr(host.find_last_of('/') + 1));
  // A plain add leaves a member of that name alone, warns and still counts as success, so the
  // commands after it run.
  if (check && !matching(*wk, member).empty()) {
    warning("'" + word + "' already in " + wk->libword + ", not changed");
    return 0;
  }
  std::string file = host;
  // ar names a member after its file, so a host file MAIN.OBJ is first copied to main.obj. The
  // numbered directory keeps it apart from other copies of the same name.
  if (member != host.substr(host.find_last_of('/') + 1)) {
    std::string dir = wk->scratch + "/m" + std::to_string(wk->made++);
    dosmake::toolhold(dir.c_str());
    dosmake::makedir(dir.c_str());
    file = dir + "/" + member;
    dosmake::toolhold(file.c_str());
    if (dosmake::copyfile(host.c_str(), file.c_str(), 0) != dosmake::copyok)
      return fatal("Unable to open file '" + word + "'");
  }
  if (int s = ar({"rc", wk->temp, file})) return s;
  wk->members.push_back(member);
  return 0;
}

// Adds every member of another library.
int addlibrary(work* wk, const std::string& word, bool check) {
  if (!present(word)) return fatal("Unable to open file '" + word + "'");
  std::string host = hostof(word);
  if (dosobject(host))
    return fatal("'" + word + "' is a DOS object file: delete it and build again");
  std::vector<std::string> theirs;
  // From here each member is extracted to a file and added from there, since ar takes members from
  // files. Names keep their letter case, which matching ignores.
  if (!members(host, wk->scratch, &theirs)) return 1;
  std::string dir = wk->scratch + "/m" + std::to_string(wk->made++);
  dosmake::toolhold(dir.c_str());
  dosmake::makedir(dir.c_str());
  for (const std::string& m : theirs) {
    std::string file = dir + "/" + m;
    dosmake::toolhold(file.c_str());
    if (int s = ar({"p", host, m}, file.c_str())) return s;
    // Members added by this same call count too: when the other library holds a name twice, a
    // plain add takes the first and warns at the second.
    if (check && !matching(*wk, m).empty()) {
      warning("'" + m + "' already in " + wk->libword + ", not changed");
      continue;
    }
    if (int s = ar({"rc", wk->temp, file})) return s;
    // Recorded at once, so the next member and the commands that follow see it.
    wk->members.push_back(m);
  }
  return 0;
}

// Carries out one command on the copy. A failure midway may leave the copy half changed; doslib
// then deletes it and the library stays as it was.
int apply(work* wk, const command& c) {
  std::string e = extof(c.name);
  bool lib = e == "lib";
  std::string name = lib ? c.name : withext(c.name, ".obj");
  if (c.what == op::add || c.what == op::replace) {
    bool check = c.what == op::add;
    if (!check) {
      // A replace whose member is not there finds nothing to remove and turns into an add.
      if (int s = removeall(wk, matching(*wk, name))) return s;
    }
    if (lib) return addlibrary(wk, name, check);
    if (!present(name)) return fatal("Unable to open file '" + name + "'");
    if (dosobject(name))
      return fatal("'" + name + "' is a DOS object file: delete it and build again");
    return addobject(wk, hostof(name), check, c.name);
  }
  std::vector<std::string> ms = matching(*wk, name);
  // Removing or extracting a member that does not exist fails, and the commands after it are not
  // run.
  if (ms.empty()) {
    error("'" + c.name + "' not found in library");
    return 1;
  }
  // Extraction comes before removal, so for "-*x" a failed write to x.obj returns while the member
  // is still in the copy. With several matches the first is the one extracted.
  if (c.what != op::remove) {
    std::string out = hostof(newext(c.name, ".obj"));
    if (int s = ar({"p", wk->temp, ms[0]}, out.c_str())) return s;
  }
  if (c.what == op::extract) return 0;
  return removeall(wk, ms);
}

// The list file: each member and the public symbols the host's nm finds in it.
int listing(const work& wk, const std::string& listword) {
  std::string symbols = wk.scratch + "/nm";
  dosmake::toolhold(symbols.c_str());
  std::vector<std::string> argv = config.nm;
  argv.insert(argv.end(), {"-g", "--defined-only", wk.temp});
  if (int s = hostrun(argv, symbols.c_str())) return s;
  std::string text, out, line;
  readtext(symbols, &text);
  for (char c : text) {
    if (c != '\n') {
      line += c;
      continue;
    }
    // nm heads each member with "main.obj:" and gives a symbol as "00000000 T start". The first is
    // written without its colon, the second as a tab and the text after the last blank.
    if (!line.empty() && line.back() == ':') {
      out += line.substr(0, line.size() - 1) + "\r\n";
    } else {
      size_t sp = line.rfind(' ');
      if (sp != std::string::npos && !line.empty()) out += "\t" + line.substr(sp + 1) + "\r\n";
    }
    line.clear();
  }
  std::string name = hostof(withext(listword, ".lst"));
  // Opened in binary because the lines already carry their DOS ends, "\r\n".
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return fatal("Unable to create file '" + withext(listword, ".lst") + "'");
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
  return 0;
}

// The commands applied to the copy, its index, the list file.
int update(work* wk, const std::vector<command>& commands, const std::string& listname) {
  int status;
  for (const command& c : commands)
    if ((status = apply(wk, c)) != 0) return status;
  // "s" writes the archive's symbol index, which the host linker searches; it comes after the last
  // command so that it covers the final members.
  if ((status = ar({"s", wk->temp})) != 0) return status;
  // "nul" is the DOS null device: a listing sent there is not made.
  if (!listname.empty() && lower(listname) != "nul") return listing(*wk, listname);
  return 0;
}

}  // namespace

namespace {

// What a librarian line asks for.
struct libline {
  std::string lib;       // the library, as written
  std::string listfile;  // the list file, or ""
  std::string newlib;    // the library to write instead, or ""
  std::vector<command> commands;
};

// Reads the pieces of a librarian line. The library is the first word that is no option, unless
// /out: named it; the commands follow, then ", listfile" and ", newlib".
bool readline(const std::vector<piece>& ps, libline* line, int* status) {
  std::string outname, pending;
  std::vector<std::string> words;
  // Counts the commas: 0 is the library and its commands, 1 the list file, 2 and above the new
  // library.
  int field = 0;
  bool ended = false;
  for (const piece& p : ps) {
    if (p.is == ';') break;
    if (p.is == 'e') {
      // After a file's closing line only ';' or further line ends may follow; other text is
      // refused and not silently lost.
      ended = true;
    } else if (ended) {
      *status = fatal("Text after the last command: " + (p.is == 'w' ? p.text : ","));
      return false;
    } else if (p.is == ',') {
      ++field;
    } else if (field > 0) {
      std::string& name = field == 1 ? line->listfile : line->newlib;
      // The first word of the field counts; later ones are passed over.
      if (name.empty()) name = p.text;
    } else if (p.text.size() > 1 && p.text[0] == '/') {
      if (!libraryoption(p.text, &outname, status)) return false;
    } else {
      words.push_back(p.text);
    }
  }
  // With /out: every word is a command. Without it words[0] is the library and the commands begin
  // at 1.
  size_t first = outname.empty() ? 1 : 0;
  if (outname.empty() && words.empty()) {
    *status = fatal("No library named");
    return false;
  }
  line->lib = outname.empty() ? words[0] : outname;
  // pending is shared by all the words, so an operator at the end of one reaches the next.
  for (size_t i = first; i < words.size(); ++i)
    if (!commandsof(words[i], &pending, &line->commands, status)) return false;
  return true;
}

// The copy the commands work on: of the library when it exists, else an empty archive.
int startcopy(work* wk) {
  if (!present(wk->libword)) {
    std::FILE* f = std::fopen(wk->temp.c_str(), "wb");
    if (!f) return fatal("Unable to create file '" + wk->libword + "'");
    // These eight bytes are the whole of an empty ar archive. The member list stays empty to
    // match.
    std::fputs("!<arch>\n", f);
    std::fclose(f);
    return 0;
  }
  if (dosobject(wk->libword))
    return fatal("'" + wk->libword + "' is a DOS object file: delete it and build again");
  if (dosmake::copyfile(hostof(wk->libword).c_str(), wk->temp.c_str(), 0) != dosmake::copyok)
    return fatal("Unable to open file '" + wk->libword + "'");
  // The list is read from the copy, the archive the commands will change.
  return members(wk->temp, wk->scratch, &wk->members) ? 0 : 1;
}

}  // namespace

int doslib(const std::vector<std::string>& args) {
  std::string text;
  // Joined with blanks, so commands and commas read the same however the shell split them.
  for (const std::string& a : args) text += a + " ";
  std::vector<piece> ps;
  std::string missing;
  if (!pieces(text, false, 0, &ps, &missing)) return fatal("Unable to open file '" + missing + "'");
  libline line;
  int status = 0;
  // The whole line is read before any file is made, so a mistake in it leaves the disk untouched.
  if (!readline(ps, &line, &status)) return status;
  work wk;
  wk.libword = withext(line.lib, ".lib");
  char dir[4096];
  if (!dosmake::tooltempdir(dir, sizeof dir))
    return fatal("Unable to create a temporary directory");
  wk.scratch = dir;
  // With a new library named, the result goes there and the old one is only read.
  std::string target = hostof(line.newlib.empty() ? wk.libword : withext(line.newlib, ".lib"));
  size_t cut = target.find_last_of('/');
  // For out/x.lib the copy is out/~x.lib, in the same directory, so the rename below can replace
  // the target in one step.
  wk.temp = cut == std::string::npos ? "~" + target
                                     : target.substr(0, cut + 1) + "~" + target.substr(cut + 1);
  dosmake::toolhold(wk.temp.c_str());
  status = startcopy(&wk);
  if (status == 0) status = update(&wk, line.commands, line.listfile);
  // Reached only when every command, the index and the listing succeeded.
  if (status == 0 && std::rename(wk.temp.c_str(), target.c_str()) != 0)
    status = fatal("Unable to create file '" + wk.libword + "'");
  if (status != 0) {
    std::remove(wk.temp.c_str());
    return status;
  }
  // The copy now bears the library's name, so the hold on its old name is dropped.
  dosmake::toolunhold(wk.temp.c_str());
  return 0;
}

}  // namespace dostool
