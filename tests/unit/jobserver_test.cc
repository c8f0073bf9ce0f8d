// The words of MAKEFLAGS that name a job server: which server a value names, and the value a
// serving make hands its programs.
#include "platform/jobserver.h"

#include <gtest/gtest.h>

#include <string>

namespace dosmake {
namespace {

TEST(jobserver, TheServerThatMakeflagsNames) {
  const struct {
    const char* flags;
    const char* auth;  // null: none
  } cases[] = {
      {" -j4 --jobserver-auth=3,4", "3,4"},
      {"k -j --jobserver-fds=5,6", "5,6"},
      {"--jobserver-auth=fifo:/tmp/GMfifo1", "fifo:/tmp/GMfifo1"},
      // The last one counts; a word that only begins the same way is another.
      {"--jobserver-fds=3,4 --jobserver-auth=7,8", "7,8"},
      {"--jobserver-authx=3,4", nullptr},
      {"-j4", nullptr},
      {"", nullptr},
      // Definitions after "--" are not options.
      {"s -- X=--jobserver-auth=3,4", nullptr},
      {"s -- --jobserver-auth=3,4", nullptr},
      {"--jobserver-auth=3,4 -- X=1", "3,4"},
      // A blank kept in a word by a backslash.
      {"--jobserver-auth=fifo:/tmp/a\\ b -k", "fifo:/tmp/a\\ b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    std::string auth = "unchanged";
    EXPECT_EQ(flagsauth(c.flags, &auth), c.auth != nullptr);
    EXPECT_EQ(auth, c.auth ? c.auth : "unchanged");
  }
}

TEST(jobserver, TheFlagsAServerHandsItsPrograms) {
  const struct {
    const char* flags;
    const char* served;
  } cases[] = {
      {"", " -j4 --jobserver-auth=5,6"},
      {"k", "k -j4 --jobserver-auth=5,6"},
      {" -j8 --jobserver-auth=3,4", " -j4 --jobserver-auth=5,6"},
      {"ks -j --jobserver-fds=3,4 --no-print-directory",
       "ks --no-print-directory -j4 --jobserver-auth=5,6"},
      {"-j8 -k", " -k -j4 --jobserver-auth=5,6"},
      // Before the definitions, which stay as they came.
      {"s -j8 -- X=1 Y=-j3", "s -j4 --jobserver-auth=5,6 -- X=1 Y=-j3"},
      {"k  ", "k -j4 --jobserver-auth=5,6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(flagsserved(c.flags, 4, "5,6"), c.served);
  }
}

}  // namespace
}  // namespace dosmake
