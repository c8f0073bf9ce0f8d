// The dosmake program: hands everything to the driver.
#include "driver/driver.h"
#include "platform/jobserver.h"

int main(int argc, char** argv, char** envp) {
  // Before any file of the make's own is opened, which could take a descriptor that the job
  // server named in MAKEFLAGS had, closed by whoever started the make.
  dosmake::jobserverstart(envp);
  dosmake::run(argc, argv, envp);
}
