// The built-in commands on files and directories.
// Sections: name expansion, cd, md and rd, copy, del, dir, ren, type.
#include "doscmd/filecmds.h"

#include <cstring>

#include "doscmd/out.h"
#include "doscmd/words.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/dosname.h"
#include "platform/files.h"
#include "platform/launch.h"

namespace doscmd {

// The host's services.
using namespace dosmake;

// --- name expansion

const char* lastpart(const char* name) {
  const char* last = name;
  for (const char* p = name; *p; ++p)
    if (isdossep(*p)) last = p + 1;
  return last;
}

void joinname(const char* a, const char* b, char* out) {
  size_t n = std::strlen(a);
  if (n + std::strlen(b) + 2 > linemax) {
    out[0] = 0;
    return;
  }
  std::strcpy(out, a);
  if (n && !isdossep(a[n - 1]) && a[n - 1] != ':') std::strcat(out, "\\");
  std::strcat(out, b);
}

bool matchfiles(const char* name, matchset* m) {
  const char* last = lastpart(name);
  size_t n = static_cast<size_t>(last - name);
  std::memcpy(m->prefix, name, n);
  m->prefix[n] = 0;
  if (haswild(last)) return listdir(m->prefix, last, &m->list) && m->list.count > 0;
  return statentry(name, &m->list);
}

void keepkind(doslisting* l, bool dirs) {
  int n = 0;
  for (int i = 0; i < l->count; ++i) {
    if (l->entries[i].isdir == dirs)
      l->entries[n++] = l->entries[i];
    else
      delete[] l->entries[i].name;
  }
  l->count = n;
}

// The bit of a switch letter in the set operands fills.
static unsigned switchbit(char letter) {
  return 1u << (letter - 'a');
}

// Splits the arguments into words, leaving out the switches, which must all be among allowed
// (letters, in either case). The switches given (not those turned off with '-') go into *seen as
// a set of bits, so a switch given again changes nothing. The switches whose letters are in kept
// stay among the words, where their place counts. Returns the count of words, or -1 after the
// message for a switch that is not allowed or for too many words.
static int operands(char* args, char** words, int max, const char* allowed, unsigned* seen,
                    const char* kept = "") {
  char* all[64];
  int n = splitwords(args, all, 64);
  if (n < 0) {
    fail("Too many parameters");
    return -1;
  }
  int count = 0;
  if (seen) *seen = 0;
  for (int i = 0; i < n; ++i) {
    if (isswitch(all[i])) {
      char letter = all[i][std::strlen(all[i]) - 1] | 0x20;
      if (letter < 'a' || letter > 'z' || !std::strchr(allowed, letter)) {
        say("Invalid switch - %s\n", all[i]);
        return -1;
      }
      if (seen && all[i][1] != '-') *seen |= switchbit(letter);
      if (all[i][1] == '-' || !std::strchr(kept, letter)) continue;
    }
    if (count == max) {
      say("Too many parameters - %s\n", all[i]);
      return -1;
    }
    words[count++] = all[i];
  }
  return count;
}

// --- cd, md and rd

int cmdcd(char* args, batch* b) {
  char* words[1];
  int n = operands(args, words, 1, "", nullptr);
  if (n < 0) return 1;
  if (n == 0) {
    char dir[linemax];
    if (!currentdir(dir, sizeof dir)) return fail("Invalid directory");
    say("%s\n", dir);
    return 0;
  }
  return changedir(words[0]) ? 0 : fail("Invalid directory");
}

int cmdmd(char* args, batch* b) {
  char* words[1];
  int n = operands(args, words, 1, "", nullptr);
  if (n < 0) return 1;
  if (n == 0) return fail("Required parameter missing");
  return makedir(words[0]) ? 0 : fail("Unable to create directory");
}

int cmdrd(char* args, batch* b) {
  char* words[1];
  int n = operands(args, words, 1, "", nullptr);
  if (n < 0) return 1;
  if (n == 0) return fail("Required parameter missing");
  return removedir(words[0]) ? 0 : fail("Invalid path, not directory, or directory not empty");
}

// --- copy

// The sources of a copy, split at '+': "a.c+b.c" and "a.c + b.c" both give a.c and b.c. Each
// name has the mode a /a (text) or /b (binary) gave it, or 0 where none did.
struct copyargs {
  char* sources[32];
  char srcmode[32];
  int nsources;
  char* dest;  // null when none was given
  char destmode;
};

static bool parsecopy(char* args, copyargs* c) {
  char* words[64];
  int n = operands(args, words, 64, "abvy", nullptr, "ab");
  if (n < 0) return false;
  c->nsources = 0;
  c->dest = nullptr;
  c->destmode = 0;
  bool joining = false;  // the last word ended in '+' or a lone '+' came
  int operand = 0;
  char mode = 0;         // the mode of the last /a or /b
  char* last = nullptr;  // the mode of the name just read
  for (int i = 0; i < n; ++i) {
    char* w = words[i];
    if (isswitch(w)) {
      // /a or /b holds for the name before it and every name after it, up to the next.
      mode = static_cast<char>(w[1] | 0x20);
      if (last) *last = mode;
      last = nullptr;
      continue;
    }
    // A word with a '+' anywhere is a source, as is the word after a '+'.
    bool continues = joining || std::strchr(w, '+');
    if (!continues && c->nsources > 0) {
      ++operand;
      if (operand > 1) {
        say("Too many parameters - %s\n", w);
        return false;
      }
      c->dest = w;
      c->destmode = mode;
      last = &c->destmode;
      continue;
    }
    joining = false;
    for (char* part = w; part;) {
      char* plus = std::strchr(part, '+');
      if (plus) *plus = 0;
      if (*part) {
        if (c->nsources == 32) {
          fail("Too many parameters");
          return false;
        }
        c->srcmode[c->nsources] = mode;
        last = &c->srcmode[c->nsources];
        c->sources[c->nsources++] = part;
      }
      if (plus && !plus[1]) joining = true;
      part = plus ? plus + 1 : nullptr;
    }
  }
  if (c->nsources == 0) {
    fail("Required parameter missing");
    return false;
  }
  return true;
}

// The sources named by one source word: a directory stands for all its files.
static bool copysources(const char* src, matchset* m, char* pattern) {
  if (!haswild(src) && isdirectory(src))
    joinname(src, "*.*", pattern);
  else
    std::strcpy(pattern, src);
  if (!matchfiles(pattern, m)) return false;
  keepkind(&m->list, false);
  return m->list.count > 0;
}

// The message for a copy into dest that failed; a destination that could not be written whole
// is removed, as a partial file is no copy, unless it was a source kept.
static int copyfailed(copyresult r, const char* dest, bool kept = false) {
  if (r != copynospace) return fail("File creation error");
  if (!kept && devicename(dest) == notdevice) fileremove(dest);
  return fail("Insufficient disk space");
}

static int copied(int n, int status) {
  say("%9d file(s) copied\n", n);
  return status;
}

// copy a+b c, or copy *.txt all.txt: the sources one after the other into one file. The copy is
// a text copy unless /b says otherwise: each source ends at its first Ctrl-Z and the
// destination ends with one.
static int concat(copyargs* c, bool listnames) {
  char dest[linemax];
  bool appending = false;
  bool kept = false;  // the destination is the first source, its bytes the start of the copy
  int found = 0;
  int status = 0;
  matchset* m = new matchset;
  char* pattern = new char[linemax];
  char* src = new char[linemax];
  dest[0] = 0;
  for (int s = 0; s < c->nsources && status == 0; ++s) {
    if (!copysources(c->sources[s], m, pattern)) {
      freelisting(&m->list);
      continue;  // a part that names nothing is passed over
    }
    for (int i = 0; i < m->list.count; ++i) {
      joinname(m->prefix, m->list.entries[i].name, src);
      if (!dest[0]) {
        // The first source fixes the destination: the named file, a file of the first source's
        // name in the named directory, or (no destination) the first source itself.
        if (!c->dest)
          std::strcpy(dest, src);
        else if (isdirectory(c->dest))
          joinname(c->dest, m->list.entries[i].name, dest);
        else
          std::strcpy(dest, c->dest);
      }
      if (listnames) say("%s\n", src);
      ++found;
      bool text = c->srcmode[s] != 'b';
      if (samefile(src, dest)) {
        // copy a+b: a is the destination and keeps its bytes, as text up to its Ctrl-Z; a later
        // source that is the destination has been overwritten already.
        if (found > 1)
          say("Content of destination lost before copy\n");
        else if (text)
          cuttext(dest);
        kept = found == 1;
        appending = true;
        continue;
      }
      copyresult r = copyfile(src, dest, (text ? copytext : 0) | (appending ? copyappend : 0));
      if (r != copyok) {
        status = copyfailed(r, dest, kept);
        break;
      }
      appending = true;
    }
    freelisting(&m->list);
  }
  if (status == 0 && appending && c->destmode != 'b') {
    copyresult r = endtext(dest);
    if (r != copyok) status = copyfailed(r, dest, kept);
  }
  delete m;
  delete[] pattern;
  delete[] src;
  if (found == 0) {
    say("File not found - %s\n", c->sources[0]);
    return copied(0, 1);
  }
  return copied(status ? 0 : 1, status);
}

// copy con file: what is typed (or piped) becomes the file. The console gives text, up to a
// Ctrl-Z, and the file ends with one, unless /b says otherwise. Any other device is copied as
// it gives its bytes.
static int copydevice(const copyargs& c, devkind srcdev) {
  if (!c.dest) return fail("Required parameter missing");
  bool text = srcdev == condevice && c.srcmode[0] != 'b';
  copyresult r = copyfile(c.sources[0], c.dest, text ? copytext : 0);
  if (r == copyok && text && c.destmode != 'b') r = endtext(c.dest);
  if (r != copyok) return copied(0, copyfailed(r, c.dest));
  return copied(1, 0);
}

// The name in dest (linemax bytes) that the source file name is copied to: the same name in
// the current directory without a destination, in the destination directory, renamed by a
// destination pattern, or the destination itself.
static void copydest(const copyargs& c, bool destdir, bool destwild, const char* name, char* dest) {
  if (!c.dest) {
    std::strcpy(dest, name);
  } else if (destdir) {
    joinname(c.dest, name, dest);
  } else if (destwild) {
    // copy *.c *.bak: the destination pattern renames each source.
    const char* last = lastpart(c.dest);
    size_t n = static_cast<size_t>(last - c.dest);
    char dir[linemax], newname[linemax];
    std::memcpy(dir, c.dest, n);
    dir[n] = 0;
    if (!wildrename(name, last, newname, sizeof newname)) newname[0] = 0;
    joinname(dir, newname, dest);
  } else {
    std::strcpy(dest, c.dest);
  }
}

int cmdcopy(char* args, batch* b) {
  copyargs c;
  if (!parsecopy(args, &c)) return 1;
  // A directory as the source stands for all its files, as a pattern does.
  bool wild = haswild(c.sources[0]) || isdirectory(c.sources[0]);
  bool destdir = c.dest && isdirectory(c.dest);
  bool destwild = c.dest && haswild(c.dest);
  if (c.nsources > 1) return concat(&c, true);
  if (wild && c.dest && !destdir && !destwild && devicename(c.dest) == notdevice)
    return concat(&c, true);

  devkind srcdev = devicename(c.sources[0]);
  if (srcdev != notdevice) return copydevice(c, srcdev);
  matchset* m = new matchset;
  char* pattern = new char[linemax];
  char* src = new char[linemax];
  char* dest = new char[linemax];
  int count = 0, status = 0;
  if (!copysources(c.sources[0], m, pattern)) {
    say("File not found - %s\n", c.sources[0]);
    status = 1;
  } else {
    bool listnames = wild;
    for (int i = 0; i < m->list.count; ++i) {
      const char* name = m->list.entries[i].name;
      joinname(m->prefix, name, src);
      if (listnames) say("%s\n", src);
      copydest(c, destdir, destwild, name, dest);
      if (samefile(src, dest)) {
        status = fail("File cannot be copied onto itself");
        continue;
      }
      // A copy of one file is binary unless /a makes it text.
      copyresult r = copyfile(src, dest, c.srcmode[0] == 'a' ? copytext : 0);
      if (r == copyok && c.destmode == 'a') r = endtext(dest);
      if (r == copynospace) {
        status = copyfailed(r, dest);
        break;  // a full disk takes no more files
      }
      if (r != copyok) {
        status = copyfailed(r, dest);
        continue;
      }
      // A copy keeps the date and time of its source, as the DOS file system does.
      if (devicename(dest) == notdevice) copytime(src, dest);
      ++count;
    }
  }
  freelisting(&m->list);
  delete m;
  delete[] pattern;
  delete[] src;
  delete[] dest;
  return copied(count, status);
}

// --- del

bool confirm(const char* question) {
  char answer[linemax];
  for (;;) {
    say("%s", question);
    int n = conreadline(answer, sizeof answer);
    // A terminal echoes the answer and its line end; piped input shows nothing by itself.
    if (!coninteractive()) say("\n");
    if (n < 0) return false;
    char* a = skipblanks(answer);
    if ((*a | 0x20) == 'y') return true;
    if ((*a | 0x20) == 'n') return false;
  }
}

// Whether one field of a pattern, spread over the field's width as the DOS file system does,
// is '?' throughout: any '?'s and then a '*', or at least width '?'s.
static bool anyfield(const char* field, size_t len, size_t width) {
  size_t i = 0;
  while (i < len && field[i] == '?') ++i;
  if (i < len) return field[i] == '*';
  return len >= width;
}

// Whether the pattern takes every file of its directory: both fields of the 8.3 name are '?'
// throughout, as in "*.*", "*.???" and "????????.???".
static bool allfiles(const char* pattern) {
  const char* last = lastpart(pattern);
  const char* dot = std::strrchr(last, '.');
  if (!dot) return false;
  return anyfield(last, static_cast<size_t>(dot - last), 8) &&
         anyfield(dot + 1, std::strlen(dot + 1), 3);
}

int cmddel(char* args, batch* b) {
  char* words[1];
  unsigned seen;
  int n = operands(args, words, 1, "p", &seen);
  if (n < 0) return 1;
  if (n == 0) return fail("Required parameter missing");
  bool ask = (seen & switchbit('p')) != 0;
  // A device is no file: its name is in every directory, and nothing of it can be deleted.
  if (devicename(words[0]) != notdevice) return fail("Access denied");
  char pattern[linemax];
  // A directory stands for all its files.
  if (!haswild(words[0]) && isdirectory(words[0]))
    joinname(words[0], "*.*", pattern);
  else
    std::strcpy(pattern, words[0]);
  if (!ask && allfiles(pattern)) {
    // The warning once; an unclear answer asks the question again.
    say("All files in directory will be deleted!\n");
    if (!confirm("Are you sure (Y/N)?")) return 0;
  }
  matchset* m = new matchset;
  int status = 0;
  if (!matchfiles(pattern, m) || (keepkind(&m->list, false), m->list.count == 0)) {
    status = fail("File not found");
  } else {
    for (int i = 0; i < m->list.count; ++i) {
      char name[linemax];
      joinname(m->prefix, m->list.entries[i].name, name);
      // A host file named like a device is the device to every other command: it stays.
      if (devicename(name) != notdevice) {
        status = fail("Access denied");
        continue;
      }
      if (ask) {
        char question[linemax + 32];
        std::strcpy(question, name);
        std::strcat(question, ",    Delete (Y/N)?");
        if (!confirm(question)) continue;
      }
      if (!fileremove(name)) status = fail("Access denied");
    }
  }
  freelisting(&m->list);
  delete m;
  return status;
}

// --- dir

// n with a comma between each group of three digits: 1234567 gives "1,234,567".
static void commas(long long n, char* out) {
  char digits[32];
  int len = 0;
  if (n < 0) n = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  int o = 0;
  for (int i = len - 1; i >= 0; --i) {
    out[o++] = digits[i];
    if (i && i % 3 == 0) out[o++] = ',';
  }
  out[o] = 0;
}

// The date and time columns of a packed DOS time: "09-09-01   1:46a".
static void showtime(uint32_t t) {
  unsigned date = t >> 16, time = t & 0xFFFF;
  unsigned year = (date >> 9) + 1980, month = (date >> 5) & 15, day = date & 31;
  unsigned hour = time >> 11, minute = (time >> 5) & 63;
  unsigned h12 = hour % 12 ? hour % 12 : 12;
  say("%02u-%02u-%02u  %2u:%02u%c", month, day, year % 100, h12, minute, hour < 12 ? 'a' : 'p');
}

// The name column: base and extension in the 8 and 3 columns of the DOS layout when the name
// fits them, else the whole name and a blank.
static void showname(const char* name) {
  const char* dot = std::strrchr(name, '.');
  size_t base = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  size_t ext = dot ? std::strlen(dot + 1) : 0;
  if (base >= 1 && base <= 8 && ext <= 3)
    say("%-8.*s %-3s", static_cast<int>(base), name, dot ? dot + 1 : "");
  else
    say("%-12s", name);
  if (base == 0 || base > 8 || ext > 3) say(" ");
}

// The pattern that dir lists for its argument arg: every file of a directory named, or the
// name as written, with ".*" after a name without an extension.
static void dirpattern(const char* arg, char* pattern) {
  if (!*arg || (!haswild(arg) && isdirectory(arg))) {
    joinname(arg, "*.*", pattern);
    return;
  }
  std::strcpy(pattern, arg);
  // "dir readme" lists readme.*, as a name without an extension stands for any extension.
  if (!std::strchr(lastpart(pattern), '.') && std::strlen(pattern) + 3 < linemax)
    std::strcat(pattern, ".*");
}

// Writes entry e of a wide listing in the cells from *col on. Five cells of 16 columns a line,
// each name followed by at least one blank: a name too long for its cell takes as many cells
// as it needs, on a new line when they do not fit.
static void widecell(const dosentry& e, int* col) {
  char cell[linemax];
  std::strcpy(cell, e.isdir ? "[" : "");
  std::strcat(cell, e.name);
  if (e.isdir) std::strcat(cell, "]");
  int cells = static_cast<int>((std::strlen(cell) + 16) / 16);
  if (*col && *col + cells > 5) {
    say("\n");
    *col = 0;
  }
  say("%-*s ", cells * 16 - 1, cell);
  *col += cells;
  if (*col >= 5) {
    say("\n");
    *col = 0;
  }
}

// Writes the line of entry e in the long listing: its name, its size or <DIR>, its time.
static void longline(const dosentry& e) {
  char size[32];
  showname(e.name);
  if (e.isdir) {
    say(" %-13s ", "<DIR>");
  } else {
    commas(e.size, size);
    say(" %13s ", size);
  }
  showtime(e.time);
  say("\n");
}

int cmddir(char* args, batch* b) {
  char* words[1];
  unsigned seen;
  int n = operands(args, words, 1, "bpw", &seen);
  if (n < 0) return 1;
  bool bare = (seen & switchbit('b')) != 0;
  bool wide = !bare && (seen & switchbit('w')) != 0;
  char pattern[linemax];
  dirpattern(n ? words[0] : "", pattern);
  matchset* m = new matchset;
  bool any = matchfiles(pattern, m);
  char dir[linemax];
  if (!bare) {
    if (!fulldir(m->prefix, dir, sizeof dir)) std::strcpy(dir, m->prefix);
    say("\n Directory of %s\n\n", dir);
  }
  if (!any) {
    freelisting(&m->list);
    delete m;
    return fail("File not found");
  }
  long long bytes = 0;
  int col = 0;
  for (int i = 0; i < m->list.count; ++i) {
    const dosentry& e = m->list.entries[i];
    bytes += e.size;
    if (bare)
      say("%s\n", e.name);
    else if (wide)
      widecell(e, &col);
    else
      longline(e);
  }
  if (!bare) {
    if (col) say("\n");
    char total[32], free[32];
    commas(bytes, total);
    say("%9d file(s) %14s bytes\n", m->list.count, total);
    long long avail = diskfree(m->prefix);
    commas(avail, free);
    say("%32s bytes free\n", free);
  }
  freelisting(&m->list);
  delete m;
  return 0;
}

// --- ren

int cmdren(char* args, batch* b) {
  char* words[2];
  int n = operands(args, words, 2, "", nullptr);
  if (n < 0) return 1;
  if (n < 2) return fail("Required parameter missing");
  // The new name is a name in the same directory, never a path.
  if (lastpart(words[1]) != words[1]) return fail("Invalid parameter");
  matchset* m = new matchset;
  int status = 0;
  if (!matchfiles(words[0], m) || (keepkind(&m->list, false), m->list.count == 0)) {
    status = fail("Duplicate file name or file not found");
  } else {
    for (int i = 0; i < m->list.count; ++i) {
      char from[linemax], to[linemax];
      joinname(m->prefix, m->list.entries[i].name, from);
      // A name must have a base: ".x" names no file.
      if (!wildrename(m->list.entries[i].name, words[1], to, sizeof to) || !to[0] || to[0] == '.' ||
          !renamefile(from, to))
        status = fail("Duplicate file name or file not found");
    }
  }
  freelisting(&m->list);
  delete m;
  return status;
}

// --- type

int cmdtype(char* args, batch* b) {
  char* words[1];
  int n = operands(args, words, 1, "", nullptr);
  if (n < 0) return 1;
  if (n == 0) return fail("Required parameter missing");
  if (haswild(words[0])) return fail("Invalid filename or file not found");
  if (isdirectory(words[0])) return fail("Access denied");
  // A device: CON types what comes on standard input, NUL nothing.
  if (devicename(words[0]) != notdevice) return copyfile(words[0], "con", 0) == copyok ? 0 : 1;
  int h = fileopen(words[0]);
  if (h < 0) {
    say("File not found - %s\n", words[0]);
    return 1;
  }
  // The bytes as they are: a text file already holds its own line ends. A Ctrl-Z, the DOS
  // end-of-file mark, ends the text.
  char buf[8192];
  int r;
  while ((r = fileread(h, buf, sizeof buf)) > 0) {
    if (const void* eof = std::memchr(buf, 0x1A, static_cast<size_t>(r))) {
      sayraw(buf, static_cast<unsigned long>(static_cast<const char*>(eof) - buf));
      break;
    }
    sayraw(buf, static_cast<unsigned long>(r));
  }
  fileclose(h);
  return 0;
}

}  // namespace doscmd
