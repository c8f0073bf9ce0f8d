// DOS file names on a Windows host, where they are the host's own: file I/O, times, deletion.
// The host folds letter case and takes '\', '/' and drive letters itself, so names go to it as
// written. Sections: the listings of directories, which tell a name missing without asking the
// host; the queries and file I/O.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/dosname.h"
#include "platform/files.h"
#include "platform/namehost.h"
#include "platform/nameindex.h"
#include "platform/winname.h"

namespace dosmake {

// --- the listings of directories

// The host answers a query of a missing name by searching the whole directory for it in every
// letter case (under Wine a directory of 40,000 entries takes 11 ms a name), and so a name
// written in another letter case than its entry's; the make asks for many missing names
// (targets not built, candidates of the implicit rules), and a tree copied from DOS media in
// capitals is named in lower case by its makefile. So once the host has searched a directory
// for ten names, the directory is read (under Wine it costs about ten such searches). From then
// on a name that none of its entries matches in any letter case is missing without a query, and
// one that an entry matches is asked for as the entry spells it, which the host finds without a
// search; it gives the times and attributes.
//
// A listing holds at least every entry of its directory: the entries read, and each name the
// process made since (namemade). A removed entry may stay, and costs only the query that then
// finds nothing. A program started may have made anything anywhere, so a launch drops every
// listing (namecachedrop), as does a change to a directory itself (made, renamed). What another
// process makes meanwhile, with no launch of ours in between, is seen after the next launch.
struct dirlisting {
  nameindex names;
  int missed = 0;        // names the host searched for before the directory was read
  bool read = false;     // the directory has been read
  bool answers = false;  // read, and every entry is one the listing can fold as the host does
};

// By the full path of the directory, in lower case.
static std::unordered_map<std::string, dirlisting> listings;

// The names the host searches a directory for before it is read: about what the reading costs
// under Wine, so that neither way costs more than twice the other.
constexpr int MISSESBEFOREREADING = 10;
static int missesbefore = MISSESBEFOREREADING;

void namecachedrop() {
  listings.clear();
}

void nameprobes(long perdirectory) {
  missesbefore = perdirectory < 0 ? MISSESBEFOREREADING : static_cast<int>(perdirectory);
}

void namenews() {}

// The listings are kept by full paths: a change of the current directory leaves them true.
void namecachecwd() {}

void filesreset() {
  listings.clear();
  missesbefore = MISSESBEFOREREADING;
}

// Whether the bytes are printable ASCII with none of the characters the host treats apart: its
// wildcards, the '~' of short names and the ':' of a drive or a stream. The host folds letters
// beyond ASCII too (some to ASCII ones, by tables of its own), which the listing's index does
// not: a name or entry with one is left to the host.
static bool plain(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c > 0x7e || std::strchr("*?\"<>|~:", c)) return false;
  }
  return true;
}

// The name past a literal "\\?\" and a drive.
static const char* pastdrive(const char* s) {
  if (isdossep(s[0]) && isdossep(s[1]) && s[2] == '?' && isdossep(s[3])) s += 4;
  return s[0] && s[1] == ':' ? s + 2 : s;
}

// The offset at which the last component of the name starts.
static size_t lastpart(const char* dosname) {
  size_t at = 0;
  for (size_t i = 0; dosname[i]; ++i)
    if (isdossep(dosname[i]) || dosname[i] == ':') at = i + 1;
  return at;
}

// The key of the directory part (n bytes) of a name: its full path in lower case with '\', with
// no separator at the end but that of a root. False when the host cannot form it.
static bool dirkey(const char* dosname, size_t n, std::string* key) {
  std::string dir = n ? std::string(dosname, n) : std::string(".");
  char full[MAX_PATH * 4];
  DWORD len = GetFullPathNameA(dir.c_str(), sizeof full, full, nullptr);
  if (len == 0 || len >= sizeof full) return false;
  while (len > 3 && isdossep(full[len - 1])) --len;
  key->assign(full, len);
  for (char& c : *key) c = c == '/' ? '\\' : doslower(c);
  return true;
}

// Reads the directory with this key into its listing.
static void readlisting(const std::string& key, dirlisting* l) {
  l->read = true;
  l->answers = false;
  std::string pattern = key;
  if (!isdossep(pattern.back())) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    // An empty root has not even "." and "..".
    l->answers = GetLastError() == ERROR_FILE_NOT_FOUND;
    return;
  }
  l->answers = true;
  do {
    const char* name = fd.cFileName;
    size_t len = std::strlen(name);
    // Only a name with a '~' matches one, and those go to the host.
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..") || std::strchr(name, '~')) continue;
    // A name out of the host's code page comes with a '?' for each letter it cannot show.
    if (!plain(name, len)) {
      l->answers = false;
      break;
    }
    nameadd(&l->names, name, len);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  if (!l->answers) nameclear(&l->names);
}

// What the listing of a name's directory says of it.
enum listed {
  untold,   // nothing: the directory is not read yet, or the name is one the listing leaves to
            // the host
  missing,  // no entry matches it in any letter case
  spelled,  // an entry matches it in another letter case: *spelling is the name so spelled
  exact,    // an entry of exactly that name
};

// The listing's answer for a name. Names the listing leaves to the host: those it would take
// apart (trailing dots and blanks, which it drops; a short name; a stream; wildcards), and every
// name of a directory that cannot be read or holds an entry the listing cannot fold. *unread is
// the directory's record while the directory is not read.
static listed lookup(const char* dosname, dirlisting** unread, std::string* spelling) {
  *unread = nullptr;
  const char* from = pastdrive(dosname);
  size_t at = lastpart(dosname);
  const char* base = dosname + at;
  size_t n = std::strlen(base);
  if (!n || base[n - 1] == '.' || base[n - 1] == ' ' || !plain(base, n)) return untold;
  // The directories' names the listing's key takes as the host would; a wildcard there or a ':'
  // past the drive the host refuses.
  for (const char* p = from; p < base; ++p)
    if (*p == ':' || *p == '*' || *p == '?') return untold;
  std::string key;
  if (!dirkey(dosname, at, &key)) return untold;
  dirlisting* l = &listings[key];
  if (!l->read && l->missed >= missesbefore) readlisting(key, l);
  if (!l->read) {
    *unread = l;
    return untold;
  }
  if (!l->answers) return untold;
  const char* entry = namematch(&l->names, base, n);
  if (!entry) return missing;
  if (std::memcmp(entry, base, n) == 0) return exact;
  spelling->assign(dosname, at);
  spelling->append(entry);
  return spelled;
}

// A query of a name found in a directory not yet read that took longer than this: the host
// searched the directory for the name in other letter cases, as for a missing one (under Wine
// an exact name takes some microseconds, a search of a directory worth reading milliseconds).
constexpr double SEARCHSECONDS = 0.001;

static double seconds() {
  static LARGE_INTEGER rate;
  if (!rate.QuadPart) QueryPerformanceFrequency(&rate);
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(rate.QuadPart);
}

void namemade(const char* dosname) {
  if (listings.empty()) return;
  const char* base = dosname + lastpart(dosname);
  size_t n = std::strlen(base);
  // The host drops blanks and dots at the end of a name it makes.
  while (n && (base[n - 1] == '.' || base[n - 1] == ' ')) --n;
  // A name with a '~' may be another file's short name, and the listings leave such names to
  // the host. One with a ':' past its drive is a stream of a file that it may have made.
  if (std::memchr(base, '~', n)) return;
  if (!n || std::strchr(pastdrive(dosname), ':') || !plain(base, n)) {
    listings.clear();
    return;
  }
  // One directory has many names (a junction, a drive substituted for it, its short name), each
  // with a listing of its own: the name goes into every listing, where it costs at most a query.
  for (auto& [key, l] : listings)
    if (l.answers) nameadd(&l.names, base, n);
}

// --- queries and file I/O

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
// The host's attributes of a file, and in *found the name that found it (as written, or as its
// entry spells it).
static bool attributes(const char* dosname, WIN32_FILE_ATTRIBUTE_DATA* out,
                       std::string* found = nullptr) {
  if (!*dosname || devicename(dosname) != notdevice) return false;
  dirlisting* unread;
  std::string spelling;
  switch (lookup(dosname, &unread, &spelling)) {
    case missing:
      return false;
    case spelled:
      // As the entry spells it, the host finds it without searching the directory. A removed
      // entry, which the listing may still hold, is asked for as written.
      if (GetFileAttributesExA(winname(spelling.c_str()).c_str(), GetFileExInfoStandard, out)) {
        if (found) *found = spelling;
        return true;
      }
      break;
    default:
      break;
  }
  double start = unread ? seconds() : 0;
  bool ok = GetFileAttributesExA(winname(dosname).c_str(), GetFileExInfoStandard, out) != 0;
  if (unread && (ok ? seconds() - start > SEARCHSECONDS : GetLastError() == ERROR_FILE_NOT_FOUND))
    ++unread->missed;
  if (ok && found) *found = dosname;
  return ok;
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
  std::string found;
  // A directory is no file to read, as a DOS open of one fails.
  if (!attributes(dosname, &a, &found) || (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return -1;
  // Raw bytes: OMF object files are binary, and text mode would stop at a Ctrl-Z.
  return _open(winname(found.c_str()).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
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

uint32_t filetime(const char* dosname) {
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
