// The record of the process start, the same on every host: the program's own path, the
// environment list with its COMSPEC default, PATH in its ';' form, and the OS version.
#include "platform/host.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace dosmake {

static std::string ownpath;
static std::vector<char*> envstore{nullptr};
static int osmajor = 6;
static std::string pathvalue;          // PATH in its ';' form
static std::string comspecentry;       // the COMSPEC entry added when the host has none
static std::deque<std::string> added;  // the entries added since: a deque never moves them

void hostforget() {
  ownpath.clear();
  envstore.assign(1, nullptr);
  osmajor = 6;
  pathvalue.clear();
  comspecentry.clear();
  added.clear();
}

void hostrecord(const char* own, char** envp, const char* dirseps,
                bool (*take)(const char* entry)) {
  ownpath = own;
  envstore.clear();
  bool comspec = false;
  for (char** e = envp; e && *e; ++e) {
    if (take && take(*e)) continue;
    envstore.push_back(*e);
    if (std::strncmp(*e, "COMSPEC=", 8) == 0) comspec = true;
  }
  if (!comspec) {
    // As the operating system would at boot: the interpreter is the one beside this program.
    std::string dir = ownpath.substr(0, ownpath.find_last_of(dirseps) + 1);
    comspecentry = "COMSPEC=" + dir + "doscmd";
    envstore.push_back(comspecentry.data());
  }
  envstore.push_back(nullptr);
  pathvalue.clear();
  if (const char* p = hostgetenv("PATH")) {
    pathvalue = p;
    char sep = hostpathsep(p);
    for (char& c : pathvalue)
      if (c == sep) c = ';';
  }
}

const char* hostpath() {
  return ownpath.c_str();
}

char** hostenv() {
  return envstore.data();
}

void hostputenv(const char* entry) {
  added.emplace_back(entry);
  envstore.back() = added.back().data();
  envstore.push_back(nullptr);
}

void hostsetenv(const char* entry) {
  const char* eq = std::strchr(entry, '=');
  size_t len = eq ? static_cast<size_t>(eq - entry) + 1 : std::strlen(entry);
  for (char*& e : envstore) {
    if (!e || std::strncmp(e, entry, len) != 0) continue;
    added.emplace_back(entry);
    e = added.back().data();
    return;
  }
  hostputenv(entry);
}

int hostversion() {
  return osmajor;
}

void sethostversion(int major) {
  osmajor = major;
}

static const char* rawgetenv(const char* name) {
  size_t len = std::strlen(name);
  for (char* e : envstore)
    if (e && std::strncmp(e, name, len) == 0 && e[len] == '=') return e + len + 1;
  return nullptr;
}

const char* hostgetenv(const char* name) {
  if (std::strcmp(name, "PATH") == 0 && !pathvalue.empty()) return pathvalue.c_str();
  return rawgetenv(name);
}

}  // namespace dosmake
