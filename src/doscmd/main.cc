// The doscmd program, the command interpreter: hands everything to the interpreter's start.
#include "doscmd/shell.h"
#include "platform/host.h"

int main(int argc, char** argv, char** envp) {
  dosmake::hostinterpreter();
  dosmake::hostexit(doscmd::interpreter(argc, argv, envp));
}
