// Host services of the command interpreter on a POSIX host.
// Sections: wildcards, listings and directories, copy/rename/delete, console input and clock,
// redirection, program runs.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/files.h"

namespace dosmake {

// --- wildcards

static int lower(int c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

static bool issep(char c) {
  return c == '\\' || c == '/';
}

devkind devicename(const char* dosname) {
  const char* last = dosname;
  for (const char* p = dosname; *p; ++p)
    if (issep(*p)) last = p + 1;
  char base[4];
  unsigned n = 0;
  for (const char* p = last; *p && *p != '.' && *p != ':'; ++p) {
    if (n == 3) return notdevice;
    base[n++] = static_cast<char>(lower(static_cast<unsigned char>(*p)));
  }
  base[n] = 0;
  if (std::strcmp(base, "nul") == 0) return nuldevice;
  if (std::strcmp(base, "con") == 0) return condevice;
  return notdevice;
}

bool haswild(const char* name) {
  return std::strpbrk(name, "*?") != nullptr;
}

// Splits a name at its last '.' into base and extension (the extension without the dot).
static void splitext(const char* name, std::string* base, std::string* ext) {
  const char* dot = std::strrchr(name, '.');
  if (!dot) {
    *base = name;
    ext->clear();
  } else {
    base->assign(name, dot - name);
    *ext = dot + 1;
  }
}

// One field of wildmatch: "a?c" matches "abc" but not "ac"; "a?" matches "a" and "ab".
static bool fieldmatch(const std::string& pat, const std::string& name) {
  for (size_t i = 0; i < pat.size(); ++i) {
    if (pat[i] == '*') return true;
    if (pat[i] == '?') continue;  // any character, or nothing past the end of the field
    if (i >= name.size() ||
        lower(static_cast<unsigned char>(pat[i])) != lower(static_cast<unsigned char>(name[i])))
      return false;
  }
  return name.size() <= pat.size();
}

bool wildmatch(const char* pattern, const char* name) {
  std::string pb, pe, nb, ne;
  splitext(pattern, &pb, &pe);
  splitext(name, &nb, &ne);
  return fieldmatch(pb, nb) && fieldmatch(pe, ne);
}

// One field of wildrename: "b*" on "apple" gives "bpple"; "?x" on "ab" gives "ax".
static std::string fieldrename(const std::string& name, const std::string& pat) {
  std::string out;
  for (size_t i = 0; i < pat.size(); ++i) {
    if (pat[i] == '*') {
      if (i < name.size()) out += name.substr(i);
      break;
    }
    if (pat[i] == '?') {
      if (i < name.size()) out += name[i];
    } else {
      out += pat[i];
    }
  }
  return out;
}

bool wildrename(const char* name, const char* pattern, char* out, unsigned n) {
  std::string nb, ne, pb, pe;
  splitext(name, &nb, &ne);
  splitext(pattern, &pb, &pe);
  std::string result = fieldrename(nb, pb);
  std::string ext = fieldrename(ne, pe);
  if (!ext.empty()) result += "." + ext;
  if (result.size() + 1 > n) return false;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return true;
}

// --- listings and directories

// The host path of a DOS name, after the name mapping.
static std::string host(const char* dosname) {
  std::vector<char> buf(std::strlen(dosname) * 2 + PATH_MAX);
  if (!hostname(dosname, buf.data(), static_cast<unsigned>(buf.size()))) return dosname;
  return buf.data();
}

static uint32_t packed(time_t t) {
  struct tm tm;
  if (!localtime_r(&t, &tm)) return packtime(1980, 1, 1, 0, 0, 0);
  int year = tm.tm_year + 1900;
  if (year < 1980) return packtime(1980, 1, 1, 0, 0, 0);
  if (year > 2107) return packtime(2107, 12, 31, 23, 59, 58);
  return packtime(year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

static dosentry entryof(const std::string& name, const struct stat& st) {
  dosentry e;
  e.name = new char[name.size() + 1];
  std::memcpy(e.name, name.c_str(), name.size() + 1);
  e.isdir = S_ISDIR(st.st_mode);
  e.size = S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
  e.time = packed(st.st_mtime);
  return e;
}

static void fill(doslisting* out, const std::vector<dosentry>& v) {
  out->count = static_cast<int>(v.size());
  out->entries = v.empty() ? nullptr : new dosentry[v.size()];
  std::copy(v.begin(), v.end(), out->entries);
}

bool listdir(const char* dosdir, const char* pattern, doslisting* out) {
  out->entries = nullptr;
  out->count = 0;
  std::string dir = *dosdir ? host(dosdir) : ".";
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.' && wildmatch(pattern, e->d_name)) names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  std::vector<dosentry> v;
  for (const std::string& n : names) {
    struct stat st;
    if (stat((dir + "/" + n).c_str(), &st) == 0) v.push_back(entryof(n, st));
  }
  fill(out, v);
  return true;
}

void freelisting(doslisting* list) {
  for (int i = 0; i < list->count; ++i) delete[] list->entries[i].name;
  delete[] list->entries;
  list->entries = nullptr;
  list->count = 0;
}

bool statentry(const char* dosname, doslisting* out) {
  out->entries = nullptr;
  out->count = 0;
  std::string path = host(dosname);
  struct stat st;
  if (!*dosname || stat(path.c_str(), &st) != 0) return false;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.find_last_of('/');
  std::vector<dosentry> v{entryof(slash == std::string::npos ? path : path.substr(slash + 1), st)};
  fill(out, v);
  return true;
}

bool isdirectory(const char* dosname) {
  struct stat st;
  return *dosname && stat(host(dosname).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makedir(const char* dosname) {
  bool ok = *dosname && mkdir(host(dosname).c_str(), 0777) == 0;
  namecachedrop();
  return ok;
}

bool changedir(const char* dosname) {
  // Relative names were resolved against the old directory; forget them.
  bool ok = chdir(host(dosname).c_str()) == 0;
  namecachedrop();
  return ok;
}

// A host path in DOS form: "/tmp/work" gives "\tmp\work".
static bool dosform(const char* path, char* out, unsigned n) {
  size_t len = std::strlen(path);
  if (len + 1 > n) return false;
  for (size_t i = 0; i <= len; ++i) out[i] = path[i] == '/' ? '\\' : path[i];
  return true;
}

bool currentdir(char* out, unsigned n) {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return false;
  return dosform(buf, out, n);
}

bool fulldir(const char* dosdir, char* out, unsigned n) {
  char buf[PATH_MAX];
  std::string dir = *dosdir ? host(dosdir) : ".";
  if (!realpath(dir.c_str(), buf)) return false;
  return dosform(buf, out, n);
}

long long diskfree(const char* dosdir) {
  struct statvfs sv;
  std::string dir = *dosdir ? host(dosdir) : ".";
  if (statvfs(dir.c_str(), &sv) != 0) return -1;
  return static_cast<long long>(sv.f_bavail) * static_cast<long long>(sv.f_frsize);
}

bool samefile(const char* a, const char* b) {
  struct stat sa, sb;
  if (stat(host(a).c_str(), &sa) != 0 || stat(host(b).c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// --- copy, rename, delete

static bool writeall(int fd, const char* buf, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, buf, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    buf += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

copyresult copyfile(const char* src, const char* dst, bool append) {
  int in = -1;
  devkind sd = devicename(src);
  if (sd == condevice) {
    in = 0;
  } else if (sd == notdevice) {
    struct stat st;
    std::string path = host(src);
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return copynosource;
    in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return copynosource;
  }
  int out = -1;
  devkind dd = devicename(dst);
  if (dd == condevice) {
    conflush();
    out = 1;
  } else if (dd == notdevice) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    out = open(host(dst).c_str(), flags, 0666);
    namecachedrop();
    if (out < 0) {
      if (in > 0) close(in);
      return copynodest;
    }
  }
  if (in >= 0) {
    char buf[65536];
    for (;;) {
      ssize_t r = read(in, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      if (out >= 0 && !writeall(out, buf, static_cast<size_t>(r))) break;
    }
    if (in > 0) close(in);
  }
  if (out > 1) close(out);
  return copyok;
}

void copytime(const char* src, const char* dst) {
  struct stat st;
  if (stat(host(src).c_str(), &st) != 0) return;
  struct timespec ts[2] = {st.st_atim, st.st_mtim};
  utimensat(AT_FDCWD, host(dst).c_str(), ts, 0);
}

bool renamefile(const char* dosname, const char* newname) {
  std::string from = host(dosname);
  struct stat sf, st;
  if (stat(from.c_str(), &sf) != 0) return false;
  size_t slash = from.find_last_of('/');
  // The new name is taken as written, so that a rename may change only the letter case.
  std::string to = (slash == std::string::npos ? "" : from.substr(0, slash + 1)) + newname;
  if (stat(to.c_str(), &st) == 0 && !(st.st_dev == sf.st_dev && st.st_ino == sf.st_ino))
    return false;
  if (lstat(to.c_str(), &st) != 0) {
    // No entry of that exact name: the host name may differ only in case, which is still
    // another file's name on a DOS file system.
    std::string dir = slash == std::string::npos ? "" : from.substr(0, slash + 1);
    std::string mapped = host((dir + newname).c_str());
    if (stat(mapped.c_str(), &st) == 0 && !(st.st_dev == sf.st_dev && st.st_ino == sf.st_ino))
      return false;
  }
  bool ok = rename(from.c_str(), to.c_str()) == 0;
  namecachedrop();
  return ok;
}

bool deletefile(const char* dosname) {
  bool ok = unlink(host(dosname).c_str()) == 0;
  namecachedrop();
  return ok;
}

// --- console input and clock

int conreadline(char* buf, unsigned n) {
  conflush();  // the question must be visible before the wait for its answer
  unsigned len = 0;
  bool any = false;
  for (;;) {
    char c;
    ssize_t r = read(0, &c, 1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    any = true;
    if (c == '\n') break;
    if (c != '\r' && len + 1 < n) buf[len++] = c;
  }
  if (n) buf[len] = 0;
  return any ? static_cast<int>(len) : -1;
}

bool coninteractive() {
  return isatty(0) == 1;
}

void clockread(dosclock* out) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->day = tm.tm_mday;
  out->weekday = tm.tm_wday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
  out->hundredths = static_cast<int>(ts.tv_nsec / 10000000);
}

// --- redirection

int redirect(int fd, const char* dosname, bool append) {
  conflush();
  int file;
  switch (devicename(dosname)) {
    case condevice:
      file = dup(fd);  // the console is where the descriptor points already
      break;
    case nuldevice:
      file = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      break;
    default:
      if (fd == 0) {
        file = open(host(dosname).c_str(), O_RDONLY);
      } else {
        file =
            open(host(dosname).c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0666);
        namecachedrop();
      }
  }
  if (file < 0) return -1;
  // The saved descriptor must not leak into programs run while the redirection holds.
  int saved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  if (saved < 0) {
    close(file);
    return -1;
  }
  dup2(file, fd);
  close(file);
  return saved;
}

void unredirect(int fd, int saved) {
  conflush();
  dup2(saved, fd);
  close(saved);
}

// --- program runs

// The tail split into words at blanks and tabs; a pair of double quotes groups blanks into one
// word and is removed: `a "b c"d` gives `a` and `b cd`.
static std::vector<std::string> splittail(const char* tail) {
  std::vector<std::string> words;
  const char* p = tail;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string w;
    bool quoted = false;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
      if (*p == '"')
        quoted = !quoted;
      else
        w += *p;
    }
    words.push_back(w);
  }
  return words;
}

// The host file to start for a DOS program name: as mapped, else for "NAME.exe" the native NAME.
static std::string programfile(const char* dosname) {
  std::string path = host(dosname);
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return path;
  size_t len = std::strlen(dosname);
  if (len > 4 && strcasecmp(dosname + len - 4, ".exe") == 0 && !issep(dosname[len - 5]))
    return host(std::string(dosname, len - 4).c_str());
  return path;
}

int runfile(const char* dosname, const char* tail, char** env) {
  std::string file = programfile(dosname);
  std::vector<std::string> words = splittail(tail);
  std::vector<char*> argv;
  argv.push_back(file.data());
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  conflush();
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t def;
  sigemptyset(&def);
  sigaddset(&def, SIGINT);
  sigaddset(&def, SIGQUIT);
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  // While the program runs a Ctrl-C is the program's; the interpreter waits and then sees it.
  struct sigaction ign = {}, oldint, oldquit;
  ign.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ign, &oldint);
  sigaction(SIGQUIT, &ign, &oldquit);
  pid_t pid;
  int rc = posix_spawn(&pid, file.c_str(), nullptr, &attr, argv.data(), env);
  posix_spawnattr_destroy(&attr);
  int status = 0;
  if (rc == 0)
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  sigaction(SIGINT, &oldint, nullptr);
  sigaction(SIGQUIT, &oldquit, nullptr);
  namecachedrop();  // the program may have changed any directory
  if (rc != 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    if (sig == SIGINT || sig == SIGQUIT) return 0x100;
    return (128 + sig) & 0xFF;
  }
  return 0;
}

void breakexit() {
  conflush();
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  _exit(1);
}

}  // namespace dosmake
