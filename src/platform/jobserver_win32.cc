// The job server on a Windows host: none. A parallel build there takes no token and serves
// none: its own count alone caps it, and a make that a command starts runs with its own count.
#include "platform/jobserver.h"

namespace dosmake {

void jobserverstart(char**) {}

const char* jobservername() {
  return "";
}

bool jobserverusable() {
  return false;
}

bool jobserverserve(int) {
  return false;
}

bool jobslot(int) {
  return true;
}

void jobslotsfit(int) {}

int jobserverwatch() {
  return -1;
}

int jobserverkeep(int*) {
  return 0;
}

void jobserverreset() {}

}  // namespace dosmake
