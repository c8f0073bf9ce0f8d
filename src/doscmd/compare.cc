// The file comparisons. comp compares two files byte by byte and shows the first ten bytes that
// differ, then asks whether to compare more; fc compares text files line by line and shows each
// set of lines that differ between the lines that agree around it, or binary files byte by byte.
// Sections: reading and pairs, comp, fc.
#include "doscmd/compare.h"

#include <cstring>
#include <string>
#include <vector>

#include "doscmd/command.h"
#include "doscmd/filecmds.h"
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

// --- reading and pairs

// Reads the whole file into out; false when it cannot be opened or read (a missing file, a
// directory, a device).
static bool readwhole(const char* name, std::string* out) {
  out->clear();
  if (devicename(name) != notdevice) return false;
  int h = fileopen(name);
  if (h < 0) return false;
  char buf[8192];
  int r;
  while ((r = fileread(h, buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(r));
  fileclose(h);
  return r == 0;
}

// Compares one pair of files; returns its status.
typedef int (*pairfn)(const char* first, const char* second, const void* opts);

// The file the second name stands for beside a file of the first set, entry being that file's
// last component: the entry of that name in a directory, the name a pattern makes of it, else
// the second name itself.
static void secondfor(const char* entry, const char* second, char* out) {
  if (isdirectory(second)) {
    joinname(second, entry, out);
    return;
  }
  std::strcpy(out, second);
  if (!haswild(second)) return;
  const char* last = lastpart(second);
  char* made = new char[linemax];
  if (wildrename(entry, last, made, linemax) &&
      static_cast<size_t>(last - second) + std::strlen(made) < linemax)
    std::strcpy(out + (last - second), made);
  delete[] made;
}

// Compares every pair the two names stand for, with each, and returns the worst status. A
// pattern or a directory as the first name stands for each of its files (none matching is
// reported by missing); a plain first name is compared as it is, whether it exists or not.
static int forpairs(const char* first, const char* second, pairfn each, const void* opts,
                    void (*missing)(const char* name)) {
  char* b = new char[linemax];
  int status = comparesame;
  if (!haswild(first) && !isdirectory(first)) {
    secondfor(lastpart(first), second, b);
    status = each(first, b, opts);
    delete[] b;
    return status;
  }
  char* pattern = new char[linemax];
  char* a = new char[linemax];
  if (haswild(first))
    std::strcpy(pattern, first);
  else
    joinname(first, "*.*", pattern);
  matchset* m = new matchset;
  if (!matchfiles(pattern, m) || (keepkind(&m->list, false), m->list.count == 0)) {
    missing(first);
    status = comparetrouble;
  }
  for (int i = 0; i < m->list.count; ++i) {
    joinname(m->prefix, m->list.entries[i].name, a);
    secondfor(m->list.entries[i].name, second, b);
    int s = each(a, b, opts);
    if (s > status) status = s;
  }
  freelisting(&m->list);
  delete m;
  delete[] a;
  delete[] pattern;
  delete[] b;
  return status;
}

// The digits of a switch's number ("/LB50", "/N=5"): its value, or -1 when there are none or
// something else follows them.
static long number(const char* digits) {
  if (!*digits) return -1;
  long n = 0;
  for (const char* d = digits; *d; ++d) {
    if (*d < '0' || *d > '9') return -1;
    if (n < 100000000) n = n * 10 + (*d - '0');
  }
  return n;
}

// --- comp

struct compopts {
  bool decimal;  // /D: the bytes in decimal
  bool ascii;    // /A: the bytes as characters
  bool lines;    // /L: where by line number, not by offset
  bool nocase;   // /C: letters compare ignoring case
};

// A comparison stops after this many bytes that differ.
constexpr int MISMATCHES = 10;

static void compmissing(const char* name) {
  say("Can't find/open file: %s\n", name);
}

static void showbyte(const char* which, unsigned char c, const compopts* o) {
  say("%s = ", which);
  if (o->ascii) {
    char ch = static_cast<char>(c);
    sayraw(&ch, 1);
  } else if (o->decimal) {
    say("%u", c);
  } else {
    say("%02X", c);
  }
  say("\n");
}

static int comppair(const char* first, const char* second, const void* opts) {
  const compopts* o = static_cast<const compopts*>(opts);
  std::string a, b;
  if (!readwhole(first, &a)) {
    compmissing(first);
    return comparetrouble;
  }
  if (!readwhole(second, &b)) {
    compmissing(second);
    return comparetrouble;
  }
  say("Comparing %s and %s...\n", first, second);
  if (a.size() != b.size()) {
    say("Files are different sizes\n");
    return comparediffer;
  }
  int errors = 0;
  unsigned long line = 1;
  for (size_t i = 0; i < a.size() && errors < MISMATCHES; ++i) {
    char x = a[i], y = b[i];
    if (x != y && !(o->nocase && doslower(x) == doslower(y))) {
      if (o->lines)
        say("Compare error at LINE %lu\n", line);
      else
        say("Compare error at OFFSET %lX\n", static_cast<unsigned long>(i));
      showbyte("file1", static_cast<unsigned char>(x), o);
      showbyte("file2", static_cast<unsigned char>(y), o);
      if (++errors == MISMATCHES) say("%d Mismatches - ending compare\n", MISMATCHES);
    }
    if (x == '\n') ++line;
  }
  if (!errors) say("Files compare OK\n");
  return errors ? comparediffer : comparesame;
}

// Asks for a name until one is given: false at the end of input.
static bool askname(const char* question, char* out) {
  for (;;) {
    say("%s", question);
    int n = conreadline(out, linemax);
    // A terminal echoes the answer and its line end; piped input shows nothing by itself.
    if (!coninteractive()) say("\n");
    if (n < 0) return false;
    char* name = skipblanks(out);
    size_t len = std::strlen(name);
    while (len && (name[len - 1] == ' ' || name[len - 1] == '\t')) name[--len] = 0;
    if (len) {
      std::memmove(out, name, len + 1);
      return true;
    }
  }
}

int cmdcomp(char* args, batch* b) {
  compopts o{};
  char* words[64];
  int n = splitwords(args, words, 64);
  if (n < 0) {
    say("Too many parameters\n");
    return comparetrouble;
  }
  const char* names[2];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const char* w = words[i];
    if (w[0] == '/' && w[1] && !w[2]) {
      switch (doslower(w[1])) {
        case 'd':
          o.decimal = true;
          continue;
        case 'a':
          o.ascii = true;
          continue;
        case 'l':
          o.lines = true;
          continue;
        case 'c':
          o.nocase = true;
          continue;
      }
      say("Invalid switch - %s\n", w);
      return comparetrouble;
    }
    if (count == 2) {
      say("Too many parameters - %s\n", w);
      return comparetrouble;
    }
    names[count++] = w;
  }
  char* first = new char[linemax];
  char* second = new char[linemax];
  int status = comparesame;
  // The names not given are asked for; when they are done, whether there are more to compare,
  // until the answer is N (or the input ends).
  for (;;) {
    bool named = true;
    if (count > 0)
      std::strcpy(first, names[0]);
    else
      named = askname("Name of first file to compare: ", first);
    if (named && count > 1)
      std::strcpy(second, names[1]);
    else if (named)
      named = askname("Name of second file to compare: ", second);
    if (!named) {
      status = comparetrouble;
      break;
    }
    int s = forpairs(first, second, comppair, &o, compmissing);
    if (s > status) status = s;
    count = 0;
    say("\n");
    if (!confirm("Compare more files (Y/N) ?")) break;
  }
  delete[] first;
  delete[] second;
  return status;
}

// --- fc

struct fcopts {
  int mode;       // 'b' (/B) or 'l' (/L) when given, else 0: the first file's extension decides
  bool abbrev;    // /A: of each set of lines, the first and the last
  bool nocase;    // /C
  bool numbers;   // /N: lines shown with their numbers
  bool keeptabs;  // /T: tabs shown as they are, not spread to the next eighth column
  bool blanks;    // /W: runs of blanks and tabs compare as one blank, at the ends as none
  long buffer;    // /LBn: lines looked ahead for the files to agree again
  long resync;    // /nnnn: lines that must agree for the files to agree again
};

static void fcmissing(const char* name) {
  say("FC: cannot open %s - No such file or directory\n", name);
}

// Files of these extensions are compared byte by byte unless /L says otherwise.
static bool binaryname(const char* name) {
  const char* dot = std::strrchr(lastpart(name), '.');
  if (!dot) return false;
  for (const char* ext : {"exe", "com", "sys", "obj", "lib", "bin"})
    if (sameword(dot + 1, ext)) return true;
  return false;
}

static int binarydiff(const char* first, const char* second, const std::string& a,
                      const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  int status = comparesame;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    say("%08lX: %02X %02X\n", static_cast<unsigned long>(i), static_cast<unsigned char>(a[i]),
        static_cast<unsigned char>(b[i]));
    status = comparediffer;
  }
  if (a.size() != b.size()) {
    if (a.size() > b.size())
      say("FC: %s longer than %s\n", first, second);
    else
      say("FC: %s longer than %s\n", second, first);
    status = comparediffer;
  }
  return status;
}

// A text's lines: where each starts and how long it is, without its line end (LF, or CR LF). A
// Ctrl-Z ends the text; a last line without a line end is a line.
struct textlines {
  const char* text;
  std::vector<size_t> start, len;
};

static void splitlines(const std::string& s, textlines* t) {
  t->text = s.data();
  size_t end = s.size();
  size_t z = s.find('\x1a');
  if (z != std::string::npos) end = z;
  size_t p = 0;
  while (p < end) {
    size_t nl = s.find('\n', p);
    if (nl == std::string::npos || nl >= end) nl = end;
    size_t n = nl - p;
    if (nl < end && n && s[nl - 1] == '\r') --n;
    t->start.push_back(p);
    t->len.push_back(n);
    p = nl + 1;
  }
}

static bool blankchar(char c) {
  return c == ' ' || c == '\t';
}

// Whether line i of a and line j of b agree, as the switches say.
static bool sameline(const textlines& a, size_t i, const textlines& b, size_t j, const fcopts* o) {
  const char* p = a.text + a.start[i];
  const char* pe = p + a.len[i];
  const char* q = b.text + b.start[j];
  const char* qe = q + b.len[j];
  if (o->blanks) {
    while (p < pe && blankchar(*p)) ++p;
    while (pe > p && blankchar(pe[-1])) --pe;
    while (q < qe && blankchar(*q)) ++q;
    while (qe > q && blankchar(qe[-1])) --qe;
  }
  while (p < pe && q < qe) {
    if (o->blanks && blankchar(*p) && blankchar(*q)) {
      while (p < pe && blankchar(*p)) ++p;
      while (q < qe && blankchar(*q)) ++q;
      continue;
    }
    if (*p != *q && !(o->nocase && doslower(*p) == doslower(*q))) return false;
    ++p;
    ++q;
  }
  return p == pe && q == qe;
}

// Whether the files agree again at line x of a and line y of b: resync lines agree there, or
// the lines that agree run to the end of both.
static bool agreeat(const textlines& a, size_t x, const textlines& b, size_t y, const fcopts* o) {
  size_t na = a.start.size(), nb = b.start.size();
  for (long k = 0; k < o->resync; ++k, ++x, ++y) {
    if (x == na && y == nb) return true;
    if (x == na || y == nb || !sameline(a, x, b, y, o)) return false;
  }
  return true;
}

// Where the files agree again after they differ at line i of a and line j of b: the place that
// passes over the fewest lines of both, within the lines the buffer holds. False when there is
// none.
static bool findresync(const textlines& a, size_t i, const textlines& b, size_t j, const fcopts* o,
                       size_t* x, size_t* y) {
  size_t lb = static_cast<size_t>(o->buffer);
  // Up to the end of each file, and no further ahead than the buffer holds.
  size_t ax = a.start.size() - i, by = b.start.size() - j;
  if (ax > lb) ax = lb;
  if (by > lb) by = lb;
  for (size_t s = 1; s <= ax + by; ++s) {
    for (size_t dx = s > by ? s - by : 0; dx <= s && dx <= ax; ++dx) {
      if (agreeat(a, i + dx, b, j + (s - dx), o)) {
        *x = i + dx;
        *y = j + (s - dx);
        return true;
      }
    }
  }
  return false;
}

static void showline(const textlines& t, size_t i, const fcopts* o) {
  if (o->numbers) say("%5lu:  ", static_cast<unsigned long>(i + 1));
  const char* p = t.text + t.start[i];
  size_t n = t.len[i];
  if (o->keeptabs) {
    sayraw(p, n);
  } else {
    size_t col = 0;
    for (size_t k = 0; k < n; ++k) {
      if (p[k] == '\t') {
        size_t to = (col / 8 + 1) * 8;
        for (; col < to; ++col) say(" ");
      } else {
        sayraw(p + k, 1);
        ++col;
      }
    }
  }
  say("\n");
}

// One file's side of a set of differences: the line that agreed before it, the lines that
// differ, and the first line that agrees again.
static void showside(const char* name, const textlines& t, size_t from, size_t to,
                     const fcopts* o) {
  say("***** %s\n", name);
  if (o->abbrev && to - from > 2) {
    showline(t, from, o);
    say("...\n");
    showline(t, to - 1, o);
    return;
  }
  for (size_t i = from; i < to; ++i) showline(t, i, o);
}

static int textdiff(const char* first, const char* second, const std::string& as,
                    const std::string& bs, const fcopts* o) {
  textlines a, b;
  splitlines(as, &a);
  splitlines(bs, &b);
  size_t na = a.start.size(), nb = b.start.size();
  size_t i = 0, j = 0;
  int status = comparesame;
  while (i < na || j < nb) {
    if (i < na && j < nb && sameline(a, i, b, j, o)) {
      ++i;
      ++j;
      continue;
    }
    size_t x, y;
    if (!findresync(a, i, b, j, o, &x, &y)) {
      say("Resync failed.  Files are too different.\n");
      return comparediffer;
    }
    showside(first, a, i ? i - 1 : 0, x < na ? x + 1 : na, o);
    showside(second, b, j ? j - 1 : 0, y < nb ? y + 1 : nb, o);
    say("*****\n\n");
    status = comparediffer;
    i = x;
    j = y;
  }
  return status;
}

static int fcpair(const char* first, const char* second, const void* opts) {
  const fcopts* o = static_cast<const fcopts*>(opts);
  std::string a, b;
  if (!readwhole(first, &a)) {
    fcmissing(first);
    return comparetrouble;
  }
  if (!readwhole(second, &b)) {
    fcmissing(second);
    return comparetrouble;
  }
  say("Comparing files %s and %s\n", first, second);
  bool binary = o->mode ? o->mode == 'b' : binaryname(first);
  int status = binary ? binarydiff(first, second, a, b) : textdiff(first, second, a, b, o);
  if (status == comparesame) say("FC: no differences encountered\n\n");
  // A text comparison ends each set of differences with a blank line of its own.
  else if (binary)
    say("\n");
  return status;
}

// Takes the switch w into o; false when it is none of fc's.
static bool fcswitch(const char* w, fcopts* o) {
  const char* s = w + 1;
  if (number(s) > 0) {
    o->resync = number(s);
    return true;
  }
  if (doslower(s[0]) == 'l' && doslower(s[1]) == 'b' && number(s + 2) > 0) {
    o->buffer = number(s + 2);
    return true;
  }
  if (!s[0] || s[1]) return false;
  switch (doslower(s[0])) {
    case 'a':
      o->abbrev = true;
      return true;
    case 'b':
    case 'l':
      o->mode = doslower(s[0]);
      return true;
    case 'c':
      o->nocase = true;
      return true;
    case 'n':
      o->numbers = true;
      return true;
    case 't':
      o->keeptabs = true;
      return true;
    case 'w':
      o->blanks = true;
      return true;
  }
  return false;
}

int cmdfc(char* args, batch* b) {
  fcopts o{};
  o.buffer = 100;
  o.resync = 2;
  char* words[64];
  int n = splitwords(args, words, 64);
  if (n < 0) {
    say("FC: Too many parameters\n");
    return comparetrouble;
  }
  const char* names[2];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const char* w = words[i];
    // A word after the switch character that is none of the switches is a host path, unless it
    // is a single letter.
    if (w[0] == '/' && fcswitch(w, &o)) continue;
    if (w[0] == '/' && w[1] && !w[2]) {
      say("FC: Invalid switch - %s\n", w);
      return comparetrouble;
    }
    if (count == 2) {
      say("FC: Too many parameters - %s\n", w);
      return comparetrouble;
    }
    names[count++] = w;
  }
  if (count < 2) {
    say("FC: Insufficient number of file specifications\n");
    return comparetrouble;
  }
  return forpairs(names[0], names[1], fcpair, &o, fcmissing);
}

}  // namespace doscmd
