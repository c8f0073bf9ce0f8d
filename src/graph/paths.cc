// The search lists and the order of the rule search, as reading records them.
#include "graph/paths.h"

#include <cstring>

#include "base/diag.h"
#include "base/input.h"
#include "platform/dosname.h"

namespace dosmake {

namespace {

// The search list of one extension.
struct pathnode {
  pathnode* next;
  const char* ext;
  dirnode* dirs;
};
pathnode* paths;

// The extensions of the order, without their ".", lower-cased.
struct suffixnode {
  suffixnode* next;
  const char* ext;
};
suffixnode* suffixes;

// A copy of [from, to) in fresh memory, lower-cased when asked.
const char* copyof(const char* from, const char* to, bool lowered) {
  size_t n = static_cast<size_t>(to - from);
  char* s = static_cast<char*>(getmem(static_cast<unsigned>(n + 1)));
  for (size_t i = 0; i < n; i++) s[i] = lowered ? doslower(from[i]) : from[i];
  s[n] = 0;
  return s;
}

}  // namespace

dirnode* searchlist(const char* ext) {
  if (!ext) return nullptr;
  for (pathnode* p = paths; p; p = p->next) {
    const char* a = p->ext;
    const char* b = ext;
    while (*a && *a == doslower(*b)) a++, b++;
    if (!*a && !*b) return p->dirs;
  }
  return nullptr;
}

void setpath(const char* ext, const char* value) {
  pathnode** link = &paths;
  while (*link && std::strcmp((*link)->ext, ext) != 0) link = &(*link)->next;
  dirnode *head = nullptr, **tail = &head;
  for (const char* p = value;;) {
    while (isblank(*p)) p++;
    const char* end = p;
    while (*end && *end != ';') end++;
    const char* last = end;
    while (last > p && isblank(last[-1])) last--;
    if (last > p) {
      dirnode* d = static_cast<dirnode*>(getmem(sizeof(dirnode)));
      d->next = nullptr;
      d->name = copyof(p, last, false);
      *tail = d;
      tail = &d->next;
    }
    if (!*end) break;
    p = end + 1;
  }
  if (!head) {
    if (*link) *link = (*link)->next;
    return;
  }
  if (!*link) {
    pathnode* n = static_cast<pathnode*>(getmem(sizeof(pathnode)));
    n->next = nullptr;
    n->ext = copyof(ext, ext + std::strlen(ext), true);
    *link = n;
  }
  (*link)->dirs = head;
}

void setsuffixes(const char* value) {
  suffixes = nullptr;
  suffixnode** tail = &suffixes;
  for (const char* p = value;;) {
    while (isblank(*p)) p++;
    if (!*p) break;
    const char* end = p;
    while (*end && !isblank(*end)) end++;
    const char* from = *p == '.' ? p + 1 : p;
    suffixnode* s = static_cast<suffixnode*>(getmem(sizeof(suffixnode)));
    s->next = nullptr;
    s->ext = copyof(from, end, true);
    *tail = s;
    tail = &s->next;
    p = end;
  }
}

void pathsreset() {
  paths = nullptr;
  suffixes = nullptr;
}

namespace {

// The place of rule r's source extension in the order: its index, or the count for the rules
// that the order does not list.
unsigned rank(const rulenode* r) {
  unsigned i = 0;
  for (suffixnode* s = suffixes; s; s = s->next, i++)
    if (std::strcmp(s->ext, r->source->name) == 0) return i;
  return i;
}

// The first rule at or after from (in definition order) of the given rank.
rulenode* ofrank(rulenode* from, unsigned want) {
  for (rulenode* r = from; r; r = r->next)
    if (rank(r) == want) return r;
  return nullptr;
}

unsigned ranks() {
  unsigned n = 0;
  for (suffixnode* s = suffixes; s; s = s->next) n++;
  return n;
}

}  // namespace

rulenode* firstrule(const extnode* ext) {
  if (!suffixes) return ext->rules;
  for (unsigned k = 0, n = ranks(); k <= n; k++)
    if (rulenode* r = ofrank(ext->rules, k)) return r;
  return nullptr;
}

rulenode* nextrule(const extnode* ext, const rulenode* r) {
  if (!suffixes) return r->next;
  unsigned k = rank(r);
  if (rulenode* same = ofrank(r->next, k)) return same;
  for (unsigned n = ranks(); ++k <= n;)
    if (rulenode* later = ofrank(ext->rules, k)) return later;
  return nullptr;
}

}  // namespace dosmake
