// The table of files the run makes for itself, the same on every host: which are held, under
// which absolute path and descriptor, and their removal at whatever end the run comes to. The
// calls on the system and the watch for an end from outside are the host's (temphost.h).
#include "platform/temps.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/temphost.h"

namespace dosmake {

namespace {

struct heldfile {
  char* path;  // absolute, so that a change of the current directory does not matter
  int fd;      // -1 once closed
};

// Changed only under the host's lock, so that its handler always sees whole entries.
std::vector<heldfile> held;
int nheld;  // entries with a path

struct locked {
  locked() { templock(); }
  ~locked() { tempunlock(); }
  locked(const locked&) = delete;
  locked& operator=(const locked&) = delete;
};

char* copy(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p) std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

void forget(int slot) {
  std::free(held[slot].path);
  held[slot] = {nullptr, -1};
  --nheld;
}

// Takes the watch away once no file is held.
void unwatchidle() {
  if (!nheld) tempunwatch();
}

}  // namespace

int tempcreate(const char* dosname, bool replace) {
  if (!replace && temptaken(dosname)) return TEMPTAKEN;
  std::string path;
  if (!tempfullpath(dosname, &path)) return -1;
  locked l;
  tempwatch();
  int fd = tempopen(path.c_str(), replace);
  char* kept = fd >= 0 ? copy(path) : nullptr;
  if (!kept) {
    if (fd >= 0) {
      tempshut(fd);
      tempunlink(path.c_str());
    }
    unwatchidle();
    return fd == TEMPTAKEN ? TEMPTAKEN : -1;
  }
  int slot = 0;
  while (slot < static_cast<int>(held.size()) && held[slot].path) ++slot;
  if (slot == static_cast<int>(held.size())) held.push_back({nullptr, -1});
  held[slot] = {kept, fd};
  ++nheld;
  return slot;
}

bool tempwrite(int slot, const char* buf, unsigned n) {
  int fd = held[slot].fd;
  while (n) {
    int w = tempput(fd, buf, n);
    if (w <= 0) return false;
    buf += w;
    n -= static_cast<unsigned>(w);
  }
  return true;
}

bool tempclose(int slot) {
  locked l;
  int fd = held[slot].fd;
  held[slot].fd = -1;
  return tempshut(fd);
}

const char* temppath(int slot) {
  return held[slot].path;
}

void tempkeep(int slot) {
  locked l;
  heldfile& h = held[slot];
  if (h.fd >= 0) tempshut(h.fd);
  forget(slot);
  unwatchidle();
}

void tempremove(int slot) {
  locked l;
  heldfile& h = held[slot];
  if (h.fd >= 0) tempshut(h.fd);
  tempunlink(h.path);
  forget(slot);
  tempgone();
  unwatchidle();
}

void tempsweepnow() {
  for (heldfile& h : held) {
    if (!h.path) continue;
    if (h.fd >= 0) tempshut(h.fd);
    tempunlink(h.path);
  }
}

void tempsweep() {
  locked l;
  tempsweepnow();
  for (int slot = 0; slot < static_cast<int>(held.size()); ++slot)
    if (held[slot].path) forget(slot);
  tempgone();
  unwatchidle();
}

bool tempsheld() {
  return nheld != 0;
}

void tempreset() {
  locked l;
  for (heldfile& h : held) {
    if (h.fd >= 0) tempshut(h.fd);
    std::free(h.path);
  }
  held.clear();
  nheld = 0;
  tempwatchreset();
}

}  // namespace dosmake
