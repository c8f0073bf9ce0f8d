// The option tables of the compilers: each option word of a family's syntax, what it means, and
// what it becomes for the host.
#pragma once

#include <string>

#include "dostool/build.h"

namespace dostool {

enum class act {
  compileonly,  // -c, /c
  define,       // -D, -U: handed over as written
  include,      // -I: each existing directory of a ';'-list
  libdir,       // -L: each existing directory, searched for libraries by file
  exe,          // the exe's name
  obj,          // the object's name (the next word when written apart)
  outdir,       // the directory for objects and a default exe
  opt,          // optimise: -O2 once
  optoff,       // -O0, when it is the last optimisation option
  debug,        // -g
  uchar,        // -funsigned-char (off: -fsigned-char)
  cpp,          // every source C++ (off: by extension)
  csrc,         // every source C
  assembly,     // assembly output
  syntax,       // a syntax check only
  map,          // a map file at link
  linkopt,      // options to the linker
  com,          // the exe named .com
  thread,       // -pthread
  link,         // family B's /link: every later word goes to the link
  filec,        // family B's /Tc: the next file as C
  filecpp,      // family B's /Tp: the next file as C++
  drop,         // dropped, traced
  refuse,       // refused: this host cannot build it
};

enum class form {
  exact,   // the word, or the word with a trailing '-' (off)
  prefix,  // the word followed by anything
  value,   // the word followed by a value (for family B also written apart, as the next word)
};

struct option {
  const char* text;
  form is;
  act does;
  const char* what;  // for the trace and the refusals
};

// The option of a family's table that the word is (family B: ccb), or null. *off is set for the
// trailing '-' of an exact option.
const option* findoption(const std::string& word, bool ccb, bool* off);
// Applies the linker option opt (its text after the '/' or '-'), as doslink reads it, to b.
// False, with the message printed and the status in *status, when it is unknown or refused.
bool linkoption(build* b, const std::string& opt, const std::string& word, int* status);
// Whether opt (the text after the '/' or '-') is a linker option doslink knows.
bool knownlinkoption(const std::string& opt);

}  // namespace dostool
