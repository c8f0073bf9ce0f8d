// Fuzz target over the command interpreter's line and batch reader: each input runs as a /c line
// (its first line) and as a batch file, with everything the interpreter does for real.
//
// The run works in a fresh directory of its own, emptied after each input, with no search path,
// standard input at its end and standard output discarded, so that only files of that directory
// are ever touched and no host program can be found. Inputs that name a path out of it are passed
// over (see acceptable). A command budget ends inputs that loop for ever (goto, a batch file that
// starts itself), and a file-size limit keeps joined copies from filling the disk.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "doscmd/batch.h"
#include "doscmd/env.h"
#include "doscmd/shell.h"
#include "platform/console.h"

namespace {

const char* const INPUT = "fz.bat";
std::string workdir;
struct stat nullstat;  // the null device, where standard input and output point between runs

// Whether the input names nothing outside the working directory: no host path ('/'), no DOS
// path from the root or up ('\', "..", also with quotes between the dots, which the word loses),
// no home directory.
bool acceptable(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; i++) {
    if (data[i] == '/' || data[i] == '\\' || data[i] == '~') return false;
    if (data[i] != '.') continue;
    size_t next = i + 1;
    while (next < size && data[next] == '"') ++next;
    if (next < size && data[next] == '.') return false;
  }
  return true;
}

// Removes everything below path (the directory itself stays when keep is set).
void empty(const std::string& path, bool keep) {
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      std::string sub = path + "/" + e->d_name;
      struct stat st;
      if (lstat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        empty(sub, false);
      else
        unlink(sub.c_str());
    }
    closedir(d);
  }
  if (!keep) rmdir(path.c_str());
}

void removeworkdir() {
  empty(workdir, false);
}

// Puts the interpreter back as at its start, in the working directory, with a budget.
void fresh() {
  if (chdir(workdir.c_str()) != 0) abort();
  doscmd::shellreset();
  char* env[] = {const_cast<char*>("PROMPT=$p$g"), nullptr};
  doscmd::envinit(env);
  doscmd::commandsleft = 100;
  // The fuzzer puts a handler of its own in place after the start: a write past the size limit
  // must fail as on a full disk, not end the run.
  signal(SIGXFSZ, SIG_IGN);
}

// Whether descriptor fd points at the null device.
bool atnull(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_rdev == nullstat.st_rdev && S_ISCHR(st.st_mode);
}

// The descriptors open in this process.
std::set<int> openfds() {
  std::set<int> fds;
  if (DIR* d = opendir("/proc/self/fd")) {
    int own = dirfd(d);
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' && std::atoi(e->d_name) != own) fds.insert(std::atoi(e->d_name));
    closedir(d);
  }
  return fds;
}

// After a run every redirection is undone and no descriptor is left open that was not open
// before it, but for the watch on listed directories that the host layer keeps for good.
void checkdescriptors(const std::set<int>& before) {
  if (!atnull(0) || !atnull(1)) __builtin_trap();
  for (int fd : openfds()) {
    if (before.count(fd)) continue;
    char link[64], target[64] = "";
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0 || std::strncmp(target, "anon_inode:inotify", 18) != 0) __builtin_trap();
  }
}

// The status of a run is a status: 0 to 255.
void checkstatus() {
  if (doscmd::laststatus < 0 || doscmd::laststatus > 255) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/doscmd-fuzz-XXXXXX";
  if (!mkdtemp(templ.data())) abort();
  workdir = templ;
  atexit(removeworkdir);
  // The temporary files of pipes go into the working directory too.
  setenv("TMPDIR", workdir.c_str(), 1);
  unsetenv("PATH");
  // Console input at its end (pause, copy con, del's question), console output discarded (the
  // null device takes it and cannot fill a disk); redirections still write their files.
  int null = open("/dev/null", O_RDWR);
  if (null < 0 || fstat(null, &nullstat) != 0) abort();
  dup2(null, 0);
  dup2(null, 1);
  close(null);
  // A file may grow to 1 MiB; a write past that fails as on a full disk.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit lim = {1 << 20, 1 << 20};
  setrlimit(RLIMIT_FSIZE, &lim);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!acceptable(data, size)) return -1;  // kept out of the corpus

  // The first line, as the /c line: cut at its line end (or a NUL, which no argument holds),
  // refused when too long, its trailing blanks gone.
  fresh();
  std::set<int> fds = openfds();
  size_t n = 0;
  while (n < size && data[n] != '\n' && data[n] != '\r' && data[n] != 0) ++n;
  if (n < doscmd::linemax) {
    char* line = new char[doscmd::linemax];
    std::memcpy(line, data, n);
    while (n && (line[n - 1] == ' ' || line[n - 1] == '\t')) --n;
    line[n] = 0;
    doscmd::runcommand(line, nullptr, false);
    delete[] line;
  }
  dosmake::conflush();
  checkdescriptors(fds);
  checkstatus();
  empty(workdir, true);

  // The whole input, as a batch file with two parameters.
  fresh();
  int fd = open(INPUT, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) abort();
  for (size_t done = 0; done < size;) {
    ssize_t w = write(fd, data + done, size - done);
    if (w <= 0) abort();
    done += static_cast<size_t>(w);
  }
  close(fd);
  doscmd::runbatch(INPUT, "fz", "one two", nullptr);
  dosmake::conflush();
  checkdescriptors(fds);
  checkstatus();
  empty(workdir, true);
  return 0;
}
