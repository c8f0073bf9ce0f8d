// The program driver: the order of a run from the sign-on line to the exit status.
#include "driver/driver.h"

#include <cstring>
#include <new>

#include "base/diag.h"
#include "base/input.h"
#include "base/path.h"
#include "driver/options.h"
#include "engine/braces.h"
#include "engine/make.h"
#include "exec/inlinefiles.h"
#include "exec/parallel.h"
#include "exec/program.h"
#include "exec/runner.h"
#include "graph/graph.h"
#include "graph/paths.h"
#include "macros/dialect.h"
#include "macros/expand.h"
#include "macros/table.h"
#include "platform/ahead.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/jobs.h"
#include "platform/jobserver.h"
#include "platform/launch.h"
#include "platform/memory.h"
#include "platform/temps.h"
#include "reader/control.h"
#include "reader/evalif.h"
#include "reader/interp.h"

namespace dosmake {

char** envlist;

void runreset() {
  hostreset();
  conreset();
  filesreset();
  diagreset();
  flagsreset();
  tablereset();
  dialectreset();
  expandreset();
  inputreset();
  controlreset();
  evalifreset();
  interpreset();
  graphreset();
  pathsreset();
  bracesreset();
  makereset();
  programreset();
  runnerreset();
  inlinereset();
  parallelreset();
  jobsreset();
  jobserverreset();
  tempreset();
  hostlaunchreset();
  clockreset();
  envlist = nullptr;
}

void importenv() {
  // Marked, so that the extended dialect's built-in MAKE and MAKEFLAGS pass over the entries of
  // a make above this one.
  for (char** e = envlist; *e; ++e) definearg(*e)->flags |= MACFROMENV;
}

// The path of "builtins.mak" in the directory of progpath. A directory too long for the path
// parts is taken whole, so that an installation in a deep directory still finds its rules.
static const char* builtinspath(const char* progpath) {
  static char buf[PATHSIZE];
  char drive[DRIVESIZE], dir[DIRSIZE];
  const char* slash = std::strrchr(progpath, '/');
  const char* bslash = std::strrchr(progpath, '\\');
  if (bslash > slash) slash = bslash;
  size_t dirlen = slash ? static_cast<size_t>(slash - progpath + 1) : 0;
  if (dirlen < DIRSIZE && std::strlen(progpath) <= 80) {
    splitpath(progpath, drive, dir, nullptr, nullptr);
    mergepath(buf, drive, dir, "builtins.mak", nullptr);
    return buf;
  }
  char* full = static_cast<char*>(getmem(static_cast<unsigned>(dirlen + 13)));
  std::memcpy(full, progpath, dirlen);
  std::strcpy(full + dirlen, "builtins.mak");
  return full;
}

void readbuiltins(const char* progpath) {
  if (openfile("builtins.mak")) {
    process("builtins.mak");
    return;
  }
  if (hostversion() < 3) return;
  const char* path = builtinspath(progpath);
  if (openfile(path)) process(newstr(path));
}

void run(int argc, char** argv, char** envp) {
  hoststart(argc, argv, envp);
  hostcatch();
  // The indexes and listings kept beside the memory pool run out as the pool does.
  std::set_new_handler([] { fatal("Not enough memory"); });
  message("dosmake Version 1.0\n");
  envlist = hostenv();
  importenv();
  define("__MAKE__", "1");
  char** targets = parseargs(argc, argv);
  if (usageflag) usage();
  reverseinclibs();
  aheadstart();
  readbuiltins(hostpath());

  if (!openfile(makefilename)) {
    size_t len = std::strlen(makefilename);
    char* longer = static_cast<char*>(getmem(static_cast<unsigned>(len + 5)));
    std::memcpy(longer, makefilename, len);
    std::strcpy(longer + len, ".mak");
    makefilename = longer;
    if (!openfile(makefilename)) fatal("Unable to open makefile");
  }
  process(makefilename);
  endreading();
  // A make that a command starts reads in the dialect this one makes in.
  if (extmaking() && !hostgetenv(SWITCHNAME)) hostputenv("DOSMAKE_EXTENSIONS=1");

  message("\nAvailable memory %ld bytes\n\n", static_cast<int32_t>(poolfree()));
  if (errorcount) {
    message("*** %ld errors in compile ***\n", errorcount);
    if (laterform && !extmaking())
      conhint(
          "dosmake: this makefile seems to be written for the later dialect: try "
          "-DDOSMAKE_EXTENSIONS, or DOSMAKE_EXTENSIONS=1 in the environment");
    endrun(1);
  }
  jobsetup();

  aheadwalk();
  if (!targets) {
    // With no target named, the first file node read is made; with none there is nothing to do.
    if (filenode* f = firstfile()) make(f);
  } else {
    for (char** t = targets; *t; ++t) make(definefile(*t, newstr("")));
  }
  runbatch();
  makeend();
  removenamed();
  endrun(0);
}

}  // namespace dosmake
