// The fake host: the platform headers implemented on memory, for tests.
#include "fakehost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ahead.h"
#include "platform/argmap.h"
#include "platform/clock.h"
#include "platform/conhost.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/dosfshost.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/jobs.h"
#include "platform/jobserver.h"
#include "platform/launch.h"
#include "platform/memory.h"
#include "platform/stack.h"
#include "platform/temphost.h"
#include "platform/temps.h"

namespace dosmake {

namespace {

// Two epochs are in use. The clock and the file times count from 1980, while civil and packclock
// take a count from 1970. Adding this constant crosses from the first to the second, as fakepacked
// and clockread do.
constexpr long long FROM1970 = 315532800;  // 1970-01-01 to 1980-01-01, in seconds
constexpr long long START = 315532800;     // 1980-01-01 to 1990-01-01

struct fakefile {
  std::string name;  // as first written
  std::string bytes;
  long long time;    // last written, in the clock's seconds
  long long serial;  // which write it was, to tell writes within one second apart
};

// The disk, keyed by the folded name: '/' as '\', ASCII letters in lower case.
std::map<std::string, fakefile> disk;
long long clockseconds = START;
long long writes;
std::string console;  // what the console wrote out
std::vector<fakelaunch> launches;
std::map<std::string, fakeprogram> answers;

struct openfile {
  std::string bytes;
  long pos;
};
std::vector<std::unique_ptr<openfile>> handles;

std::vector<std::string> envtext;
std::vector<char*> envlist{nullptr};

// What the program answering now writes: to the console and the error text when it runs
// alone, into its job's pipes in a parallel build.
std::vector<std::pair<int, std::string>>* printing;
std::string errors;

// The programs of a parallel build, by number, and what has been told of them.
struct fakejob {
  bool used = false;
  bool ran = false;  // its answer has run: its output and end are being told
  size_t serial;     // its place in the order of starts
  fakelaunch launch;
  std::vector<std::pair<int, std::string>> output;
  int word = 0;
};
fakejob jobslots[JOBSMAX];
size_t jobserial;
fakeorder chooser;
int fakesig;
bool joinedstreams;
bool readergone;  // the reader of standard output and error has gone
int fakecols;     // the columns of the terminal standard output is, 0 for none
bool noholds;
std::vector<std::string> holds;
std::vector<std::string> piped;

std::vector<std::string> tempfds;  // by descriptor: the folded name of a held file
bool diskfull;

// Maps character for character, so a folded name is as long as the name given; dirnames relies on
// this when it cuts a prefix found in the key off the written name.
std::string fold(const std::string& name) {
  std::string k = name;
  for (char& c : k) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return k;
}

fakefile* find(const char* dosname) {
  auto it = disk.find(fold(dosname));
  return it == disk.end() ? nullptr : &it->second;
}

// Null for a negative number, one never handed out, or one already closed, so the callers need
// only one check.
openfile* handleof(int h) {
  return h >= 0 && h < static_cast<int>(handles.size()) ? handles[h].get() : nullptr;
}

// The size n counts the terminator: a name of 11 characters needs 12. When it does not fit, out is
// left untouched.
bool copyout(const std::string& s, char* out, unsigned n) {
  if (s.size() + 1 > n) return false;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

// Days since 1970-01-01 to a civil date, for the clock's calendar.
void civil(long long days, int* year, int* month, int* day) {
  // Moves day 0 to 0000-03-01. With years that begin in March the leap day comes last and cannot
  // shift the months before it.
  days += 719468;
  // Division truncates toward zero, so negative counts are lowered first to get the floor; an era
  // is 400 years, 146097 days.
  long long era = (days >= 0 ? days : days - 146096) / 146097;
  long long doe = days - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Counts months from March as 0. For day 3652 the steps give era 4, doe 138732, yoe 379, doy 306
  // and mp 10, which is 1980-01-01; January and February belong to the next calendar year.
  long long mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

}  // namespace

// --- the test's controls

void fakereset() {
  tempfds.clear();
  diskfull = false;
  disk.clear();
  clockseconds = START;
  writes = 0;
  conreset();
  console.clear();
  launches.clear();
  answers.clear();
  handles.clear();
  for (fakejob& j : jobslots) j = fakejob();
  jobserial = 0;
  chooser = nullptr;
  fakesig = 0;
  joinedstreams = false;
  fakecols = 0;
  readergone = false;
  noholds = false;
  holds.clear();
  piped.clear();
  errors.clear();
  printing = nullptr;
  faketokens(-1);
}

long long fakenow() {
  return clockseconds;
}

void fakeadvance(long long seconds) {
  clockseconds += seconds;
}

void fakewrite(const std::string& name, const std::string& bytes) {
  fakefile& f = disk[fold(name)];
  // A rewrite keeps the first spelling, even when the new name differs in case or slashes.
  if (f.name.empty()) f.name = name;
  f.bytes = bytes;
  f.time = clockseconds;
  f.serial = ++writes;
}

void faketime(const std::string& name, long long seconds) {
  // The serial stays as it was; only fakewrite advances it.
  if (fakefile* f = find(name.c_str())) f->time = seconds;
}

void fakeremove(const std::string& name) {
  disk.erase(fold(name));
}

bool fakeexists(const std::string& name) {
  return find(name.c_str()) != nullptr;
}

std::string fakeread(const std::string& name) {
  // A missing file and an empty one both give an empty string; fakeexists tells them apart.
  fakefile* f = find(name.c_str());
  return f ? f->bytes : "";
}

std::vector<std::string> fakefiles() {
  std::vector<std::string> names;
  for (const auto& [key, f] : disk) names.push_back(f.name);
  return names;
}

uint32_t fakepacked(long long seconds) {
  return packclock(seconds + FROM1970);
}

std::string fakeconsole() {
  conflush();
  return console;
}

void fakefull(bool full) {
  diskfull = full;
}

// The reference is to the live record, which grows with later launches and is emptied by
// fakereset; runmake therefore copies out its own part.
const std::vector<fakelaunch>& fakelaunches() {
  return launches;
}

void fakeanswer(const std::string& program, fakeprogram what) {
  answers[fold(program)] = std::move(what);
}

void fakeanswer(const std::string& program, int status) {
  fakeanswer(program, [status](const std::string&) { return status; });
}

int fakeend(const std::function<void()>& f) {
  // Only fakeexit is caught; any other exception passes through to the test.
  try {
    f();
  } catch (const fakeexit& e) {
    return e.status;
  }
  return -1;
}

// --- files.h

bool hostname(const char* dosname, char* out, unsigned n) {
  fakefile* f = find(dosname);
  // A name that is not on the disk is converted as given, so a file about to be created gets a
  // host name too.
  std::string s = f ? f->name : dosname;
  for (char& c : s)
    if (c == '\\') c = '/';
  return copyout(s, out, n);
}

int fileopen(const char* dosname) {
  fakefile* f = find(dosname);
  if (!f) return -1;
  // The handle holds a copy of the bytes: writing or removing the file later does not change what
  // an open handle reads.
  handles.push_back(std::make_unique<openfile>(openfile{f->bytes, 0}));
  return static_cast<int>(handles.size() - 1);
}

int fileread(int handle, void* buf, unsigned n) {
  openfile* h = handleof(handle);
  if (!h) return -1;
  long left = static_cast<long>(h->bytes.size()) - h->pos;
  // The position may lie past the end, since fileseek refuses only negative offsets; that reads as
  // 0 bytes. With 10 bytes, position 8 and n 4, left is 2 and so is the result.
  unsigned got = left <= 0 ? 0 : (static_cast<unsigned long>(left) < n ? left : n);
  std::memcpy(buf, h->bytes.data() + h->pos, got);
  h->pos += got;
  return static_cast<int>(got);
}

long filetell(int handle) {
  openfile* h = handleof(handle);
  return h ? h->pos : -1;
}

bool fileseek(int handle, long offset) {
  openfile* h = handleof(handle);
  if (!h || offset < 0) return false;
  h->pos = offset;
  return true;
}

bool fileskip(int handle, long n) {
  openfile* h = handleof(handle);
  return h && fileseek(handle, h->pos + n);
}

void fileclose(int handle) {
  // The slot stays in place as null, so other handles keep their numbers and this one is not given
  // out again before fakereset.
  if (handleof(handle)) handles[handle].reset();
}

int fakeopenfiles() {
  int n = 0;
  for (const auto& h : handles) n += h != nullptr;
  return n;
}

uint32_t filetime(const char* dosname) {
  fakefile* f = find(dosname);
  return f ? fakepacked(f->time) : 0;
}

// The fake clock has no summer time: the clock's time and standard time are one.
uint32_t filelocaltime(const char* dosname) {
  return filetime(dosname);
}

bool fileexists(const char* dosname) {
  return find(dosname) != nullptr;
}

bool isdirectory(const char* dosname) {
  return false;  // the fake disk holds files only
}

bool programexists(const char* dosname) {
  return fileexists(dosname);
}

bool fileremove(const char* dosname) {
  return disk.erase(fold(dosname)) == 1;
}

bool dirnames(const char* dosdir, std::vector<std::string>* out) {
  out->clear();
  std::string prefix = fold(dosdir);
  // The separator keeps "bin" from matching "binary\x". For "bin" the key "bin\cc.exe" yields
  // "cc.exe", while "bin\a\b" is passed over for its further separator. An empty directory name
  // selects the names without a separator.
  if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
  for (const auto& [key, f] : disk)
    if (key.compare(0, prefix.size(), prefix) == 0 &&
        key.find('\\', prefix.size()) == std::string::npos)
      out->push_back(f.name.substr(prefix.size()));
  return true;
}

filestate filestat(const char* dosname) {
  fakefile* f = find(dosname);
  if (!f) return {false, 0, 0};
  // The serial sits below the whole seconds: writes 5 and 6, both in second 10, give 10000000005
  // and 10000000006, though filetime packs them alike.
  return {true, static_cast<long long>(f->bytes.size()), f->time * 1000000000LL + f->serial};
}

void namenews() {}

void filesreset() {}

// --- ahead.h: the disk in memory answers at once; nothing is asked ahead.

void aheadstart() {}
void aheadname(const char*) {}
void aheadguess(const char*) {}
void aheadwalk() {}

// --- clock.h

uint32_t packclock(long long seconds) {
  long long since = seconds - FROM1970;
  if (since < 0) return packtime(1980, 1, 1, 0, 0, 0);
  int year, month, day;
  civil(seconds / 86400, &year, &month, &day);
  // The packed year has seven bits counted from 1980, so 2107 is the last, and seconds go in steps
  // of two, so 58 is the highest. Times outside the range are clamped to its ends.
  if (year > 2107) return packtime(2107, 12, 31, 23, 59, 58);
  long long s = seconds % 86400;
  return packtime(year, month, day, static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
}

uint32_t packlocal(long long seconds) {
  return packclock(seconds);
}

void clockreset() {}

uint32_t clocknow() {
  return fakepacked(clockseconds);
}

void clockread(dosclock* out) {
  long long seconds = clockseconds + FROM1970;
  civil(seconds / 86400, &out->year, &out->month, &out->day);
  // Sunday is 0: day 3652, 1980-01-01, gives 3656 % 7 = 2, a Tuesday.
  out->weekday = static_cast<int>((seconds / 86400 + 4) % 7);  // 1970-01-01 was a Thursday
  long long s = seconds % 86400;
  out->hour = static_cast<int>(s / 3600);
  out->minute = static_cast<int>(s / 60 % 60);
  out->second = static_cast<int>(s % 60);
  out->hundredths = 0;
}

// --- conhost.h: platform/console.cc buffers as on every host; what it writes out is kept, no
// descriptor is a terminal, and standard input is empty.

int conwrite(const char* buf, unsigned n) {
  console.append(buf, n);
  return static_cast<int>(n);
}

int conread(char* c) {
  return 0;
}

bool conterm(int fd) {
  return false;
}

void conerrline(const char* text) {}

// --- host.h (the record of the start is the same on every host)

void hostreset() {
  hostforget();
  envtext.clear();
  envlist.assign(1, nullptr);
}

// The entries are copied, so that the record outlives the caller's strings.
void hoststart(int argc, char** argv, char** envp) {
  envtext.clear();
  for (char** e = envp; e && *e; ++e) envtext.push_back(*e);
  envlist.clear();
  // Pointers are taken only after all strings are in envtext, because growing that vector can move
  // them and leave earlier pointers dangling.
  for (std::string& s : envtext) envlist.push_back(s.data());
  envlist.push_back(nullptr);
  hostrecord(argc > 0 && argv[0] ? argv[0] : "", envlist.data(), "/\\", nullptr);
}

char hostpathsep(const char* value) {
  return ';';
}

char hostswitchchar() {
  return '/';
}

void hostexit(int status) {
  conflush();
  throw fakeexit{status};
}

void hostbreak() {
  conflush();
  throw fakeexit{128 + 2};
}

// --- launch.h

int answer(const std::string& program, const std::string& tail) {
  auto it = answers.find(fold(program));
  return it == answers.end() ? 0 : it->second(tail);
}

int hostlaunch(const char* program, const char* tail, char** env) {
  conflush();
  if (!find(program)) return -1;
  launches.push_back({program, tail});
  return answer(program, tail);
}

// The interpreter is launched as any program is; it reports no directory at its end.
int interplaunch(const char* program, const char* tail, const char* line, char* dir, unsigned n) {
  if (n) dir[0] = 0;
  return hostlaunch(program, tail);
}

// No signal reaches the fake host.
void hostcatch() {}

bool hostcatching() {
  return false;
}

int hosthold(bool on) {
  return 0;
}

void hostlaunchreset() {}

bool takedir(const char* hostdir) {
  return false;
}

// --- jobs.h: programs started without waiting, ended in the order the test chooses

bool jobshost() {
  return true;
}

int hostprocessors() {
  return 4;
}

int jobslimit(int want) {
  return want;
}

bool jobsjoined() {
  return joinedstreams;
}

int jobstart(const char* program, const char* tail, const char* line) {
  if (!find(program)) return -1;
  int s = 0;
  while (s < JOBSMAX && jobslots[s].used) ++s;
  if (s == JOBSMAX) return -1;
  launches.push_back({program, tail});
  jobslots[s] = fakejob();
  jobslots[s].used = true;
  jobslots[s].serial = jobserial++;
  jobslots[s].launch = {program, tail};
  return s;
}

bool jobnext(jobnews* news, int ms) {
  static std::string bytes;
  int s = -1;
  for (int k = 0; k < JOBSMAX; ++k)
    if (jobslots[k].used && jobslots[k].ran) s = k;
  if (s < 0) {
    // The test chooses which of the programs running ends next, in the order they started.
    std::vector<int> order;
    for (int k = 0; k < JOBSMAX; ++k)
      if (jobslots[k].used) order.push_back(k);
    if (order.empty()) return false;
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return jobslots[a].serial < jobslots[b].serial; });
    std::vector<fakelaunch> running;
    for (int k : order) running.push_back(jobslots[k].launch);
    size_t pick = chooser ? chooser(running) : 0;
    if (pick >= order.size()) pick = 0;
    s = order[pick];
    fakejob& j = jobslots[s];
    printing = &j.output;
    j.word = answer(j.launch.program, j.launch.tail);
    printing = nullptr;
    j.ran = true;
    if (fakesig) return false;  // the signal is taken before the news
  }
  fakejob& j = jobslots[s];
  if (!j.output.empty()) {
    bytes = j.output.front().second;
    *news = {s, j.output.front().first, bytes.data(), static_cast<unsigned>(bytes.size()), 0, ""};
    j.output.erase(j.output.begin());
    return true;
  }
  *news = {s, 0, nullptr, 0, j.word, ""};
  j = fakejob();
  return true;
}

bool jobwrite(int stream, const char* bytes, unsigned n) {
  if (readergone) return false;
  (stream == 2 ? errors : console).append(bytes, n);
  return true;
}

int jobscolumns() {
  return fakecols;
}

bool jobsterm(int stream) {
  return fakecols > 0;
}

void fakegone(bool gone) {
  readergone = gone;
}

void fakecolumns(int n) {
  fakecols = n;
}

void jobpipe(int prog) {
  piped.push_back(jobslots[prog].launch.program);
}

void jobsignals(bool on) {}

int jobending() {
  return fakesig;
}

int holdopen() {
  if (noholds) return -1;
  holds.emplace_back();
  return static_cast<int>(holds.size()) - 1;
}

bool holdwrite(int h, const char* bytes, unsigned n) {
  holds[h].append(bytes, n);
  return true;
}

long holdread(int h, long at, char* bytes, unsigned n) {
  long left = static_cast<long>(holds[h].size()) - at;
  long k = left < static_cast<long>(n) ? left : static_cast<long>(n);
  std::memcpy(bytes, holds[h].data() + at, static_cast<size_t>(k));
  return k;
}

void holdclose(int h) {}

void jobsreset() {
  for (fakejob& j : jobslots) j = fakejob();
  jobserial = 0;
}

// --- jobserver.h: a server above that holds the tokens the test gives it

int tokenpool = -1;  // the tokens the server holds, -1 for no server
int tokensheld;      // those the make has taken

void jobserverstart(char**) {}

const char* jobservername() {
  return tokenpool < 0 ? "" : "3,4";
}

bool jobserverusable() {
  return tokenpool >= 0;
}

bool jobserverserve(int) {
  return false;
}

bool jobslot(int running) {
  if (tokenpool < 0 || running <= tokensheld) return true;
  if (!tokenpool) return false;
  --tokenpool;
  ++tokensheld;
  return true;
}

void jobslotsfit(int running) {
  int need = running > 1 ? running - 1 : 0;
  for (; tokensheld > need; --tokensheld) ++tokenpool;
}

int jobserverwatch() {
  return -1;
}

int jobserverkeep(int*) {
  return 0;
}

void jobserverreset() {
  jobslotsfit(0);
}

void faketokens(int tokens) {
  tokenpool = tokens;
  tokensheld = 0;
}

int fakepool() {
  return tokenpool;
}

void fakeorderby(fakeorder order) {
  chooser = std::move(order);
}

void fakeprint(int stream, const std::string& text) {
  if (printing)
    printing->push_back({joinedstreams ? 1 : stream, text});
  else
    (stream == 2 ? errors : console) += text;
}

std::string fakeerrors() {
  return errors;
}

void fakesignal(int sig) {
  fakesig = sig;
}

void fakejoined(bool joined) {
  joinedstreams = joined;
}

int fakeholds() {
  return static_cast<int>(holds.size());
}

void fakenoholds(bool none) {
  noholds = none;
}

const std::vector<std::string>& fakepiped() {
  return piped;
}

// --- argmap.h: names are handed over as written

bool argword(const char* word, char* out, unsigned n) {
  size_t len = std::strlen(word);
  if (len + 1 > n) return false;
  std::memcpy(out, word, len + 1);
  return true;
}

void argline(char* line) {}

bool argmapoff(char** env) {
  return false;
}

// --- dosfshost.h: the make neither copies nor redirects (the interpreter alone does), so no
// file can be opened or pointed at

int copysource(const char* dosname) {
  return -1;
}

int copydest(const char* dosname, bool append) {
  return -1;
}

int copyextend(const char* dosname) {
  return -1;
}

long copyread(int fd, char* buf, unsigned n) {
  return -1;
}

bool copywrite(int fd, const char* buf, unsigned long n) {
  return false;
}

bool copyshut(int fd) {
  return true;
}

int redirconsole(int fd) {
  return -1;
}

int redirnull(int fd) {
  return -1;
}

int redirinput(const char* dosname) {
  return -1;
}

int rediroutput(const char* dosname, bool append, redirfile* before) {
  return -1;
}

int redirpipe(int fd, int pipe) {
  return -1;
}

int redirpoint(int fd, int file) {
  return -1;
}

bool redirback(int fd, int saved) {
  return true;
}

void redircut(const char* path, long long size) {}

void redirremove(const char* path) {}

// --- temps.h and temphost.h: held files are files of the disk (platform/temps.cc keeps the
// table), their descriptors indices into a list of the folded names

bool temptaken(const char* dosname) {
  return find(dosname) != nullptr;
}

bool tempfullpath(const char* dosname, std::string* path) {
  *path = fold(dosname);
  return true;
}

int tempopen(const char* path, bool replace) {
  if (find(path)) {
    if (!replace) return TEMPTAKEN;
    disk.erase(path);
  }
  fakewrite(path);
  tempfds.push_back(path);
  return static_cast<int>(tempfds.size() - 1);
}

int tempput(int fd, const char* buf, unsigned n) {
  if (diskfull) return -1;
  disk[tempfds[fd]].bytes.append(buf, n);
  return static_cast<int>(n);
}

bool tempshut(int fd) {
  return !diskfull;
}

void tempunlink(const char* path) {
  disk.erase(path);
}

void tempgone() {}

void templock() {}

void tempunlock() {}

void tempwatch() {}

void tempunwatch() {}

void tempwatchreset() {}

bool tempchild(bool running) {
  return false;
}

// --- memory.h (the pool itself is the same on every host)

long poolfree() {
  // MEMORY in fakerun.h spells out this number, so the two must change together.
  return 400000;
}

// --- stack.h

void runonstack(void (*fn)(void*), void* arg, unsigned long size) {
  // Runs on the caller's own stack, which lets a fakeexit thrown inside fn unwind to fakeend.
  fn(arg);
}

bool stackshort() {
  return false;
}

}  // namespace dosmake
