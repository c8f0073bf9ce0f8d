// The words a host program receives on a POSIX host, whose names are case-sensitive and use '/'.
#include <cstring>

#include "platform/argmap.h"
#include "platform/dosfs.h"
#include "platform/files.h"
#include "platform/host.h"

namespace dosmake {

namespace {

constexpr unsigned HOSTPATHSIZE = 4096;

// Where the path part of the word starts: "-Iinc" gives "inc", "--include=a\b.h" gives "a\b.h",
// "@objs.rsp" gives "objs.rsp". *strict tells that the part is a candidate only when it holds a
// '\': the text after '=' of an option word, and the text after "-X" for every letter X but those
// that take a file or directory in the compilers' syntax (include and library directories,
// output and program files), so that -DDEBUG, -Wall and -lm stay whatever exists.
const char* pathpart(const char* word, bool* strict) {
  *strict = false;
  if (word[0] == '-') {
    *strict = true;
    if (const char* eq = std::strchr(word, '=')) return eq + 1;
    if (!word[1]) return word + 1;
    *strict = !std::strchr("ILoe", word[1]);
    return word + 2;
  }
  if (word[0] == '@') return word + 1;
  return word;
}

bool hasdrive(const char* s) {
  char c = static_cast<char>(s[0] | 0x20);
  return c >= 'a' && c <= 'z' && s[1] == ':';
}

// The host spelling of the path part in host (size HOSTPATHSIZE), or false when it stays as
// written: it is no candidate, or a component before its last is no existing directory.
bool mappart(const char* part, char* host) {
  if (!hostname(part, host, HOSTPATHSIZE)) return false;
  // Letter case is the only thing a mapping changes beside the separators.
  if (std::strlen(host) != std::strlen(part)) return false;
  if (!std::strchr(part, '\\') && std::strcmp(host, part) == 0) return false;
  char* last = std::strrchr(host, '/');
  if (!last || last == host) return true;  // in the current or the root directory
  *last = 0;
  bool dir = isdirectory(host);
  *last = '/';
  return dir;
}

}  // namespace

bool argword(const char* word, char* out, unsigned n) {
  size_t len = std::strlen(word);
  if (len + 1 > n) return false;
  std::memcpy(out, word, len + 1);
  if (word[0] == '/' || std::strstr(word, "://")) return true;
  bool strict;
  const char* part = pathpart(word, &strict);
  if (!*part || hasdrive(part) || (strict && !std::strchr(part, '\\'))) return true;
  static char host[HOSTPATHSIZE];
  if (mappart(part, host)) std::memcpy(out + (part - word), host, std::strlen(host) + 1);
  return true;
}

void argline(char* line) {
  if (argmapoff(hostenv())) return;
  // A word's characters without the quotes the launch removes, where each of them stands in the
  // line, and the
  // mapped word, as long as the word: the mapped characters go back to the same places.
  static char word[HOSTPATHSIZE], mapped[HOSTPATHSIZE];
  static char* at[HOSTPATHSIZE];
  char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return;
    unsigned n = 0;
    // The word as the launch splits it: a quote that begins it and its partner are not part of
    // it, any other quote is.
    bool lead = *p == '"', quoted = lead, fits = true;
    if (lead) ++p;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
      if (*p == '"') quoted = !quoted;
      if (*p == '"' && lead) {
        lead = false;
      } else if (n + 1 < HOSTPATHSIZE) {
        at[n] = p;
        word[n++] = *p;
      } else {
        fits = false;
      }
    }
    word[n] = 0;
    if (fits && argword(word, mapped, sizeof mapped) && std::strlen(mapped) == n)
      for (unsigned i = 0; i < n; ++i) *at[i] = mapped[i];
  }
}

bool argmapoff(char** env) {
  for (char** e = env; e && *e; ++e)
    if (std::strcmp(*e, "DOSMAKE_ARGMAP=0") == 0) return true;
  return false;
}

}  // namespace dosmake
