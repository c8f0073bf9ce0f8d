// The work of a compiler or linker line: the inputs checked, one host compile a source (with its
// include shadow and its dependency records), then one link. Sections: the inputs, the
// dependency records, the compile, the link.
#include "dostool/build.h"

#include <cstdio>

#include "dostool/names.h"
#include "dostool/out.h"
#include "dostool/run.h"
#include "dostool/settings.h"
#include "dostool/shadow.h"
#include "platform/dosname.h"
#include "platform/files.h"
#include "platform/tools.h"

namespace dostool {

namespace {

// The directory this run holds for its files (the host compiler's dependency lists, the
// include shadows), made on first use.
std::string heldir;
// Set on the first attempt, even a failed one, so a run asks for its directory once. An empty
// heldir with heldmade true means there is none, and compileone then goes without include shadows
// and dependency records.
bool heldmade;

std::string rundir() {
  if (!heldmade) {
    heldmade = true;
    char buf[4096];
    if (dosmake::tooltempdir(buf, sizeof buf)) heldir = buf;
  }
  return heldir;
}

// The output name as the DOS tool formed it, mapped like any DOS name so that an existing file
// in another letter case is the one written.
std::string outname(const std::string& dosname) {
  return hostof(dosname);
}

// A language forced on the one source wins over the one set for the whole line, and the extension
// decides only when both are byext.
bool iscxx(const build& b, const input& in) {
  lang l = in.as != lang::byext ? in.as : b.all;
  if (l != lang::byext) return l == lang::cxx;
  std::string e = extof(in.word);
  return e == "cpp" || e == "cxx" || e == "cc";
}

// ---- The inputs ----

// The host path of an object word (".obj" added without an extension), "" when it is a runtime
// name that no file answers; false (the message printed) when it cannot be used.
bool objectfile(const std::string& word, std::string* host, int* status, bool quiet = false) {
  // A file that exists wins over the runtime name, so a project's own object with such a name is
  // linked and not dropped.
  std::string name = withext(word, ".obj");
  if (!present(name)) {
    if (runtimename(word, ".obj")) {
      // runbuild checks with quiet set and runlink asks again without it, so the notice is printed
      // once.
      if (!quiet) dropped(word, "runtime module");
      host->clear();
      return true;
    }
    *status = fatal("Unable to open file '" + name + "'");
    return false;
  }
  // The host linker cannot read a DOS object, so a leftover one is refused here with its remedy.
  if (dosobject(name)) {
    *status = fatal("'" + name + "' is a DOS object file: delete it and build again");
    return false;
  }
  *host = hostof(name);
  return true;
}

// Like objectfile, but searched for in dirs. A runtime library that is not found gives true with
// *host empty, and runlink leaves it out.
bool libraryfile(const std::string& word, const std::vector<std::string>& dirs, std::string* host,
                 int* status, bool quiet = false) {
  *host = findlib(word, dirs);
  if (host->empty()) {
    if (runtimename(word, ".lib")) {
      if (!quiet) dropped(word, "runtime library");
      return true;
    }
    *status = fatal("Unable to open file '" + withext(word, ".lib") + "'");
    return false;
  }
  if (dosobject(*host)) {
    *status = fatal("'" + word + "' is a DOS object file: delete it and build again");
    return false;
  }
  return true;
}

// ---- The dependency records ----

std::string word16(unsigned w) {
  // Low byte first: 0x1234 gives the bytes 34 12.
  return std::string{static_cast<char>(w & 0xff), static_cast<char>(w >> 8 & 0xff)};
}

// A record: type, length (contents and checksum), contents, a checksum bringing the sum to zero.
std::string record(int type, const std::string& contents) {
  std::string r =
      static_cast<char>(type) + word16(static_cast<unsigned>(contents.size() + 1)) + contents;
  // Summed over type, length and contents. A sum of 0x1f0 gives the checksum 0x10, and 0x1f0 +
  // 0x10 = 0x200 has a zero low byte.
  unsigned sum = 0;
  for (unsigned char c : r) sum += c;
  return r + static_cast<char>(-sum & 0xff);
}

// The names of a host compiler's dependency list ("obj: a.c b.h \" lines), the target left out.
std::vector<std::string> depnames(const std::string& text) {
  std::vector<std::string> names;
  std::string w;
  bool target = true;
  // Runs one step past the end with a blank in place of a character, so a last word without a
  // newline is still stored.
  for (size_t i = 0; i <= text.size(); ++i) {
    char c = i < text.size() ? text[i] : ' ';
    // A backslash at a line's end continues the list and counts as a blank; the line end after it
    // is then skipped as one more separator.
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) {
      c = ' ';
    } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '#')) {
      w += text[++i];
      continue;
    } else if (c == '$' && i + 1 < text.size() && text[i + 1] == '$') {
      // The list is written for make, where "$$" stands for one '$'.
      w += text[++i];
      continue;
    }
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      w += c;
      continue;
    }
    if (w.empty()) continue;
    if (target) {
      // Holds for "x.obj:" and for a colon standing apart, as in "x.obj :", since the word ":"
      // ends in one too.
      if (w.back() == ':') target = false;
    } else if (w != ":") {
      names.push_back(w);
    }
    w.clear();
  }
  return names;
}

// Writes DEP beside the object from the host compiler's list: a translator header naming the
// source, one dependency comment for each file read (its DOS date and time), the end mark.
void writedeps(const std::string& sourceword, const std::string& listfile,
               const std::string& shadowdir, const std::string& dep) {
  std::string text;
  std::FILE* in = std::fopen(listfile.c_str(), "rb");
  // Without a readable list no record is written, and the compile still counts as good.
  if (!in) return;
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, got);
  std::fclose(in);
  char cwd[4096];
  std::string here = dosmake::toolcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" : "";
  // The length goes in a single byte, so this name and each one below is cut at 255 characters.
  std::string module = sourceword.substr(0, 255);
  std::string out = record(0x80, static_cast<char>(module.size()) + module);
  for (std::string name : depnames(text)) {
    // Files of the include shadow belong to this run alone and are no dependency of the project.
    // The slash is part of the comparison, so shadow "t/s1" does not match "t/s10/a.h".
    if (!shadowdir.empty() && name.compare(0, shadowdir.size() + 1, shadowdir + "/") == 0) continue;
    // Names under the current directory are made relative: in /w, "/w/inc/a.h" becomes "inc/a.h".
    if (!here.empty() && name.compare(0, here.size(), here) == 0) name = name.substr(here.size());
    name = name.substr(0, 255);
    uint32_t t = dosmake::filetime(name.c_str());
    // Built from single characters because a string literal starting with '\0' would end at once.
    // After these two bytes come the time's low half, its high half, the name's length and the
    // name.
    out += record(0x88, std::string{'\0', '\xe9'} + word16(t & 0xffff) + word16(t >> 16) +
                            static_cast<char>(name.size()) + name);
  }
  // The end mark is the same kind of record with no time and no name.
  out += record(0x88, std::string{'\0', '\xe9'});
  std::FILE* f = std::fopen(dep.c_str(), "wb");
  if (!f) return;
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}

// ---- The compile ----

int compileone(const build& b, const input& src, int n) {
  // Compiles source number n and writes its dependency records. On failure neither the output nor
  // the .dep file is left behind.
  bool cxx = iscxx(b, src);
  // For assembly output obj holds the .asm name, so the check and the removal below serve both
  // cases.
  std::string obj =
      outname(b.assembly ? newext(objectof(b, src.word), ".asm") : objectof(b, src.word));
  std::string dep = newext(obj, ".dep");
  std::vector<std::string> argv = cxx ? config.cxx : config.cc;
  std::string host = hostof(src.word);
  // The language is given with -x because host compilers judge by the extension's letter case: a
  // DOS name such as MAIN.C would be taken for C++.
  argv.insert(argv.end(), {b.assembly ? "-S" : "-c", "-x", cxx ? "c++" : "c", host});
  if (b.syntaxonly)
    argv.push_back("-fsyntax-only");
  else
    argv.insert(argv.end(), {"-o", obj});
  argv.insert(argv.end(), b.copts.begin(), b.copts.end());
  // Lets several sources each hold "int x;" without extern and share one variable; otherwise the
  // link would report duplicates.
  argv.push_back("-fcommon");
  // Older C calls undeclared functions and mixes pointers and integers freely. These options keep
  // such code at warnings where the host compiler would make them errors.
  if (!cxx)
    argv.insert(argv.end(), {"-Wno-error=implicit-function-declaration", "-Wno-error=implicit-int",
                             "-Wno-error=int-conversion", "-Wno-error=incompatible-pointer-types"});
  std::string dir = rundir();
  std::string shadowdir, list;
  if (!dir.empty()) {
    if (config.shadow) {
      // The number n gives each source its own shadow and list, s0 and d0 for the first, so that
      // one compile does not meet another's files.
      shadowdir = dir + "/s" + std::to_string(n);
      std::vector<std::string> opts = shadowfor(host, b.incdirs, shadowdir);
      argv.insert(argv.end(), opts.begin(), opts.end());
    }
    if (!b.assembly && !b.syntaxonly) {
      list = dir + "/d" + std::to_string(n);
      // Held before the compiler creates it, so the hold already stands if the run is cut short.
      dosmake::toolhold(list.c_str());
      argv.insert(argv.end(), {"-MD", "-MF", list});
    }
  }
  // Last on the line, since a later option overrides an earlier one: the configured flags win over
  // those translated from the command.
  argv.insert(argv.end(), config.cflags.begin(), config.cflags.end());
  int status = hostrun(argv);
  if (b.syntaxonly) return status;
  if (status == 0 && !present(obj)) status = fatal("Unable to create file '" + obj + "'");
  // An object left from an earlier build would look up to date to a make run, so a failed compile
  // removes it with its records.
  if (status != 0) {
    dosmake::fileremove(obj.c_str());
    dosmake::fileremove(dep.c_str());
    return status;
  }
  if (!list.empty()) writedeps(src.word, list, shadowdir, dep);
  return 0;
}

}  // namespace

void buildreset() {
  // Both are cleared together. With heldmade still true, rundir would give "" for the next run and
  // never ask for a directory.
  heldir.clear();
  heldmade = false;
}

std::string objectof(const build& b, const std::string& word) {
  // Gives a DOS name that callers still map with outname: src\main.c with objdir "obj" gives
  // "obj\main.obj". A named object wins over the directory.
  if (!b.objname.empty()) return withext(b.objname, ".obj");
  std::string base = basename(word) + ".obj";
  return b.objdir.empty() ? base : b.objdir + "\\" + base;
}

// The files a wildcard word names, as the DOS compilers expanded them: the entries of its
// directory whose names match its last component, in byte order.
std::vector<std::string> wildfiles(const std::string& word) {
  size_t cut = lastpart(word);
  std::string dir = word.substr(0, cut), pattern = word.substr(cut);
  std::vector<std::string> names, out;
  // The directory is listed without its trailing separator, while dir keeps it for the results:
  // "src\*.c" lists "src" and gives "src\a.c". For the root nothing would be left, so dir itself
  // is passed then.
  std::string listed = dir;
  while (!listed.empty() && (listed.back() == '\\' || listed.back() == '/')) listed.pop_back();
  if (dosmake::dirnames((listed.empty() && !dir.empty() ? dir : listed).c_str(), &names))
    for (const std::string& n : names)
      if (dosmake::wildmatch(pattern.c_str(), n.c_str()) && !isdir(dir + n)) out.push_back(dir + n);
  return out;
}

bool fileword(build* b, const std::string& word, int* status) {
  if (dosmake::haswild(word.substr(lastpart(word)).c_str())) {
    std::vector<std::string> files = wildfiles(word);
    if (files.empty()) {
      *status = fatal("Unable to open file '" + word + "'");
      return false;
    }
    // Each match is sorted by its own extension, so one wildcard can bring in sources, objects and
    // libraries. The first refused match stops the command.
    for (const std::string& f : files)
      if (!fileword(b, f, status)) return false;
    return true;
  }
  std::string e = extof(word);
  // "main" means main.c when that file exists. Otherwise it is an object, and objectfile adds the
  // ".obj" later.
  if (e.empty() && !hasext(word) && present(word + ".c")) {
    b->inputs.push_back({word + ".c", kind::source});
  } else if (e.empty() && !hasext(word)) {
    b->inputs.push_back({word, kind::object});
  } else if (e == "obj") {
    b->inputs.push_back({word, kind::object});
  } else if (e == "lib") {
    b->inputs.push_back({word, kind::library});
  } else if (e == "asm") {
    *status = fatal("16-bit DOS assembly cannot be built on this host: " + word);
    return false;
  } else if (e == "def" || e == "res" || e == "rc") {
    dropped(word, e == "def" ? "module definition" : "Windows resources");
  } else if (e == "cpp" || e == "cxx" || e == "cc") {
    b->inputs.push_back({word, kind::source});
  } else {
    // A .c file stays byext so that b.all can still turn it into C++. Any other extension is fixed
    // as C, which iscxx puts before b.all.
    b->inputs.push_back({word, kind::source, e == "c" ? lang::byext : lang::c});
  }
  return true;
}

bool ignored(const std::string& word) {
  for (const std::string& p : config.ignore)
    if (globmatch(p.c_str(), word.c_str())) return true;
  return false;
}

int unknown(const std::string& word) {
  return fatal("Unknown option: " + word + " (DOSTOOL_IGNORE=" + word + " drops it)");
}

int refused(const std::string& word, const char* what) {
  return fatal("Option not supported on this host: " + word + " (" + what + ")");
}

int runbuild(build& b) {
  if (b.inputs.empty()) return fatal("No file names given");
  int sources = 0, status = 0;
  for (const input& in : b.inputs) {
    if (in.is != kind::source) continue;
    ++sources;
    if (!present(in.word)) return fatal("Unable to open file '" + in.word + "'");
  }
  bool linking = !b.compileonly && !b.assembly && !b.syntaxonly;
  // Each compile would overwrite the object of the one before, and the link would get the same
  // file several times.
  if (!b.objname.empty() && sources > 1)
    return fatal("One object name for several sources: " + b.objname);
  // Checked before anything runs: a link that cannot be made compiles nothing.
  std::string host;
  for (const input& in : b.inputs) {
    // With no link to make, objects and libraries go unused, so a missing one is no error.
    if (!linking && in.is != kind::source) continue;
    if (in.is == kind::object && !objectfile(in.word, &host, &status, true)) return status;
    if (in.is == kind::library && !libraryfile(in.word, b.libdirs, &host, &status, true))
      return status;
  }
  // optat marks the slot where the first optimisation option stood, and the last one decides its
  // value: for on, -DX, off, slot 0 becomes -O0.
  if (b.optat >= 0) b.copts[b.optat] = b.optoff ? "-O0" : "-O2";
  int n = 0;
  for (const input& in : b.inputs) {
    if (in.is != kind::source) continue;
    if ((status = compileone(b, in, n++)) != 0) return status;
  }
  if (!linking) return 0;
  return runlink(b);
}

int runlink(build& b) {
  if (b.inputs.empty()) return fatal("No file names given");
  std::vector<std::string> objects, libraries;
  std::string first;
  int status = 0;
  for (const input& in : b.inputs) {
    std::string host;
    // The first input of any kind names the exe when the line does not.
    if (first.empty()) first = in.word;
    if (in.is == kind::source) {
      // The name is formed just as compileone formed it, so both must keep using objectof and
      // outname.
      objects.push_back(outname(objectof(b, in.word)));
    } else if (in.is == kind::object) {
      if (!objectfile(in.word, &host, &status)) return status;
      if (!host.empty()) objects.push_back(host);
    } else {
      if (!libraryfile(in.word, b.libdirs, &host, &status)) return status;
      if (!host.empty()) libraries.push_back(host);
    }
  }
  std::string exe = b.exe;
  // With no name given, src\main.c and objdir "obj" make "obj\main.exe". A given "prog" becomes
  // "prog.exe", and "prog.com" stays as it is.
  if (exe.empty())
    exe = (b.objdir.empty() ? "" : b.objdir + "\\") + basename(first) + b.exeext;
  else if (!hasext(exe))
    exe += b.exeext;
  std::string hostexe = outname(exe);
  size_t cut = hostexe.find_last_of('/');
  // The link writes bin/~app.exe for bin/app.exe. Being in the same directory, it can be renamed
  // over the target without crossing file systems.
  std::string temp = cut == std::string::npos
                         ? "~" + hostexe
                         : hostexe.substr(0, cut + 1) + "~" + hostexe.substr(cut + 1);
  // The C++ driver links C programs as well and brings in the C++ library; the C driver steps in
  // only when it is not found.
  std::vector<std::string> argv = config.cxx;
  if (!hostfound(argv[0])) {
    trace("no " + argv[0] + ": linking with " + config.cc[0]);
    argv = config.cc;
  }
  argv.insert(argv.end(), {"-o", temp});
  argv.insert(argv.end(), objects.begin(), objects.end());
  if (!libraries.empty()) {
    // Inside a group the linker searches the libraries again until nothing new is resolved, so
    // their order on the line does not matter.
    argv.push_back("-Wl,--start-group");
    argv.insert(argv.end(), libraries.begin(), libraries.end());
    argv.push_back("-Wl,--end-group");
  }
  // The math functions live in a library of their own on Unix hosts. It follows the objects and
  // libraries because the linker resolves what came before.
  argv.push_back("-lm");
  // A map with its own name wins over one named after the exe; "" means no map.
  std::string map =
      b.mapname.empty() ? (b.map ? newext(exe, ".map") : "") : withext(b.mapname, ".map");
  if (!map.empty()) map = outname(map);
  if (!map.empty()) argv.push_back("-Wl,-Map=" + map);
  argv.insert(argv.end(), b.lopts.begin(), b.lopts.end());
  argv.insert(argv.end(), config.ldflags.begin(), config.ldflags.end());
  dosmake::toolhold(temp.c_str());
  status = hostrun(argv);
  if (status == 0 && !present(temp)) status = fatal("Unable to create file '" + exe + "'");
  // The old exe is replaced only now, so a failed link leaves it as it was.
  if (status == 0 && std::rename(temp.c_str(), hostexe.c_str()) != 0)
    status = fatal("Unable to create file '" + exe + "'");
  if (status != 0) {
    std::remove(temp.c_str());
    return status;
  }
  // After the rename the temporary name is gone, and so its hold is dropped.
  dosmake::toolunhold(temp.c_str());
  if (!map.empty() && !present(map)) return fatal("Unable to create file '" + map + "'");
  return 0;
}

}  // namespace dostool
