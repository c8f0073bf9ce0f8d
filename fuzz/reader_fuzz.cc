// Fuzz target over the makefile reader: each input is written to a file and read by process.
//
// The run works in a fresh directory of its own that holds only the input file. Inputs that could
// leave that directory or reach a device are passed over (see acceptable). A fatal error (an
// !error, an include nested too deeply, a file that cannot be opened) ends the run by design: its
// end is caught, the state of every module is made that of a fresh run, and the input stays in
// the corpus, so that what leads up to a fatal error is searched as well.
#include <fcntl.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/diag.h"
#include "base/input.h"
#include "driver/driver.h"
#include "macros/dialect.h"
#include "macros/table.h"
#include "platform/console.h"
#include "platform/host.h"
#include "reader/control.h"
#include "reader/evalif.h"
#include "reader/interp.h"

namespace {

const char* const INPUT = "fz.mak";
std::string sink;  // everything the reader writes; dropped after each input

bool contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// Whether reading the input cannot reach a file outside the working directory or a device that
// never ends. The test is made on the text with every carriage return, backslash and line feed
// removed, so that continuation lines cannot hide a word across lines; it passes over more than it
// must, never less.
bool acceptable(const uint8_t* data, size_t size) {
  std::string flat, lower;
  for (size_t i = 0; i < size; i++) {
    int c = data[i];
    if (c == '/') return false;  // an absolute or relative host path
    if (c == '\r' || c == '\\' || c == '\n') continue;
    flat += static_cast<char>(c);
    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  // Names that lead out of the directory or to devices that never end; file names are matched
  // without regard to case.
  for (const char* word : {"..", "dev", "proc", "sys", "tmp", "~"})
    if (contains(lower, word)) return false;
  return true;
}

std::string workdir;

void removeworkdir() {
  unlink((workdir + "/" + INPUT).c_str());
  rmdir(workdir.c_str());
}

void clearmacros() {
  for (int b = 0; b < dosmake::MACBUCKETS; b++) {
    while (dosmake::macro* m = dosmake::macbucket(b)) {
      dosmake::undefine(m->name);
      if (dosmake::macbucket(b) == m) __builtin_trap();  // a macro that cannot be removed
    }
  }
}

// Starts the host as a run does (the program's own path, an empty environment), with the console
// going to the sink.
void startrun() {
  __lsan::ScopedDisabler pool;  // as for the readings (LLVMFuzzerTestOneInput)
  static char self[] = "reader_fuzz";
  static char* argv[] = {self, nullptr};
  static char* envp[] = {nullptr};
  dosmake::hoststart(1, argv, envp);
  dosmake::concapture(&sink);
}

struct runended {};

[[noreturn]] void throwend(int) {
  throw runended{};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  workdir = std::string(tmp && *tmp ? tmp : "/tmp") + "/reader-fuzz-XXXXXX";
  if (!mkdtemp(workdir.data()) || chdir(workdir.c_str()) != 0) abort();
  std::atexit(removeworkdir);
  startrun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dosmake;
  if (!acceptable(data, size)) return -1;  // kept out of the corpus
  // The records come from a pool that never frees (a run reads one set of makefiles); after a
  // reset nothing points at the older ones, which the leak check is not to report.
  __lsan::ScopedDisabler pool;

  int fd = open(INPUT, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) abort();
  for (size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) abort();
    done += static_cast<size_t>(n);
  }
  close(fd);

  // Each input is read twice: in the base dialect, and with the extended dialect switched on
  // before the first line.
  for (int on = 0; on <= 1; on++) {
    // What one reading leaves behind must not change how the next is read.
    clearmacros();
    errorcount = 0;
    thenval = 0;
    elseval = 0;
    sink.clear();
    if (on) define(SWITCHNAME, "1");

    if (!openfile(INPUT)) abort();
    setrunend(throwend);
    try {
      process(INPUT);
    } catch (const runended&) {
      // The run ended with a fatal error: what it left is not the next reading's to see.
      runreset();
      startrun();
      continue;
    }
    setrunend(nullptr);

    // process gives back the context it was called in, whatever the file held.
    if (msgfile != nullptr || lineno != 0 || ifstack != nullptr) __builtin_trap();
    if (curfile == nullptr) __builtin_trap();
  }
  return 0;
}
