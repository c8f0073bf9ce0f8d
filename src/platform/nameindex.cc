// The folded index of a directory's entry names: one block of text and a linear-probing table.
#include "platform/nameindex.h"

#include <algorithm>
#include <cstring>

#include "platform/dosname.h"

namespace dosmake {

// FNV-1a of the name folded to lower case.
static uint32_t foldhash(const char* s, size_t len) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < len; ++i) {
    h ^= static_cast<unsigned char>(doslower(s[i]));
    h *= 16777619u;
  }
  return h;
}

// Whether the stored name a (0-ended) equals the len bytes of b ignoring ASCII case.
static bool foldequal(const char* a, const char* b, size_t len) {
  for (size_t i = 0; i < len; ++i)
    if (!a[i] || doslower(a[i]) != doslower(b[i])) return false;
  return a[len] == 0;
}

static bool exactequal(const char* a, const char* b, size_t len) {
  return std::memcmp(a, b, len) == 0 && a[len] == 0;
}

// Puts a slot into a table with room for it.
static void place(std::vector<nameslot>* slots, nameslot s) {
  uint32_t mask = static_cast<uint32_t>(slots->size()) - 1;
  uint32_t i = s.hash & mask;
  while ((*slots)[i].at) i = (i + 1) & mask;
  (*slots)[i] = s;
}

// Rebuilds the table with the given size, and the text without the bytes of removed names.
static void rebuild(nameindex* x, size_t size) {
  std::vector<nameslot> slots(size, nameslot{0, 0});
  bool pack = x->dead > 0;
  std::vector<char> text;
  if (pack) text.reserve(x->text.size() - x->dead);
  for (const nameslot& s : x->slots) {
    if (!s.at) continue;
    nameslot t = s;
    if (pack) {
      const char* name = x->text.data() + s.at - 1;
      size_t len = std::strlen(name);
      t.at = static_cast<uint32_t>(text.size() + 1);
      text.insert(text.end(), name, name + len + 1);
    }
    place(&slots, t);
  }
  x->slots.swap(slots);
  if (pack) {
    x->text.swap(text);
    x->dead = 0;
  }
}

void nameadd(nameindex* x, const char* name, size_t len) {
  if (x->slots.empty()) x->slots.assign(16, nameslot{0, 0});
  uint32_t h = foldhash(name, len);
  uint32_t mask = static_cast<uint32_t>(x->slots.size()) - 1;
  for (uint32_t i = h & mask; x->slots[i].at; i = (i + 1) & mask)
    if (x->slots[i].hash == h && exactequal(x->text.data() + x->slots[i].at - 1, name, len)) return;
  if ((x->count + 1) * 2 > x->slots.size()) rebuild(x, x->slots.size() * 2);
  nameslot s{static_cast<uint32_t>(x->text.size() + 1), h};
  x->text.insert(x->text.end(), name, name + len);
  x->text.push_back(0);
  place(&x->slots, s);
  ++x->count;
}

void namedrop(nameindex* x, const char* name, size_t len) {
  if (x->slots.empty()) return;
  uint32_t h = foldhash(name, len);
  uint32_t mask = static_cast<uint32_t>(x->slots.size()) - 1;
  uint32_t i = h & mask;
  for (; x->slots[i].at; i = (i + 1) & mask)
    if (x->slots[i].hash == h && exactequal(x->text.data() + x->slots[i].at - 1, name, len)) break;
  if (!x->slots[i].at) return;
  x->dead += static_cast<uint32_t>(len + 1);
  --x->count;
  // Moves back each later slot of the run that may not stay behind the hole, so that every
  // name stays reachable from its home slot without a gap.
  for (uint32_t j = (i + 1) & mask; x->slots[j].at; j = (j + 1) & mask) {
    uint32_t home = x->slots[j].hash & mask;
    bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (between) continue;
    x->slots[i] = x->slots[j];
    i = j;
  }
  x->slots[i] = nameslot{0, 0};
  // Text of removed names is given back once it outweighs the names kept.
  if (x->dead > 4096 && x->dead > x->text.size() / 2) rebuild(x, x->slots.size());
}

nameview nameviewof(const nameindex* x) {
  return {x->text.data(), x->slots.data(), static_cast<uint32_t>(x->slots.size())};
}

const char* nameviewmatch(const nameview* v, const char* name, size_t len) {
  if (!v->size) return nullptr;
  uint32_t h = foldhash(name, len);
  uint32_t mask = v->size - 1;
  const char* best = nullptr;
  for (uint32_t i = h & mask; v->slots[i].at; i = (i + 1) & mask) {
    if (v->slots[i].hash != h) continue;
    const char* s = v->text + v->slots[i].at - 1;
    if (!foldequal(s, name, len)) continue;
    if (exactequal(s, name, len)) return s;
    if (!best || std::strcmp(s, best) < 0) best = s;
  }
  return best;
}

const char* namematch(const nameindex* x, const char* name, size_t len) {
  nameview v = nameviewof(x);
  return nameviewmatch(&v, name, len);
}

void nameclear(nameindex* x) {
  x->text.clear();
  x->text.shrink_to_fit();
  x->slots.clear();
  x->slots.shrink_to_fit();
  x->count = 0;
  x->dead = 0;
}

std::vector<const char*> namesorted(const nameindex* x) {
  std::vector<const char*> out;
  out.reserve(x->count);
  for (const nameslot& s : x->slots)
    if (s.at) out.push_back(x->text.data() + s.at - 1);
  std::sort(out.begin(), out.end(),
            [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  return out;
}

}  // namespace dosmake
