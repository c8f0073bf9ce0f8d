// DOS names on a POSIX host: the cached listings of directories kept by change notification,
// the probes of a name by its spellings in other letter cases, the capitals rule, the known
// spellings of a tree named in another case, the listing read ahead, and the program search's
// probe. files_posix.cc does plain file work over the host names resolved here.
#include "platform/names_posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dosname.h"
#include "platform/files.h"
#include "platform/namehost.h"
#include "platform/nameindex.h"

namespace dosmake {

// One directory's entries, and what tells whether they still answer for it.
struct listing {
  nameindex names;
  bool readable;  // false when the directory could not be opened
  // The directory as it was when read, to tell later whether the name still stands for it.
  struct timespec mtime;
  dev_t dev;
  ino_t ino;
  bool settled;       // its modification time lay well before the reading
  bool exact;         // names are looked up byte for byte, and every change is this kernel's
  int watch;          // the change notification that keeps names up to date, or -1
  bool stale;         // notifications were lost: read it again before use
  unsigned readings;  // how often it was read
  unsigned seen;      // the generation in which it was last known to answer
  // For the listing a name's walk starts from ("" or "/"): how often names under it were found
  // by letter case, and how often the spelling of the listings was tried for a name that was
  // there as written.
  unsigned casehits;
  unsigned exacthits;
};

// Listings by directory name, as the mapping forms it ("" for the current directory, "sub/").
// A record, once made, stays at its place: notifications find it by pointer.
static std::unordered_map<std::string, listing> listings;

// The generation of the directories: namecachedrop starts a new one, and a listing is checked
// once in each before it is used.
static unsigned generation = 1;

// Change notification: one queue for all listings, read once per generation. notifyfd is -2
// before the first use and -1 where the host offers none; watchers maps a watch to the
// listings it serves (one directory named two ways has one watch).
static bool notifying = true;
static bool watchlate = false;  // notification starts late (namewatchlate)
static int notifyfd = -2;
static unsigned drained = 0;
static std::unordered_multimap<int, listing*> watchers;

// The current directory's listing read ahead, once taken, to be shown to the workers in the
// generation it was taken in (offerview).
static listing* offered;
static unsigned offeredgeneration;

// The listing read ahead (below): given up, forgotten by a process made by fork, told of news
// taken while it is read.
static void earlydrop();
static void earlyforget();
static void earlylost();

void namecachedrop() {
  ++generation;
  aheaddrop();
  earlydrop();
}

// A process made by fork shares the parent's queue: reading it would take the parent's news.
// The child forgets the queue, and every listing it holds is read again.
static void forgetnotify() {
  earlyforget();
  if (notifyfd >= 0) close(notifyfd);
  notifyfd = -2;
  watchers.clear();
  for (auto& [dir, l] : listings) {
    l.watch = -1;
    l.stale = true;
  }
}

void namenotify(bool on) {
  earlydrop();
  forgetnotify();
  notifying = on;
}

void namewatchlate(bool on) {
  watchlate = on;
}

// What the look-up of a name by the spellings of its letter case may spend on a directory: -1
// for a query per PROBEBYTES of its size, else a fixed count; and what it has spent on each.
// The queries of a name found missing are spent for good: a directory whose names are mostly
// missing (targets yet to be made) soon has its listing read.
constexpr long PROBEBYTES = 1024;
static long probelimit = -1;
static std::unordered_map<std::string, unsigned long> probesspent;

void nameprobes(long perdirectory) {
  probelimit = perdirectory;
  probesspent.clear();
}

void namecachecwd() {
  for (auto& [dir, l] : listings)
    if (dir.empty() || dir[0] != '/') l.stale = true;
  ++generation;
  aheaddrop();
  earlydrop();
}

// The last name the program search found, with its host name, in the generation it was found:
// the start of that program asks for it again at once.
static std::string founddos, foundhost;
static unsigned foundgeneration;

void filesreset() {
  aheaddrop();
  earlydrop();
  forgetnotify();
  watchlate = false;
  founddos.clear();
  foundhost.clear();
  foundgeneration = 0;
  offered = nullptr;
  listings.clear();
  notifying = true;
  generation = 1;
  drained = 0;
  probelimit = -1;
  probesspent.clear();
}

static bool notifyready() {
  if (!notifying) return false;
  if (notifyfd == -2) {
    notifyfd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    static bool registered = false;
    if (!registered) pthread_atfork(nullptr, nullptr, forgetnotify);
    registered = true;
  }
  return notifyfd >= 0;
}

// Takes the listing off its watch; a watch that serves no listing any more is given up, so
// that a directory no longer looked at (the old current directory after a cd) sends no news.
static void unwatch(listing* l) {
  auto range = watchers.equal_range(l->watch);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == l) {
      watchers.erase(it);
      break;
    }
  if (watchers.find(l->watch) == watchers.end()) inotify_rm_watch(notifyfd, l->watch);
  l->watch = -1;
}

// Every listing of the watch (all of them for -1) must be read again.
static void lose(int watch) {
  for (auto& [dir, l] : listings)
    if (l.watch >= 0 && (watch < 0 || l.watch == watch)) l.stale = true;
}

// Brings the watched listings up to date with what the queue says happened: an entry made or
// moved in is added, one removed or moved out is dropped. A full queue lost news: every
// watched listing is read again; so is one whose directory went away or moved.
static void drainnotify() {
  earlylost();
  alignas(inotify_event) char buf[65536];
  for (;;) {
    ssize_t n = read(notifyfd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) lose(-1);
    if (n <= 0) return;
    // A read that left room for the longest event took all there was.
    bool all = static_cast<size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buf;
    for (char* p = buf; p < buf + n;) {
      inotify_event* e = reinterpret_cast<inotify_event*>(p);
      p += sizeof *e + e->len;
      if (e->mask & IN_Q_OVERFLOW) {
        lose(-1);
        continue;
      }
      auto range = watchers.equal_range(e->wd);
      for (auto it = range.first; it != range.second; ++it) {
        listing* l = it->second;
        if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) l->stale = true;
        if (!e->len) continue;
        size_t len = std::strlen(e->name);
        if (aheadviewing(&l->names)) aheaddrop();  // the workers see the index as it is
        if (e->mask & (IN_CREATE | IN_MOVED_TO)) nameadd(&l->names, e->name, len);
        if (e->mask & (IN_DELETE | IN_MOVED_FROM)) namedrop(&l->names, e->name, len);
      }
      if (e->mask & IN_IGNORED) {
        for (auto it = range.first; it != range.second; ++it) it->second->watch = -1;
        watchers.erase(range.first, range.second);
      }
    }
    if (all) return;
  }
}

void namenews() {
  if (notifyfd >= 0) drainnotify();
}

#ifndef FS_CASEFOLD_FL
#define FS_CASEFOLD_FL 0x40000000
#endif

// Whether the open directory looks names up byte for byte and changes only through this
// kernel, which then reports every one to change notification: the local file systems that
// fold no letter case (ext4, tmpfs and f2fs fold it only in a directory marked so). Elsewhere
// (a network or user-space file system, one that folds case or keeps short aliases of long
// names) an entry may answer a status query that its listing does not show.
static bool exactlookup(int fd) {
  struct statfs sf;
  if (fstatfs(fd, &sf) != 0) return false;
  switch (static_cast<unsigned long>(sf.f_type)) {
    case XFS_SUPER_MAGIC:  // its ASCII-only folding finds no name that the listing does not
    case BTRFS_SUPER_MAGIC:
      return true;
    case EXT4_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC: {
      int flags = 0;
      return ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && !(flags & FS_CASEFOLD_FL);
    }
    default:
      return false;
  }
}

// Watching late, a directory larger than this (some 30,000 short names) is watched from its
// first reading all the same: reading it a second time would cost more than the wait for the
// release of the watch at the end of the process.
constexpr long long LATEBYTES = 1 << 20;

// The news a watched directory gives: entries made, removed or moved in and out, and the
// directory itself removed or moved.
constexpr uint32_t WATCHEVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Whether a reading of a directory, after readings before it, is made under a watch: always,
// unless watching late, when only a reading after a change, a second one, or one of a large
// directory is.
static bool watchreading(unsigned readings, const struct stat& st) {
  return !watchlate || readings > 0 || generation > 1 || st.st_size > LATEBYTES;
}

// A directory modified less than this long before it was read may change again without its
// modification time moving, on file systems that keep coarse times.
constexpr long SETTLESECONDS = 2;

// Reads the directory into the listing, watching it first where the host can (when watching
// late, from its second reading on): a change made while it is read then comes as news as well,
// and taking news again changes nothing.
static void readlisting(listing* l, const char* path, const struct stat& st) {
  if (aheadviewing(&l->names)) aheaddrop();
  if (l->watch >= 0) unwatch(l);
  nameclear(&l->names);
  l->mtime = st.st_mtim;
  l->dev = st.st_dev;
  l->ino = st.st_ino;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  l->settled = now.tv_sec - st.st_mtim.tv_sec > SETTLESECONDS;
  l->stale = false;
  l->seen = generation;
  bool watchnow = watchreading(l->readings, st);
  ++l->readings;
  if (watchnow && notifyready()) {
    l->watch = inotify_add_watch(notifyfd, path, WATCHEVENTS);
    if (l->watch >= 0) watchers.emplace(l->watch, l);
  }
  DIR* d = opendir(path);
  l->readable = d != nullptr;
  l->exact = d && l->watch >= 0 && exactlookup(dirfd(d));  // of use with news alone
  if (d) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        nameadd(&l->names, e->d_name, std::strlen(e->d_name));
    closedir(d);
  }
}

// The listing of dir. It is read once and used without further queries until something that
// can change a directory (a launch, a deletion) calls namecachedrop. Its next use then asks
// whether the name still stands for the directory it was read from (device and inode). A
// watched listing has been kept up to date by the notifications and is used as it is; one
// without a watch is used only when the directory's modification time has not moved and had
// not moved just before the reading, and is read again otherwise. Looking a name up in a run
// that launches nothing thus costs no more than the one status query of the name itself, and
// a launch costs one status query per directory looked at again, plus what it changed.
// answers tells whether the cached listing of path may be used as it is (st: the directory's
// status, when it had to be asked).
static bool answers(listing* l, const char* path, struct stat* st) {
  if (l->seen == generation) return true;
  if (notifyfd >= 0 && drained != generation) {
    drained = generation;
    drainnotify();
  }
  if (stat(path, st) != 0) *st = {};
  bool same = st->st_dev == l->dev && st->st_ino == l->ino;
  bool kept = !l->stale && (l->watch >= 0 || (l->settled && st->st_mtim.tv_sec == l->mtime.tv_sec &&
                                              st->st_mtim.tv_nsec == l->mtime.tv_nsec));
  // Watching late, a directory used again after a change is read again, now under a watch.
  if (watchlate && l->watch < 0 && l->readings == 1 && notifying && notifyfd != -1) kept = false;
  if (!same || !kept) return false;
  l->seen = generation;
  return true;
}

// The DOS name with '\' turned into '/'.
std::string slashed(const char* dosname) {
  std::string s = dosname;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// A listing read ahead on a thread of its own while the makefiles are read, for the first use
// of its directory to take instead of reading it: it is read as readlisting reads (the
// directory's status first, then the clock, the watch and the entries), and given up when
// anything may have changed a directory before that use. Only the thread that started it takes
// it or gives it up.
struct earlyread {
  bool pending = false;  // started, and neither taken nor given up
  std::string dir;       // as the mapping forms it
  unsigned generation;   // in which it was started
  pthread_t thread;
  int fd;  // the queue to watch it with, or -1 for no watch
  struct stat st;
  // What the thread found.
  struct timespec now;
  int watch;
  bool readable, exact;
  nameindex names;
  bool lost;  // news were taken while it was read, so its own may be lost
};
static earlyread early;

// The entries pass from the reading to the indexing in blocks of names, each ended by a 0; a
// block is linked to the one before once it is full, and given back once indexed.
constexpr size_t EARLYBLOCK = 16000;
struct earlyblock {
  std::atomic<earlyblock*> next{nullptr};
  size_t used = 0;
  char text[EARLYBLOCK];
};
static std::atomic<bool> earlydone;      // the last block is linked
static std::atomic<bool> earlyfinished;  // the thread has indexed every entry

// Indexes the blocks after first into the listing read ahead, giving each back, until the
// reading is done.
static void indexblocks(earlyblock* first) {
  earlyblock* at = first;
  for (;;) {
    earlyblock* next = at->next.load(std::memory_order_acquire);
    if (!next) {
      if (earlydone.load(std::memory_order_acquire)) {
        next = at->next.load(std::memory_order_acquire);
        if (!next) break;
      } else {
        struct timespec ts = {0, 50000};
        nanosleep(&ts, nullptr);
        continue;
      }
    }
    delete at;
    at = next;
    for (size_t i = 0; i < at->used;) {
      size_t len = std::strlen(at->text + i);
      nameadd(&early.names, at->text + i, len);
      i += len + 1;
    }
  }
  delete at;
}

static void* indexearly(void* first) {
  indexblocks(static_cast<earlyblock*>(first));
  return nullptr;
}

// Reads the directory, while a thread of its own indexes what was read so far (or, when there
// is none, indexes it afterwards).
static void* readearly(void*) {
  const char* path = early.dir.empty() ? "." : early.dir.c_str();
  clock_gettime(CLOCK_REALTIME, &early.now);
  early.watch = early.fd >= 0 ? inotify_add_watch(early.fd, path, WATCHEVENTS) : -1;
  DIR* d = opendir(path);
  early.readable = d != nullptr;
  early.exact = d && early.watch >= 0 && exactlookup(dirfd(d));
  if (!d) return nullptr;
  earlydone.store(false);
  earlyblock* first = new earlyblock;
  earlyblock* last = first;
  earlyblock* filling = new earlyblock;
  pthread_t indexer;
  bool apart = pthread_create(&indexer, nullptr, indexearly, first) == 0;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    size_t len = std::strlen(e->d_name);
    if (filling->used + len + 1 > EARLYBLOCK) {
      last->next.store(filling, std::memory_order_release);
      last = filling;
      filling = new earlyblock;
    }
    std::memcpy(filling->text + filling->used, e->d_name, len + 1);
    filling->used += len + 1;
  }
  closedir(d);
  last->next.store(filling, std::memory_order_release);
  earlydone.store(true, std::memory_order_release);
  if (apart)
    pthread_join(indexer, nullptr);
  else
    indexblocks(first);
  earlyfinished.store(true, std::memory_order_release);
  return nullptr;
}

void namereadahead(const char* dosdir) {
  std::string dir = *dosdir ? slashed(dosdir) : "";
  if (early.pending || listings.count(dir)) return;
  early.dir = dir;
  early.generation = generation;
  early.lost = false;
  earlyfinished.store(false);
  nameclear(&early.names);
  const char* path = dir.empty() ? "." : dir.c_str();
  if (stat(path, &early.st) != 0) early.st = {};
  bool watchnow = watchreading(0, early.st);
  early.fd = watchnow && notifyready() ? notifyfd : -1;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  early.pending = pthread_create(&early.thread, nullptr, readearly, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// News taken while the listing is read ahead may be its own, which its watch then misses.
static void earlylost() {
  if (early.pending) early.lost = true;
}

// Gives the listing read ahead up, with its watch unless another listing shares it.
static void earlydrop() {
  if (!early.pending) return;
  pthread_join(early.thread, nullptr);
  early.pending = false;
  if (early.watch >= 0 && watchers.find(early.watch) == watchers.end())
    inotify_rm_watch(notifyfd, early.watch);
  nameclear(&early.names);
}

// A process made by fork has no thread reading ahead: it forgets the listing without waiting.
static void earlyforget() {
  if (early.pending) new (&early.names) nameindex();
  early.pending = false;
}

// Takes the listing read ahead for dir into the new listing, as readlisting would have read it;
// false when there is none.
static bool earlytake(listing* l, const std::string& dir) {
  if (!early.pending || early.dir != dir || early.generation != generation) return false;
  pthread_join(early.thread, nullptr);
  early.pending = false;
  const struct stat& st = early.st;
  l->names = std::move(early.names);
  nameclear(&early.names);
  l->mtime = st.st_mtim;
  l->dev = st.st_dev;
  l->ino = st.st_ino;
  l->settled = early.now.tv_sec - st.st_mtim.tv_sec > SETTLESECONDS;
  l->stale = early.lost;
  l->seen = generation;
  ++l->readings;
  l->watch = early.watch;
  if (l->watch >= 0) watchers.emplace(l->watch, l);
  l->readable = early.readable;
  l->exact = early.exact;
  // It was read ahead because names were found there in capitals only.
  l->casehits = 1;
  if (dir.empty()) {
    offered = l;
    offeredgeneration = generation;
  }
  return true;
}

// The listing of dir, read when there is none that answers.
static listing* listdir(const std::string& dir) {
  const char* path = dir.empty() ? "." : dir.c_str();
  auto [it, made] = listings.try_emplace(dir);
  listing* l = &it->second;
  struct stat st;
  if (made) {
    l->watch = -1;
    l->readings = 0;
    l->casehits = l->exacthits = 0;
    if (!earlytake(l, dir)) {
      if (stat(path, &st) != 0) st = {};
      readlisting(l, path, st);
    }
  } else if (!answers(l, path, &st)) {
    readlisting(l, path, st);
  }
  return l;
}

// The listing read ahead for dir, taken when its thread has finished (without waiting for it).
static void earlyready(const std::string& dir) {
  if (early.pending && early.dir == dir && early.generation == generation &&
      earlyfinished.load(std::memory_order_acquire))
    listdir(dir);
}

// The most letters a name may have to be looked for by its spellings: 2^n queries at most.
constexpr int PROBELETTERS = 20;

// Looks for the entry of dir (as the mapping forms it) that a listing would give for comp,
// without reading the directory: the entry of exactly that name, else the first of comp's
// spellings in other letter cases, in byte order, that exists. At each letter an upper-case
// letter sorts before its lower-case one, so the spellings come in byte order when counted
// with the first letter as the highest digit and upper case as 0. 1 with the entry's name in
// entry, 0 when there is none; -1 when the queries do not answer as a listing would (the
// directory cannot be read or searched), would cost more than is left for the directory, or
// when a name was found there by its letter case before.
static int probe(const std::string& dir, const std::string& comp, std::string* entry) {
  int letters = 0;
  for (char c : comp)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ++letters;
  if (letters > PROBELETTERS) return -1;
  unsigned long spellings = 1ul << letters;
  const char* path = dir.empty() ? "." : dir.c_str();
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  unsigned long limit = probelimit >= 0 ? static_cast<unsigned long>(probelimit)
                                        : static_cast<unsigned long>(st.st_size) / PROBEBYTES;
  unsigned long& spent = probesspent[dir];
  if (spent + spellings + 1 > limit) return -1;
  // An entry that cannot be listed is no entry of the mapping's.
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  close(fd);
  std::string name = dir + comp;
  size_t at = dir.size();
  ++spent;
  if (lstat(name.c_str(), &st) == 0) {
    *entry = comp;
    return 1;
  }
  if (errno != ENOENT) return -1;
  for (unsigned long n = 0; n < spellings; ++n) {
    int digit = letters;
    for (size_t i = 0; i < comp.size(); ++i) {
      char c = comp[i] | 0x20;
      if (c < 'a' || c > 'z') continue;
      name[at + i] = (n >> --digit & 1) ? c : static_cast<char>(c - 0x20);
    }
    if (name.compare(at, std::string::npos, comp) == 0) continue;
    ++spent;
    if (lstat(name.c_str(), &st) == 0) {
      *entry = name.substr(at);
      // A name found by its letter case tells of others like it (a tree named in another
      // case): the directory's next such name is looked for in its listing.
      spent = ~0ul >> 1;
      return 1;
    }
    if (errno != ENOENT) return -1;
  }
  return 0;
}

// Resolves each component of a slashed name against the directory listings: an exact entry
// wins, else the first entry in byte order that equals it ignoring case. From the first
// component that matches nothing, the rest is kept as written.
std::string nameresolve(const std::string& path) {
  std::string out;
  size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    out = "/";
    pos = 1;
  }
  // The listing the walk starts from, which counts the names found by letter case.
  listing* root = nullptr;
  bool first = true;
  bool matching = true;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string comp = path.substr(pos, end - pos);
    if (matching && !comp.empty() && comp != "." && comp != "..") {
      std::string probed;
      int found = listings.count(out) ? -1 : probe(out, comp, &probed);
      if (found == 0) {
        matching = false;
      } else if (found > 0) {
        comp = probed;
      } else {
        listing* l = listdir(out);
        if (first) root = l;
        const char* entry = namematch(&l->names, comp.data(), comp.size());
        if (!entry) {
          matching = false;
        } else if (comp != entry) {
          comp = entry;
          if (root) ++root->casehits;
        }
      }
      first = false;
    }
    out += comp;
    if (end < path.size()) out += '/';
    pos = end + 1;
  }
  return out;
}

// Whether the listing is kept up to date: watched, or (watching late) read without a watch in
// this generation, in which nothing has changed a directory since.
static bool current(const listing* l) {
  return l->watch >= 0 || (watchlate && l->readings == 1 && l->seen == generation);
}

// The spelling that the cached listings give a name when names under its first directory are
// often found by their letter case (an upper-case tree named in lower case): each component the
// entry of exactly that name, else the first in byte order that matches ignoring case. Empty
// when that is not so, when a directory on the way has no listing that answers without a
// reading, or when a component matches nothing: the name is then queried as written first.
// Trying this spelling first saves the status query of the name as written, which would fail.
static std::string knownspelling(const std::string& path) {
  const char* rootdir = !path.empty() && path[0] == '/' ? "/" : "";
  earlyready(rootdir);
  auto root = listings.find(rootdir);
  if (root == listings.end() || !current(&root->second) || !root->second.casehits ||
      root->second.casehits * 4 < root->second.exacthits)
    return "";
  std::string out = path[0] == '/' ? "/" : "";
  size_t pos = out.size();
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    if (end == pos || path.compare(pos, end - pos, ".") == 0 ||
        path.compare(pos, end - pos, "..") == 0)
      return "";
    auto it = listings.find(out);
    struct stat st;
    if (it == listings.end() || !answers(&it->second, out.empty() ? "." : out.c_str(), &st) ||
        !current(&it->second))
      return "";
    const char* entry = namematch(&it->second.names, path.data() + pos, end - pos);
    if (!entry) return "";
    out += entry;
    if (end < path.size()) out += '/';
    pos = end + 1;
  }
  if (out == path)
    ++root->second.exacthits;
  else
    ++root->second.casehits;
  return out;
}

bool dirnames(const char* dosdir, std::vector<std::string>* out) {
  std::string dir = *dosdir ? slashed(dosdir) : "";
  struct stat st;
  if (!dir.empty() && stat(dir.c_str(), &st) != 0 && errno == ENOENT) dir = nameresolve(dir);
  const listing* l = listdir(dir);
  out->clear();
  for (const char* name : namesorted(&l->names)) out->push_back(name);
  return l->readable;
}

bool hostname(const char* dosname, char* out, unsigned n) {
  std::string path = slashed(dosname);
  std::string known = knownspelling(path);
  struct stat st;
  if (!known.empty() && known != path && stat(known.c_str(), &st) == 0)
    path = known;
  else if (!path.empty() && stat(path.c_str(), &st) != 0 && errno == ENOENT)
    path = nameresolve(path);
  if (path.size() + 1 > n) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

// Where the last component of a slashed path starts, or npos when there is none that a listing
// could hold (the path ends in '/', or in "." or "..").
static size_t lastpart(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t at = slash == std::string::npos ? 0 : slash + 1;
  if (at == path.size() || path.compare(at, std::string::npos, ".") == 0 ||
      path.compare(at, std::string::npos, "..") == 0)
    return std::string::npos;
  return at;
}

// The path with every letter in capitals.
static std::string capitals(std::string path) {
  for (char& c : path) c = dosupper(c);
  return path;
}

// stat of path, or the answer made ahead when it is one of exactly that path.
static int statahead(const std::string& path, const aheadanswer* ahead, struct stat* st) {
  if (!ahead) return stat(path.c_str(), st);
  if (ahead->err) {
    errno = ahead->err;
    return -1;
  }
  st->st_mode = ahead->regular ? S_IFREG : 0;
  st->st_mtime = ahead->mtime;
  return 0;
}

// Whether the mapping could list dir (as the mapping forms it): a directory that cannot be
// opened for reading has no entries to match by letter case. Asked once a generation for the
// last directory asked about.
static bool listable(const std::string& dir) {
  static std::string last;
  static unsigned asked;
  static bool answer;
  if (asked != generation || last != dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    answer = fd >= 0;
    if (fd >= 0) close(fd);
    last = dir;
    asked = generation;
  }
  return answer;
}

// Whether the name in capitals is what the mapping gives a slashed path whose last component
// has no entry as written, when the name in capitals is an entry, as far as that is known
// without a listing. Among the names equal ignoring letter case the one in capitals comes first
// in byte order, so when it is an entry it is the mapping's answer. Only where the last
// component has small letters, the directory part is its own mapping (it has none, so each of
// its components is the entry of exactly that name when the name in capitals exists) and the
// directory could be listed; unless listed is set, only where no listing of the directory is
// kept already (its look-up costs less than a query).
static bool capitalsmapped(const std::string& path, bool listed) {
  size_t at = lastpart(path);
  if (at == std::string::npos) return false;
  bool small = false;
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i] >= 'a' && path[i] <= 'z') {
      if (i < at) return false;
      small = true;
    }
  if (!small) return false;
  std::string dir = path.substr(0, at);
  return (listed || !listings.count(dir)) && listable(dir);
}

// The status of the entry path names, following a link; *lerr is 0 when there is an entry of
// that name (a link that leads nowhere is one), else what the query of the entry itself failed
// with (ENOENT: no such entry).
static int entrystat(const std::string& path, struct stat* st, int* lerr) {
  *lerr = 0;
  if (lstat(path.c_str(), st) != 0) {
    *lerr = errno;
    return -1;
  }
  return S_ISLNK(st->st_mode) ? stat(path.c_str(), st) : 0;
}

// Shows the workers the current directory's listing read ahead, taken as soon as it is read, once
// the walk has started: with the news of every change made since it was read, as the listing
// answers the mapping in this generation, and only where it holds every entry a query could
// find (watched, on a file system that looks names up exactly).
static void offerview() {
  if (early.pending && earlyfinished.load(std::memory_order_acquire)) earlyready("");
  if (!offered || !aheadviewable()) return;
  listing* l = offered;
  offered = nullptr;
  if (offeredgeneration != generation) return;
  if (notifyfd >= 0) {
    drained = generation;
    drainnotify();
  }
  if (l->watch >= 0 && l->exact && l->readable && !l->stale && l->seen == generation)
    aheadview(&l->names);
}

int namestat(const char* dosname, struct stat* st, std::string* host, bool ahead) {
  if (ahead) offerview();
  std::string path = slashed(dosname);
  if (path.empty()) return -1;
  aheadanswer made;
  bool answered = ahead && aheadtake(dosname, &made);
  // The answer for the name as written, and the one for the name in capitals with its spelling.
  const aheadanswer* written = answered && !made.capitals ? &made : nullptr;
  const aheadanswer* capital = answered && made.capitals ? &made : nullptr;
  static const aheadanswer missing = {ENOENT, false, 0, false};
  if (capital) written = &missing;
  // Found in capitals ahead, where the name as written has no entry: that is the mapping's
  // answer when the name in capitals is.
  if (capital && !capital->err && capitalsmapped(path, true)) {
    statahead(path, capital, st);
    if (host) *host = capitals(path);
    return 0;
  }
  // Found as written ahead: an entry of that name is its own mapping, whatever the listings spell.
  if (written && !written->err) {
    statahead(path, written, st);
    if (host) *host = path;
    return 0;
  }
  std::string upper = capital ? capitals(path) : "";
  std::string known = knownspelling(path);
  if (!known.empty() && known != path &&
      statahead(known, capital && known == upper ? capital : nullptr, st) == 0) {
    if (host) *host = known;
    return 0;
  }
  int r;
  if (written) {
    r = statahead(path, written, st);
  } else {
    int lerr;
    r = entrystat(path, st, &lerr);
    std::string caps = lerr == ENOENT && capitalsmapped(path, false) ? capitals(path) : "";
    if (!caps.empty()) {
      // The name in capitals, if it is an entry, even a link that leads nowhere.
      int c = entrystat(caps, st, &lerr);
      if (lerr == 0) {
        if (host) *host = caps;
        return c;
      }
      errno = ENOENT;
    }
  }
  if (r != 0 && errno == ENOENT) {
    std::string alt = nameresolve(path);
    if (alt != path) {
      path = alt;
      r = statahead(path, capital && path == upper ? capital : nullptr, st);
    }
  }
  if (host) *host = path;
  return r;
}

// The name without a final ".exe" (any case), or "" when it has none.
static std::string exebase(const char* dosname) {
  size_t len = std::strlen(dosname);
  if (len < 5 || dosname[len - 4] != '.' || (dosname[len - 3] | 0x20) != 'e' ||
      (dosname[len - 2] | 0x20) != 'x' || (dosname[len - 1] | 0x20) != 'e')
    return "";
  char c = dosname[len - 5];
  if (c == '/' || c == '\\' || c == ':') return "";
  return std::string(dosname, len - 4);
}

// For "NAME.exe" with no such file: an executable regular file NAME, whose host name goes to host.
bool bareprogram(const char* dosname, std::string* host) {
  std::string base = exebase(dosname);
  struct stat st;
  return !base.empty() && namestat(base.c_str(), &st, host) == 0 && S_ISREG(st.st_mode) &&
         access(host->c_str(), X_OK) == 0;
}

// Whether the listing of the slashed name's directory shows that no entry matches its last
// component in any letter case, so that neither its status query nor its resolution could find
// it. Only a listing that answers without a reading, kept by change notification, of a readable
// directory whose file system looks names up exactly (exactlookup), tells so; a name the
// listing holds is left to its status query, which alone knows where a link leads.
static bool listedabsent(const std::string& path) {
  size_t at = lastpart(path);
  if (at == std::string::npos) return false;
  std::string dir = path.substr(0, at);
  auto it = listings.find(dir);
  if (it == listings.end()) return false;
  listing* l = &it->second;
  struct stat st;
  if (l->watch < 0 || !l->exact || !l->readable ||
      !answers(l, dir.empty() ? "." : dir.c_str(), &st))
    return false;
  // News taken since the listing last answered may have lost it its watch.
  if (l->watch < 0 || l->stale) return false;
  return !namematch(&l->names, path.data() + at, path.size() - at);
}

bool programexists(const char* dosname) {
  std::string path = slashed(dosname);
  struct stat st;
  std::string host;
  bool found = !listedabsent(path) && namestat(dosname, &st, &host) == 0;
  if (!found) {
    std::string base = exebase(dosname);
    found = !base.empty() && !listedabsent(slashed(base.c_str())) && bareprogram(dosname, &host);
  }
  if (found) {
    founddos = dosname;
    foundhost = host;
    foundgeneration = generation;
  }
  return found;
}

bool programhost(const char* dosname, char* out, unsigned n) {
  struct stat st;
  std::string host, bare;
  if (foundgeneration == generation && founddos == dosname)
    host = foundhost;
  else if (namestat(dosname, &st, &host) != 0 && bareprogram(dosname, &bare))
    host = bare;
  if (host.empty() || host.size() + 1 > n) return false;
  std::memcpy(out, host.c_str(), host.size() + 1);
  return true;
}

}  // namespace dosmake
