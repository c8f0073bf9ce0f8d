// The entries of one directory, indexed for the DOS name mapping and kept up to date entry by
// entry: a name looked up as written, or ignoring ASCII case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dosmake {

// The names lie one after the other in one block of text, each ended by a 0; an open-addressed
// table keyed by the name folded to lower case points into it. Names that fold alike share one
// probe run, so the look-up of a name ignoring case sees them all.
struct nameslot {
  uint32_t at;    // offset of the name in text plus 1; 0 for an empty slot
  uint32_t hash;  // of the folded name
};

struct nameindex {
  std::vector<char> text;
  std::vector<nameslot> slots;  // a power of two in size, at most half full
  uint32_t count = 0;
  uint32_t dead = 0;  // bytes of text that removed names still take
};

// Adds the name (of len bytes, no 0 within); nothing when it is there already.
void nameadd(nameindex* x, const char* name, size_t len);

// Removes the name; nothing when it is not there.
void namedrop(nameindex* x, const char* name, size_t len);

// The entry of exactly that name, else the first in byte order that equals it ignoring ASCII
// case; null when none does. The text stays valid until the index next changes.
const char* namematch(const nameindex* x, const char* name, size_t len);

// A look at an index's table and text that a thread may take without touching the index itself:
// it answers as namematch for as long as the index does not change.
struct nameview {
  const char* text;
  const nameslot* slots;
  uint32_t size;  // slots, a power of two, or 0
};
nameview nameviewof(const nameindex* x);
const char* nameviewmatch(const nameview* v, const char* name, size_t len);

// Empties the index.
void nameclear(nameindex* x);

// Every name, in byte order, valid until the index next changes.
std::vector<const char*> namesorted(const nameindex* x);

}  // namespace dosmake
