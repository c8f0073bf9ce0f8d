// The dosmake program: hands everything to the driver.
#include "driver/driver.h"

int main(int argc, char** argv, char** envp) {
  dosmake::run(argc, argv, envp);
}
