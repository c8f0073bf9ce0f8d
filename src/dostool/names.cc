// DOS names as the stand-ins read them, and the search of libraries by file name.
#include "dostool/names.h"

#include <cstring>

#include "dostool/settings.h"
#include "platform/dosfs.h"
#include "platform/dosname.h"
#include "platform/files.h"

namespace dostool {

// Turns DOS names into host paths, tests what exists, and cuts names into directory, base and
// extension. The cutting helpers hinge on lastpart, so a dot in a directory name is not taken for
// an extension. findlib joins both halves: it adds the default extension, probes each candidate as
// a DOS name and returns the host path of the first hit. No state is kept between calls.
std::string hostof(const std::string& dosname) {
  std::string out(dosname.size() + 1, '\0');
  if (!dosmake::hostname(dosname.c_str(), out.data(), static_cast<unsigned>(out.size())))
    return dosname;
  out.resize(std::strlen(out.c_str()));
  return out;
}

bool present(const std::string& dosname) {
  return !dosname.empty() && dosmake::filestat(dosname.c_str()).exists;
}

bool isdir(const std::string& dosname) {
  return !dosname.empty() && dosmake::isdirectory(dosname.c_str());
}

// A result above 0 tells findlib that a directory or drive was written. For "lib\" the result is
// 4, the length, and the last component is empty.
size_t lastpart(const std::string& name) {
  size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? 0 : cut + 1;
}

// A trailing dot counts, so withext leaves "prog." alone although extof gives "" for it.
bool hasext(const std::string& name) {
  return name.find('.', lastpart(name)) != std::string::npos;
}

std::string extof(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < lastpart(name)) return "";
  return lower(name.substr(dot + 1));
}

std::string withext(const std::string& name, const char* ext) {
  return hasext(name) ? name : name + ext;
}

std::string newext(const std::string& name, const char* ext) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < lastpart(name)) return name + ext;
  return name.substr(0, dot) + ext;
}

std::string basename(const std::string& name) {
  std::string last = name.substr(lastpart(name));
  size_t dot = last.rfind('.');
  return dot == std::string::npos ? last : last.substr(0, dot);
}

std::string lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = dosmake::doslower(c);
  return out;
}

std::vector<std::string> listparts(const std::string& list) {
  std::vector<std::string> out;
  std::string part;
  // Runs one step past the end so that the last part is stored without a closing ';'.
  for (size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] != ';') {
      part += list[i];
      continue;
    }
    if (!part.empty()) out.push_back(part);
    part.clear();
  }
  return out;
}

bool dosobject(const std::string& dosname) {
  int h = dosmake::fileopen(dosname.c_str());
  if (h < 0) return false;
  unsigned char first = 0;
  int got = dosmake::fileread(h, &first, 1);
  dosmake::fileclose(h);
  return got == 1 && (first == 0x80 || first == 0xf0);
}

std::string findlib(const std::string& name, const std::vector<std::string>& dirs) {
  std::string file = withext(name, ".lib");
  if (lastpart(file) > 0) return present(file) ? hostof(file) : "";
  if (present(file)) return hostof(file);
  for (const std::string& d : dirs) {
    std::string full = d + "/" + file;
    if (present(full)) return hostof(full);
  }
  for (const std::string& d : listparts(config.lib)) {
    std::string full = d + "\\" + file;
    if (present(full)) return hostof(full);
  }
  return "";
}

bool globmatch(const char* pattern, const char* text) {
  if (!*pattern) return !*text;
  if (*pattern == '*') {
    // '*' takes no characters first, then one more each round; the empty tail is tried before
    // giving up, so "a*" matches "a".
    for (const char* t = text;; ++t) {
      if (globmatch(pattern + 1, t)) return true;
      if (!*t) return false;
    }
  }
  return *text == *pattern && globmatch(pattern + 1, text + 1);
}

}  // namespace dostool
