// Path components: a file name split into drive, directory, base name and extension, and joined.
#pragma once

#include <cstddef>

namespace dosmake {

constexpr int DRIVESIZE = 3;  // buffer sizes, terminator included
constexpr int DIRSIZE = 66;
constexpr int BASESIZE = 9;
constexpr int EXTSIZE = 5;
constexpr int PATHSIZE = 81;   // room for a merged name made of split parts
constexpr int LONGSIZE = 512;  // a part of a long name, terminator included: the name buffer

// Fills each destination that is not null; considers at most 80 characters of name after its
// leading blanks, and cuts each part to its buffer.
void splitpath(const char* name, char* drive, char* dir, char* base, char* ext);

// splitpath without the cut, for the extended dialect's long names: considers at most 511
// characters of name and cuts no part; each destination holds LONGSIZE bytes.
void splitlong(const char* name, char* drive, char* dir, char* base, char* ext);

// Joins the parts that are not null into dest: "d:", the directory with a separator, the base
// name, the extension as given.
void mergepath(char* dest, const char* drive, const char* dir, const char* base, const char* ext);

// The name an implicit rule gives the source of a target: lead (a directory with its separator,
// or ""), the first stemlen bytes of stem, a dot and the source extension ext, into out (size
// bytes); false when that does not fit. The guess of the source asked for ahead is formed so too.
inline bool stemname(char* out, size_t size, const char* lead, const char* stem, size_t stemlen,
                     const char* ext) {
  // Short names: plain loops beat the calls of the string functions.
  size_t l = 0, e = 0;
  while (lead[l]) ++l;
  while (ext[e]) ++e;
  if (l + stemlen + 1 + e >= size) return false;
  char* p = out;
  for (size_t i = 0; i < l; ++i) *p++ = lead[i];
  for (size_t i = 0; i < stemlen; ++i) *p++ = stem[i];
  *p++ = '.';
  for (size_t i = 0; i <= e; ++i) *p++ = ext[i];
  return true;
}

}  // namespace dosmake
