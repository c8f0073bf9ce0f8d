// Finding files: search lists and their look-up, the order of the rules, the source names.
#include "graph/locate.h"

#include <cstring>

#include "driver/diag.h"
#include "driver/options.h"
#include "exec/path.h"
#include "graph/make.h"
#include "macros/dialect.h"
#include "macros/expand.h"

namespace dosmake {

namespace {

struct dirnode {
  dirnode* next;
  const char* name;
};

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

bool isblank(char c) {
  return c == ' ' || c == '\t';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A copy of [from, to) in fresh memory, lower-cased when asked.
const char* copyof(const char* from, const char* to, bool lowered) {
  size_t n = static_cast<size_t>(to - from);
  char* s = static_cast<char*>(getmem(static_cast<unsigned>(n + 1)));
  for (size_t i = 0; i < n; i++) s[i] = lowered ? lower(from[i]) : from[i];
  s[n] = 0;
  return s;
}

// Whether the name names a drive or a directory of its own.
bool hasdir(const char* name) {
  return std::strpbrk(name, ":/\\") != nullptr;
}

// Whether a directory is joined to a name without a backslash of its own: "", "src\", "c:".
bool endsdir(const char* dir) {
  size_t n = std::strlen(dir);
  return n == 0 || dir[n - 1] == '\\' || dir[n - 1] == '/' || dir[n - 1] == ':';
}

// The extension part of a file name without directory ("main.obj" gives "obj"), or null.
const char* extof(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot ? dot + 1 : nullptr;
}

// The search list for files of the extension ext (compared ignoring case), or null.
dirnode* listof(const char* ext) {
  if (!ext) return nullptr;
  for (pathnode* p = paths; p; p = p->next) {
    const char* a = p->ext;
    const char* b = ext;
    while (*a && *a == lower(*b)) a++, b++;
    if (!*a && !*b) return p->dirs;
  }
  return nullptr;
}

// Forms dir, a backslash where needed, and name in buf of size bytes; false when it does not fit.
bool join(char* buf, size_t size, const char* dir, const char* name) {
  size_t d = std::strlen(dir), n = std::strlen(name);
  size_t sep = endsdir(dir) ? 0 : 1;
  if (d + sep + n >= size) return false;
  std::memcpy(buf, dir, d);
  if (sep) buf[d] = '\\';
  std::memcpy(buf + d + sep, name, n + 1);
  return true;
}

// Looks for the source in the name buffer along its extension's list; on success the name
// found replaces it. Only a name without drive and directory that does not exist is searched.
uint32_t searchsource(const rulenode* r) {
  uint32_t age = fileage(namebuf);
  if (age || r->dir || hasdir(namebuf)) return age;
  char found[NAMESIZE];
  for (dirnode* d = listof(r->source->name); d; d = d->next) {
    if (!join(found, sizeof found, d->name, namebuf)) continue;
    age = fileage(found);
    if (!age) continue;
    if (traceflag) message("locate(%s) = %s\n", namebuf, found);
    std::strcpy(namebuf, found);
    return age;
  }
  return 0;
}

}  // namespace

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

void locatereset() {
  paths = nullptr;
  suffixes = nullptr;
}

uint32_t targetage(filenode* t) {
  if (t->located) return fileage(t->located);
  t->located = t->name;
  uint32_t age = fileage(t->name);
  if (age || hasdir(t->name)) return age;
  dirnode* list = listof(extof(t->name));
  if (!list) return 0;
  // A file still to be made is expected where its extension's files live: the first directory.
  const char* first = nullptr;
  char name[NAMESIZE];
  for (dirnode* d = list; d; d = d->next) {
    if (!join(name, sizeof name, d->name, t->name)) continue;
    age = fileage(name);
    if (!first || age) first = newstr(name);
    if (age) break;
  }
  if (first) {
    t->located = first;
    if (traceflag) message("locate(%s) = %s\n", t->name, first);
  }
  return age;
}

const char* filename(const filenode* t) {
  return t->located ? t->located : t->name;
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

bool sourcename(const char* name, const char* dir, const rulenode* r, bool whole) {
  namebuf[0] = 0;
  const char* ext = r->source->name;
  if (!whole && !r->dir) {
    char drive[DRIVESIZE], path[DIRSIZE], base[BASESIZE];
    splitpath(name, drive, path, base, nullptr);
    // A <dir> (or the target's own drive and directory) with an extension too long for the
    // name buffer names no file this system can open.
    size_t lead = *dir ? std::strlen(dir) : std::strlen(drive) + std::strlen(path);
    if (lead + BASESIZE + 2 + std::strlen(ext) >= NAMESIZE) return false;
    // obj\main.obj with the source c gives obj\main.c; with the dir src\ it gives src\main.c.
    if (*dir)
      mergepath(namebuf, nullptr, dir, base, ".");
    else
      mergepath(namebuf, drive, path, base, ".");
    std::strcat(namebuf, ext);
    return true;
  }

  static char drive[LONGSIZE], path[LONGSIZE], base[LONGSIZE];
  if (whole) {
    splitlong(name, drive, path, base, nullptr);
  } else {
    char cut[BASESIZE];
    splitpath(name, nullptr, nullptr, cut, nullptr);
    std::strcpy(base, cut);
  }
  // The lead: a path rule's directory; else the <dir>, or the target's drive and directory.
  char lead[NAMESIZE];
  if (r->dir) {
    if (!join(lead, sizeof lead, r->dir, "")) return false;
  } else if (*dir) {
    // As in the base dialect's name, a <dir> of "c:" is joined with a backslash: c:\main.c.
    size_t d = std::strlen(dir);
    bool sep = dir[d - 1] == '\\' || dir[d - 1] == '/';
    if (d + 1 >= sizeof lead) return false;
    std::memcpy(lead, dir, d);
    if (!sep) lead[d++] = '\\';
    lead[d] = 0;
  } else {
    size_t d = std::strlen(drive) ? 2 : 0;
    if (d) lead[0] = drive[0], lead[1] = ':';
    if (!join(lead + d, sizeof lead - d, path, "")) return false;
    if (!*path) lead[d] = 0;
  }
  size_t l = std::strlen(lead), b = std::strlen(base), e = std::strlen(ext);
  if (l + b + 1 + e >= NAMESIZE) return false;
  std::memcpy(namebuf, lead, l);
  std::memcpy(namebuf + l, base, b);
  namebuf[l + b] = '.';
  std::memcpy(namebuf + l + b + 1, ext, e + 1);
  return true;
}

uint32_t ruleage(const filenode* t, const rulenode* r) {
  bool whole = extmaking() != 0;
  bool formed = sourcename(t->name, t->dir, r, whole);
  uint32_t age = formed ? searchsource(r) : 0;
  if (age || !whole) return age;
  // A tree copied from DOS media holds the cut names: STATETAB.C for statetable.c.
  char first[NAMESIZE];
  std::strcpy(first, namebuf);
  if (!sourcename(t->name, t->dir, r, false)) return 0;
  if (formed && std::strcmp(first, namebuf) == 0) return 0;
  return searchsource(r);
}

}  // namespace dosmake
