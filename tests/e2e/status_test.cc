// The exit status word of a program as the host gives it: a code the host cuts to a byte on
// POSIX, and on Windows a code above 255 as a plain failure and the Ctrl-C end as a break.
#include <gtest/gtest.h>

#include "harness.h"

namespace e2e {
namespace {

TEST(Status, CodesBeyondAByteAndTheCtrlCEnd) {
  bool windows = !emulator().empty();
  const file ret = tool("ret");
  row rows[] = {
      {.what = "a code above 255",
       .makefile = "t:\n\tret 300\n",
       .files = {ret},
       .out = memline() + "\tret 300\r\n\r\n** error " + (windows ? "255" : "44") +
              " ** deleting t\r\n",
       .status = 1},
      {.what = "255 itself",
       .makefile = "t:\n\t-ret 255\n",
       .files = {ret},
       .out = memline() + "\t-ret 255\r\n"},
  };
  for (const row& r : rows) check(r);
  // The code of a Ctrl-C end is a break on Windows, which ends the run without a message; on
  // POSIX only its low byte arrives, a plain failure.
  check({.makefile = "t:\n\tret 0xC000013A\n\tret 0\n",
         .files = {ret},
         .out = memline() + "\tret 0xC000013A\r\n" +
                (windows ? "" : "\r\n** error 58 ** deleting t\r\n"),
         .status = 1});
}

}  // namespace
}  // namespace e2e
