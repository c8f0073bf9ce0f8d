// The macro table: 1000 buckets chosen by hashname, names significant to 32 characters, with
// an index beside them for large tables.
#include "macros/table.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/diag.h"
#include "base/flags.h"
#include "macros/dialect.h"
#include "platform/host.h"

namespace dosmake {

static macro* buckets[MACBUCKETS];

// An index beside the buckets, so that a table of many thousand macros answers a look-up in a
// step or two: each record of the buckets is in it under a finer hash of its significant
// characters. A bucket holds at most one record of any name (a definition replaces), so the
// record the index finds is the one the scan of its bucket finds first.
struct macslot {
  macro* m;  // null for an empty slot
  uint32_t hash;
};
static std::vector<macslot> slots;  // a power of two in size, at most half full
static uint32_t indexed;

// FNV-1a of the significant characters.
static uint32_t finehash(const char* name) {
  uint32_t h = 2166136261u;
  for (int i = 0; i < MACSIGNIFICANT && name[i]; ++i) {
    h ^= static_cast<unsigned char>(name[i]);
    h *= 16777619u;
  }
  return h;
}

// The slot holding the macro of that name, or the empty slot where it would go.
static uint32_t slotof(const char* name, uint32_t h) {
  uint32_t mask = static_cast<uint32_t>(slots.size()) - 1;
  uint32_t i = h & mask;
  while (slots[i].m && !(slots[i].hash == h && samename(slots[i].m->name, name)))
    i = (i + 1) & mask;
  return i;
}

static macro* indexfind(const char* name) {
  if (slots.empty()) return nullptr;
  return slots[slotof(name, finehash(name))].m;
}

static void indexadd(macro* m) {
  if ((indexed + 1) * 2 > slots.size()) {
    std::vector<macslot> old(slots.empty() ? 64 : slots.size() * 2, macslot{nullptr, 0});
    old.swap(slots);
    uint32_t mask = static_cast<uint32_t>(slots.size()) - 1;
    for (const macslot& s : old) {
      if (!s.m) continue;
      uint32_t i = s.hash & mask;
      while (slots[i].m) i = (i + 1) & mask;
      slots[i] = s;
    }
  }
  uint32_t h = finehash(m->name);
  slots[slotof(m->name, h)] = macslot{m, h};
  ++indexed;
}

static void indexdrop(const char* name) {
  if (slots.empty()) return;
  uint32_t i = slotof(name, finehash(name));
  if (!slots[i].m) return;
  --indexed;
  // Later slots of the run move back over the hole unless their home lies after it.
  uint32_t mask = static_cast<uint32_t>(slots.size()) - 1;
  for (uint32_t j = (i + 1) & mask; slots[j].m; j = (j + 1) & mask) {
    uint32_t home = slots[j].hash & mask;
    bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (between) continue;
    slots[i] = slots[j];
    i = j;
  }
  slots[i] = macslot{nullptr, 0};
}

void tablereset() {
  for (macro*& b : buckets) b = nullptr;
  slots.clear();
  slots.shrink_to_fit();
  indexed = 0;
}

macro* macbucket(int bucket) {
  return buckets[bucket];
}

int hashname(const char* name) {
  int16_t sum = 0;
  int shift = 0;
  for (int i = 0; i < MACSIGNIFICANT && name[i]; ++i) {
    if (shift > 8) shift = 0;
    // Bytes 128 to 255 count negative; only 16 bits of the sum are kept.
    int v = static_cast<signed char>(name[i]);
    sum = static_cast<int16_t>(static_cast<uint16_t>(sum) +
                               static_cast<uint16_t>(static_cast<uint16_t>(v) << shift));
    ++shift;
  }
  uint32_t product = static_cast<uint32_t>(static_cast<int32_t>(sum)) * 1681551843u;
  int16_t high = static_cast<int16_t>(product >> 16);
  int r = high % 1000;
  return r < 0 ? -r : r;
}

int samename(const char* a, const char* b) {
  for (int i = 0; i < MACSIGNIFICANT; ++i) {
    if (a[i] != b[i]) return 0;
    if (!a[i]) return 1;
  }
  return 1;
}

// Removes the macro of that name, with its trace line but without a change of the dialect:
// a replacement is judged as one definition.
static void removemacro(const char* name) {
  if (traceflag) message("undefine(%s)\n", name);
  if (!indexfind(name)) return;
  indexdrop(name);
  macro** link = &buckets[hashname(name)];
  for (macro* m = *link; m; link = &m->next, m = m->next)
    if (samename(m->name, name)) {
      *link = m->next;
      return;
    }
}

macro* define(const char* name, const char* value) {
  if (traceflag) message("define(%s, %s)\n", name, value);
  int b = hashname(name);
  if (indexfind(name)) removemacro(name);
  size_t nlen = std::strlen(name), vlen = std::strlen(value);
  macro* m = static_cast<macro*>(getmem(static_cast<unsigned>(sizeof(macro) + nlen + vlen + 2)));
  m->name = reinterpret_cast<char*>(m + 1);
  std::memcpy(m->name, name, nlen + 1);
  m->value = m->name + nlen + 1;
  std::memcpy(m->value, value, vlen + 1);
  m->flags = 0;
  m->next = buckets[b];
  buckets[b] = m;
  indexadd(m);
  if (samename(name, SWITCHNAME)) setdialect(switchvalue(value));
  return m;
}

void undefine(const char* name) {
  removemacro(name);
  if (samename(name, SWITCHNAME)) setdialect(0);
}

int isdef(const char* name) {
  if (traceflag) message("isdef(%s)\n", name);
  return knownmacro(name, extended() != 0);
}

int knownmacro(const char* name, bool builtins) {
  return indexfind(name) || (builtins && builtinvalue(name)) ? 1 : 0;
}

const char* builtinvalue(const char* name) {
  if (name[0] != 'M' || std::strncmp(name, "MAKE", 4) != 0) return nullptr;
  const char* rest = name + 4;
  bool dir = std::strcmp(rest, "DIR") == 0, flags = std::strcmp(rest, "FLAGS") == 0;
  if (*rest && !dir && !flags) return nullptr;
  // An environment entry MAKEDIR names the directory of the DOS tools, which a user may give
  // once; those of MAKE and MAKEFLAGS belong to a make above this one.
  macro* m = indexfind(name);
  if (m && (dir || !(m->flags & MACFROMENV))) return nullptr;
  static std::string value;
  if (flags) {
    value.clear();
    for (auto [flag, text] : {std::pair{autodepflag, "-a"}, {noexecflag, "-n"}, {silentflag, "-s"}})
      if (flag) value += value.empty() ? text : std::string(" ") + text;
    return value.c_str();
  }
  // The program's own path in DOS form: every "/" written as "\".
  value = hostpath();
  for (char& c : value)
    if (c == '/') c = '\\';
  if (dir) {
    // "\" for the root, "c:\" for a drive's root; nothing when the path names no directory
    // (a start that left no path, or a bare name).
    size_t sep = value.find_last_of('\\');
    bool root = sep == 0 || (sep == 2 && value[1] == ':');
    value.erase(sep == std::string::npos ? 0 : root ? sep + 1 : sep);
  }
  return value.c_str();
}

macro* findmacro(const char* name) {
  macro* m = indexfind(name);
  return m && !(m->flags & MACEXPANDING) ? m : nullptr;
}

}  // namespace dosmake
