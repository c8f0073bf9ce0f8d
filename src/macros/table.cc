// The macro table: 1000 buckets chosen by hashname, names significant to 32 characters.
#include "macros/table.h"

#include <cstring>

#include "base/diag.h"
#include "base/flags.h"
#include "macros/dialect.h"

namespace dosmake {

static macro* buckets[MACBUCKETS];

void tablereset() {
  for (macro*& b : buckets) b = nullptr;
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
  for (macro* m = buckets[b]; m; m = m->next)
    if (samename(m->name, name)) {
      removemacro(name);
      break;
    }
  size_t nlen = std::strlen(name), vlen = std::strlen(value);
  macro* m = static_cast<macro*>(getmem(static_cast<unsigned>(sizeof(macro) + nlen + vlen + 2)));
  m->name = reinterpret_cast<char*>(m + 1);
  std::memcpy(m->name, name, nlen + 1);
  m->value = m->name + nlen + 1;
  std::memcpy(m->value, value, vlen + 1);
  m->flags = 0;
  m->next = buckets[b];
  buckets[b] = m;
  if (samename(name, SWITCHNAME)) setdialect(switchvalue(value));
  return m;
}

void undefine(const char* name) {
  removemacro(name);
  if (samename(name, SWITCHNAME)) setdialect(0);
}

int isdef(const char* name) {
  if (traceflag) message("isdef(%s)\n", name);
  for (macro* m = buckets[hashname(name)]; m; m = m->next)
    if (samename(m->name, name)) return 1;
  return 0;
}

macro* findmacro(const char* name) {
  for (macro* m = buckets[hashname(name)]; m; m = m->next)
    if (samename(m->name, name)) return (m->flags & MACEXPANDING) ? nullptr : m;
  return nullptr;
}

}  // namespace dosmake
