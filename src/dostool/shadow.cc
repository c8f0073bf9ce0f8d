// The include shadow. Each entry is a one-line header, #include "<absolute host path>", so the
// real file is opened by its own path and keeps its own directory for its own includes. An entry
// is made only where the DOS answer differs from the host compiler's first exact match, so a tree
// whose spellings match the disk gets none:
//   #include "zutil.h" beside ZUTIL.H    gives  DIR/q/zutil.h: #include "/tree/ZUTIL.H"
//   #include <sys\types.h>, not in tree  gives  DIR/a/sys\types.h: #include <sys/types.h>
#include "dostool/shadow.h"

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

// Whether the spelling, written with '/', climbs out of the directory it is made in.
bool climbs(const std::string& s) {
  return s[0] == '/' || s == ".." || s.compare(0, 3, "../") == 0 ||
         s.find("/../") != std::string::npos;
}

struct shadow {
  std::string dir;
  bool made = false;
  bool used[2] = {false, false};  // q, a
  std::map<std::string, std::string> entries[2];
};

bool makeparents(const std::string& base, const std::string& rel) {
  size_t at = 0;
  while ((at = rel.find('/', at)) != std::string::npos) {
    std::string d = base + "/" + rel.substr(0, at);
    if (!isdir(d)) {
      dosmake::toolhold(d.c_str());
      if (!dosmake::makedir(d.c_str())) return false;
    }
    ++at;
  }
  return true;
}

void entry(shadow* sh, const spelling& s, const std::string& line, const std::string& target) {
  int k = s.angled ? 1 : 0;
  auto have = sh->entries[k].find(s.text);
  if (have != sh->entries[k].end()) {
    if (have->second != target) trace("include " + s.text + " kept as " + have->second);
    return;
  }
  if (s.text.find('\\') == std::string::npos && climbs(s.text)) return;
  if (!sh->made) {
    sh->made = true;
    for (const char* sub : {"", "/q", "/a"}) {
      std::string d = sh->dir + sub;
      dosmake::toolhold(d.c_str());
      dosmake::makedir(d.c_str());
    }
  }
  std::string base = sh->dir + (k ? "/a" : "/q");
  if (!makeparents(base, s.text)) return;
  std::string path = base + "/" + s.text;
  dosmake::toolhold(path.c_str());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fputs((line + "\n").c_str(), f);
  std::fclose(f);
  sh->entries[k][s.text] = target;
  sh->used[k] = true;
  trace("include " + s.text + " is " + target);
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
  if (sh.used[0]) opts.insert(opts.end(), {"-iquote", dir + "/q"});
  if (sh.used[1]) opts.insert(opts.end(), {"-I", dir + "/a"});
  return opts;
}

}  // namespace dostool
