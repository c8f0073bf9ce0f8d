// The include shadow. Each entry is a one-line header, #include "<absolute host path>", so the
// real file is opened by its own path and keeps its own directory for its own includes. An entry
// is made only where the DOS answer differs from the host compiler's first exact match, so a tree
// whose spellings match the disk gets none:
//   #include "zutil.h" beside ZUTIL.H    gives  DIR/q/zutil.h: #include "/tree/ZUTIL.H"
//   #include <sys\types.h>, not in tree  gives  DIR/a/sys\types.h: #include <sys/types.h>
#include "dostool/shadow.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "dostool/names.h"
#include "dostool/out.h"
#include "dostool/settings.h"
#include "dostool/words.h"
#include "platform/dosfs.h"
#include "platform/tools.h"

namespace dostool {

namespace {

constexpr int MAXFILES = 4096;  // headers scanned for one source, at most

struct spelling {
  std::string text;
  bool angled;
};

// The #include spellings of a text, quoted or angled; computed includes are passed over, and
// conditionals are not looked at.
std::vector<spelling> spellings(const std::string& text) {
  std::vector<spelling> out;
  size_t i = 0, n = text.size();
  while (i < n) {
    size_t end = text.find('\n', i);
    if (end == std::string::npos) end = n;
    size_t p = i;
    auto blanks = [&] {
      while (p < end && (text[p] == ' ' || text[p] == '\t')) ++p;
    };
    blanks();
    if (p < end && text[p] == '#') {
      ++p;
      blanks();
      if (text.compare(p, 7, "include") == 0) {
        p += 7;
        blanks();
        if (p < end && (text[p] == '"' || text[p] == '<')) {
          char close = text[p] == '"' ? '"' : '>';
          size_t q = text.find(close, p + 1);
          if (q != std::string::npos && q < end && q > p + 1)
            out.push_back({text.substr(p + 1, q - p - 1), close == '>'});
        }
      }
    }
    i = end + 1;
  }
  return out;
}

std::string dirof(const std::string& path) {
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? "." : path.substr(0, cut == 0 ? 1 : cut);
}

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (!dosmake::toolcwd(cwd, sizeof cwd)) return path;
  std::string p = path;
  while (p.compare(0, 2, "./") == 0) p = p.substr(2);
  return std::string(cwd) + "/" + p;
}

// How many directories the spelling climbs above the one it is looked up in, at most: "../x/Y.H"
// climbs one. '/' alone separates, as on the host ("..\\zlib\\zlib.h" is one name).
int climbs(const std::string& s) {
  int level = 0, most = 0;
  size_t at = 0;
  while (at <= s.size()) {
    size_t end = s.find('/', at);
    if (end == std::string::npos) end = s.size();
    std::string part = s.substr(at, end - at);
    if (part == "..") {
      most = std::max(most, -(--level));
    } else if (!part.empty() && part != ".") {
      ++level;
    }
    at = end + 1;
  }
  return most;
}

struct entrytext {
  std::string line;    // the forwarding line
  std::string target;  // what it forwards to, for the trace
};

struct shadow {
  std::string dir;
  std::map<std::string, entrytext> entries[2];  // quoted, angled: by spelling
};

void entry(shadow* sh, const spelling& s, const std::string& line, const std::string& target) {
  int k = s.angled ? 1 : 0;
  auto have = sh->entries[k].find(s.text);
  if (have != sh->entries[k].end()) {
    if (have->second.target != target)
      trace("include " + s.text + " kept as " + have->second.target);
    return;
  }
  if (s.text[0] == '/') return;
  sh->entries[k][s.text] = {line, target};
  trace("include " + s.text + " is " + target);
}

bool makeheld(const std::string& d) {
  if (isdir(d)) return true;
  dosmake::toolhold(d.c_str());
  return dosmake::makedir(d.c_str());
}

// Writes one kind's entries under DIR/q (DIR/a): in a directory as deep below it as the
// spellings climb, so that "../x/Y.H" finds DIR/q/x/Y.H from DIR/q/_. Gives that directory, or
// "" when there is nothing to write.
std::string writeentries(const shadow& sh, int k) {
  if (sh.entries[k].empty()) return "";
  int depth = 0;
  for (const auto& [text, e] : sh.entries[k]) depth = std::max(depth, climbs(text));
  std::vector<std::string> base = {k ? "a" : "q"};
  for (int i = 0; i < depth; ++i) base.push_back("_");
  std::string at = sh.dir;
  makeheld(at);
  for (const std::string& part : base) makeheld(at += "/" + part);
  for (const auto& [text, e] : sh.entries[k]) {
    std::vector<std::string> parts = base;
    size_t from = 0;
    while (from <= text.size()) {
      size_t end = text.find('/', from);
      if (end == std::string::npos) end = text.size();
      std::string part = text.substr(from, end - from);
      if (part == "..")
        parts.pop_back();
      else if (!part.empty() && part != ".")
        parts.push_back(part);
      from = end + 1;
    }
    std::string path = sh.dir;
    for (size_t i = 0; i + 1 < parts.size(); ++i) makeheld(path += "/" + parts[i]);
    path += "/" + parts.back();
    dosmake::toolhold(path.c_str());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) continue;
    std::fputs((e.line + "\n").c_str(), f);
    std::fclose(f);
  }
  return at;
}

}  // namespace

std::vector<std::string> shadowfor(const std::string& source,
                                   const std::vector<std::string>& incdirs,
                                   const std::string& dir) {
  shadow sh;
  sh.dir = dir;
  std::vector<std::string> includes;
  for (const std::string& d : listparts(config.include))
    if (isdir(d)) includes.push_back(hostof(d));
  std::set<std::string> seen;
  std::vector<std::string> todo = {source};
  while (!todo.empty() && seen.size() < MAXFILES) {
    std::string file = todo.back();
    todo.pop_back();
    if (!seen.insert(file).second) continue;
    std::string text;
    if (!readtext(file, &text)) continue;
    for (const spelling& s : spellings(text)) {
      // The directories of the DOS search; the host compiler searches the first `host` of them.
      std::vector<std::string> dirs;
      if (!s.angled) dirs.push_back(dirof(file));
      dirs.insert(dirs.end(), incdirs.begin(), incdirs.end());
      size_t host = dirs.size();
      if (!s.angled) dirs.insert(dirs.end(), includes.begin(), includes.end());
      size_t dos = dirs.size(), exact = dirs.size();
      std::string found;
      for (size_t i = 0; i < dirs.size() && dos == dirs.size(); ++i) {
        std::string name = dirs[i] + "/" + s.text;
        if (present(name) && !isdir(name)) {
          dos = i;
          found = hostof(name);
        }
      }
      for (size_t i = 0; i < host && exact == dirs.size(); ++i) {
        std::string name = dirs[i] + "/" + s.text;
        if (present(name) && !isdir(name) && hostof(name) == name) exact = i;
      }
      if (dos < dirs.size()) {
        if (exact != dos) entry(&sh, s, "#include \"" + absolute(found) + "\"", found);
        todo.push_back(found);
      } else if (s.text.find('\\') != std::string::npos) {
        std::string unix = s.text;
        for (char& c : unix)
          if (c == '\\') c = '/';
        entry(&sh, s, "#include <" + unix + ">", "<" + unix + ">");
      } else if (exact < dirs.size()) {
        todo.push_back(dirs[exact] + "/" + s.text);
      }
    }
  }
  std::vector<std::string> opts;
  std::string q = writeentries(sh, 0), a = writeentries(sh, 1);
  if (!q.empty()) opts.insert(opts.end(), {"-iquote", q});
  if (!a.empty()) opts.insert(opts.end(), {"-I", a});
  return opts;
}

}  // namespace dostool
