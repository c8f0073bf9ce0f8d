// Programs run side by side on a Windows host: not yet; a parallel build there runs one block
// at a time, as the sequential build does.
#include "platform/jobs.h"

namespace dosmake {

bool jobshost() {
  return false;
}

int hostprocessors() {
  return 1;
}

int jobslimit(int want) {
  return want;
}

bool jobsjoined() {
  return false;
}

int jobstart(const char*, const char*, const char*) {
  return -1;
}

bool jobnext(jobnews*, int) {
  return false;
}

bool jobwrite(int, const char*, unsigned) {
  return false;
}

int jobscolumns() {
  return 0;
}

bool jobsterm(int) {
  return false;
}

void jobpipe(int) {}

void jobsignals(bool) {}

int jobending() {
  return 0;
}

int holdopen() {
  return -1;
}

bool holdwrite(int, const char*, unsigned) {
  return false;
}

long holdread(int, long, char*, unsigned) {
  return -1;
}

void holdclose(int) {}

void jobsreset() {}

}  // namespace dosmake
