// The command interpreter's reading of a command line that the make shares: the search for a
// command word, and the test of whether a line may change the current directory.
#include "platform/cmdline.h"

#include <cstring>
#include <string>

#include "platform/dosfs.h"
#include "platform/dosname.h"
#include "platform/files.h"
#include "platform/host.h"

namespace dosmake {

namespace {

bool sameword(const char* a, size_t n, const char* b) {
  if (std::strlen(b) != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (doslower(a[i]) != b[i]) return false;
  return true;
}

// The extension of the name after its last separator, or null.
const char* extension(const char* name) {
  const char* base = name;
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return std::strrchr(base, '.');
}

// Whether the name is a file that can be run: a directory named WORD.bat is no batch file.
bool isfile(const char* name) {
  return programexists(name) && !isdirectory(name);
}

// Tries dir+word with the probes of one pass: the ".bat" file in the batch pass, the ".com"
// and ".exe" files in the program pass. A word with an extension is tried as it is, in the pass
// its extension belongs to.
bool probe(const std::string& dir, const char* word, bool batchpass, char* out, unsigned n) {
  std::string name = dir;
  if (!name.empty() && name.back() != ':' && name.back() != '/' && name.back() != '\\')
    name += '\\';
  name += word;
  auto put = [&](const std::string& s) {
    size_t len = s.size() < n ? s.size() : n - 1;
    std::memcpy(out, s.data(), len);
    out[len] = 0;
    return len == s.size();
  };
  if (const char* ext = extension(word)) {
    bool isbat = sameword(ext, std::strlen(ext), ".bat");
    return isbat == batchpass && put(name) && isfile(out);
  }
  static const char* const batexts[] = {".bat", nullptr};
  static const char* const progexts[] = {".com", ".exe", nullptr};
  for (const char* const* e = batchpass ? batexts : progexts; *e; ++e)
    if (put(name + *e) && isfile(out)) return true;
  out[0] = 0;
  return false;
}

// The characters that end a command word, and those that may follow a built-in's name glued to
// what comes after it ("cd.." and "chdir/x").
const char* const WORDENDS = " \t<>";
const char* const GLUES = ".\\/,;=+";

const char* skip(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// The end of the word at p that ends at a blank.
const char* blankword(const char* p) {
  while (*p && *p != ' ' && *p != '\t') ++p;
  return p;
}

bool maychdir(const char* stage, const char* path, int depth);

// The command that "if" runs, after its condition, judged; unsure (no command found) is yes.
bool ifmaychdir(const char* p, const char* path, int depth) {
  p = skip(p);
  const char* e = blankword(p);
  if (sameword(p, static_cast<size_t>(e - p), "not")) p = skip(e), e = blankword(p);
  size_t n = static_cast<size_t>(e - p);
  if (sameword(p, n, "errorlevel") || sameword(p, n, "exist")) {
    p = skip(blankword(skip(e)));
  } else {
    const char* eq = std::strstr(p, "==");
    if (!eq) return true;
    p = skip(eq + 2);
    p = skip(blankword(p));
  }
  return !*p || maychdir(p, path, depth + 1);
}

// One stage of a pipe: its redirections passed over, its command word judged.
bool maychdir(const char* stage, const char* path, int depth) {
  if (depth > 8) return true;
  std::string cmd;
  bool quoted = false;
  for (const char* p = stage; *p;) {
    if (*p == '"') quoted = !quoted;
    if (quoted || (*p != '<' && *p != '>')) {
      cmd += *p++;
      continue;
    }
    while (*p == '<' || *p == '>') ++p;
    p = skip(p);
    while (*p && *p != ' ' && *p != '\t' && *p != '<' && *p != '>') ++p;
  }
  const char* w = skip(cmd.c_str());
  while (*w == '@') w = skip(w + 1);
  if (!*w) return false;
  size_t len = std::strcspn(w, WORDENDS);
  // A drive: "d:".
  if (len == 2 && w[1] == ':' && ((w[0] | 0x20) >= 'a' && (w[0] | 0x20) <= 'z')) return true;
  for (const char* name : {"cd", "chdir"}) {
    size_t k = std::strlen(name);
    if (len >= k && sameword(w, k, name) && (len == k || std::strchr(GLUES, w[k]))) return true;
  }
  if (sameword(w, len, "call") || sameword(w, len, "for")) return true;
  if (sameword(w, len, "if")) return ifmaychdir(w + len, path, depth);
  // Any other word the interpreter knows as its own changes no directory; a glued one ("echo.")
  // neither. A word it looks for may be a batch file, which may.
  std::string word(w, len);
  size_t glue = word.find_first_of(GLUES);
  if (glue != std::string::npos && glue > 0 && word.find_first_of("\\/:") != 0) {
    std::string head = word.substr(0, glue);
    for (const char* builtin : {"break", "cls",  "copy",  "ctty", "date",   "del", "dir", "echo",
                                "erase", "md",   "mkdir", "path", "prompt", "rem", "ren", "rename",
                                "set",   "time", "type",  "ver",  "verify", "vol", "rd",  "rmdir"})
      if (sameword(head.c_str(), head.size(), builtin)) return false;
  }
  for (const char* builtin :
       {"break",  "cls",  "copy",   "ctty",  "date", "del",    "dir",   "echo", "erase", "md",
        "mkdir",  "path", "prompt", "rem",   "ren",  "rename", "set",   "time", "type",  "ver",
        "verify", "vol",  "rd",     "rmdir", "exit", "goto",   "pause", "shift"})
    if (sameword(w, len, builtin)) return false;
  static char found[4096];
  return cmdfind(word.c_str(), path, found, sizeof found) == cmdbatch;
}

}  // namespace

cmdkind cmdfind(const char* word, const char* path, char* out, unsigned n) {
  bool hasdir = std::strpbrk(word, "\\/:") != nullptr;
  if (hasdir) path = nullptr;
  // The host's PATH may part its entries otherwise than DOS does; the host knows.
  char sep = path ? hostpathsep(path) : ';';
  namenews();  // the probes answer for the directories as they are now
  for (int pass = 0; pass < 2; ++pass) {
    bool batchpass = pass == 0;
    if (probe("", word, batchpass, out, n)) return batchpass ? cmdbatch : cmdprogram;
    for (const char* p = path; p && *p;) {
      const char* end = std::strchr(p, sep);
      size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
      if (len && probe(std::string(p, len), word, batchpass, out, n))
        return batchpass ? cmdbatch : cmdprogram;
      p = end ? end + 1 : nullptr;
    }
  }
  return cmdnone;
}

bool cmdmaychdir(const char* line, const char* path) {
  const char* p = skip(line);
  while (*p == '@') p = skip(p + 1);
  // A remark is never divided into stages, and changes nothing.
  size_t len = std::strcspn(p, WORDENDS);
  if (sameword(p, len, "rem")) return false;
  std::string stage;
  bool quoted = false;
  for (;; ++p) {
    if (*p == '"') quoted = !quoted;
    if (*p && (*p != '|' || quoted)) {
      stage += *p;
      continue;
    }
    if (maychdir(stage.c_str(), path, 0)) return true;
    stage.clear();
    if (!*p) return false;
  }
}

}  // namespace dosmake
