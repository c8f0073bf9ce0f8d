// Fuzz target for the object-file reader: any bytes as an object file must be judged without
// reading past a buffer, and the file must be closed again. Whatever the make would print goes
// to a sink emptied for every input, never to the fuzzer's logs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/autodep.h"
#include "platform/console.h"

namespace {

// The object file lives in a scratch directory that is the current directory, so recorded
// names are looked up among a few files made here and nowhere else of interest. A plain array
// holds its name, since it is still needed after static objects are destroyed at exit.
char scratch[4096];
std::string sink;

void removescratch() {
  std::filesystem::remove_all(scratch);
}

void makescratch() {
  std::string templ = (std::filesystem::temp_directory_path() / "objfuzz-XXXXXX").string();
  if (templ.size() >= sizeof scratch || !mkdtemp(templ.data())) std::abort();
  templ.copy(scratch, templ.size());
  std::filesystem::current_path(scratch);
  for (const char* name : {"inc.h", "main.c"}) std::fclose(std::fopen(name, "w"));
  std::atexit(removescratch);
  dosmake::concapture(&sink);
}

// True when one of the process's open handles is the object file.
bool objfileopen() {
  std::string obj = std::string(scratch) + "/fuzz.obj";
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec).string() == obj) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!scratch[0]) makescratch();
  sink.clear();
  FILE* f = std::fopen("fuzz.obj", "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  uint32_t age = dosmake::autodepend("fuzz.obj");
  if (age != 0 && age != 0xffffffffu) std::abort();
  // The object file must be closed again: no open handle may still refer to it. (Handles as
  // such come and go: the sanitizer keeps pipes to its symbolizer open.)
  if (objfileopen()) std::abort();
  return 0;
}
