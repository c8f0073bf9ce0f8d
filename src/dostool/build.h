// What a compiler or linker line asks for, in the host's terms, and the work that carries it out:
// one host compile a source, then one link of every object and library.
#pragma once

#include <string>
#include <vector>

namespace dostool {

enum class lang { byext, c, cxx };

enum class kind { source, object, library };

// A file of the command line, in the order written.
struct input {
  std::string word;  // as written (a source's default extension added)
  kind is;
  lang as = lang::byext;  // the language forced for this source (family B's /Tc, /Tp)
};

struct build {
  bool compileonly = false;
  bool assembly = false;             // assembly output (-S), no object and no link
  bool syntaxonly = false;           // a syntax check (/Zs): no object and no link
  lang all = lang::byext;            // every source in one language (-P, /TP, /TC)
  std::vector<std::string> copts;    // translated compile options, in command-line order
  std::vector<std::string> incdirs;  // the -I directories as host paths, in order
  std::vector<std::string> libdirs;  // the -L directories, in order
  std::vector<std::string> lopts;    // translated link options
  std::vector<input> inputs;         // sources, objects and libraries, in the order written
  std::string objname;               // the object of a single source (-o, /Fo), or ""
  std::string objdir;                // the directory for objects (-n, /Fo ending in '\'), or ""
  std::string exe;                   // the exe as named (-e, /Fe, a link's field), or ""
  std::string exeext = ".exe";       // ".com" for a .com program
  bool map = false;                  // a map named after the exe
  std::string mapname;               // a map named so
  int optat = -1;                    // where the one optimisation option stands in copts
  bool optoff = false;               // the last optimisation option turned it off
};

// The name of the object a source word gives under b.
std::string objectof(const build& b, const std::string& word);
// Sorts a file word of a compiler line into b: a source, an object, a library, a word dropped
// (.def, .res, .rc), or the assembler's refusal; a wildcard word, each file it matches. False
// (the message printed, status in *status) when the word stops the command.
bool fileword(build* b, const std::string& word, int* status);
// Carries out b: checks the inputs, compiles each source in turn, stopping at the first failure,
// then links everything unless compileonly. Gives the exit status.
int runbuild(build& b);
// Links the objects and libraries of b (sources compiled already are among b's inputs). Gives
// the exit status.
int runlink(build& b);
// Forgets the directory a run holds for its files (removed by toolsweep), as at the start.
void buildreset();
// Whether the option word is one DOSTOOL_IGNORE drops.
bool ignored(const std::string& word);
// The refusal of an unknown option, with its remedy; gives the status.
int unknown(const std::string& word);
// The refusal of an option this host cannot honour; gives the status.
int refused(const std::string& word, const char* what);

}  // namespace dostool
