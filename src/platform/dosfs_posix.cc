// Host services of the command interpreter on a POSIX host.
// Sections: listings and directories, copy and rename, redirection, pipe files (the wildcards
// and device names are the same on every host, in dosname.cc, and so are the copy of a file and
// the stack of redirections, in dosfs.cc: here are the host's calls for them).
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/dosfshost.h"
#include "platform/dosname.h"
#include "platform/files.h"
#include "platform/namehost.h"
#include "platform/textcopy.h"

namespace dosmake {

// --- listings and directories

// The host path of a DOS name, after the name mapping. A component ending in a dot has no
// extension and the dot is no part of it: "SUB.\NEW." is SUB\NEW ("." and ".." stay).
static std::string host(const char* dosname) {
  std::string name;
  size_t start = 0;  // where the current component starts in name
  for (const char* p = dosname;; ++p) {
    if (!*p || isdossep(*p) || *p == ':') {
      if (name.size() > start && name.back() == '.' &&
          name.find_first_not_of('.', start) != std::string::npos)
        name.pop_back();
      if (!*p) break;
      name += *p;
      start = name.size();
      continue;
    }
    name += *p;
  }
  // The mapping changes only separators and letter case: the host path is as long as the name.
  std::string mapped(name.size(), '\0');
  if (!hostname(name.c_str(), mapped.data(), static_cast<unsigned>(name.size() + 1))) return name;
  mapped.resize(std::strlen(mapped.c_str()));
  return mapped;
}

static dosentry entryof(const std::string& name, const struct stat& st) {
  dosentry e;
  e.name = new char[name.size() + 1];
  std::memcpy(e.name, name.c_str(), name.size() + 1);
  e.isdir = S_ISDIR(st.st_mode);
  e.size = S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
  e.time = packlocal(st.st_mtime);  // as the clock showed it, as DOS listings do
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
  std::vector<std::string> names;
  if (!dirnames(dosdir, &names)) return false;
  std::string dir = *dosdir ? host(dosdir) : ".";
  std::vector<dosentry> v;
  for (const std::string& n : names) {
    struct stat st;
    if (n[0] != '.' && wildmatch(pattern, n.c_str()) && stat((dir + "/" + n).c_str(), &st) == 0)
      v.push_back(entryof(n, st));
  }
  fill(out, v);
  return true;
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
  // A device is in every directory: its name is taken.
  bool ok = *dosname && devicename(dosname) == notdevice && mkdir(host(dosname).c_str(), 0777) == 0;
  namecachedrop();
  return ok;
}

bool removedir(const char* dosname) {
  if (!*dosname || devicename(dosname) != notdevice) return false;
  std::string path = host(dosname);
  struct stat st, cwd;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // The host would remove the current directory and leave us nowhere.
  if (stat(".", &cwd) == 0 && cwd.st_dev == st.st_dev && cwd.st_ino == st.st_ino) return false;
  bool ok = rmdir(path.c_str()) == 0;
  namecachedrop();
  return ok;
}

bool changedir(const char* dosname) {
  // Relative names were resolved against the old directory; forget them.
  bool ok = chdir(host(dosname).c_str()) == 0;
  namecachecwd();
  return ok;
}

// A host path in DOS form: "/proj/src" gives "\proj\src".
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

// --- copy and rename

long copyread(int fd, char* buf, unsigned n) {
  for (;;) {
    ssize_t r = read(fd, buf, n);
    if (r < 0 && errno == EINTR) continue;
    return static_cast<long>(r);
  }
}

bool copywrite(int fd, const char* buf, unsigned long n) {
  while (n > 0) {
    ssize_t w = write(fd, buf, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    buf += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

int copysource(const char* dosname) {
  struct stat st;
  std::string path = host(dosname);
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int copydest(const char* dosname, bool append) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  int out = open(host(dosname).c_str(), flags, 0666);
  namecachedrop();
  return out;
}

int copyextend(const char* dosname) {
  return open(host(dosname).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
}

bool copyshut(int fd) {
  return close(fd) == 0;
}

bool cuttext(const char* dosname) {
  int fd = open(host(dosname).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // Only a plain file is cut: a host device may never end.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  long long at = findctrlz(fd, copyread);
  bool ok = at != -2;
  if (at >= 0) ok = ftruncate(fd, static_cast<off_t>(at)) == 0;
  if (close(fd) != 0) ok = false;
  return ok;
}

void copytime(const char* src, const char* dst) {
  struct stat st;
  if (stat(host(src).c_str(), &st) != 0) return;
  struct timespec ts[2] = {st.st_atim, st.st_mtim};
  utimensat(AT_FDCWD, host(dst).c_str(), ts, 0);
}

// Whether the directory (host path, "" for the current one) holds an entry of exactly that name.
static bool listed(const std::string& dir, const char* name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool found = false;
  while (struct dirent* e = readdir(d))
    if (std::strcmp(e->d_name, name) == 0) found = true;
  closedir(d);
  return found;
}

static bool sameentry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool renamefile(const char* dosname, const char* newname) {
  std::string from = host(dosname);
  struct stat sf, lf, st;
  // A device's name is taken in every directory.
  if (devicename(newname) != notdevice || stat(from.c_str(), &sf) != 0 ||
      lstat(from.c_str(), &lf) != 0)
    return false;
  size_t slash = from.find_last_of('/');
  const char* oldname = from.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  // The name it has already is taken too; a change of letter case alone is a rename.
  if (std::strcmp(oldname, newname) == 0) return false;
  // The new name is taken as written, so that a rename may change only the letter case.
  std::string dir = slash == std::string::npos ? "" : from.substr(0, slash + 1);
  std::string to = dir + newname;
  if (lstat(to.c_str(), &st) == 0) {
    // Any entry of that name is another file's name, a dangling link and a second link of the
    // same file included (the host would replace the first and quietly do nothing for the
    // second). Only a host that folds letter case shows the file itself under the new name:
    // then it is a change of case, and the directory holds no entry spelled that way.
    bool samecase = sameentry(st, lf);
    for (size_t i = 0; samecase && (oldname[i] || newname[i]); ++i)
      samecase = doslower(oldname[i]) == doslower(newname[i]);
    if (!samecase || listed(dir, newname)) return false;
  } else {
    // No entry of that exact name: the host name may differ only in case, which is still
    // another entry's name on a DOS file system (another link of the file included), unless
    // it names the file itself.
    std::string mapped = host(to.c_str());
    if (mapped != from && lstat(mapped.c_str(), &st) == 0) return false;
  }
  bool ok = rename(from.c_str(), to.c_str()) == 0;
  namecachedrop();
  return ok;
}

// --- redirection (the stack is platform/dosfs.cc's)

// The absolute form of a host path.
static std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

int redirconsole(int fd) {
  return dup(fd);
}

int redirnull(int fd) {
  return open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

int redirinput(const char* dosname) {
  return open(host(dosname).c_str(), O_RDONLY);
}

int rediroutput(const char* dosname, bool append, redirfile* before) {
  std::string path = host(dosname);
  struct stat st;
  before->existed = stat(path.c_str(), &st) == 0;
  before->size = before->existed ? st.st_size : 0;
  int file = open(path.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0666);
  namecachedrop();
  if (file >= 0 && fstat(file, &st) == 0 && S_ISREG(st.st_mode)) before->path = absolute(path);
  return file;
}

int redirpipe(int fd, int pipe) {
  // The stage before wrote it: the next one reads it from the start.
  if (fd == 0 && lseek(pipe, 0, SEEK_SET) != 0) return -1;
  return fcntl(pipe, F_DUPFD_CLOEXEC, 0);
}

int redirpoint(int fd, int file) {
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

bool redirback(int fd, int saved) {
  int file = dup(fd);
  dup2(saved, fd);
  close(saved);
  return file < 0 || close(file) == 0;
}

void redircut(const char* path, long long size) {
  truncate(path, size);
  namecachedrop();
}

void redirremove(const char* path) {
  unlink(path);
  namecachedrop();
}

// --- pipe files

int pipefile() {
  const char* dir = getenv("TMPDIR");
  std::string place = dir && *dir ? dir : "/tmp";
  // Read and written through this descriptor alone, the file needs no name: where the file
  // system can make one without, none is ever given. O_EXCL: no name can be given later either.
#ifdef O_TMPFILE
  int made = open(place.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  // A file system (or a system) that cannot make a file without a name says so thus.
  if (made >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return made;
#endif
  // Else the name goes as soon as the file is made, with the signals that end the interpreter
  // held back meanwhile: only SIGKILL in that instant leaves it behind.
  std::string name = place + "/dcXXXXXX";
  sigset_t stops, old;
  sigemptyset(&stops);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&stops, sig);
  sigprocmask(SIG_BLOCK, &stops, &old);
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return fd;
}

void closepipe(int pipe) {
  close(pipe);
}

}  // namespace dosmake
