// The dependency graph: creation and look-up of its records, with indexes over the lists.
#include "graph/graph.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "driver/diag.h"
#include "driver/options.h"

namespace dosmake {

static filenode *filehead, *filetail;
static extnode *exthead, *exttail;

// The lists are searched through indexes, but answer as the scans in creation order would:
// the records of one name are chained in creation order, and the first that matches wins.
static std::unordered_map<std::string_view, filenode*> filesbyname;
static std::unordered_map<std::string_view, extnode*> extsbyname;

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

filenode* firstfile() {
  return filehead;
}

static void lowercase(char* s) {
  for (; *s; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
}

filenode* definefile(char* name, char* dir) {
  if (traceflag) message("definefile(%s)\n", name);
  if (filesbyname.empty()) filesbyname.reserve(1 << 16);
  lowercase(name);
  lowercase(dir);
  filenode** link = &filesbyname[name];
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
  f->ext = nullptr;
  f->samename = nullptr;
  for (char* p = name + std::string_view(name).size(); p != name;)
    if (*--p == '.') {
      f->ext = defineextension(p + 1);
      break;
    }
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
  auto it = extsbyname.find(name);
  if (it != extsbyname.end()) return it->second;
  extnode* e = static_cast<extnode*>(getmem(sizeof(extnode)));
  e->name = name;
  e->next = nullptr;
  e->rules = nullptr;
  extsbyname.emplace(name, e);
  if (exttail)
    exttail->next = e;
  else
    exthead = e;
  exttail = e;
  return e;
}

rulenode* defineedepend(extnode* target, extnode* source) {
  if (traceflag) message("defineedepend(%s, %s)\n", target->name, source->name);
  rulenode** link = &target->rules;
  for (; *link; link = &(*link)->next)
    if ((*link)->source == source) return *link;
  rulenode* r = static_cast<rulenode*>(getmem(sizeof(rulenode)));
  r->next = nullptr;
  r->source = source;
  r->commands = nullptr;
  *link = r;
  return r;
}

void adddepend(filenode* target, char* name, char* dir) {
  filenode* file = definefile(name, dir);
  depnode* head = target->depends;
  if (head && linked(head, file)) return;
  depnode* d = static_cast<depnode*>(getmem(sizeof(depnode)));
  d->next = nullptr;
  d->file = file;
  d->last = nullptr;
  d->length = 0;
  if (!head)
    target->depends = head = d;
  else
    head->last->next = d;
  head->last = d;
  ++head->length;
}

cmdnode* addcommand(cmdnode* previous, const char* text) {
  cmdnode* c = static_cast<cmdnode*>(getmem(sizeof(cmdnode)));
  c->next = nullptr;
  c->text = text;
  if (previous) previous->next = c;
  return c;
}

}  // namespace dosmake
