// The search lists of the extensions, as reading records them.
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
    // Both must end together: "c" is a prefix of "cpp" but does not match it.
    if (!*a && !*b) return p->dirs;
  }
  return nullptr;
}

void setpath(const char* ext, const char* value) {
  pathnode** link = &paths;
  while (*link && std::strcmp((*link)->ext, ext) != 0) link = &(*link)->next;
  // The new list is built apart from the old one; tail is the address of the link to fill next, so
  // directories keep the order they are written in.
  dirnode *head = nullptr, **tail = &head;
  for (const char* p = value;;) {
    while (isblank(*p)) p++;
    const char* end = p;
    while (*end && *end != ';') end++;
    const char* last = end;
    while (last > p && isblank(last[-1])) last--;
    // An empty or blank piece adds no directory: "src; ;inc" gives src, then inc.
    if (last > p) {
      dirnode* d = static_cast<dirnode*>(getmem(sizeof(dirnode)));
      d->next = nullptr;
      d->name = copyof(p, last, false);
      *tail = d;
      tail = &d->next;
    }
    // end stands on a ";" or on the closing null; stepping past the null would read beyond the
    // value.
    if (!*end) break;
    p = end + 1;
  }
  if (!head) {
    // link is the address of the pointer that leads to the entry, so the first entry is unlinked
    // like any other.
    if (*link) *link = (*link)->next;
    return;
  }
  // The search ended on the null link at the end of the chain, so the new entry is appended there.
  if (!*link) {
    pathnode* n = static_cast<pathnode*>(getmem(sizeof(pathnode)));
    n->next = nullptr;
    n->ext = copyof(ext, ext + std::strlen(ext), true);
    *link = n;
  }
  (*link)->dirs = head;
}

void pathsreset() {
  paths = nullptr;
}

}  // namespace dosmake
