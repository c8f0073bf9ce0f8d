// Inline files while making: the name counter, exclusive creation, content written with CR LF,
// the name put in place of each opener, and the removal after the command.
#include "exec/inlinefiles.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/diag.h"
#include "base/flags.h"
#include "macros/expand.h"
#include "platform/argmap.h"
#include "platform/temps.h"

namespace dosmake {

namespace {

constexpr long LASTNUMBER = 999999;
constexpr int NAMELEN = 12;  // "dm000000.tmp"

long counter;  // the number of the next name to try

using written = inlinefile;
std::vector<written> files;  // those of the command being run
std::string command;         // its text with the names in place

// The named files of "<<NAME" written so far: one each, removed at the end of the run (slot -1
// once a KEEP kept it).
struct namedfile {
  std::string path;  // the absolute host path: the directory and the name
  std::string name;  // as the command named it, for the trace
  int slot;
};
std::vector<namedfile> named;

// Puts the next name into name; ends the run when the numbers are used up, naming the last one.
void nextname(char* name) {
  if (counter > LASTNUMBER) fatal("Unable to create temporary file '%s'", "dm999999.tmp");
  std::memcpy(name, "dm000000.tmp", NAMELEN + 1);
  long n = counter++;
  for (int i = 7; n; --i, n /= 10) name[i] = static_cast<char>('0' + n % 10);
}

// The text a host program reads for a content line: its words mapped as the launch maps a host
// program's arguments, since the program reads the names of the file as it reads its arguments.
void hostcontent(char* line, std::string* out) {
  argline(line);
  *out = line;
}

[[noreturn]] void cannotwrite(written& w, const char* name) {
  tempremove(w.slot);
  w.slot = -1;
  fatal("Unable to create temporary file '%s'", name);
}

// Writes the content of in to the file of w, whose name is name.
void writecontent(inlinenode* in, const char* macroname, written& w, const char* name) {
  std::string text;
  for (cmdnode* line = in->content; line; line = line->next) {
    expandpiece(line->text, nullptr, macroname);  // its braces are ordinary characters
    // A line continued by "^" holds line feeds: each piece is a line of the file.
    for (char* piece = linebuf;;) {
      char* lf = std::strchr(piece, '\n');
      if (lf) *lf = 0;
      hostcontent(piece, &text);
      text += "\r\n";
      if (!tempwrite(w.slot, text.data(), static_cast<unsigned>(text.size()))) cannotwrite(w, name);
      if (!lf) break;
      piece = lf + 1;
    }
  }
  if (!tempclose(w.slot)) cannotwrite(w, name);
  if (traceflag) message("writeinline(%s)\n", name);
}

// A "<<NAME" file: created or emptied in the current directory and written (unless listing);
// its name, expanded as a command and cut to 511 characters, goes into name. False when the
// name expands to nothing: the file is then one of a generated name.
bool writenamed(inlinenode* in, const char* macroname, bool listing, std::string* name) {
  expandpiece(in->name, nullptr, macroname);
  *name = std::string(linebuf).substr(0, NAMEBUFSIZE - 1);
  if (name->empty()) return false;
  if (listing) return true;
  written w;
  w.slot = tempcreate(name->c_str(), true);
  if (w.slot < 0) fatal("Unable to create temporary file '%s'", name->c_str());
  std::string path = temppath(w.slot);
  writecontent(in, macroname, w, name->c_str());
  // One entry per file, removed once at the end of the run: any KEEP keeps it, and a file that
  // the makefile names as a target or dependency is never removed.
  bool keep = in->keep || isfilenode(name->c_str());
  namedfile* f = nullptr;
  for (namedfile& g : named)
    if (g.path == path) f = &g;
  if (!f) {
    named.push_back({path, *name, w.slot});
    f = &named.back();
  } else if (f->slot >= 0) {
    tempkeep(f->slot);  // the entry held before: the new one stands for the same file
    f->slot = w.slot;
  } else {
    keep = true;  // kept before
  }
  if (keep && f->slot >= 0) {
    tempkeep(f->slot);
    f->slot = -1;
  }
  return true;
}

}  // namespace

void inlinereset() {
  counter = 0;
  files.clear();
  command.clear();
  named.clear();
}

void removenamed() {
  for (namedfile& f : named) {
    if (f.slot < 0) continue;
    tempremove(f.slot);
    if (traceflag) message("removeinline(%s)\n", f.name.c_str());
    f.slot = -1;
  }
}

const char* writeinline(cmdnode* cmd, const char* macroname, bool listing) {
  files.clear();
  command.clear();
  const char* text = cmd->text;
  unsigned done = 0;
  for (inlinenode* in = cmd->inlines; in; in = in->next) {
    std::string name;
    if (in->name && writenamed(in, macroname, listing, &name)) {
      command.append(text + done, in->offset - done);
      command += name;
      done = in->offset + in->span;
      continue;
    }
    written w;
    for (;;) {
      nextname(w.name);
      if (listing) {
        if (temptaken(w.name)) continue;  // the names the run would pass over
        w.slot = -1;
        break;
      }
      w.slot = tempcreate(w.name);
      if (w.slot >= 0) break;
      if (w.slot != TEMPTAKEN) fatal("Unable to create temporary file '%s'", w.name);
    }
    if (!listing) {
      files.push_back(w);
      writecontent(in, macroname, files.back(), files.back().name);
    }
    command.append(text + done, in->offset - done);
    command += w.name;
    done = in->offset + in->span;
  }
  command += text + done;
  return command.c_str();
}

void passinline(cmdnode* cmd) {
  char name[NAMELEN + 1];
  for (inlinenode* in = cmd->inlines; in; in = in->next) {
    do nextname(name);
    while (temptaken(name));
  }
}

void listinline(cmdnode* cmd, const char* macroname) {
  for (inlinenode* in = cmd->inlines; in; in = in->next)
    for (cmdnode* line = in->content; line; line = line->next) {
      expandpiece(line->text, nullptr, macroname);  // its braces are ordinary characters
      // Each line feed of a line continued by "^" starts a printed line.
      for (char* piece = linebuf;;) {
        char* lf = std::strchr(piece, '\n');
        if (lf) *lf = 0;
        message("%s\n", piece);
        if (!lf) break;
        piece = lf + 1;
      }
    }
}

void removeinline() {
  removeinlines(&files);
}

void takeinlines(std::vector<inlinefile>* out) {
  out->swap(files);
  files.clear();
}

void putinlines(std::vector<inlinefile>* in) {
  removeinline();
  files.swap(*in);
  in->clear();
}

void removeinlines(std::vector<inlinefile>* list) {
  for (written& w : *list) {
    if (w.slot < 0) continue;
    tempremove(w.slot);
    if (traceflag) message("removeinline(%s)\n", w.name);
  }
  list->clear();
}

}  // namespace dosmake
