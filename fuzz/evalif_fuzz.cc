// Fuzz target over the !if condition evaluator: any text, checked for a consistent answer. The
// evaluator's messages go to a sink emptied for every input: written out, they would fill the
// fuzzer's logs at millions of runs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/diag.h"
#include "platform/console.h"
#include "reader/evalif.h"
#include "reader/evalparse.h"

namespace {

std::string sink;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dosmake::concapture(&sink);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dosmake;
  sink.clear();
  // The evaluator reads up to the first zero, as it does in the line buffer.
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* start = text.c_str();
  size_t len = strlen(start);
  errorcount = 0;
  thenval = 0;
  elseval = 0;
  int16_t before = errorcount;
  int result = evalif(start);
  // The answer is 0 or 1, never 1 after an error, and reading stays inside the text.
  if (result != 0 && result != 1) __builtin_trap();
  if (result == 1 && (experror || Lex > LEXEND)) __builtin_trap();
  if (experror && errorcount == before) __builtin_trap();
  if (exprpos < start || exprpos > start + len) __builtin_trap();
  return 0;
}
