// Status queries made ahead on a POSIX host: while the makefiles are read, the names they give
// get tickets in the order they came; from the start of the walk worker threads ask stat for
// them in that order, while the walk goes on, and the make's own queries take the answers until
// the first thing the make does that can change a file.
//
// Each name has an entry in blocks of entries that never move; its ticket is its number plus 1.
// The reading thread alone adds entries; the workers take them in order and fill in their
// answers. An entry is waiting, being asked by a worker, taken by the make (which then asks
// itself, and the workers pass it by), or answered.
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
#include <cstring>
#include <new>

#include "platform/ahead.h"
#include "platform/files.h"
#include "platform/names_posix.h"

namespace dosmake {

namespace {

enum : uint8_t { waiting, asking, taken, answered, unusable };

// 16 bytes: a run may name millions of files.
struct entry {
  const char* name;  // the DOS name as given
  uint32_t mtime;    // seconds since the epoch
  std::atomic<uint8_t> state;
  uint8_t err;    // 0, or the error number of a failed query
  bool regular;   // a regular file
  bool capitals;  // the answer is for the name in capitals, the name as written has no entry
};

constexpr unsigned ENTRYBITS = 12;  // entries per block: 4096
constexpr unsigned ENTRYBLOCK = 1u << ENTRYBITS;
constexpr unsigned MAXBLOCKS = 4096;
constexpr uint32_t MAXNAMES = (1u << 24) - 1;  // tickets fit 24 bits
constexpr size_t LONGEST = 1024;               // a longer name is not queried ahead
constexpr unsigned MAXWORKERS = 16;
constexpr unsigned CLAIM = 16;  // entries a worker takes at a time
constexpr unsigned MANY = 16;   // times the names that start the workers that start twice as many

// off: names are not taken; taking: they are, and answers may be used; dropped: the answers
// were given up until aheadstart.
enum { off, taking, dropped } mode = off;
unsigned threshold = 1024;
unsigned wanted = 4;  // workers, at most one fewer than the processors the run may use

entry* blocks[MAXBLOCKS];
// Each on a cache line of its own: the reading thread moves the first, the workers the second.
alignas(64) std::atomic<uint32_t> published;  // entries ready for the workers
alignas(64) std::atomic<uint32_t> claimed;    // entries the workers have taken
// A walk that asks for the last names first (a chain, whose deepest file is named last) has the
// workers claim downward from the top as well: the entries below top not claimed from above.
alignas(64) std::atomic<uint32_t> top;
std::atomic<bool> downward;
uint32_t bottom;  // the entries given when the walk started, set before downward
bool steered;     // the walk's first answer has told the way

// The names given to aheadguess, copied into blocks of their own (not the make's pool, whose
// free space a run reports).
constexpr size_t GUESSBLOCK = 64u << 10;
struct guessblock {
  guessblock* next;
  size_t used;
  char text[GUESSBLOCK];
};
guessblock* guessed;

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
  return &blocks[i >> ENTRYBITS][i & (ENTRYBLOCK - 1)];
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
alignas(64) std::atomic<unsigned> capitalnames;  // counted up to LISTAHEAD only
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
  if (!answer(e, path, &result) && lower && g->worth() && result == answered) {
    for (size_t i = 0; i < len; ++i)
      if (path[i] >= 'a' && path[i] <= 'z') path[i] = static_cast<char>(path[i] - 'a' + 'A');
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
    path[len++] = *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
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

// Once the workers have found enough names without a directory in capitals only, the current
// directory's listing is read ahead, and (each such name costing two queries) twice as many work.
void capitalsfound() {
  if (listedahead || capitalnames.load(std::memory_order_relaxed) < LISTAHEAD) return;
  listedahead = true;
  if (started) startworkers(2 * wanted);
  namereadahead("");
}

// Forgets every name; the workers must have stopped.
void forget() {
  for (entry*& block : blocks) {
    delete[] block;
    block = nullptr;
  }
  while (guessblock* g = guessed) {
    guessed = g->next;
    delete g;
  }
  published.store(0);
  claimed.store(0);
}

// A process made by fork has none of the workers: it forgets them without waiting for them.
void forked() {
  started = 0;
  mode = dropped;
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
  listedahead = false;
  mode = taking;
}

uint32_t aheadname(const char* dosname) {
  if (mode != taking || !*dosname || std::strlen(dosname) > LONGEST) return 0;
  uint32_t count = published.load(std::memory_order_relaxed);
  if (count == MAXNAMES) return 0;
  entry*& block = blocks[count >> ENTRYBITS];
  if (!block && !(block = new (std::nothrow) entry[ENTRYBLOCK])) return 0;
  entry* e = at(count);
  e->name = dosname;
  e->state.store(waiting, std::memory_order_relaxed);
  published.store(++count, std::memory_order_release);
  if (!started && count >= threshold) startworkers(wanted);
  // The workers ask while the walk goes on: a long one needs more to stay ahead of it.
  if (count == MANY * threshold) startworkers(2 * wanted);
  capitalsfound();
  return mode == taking ? count : 0;
}

uint32_t aheadguess(const char* dosname) {
  size_t len = std::strlen(dosname);
  if (mode != taking || !len || len > LONGEST) return 0;
  if (!guessed || GUESSBLOCK - guessed->used <= len) {
    guessblock* g = new (std::nothrow) guessblock;
    if (!g) return 0;
    g->next = guessed;
    g->used = 0;
    guessed = g;
  }
  char* copy = guessed->text + guessed->used;
  std::memcpy(copy, dosname, len + 1);
  guessed->used += len + 1;
  return aheadname(copy);
}

bool aheadtake(uint32_t ticket, const char* dosname, aheadanswer* out) {
  if (mode != taking || !started || !ticket || ticket > published.load(std::memory_order_relaxed))
    return false;
  capitalsfound();
  if (!steered && walking) {
    // The walk started with the upper half: its files are asked for downward.
    steered = true;
    bottom = published.load(std::memory_order_relaxed);
    top.store(bottom, std::memory_order_relaxed);
    if (ticket > bottom / 2) downward.store(true, std::memory_order_release);
  }
  entry* e = at(ticket - 1);
  if (e->name != dosname && std::strcmp(e->name, dosname) != 0) return false;
  uint8_t state = e->state.load(std::memory_order_acquire);
  if (state == answered) {
    *out = {e->err, e->regular, e->mtime, e->capitals};
    return true;
  }
  // Not asked yet: the make asks itself, and the workers need not.
  if (state == waiting) e->state.compare_exchange_strong(state, taken, std::memory_order_relaxed);
  return false;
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
