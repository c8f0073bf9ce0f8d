// Path components: splitpath and mergepath with the fixed part lengths.
#include "base/path.h"

#include <cstring>
#include <initializer_list>

namespace dosmake {

static const int MAXNAME = 80;            // characters of a file name that are considered
static const int MAXLONG = LONGSIZE - 1;  // the same for a long name

// The largest part each destination takes.
struct partlimits {
  int name, drive, dir, base, ext;
};
static const partlimits CUT = {MAXNAME, DRIVESIZE - 1, DIRSIZE - 1, BASESIZE - 1, EXTSIZE - 1};
static const partlimits WHOLE = {MAXLONG, MAXLONG, MAXLONG, MAXLONG, MAXLONG};

// Copies at most max characters of [from, from + len) into dest, when dest is given.
static void setpart(char* dest, const char* from, int len, int max) {
  if (!dest) return;
  if (len > max) len = max;
  if (len < 0) len = 0;
  std::memcpy(dest, from, static_cast<size_t>(len));
  dest[len] = 0;
}

static void split(const partlimits& cut, const char* name, char* drive, char* dir, char* base,
                  char* ext) {
  for (char* d : {drive, dir, base, ext})
    if (d) *d = 0;
  while (*name == ' ') ++name;
  char buf[MAXLONG + 1];
  int len = static_cast<int>(strnlen(name, static_cast<size_t>(cut.name)));
  std::memcpy(buf, name, static_cast<size_t>(len));
  buf[len] = 0;

  // The last component, scanned from the right: its rightmost '.' starts the extension.
  int end = len;  // the base name ends here once the extension is cut off
  bool hasext = false;
  int i = len - 1;
  for (; i >= 0; --i) {
    char c = buf[i];
    if (c == '.' && !hasext) {
      hasext = true;
      setpart(ext, buf + i, len - i, cut.ext);
      end = i;
    } else if (c == '/' || c == '\\' || c == ':') {
      break;
    }
  }
  setpart(base, buf + i + 1, end - (i + 1), cut.base);
  if (i < 0) return;

  int sep = -1;  // the last separator, which ends the directory
  if (buf[i] != ':') {
    sep = i;
    for (--i; i >= 0 && buf[i] != ':'; --i) {
    }
    setpart(dir, buf + i + 1, sep - i, cut.dir);
  }
  if (i >= 0) setpart(drive, buf, i + 1, cut.drive);
}

void splitpath(const char* name, char* drive, char* dir, char* base, char* ext) {
  split(CUT, name, drive, dir, base, ext);
}

void splitlong(const char* name, char* drive, char* dir, char* base, char* ext) {
  split(WHOLE, name, drive, dir, base, ext);
}

void mergepath(char* dest, const char* drive, const char* dir, const char* base, const char* ext) {
  char* p = dest;
  if (drive && *drive) {
    *p++ = drive[0];
    *p++ = ':';
  }
  if (dir && *dir) {
    size_t n = std::strlen(dir);
    std::memcpy(p, dir, n);
    p += n;
    if (dir[n - 1] != '\\' && dir[n - 1] != '/') *p++ = '\\';
  }
  if (base) {
    size_t n = std::strlen(base);
    std::memcpy(p, base, n);
    p += n;
  }
  if (ext) {
    size_t n = std::strlen(ext);
    std::memcpy(p, ext, n);
    p += n;
  }
  *p = 0;
}

}  // namespace dosmake
