// Status queries made ahead on a POSIX host: while the makefiles are read, the names they give
// are kept in the order they came; from the start of the walk worker threads ask stat for
// them in that order, while the walk goes on, and the make's own queries take the answers until
// the first thing the make does that can change a file.
//
// Each name has an entry in blocks of entries that never move, found by the name itself (below).
// The reading thread alone adds entries; the workers take them in order and fill in their answers.
// The workers read a copy of each name, never the make's pool: there a name lies beside the
// records that the walk writes, and each line a worker had read cost the walk a transfer of it.
// An entry is waiting, being asked by a worker, taken by the make (which then asks itself, and the
// workers pass it by), or answered.
//
// The workers wait for the walk: an answer made while the reading went on could be older than a
// change another process made before the walk started. Watching the directories for such changes
// instead costs the kernel a pass over every entry of a directory it holds in memory when the
// watch is put (19 ms for 200,000 entries, during which no name can be added to the directory's
// entries in memory), which the workers would have to wait for.
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/ahead.h"
#include "platform/dosname.h"
#include "platform/nameindex.h"
#include "platform/names_posix.h"

namespace dosmake {

namespace {

enum : uint8_t { waiting, asking, taken, answered, unusable };

// 16 bytes: a run may name millions of files.
struct entry {
  const char* name;  // a copy of the DOS name given
  uint32_t mtime;    // seconds since the epoch
  std::atomic<uint8_t> state;
  uint8_t err;    // 0, or the error number of a failed query
  bool regular;   // a regular file
  bool capitals;  // the answer is for the name in capitals, the name as written has no entry
};

constexpr unsigned ENTRYBITS = 12;  // entries per block: 4096
constexpr unsigned ENTRYBLOCK = 1u << ENTRYBITS;
constexpr unsigned MAXBLOCKS = 4096;
constexpr uint32_t MAXNAMES = ENTRYBLOCK * MAXBLOCKS;
constexpr size_t LONGEST = 1024;  // a longer name is not queried ahead
constexpr unsigned MAXWORKERS = 16;
constexpr unsigned CLAIM = 16;  // entries a worker takes at a time
constexpr unsigned MANY = 16;   // times the names that start the workers that start twice as many
constexpr unsigned MOST = 64;   // times the names that start them that start three times as many

// A block of entries, and beside them the strings given, which only the make's thread reads: a
// file record's name, found by its address, or a guess's copy.
struct alignas(64) entryblock {
  entry entries[ENTRYBLOCK];
  const char* given[ENTRYBLOCK];
};

// off: names are not taken; taking: they are, and answers may be used; dropped: the answers
// were given up until aheadstart.
enum { off, taking, dropped } mode = off;
unsigned threshold = 1024;
unsigned wanted = 4;  // workers, at most one fewer than the processors the run may use

// A counter that threads share, alone on its cache line: aligning a variable alone would let the
// compiler place others after it in the same line, and a line one thread writes while another
// reads it moves between their processors at each access. (The count of names found in
// capitals, read by the workers at each such name, once shared its line with the number of the
// entry the make last found, written at each of its queries: every query of a tree in capitals
// waited for the line, and the lock of the clock's conversion after it for the write.)
struct alignas(64) shared32 : std::atomic<uint32_t> {};
static_assert(sizeof(shared32) == 64);

entryblock* blocks[MAXBLOCKS];
// The reading thread moves the first, the workers the second.
shared32 published;  // entries ready for the workers
shared32 claimed;    // entries the workers have taken
// A walk that asks for the last names first (a chain, whose deepest file is named last) has the
// workers claim downward from the top as well: the entries below top not claimed from above.
shared32 top;
std::atomic<bool> downward;
uint32_t bottom;  // the entries given when the walk started, set before downward
bool steered;     // the walk's first answer has told the way

// The names given, copied into blocks of their own (not the make's pool, whose free space a run
// reports).
constexpr size_t TEXTBLOCK = 64u << 10;
struct textblock {
  textblock* next;
  size_t used;
  char text[TEXTBLOCK];
};
textblock* texts;

pthread_t workers[MAXWORKERS];
unsigned started;  // workers running
std::atomic<bool> stopping;
// The workers start asking once the walk starts (or when stopped, end).
pthread_mutex_t gatelock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t gate = PTHREAD_COND_INITIALIZER;
bool walking;  // under gatelock

// The regular files standard output and standard error write to: the make's own writes change
// their times, so their answers are not taken.
struct written {
  bool regular;
  dev_t dev;
  ino_t ino;
} outputs[2];

entry* at(uint32_t i) {
  return &blocks[i >> ENTRYBITS]->entries[i & (ENTRYBLOCK - 1)];
}

const char*& givenat(uint32_t i) {
  return blocks[i >> ENTRYBITS]->given[i & (ENTRYBLOCK - 1)];
}

// The entries by name, in two open-addressed tables of entry numbers plus 1 (0 for an empty slot)
// with a hash of each name, at most half full; only the make's thread uses them (the reading and
// the walk are that thread's). A file record's name is found by its address, since the make's
// pool never moves its names; a guess, which the make asks for by another string of the same
// text (the name buffer), by its text (its copy's). No answer is made before the walk, so the
// tables are made at its first query, each at its size, of every name given so far; a name given
// later goes into them at once.
struct aheadslot {
  uint32_t at;
  uint32_t hash;
};
struct nametable {
  aheadslot* slots;
  uint32_t size;  // a power of two, or 0
  uint32_t used;
};
nametable records, guessnames;
bool indexed;  // the tables hold every name given
// The numbers of the entries that are guesses, in order, until the tables are made.
uint32_t* guessat;
uint32_t guesscount, guessroom;

uint32_t addresshash(const char* name) {
  uint64_t x = reinterpret_cast<uintptr_t>(name) * 0x9E3779B97F4A7C15ull;
  return static_cast<uint32_t>(x >> 32);
}

// A hash of the text taken eight bytes at a time (the last eight overlapping the ones before),
// and its length.
uint32_t texthash(const char* s, size_t* len) {
  size_t n = std::strlen(s);
  *len = n;
  uint64_t h = n * 0x9E3779B97F4A7C15ull;
  uint64_t w = 0;
  if (n < 8) {
    for (size_t i = 0; i < n; ++i)
      w |= static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << 8 * i;
  } else {
    for (size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&w, s + i, 8);
      h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    }
    std::memcpy(&w, s + n - 8, 8);
  }
  h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
  return static_cast<uint32_t>(h >> 32);
}

// The number of the entry last found. The walk asks for names about in the order they were given
// (a target, then the source guessed after it): the entries beside the last one found are looked
// at first, in the blocks where they lie side by side, before the tables, whose slots lie
// anywhere in memory and cost a cache miss each.
uint32_t lastfound;
// Where the next name lies from the last one found, most likely first: the same name asked for
// again, a target's source guessed after the next target (+3: the walk asks for the source before
// the target), that target (-1), the one before in a chain walked back (-2), and the rest of the
// run around it.
constexpr int NEAR[] = {0, 3, -1, -2, 1, 2, 4};

// Whether the two names are of the same text (short: a loop of its own beats a call).
bool sametext(const char* a, const char* b) {
  for (; *a == *b; ++a, ++b)
    if (!*a) return true;
  return false;
}

// The slot of the name: the one holding its entry, else the empty one where it belongs. By text
// when bytext is set, else by address.
aheadslot* slotof(const nametable* t, const char* name, uint32_t hash, bool bytext) {
  uint32_t mask = t->size - 1;
  for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
    aheadslot* s = &t->slots[i];
    if (!s->at) return s;
    if (s->hash != hash) continue;
    if (bytext ? sametext(at(s->at - 1)->name, name) : givenat(s->at - 1) == name) return s;
  }
}

// A table of size empty slots, or null. It is cleared by writing: fresh pages first read (a probe)
// are the host's shared page of zeros, and the first write to each then has the host flush the
// address translations of every processor the workers run on.
aheadslot* newslots(uint32_t size) {
  return new (std::nothrow) aheadslot[size]();
}

// Makes room for one more name, doubling the table when it would be more than half full; false
// when there is no memory for it.
bool makeroom(nametable* t) {
  if ((t->used + 1) * 2 <= t->size) return true;
  uint32_t size = t->size ? 2 * t->size : 4096;
  aheadslot* grown = newslots(size);
  if (!grown) return false;
  for (uint32_t i = 0; i < t->size; ++i)
    if (t->slots[i].at) {
      uint32_t mask = size - 1, j = t->slots[i].hash & mask;
      while (grown[j].at) j = (j + 1) & mask;
      grown[j] = t->slots[i];
    }
  delete[] t->slots;
  t->slots = grown;
  t->size = size;
  return true;
}

// Empties the table.
void cleartable(nametable* t) {
  delete[] t->slots;
  *t = {nullptr, 0, 0};
}

// Puts the entry of the given number into the table of its kind, when no entry of its name is
// there yet; false when there is no memory for it.
bool place(uint32_t number, bool guess) {
  nametable* t = guess ? &guessnames : &records;
  if (!makeroom(t)) return false;
  const char* name = givenat(number - 1);
  size_t len;
  uint32_t hash = guess ? texthash(name, &len) : addresshash(name);
  aheadslot* slot = slotof(t, name, hash, guess);
  if (!slot->at) {
    *slot = {number, hash};
    ++t->used;
  }
  return true;
}

// Sizes a table for n names: the least power of two at least twice that.
void sizetable(nametable* t, uint32_t n) {
  uint32_t size = 4096;
  while (size < 2 * n && size < (1u << 31)) size *= 2;
  t->slots = newslots(size);
  t->size = t->slots ? size : 0;
}

// Makes the tables of every name given so far; false when there is no memory for them.
bool maketables() {
  uint32_t count = published.load(std::memory_order_relaxed);
  sizetable(&records, count - guesscount);
  sizetable(&guessnames, guesscount);
  if (!records.size || !guessnames.size) return false;
  uint32_t g = 0;
  for (uint32_t number = 1; number <= count; ++number) {
    bool guess = g < guesscount && guessat[g] == number;
    if (guess) ++g;
    if (!place(number, guess)) return false;
  }
  std::free(guessat);
  guessat = nullptr;
  guesscount = guessroom = 0;
  return indexed = true;
}

// Each worker's count of the names it found in capitals only, and of those it did not find that
// way either: it looks for them while that pays.
struct guesses {
  unsigned hits = 0, misses = 0;
  bool worth() const { return misses < 256 || hits * 4 >= misses; }
};

// Names without a directory that the workers found in capitals only: once there are this many,
// the current directory is mapped by letter case, and its listing is read ahead.
constexpr unsigned LISTAHEAD = 64;
shared32 capitalnames;  // counted up to LISTAHEAD only
bool listedahead;

// Answers the query of path into the entry; false when the path has no entry.
bool answer(entry* e, const char* path, uint8_t* result) {
  struct stat st;
  // The entry itself first: a link that leads nowhere is an entry, whose name in capitals is no
  // answer of the mapping's.
  bool link = false;
  int r = lstat(path, &st);
  if (r == 0 && S_ISLNK(st.st_mode)) {
    link = true;
    r = stat(path, &st);
  }
  if (r == 0) {
    e->err = 0;
    e->regular = S_ISREG(st.st_mode);
    e->mtime = static_cast<uint32_t>(st.st_mtime);
    // A time the entry cannot hold is asked for again by the make.
    if (st.st_mtime < 0 || st.st_mtime > UINT32_MAX) *result = unusable;
    for (const written& w : outputs)
      if (w.regular && w.dev == st.st_dev && w.ino == st.st_ino) *result = unusable;
    return true;
  }
  int err = errno;
  e->regular = false;
  e->mtime = 0;
  e->err = static_cast<uint8_t>(err);
  if (err <= 0 || err > UINT8_MAX) *result = unusable;
  return err != ENOENT || link;
}

// The current directory's listing shown to the workers (aheadview), alone on its cache line: the
// make writes the look at it once, before it sets on, and the workers read it at each name.
struct alignas(64) showing {
  std::atomic<bool> on;
  nameview names;
};
showing shown;
const nameindex* shownindex;  // the make's own: the index shown, until the workers stop
// Whether a worker has answered a name through the listing shown since aheadstart (for tests):
// alone on its cache line, written once.
struct alignas(64) viewmark {
  std::atomic<bool> used;
};
viewmark viewed;

// Whether the listing shown gives the path (with small letters) its spelling in capitals: the
// path has no directory, no entry of exactly its name, and the first entry that equals it
// ignoring case, in byte order, is the one in capitals.
bool shownincapitals(const char* path, size_t len) {
  if (!shown.on.load(std::memory_order_acquire) || std::memchr(path, '/', len)) return false;
  const char* entry = nameviewmatch(&shown.names, path, len);
  if (!entry) return false;
  for (size_t i = 0; i <= len; ++i)
    if (entry[i] != dosupper(path[i])) return false;
  return true;
}

void ask(entry* e, guesses* g) {
  uint8_t expect = waiting;
  if (!e->state.compare_exchange_strong(expect, asking, std::memory_order_relaxed)) return;
  // The host path: the DOS name with '\' turned into '/'.
  char path[LONGEST + 1];
  bool lower = false;
  size_t len = 0;
  for (const char* p = e->name; *p; ++p) {
    path[len++] = *p == '\\' ? '/' : *p;
    lower |= *p >= 'a' && *p <= 'z';
  }
  path[len] = 0;
  uint8_t result = answered;
  e->capitals = false;
  // The name as written is asked for unless the listing shown says it has no entry and its
  // spelling in capitals has.
  bool shownup = lower && g->worth() && shownincapitals(path, len);
  if (shownup && !viewed.used.load(std::memory_order_relaxed))
    viewed.used.store(true, std::memory_order_relaxed);
  if (shownup || (!answer(e, path, &result) && lower && g->worth() && result == answered)) {
    for (size_t i = 0; i < len; ++i) path[i] = dosupper(path[i]);
    e->capitals = true;
    if (answer(e, path, &result)) {
      ++g->hits;
      if (!e->err && !std::memchr(path, '/', len) &&
          capitalnames.load(std::memory_order_relaxed) < LISTAHEAD)
        capitalnames.fetch_add(1, std::memory_order_relaxed);
    } else {
      ++g->misses;
    }
  }
  e->state.store(result, std::memory_order_release);
}

// A worker out of names sleeps, at first briefly and then for longer, up to LONGESTNAP
// microseconds, and looks again: the reading thread never has to wake it.
constexpr long FIRSTNAP = 16, LONGESTNAP = 1024;

// Claims entries from the top of those given before the walk, downward, and asks for them; false
// once that meets the entries claimed upward, which are then moved past the top.
bool claimdown(guesses* g) {
  uint32_t t = top.load(std::memory_order_relaxed);
  uint32_t low = claimed.load(std::memory_order_relaxed);
  if (t <= low) {
    uint32_t end = bottom;
    while (low < end && !claimed.compare_exchange_weak(low, end, std::memory_order_relaxed)) {
    }
    return false;
  }
  uint32_t from = t - low > CLAIM ? t - CLAIM : low;
  if (!top.compare_exchange_weak(t, from, std::memory_order_relaxed)) return true;
  for (uint32_t i = t; i > from && !stopping.load(std::memory_order_relaxed); --i)
    ask(at(i - 1), g);
  return true;
}

// Samples a name while the makefiles are read: 1 when it is found in capitals only, 0 when it is
// found as written, -1 when it is no name of a file in the current directory with small letters
// and an extension (a grouping target), or is found in neither way. No answer is kept.
int sample(const char* name) {
  char path[LONGEST + 1];
  bool lower = false, dot = false;
  size_t len = 0;
  for (const char* p = name; *p; ++p) {
    if (*p == '/' || *p == '\\') return -1;
    lower |= *p >= 'a' && *p <= 'z';
    dot |= *p == '.';
    path[len++] = dosupper(*p);
  }
  path[len] = 0;
  struct stat st;
  if (!lower || !dot) return -1;
  if (lstat(name, &st) == 0) return 0;
  return errno == ENOENT && lstat(path, &st) == 0 ? 1 : -1;
}

// To tell a tree in capitals named in lower case while the makefiles are read (its listing is
// then read ahead, and twice the workers start), the first worker samples the first SAMPLE names
// given, until SAMPLED are found either way, or LISTAHEAD in capitals.
constexpr uint32_t SAMPLE = 1024;
constexpr unsigned SAMPLED = 128;

// The first worker's argument: it samples.
char sampler;

void* work(void* first) {
  if (first == &sampler) {
    unsigned found = 0;
    for (uint32_t i = 0;
         i < SAMPLE && found < SAMPLED && i < published.load(std::memory_order_acquire) &&
         capitalnames.load(std::memory_order_relaxed) < LISTAHEAD &&
         !stopping.load(std::memory_order_relaxed);
         ++i) {
      int s = sample(at(i)->name);
      if (s >= 0) ++found;
      if (s > 0) capitalnames.fetch_add(1, std::memory_order_relaxed);
    }
  }
  pthread_mutex_lock(&gatelock);
  while (!walking && !stopping.load(std::memory_order_relaxed)) pthread_cond_wait(&gate, &gatelock);
  pthread_mutex_unlock(&gatelock);
  guesses g;
  long nap = FIRSTNAP;
  while (!stopping.load(std::memory_order_relaxed)) {
    if (downward.load(std::memory_order_acquire) && claimdown(&g)) continue;
    uint32_t i = claimed.load(std::memory_order_relaxed);
    uint32_t n = published.load(std::memory_order_acquire);
    // Away from the entries the reading thread is writing, unless it has paused.
    if (i < n && (n - i >= CLAIM + 4 || nap > FIRSTNAP)) {
      uint32_t end = n - i > CLAIM ? i + CLAIM : n;
      if (!claimed.compare_exchange_weak(i, end, std::memory_order_relaxed)) continue;
      for (; i < end && !stopping.load(std::memory_order_relaxed); ++i) ask(at(i), &g);
      nap = FIRSTNAP;
      continue;
    }
    struct timespec ts = {0, nap * 1000};
    nanosleep(&ts, nullptr);
    if (nap < LONGESTNAP) nap *= 2;
  }
  return nullptr;
}

// The processors this process may run on.
unsigned processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

// Starts workers up to n, with every signal held back: signals stay the make's. None when the
// host refuses threads or the run has a single processor, and the names are then given up.
void startworkers(unsigned n) {
  unsigned cpus = processors();
  if (n > cpus - 1) n = cpus - 1;
  if (n > MAXWORKERS) n = MAXWORKERS;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) == 0) {
    pthread_attr_setstacksize(&attr, 256u << 10);
    while (started < n &&
           pthread_create(&workers[started], &attr, work, started ? nullptr : &sampler) == 0)
      ++started;
    pthread_attr_destroy(&attr);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!started) aheaddrop();
}

// Lets the workers go: the walk starts, or they are to stop.
void opengate(bool walk) {
  pthread_mutex_lock(&gatelock);
  if (walk) walking = true;
  pthread_cond_broadcast(&gate);
  pthread_mutex_unlock(&gatelock);
}

// The workers for a run that has named count files: twice as many for a long run, whose walk
// they must keep ahead of, three times as many for a very long one, and twice that again once
// names are found in capitals only, each such name costing them two queries. A worker makes an
// answer in about 1.2 us and the walk takes one in about 0.12 us: eight fell behind the walk of
// 200,000 names, which then asked thousands itself, and fourteen left it short of processors.
unsigned workersfor(uint32_t count) {
  unsigned n = count >= MOST * threshold   ? 3 * wanted
               : count >= MANY * threshold ? 2 * wanted
                                           : wanted;
  return listedahead ? 2 * n : n;
}

// Once the workers have found enough names without a directory in capitals only, the current
// directory's listing is read ahead, and twice as many work.
void capitalsfound() {
  if (listedahead || capitalnames.load(std::memory_order_relaxed) < LISTAHEAD) return;
  listedahead = true;
  if (started) startworkers(workersfor(published.load(std::memory_order_relaxed)));
  namereadahead("");
}

// Forgets every name; the workers must have stopped.
void forget() {
  for (entryblock*& block : blocks) {
    delete block;
    block = nullptr;
  }
  while (textblock* t = texts) {
    texts = t->next;
    delete t;
  }
  cleartable(&records);
  cleartable(&guessnames);
  lastfound = 0;
  indexed = false;
  std::free(guessat);
  guessat = nullptr;
  guesscount = guessroom = 0;
  published.store(0);
  claimed.store(0);
  shown.on.store(false);
  shownindex = nullptr;
}

// A process made by fork has none of the workers: it forgets them without waiting for them.
void forked() {
  started = 0;
  mode = dropped;
  shown.on.store(false);
  shownindex = nullptr;
  pthread_mutex_init(&gatelock, nullptr);
  pthread_cond_init(&gate, nullptr);
}

}  // namespace

void aheadstart() {
  aheaddrop();
  forget();
  static bool registered = false;
  if (!registered) pthread_atfork(nullptr, nullptr, forked);
  registered = true;
  for (int fd = 1; fd <= 2; ++fd) {
    struct stat st;
    written& w = outputs[fd - 1];
    w.regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    w.dev = w.regular ? st.st_dev : 0;
    w.ino = w.regular ? st.st_ino : 0;
  }
  stopping.store(false);
  walking = steered = false;
  downward.store(false);
  capitalnames.store(0);
  viewed.used.store(false);
  listedahead = false;
  mode = taking;
}

namespace {

// A copy of the name, of len bytes, or null when there is no room.
const char* copyname(const char* dosname, size_t len) {
  if (!texts || TEXTBLOCK - texts->used <= len) {
    textblock* t = new (std::nothrow) textblock;
    if (!t) return nullptr;
    t->next = texts;
    t->used = 0;
    texts = t;
  }
  char* copy = texts->text + texts->used;
  std::memcpy(copy, dosname, len + 1);
  texts->used += len + 1;
  return copy;
}

// Gives the name the next entry, found in the table of its kind once the tables are made; false
// when there is no room. The workers read the copy; given is what the make asks for by address.
bool addentry(const char* copy, const char* given, bool guess) {
  uint32_t count = published.load(std::memory_order_relaxed);
  if (count == MAXNAMES) return false;
  entryblock*& block = blocks[count >> ENTRYBITS];
  if (!block && !(block = new (std::nothrow) entryblock)) return false;
  if (guess && !indexed && guesscount == guessroom) {
    uint32_t room = guessroom ? 2 * guessroom : 4096;
    uint32_t* more = static_cast<uint32_t*>(std::realloc(guessat, room * sizeof *guessat));
    if (!more) return false;
    guessat = more;
    guessroom = room;
  }
  entry* e = at(count);
  e->name = copy;
  givenat(count) = given;
  e->state.store(waiting, std::memory_order_relaxed);
  published.store(++count, std::memory_order_release);
  if (indexed)
    place(count, guess);
  else if (guess)
    guessat[guesscount++] = count;
  if (count >= threshold && (!started || count == MANY * threshold || count == MOST * threshold))
    startworkers(workersfor(count));
  capitalsfound();
  return true;
}

}  // namespace

void aheadname(const char* dosname) {
  if (mode != taking) return;
  size_t len = std::strlen(dosname);
  if (!len || len > LONGEST) return;
  if (const char* copy = copyname(dosname, len)) addentry(copy, dosname, false);
}

void aheadguess(const char* dosname) {
  if (mode != taking) return;
  size_t len = std::strlen(dosname);
  if (!len || len > LONGEST) return;
  if (const char* copy = copyname(dosname, len)) addentry(copy, copy, true);
}

namespace {

// The number of the entry near the last one found that is of this name, or 0.
uint32_t near(const char* name) {
  if (!lastfound) return 0;
  uint32_t count = published.load(std::memory_order_relaxed);
  // The string itself first (a file record's), then its text (a guess, asked for by the name
  // buffer).
  for (bool bytext : {false, true})
    for (int d : NEAR) {
      uint32_t number = lastfound + static_cast<uint32_t>(d);
      if (number < 1 || number > count) continue;
      if (bytext ? sametext(at(number - 1)->name, name) : givenat(number - 1) == name)
        return number;
    }
  return 0;
}

}  // namespace

bool aheadtake(const char* dosname, aheadanswer* out) {
  // Nothing is answered before the walk.
  if (mode != taking || !started || !walking) return false;
  if (!indexed && !maketables()) {
    aheaddrop();  // no memory for the tables: the make asks itself
    return false;
  }
  uint32_t number = near(dosname);
  if (!number) number = slotof(&records, dosname, addresshash(dosname), false)->at;
  if (!number && guessnames.used) {
    size_t len;
    number = slotof(&guessnames, dosname, texthash(dosname, &len), true)->at;
  }
  if (!number) return false;
  entry* e = at(number - 1);
  // Found by its address, a record's name is asked for again if its text is no longer the one
  // given (and queried).
  if (!sametext(e->name, dosname)) return false;
  lastfound = number;
  capitalsfound();
  if (!steered && walking) {
    // The walk started with the upper half: its files are asked for downward.
    steered = true;
    bottom = published.load(std::memory_order_relaxed);
    top.store(bottom, std::memory_order_relaxed);
    if (number > bottom / 2) downward.store(true, std::memory_order_release);
  }
  uint8_t state = e->state.load(std::memory_order_acquire);
  if (state == answered) {
    *out = {e->err, e->regular, e->mtime, e->capitals};
    return true;
  }
  // Not asked yet: the make asks itself, and the workers need not.
  if (state == waiting) e->state.compare_exchange_strong(state, taken, std::memory_order_relaxed);
  return false;
}

bool aheadviewable() {
  return mode == taking && started && walking;
}

void aheadview(const nameindex* names) {
  if (!aheadviewable() || shownindex) return;
  shown.names = nameviewof(names);
  shownindex = names;
  shown.on.store(true, std::memory_order_release);
}

bool aheadviewing(const nameindex* names) {
  return shownindex && shownindex == names;
}

bool aheadviewused() {
  return viewed.used.load();
}

void aheadwalk() {
  if (mode == taking) opengate(true);
}

void aheaddrop() {
  if (mode != taking) return;
  stopping.store(true);
  opengate(false);
  for (unsigned i = 0; i < started; ++i) pthread_join(workers[i], nullptr);
  started = 0;
  forget();
  mode = dropped;
}

void aheadtune(unsigned least, unsigned count) {
  threshold = least;
  wanted = count < MAXWORKERS ? count : MAXWORKERS;
}

void aheadsettle() {
  if (mode != taking || !started) return;
  aheadwalk();
  uint32_t count = published.load();
  for (uint32_t i = 0; i < count; ++i)
    for (;;) {
      uint8_t state = at(i)->state.load(std::memory_order_acquire);
      if (state != waiting && state != asking) break;
      sched_yield();
    }
}

}  // namespace dosmake
