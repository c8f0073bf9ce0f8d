// The DOS name rules, the same on every host: device names and wildcards.
#include "platform/dosname.h"

#include <cstring>
#include <string>

namespace dosmake {

devkind devicename(const char* dosname) {
  const char* last = dosname;
  for (const char* p = dosname; *p; ++p)
    if (isdossep(*p)) last = p + 1;
  char base[5];
  unsigned n = 0;
  for (const char* p = last; *p && *p != '.' && *p != ':'; ++p) {
    if (n == 4) return notdevice;
    base[n++] = doslower(*p);
  }
  base[n] = 0;
  if (std::strcmp(base, "nul") == 0) return nuldevice;
  if (std::strcmp(base, "con") == 0) return condevice;
  if (std::strcmp(base, "prn") == 0 || std::strcmp(base, "aux") == 0) return portdevice;
  // LPT1 to LPT3 and COM1 to COM4.
  if (n == 4 && base[3] >= '1' &&
      ((std::strncmp(base, "lpt", 3) == 0 && base[3] <= '3') ||
       (std::strncmp(base, "com", 3) == 0 && base[3] <= '4')))
    return portdevice;
  return notdevice;
}

bool haswild(const char* name) {
  return std::strpbrk(name, "*?") != nullptr;
}

// Splits a name at its last '.' into base and extension (the extension without the dot).
static void splitext(const char* name, std::string* base, std::string* ext) {
  const char* dot = std::strrchr(name, '.');
  if (!dot) {
    *base = name;
    ext->clear();
  } else {
    base->assign(name, dot - name);
    *ext = dot + 1;
  }
}

// One field of wildmatch: "a?c" matches "abc" but not "ac"; "a?" matches "a" and "ab".
static bool fieldmatch(const std::string& pat, const std::string& name) {
  for (size_t i = 0; i < pat.size(); ++i) {
    if (pat[i] == '*') return true;
    if (pat[i] == '?') continue;  // any character, or nothing past the end of the field
    if (i >= name.size() || doslower(pat[i]) != doslower(name[i])) return false;
  }
  return name.size() <= pat.size();
}

bool wildmatch(const char* pattern, const char* name) {
  std::string pb, pe, nb, ne;
  splitext(pattern, &pb, &pe);
  splitext(name, &nb, &ne);
  return fieldmatch(pb, nb) && fieldmatch(pe, ne);
}

// One field of wildrename: "b*" on "apple" gives "bpple"; "?x" on "ab" gives "ax".
static std::string fieldrename(const std::string& name, const std::string& pat) {
  std::string out;
  for (size_t i = 0; i < pat.size(); ++i) {
    if (pat[i] == '*') {
      if (i < name.size()) out += name.substr(i);
      break;
    }
    if (pat[i] == '?') {
      if (i < name.size()) out += name[i];
    } else {
      out += pat[i];
    }
  }
  return out;
}

bool wildrename(const char* name, const char* pattern, char* out, unsigned n) {
  std::string nb, ne, pb, pe;
  splitext(name, &nb, &ne);
  splitext(pattern, &pb, &pe);
  std::string result = fieldrename(nb, pb);
  std::string ext = fieldrename(ne, pe);
  if (!ext.empty()) result += "." + ext;
  if (result.size() + 1 > n) return false;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return true;
}

}  // namespace dosmake
