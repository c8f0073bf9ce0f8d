// Host services of the command interpreter on a Windows host, where DOS names are the host's
// own. Sections: listings and directories, copy and rename, redirection, pipe files (the
// wildcards and device names are the same on every host, in dosname.cc, and so are the copy of a
// file and the stack of redirections, in dosfs.cc: here are the host's calls for them).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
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
#include "platform/winname.h"

namespace dosmake {

static long long unixseconds(const FILETIME& ft) {
  unsigned long long t =
      (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<long long>(t / 10000000ULL) - 11644473600LL;
}

// The name with "." for the current directory when it is empty.
static std::string dirname(const char* dosdir) {
  return *dosdir ? dosdir : ".";
}

// --- listings and directories

static dosentry entryof(const char* name, DWORD attrs, DWORD sizehigh, DWORD sizelow,
                        const FILETIME& written) {
  dosentry e;
  size_t len = std::strlen(name);
  e.name = new char[len + 1];
  std::memcpy(e.name, name, len + 1);
  e.isdir = (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
  e.size = e.isdir ? 0 : (static_cast<long long>(sizehigh) << 32) | sizelow;
  e.time = packlocal(unixseconds(written));  // as the clock showed it, as DOS listings do
  return e;
}

static void fill(doslisting* out, std::vector<dosentry>& v) {
  std::sort(v.begin(), v.end(),
            [](const dosentry& a, const dosentry& b) { return std::strcmp(a.name, b.name) < 0; });
  out->count = static_cast<int>(v.size());
  out->entries = v.empty() ? nullptr : new dosentry[v.size()];
  std::copy(v.begin(), v.end(), out->entries);
}

bool listdir(const char* dosdir, const char* pattern, doslisting* out) {
  out->entries = nullptr;
  out->count = 0;
  std::string all = dirname(dosdir);
  if (!isdossep(all.back()) && all.back() != ':') all += '\\';
  all += '*';
  // Every entry, matched here against its long name: the host's own matching also tries the
  // short names it makes up ("*.htm" would find page.html).
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileExA(all.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  std::vector<dosentry> v;
  do {
    const char* n = fd.cFileName;
    if (!std::strcmp(n, ".") || !std::strcmp(n, "..")) continue;
    if (fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    if (n[0] == '.' || !wildmatch(pattern, n)) continue;
    v.push_back(
        entryof(n, fd.dwFileAttributes, fd.nFileSizeHigh, fd.nFileSizeLow, fd.ftLastWriteTime));
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  fill(out, v);
  return true;
}

static bool attributes(const char* dosname, WIN32_FILE_ATTRIBUTE_DATA* a) {
  return *dosname && devicename(dosname) == notdevice &&
         GetFileAttributesExA(winname(dosname).c_str(), GetFileExInfoStandard, a) != 0;
}

bool statentry(const char* dosname, doslisting* out) {
  out->entries = nullptr;
  out->count = 0;
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!attributes(dosname, &a)) return false;
  // The entry's name as the directory spells it, where the host can tell.
  std::string name = dosname;
  while (name.size() > 1 && isdossep(name.back())) name.pop_back();
  size_t cut = name.find_last_of("\\/:");
  name = cut == std::string::npos ? name : name.substr(cut + 1);
  WIN32_FIND_DATAA fd;
  HANDLE h = name.find_first_of("*?") == std::string::npos && name != "." && name != ".."
                 ? FindFirstFileA(winname(dosname).c_str(), &fd)
                 : INVALID_HANDLE_VALUE;
  if (h != INVALID_HANDLE_VALUE) {
    name = fd.cFileName;
    FindClose(h);
  }
  std::vector<dosentry> v{entryof(name.c_str(), a.dwFileAttributes, a.nFileSizeHigh, a.nFileSizeLow,
                                  a.ftLastWriteTime)};
  fill(out, v);
  return true;
}

bool isdirectory(const char* dosname) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  return attributes(dosname, &a) && (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool makedir(const char* dosname) {
  // A device is in every directory: its name is taken.
  bool ok = *dosname && devicename(dosname) == notdevice &&
            CreateDirectoryA(winname(dosname).c_str(), nullptr);
  // A listing read under the new directory's name, when it did not exist, is no longer true.
  if (ok) namecachedrop();
  return ok;
}

// The current directory's full path.
static std::string here() {
  char buf[MAX_PATH * 4];
  DWORD len = GetCurrentDirectoryA(sizeof buf, buf);
  return len > 0 && len < sizeof buf ? std::string(buf, len) : std::string();
}

bool removedir(const char* dosname) {
  if (!isdirectory(dosname)) return false;
  // The host refuses to remove the current directory; so does DOS.
  return !samefile(dosname, ".") && RemoveDirectoryA(winname(dosname).c_str());
}

static bool hasdrive(const char* s) {
  char c = doslower(s[0]);
  return c >= 'a' && c <= 'z' && s[1] == ':';
}

bool changedir(const char* dosname) {
  if (!*dosname || !isdirectory(dosname)) return false;
  std::string cwd = here();
  // "cd d:\x" on another drive changes that drive's directory and stays on this drive: the
  // host keeps each drive's directory in its hidden "=D:" variable.
  if (hasdrive(dosname) && !cwd.empty() && doslower(dosname[0]) != doslower(cwd[0])) {
    char full[MAX_PATH * 4];
    DWORD len = GetFullPathNameA(dosname, sizeof full, full, nullptr);
    if (len == 0 || len >= sizeof full) return false;
    char var[4] = {'=', static_cast<char>(dosname[0] & ~0x20), ':', 0};
    bool ok = SetEnvironmentVariableA(var, full) != 0;
    namecachecwd();
    return ok;
  }
  bool ok = SetCurrentDirectoryA(dosname) != 0;
  namecachecwd();
  return ok;
}

bool currentdir(char* out, unsigned n) {
  std::string dir = here();
  if (dir.empty() || dir.size() + 1 > n) return false;
  std::memcpy(out, dir.c_str(), dir.size() + 1);
  return true;
}

bool fulldir(const char* dosdir, char* out, unsigned n) {
  std::string dir = dirname(dosdir);
  if (!isdirectory(dir.c_str())) return false;
  char full[MAX_PATH * 4];
  DWORD len = GetFullPathNameA(dir.c_str(), sizeof full, full, nullptr);
  if (len == 0 || len >= sizeof full) return false;
  // The host keeps a separator at the end of a name that had one; only a root keeps it here.
  while (len > 3 && isdossep(full[len - 1])) full[--len] = 0;
  if (len + 1 > n) return false;
  std::memcpy(out, full, len + 1);
  return true;
}

long long diskfree(const char* dosdir) {
  ULARGE_INTEGER avail;
  std::string dir = dirname(dosdir);
  if (!isdossep(dir.back())) dir += '\\';
  if (!GetDiskFreeSpaceExA(dir.c_str(), &avail, nullptr, nullptr)) return -1;
  return static_cast<long long>(avail.QuadPart);
}

// The volume and index of a file, which tell two names of one file apart from two files.
static bool identity(const char* name, BY_HANDLE_FILE_INFORMATION* info) {
  if (!*name || devicename(name) != notdevice) return false;
  HANDLE h =
      CreateFileA(winname(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(h, info) != 0;
  CloseHandle(h);
  return ok;
}

bool samefile(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  return identity(a, &ia) && identity(b, &ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

// --- copy and rename

long copyread(int fd, char* buf, unsigned n) {
  return _read(fd, buf, n);
}

bool copywrite(int fd, const char* buf, unsigned long n) {
  while (n > 0) {
    int w = _write(fd, buf, static_cast<unsigned>(n));
    if (w <= 0) return false;
    buf += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

static int openbinary(const char* name, int flags) {
  return _open(winname(name).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int copysource(const char* dosname) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!attributes(dosname, &a) || (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return -1;
  return openbinary(dosname, _O_RDONLY);
}

int copydest(const char* dosname, bool append) {
  int out = openbinary(dosname, _O_WRONLY | _O_CREAT | (append ? _O_APPEND : _O_TRUNC));
  if (out >= 0) namemade(dosname);
  return out;
}

int copyextend(const char* dosname) {
  return openbinary(dosname, _O_WRONLY | _O_APPEND);
}

bool copyshut(int fd) {
  return _close(fd) == 0;
}

bool cuttext(const char* dosname) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  // Only a plain file is cut.
  if (!attributes(dosname, &a) || (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  int fd = openbinary(dosname, _O_RDWR);
  if (fd < 0) return false;
  long long at = findctrlz(fd, copyread);
  bool ok = at != -2;
  if (at >= 0) ok = _chsize_s(fd, at) == 0;
  if (_close(fd) != 0) ok = false;
  return ok;
}

void copytime(const char* src, const char* dst) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!attributes(src, &a) || devicename(dst) != notdevice) return;
  HANDLE h =
      CreateFileA(winname(dst).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  SetFileTime(h, nullptr, nullptr, &a.ftLastWriteTime);
  CloseHandle(h);
}

bool renamefile(const char* dosname, const char* newname) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  // A device's name is taken in every directory.
  if (devicename(newname) != notdevice || !attributes(dosname, &a)) return false;
  std::string from = dosname;
  size_t cut = from.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? "" : from.substr(0, cut + 1);
  // The name as the directory spells it.
  std::string oldname = cut == std::string::npos ? from : from.substr(cut + 1);
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(winname(dosname).c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    oldname = fd.cFileName;
    FindClose(h);
  }
  // The name it has already is taken too; a change of letter case alone is a rename.
  if (oldname == newname) return false;
  std::string to = dir + newname;
  WIN32_FILE_ATTRIBUTE_DATA t;
  if (GetFileAttributesExA(winname(to.c_str()).c_str(), GetFileExInfoStandard, &t)) {
    // The host folds letter case: the file itself answers to a name that differs from its own
    // only in case. Any other entry of that name is another file's.
    bool samecase = oldname.size() == std::strlen(newname);
    for (size_t i = 0; samecase && i < oldname.size(); ++i)
      samecase = doslower(oldname[i]) == doslower(newname[i]);
    if (!samecase || !samefile(dosname, to.c_str())) return false;
  }
  bool ok = MoveFileExA(winname(dosname).c_str(), winname(to.c_str()).c_str(), 0) != 0;
  // A directory renamed takes its entries to another name: the listings start again.
  if (ok) namecachedrop();
  return ok;
}

// --- redirection (the stack is platform/dosfs.cc's)

int redirconsole(int fd) {
  return _dup(fd);
}

int redirnull(int fd) {
  return _open("NUL", (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
}

int redirinput(const char* dosname) {
  return _open(winname(dosname).c_str(), _O_RDONLY | _O_BINARY);
}

int rediroutput(const char* dosname, bool append, redirfile* before) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  before->existed = attributes(dosname, &a);
  before->size =
      before->existed ? (static_cast<long long>(a.nFileSizeHigh) << 32) | a.nFileSizeLow : 0;
  int file = _open(winname(dosname).c_str(),
                   _O_WRONLY | _O_CREAT | _O_BINARY | (append ? _O_APPEND : _O_TRUNC),
                   _S_IREAD | _S_IWRITE);
  if (file >= 0) namemade(dosname);
  char full[MAX_PATH * 4];
  std::string host = winname(dosname);
  DWORD len = host != dosname ? 0 : GetFullPathNameA(dosname, sizeof full, full, nullptr);
  if (file >= 0 && host != dosname)
    before->path = host;
  else if (file >= 0 && len > 0 && len < sizeof full && isdirectory(dosname) == false)
    before->path = full;
  return file;
}

int redirpipe(int fd, int pipe) {
  // The stage before wrote it: the next one reads it from the start.
  if (fd == 0 && _lseeki64(pipe, 0, SEEK_SET) != 0) return -1;
  return _dup(pipe);
}

int redirpoint(int fd, int file) {
  int saved = _dup(fd);
  if (saved < 0) {
    _close(file);
    return -1;
  }
  // The saved one must not pass to programs run while the redirection holds.
  SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(saved)), HANDLE_FLAG_INHERIT, 0);
  // The runtime points the standard handle at the file too: programs started get it.
  _dup2(file, fd);
  _close(file);
  _setmode(fd, _O_BINARY);
  return saved;
}

bool redirback(int fd, int saved) {
  int file = _dup(fd);
  _dup2(saved, fd);
  _setmode(fd, _O_BINARY);
  _close(saved);
  return file < 0 || _close(file) == 0;
}

void redircut(const char* path, long long size) {
  int cut = openbinary(path, _O_RDWR);
  if (cut >= 0) {
    _chsize_s(cut, size);
    _close(cut);
  }
}

void redirremove(const char* path) {
  DeleteFileA(path);
}

// --- pipe files

int pipefile() {
  char dir[MAX_PATH + 1], name[MAX_PATH + 1];
  DWORD len = GetTempPathA(sizeof dir, dir);
  if (len == 0 || len > MAX_PATH) return -1;
  // A name of our own choice, made only when no entry has it (CREATE_NEW opens nothing that
  // exists, a link included). Shared with no other opener, and removed by the system once the
  // last handle to it is closed, by whatever end of the interpreter or of its programs.
  UINT seed = GetTickCount() ^ (GetCurrentProcessId() << 4);
  for (UINT i = 0; i < 0x10000; ++i) {
    UINT unique = (seed + i) & 0xFFFF;
    if (!unique || !GetTempFileNameA(dir, "dc", unique, name)) continue;
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return -1;
    }
    namemade(name);
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) CloseHandle(h);
    return fd;
  }
  return -1;
}

void closepipe(int pipe) {
  _close(pipe);
}

}  // namespace dosmake
