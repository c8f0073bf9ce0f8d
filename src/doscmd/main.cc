// The doscmd program, the command interpreter: hands everything to the interpreter's start.
#include "doscmd/shell.h"
#include "platform/files.h"
#include "platform/host.h"

int main(int argc, char** argv, char** envp) {
  dosmake::hostinterpreter();
  // Most runs are one command, which looks at a directory once: its end must not wait for the
  // release of change notification it never needed.
  dosmake::namewatchlate(true);
  dosmake::hostexit(doscmd::interpreter(argc, argv, envp));
}
