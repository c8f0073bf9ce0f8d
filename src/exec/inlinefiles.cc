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

struct written {
  int slot;
  char name[NAMELEN + 1];
};
std::vector<written> files;  // those of the command being run
std::string command;         // its text with the names in place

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

[[noreturn]] void cannotwrite(written& w) {
  tempremove(w.slot);
  w.slot = -1;
  fatal("Unable to create temporary file '%s'", w.name);
}

void writecontent(inlinenode* in, const char* macroname, written& w) {
  std::string text;
  for (cmdnode* line = in->content; line; line = line->next) {
    expandpiece(line->text, nullptr, macroname);  // its braces are ordinary characters
    hostcontent(linebuf, &text);
    text += "\r\n";
    if (!tempwrite(w.slot, text.data(), static_cast<unsigned>(text.size()))) cannotwrite(w);
  }
  if (!tempclose(w.slot)) cannotwrite(w);
  if (traceflag) message("writeinline(%s)\n", w.name);
}

}  // namespace

void inlinereset() {
  counter = 0;
  files.clear();
  command.clear();
}

const char* writeinline(cmdnode* cmd, const char* macroname, bool listing) {
  files.clear();
  command.clear();
  const char* text = cmd->text;
  unsigned done = 0;
  for (inlinenode* in = cmd->inlines; in; in = in->next) {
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
      writecontent(in, macroname, files.back());
    }
    command.append(text + done, in->offset - done);
    command += w.name;
    done = in->offset + 3;
  }
  command += text + done;
  return command.c_str();
}

void listinline(cmdnode* cmd, const char* macroname) {
  for (inlinenode* in = cmd->inlines; in; in = in->next)
    for (cmdnode* line = in->content; line; line = line->next) {
      expandpiece(line->text, nullptr, macroname);  // its braces are ordinary characters
      message("%s\n", linebuf);
    }
}

void removeinline() {
  for (written& w : files) {
    if (w.slot < 0) continue;
    tempremove(w.slot);
    if (traceflag) message("removeinline(%s)\n", w.name);
  }
  files.clear();
}

}  // namespace dosmake
