// The words of MAKEFLAGS that name a job server, the same on every host: read from the value
// received, and written into the value a server hands its programs.
#include "platform/jobserver.h"

#include <cstring>
#include <string>

namespace dosmake {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t';
}

// The end of the word that starts at p: blanks part words, and a backslash keeps the character
// after it in the word.
const char* wordend(const char* p) {
  while (*p && !blank(*p)) p += (p[0] == '\\' && p[1]) ? 2 : 1;
  return p;
}

bool starts(const char* p, const char* end, const char* with) {
  size_t n = std::strlen(with);
  return static_cast<size_t>(end - p) >= n && std::strncmp(p, with, n) == 0;
}

bool isends(const char* p, const char* end) {
  return end - p == 2 && p[0] == '-' && p[1] == '-';
}

}  // namespace

bool flagsauth(const char* flags, std::string* out) {
  bool found = false;
  for (const char* p = flags; *p;) {
    if (blank(*p)) {
      ++p;
      continue;
    }
    const char* end = wordend(p);
    if (isends(p, end)) break;
    for (const char* with : {"--jobserver-auth=", "--jobserver-fds="}) {
      if (!starts(p, end, with)) continue;
      out->assign(p + std::strlen(with), end);
      found = true;
    }
    p = end;
  }
  return found;
}

std::string flagsserved(const char* flags, int count, const char* auth) {
  std::string kept, rest;
  const char* p = flags;
  while (*p) {
    const char* word = p;
    while (blank(*word)) ++word;
    if (!*word) break;
    const char* end = wordend(word);
    if (isends(word, end)) {
      rest = p;  // the definitions after it, with the blanks before it
      break;
    }
    bool drop = starts(word, end, "-j") || starts(word, end, "--jobserver-auth=") ||
                starts(word, end, "--jobserver-fds=");
    if (!drop) kept.append(p, end);
    p = end;
  }
  return kept + " -j" + std::to_string(count) + " --jobserver-auth=" + auth + rest;
}

}  // namespace dosmake
