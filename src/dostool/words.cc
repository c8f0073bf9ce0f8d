// Response files: read as bytes up to a Ctrl-Z; CR LF and LF both end lines.
#include "dostool/words.h"

#include "dostool/names.h"
#include "platform/files.h"

namespace dostool {

bool readtext(const std::string& dosname, std::string* text) {
  text->clear();
  int h = dosmake::fileopen(dosname.c_str());
  if (h < 0) return false;
  char buf[4096];
  int got;
  while ((got = dosmake::fileread(h, buf, sizeof buf)) > 0) text->append(buf, got);
  dosmake::fileclose(h);
  size_t eof = text->find('\x1a');
  if (eof != std::string::npos) text->resize(eof);
  return true;
}

// As the make splits a command's words: a double quote that begins a word groups blanks and is
// removed with its partner; one after other characters of a word is kept with its partner, and
// the blanks between them do not split (-DVER="0.96" and -DX="a b" reach the compile as written).
std::vector<std::string> textwords(const std::string& text) {
  std::vector<std::string> out;
  std::string w;
  bool inword = false;
  char quoted = 0;  // 'g' inside a grouping pair, 'k' inside a kept pair
  for (char c : text) {
    if (c == '"') {
      if (quoted == 'g') {
        quoted = 0;
      } else if (quoted == 'k') {
        w += c;
        quoted = 0;
      } else if (!inword) {
        quoted = 'g';
      } else {
        w += c;
        quoted = 'k';
      }
      inword = true;
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (inword) out.push_back(w);
      w.clear();
      inword = false;
      continue;
    }
    w += c;
    inword = true;
  }
  if (inword) out.push_back(w);
  return out;
}

namespace {

bool expandat(const std::vector<std::string>& words, bool plus, int depth,
              std::vector<std::string>* out, std::string* missing) {
  for (const std::string& w : words) {
    bool file = w.size() > 1 && (w[0] == '@' || (plus && w[0] == '+'));
    if (!file || depth >= MAXNEST) {
      out->push_back(w);
      continue;
    }
    std::string text;
    if (!readtext(w.substr(1), &text)) {
      *missing = w.substr(1);
      return false;
    }
    if (!expandat(textwords(text), plus, depth + 1, out, missing)) return false;
  }
  return true;
}

}  // namespace

bool expand(const std::vector<std::string>& words, bool plus, std::vector<std::string>* out,
            std::string* missing) {
  out->clear();
  return expandat(words, plus, 0, out, missing);
}

}  // namespace dostool
