// The option tables of both compiler families. The first entry that a word matches is its
// meaning, so a longer option stands before a shorter one it begins with ("-Od" before "-O").
#include "dostool/options.h"

#include <cstring>

namespace dostool {

namespace {

// Decides what a compiler command-line word means, by a linear search of one of two constant
// tables. findoption picks the table from ccb, turns a leading '-' into '/' for family B, and asks
// matches about the entries from the top until one accepts. Nothing here carries an option out:
// the caller gets a pointer to the entry and the off flag. Order is part of the data: "-ansi" must
// stand above "-a", whose prefix form would otherwise take it as alignment.
const option familya[] = {
    {"-c", form::exact, act::compileonly, "compile only"},
    {"-D", form::value, act::define, "define"},
    {"-U", form::value, act::define, "undefine"},
    {"-I", form::value, act::include, "include directories"},
    {"-L", form::value, act::libdir, "library directories"},
    {"-e", form::value, act::exe, "exe name"},
    {"-o", form::prefix, act::obj, "object name"},
    {"-n", form::value, act::outdir, "output directory"},
    {"-Od", form::exact, act::optoff, "no optimisation"},
    {"-O", form::prefix, act::opt, "optimise"},
    {"-G", form::exact, act::opt, "optimise for speed"},
    {"-Z", form::exact, act::opt, "register loads"},
    {"-rd", form::exact, act::opt, "register variables"},
    {"-r", form::exact, act::opt, "register variables"},
    {"-d", form::exact, act::opt, "merge strings"},
    {"-vi", form::exact, act::drop, "inline functions"},
    {"-v", form::exact, act::debug, "debug information"},
    {"-y", form::exact, act::debug, "line numbers"},
    {"-K", form::exact, act::uchar, "unsigned char"},
    {"-P", form::prefix, act::cpp, "C++ sources"},
    {"-S", form::exact, act::assembly, "assembly output"},
    {"-M", form::exact, act::map, "map file"},
    {"-l", form::value, act::linkopt, "linker options"},
    {"-tDc", form::exact, act::com, "a .com program"},
    {"-tDe", form::exact, act::drop, "a DOS exe"},
    {"-tWM", form::exact, act::thread, "multithreaded"},
    {"-WM", form::exact, act::thread, "multithreaded"},
    {"-tWDE", form::exact, act::refuse, "a DLL"},
    {"-tWD", form::exact, act::refuse, "a DLL"},
    {"-WDE", form::exact, act::refuse, "a DLL"},
    {"-WD", form::exact, act::refuse, "a DLL"},
    {"-tWC", form::exact, act::drop, "console target"},
    {"-tWR", form::exact, act::drop, "dynamic runtime"},
    {"-tWE", form::exact, act::drop, "Windows target"},
    {"-tW", form::exact, act::drop, "Windows target"},
    {"-WC", form::exact, act::drop, "console target"},
    {"-WE", form::exact, act::drop, "Windows target"},
    {"-WR", form::exact, act::drop, "dynamic runtime"},
    {"-WU", form::exact, act::drop, "Unicode"},
    {"-W", form::exact, act::drop, "Windows target"},
    {"-mt", form::exact, act::drop, "memory model"},
    {"-ms", form::exact, act::drop, "memory model"},
    {"-mm", form::exact, act::drop, "memory model"},
    {"-mc", form::exact, act::drop, "memory model"},
    {"-ml", form::exact, act::drop, "memory model"},
    {"-mh", form::exact, act::drop, "memory model"},
    {"-mt!", form::exact, act::drop, "memory model"},
    {"-ms!", form::exact, act::drop, "memory model"},
    {"-mm!", form::exact, act::drop, "memory model"},
    {"-mc!", form::exact, act::drop, "memory model"},
    {"-ml!", form::exact, act::drop, "memory model"},
    {"-mh!", form::exact, act::drop, "memory model"},
    {"-0", form::exact, act::drop, "CPU"},
    {"-1", form::exact, act::drop, "CPU"},
    {"-2", form::exact, act::drop, "CPU"},
    {"-3", form::exact, act::drop, "CPU"},
    {"-4", form::exact, act::drop, "CPU"},
    {"-5", form::exact, act::drop, "CPU"},
    {"-6", form::exact, act::drop, "CPU"},
    {"-f", form::exact, act::drop, "floating point"},
    {"-ff", form::exact, act::drop, "floating point"},
    {"-f87", form::exact, act::drop, "floating point"},
    {"-f287", form::exact, act::drop, "floating point"},
    {"-ansi", form::exact, act::drop, "ANSI keywords only"},
    {"-a", form::prefix, act::drop, "alignment: the host ABI decides"},
    {"-k", form::exact, act::drop, "stack frame"},
    {"-N", form::exact, act::drop, "stack check"},
    {"-X", form::exact, act::drop, "dependency records"},
    {"-u", form::exact, act::drop, "underscores"},
    {"-pc", form::exact, act::drop, "calling convention"},
    {"-pr", form::exact, act::drop, "calling convention"},
    {"-ps", form::exact, act::drop, "calling convention"},
    {"-p", form::exact, act::drop, "calling convention"},
    {"-b", form::exact, act::drop, "enum size"},
    {"-w", form::prefix, act::drop, "warnings"},
    {"-g", form::prefix, act::drop, "error limit"},
    {"-j", form::prefix, act::drop, "error limit"},
    {"-q", form::exact, act::drop, "quiet"},
    {"-A", form::prefix, act::drop, "ANSI keywords only"},
    {"-C", form::exact, act::drop, "nested comments"},
    {"-H", form::prefix, act::drop, "precompiled headers"},
    {"-z", form::prefix, act::drop, "segment names"},
    {"-Ff", form::prefix, act::drop, "far data"},
    {"-Yo", form::exact, act::drop, "overlays"},
    {"-Y", form::exact, act::drop, "overlays"},
    {"-x", form::exact, act::drop, "C++ exceptions"},
    {"-RT", form::exact, act::drop, "type information"},
    {"-T", form::prefix, act::drop, "assembler options"},
    {"-V", form::prefix, act::drop, "virtual tables"},
    {"-B", form::exact, act::refuse, "compile through assembly"},
    {"-E", form::value, act::refuse, "an assembler"},
};

// Family B: options begin with '/' or '-' (both spellings are in the table's lookup), and are
// case-sensitive.
const option familyb[] = {
    {"/c", form::exact, act::compileonly, "compile only"},
    {"/D", form::value, act::define, "define"},
    {"/U", form::value, act::define, "undefine"},
    {"/I", form::value, act::include, "include directories"},
    {"/Fo", form::value, act::obj, "object name"},
    {"/Fe", form::value, act::exe, "exe name"},
    {"/Fm", form::prefix, act::map, "map file"},
    {"/Fa", form::prefix, act::drop, "assembly listing"},
    {"/Fc", form::prefix, act::drop, "listing"},
    {"/Fl", form::prefix, act::drop, "listing"},
    {"/Fp", form::prefix, act::drop, "precompiled header"},
    {"/Fd", form::prefix, act::drop, "program database"},
    {"/FR", form::prefix, act::drop, "browse information"},
    {"/Fr", form::prefix, act::drop, "browse information"},
    {"/FP", form::prefix, act::drop, "floating point"},
    {"/F", form::value, act::drop, "stack size"},
    {"/Od", form::exact, act::optoff, "no optimisation"},
    {"/O", form::prefix, act::opt, "optimise"},
    {"/Zi", form::exact, act::debug, "debug information"},
    {"/Z7", form::exact, act::debug, "debug information"},
    {"/Zd", form::exact, act::debug, "line numbers"},
    {"/Zs", form::exact, act::syntax, "syntax only"},
    {"/Zl", form::exact, act::drop, "no default library"},
    {"/Za", form::exact, act::drop, "language level"},
    {"/Ze", form::exact, act::drop, "language level"},
    {"/Zp", form::prefix, act::drop, "structure packing: the host ABI decides"},
    {"/J", form::exact, act::uchar, "unsigned char"},
    {"/TC", form::exact, act::csrc, "C sources"},
    {"/TP", form::exact, act::cpp, "C++ sources"},
    {"/Tc", form::value, act::filec, "a C source"},
    {"/Tp", form::value, act::filecpp, "a C++ source"},
    {"/MTd", form::exact, act::thread, "runtime library"},
    {"/MT", form::exact, act::thread, "runtime library"},
    {"/MDd", form::exact, act::thread, "runtime library"},
    {"/MD", form::exact, act::thread, "runtime library"},
    {"/ML", form::prefix, act::drop, "runtime library"},
    {"/A", form::prefix, act::drop, "memory model"},
    {"/G", form::prefix, act::drop, "code generation"},
    {"/EH", form::prefix, act::drop, "exceptions"},
    {"/EP", form::exact, act::refuse, "preprocessor output: not in this version"},
    {"/E", form::exact, act::refuse, "preprocessor output: not in this version"},
    {"/P", form::exact, act::refuse, "preprocessor output: not in this version"},
    {"/W", form::prefix, act::drop, "warnings"},
    {"/w", form::exact, act::drop, "warnings"},
    {"/nologo", form::exact, act::drop, "banner"},
    {"/Y", form::prefix, act::drop, "precompiled headers"},
    {"/Lp", form::exact, act::drop, "protected mode link"},
    {"/Lr", form::exact, act::drop, "real mode link"},
    {"/LD", form::exact, act::refuse, "a DLL"},
    {"/link", form::exact, act::link, "link options"},
    {"-o", form::value, act::obj, "output name"},
};

// Tests one entry against one word, minding letter case, since "-K" and "-k" are different
// options. Only exact entries write off, so the caller must clear it before the first call. An
// exact entry that rejects the word leaves off false, so a later prefix or value match does not
// inherit a stale true.
bool matches(const option& o, const std::string& w, bool* off) {
  size_t n = std::strlen(o.text);
  // A word shorter than the entry's text fails here too: "/F" does not match "/Fo" and goes on to
  // the later "/F" entry. Past this line w holds at least n characters.
  if (w.compare(0, n, o.text) != 0) return false;
  switch (o.is) {
    // The off form is one '-' straight after the text: "-v-" against "-v" has n = 2, size 3 and
    // w[2] == '-', so it matches with off true. "-vi" has 'i' there and is rejected by "-v".
    case form::exact:
      *off = w.size() == n + 1 && w[n] == '-';
      return w.size() == n || *off;
    // Any tail is accepted, even an empty one, and a '-' in it is not read as off: "-w-" matches
    // "-w" with off still false.
    case form::prefix:
      return true;
    // Accepts the same words as the prefix form, and the value is not cut out here. A bare "-e"
    // matches as well as "-eprog", so a missing value is no failure at this point.
    case form::value:
      return true;
  }
  return false;
}

}  // namespace

// Returns the first entry that accepts the word, or null when none does, as for an empty word. The
// pointer leads into a constant table, so it stays valid for the whole run and must not be freed.
// One spelling can differ by family: "-P" means C++ sources in family A and is refused in family
// B. With ccb set, "-Od" becomes "/Od" and stops at the exact entry, while "-O2" passes that one
// and lands on the "/O" prefix.
const option* findoption(const std::string& word, bool ccb, bool* off) {
  *off = false;
  // The rewrite below works on a copy, so the caller's word keeps its spelling. Only one character
  // changes, so a value starts at the same offset in both.
  std::string w = word;
  // Family B writes its options with '/' or '-': one table serves both, except for the one
  // option that only the '-' spelling has.
  if (ccb && w[0] == '-' && w.compare(0, 2, "-o") != 0) w[0] = '/';
  if (ccb) {
    // A word left as "-o" plus a name fails the '/' entries on its first character and can match
    // only the "-o" entry at the end; "/oprog" finds no entry.
    for (const option& o : familyb)
      if (matches(o, w, off)) return &o;
    return nullptr;
  }
  // Family A words are compared as typed; one that starts with '/' matches nothing, as every entry
  // of this table begins with '-'.
  for (const option& o : familya)
    if (matches(o, w, off)) return &o;
  return nullptr;
}

}  // namespace dostool
