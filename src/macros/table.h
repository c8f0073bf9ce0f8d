// The macro table: 1000 hashed buckets of singly linked macro records.
#pragma once

#include <cstdint>

namespace dosmake {

constexpr int MACBUCKETS = 1000;
constexpr int MACSIGNIFICANT = 32;   // characters of a name that count
constexpr uint8_t MACEXPANDING = 2;  // flag: the value is being expanded

struct macro {
  uint8_t flags;
  macro* next;
  char* name;   // stored inline after the record
  char* value;  // stored inline after the name
};

// Makes name a macro with value, replacing a macro of an equal name; returns the new record.
macro* define(const char* name, const char* value);

// Removes the macro of that name; nothing when there is none.
void undefine(const char* name);

// 1 when a macro of that name exists (also while it is being expanded), else 0.
int isdef(const char* name);

constexpr uint8_t MACFROMENV = 4;  // flag: imported from the environment, not defined since

// isdef without its trace line: whether a reference to the name finds a macro (or would, but
// for the guard against a macro expanding itself), or with builtins one of the extended
// dialect's built-in macros.
int knownmacro(const char* name, bool builtins);

// The value of the extended dialect's built-in macro of that name (MAKE, MAKEDIR, MAKEFLAGS)
// when no macro hides it, else null: a definition in a makefile or by -D hides each, an
// environment entry only MAKEDIR. The value is written as it stands.
const char* builtinvalue(const char* name);

// The macro of that name for expansion, or null when it is missing or being expanded.
macro* findmacro(const char* name);

// The bucket 0..999 of a name.
int hashname(const char* name);

// 1 when the names agree in their first 32 characters.
int samename(const char* a, const char* b);

// Forgets every macro.
void tablereset();

// The head of a bucket, for tests.
macro* macbucket(int bucket);

}  // namespace dosmake
