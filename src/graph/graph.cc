// The dependency graph: creation and look-up of its records, with indexes over the lists.
#include "graph/graph.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/diag.h"
#include "base/flags.h"
#include "base/input.h"
#include "base/path.h"
#include "platform/ahead.h"
#include "platform/dosname.h"

namespace dosmake {

static filenode *filehead, *filetail;
static extnode *exthead, *exttail;

// The lists are searched through indexes, but answer as the scans in creation order would:
// the records of one name are chained in creation order, and the first that matches wins.
//
// Files are indexed by an open-addressed table of (hash, first record) slots, kept at most
// three quarters full: a look-up of a large makefile's names then touches one slot and the one
// record it checks, instead of the scattered nodes of a chained table.
struct fileslot {
  size_t hash;
  filenode* first;  // null for a free slot
};
static fileslot* fileslots;
static size_t fileslotmask, filesused;

static void growfileslots() {
  size_t oldsize = fileslots ? fileslotmask + 1 : 0;
  size_t size = oldsize ? 2 * oldsize : 1 << 12;
  fileslot* slots = new fileslot[size]();
  for (size_t i = 0; i < oldsize; i++) {
    if (!fileslots[i].first) continue;
    size_t j = fileslots[i].hash & (size - 1);
    while (slots[j].first) j = (j + 1) & (size - 1);
    slots[j] = fileslots[i];
  }
  delete[] fileslots;
  fileslots = slots;
  fileslotmask = size - 1;
}

// The slot that holds the records named name, or the free slot where they would go.
static fileslot* fileslotof(std::string_view name) {
  if (!fileslots || 4 * (filesused + 1) > 3 * (fileslotmask + 1)) growfileslots();
  size_t h = std::hash<std::string_view>()(name);
  for (size_t i = h & fileslotmask;; i = (i + 1) & fileslotmask) {
    fileslot* s = &fileslots[i];
    if (!s->first) {
      s->hash = h;
      return s;
    }
    if (s->hash == h && name == s->first->name) return s;
  }
}
static std::unordered_map<std::string_view, extnode*> extsbyname;
static extnode* lastext;  // the extension last asked for

// The (name, dir) pairs that .precious named.
struct preciousnode {
  preciousnode* next;
  const char* name;
  const char* dir;
};
static preciousnode* precious;

// A dependency list is known by its first link, which never changes once the list exists (lists
// are shared by the targets of one rule line). Short lists are scanned; for a list longer than
// SHORTLIST the set holds each of its (list, file) pairs.
struct deplink {
  depnode* list;
  filenode* file;
  bool operator==(const deplink&) const = default;
};
struct deplinkhash {
  size_t operator()(const deplink& l) const {
    return std::hash<void*>()(l.list) * 31 + std::hash<void*>()(l.file);
  }
};
static std::unordered_set<deplink, deplinkhash> deplinks;
static const unsigned SHORTLIST = 16;

// Whether file is linked in the list that starts at head, keeping the set of a long list.
static bool linked(depnode* head, filenode* file) {
  if (head->length < SHORTLIST) {
    for (depnode* d = head; d; d = d->next)
      if (d->file == file) return true;
    return false;
  }
  if (head->length == SHORTLIST)
    for (depnode* d = head; d; d = d->next) deplinks.insert({head, d->file});
  return !deplinks.insert({head, file}).second;
}

// The extensions of the order of the implicit-rule search, without their ".", lower-cased.
struct suffixnode {
  suffixnode* next;
  const char* ext;
};
static suffixnode* suffixes;

void graphreset() {
  filehead = filetail = nullptr;
  exthead = exttail = nullptr;
  delete[] fileslots;
  fileslots = nullptr;
  fileslotmask = filesused = 0;
  extsbyname.clear();
  lastext = nullptr;
  deplinks.clear();
  precious = nullptr;
  suffixes = nullptr;
}

filenode* firstfile() {
  return filehead;
}

// Lower-cases s in place; its length. A character already in lower case is not written again:
// a file's name is read by the workers that query ahead from the moment it is handed to them,
// and its extension is lowered a second time after that.
static size_t lowercase(char* s) {
  char* p = s;
  for (; *p; ++p) {
    char c = doslower(*p);
    if (c != *p) *p = c;
  }
  return static_cast<size_t>(p - s);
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
    char* ext = static_cast<char*>(getmem(static_cast<unsigned>(end - from + 1)));
    std::memcpy(ext, from, static_cast<size_t>(end - from));
    ext[end - from] = 0;
    lowercase(ext);
    s->ext = ext;
    *tail = s;
    tail = &s->next;
    p = end;
  }
}

// The place of rule r's source extension in the order: its index, or the count for the rules
// that the order does not list.
static unsigned rank(const rulenode* r) {
  unsigned i = 0;
  for (suffixnode* s = suffixes; s; s = s->next, i++)
    if (std::strcmp(s->ext, r->source->name) == 0) return i;
  return i;
}

// The first rule at or after from (in definition order) of the given rank.
static rulenode* ofrank(rulenode* from, unsigned want) {
  for (rulenode* r = from; r; r = r->next)
    if (rank(r) == want) return r;
  return nullptr;
}

static unsigned ranks() {
  unsigned n = 0;
  for (suffixnode* s = suffixes; s; s = s->next) n++;
  return n;
}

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

// Asks ahead, right after the name of the new record f, for the source that the first implicit
// rule of its extension (as read so far) will look for (ruleage). Only for a name without drive
// or directory whose stem (up to the extension's dot) fits eight characters: the source's name is
// then the stem, a dot and the rule's source extension in either dialect.
static void guesssource(const filenode* f, const char* dot) {
  size_t stem = static_cast<size_t>(dot - f->name);
  if (*f->dir || !stem || stem > 8 || std::strpbrk(f->name, ":/\\")) return;
  const rulenode* r = firstrule(f->ext);
  if (!r || r->dir) return;
  char source[64];
  if (stemname(source, sizeof source, "", f->name, stem, r->source->name)) aheadguess(source);
}

filenode* definefile(char* name, char* dir) {
  if (traceflag) message("definefile(%s)\n", name);
  size_t len = lowercase(name);
  lowercase(dir);
  fileslot* slot = fileslotof(std::string_view(name, len));
  filenode** link = &slot->first;
  for (; *link; link = &(*link)->samename) {
    filenode* f = *link;
    if (!*dir || !*f->dir || std::string_view(dir) == f->dir) {
      if (!*f->dir) f->dir = dir;
      return f;
    }
  }
  filenode* f = static_cast<filenode*>(getmem(sizeof(filenode)));
  f->name = name;
  f->dir = dir;
  f->commands = nullptr;
  f->next = nullptr;
  f->depends = nullptr;
  f->time = 0;
  f->making = false;
  f->broken = false;
  f->later = false;
  f->ext = nullptr;
  f->samename = nullptr;
  f->located = nullptr;
  const char* dot = nullptr;
  for (char* p = name + len; p != name;)
    if (*--p == '.') {
      f->ext = defineextension(p + 1);
      dot = p;
      break;
    }
  // Once handed over to be asked ahead, the name is read by other threads and stays as it is
  // (the extension is defined first: that lower-cases it in place). A second record of a name
  // (another dir) is asked for under the same name.
  if (!slot->first) {
    aheadname(name);
    if (dot) guesssource(f, dot);
  }
  if (link == &slot->first) filesused++;  // a name not seen before takes its slot
  *link = f;
  if (filetail)
    filetail->next = f;
  else
    filehead = f;
  filetail = f;
  return f;
}

extnode* defineextension(char* name) {
  if (traceflag) message("defineextension(%s)\n", name);
  lowercase(name);
  // Files come in runs of one extension: the last one asked for is checked first.
  if (lastext && std::strcmp(lastext->name, name) == 0) return lastext;
  auto it = extsbyname.find(name);
  if (it != extsbyname.end()) return lastext = it->second;
  extnode* e = static_cast<extnode*>(getmem(sizeof(extnode)));
  e->name = name;
  e->next = nullptr;
  e->rules = nullptr;
  extsbyname.emplace(name, e);
  lastext = e;
  if (exttail)
    exttail->next = e;
  else
    exthead = e;
  exttail = e;
  return e;
}

// Whether two rule directories are the same: both none, or the same bytes.
static bool samedir(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::string_view(a) == b;
}

rulenode* defineedepend(extnode* target, extnode* source, const char* dir, const char* tdir) {
  if (traceflag) message("defineedepend(%s, %s)\n", target->name, source->name);
  if (dir && traceflag) message("pathrule(%s)\n", dir);
  if (tdir && traceflag) message("targetdir(%s)\n", tdir);
  rulenode** link = &target->rules;
  for (; *link; link = &(*link)->next)
    if ((*link)->source == source && samedir((*link)->dir, dir) && samedir((*link)->tdir, tdir))
      return *link;
  rulenode* r = static_cast<rulenode*>(getmem(sizeof(rulenode)));
  r->next = nullptr;
  r->source = source;
  r->commands = nullptr;
  r->dir = dir;
  r->tdir = tdir;
  *link = r;
  return r;
}

void adddepend(filenode* target, char* name, char* dir) {
  linkdepend(target, definefile(name, dir));
}

void ownlist(filenode* target) {
  depnode* shared = target->depends;
  if (!shared || shared->owner == target) return;
  target->depends = nullptr;
  for (depnode* d = shared; d; d = d->next) linkdepend(target, d->file);
}

void linkdepend(filenode* target, filenode* file) {
  depnode* head = target->depends;
  if (head && linked(head, file)) return;
  depnode* d = static_cast<depnode*>(getmem(sizeof(depnode)));
  d->next = nullptr;
  d->file = file;
  d->last = nullptr;
  d->length = 0;
  d->owner = nullptr;
  d->made = 0;
  if (!head) {
    target->depends = head = d;
    d->owner = target;
  } else {
    head->last->next = d;
  }
  head->last = d;
  ++head->length;
}

const char* filename(const filenode* t) {
  return t->located ? t->located : t->name;
}

bool isfilenode(const char* name) {
  return findfile(name) != nullptr;
}

filenode* findfile(const char* name) {
  std::string lower(name);
  lowercase(lower.data());
  return fileslots ? fileslotof(lower)->first : nullptr;
}

void markprecious(char* name, char* dir) {
  lowercase(name);
  lowercase(dir);
  preciousnode* p = static_cast<preciousnode*>(getmem(sizeof(preciousnode)));
  p->next = precious;
  p->name = newstr(name);
  p->dir = newstr(dir);
  precious = p;
}

bool isprecious(const filenode* t) {
  for (const preciousnode* p = precious; p; p = p->next)
    if (std::strcmp(p->name, t->name) == 0 && std::strcmp(p->dir, t->dir) == 0) return true;
  return false;
}

cmdnode* addcommand(cmdnode* previous, const char* text) {
  cmdnode* c = static_cast<cmdnode*>(getmem(sizeof(cmdnode)));
  c->next = nullptr;
  c->text = text;
  c->inlines = nullptr;
  if (previous) previous->next = c;
  return c;
}

}  // namespace dosmake
