// The dosmake program: hands everything to the driver.
#include "driver/driver.h"
#include "platform/files.h"

int main(int argc, char** argv, char** envp) {
  // A run that launches nothing must not wait at its end for the release of change
  // notification it never needed.
  dosmake::namewatchlate(true);
  dosmake::run(argc, argv, envp);
}
