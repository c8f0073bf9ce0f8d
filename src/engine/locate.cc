// Finding files: the located name of a file and the source name of a rule.
#include "engine/locate.h"

#include <cstring>
#include <string>

#include "base/diag.h"
#include "base/flags.h"
#include "base/path.h"
#include "engine/times.h"
#include "graph/paths.h"
#include "macros/dialect.h"
#include "macros/expand.h"
#include "platform/dosfs.h"
#include "platform/files.h"

namespace dosmake {

namespace {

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
  if (age || r->dir) return age;
  // A name that carries the target's directory (obj\\a.c for obj\\a.obj) is searched for by its
  // base name in the extended dialect: the list says where the sources are.
  const char* base = namebuf;
  if (hasdir(namebuf)) {
    if (!extmaking()) return age;
    for (const char* p = namebuf; *p; ++p)
      if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  }
  char found[NAMEBUFSIZE];
  for (dirnode* d = searchlist(r->source->name); d; d = d->next) {
    if (!join(found, sizeof found, d->name, base)) continue;
    age = fileage(found);
    if (!age) continue;
    if (traceflag) message("locate(%s) = %s\n", namebuf, found);
    std::strcpy(namebuf, found);
    return age;
  }
  return 0;
}

}  // namespace

// The extended dialect's time of a directory: the oldest there is, so that it is never rebuilt
// and never makes what depends on it out of date; 0 for a name that is no directory.
uint32_t dirage(const char* name) {
  return extmaking() && isdirectory(name) ? DIRTIME : 0;
}

uint32_t targetage(filenode* t) {
  if (t->located) {
    uint32_t age = fileage(t->located);
    return age ? age : dirage(t->located);
  }
  t->located = t->name;
  uint32_t age = fileage(t->name);
  if (!age) age = dirage(t->name);
  if (age || hasdir(t->name)) return age;
  dirnode* list = searchlist(extof(t->name));
  if (!list) return 0;
  // A file still to be made is expected where its extension's files live: the first directory.
  const char* first = nullptr;
  char name[NAMEBUFSIZE];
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

bool sourcename(const char* name, const char* dir, const rulenode* r, bool whole) {
  namebuf[0] = 0;
  const char* ext = r->source->name;
  if (!whole && !r->dir && !r->tdir) {
    char drive[DRIVESIZE], path[DIRSIZE], base[BASESIZE];
    splitpath(name, drive, path, base, nullptr);
    // A <dir> (or the target's own drive and directory) with an extension too long for the
    // name buffer names no file this system can open.
    size_t lead = *dir ? std::strlen(dir) : std::strlen(drive) + std::strlen(path);
    if (lead + BASESIZE + 2 + std::strlen(ext) >= NAMEBUFSIZE) return false;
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
  char lead[NAMEBUFSIZE];
  if (r->dir) {
    if (!join(lead, sizeof lead, r->dir, "")) return false;
  } else if (r->tdir) {
    lead[0] = 0;  // a target directory's rule: the target's own directory is not the source's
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
  return stemname(namebuf, NAMEBUFSIZE, lead, base, std::strlen(base), ext);
}

namespace {

// The canonical form of a directory: its parts at "\\" and "/", without "." parts and empty
// parts other than a leading one, lower-cased, joined by "\\". ".\\Release/" gives "release".
std::string canondir(const char* p, const char* end) {
  std::string out;
  bool first = true;
  while (p <= end) {
    const char* q = p;
    while (q < end && *q != '\\' && *q != '/') ++q;
    std::string part(p, q);
    if (first && part.empty() && q < end) {
      out = "\\";
    } else if (!part.empty() && part != ".") {
      if (!out.empty() && out.back() != '\\') out += '\\';
      for (char c : part) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    first = false;
    p = q + 1;
  }
  return out;
}

// Whether the directory part of t's name as written (up to its last "\\", "/" or ":") is the
// target directory of rule r.
bool intargetdir(const filenode* t, const rulenode* r) {
  const char* name = t->name;
  const char* end = name;
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') end = p + 1;
  return canondir(name, end) == canondir(r->tdir, r->tdir + std::strlen(r->tdir));
}

}  // namespace

uint32_t ruleage(const filenode* t, const rulenode* r) {
  if (r->tdir && !intargetdir(t, r)) {
    namebuf[0] = 0;
    return 0;
  }
  bool whole = extmaking() != 0;
  bool formed = sourcename(t->name, t->dir, r, whole);
  uint32_t age = formed ? searchsource(r) : 0;
  if (age || !whole) return age;
  // A tree copied from DOS media holds the cut names: STATETAB.C for statetable.c.
  char first[NAMEBUFSIZE];
  std::strcpy(first, namebuf);
  if (!sourcename(t->name, t->dir, r, false)) return 0;
  if (formed && std::strcmp(first, namebuf) == 0) return 0;
  return searchsource(r);
}

bool rulename(const filenode* t, const rulenode* r) {
  namebuf[0] = 0;
  return (!r->tdir || intargetdir(t, r)) && sourcename(t->name, t->dir, r, true);
}

void sourcenode(const filenode* t, const rulenode* r, const char* found) {
  char copy[NAMEBUFSIZE];
  std::strcpy(copy, found);
  size_t f = std::strlen(copy);
  for (bool whole : {true, false}) {
    if (!sourcename(t->name, t->dir, r, whole)) continue;
    size_t n = std::strlen(namebuf);
    bool along = !hasdir(namebuf) && f > n && std::strcmp(copy + f - n, namebuf) == 0 &&
                 std::strchr(":/\\", copy[f - n - 1]);
    if (findfile(namebuf) || std::strcmp(namebuf, copy) == 0 || along) return;
  }
  std::strcpy(namebuf, copy);
}

bool intermediate(const char* name, const extnode* ext) {
  if (const filenode* f = findfile(name)) {
    if (f->making) return false;
    if (f->commands) return true;
  }
  char own[NAMEBUFSIZE];
  std::strcpy(own, name);
  filenode probe{};
  probe.name = own;
  probe.dir = "";
  for (const rulenode* r = firstrule(ext); r; r = nextrule(ext, r)) {
    if (!ruleage(&probe, r)) continue;
    // The first rule whose source exists decides, as when the name is made.
    const filenode* from = findfile(namebuf);
    return !from || !from->making;
  }
  return false;
}

uint32_t sourceage(const char* name, const char* dir, extnode* source) {
  rulenode rule{nullptr, source, nullptr, nullptr, nullptr};
  if (!sourcename(name, dir, &rule, false)) return 0;
  return fileage(namebuf);
}

}  // namespace dosmake
