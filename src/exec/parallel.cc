// Parallel builds: jobs started in the walk's order, the output units written out in that order
// (the first one relayed as it comes, the others held), the re-run of a first command that
// failed while earlier blocks were unfinished, and the one end path of failures, fatal errors
// and signals. Everything here runs on the thread of the walk, which takes the news of the
// programs whenever it waits.
#include "exec/parallel.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/diag.h"
#include "base/flags.h"
#include "exec/program.h"
#include "exec/runner.h"
#include "macros/dialect.h"
#include "macros/table.h"
#include "platform/clock.h"
#include "platform/cmdline.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/jobs.h"
#include "platform/jobserver.h"
#include "platform/launch.h"

namespace dosmake {

int jobcount;

namespace {

constexpr size_t HOLDMEM = 64u << 10;  // output a job holds in memory before a file holds it

struct job;

// The output of one block, or text of the walk's between blocks: records of a stream byte, a
// length of four bytes and the bytes, in memory and, beyond HOLDMEM, in a file.
struct unit {
  job* j = nullptr;
  std::string mem;
  int hold = -1;
  long held = 0;
  bool done = false;
  bool live = false;  // written out as it comes
};

struct job {
  size_t index;  // of its unit
  std::vector<preparedcmd> cmds;
  std::vector<std::string> targets;
  std::vector<filenode*> nodes;
  std::unique_ptr<bool[]> precious;  // by target: kept when the command fails
  size_t next = 0;                   // the command running, or the next to run
  int prog = -1;                     // the program running
  bool provisional = false;  // its first command started while an earlier block was unfinished
  bool retry = false;        // that command failed, and waits to run again alone
  bool rerun = false;        // it runs again
  bool done = false;
  bool piped = false;             // its program was told that the reader of its output has gone
  std::vector<filestate> before;  // the targets' states before the command running
  long long started = 0;          // for the trace, in milliseconds
};

// The units from the index base on, in order; those before head are written out and gone, and
// the vector forgets them now and then, so that it holds no more than the units of the jobs
// running and of those ended after the first of them, whatever the length of the build.
std::vector<unit*> units;
size_t base;
size_t head;  // the first unit not yet written out whole
std::vector<job*> jobs;
job* byprog[JOBSMAX];
int running;           // programs running
int open;              // jobs started and not done
std::string walktext;  // what the walk has written since the last unit
std::unordered_map<std::string, job*> makers;
std::unordered_map<const filenode*, job*> bynode;
bool broke;                  // a command failed, or a job met a fatal error
size_t failunit = SIZE_MAX;  // the first unit in order whose block failed
bool stopping;               // a signal asked the run to stop
bool gone;                   // the reader of the output has gone
bool onebyone;   // a block judged safe changed the directory: one block at a time from here
bool signalled;  // jobsignals is on
// The status line of a terminal: its width (0: none is kept), whether it is shown, the length
// it was drawn with, whether the last byte written was a line end, and when it was last drawn.
int columns;
bool onterm[3];  // whether standard output and standard error are the terminal, asked once
bool shown;
size_t shownlen;
bool atlinestart = true;
long long drawn;
long long begun;  // the start of the parallel build, in milliseconds
int made;         // blocks done
std::string jobsarg;
bool hasarg;
bool keeparg;

long long msnow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Writes bytes out to stream; once the reader has gone, the program of the unit relayed is told.
void erase();

void out(unit* u, int stream, const char* p, size_t n) {
  if (gone || !n) return;
  if (shown) erase();
  if (columns && onterm[stream]) atlinestart = p[n - 1] == '\n';
  if (!jobwrite(stream, p, static_cast<unsigned>(n))) {
    gone = true;
    if (u && u->j && u->j->prog >= 0) jobpipe(u->j->prog);
  }
}

void record(std::string* to, int stream, const char* p, size_t n) {
  char headbytes[5] = {static_cast<char>(stream), static_cast<char>(n & 0xff),
                       static_cast<char>((n >> 8) & 0xff), static_cast<char>((n >> 16) & 0xff),
                       static_cast<char>((n >> 24) & 0xff)};
  to->append(headbytes, 5);
  to->append(p, n);
}

// Writes the status line over with blanks.
void erase() {
  shown = false;
  std::string blank = "\r" + std::string(shownlen, ' ') + "\r";
  jobwrite(1, blank.data(), static_cast<unsigned>(blank.size()));
}

std::string clocktext(long long ms) {
  long long s = ms / 1000;
  return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}

void status();

// Writes out the records of text, which may end inside a record: what is left is kept in text.
void writerecords(unit* u, std::string* text) {
  size_t at = 0;
  while (text->size() - at >= 5) {
    const unsigned char* h = reinterpret_cast<const unsigned char*>(text->data() + at);
    size_t n = h[1] | (h[2] << 8) | (h[3] << 16) | (static_cast<size_t>(h[4]) << 24);
    if (text->size() - at - 5 < n) break;
    out(u, h[0], text->data() + at + 5, n);
    at += 5 + n;
  }
  text->erase(0, at);
}

// Writes out everything u holds.
void release(unit* u) {
  if (u->hold >= 0) {
    std::string part;
    char buf[65536];
    for (long at = 0; at < u->held;) {
      long r = holdread(u->hold, at, buf, sizeof buf);
      if (r <= 0) break;
      part.append(buf, static_cast<size_t>(r));
      at += r;
      writerecords(u, &part);
    }
    holdclose(u->hold);
    u->hold = -1;
    u->held = 0;
  }
  writerecords(u, &u->mem);
  u->mem.clear();
}

bool held(const unit* u) {
  return u->j && u->j->provisional && !u->done;
}

// Writes out the units whose turn has come: the first one not yet done is relayed as it comes
// from here on, unless what its first command writes may still be dropped.
void advance() {
  while (head < base + units.size()) {
    unit* u = units[head - base];
    if (held(u)) return;
    release(u);
    if (!u->done) {
      u->live = true;
      return;
    }
    units[head - base] = nullptr;
    delete u;
    ++head;
    if (head - base >= 1024 && (head - base) * 2 >= units.size()) {
      units.erase(units.begin(), units.begin() + static_cast<long>(head - base));
      base = head;
    }
  }
}

unit* unitof(const job* j) {
  return units[j->index - base];
}

// Adds bytes to u: written out at once when its turn has come, else held.
void say(unit* u, int stream, const char* p, size_t n) {
  if (u->live && !held(u)) {
    out(u, stream, p, n);
    return;
  }
  std::string rec;
  record(&rec, stream, p, n);
  if (u->hold < 0 && u->mem.size() + rec.size() > HOLDMEM) {
    int h = holdopen();
    if (h >= 0 && holdwrite(h, u->mem.data(), static_cast<unsigned>(u->mem.size()))) {
      u->hold = h;
      u->held = static_cast<long>(u->mem.size());
      u->mem.clear();
    } else if (h >= 0) {
      holdclose(h);  // held in memory, then
    }
  }
  if (u->hold >= 0 && holdwrite(u->hold, rec.data(), static_cast<unsigned>(rec.size()))) {
    u->held += static_cast<long>(rec.size());
    return;
  }
  u->mem += rec;
}

// The walk's text so far as a unit of its own, after the units before it.
void walkflush() {
  if (walktext.empty()) return;
  unit* u = new unit;
  record(&u->mem, 1, walktext.data(), walktext.size());
  u->done = true;
  walktext.clear();
  units.push_back(u);
  advance();
}

// The make's own text about job j, formatted by message into its unit.
void jobtext(job* j, const char* fmt, const char* arg) {
  std::string text;
  concapture(&text);
  message(fmt, arg);
  concapture(&walktext);
  say(unitof(j), 1, text.data(), text.size());
}

// A trace line, written at once.
void trace(const char* fmt, const char* name, int a, long long b) {
  std::string text;
  concapture(&text);
  if (a < 0)
    message(fmt, name);
  else
    message(fmt, name, a, static_cast<int32_t>(b));
  concapture(&walktext);
  out(nullptr, 1, text.data(), text.size());
}

void finish(job* j) {
  ++made;
  j->done = true;
  unitof(j)->done = true;
  uint32_t now = clocknow();
  for (filenode* n : j->nodes) {
    n->time = now;
    bynode.erase(n);
  }
  for (const std::string& t : j->targets) {
    auto it = makers.find(t);
    if (it != makers.end() && it->second == j) makers.erase(it);
  }
  --open;
  advance();
}

void signals(bool on) {
  if (on == signalled) return;
  signalled = on;
  jobsignals(on);
}

// Starts j's next command, with what the program search found when searched is set (the search
// made for it just before, nothing run or ended since); a command that cannot start ends j as a
// fatal error would end the run.
void startnext(job* j, bool searched = false) {
  preparedcmd& c = j->cmds[j->next];
  if (!c.silent) jobtext(j, "\t%s\n", c.line.c_str());
  j->before.clear();
  for (const std::string& t : j->targets) j->before.push_back(filestat(t.c_str()));
  const char* why;
  signals(true);
  int prog = searched ? startsearched(c.word.c_str(), c.args.c_str(), &why)
                      : startcommand(c.word.c_str(), c.args.c_str(), c.tointerp, &why);
  if (prog < 0) {
    std::string text;
    concapture(&text);
    fatalline(why, c.word.c_str());
    concapture(&walktext);
    say(unitof(j), 1, text.data(), text.size());
    removeinlines(&c.inlines);
    broke = true;
    if (j->index < failunit) failunit = j->index;
    finish(j);
    jobslotsfit(running);
    if (!running) signals(false);
    return;
  }
  j->prog = prog;
  j->piped = false;
  byprog[prog] = j;
  ++running;
  j->started = msnow();
  if (traceflag) trace("jobstart(%s)\n", j->targets[0].c_str(), -1, 0);
}

// Whether every block before j is done.
bool firstopen(const job* j) {
  for (const job* k : jobs)
    if (k != j && !k->done && k->index < j->index) return false;
  return true;
}

// The end of j's program with the status word, and the directory the interpreter reported.
void ended(job* j, int word, const char* dir) {
  --running;
  byprog[j->prog] = nullptr;
  j->prog = -1;
  preparedcmd& c = j->cmds[j->next];
  int how = (word >> 8) & 0xff;
  if (traceflag) trace("jobend(%s, %d, %ld)\n", j->targets[0].c_str(), word, msnow() - j->started);
  if (how == 1 || how == 2) stopping = true;
  if (stopping) return;  // it counts as interrupted
  if (dir && *dir && takedir(dir)) onebyone = true;
  if (word < 0 || word > c.cutoff) {
    if (j->next == 0 && j->provisional && !j->rerun && j->index < failunit) {
      // Perhaps a block before it was to make what it needed: once they are done, it runs
      // again alone, and only a second failure counts. What it wrote is dropped.
      unit* u = unitof(j);
      u->mem.clear();
      if (u->hold >= 0) holdclose(u->hold);
      u->hold = -1;
      u->held = 0;
      j->retry = true;
      return;
    }
    removeinlines(&c.inlines);
    std::vector<const char*> names;
    for (const std::string& t : j->targets) names.push_back(t.c_str());
    std::string text;
    concapture(&text);
    failed(word, names.data(), static_cast<int>(names.size()), j->precious.get());
    concapture(&walktext);
    say(unitof(j), 1, text.data(), text.size());
    ++failures;
    if (keepflag) {
      for (filenode* n : j->nodes) n->broken = true;
    } else {
      broke = true;
      if (j->index < failunit) failunit = j->index;
    }
    for (preparedcmd& rest : j->cmds) removeinlines(&rest.inlines);
    finish(j);
    return;
  }
  removeinlines(&c.inlines);
  if (j->next == 0 && j->provisional) {
    j->provisional = false;
    advance();
  }
  if (++j->next == j->cmds.size())
    finish(j);
  else
    startnext(j);
}

// Starts the re-run of a failed first command whose turn has come: every block before it done,
// no program running.
void schedule() {
  for (job* j : jobs) {
    if (!j->retry || running || !firstopen(j)) continue;
    j->retry = false;
    j->provisional = false;
    if (stopping || j->index > failunit) {
      // The run ends before it: what it needed was not made, and it is not made either.
      removeinlines(&j->cmds[0].inlines);
      finish(j);
      continue;
    }
    j->rerun = true;
    advance();
    startnext(j);
  }
}

// Draws the status line below the output, on a terminal, when the last byte written ended a
// line: blocks made, programs running, the time since the build began, and the job that has
// run longest with its age, cut to the terminal's width.
void status() {
  if (!columns || gone || !atlinestart) return;
  long long now = msnow();
  if (shown && now - drawn < 1000) return;
  const job* longest = nullptr;
  for (const job* j : jobs)
    if (j->prog >= 0 && (!longest || j->started < longest->started)) longest = j;
  std::string text = "made " + std::to_string(made) + ", running " + std::to_string(running) +
                     ", " + clocktext(now - begun);
  if (longest) text += ", " + longest->targets[0] + " " + clocktext(now - longest->started);
  if (text.size() >= static_cast<size_t>(columns)) text.resize(static_cast<size_t>(columns) - 1);
  if (shown) erase();
  std::string line = "\r" + text;
  jobwrite(1, line.data(), static_cast<unsigned>(line.size()));
  shown = true;
  shownlen = text.size();
  drawn = now;
}

// Takes the news of the programs, waiting up to ms milliseconds.
void pump(int ms) {
  jobnews n;
  bool got = jobnext(&n, ms);
  if (jobending()) stopping = true;
  if (got) {
    job* j = byprog[n.prog];
    if (n.stream && gone) {
      // It writes to a reader that has gone: told once, as a pipe would tell it alone.
      if (!j->piped) jobpipe(j->prog);
      j->piped = true;
    } else if (n.stream) {
      say(unitof(j), n.stream, n.bytes, n.n);
    } else {
      ended(j, n.word, n.dir);
    }
  }
  schedule();
  jobslotsfit(running);
  if (!running) signals(false);
  status();
}

void dropdone() {
  size_t k = 0;
  for (job* j : jobs)
    if (!j->done) {
      jobs[k++] = j;
    } else {
      if (j->index >= head) unitof(j)->j = nullptr;
      delete j;
    }
  jobs.resize(k);
}

// Waits until done() holds; ends the run once a command has failed or a signal came.
template <typename F>
void waituntil(F done) {
  walkflush();
  while (!broke && !stopping && !done()) pump(columns ? 1000 : -1);
  if (jobending()) stopping = true;  // one taken as the last program ended
  dropdone();
  if (broke || stopping) endrun(1);
}

bool slotfree() {
  for (const job* j : jobs)
    if (j->retry) return false;
  return open < (onebyone ? 1 : jobcount) && jobslot(running);
}

// Deletes the target of every job that had not ended when the run was stopped, when its
// command changed it.
void deleteinterrupted() {
  for (job* j : jobs) {
    if (j->done) continue;
    for (size_t i = 0; i < j->targets.size() && i < j->before.size(); ++i) {
      const filestate& before = j->before[i];
      filestate after = filestat(j->targets[i].c_str());
      if (!j->precious[i] && after.exists &&
          (!before.exists || after.size != before.size || after.mtimens != before.mtimens))
        fileremove(j->targets[i].c_str());
    }
    for (preparedcmd& c : j->cmds) removeinlines(&c.inlines);
    unitof(j)->done = true;
  }
}

// Every end of a parallel run: the blocks queued run to their ends (none starts again once a
// signal came), every unit is written out in order, and the walk's last text after them.
int parend(int status) {
  walkflush();
  for (;;) {
    schedule();
    bool waiting = false;
    for (const job* j : jobs) waiting = waiting || !j->done;
    if (!waiting || (stopping && !running)) break;
    if (!running) {
      // Jobs between commands, or waiting for a re-run that cannot come: none runs again.
      bool retrying = false;
      for (const job* j : jobs) retrying = retrying || j->retry;
      if (!retrying) break;
    }
    pump(-1);
  }
  if (stopping) deleteinterrupted();
  for (unit* u : units)
    if (u) u->done = true;
  for (job* j : jobs) j->provisional = false;
  advance();
  if (shown) erase();
  jobslotsfit(0);
  signals(false);
  concapture(nullptr);
  int code = broke || stopping ? 1 : status;
  parallelreset();
  return code;
}

// Whether the command may change the current directory. A program that the make starts itself
// cannot; a command that goes to the interpreter (its own line, a built-in command, a batch
// file) is judged by the interpreter's own reading. Set on return, the program search made for
// the command is the one its start may take.
bool maychdir(const preparedcmd& c, bool* searched) {
  *searched = !c.tointerp && searchcommand(c.word.c_str(), false);
  if (*searched) return false;
  std::string line = c.word + " " + c.args;
  return cmdmaychdir(line.c_str(), hostgetenv("PATH"));
}

// Queues the prepared commands of one block for its targets.
void queue(std::vector<preparedcmd>* cmds, int refused, std::vector<std::string> targets,
           std::vector<filenode*> nodes) {
  size_t upto = refused < 0 ? cmds->size() : static_cast<size_t>(refused);
  bool alone = onebyone;
  bool searched = false;
  // The later commands are judged now; the first once a slot is free, just before it starts
  // with the program search made for the test.
  for (size_t k = 1; k < upto && !alone; ++k) alone = maychdir((*cmds)[k], &searched);
  if (upto && !alone) {
    waituntil(slotfree);
    alone = maychdir((*cmds)[0], &searched);
  }
  if (alone) {
    // As in the sequential build, with the make's own input and output.
    waituntil([] { return open == 0; });
    walkflush();
    if (shown) erase();
    atlinestart = false;  // what the block writes is not seen here
    concapture(nullptr);
    std::vector<const char*> names;
    for (const std::string& t : targets) names.push_back(t.c_str());
    std::unique_ptr<bool[]> precious(new bool[nodes.size()]);
    for (size_t i = 0; i < nodes.size(); ++i) precious[i] = isprecious(nodes[i]);
    bool ok = true;
    for (size_t k = 0; k < upto && ok; ++k)
      ok = runprepared(&(*cmds)[k], names.data(), static_cast<int>(names.size()), precious.get());
    for (size_t k = 0; k < cmds->size(); ++k) removeinlines(&(*cmds)[k].inlines);
    concapture(&walktext);
    if (!ok) {
      for (filenode* n : nodes) n->broken = true;
      return;
    }
    if (refused >= 0) refuse((*cmds)[refused]);
    return;
  }
  if (upto) {
    job* j = new job;
    j->index = base + units.size();
    unit* u = new unit;
    u->j = j;
    units.push_back(u);
    j->cmds.assign(std::make_move_iterator(cmds->begin()),
                   std::make_move_iterator(cmds->begin() + static_cast<long>(upto)));
    j->targets = std::move(targets);
    j->nodes = std::move(nodes);
    j->precious.reset(new bool[j->nodes.size()]);
    for (size_t i = 0; i < j->nodes.size(); ++i) j->precious[i] = isprecious(j->nodes[i]);
    j->provisional = open > 0;
    jobs.push_back(j);
    ++open;
    for (const std::string& t : j->targets) makers[t] = j;
    for (filenode* n : j->nodes) {
      n->time = TIMEPENDING;
      bynode[n] = j;
    }
    advance();
    startnext(j, searched);
  }
  if (refused >= 0) refuse((*cmds)[refused]);
}

// Shares the slots with the job server above, or serves them to the programs the make starts
// when DOSMAKE_JOBSERVER is 1 and no usable server is above.
void serverjoin() {
  const char* name = jobservername();
  if (jobserverusable()) {
    if (traceflag) message("jobserver(%s)\n", name);
    return;
  }
  if (*name && traceflag) message("jobserver(%s, unusable)\n", name);
  macro* m = findmacro("DOSMAKE_JOBSERVER");
  if (m && std::strcmp(m->value, "1") == 0 && jobserverserve(jobcount) && traceflag)
    message("jobserver(%s, served)\n", jobservername());
}

bool isdigits(const char* p, const char* end) {
  if (p == end) return false;
  for (; p < end; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

}  // namespace

void setjobsarg(const char* value) {
  jobsarg = value;
  hasarg = true;
}

void jobsetup() {
  macro* keep = findmacro("DOSMAKE_KEEPGOING");
  if (keeparg || (keep && switchvalue(keep->value))) keepflag = 1;
  const char* value = nullptr;
  if (hasarg) {
    value = jobsarg.c_str();
  } else if (macro* m = findmacro("DOSMAKE_JOBS")) {
    value = m->value;
  }
  if (!value) return;
  const char* p = value;
  while (*p == ' ' || *p == '\t') ++p;
  const char* end = p + std::strlen(p);
  while (end > p && (end[-1] == ' ' || end[-1] == '\t')) --end;
  long n = 0;
  if (end - p == 4 && (p[0] | 0x20) == 'a' && (p[1] | 0x20) == 'u' && (p[2] | 0x20) == 't' &&
      (p[3] | 0x20) == 'o') {
    n = hostprocessors();
  } else if (isdigits(p, end)) {
    for (const char* q = p; q < end; ++q)
      if (n <= JOBSMAX) n = n * 10 + (*q - '0');
  } else if (p != end) {
    fatal("Bad DOSMAKE_JOBS value '%s'", value);
  }
  if (n > JOBSMAX) n = JOBSMAX;
  if (n < 2 || noexecflag || !jobshost()) return;
  n = jobslimit(static_cast<int>(n));
  if (n < 2) return;
  jobcount = static_cast<int>(n);
  if (traceflag) message("jobs(%d)\n", jobcount);
  macro* progress = findmacro("DOSMAKE_PROGRESS");
  bool off = progress && !switchvalue(progress->value) && *progress->value;
  columns = off ? 0 : jobscolumns();
  for (int s = 1; s <= 2; ++s) onterm[s] = columns && jobsterm(s);
  begun = msnow();
  serverjoin();
  setrunfinish(parend);
  concapture(&walktext);
}

void parblock(const char* macrofile, cmdnode* block, const char* target, filenode* node,
              const char* source, uint32_t age, uint32_t srctime) {
  if (broke || stopping) endrun(1);
  std::vector<preparedcmd> cmds;
  int refused = preparecommands(macrofile, block, target, node, source, age, srctime, &cmds);
  queue(&cmds, refused, {target}, {node});
}

void parbatch(const char* const* targets, filenode* const* nodes, int count) {
  if (broke || stopping) endrun(1);
  std::vector<preparedcmd> cmds;
  cmds.push_back(preparedline());
  int refused = cmds[0].refusal ? 0 : -1;
  queue(&cmds, refused, std::vector<std::string>(targets, targets + count),
        std::vector<filenode*>(nodes, nodes + count));
}

void parfor(const char* name) {
  if (makers.empty()) return;  // most queries, and every one of a no-op run
  auto it = makers.find(name);
  if (it == makers.end()) return;
  job* j = it->second;
  waituntil([j] { return j->done; });
}

void parwait(filenode* t) {
  auto it = bynode.find(t);
  if (it == bynode.end()) return;
  job* j = it->second;
  waituntil([j] { return j->done; });
}

void parwaitdeps(filenode* t) {
  for (depnode* d = t->depends; d; d = d->next)
    if (d->file->time == TIMEPENDING) parwait(d->file);
}

void parwaitall() {
  waituntil([] { return open == 0; });
}

void setkeeparg() {
  keeparg = true;
}

void parallelreset() {
  for (unit* u : units) {
    if (u && u->hold >= 0) holdclose(u->hold);
    delete u;
  }
  units.clear();
  for (job* j : jobs) delete j;
  jobs.clear();
  base = head = 0;
  for (job*& j : byprog) j = nullptr;
  running = open = 0;
  walktext.clear();
  makers.clear();
  bynode.clear();
  broke = stopping = gone = onebyone = signalled = false;
  failunit = SIZE_MAX;
  jobsarg.clear();
  hasarg = false;
  keeparg = false;
  columns = 0;
  onterm[1] = onterm[2] = false;
  shown = false;
  shownlen = 0;
  atlinestart = true;
  drawn = begun = 0;
  made = 0;
  jobcount = 0;
}

}  // namespace dosmake
