// The host commands: one argument vector each, started with no shell between, so no quoting can
// go wrong.
#include "dostool/run.h"

#include "dostool/out.h"
#include "platform/host.h"
#include "platform/tools.h"

namespace dostool {

namespace {

runner current;

}  // namespace

void setrunner(runner r) {
  current = r;
}

int realrun(const std::vector<std::string>& argv, const char* outfile) {
  char path[4096];
  if (!dosmake::toolfind(argv[0].c_str(), path, sizeof path)) return -1;
  std::vector<char*> v;
  for (const std::string& w : argv) v.push_back(const_cast<char*>(w.c_str()));
  v.push_back(nullptr);
  return dosmake::toolrun(path, v.data(), outfile);
}

int hostrun(const std::vector<std::string>& argv, const char* outfile) {
  traced(argv);
  int word = (current ? current : realrun)(argv, outfile);
  if (word == -1) return fatal("Unable to execute '" + argv[0] + "'");
  if (word == 0x100) {
    dosmake::toolsweep();
    dosmake::hostbreak();
  }
  return word;
}

bool hostfound(const std::string& word) {
  char path[4096];
  return dosmake::toolfind(word.c_str(), path, sizeof path);
}

void runreset() {
  current = nullptr;
}

}  // namespace dostool
