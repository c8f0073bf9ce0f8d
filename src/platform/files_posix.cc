// DOS file names on a POSIX host: name mapping with cached listings, file I/O, times, deletion.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"

namespace dosmake {

// One directory's entries: the exact names, and for each name folded to lower case the first
// entry in byte order that folds to it.
struct listing {
  std::vector<std::string> names;  // sorted
  std::unordered_map<std::string, std::string> folded;
  bool readable;  // false when the directory could not be opened
  // The directory as it was when read, to tell later whether it changed since.
  struct timespec mtime;
  dev_t dev;
  ino_t ino;
  bool settled;  // its modification time lay well before the reading
  bool checked;  // known unchanged since the last namecachedrop
};

static std::unordered_map<std::string, listing> listings;

void namecachedrop() {
  for (auto& [dir, l] : listings) l.checked = false;
}

static std::string fold(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A directory modified less than this long before it was read may change again without its
// modification time moving, on file systems that keep coarse times.
constexpr long SETTLESECONDS = 2;

// The listing of dir. It is read once and used without further queries until something that
// can change a directory (a launch, a deletion) calls namecachedrop; its next use then compares
// the directory's modification time and inode with those it was read under, and reads it again
// if they differ or if the directory had changed just before the listing was read. Looking a
// name up in a run that launches nothing thus costs no more than the one status query of the
// name itself, and one launch costs a status query per directory looked at again.
static const listing& listdir(const std::string& dir) {
  const char* path = dir.empty() ? "." : dir.c_str();
  auto it = listings.find(dir);
  if (it != listings.end() && it->second.checked) return it->second;
  struct stat st;
  if (stat(path, &st) != 0) st = {};
  if (it != listings.end()) {
    listing& l = it->second;
    if (l.settled && st.st_dev == l.dev && st.st_ino == l.ino &&
        st.st_mtim.tv_sec == l.mtime.tv_sec && st.st_mtim.tv_nsec == l.mtime.tv_nsec) {
      l.checked = true;
      return l;
    }
    listings.erase(it);
  }
  listing l;
  l.mtime = st.st_mtim;
  l.dev = st.st_dev;
  l.ino = st.st_ino;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  l.settled = now.tv_sec - st.st_mtim.tv_sec > SETTLESECONDS;
  l.checked = true;
  DIR* d = opendir(path);
  l.readable = d != nullptr;
  if (d) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        l.names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(l.names.begin(), l.names.end());
  for (const std::string& n : l.names) l.folded.emplace(fold(n), n);  // first in byte order
  return listings.emplace(dir, std::move(l)).first->second;
}

// The DOS name with '\' turned into '/'.
static std::string slashed(const char* dosname) {
  std::string s = dosname;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Resolves each component of a slashed name against the directory listings: an exact entry
// wins, else the first entry in byte order that equals it ignoring case. From the first
// component that matches nothing, the rest is kept as written.
static std::string resolve(const std::string& path) {
  std::string out;
  size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    out = "/";
    pos = 1;
  }
  bool matching = true;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string comp = path.substr(pos, end - pos);
    if (matching && !comp.empty() && comp != "." && comp != "..") {
      const listing& l = listdir(out);
      if (!std::binary_search(l.names.begin(), l.names.end(), comp)) {
        auto f = l.folded.find(fold(comp));
        if (f != l.folded.end())
          comp = f->second;
        else
          matching = false;
      }
    }
    out += comp;
    if (end < path.size()) out += '/';
    pos = end + 1;
  }
  return out;
}

bool dirnames(const char* dosdir, std::vector<std::string>* out) {
  std::string dir = *dosdir ? slashed(dosdir) : "";
  struct stat st;
  if (!dir.empty() && stat(dir.c_str(), &st) != 0 && errno == ENOENT) dir = resolve(dir);
  const listing& l = listdir(dir);
  *out = l.names;
  return l.readable;
}

bool hostname(const char* dosname, char* out, unsigned n) {
  std::string path = slashed(dosname);
  struct stat st;
  if (!path.empty() && stat(path.c_str(), &st) != 0 && errno == ENOENT) path = resolve(path);
  if (path.size() + 1 > n) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

// stat of a DOS name: the name as written first, then its case-insensitive resolution.
static int statname(const char* dosname, struct stat* st, std::string* host = nullptr) {
  std::string path = slashed(dosname);
  if (path.empty()) return -1;
  int r = stat(path.c_str(), st);
  if (r != 0 && errno == ENOENT) {
    std::string alt = resolve(path);
    if (alt != path) {
      path = alt;
      r = stat(path.c_str(), st);
    }
  }
  if (host) *host = path;
  return r;
}

int fileopen(const char* dosname) {
  std::string path = slashed(dosname);
  if (path.empty()) return -1;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    std::string alt = resolve(path);
    if (alt != path) fd = open(alt.c_str(), O_RDONLY | O_CLOEXEC);
  }
  // A directory is no file to read, as a DOS open of one fails.
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

int fileread(int handle, void* buf, unsigned n) {
  for (;;) {
    ssize_t r = read(handle, buf, n);
    if (r < 0 && errno == EINTR) continue;
    return r < 0 ? -1 : static_cast<int>(r);
  }
}

long filetell(int handle) {
  return static_cast<long>(lseek(handle, 0, SEEK_CUR));
}

bool fileseek(int handle, long offset) {
  return lseek(handle, offset, SEEK_SET) >= 0;
}

bool fileskip(int handle, long n) {
  return lseek(handle, n, SEEK_CUR) >= 0;
}

void fileclose(int handle) {
  close(handle);
}

uint32_t filetime(const char* dosname) {
  struct stat st;
  if (statname(dosname, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return packclock(st.st_mtime);
}

uint32_t filelocaltime(const char* dosname) {
  struct stat st;
  if (statname(dosname, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return packlocal(st.st_mtime);
}

// The name without a final ".exe" (any case), or "" when it has none.
static std::string exebase(const char* dosname) {
  size_t len = std::strlen(dosname);
  if (len < 5 || fold(dosname + len - 4) != ".exe") return "";
  char c = dosname[len - 5];
  if (c == '/' || c == '\\' || c == ':') return "";
  return std::string(dosname, len - 4);
}

// For "NAME.exe" with no such file: an executable regular file NAME, whose host name goes to host.
static bool bareprogram(const char* dosname, std::string* host) {
  std::string base = exebase(dosname);
  struct stat st;
  return !base.empty() && statname(base.c_str(), &st, host) == 0 && S_ISREG(st.st_mode) &&
         access(host->c_str(), X_OK) == 0;
}

bool fileexists(const char* dosname) {
  struct stat st;
  std::string host;
  return statname(dosname, &st) == 0 || bareprogram(dosname, &host);
}

bool programhost(const char* dosname, char* out, unsigned n) {
  struct stat st;
  std::string host, bare;
  if (statname(dosname, &st, &host) != 0 && bareprogram(dosname, &bare)) host = bare;
  if (host.empty() || host.size() + 1 > n) return false;
  std::memcpy(out, host.c_str(), host.size() + 1);
  return true;
}

bool fileremove(const char* dosname) {
  struct stat st;
  std::string host;
  statname(dosname, &st, &host);
  bool ok = !host.empty() && unlink(host.c_str()) == 0;
  namecachedrop();
  return ok;
}

filestate filestat(const char* dosname) {
  struct stat st;
  if (statname(dosname, &st) != 0) return {false, 0, 0};
  return {true, static_cast<long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

}  // namespace dosmake
