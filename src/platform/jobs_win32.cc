// Programs run side by side on a Windows host: a table of the programs running, each with the
// named pipes of its output, read by overlapped reads that share one event; the console events
// of a parallel build; and the files that hold output for later. One wait watches every
// program's process, the reads' event and the console's: the system's wait takes at most 64
// handles, so at most 60 programs run at once. The reads are taken by whichever thread waits
// (the walk, or the one that ends the run): nothing of them belongs to the thread that asked.
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/jobs.h"
#include "platform/namehost.h"
#include "platform/temps.h"
#include "platform/winjobs.h"

namespace dosmake {

namespace {

constexpr int WINJOBS = 60;
constexpr DWORD READSIZE = 65536;
constexpr unsigned DIRSIZE = 4096;

// One pipe of a program's output, the make's end.
struct reader {
  enum { none, reading, ready, taken, ended };
  HANDLE h = nullptr;
  OVERLAPPED ov;
  int state = none;  // taken: its bytes were handed out and the next read is not asked yet
  DWORD n = 0;
  char* buf = nullptr;
};

struct slot {
  bool used = false;
  bool ended = false;  // its process has ended; what its pipes hold is still to be taken
  HANDLE process = nullptr;
  reader out, err;  // err unused when the two streams are one capture
  channel chan;
  bool haschan = false;
};
slot slots[WINJOBS];
int nused;
int turn;  // where the next scan for output begins, so that no program's output waits for ever
unsigned pipes;  // pipes made, for their names

HANDLE nullin;         // the null device, the programs' input
int joined = -1;       // whether standard output and error are one file, once asked
HANDLE wake;           // set by the console handler, so that the wait ends
HANDLE readev;         // set by the system when a read comes back
volatile LONG active;  // a parallel build has programs running
volatile LONG event;   // the signal a console event stands for, once one came in it
int stopsig;
bool installed;

char dir[DIRSIZE];

std::vector<HANDLE> holds;  // the files of held output, by handle number
std::vector<long long> holdsizes;

// Called on a thread of the system's for a console event. In a parallel build it only notes
// the event (the programs of the console get it by themselves) and wakes the wait; the end of
// the console, of the session or of the system is then held here, so that the walk can end the
// run as after Ctrl-C before the system ends the process. Otherwise the event goes on to the
// handlers installed before this one.
BOOL WINAPI onconsole(DWORD what) {
  if (!active) return FALSE;
  bool key = what == CTRL_C_EVENT || what == CTRL_BREAK_EVENT;
  InterlockedCompareExchange(&event, key ? SIGINT : SIGTERM, 0);
  SetEvent(wake);
  if (!key) Sleep(INFINITE);
  return TRUE;
}

// Takes the outcome of r's read once it has come back.
void check(reader* r) {
  if (r->state != reader::reading) return;
  DWORD n = 0;
  if (GetOverlappedResult(r->h, &r->ov, &n, FALSE)) {
    r->state = n ? reader::ready : reader::taken;  // nothing: asked again
    r->n = n;
    return;
  }
  DWORD error = GetLastError();
  if (error == ERROR_IO_INCOMPLETE) return;
  // Called off (the thread that asked has ended), or the writers have gone.
  r->state = error == ERROR_OPERATION_ABORTED ? reader::taken : reader::ended;
}

// Asks for the next bytes of r.
void ask(reader* r) {
  std::memset(&r->ov, 0, sizeof r->ov);
  r->ov.hEvent = readev;
  r->state = reader::reading;
  if (!ReadFile(r->h, r->buf, READSIZE, nullptr, &r->ov) && GetLastError() != ERROR_IO_PENDING)
    r->state = reader::ended;
}

// Closes r, once the read it asked for has come back.
void shut(reader* r) {
  if (!r->h) return;
  if (r->state == reader::reading) {
    CancelIoEx(r->h, &r->ov);
    while (!HasOverlappedIoCompleted(&r->ov)) Sleep(1);
  }
  CloseHandle(r->h);
  delete[] r->buf;
  *r = reader();
}

// Makes a pipe: the make's end, read overlapped, and the program's, which writes.
bool pipeopen(reader* r, HANDLE* theirs) {
  char name[96];
  std::snprintf(name, sizeof name, "\\\\.\\pipe\\dosmake-%lu-%u",
                static_cast<unsigned long>(GetCurrentProcessId()), ++pipes);
  HANDLE mine = CreateNamedPipeA(
      name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, READSIZE,
      0, nullptr);
  if (mine == INVALID_HANDLE_VALUE) return false;
  *theirs = CreateFileA(name, GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (*theirs == INVALID_HANDLE_VALUE) {
    *theirs = nullptr;
    CloseHandle(mine);
    return false;
  }
  r->h = mine;
  r->buf = new char[READSIZE];
  r->state = reader::taken;
  return true;
}

// The news of r's bytes, which are handed out.
bool hand(int s, reader* r, int stream, jobnews* news) {
  if (r->state != reader::ready) return false;
  r->state = reader::taken;
  *news = {s, stream, r->buf, static_cast<unsigned>(r->n), 0, ""};
  return true;
}

// Takes what the completions of reads brought: news of bytes, from the slot after the last one
// that had some.
bool scan(jobnews* news) {
  for (int k = 0; k < WINJOBS; ++k) {
    int s = (turn + k) % WINJOBS;
    slot& j = slots[s];
    if (!j.used) continue;
    if (hand(s, &j.out, 1, news) || hand(s, &j.err, 2, news)) {
      turn = (s + 1) % WINJOBS;
      return true;
    }
  }
  return false;
}

// Whether r is done with once its program has ended: the bytes its pipe held then have been
// taken. A read asked for is met at once by bytes the pipe holds; one still out with none
// there waits for what a process left running may write later, which is not shown.
bool drained(reader* r) {
  for (int tries = 0; r->h && r->state == reader::reading && tries < 1000; ++tries) {
    check(r);
    DWORD avail = 0;
    if (r->state != reader::reading ||
        (PeekNamedPipe(r->h, nullptr, 0, nullptr, &avail, nullptr) && avail == 0))
      break;
    Sleep(1);
  }
  return !r->h || r->state == reader::reading || r->state == reader::ended;
}

// The news of what slot s's pipes hold once it has ended, else its end.
void drain(int s, jobnews* news) {
  slot& j = slots[s];
  for (;;) {
    if (hand(s, &j.out, 1, news) || hand(s, &j.err, 2, news)) return;
    for (reader* r : {&j.out, &j.err})
      if (r->h && r->state == reader::taken) ask(r);
    if (drained(&j.out) && drained(&j.err)) break;
  }
  shut(&j.out);
  shut(&j.err);
  DWORD code = 0;
  int word = GetExitCodeProcess(j.process, &code) ? statusword(code) : -1;
  CloseHandle(j.process);
  dir[0] = 0;
  if (j.haschan) channelclose(&j.chan, dir, sizeof dir);
  *news = {s, 0, nullptr, 0, word, dir};
  j = slot();
  --nused;
  namecachedrop();  // the program may have made or removed files anywhere
}

void install() {
  if (installed) return;
  // The handler of the files the run holds is put in place first, so that this one, which the
  // system calls before it, sees every event.
  tempchild(false);
  wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  readev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onconsole, TRUE);
  installed = true;
}

// The processors a job object's hard cap of processor time allows, or 0 when it sets none.
int quota() {
  JOBOBJECT_CPU_RATE_CONTROL_INFORMATION rate;
  std::memset(&rate, 0, sizeof rate);
  if (!QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation, &rate, sizeof rate,
                                 nullptr))
    return 0;
  DWORD flags = JOB_OBJECT_CPU_RATE_CONTROL_ENABLE | JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP;
  if ((rate.ControlFlags & flags) != flags || !rate.CpuRate) return 0;
  long long all = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  long long n = (rate.CpuRate * all + 9999) / 10000;  // in hundredths of a percent of all
  return n > 0 ? static_cast<int>(n) : 1;
}

HANDLE holdhandle(int h) {
  return h >= 0 && h < static_cast<int>(holds.size()) ? holds[h] : nullptr;
}

}  // namespace

bool jobshost() {
  return true;
}

int hostprocessors() {
  DWORD_PTR mine = 0, system = 0;
  int n = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &mine, &system))
    for (; mine; mine &= mine - 1) ++n;
  int q = quota();
  if (q && q < n) n = q;
  return n > 0 ? n : 1;
}

int jobslimit(int want) {
  return want < WINJOBS ? want : WINJOBS;
}

bool jobsjoined() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
  if (!out || !err || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) return false;
  if (out == err) return true;
  DWORD mode;
  if (GetFileType(out) == FILE_TYPE_CHAR && GetFileType(err) == FILE_TYPE_CHAR)
    return GetConsoleMode(out, &mode) && GetConsoleMode(err, &mode);  // the one console
  BY_HANDLE_FILE_INFORMATION a, b;
  return GetFileInformationByHandle(out, &a) && GetFileInformationByHandle(err, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

int jobstart(const char* program, const char* tail, const char* line) {
  int s = 0;
  while (s < WINJOBS && slots[s].used) ++s;
  if (s == WINJOBS) return -1;
  install();
  static char path[DIRSIZE];
  if (!programhost(program, path, sizeof path)) return -1;
  if (!nullin) {
    nullin = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    if (nullin == INVALID_HANDLE_VALUE) nullin = nullptr;
  }
  if (!nullin) return -1;
  slot& j = slots[s];
  HANDLE out = nullptr, err = nullptr;
  if (joined < 0) joined = jobsjoined();
  bool ok = pipeopen(&j.out, &out) && (joined || pipeopen(&j.err, &err));
  j.haschan = ok && line;
  if (j.haschan && !channelopen(&j.chan, line)) {
    ok = false;
    j.haschan = false;
  }
  PROCESS_INFORMATION pi;
  ok = ok &&
       startjob(path, tail, nullin, out, joined ? out : err, j.haschan ? &j.chan : nullptr, &pi);
  if (out) CloseHandle(out);
  if (err) CloseHandle(err);
  if (j.haschan) {
    // The interpreter holds its ends now.
    CloseHandle(j.chan.linetheirs);
    CloseHandle(j.chan.dirtheirs);
    j.chan.linetheirs = j.chan.dirtheirs = nullptr;
  }
  if (!ok) {
    shut(&j.out);
    shut(&j.err);
    if (j.haschan) channelclose(&j.chan, nullptr, 0);
    j = slot();
    return -1;
  }
  j.used = true;
  j.process = pi.hProcess;
  ask(&j.out);
  if (j.err.h) ask(&j.err);
  ++nused;
  return s;
}

bool jobnext(jobnews* news, int ms) {
  ULONGLONG until = ms < 0 ? 0 : GetTickCount64() + static_cast<ULONGLONG>(ms);
  for (;;) {
    // The bytes handed out last are read over: the next read is asked for now.
    for (slot& j : slots)
      if (j.used && !j.ended)
        for (reader* r : {&j.out, &j.err})
          if (r->h && r->state == reader::taken) ask(r);
    for (int s = 0; s < WINJOBS; ++s)
      if (slots[s].used && slots[s].ended) {
        drain(s, news);
        return true;
      }
    // The event is cleared before the reads are looked at: one that comes back after it is
    // set again.
    ResetEvent(readev);
    for (slot& j : slots)
      if (j.used) {
        check(&j.out);
        check(&j.err);
      }
    if (scan(news)) return true;
    if (!nused) return false;
    HANDLE waits[WINJOBS + 2];
    int where[WINJOBS + 2];
    int n = 0;
    for (int s = 0; s < WINJOBS; ++s)
      if (slots[s].used) {
        waits[n] = slots[s].process;
        where[n++] = s;
      }
    int first = n;  // the reads' event, then the console's
    waits[n++] = readev;
    waits[n++] = wake;
    DWORD left = INFINITE;
    if (ms >= 0) {
      ULONGLONG now = GetTickCount64();
      left = now < until ? static_cast<DWORD>(until - now) : 0;
    }
    DWORD r = WaitForMultipleObjects(static_cast<DWORD>(n), waits, FALSE, left);
    if (r == WAIT_OBJECT_0 + static_cast<DWORD>(first)) continue;  // reads came back
    if (r < WAIT_OBJECT_0 + static_cast<DWORD>(first)) {
      slots[where[r - WAIT_OBJECT_0]].ended = true;
      continue;
    }
    return false;  // the time is up, or the console's event came first
  }
}

bool jobwrite(int stream, const char* bytes, unsigned n) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(stream));
  if (h == INVALID_HANDLE_VALUE) return false;
  while (n) {
    DWORD w = 0;
    if (!WriteFile(h, bytes, n, &w, nullptr) || !w) return false;
    bytes += w;
    n -= w;
  }
  return true;
}

int jobscolumns() {
  if (!jobsterm(1)) return 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(1));
  if (GetConsoleScreenBufferInfo(out, &info) && info.srWindow.Right >= info.srWindow.Left)
    return info.srWindow.Right - info.srWindow.Left + 1;
  return 80;
}

bool jobsterm(int stream) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(stream));
  DWORD mode;
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode);
}

// The host has no SIGPIPE: the make's ends of the program's pipes are closed, so that its next
// write fails as it would into a pipe whose reader has gone.
void jobpipe(int prog) {
  if (prog < 0 || prog >= WINJOBS || !slots[prog].used) return;
  shut(&slots[prog].out);
  shut(&slots[prog].err);
}

void jobsignals(bool on) {
  install();
  if (!on) jobending();  // takes one that came meanwhile
  active = on ? 1 : 0;
}

int jobending() {
  if (!stopsig) stopsig = static_cast<int>(event);
  return stopsig;
}

int holdopen() {
  char tmp[MAX_PATH + 1], name[MAX_PATH + 1];
  DWORD len = GetTempPathA(sizeof tmp, tmp);
  if (len == 0 || len > MAX_PATH || !GetTempFileNameA(tmp, "dmh", 0, name)) return -1;
  // Gone once closed, and at any end of the process, which closes it.
  HANDLE h =
      CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DeleteFileA(name);
    return -1;
  }
  int k = 0;
  while (k < static_cast<int>(holds.size()) && holds[k]) ++k;
  if (k == static_cast<int>(holds.size())) {
    holds.push_back(nullptr);
    holdsizes.push_back(0);
  }
  holds[k] = h;
  holdsizes[k] = 0;
  return k;
}

bool holdwrite(int h, const char* bytes, unsigned n) {
  HANDLE f = holdhandle(h);
  if (!f) return false;
  while (n) {
    OVERLAPPED at;
    std::memset(&at, 0, sizeof at);
    at.Offset = static_cast<DWORD>(holdsizes[h]);
    at.OffsetHigh = static_cast<DWORD>(holdsizes[h] >> 32);
    DWORD w = 0;
    if (!WriteFile(f, bytes, n, &w, &at) || !w) return false;
    holdsizes[h] += w;
    bytes += w;
    n -= w;
  }
  return true;
}

long holdread(int h, long at, char* bytes, unsigned n) {
  HANDLE f = holdhandle(h);
  if (!f) return -1;
  OVERLAPPED where;
  std::memset(&where, 0, sizeof where);
  where.Offset = static_cast<DWORD>(at);
  DWORD r = 0;
  if (ReadFile(f, bytes, n, &r, &where)) return static_cast<long>(r);
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

void holdclose(int h) {
  if (HANDLE f = holdhandle(h)) CloseHandle(f);
  if (h >= 0 && h < static_cast<int>(holds.size())) holds[h] = nullptr;
}

void jobsreset() {
  for (slot& j : slots) {
    if (j.used) {
      TerminateProcess(j.process, 1);
      WaitForSingleObject(j.process, INFINITE);
      CloseHandle(j.process);
      shut(&j.out);
      shut(&j.err);
      if (j.haschan) channelclose(&j.chan, nullptr, 0);
    }
    j = slot();
  }
  nused = 0;
  turn = 0;
  joined = -1;
  active = 0;
  event = 0;
  stopsig = 0;
}

}  // namespace dosmake
