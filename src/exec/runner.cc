// The command runner: expansion, the "@" and "-N" prefixes, echo, the refusals, the cut-off test
// and the deletion of a target whose command failed.
#include "exec/runner.h"

#include <cstring>

#include "driver/diag.h"
#include "driver/options.h"
#include "exec/launch.h"
#include "macros/expand.h"
#include "platform/files.h"
#include "platform/host.h"

namespace dosmake {

namespace {

constexpr int ARGLIMIT = 127;  // the longest argument part a command may have
constexpr long MAXCUTOFF = 32767;

// The runner's own copy of the macro file name, which may stand in the name buffer that the
// expansion reuses. It holds the whole name: file-name macros see what splitpath would have seen.
char macroname[LINESIZE + 1];

char* skipblanks(char* p) {
  while (*p == ' ') p++;
  return p;
}

}  // namespace

void runcommands(const char* macrofile, cmdnode* block, const char* target) {
  size_t n = std::strlen(macrofile);
  if (n > LINESIZE) n = LINESIZE;
  std::memcpy(macroname, macrofile, n);
  macroname[n] = 0;

  for (cmdnode* cmd = block; cmd; cmd = cmd->next) {
    expandcommand(cmd->text, macroname);
    if (noexecflag) {
      message("\t%s\n", linebuf);
      continue;
    }

    // "@" may stand before the "-" or after it and its number:
    // @-2 cmd, -2 @cmd and -2@cmd are all silent with a cut-off of 2.
    char* p = skipblanks(linebuf);
    bool silent = silentflag != 0;
    int16_t cutoff = 0;
    if (*p == '@') {
      p++;
      silent = true;
    }
    if (*p == '-') {
      p++;
      if (*p >= '0' && *p <= '9') {
        // A cut-off beyond the 16-bit range means the same as no number: never fail.
        long value = 0;
        for (; *p >= '0' && *p <= '9'; p++)
          if (value <= MAXCUTOFF) value = value * 10 + (*p - '0');
        cutoff = static_cast<int16_t>(value > MAXCUTOFF ? MAXCUTOFF : value);
      } else {
        cutoff = MAXCUTOFF;
      }
      p = skipblanks(p);
    }
    if (*p == '@') {
      p++;
      silent = true;
    }
    char* word = skipblanks(p);
    char* wordend = word;
    while (*wordend && *wordend != ' ') wordend++;
    char* args = skipblanks(wordend);

    if (!silent) message("\t%s\n", linebuf);
    if (std::strpbrk(args, "<>")) fatal("Command line redirection not supported");
    *wordend = 0;
    if (std::strlen(args) > ARGLIMIT) fatal("Command arguments too long");

    // Guarded until the failed target is deleted, so that no signal can end the run between
    // the command's end and the deletion.
    guardtarget(target);
    int code = runprogram(word, args);
    if (traceflag) message("exit code = %d cutoff = %d\n", code, cutoff);
    if (code < 0 || code > cutoff) {
      fileremove(target);
      message("\n** error %d ** deleting %s\n", code, target);
      hostexit(1);
    }
    guardtarget(nullptr);
  }
}

}  // namespace dosmake
