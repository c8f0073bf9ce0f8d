// DOS file names on a Windows host, where they are the host's own: file I/O, times, deletion.
// The host folds letter case and takes '\', '/' and drive letters itself, so names go to it as
// written and nothing is cached.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dosname.h"
#include "platform/files.h"
#include "platform/winname.h"

namespace dosmake {

void namecachedrop() {}
void namenotify(bool on) {}
void namewatchlate(bool on) {}
void nameprobes(long perdirectory) {}
void namecachecwd() {}
void namenews() {}
void filesreset() {}

// Seconds since the epoch of a host file time (100 ns units since 1601, UTC), and the time in
// nanoseconds since the epoch.
static long long unixseconds(const FILETIME& ft) {
  unsigned long long t =
      (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<long long>(t / 10000000ULL) - 11644473600LL;
}

static long long unixnanos(const FILETIME& ft) {
  unsigned long long t =
      (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return (static_cast<long long>(t) - 116444736000000000LL) * 100;
}

// The host's attributes of a file. A device answers for every name it has in every directory,
// with made-up attributes: it is no file here. A name that is a device of the host alone (COM5)
// is a plain file, as on DOS.
static bool attributes(const char* dosname, WIN32_FILE_ATTRIBUTE_DATA* out) {
  if (!*dosname || devicename(dosname) != notdevice) return false;
  return GetFileAttributesExA(winname(dosname).c_str(), GetFileExInfoStandard, out) != 0;
}

bool hostname(const char* dosname, char* out, unsigned n) {
  size_t len = std::strlen(dosname);
  if (len + 1 > n) return false;
  std::memcpy(out, dosname, len + 1);
  return true;
}

bool dirnames(const char* dosdir, std::vector<std::string>* out) {
  out->clear();
  std::string pattern = *dosdir ? dosdir : ".";
  if (pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) return false;
  do {
    if (std::strcmp(fd.cFileName, ".") != 0 && std::strcmp(fd.cFileName, "..") != 0)
      out->push_back(fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  std::sort(out->begin(), out->end());
  return true;
}

int fileopen(const char* dosname) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  // A directory is no file to read, as a DOS open of one fails.
  if (!attributes(dosname, &a) || (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return -1;
  // Raw bytes: OMF object files are binary, and text mode would stop at a Ctrl-Z.
  return _open(winname(dosname).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int fileread(int handle, void* buf, unsigned n) {
  return _read(handle, buf, n);
}

long filetell(int handle) {
  return static_cast<long>(_lseeki64(handle, 0, SEEK_CUR));
}

bool fileseek(int handle, long offset) {
  return _lseeki64(handle, offset, SEEK_SET) >= 0;
}

bool fileskip(int handle, long n) {
  return _lseeki64(handle, n, SEEK_CUR) >= 0;
}

void fileclose(int handle) {
  _close(handle);
}

uint32_t filetime(const char* dosname, uint32_t) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!attributes(dosname, &a) || (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return packclock(unixseconds(a.ftLastWriteTime));
}

uint32_t filelocaltime(const char* dosname) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!attributes(dosname, &a) || (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return packlocal(unixseconds(a.ftLastWriteTime));
}

bool fileexists(const char* dosname) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  return attributes(dosname, &a);
}

bool programexists(const char* dosname) {
  return fileexists(dosname);
}

bool programhost(const char* dosname, char* out, unsigned n) {
  if (!*dosname) return false;
  return hostname(dosname, out, n);
}

bool fileremove(const char* dosname) {
  return *dosname && devicename(dosname) == notdevice && DeleteFileA(winname(dosname).c_str()) != 0;
}

filestate filestat(const char* dosname) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!attributes(dosname, &a)) return {false, 0, 0};
  long long size = (static_cast<long long>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  return {true, size, unixnanos(a.ftLastWriteTime)};
}

}  // namespace dosmake
