// The interpreter's environment table.
#include "doscmd/env.h"

#include <cstring>

#include "doscmd/words.h"

namespace doscmd {

// As the DOS environment block, the table is of fixed size.
static const int envmax = 1024;
// Each string comes from copyof and is owned here; the extra slot keeps room for the closing null
// when all envmax entries are used.
static char* entries[envmax + 1];
static int count;

// Gives "a=b", or a alone when b is null, as envinit needs for strings taken whole. The two spare
// bytes hold the '=' and the final zero.
static char* copyof(const char* a, const char* b) {
  size_t la = std::strlen(a), lb = b ? std::strlen(b) : 0;
  char* s = new char[la + lb + 2];
  std::memcpy(s, a, la);
  if (b) {
    s[la] = '=';
    std::memcpy(s + la + 1, b, lb + 1);
  } else {
    s[la] = 0;
  }
  return s;
}

void envinit(char** envp) {
  for (int i = 0; i < count; ++i) delete[] entries[i];
  count = 0;
  // Strings beyond the first envmax are left out.
  for (char** e = envp; e && *e && count < envmax; ++e) entries[count++] = copyof(*e, nullptr);
  entries[count] = nullptr;
}

// The index of the entry named name: exact first, else ignoring case; -1 when none.
static int find(const char* name) {
  size_t len = std::strlen(name);
  // Testing for '=' right after the name keeps PATH from matching "PATHEXT=x".
  for (int i = 0; i < count; ++i)
    if (std::strncmp(entries[i], name, len) == 0 && entries[i][len] == '=') return i;
  for (int i = 0; i < count; ++i)
    if (samestart(entries[i], name, len) && entries[i][len] == '=') return i;
  return -1;
}

const char* envget(const char* name) {
  int i = find(name);
  // Points into the table's own string, so replacing or removing the variable ends its life.
  return i < 0 ? nullptr : entries[i] + std::strlen(name) + 1;
}

bool envset(const char* name, const char* value) {
  int i = find(name);
  if (!value || !*value) {
    if (i >= 0) {
      delete[] entries[i];
      // The last step moves the closing null down too.
      for (int j = i; j < count; ++j) entries[j] = entries[j + 1];
      --count;
    }
    return true;
  }
  if (i >= 0) {
    delete[] entries[i];
    // The entry takes the new spelling: setting PATH over "Path=x" leaves "PATH=...".
    entries[i] = copyof(name, value);
    return true;
  }
  // Only a new name needs a slot, so replacing still works in a full table.
  if (count == envmax) return false;
  entries[count++] = copyof(name, value);
  entries[count] = nullptr;
  return true;
}

char** shellenv() {
  return entries;
}

}  // namespace doscmd
