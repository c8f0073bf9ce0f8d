// The object-file dependency check: reads the dependency comments a compiler leaves in an object
// file and compares each recorded file's date and time with the file on disk. A host object file
// holds no such records; the compiler stand-ins write them beside it, in BASE.dep.
#include "engine/autodep.h"

#include <string>

#include "engine/times.h"
#include "platform/files.h"

namespace dosmake {

namespace {

constexpr int THEADR = 0x80;              // translator header: every object file starts with one
constexpr int COMENT = 0x88;              // comment record
constexpr int DEPCLASS = 0xe9;            // comment class of a dependency entry
constexpr int CONTENTS = RECBUFSIZE - 3;  // record contents the buffer holds behind the header
constexpr int HEADERNAMESIZE = 80;  // a translator header's name: up to 79 characters and its zero
// The records of a BASE.dep name host paths, which run longer: a buffer takes any name a record
// can announce (flags, class, time, date, length, 255 bytes of name, checksum).
constexpr int DEPCONTENTS = 7 + 255 + 1;
constexpr int DEPNAMESIZE = 256;

// Reads n bytes, taking as many reads as the host needs; false when fewer are there.
bool readall(int handle, unsigned char* buf, unsigned n) {
  while (n > 0) {
    int got = fileread(handle, buf, n);
    if (got <= 0) return false;
    buf += got;
    n -= got;
  }
  return true;
}

unsigned word(const unsigned char* p) {
  return p[0] | p[1] << 8;
}

// What one dependency entry says about the object file.
enum class entry { same, changed, unusable };

// Judges the dependency entry in buf (a class 0xE9 comment that is not the end marker), whose
// name may hold up to namesize - 1 characters.
entry checkentry(const unsigned char* buf, unsigned namesize) {
  unsigned length = word(buf + 1);
  const unsigned char* contents = buf + 3;
  // Flags, class, time, date and the name's length come before the name, the checksum after
  // it. The checksum is never examined, so a record that lacks it still holds its entry; one
  // too short for the name it announces is damaged and tells nothing.
  if (length < 7) return entry::unusable;
  unsigned n = contents[6];
  if (length < 7 + n) return entry::unusable;
  // A name that does not fit the name buffer cannot be looked up, so whether that file changed
  // is unknown; the object file is rebuilt rather than trusted. Such a name may also run past
  // the part of a long record that was read into buf.
  if (n > namesize - 1) return entry::changed;
  char name[DEPNAMESIZE];
  for (unsigned i = 0; i < n; i++) name[i] = static_cast<char>(contents[7 + i]);
  name[n] = 0;
  uint32_t recorded = word(contents + 4) << 16 | word(contents + 2);
  uint32_t age = fileage(name);
  // A file gone since the compile is a change even against a recorded time of all zeros.
  if (age == 0) return entry::changed;
  if (age == recorded) return entry::same;
  // The compiler recorded the time as the clock showed it; in summer time that is not the
  // standard time the make packs.
  return filelocaltime(name) == recorded ? entry::same : entry::changed;
}

// Reads the next record into buf, which holds room bytes of contents behind the header.
int readsome(int handle, unsigned char* buf, unsigned room) {
  if (!readall(handle, buf, 3)) return 0;
  int type = buf[0];
  if (type != THEADR && type != COMENT) return 0;
  unsigned length = word(buf + 1);
  if (length <= room) {
    if (!readall(handle, buf + 3, length)) return 0;
  } else {
    // Only the start of a long record can matter; the rest is passed over unread.
    if (!readall(handle, buf + 3, room) || !fileskip(handle, length - room)) return 0;
  }
  return type;
}

// Judges the records of an open file that starts with a translator header (*header tells
// whether it does).
uint32_t scan(int handle, unsigned char* buf, unsigned room, unsigned namesize, bool* header) {
  *header = readsome(handle, buf, room) == THEADR;
  if (!*header) return 0;
  while (readsome(handle, buf, room) == COMENT) {
    // A comment too short to hold a class byte is of no class the check knows.
    if (word(buf + 1) < 2 || buf[4] != DEPCLASS) continue;
    // The end marker is told by the low byte of its length alone.
    if (buf[1] == 3) break;
    entry e = checkentry(buf, namesize);
    if (e == entry::same) continue;
    return e == entry::changed ? TIMEREBUILD : 0;
  }
  return 0;
}

// The records a compiler stand-in wrote for a host object file: BASE.dep beside it, read as the
// object file's own records are.
uint32_t hostrecords(const char* objname) {
  std::string name = objname;
  size_t dot = name.find_last_of(".\\/:");
  if (dot == std::string::npos || name[dot] != '.') return 0;
  name.replace(dot + 1, std::string::npos, "dep");
  int handle = fileopen(name.c_str());
  if (handle < 0) return 0;
  unsigned char buf[3 + DEPCONTENTS];
  bool header;
  uint32_t result = scan(handle, buf, DEPCONTENTS, DEPNAMESIZE, &header);
  fileclose(handle);
  return result;
}

}  // namespace

int readrecord(int handle, unsigned char* buf) {
  return readsome(handle, buf, CONTENTS);
}

uint32_t autodepend(const char* objname) {
  int handle = fileopen(objname);
  if (handle < 0) return 0;
  unsigned char buf[RECBUFSIZE];
  bool header;
  uint32_t result = scan(handle, buf, CONTENTS, HEADERNAMESIZE, &header);
  fileclose(handle);
  // An object file of the DOS kind speaks for itself, whatever lies beside it.
  if (header) return result;
  return hostrecords(objname);
}

}  // namespace dosmake
