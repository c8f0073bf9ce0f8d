// Deep recursion: a routine on a stack of its own learns when that stack is about to run out.
#include "platform/stack.h"

#include <gtest/gtest.h>

namespace dosmake {
namespace {

// Recurses until the stack counts as short; the depth it got to.
int descend(int depth) {
  volatile char frame[512];  // a frame of some size, so that the stack is used up quickly
  frame[0] = static_cast<char>(depth);
  if (stackshort()) return depth;
  return descend(depth + 1) + frame[0] * 0;
}

void descendfrom(void* p) {
  *static_cast<int*>(p) = descend(0);
}

TEST(Stack, ARoutineLearnsWhenItsStackRunsShort) {
  // 16 MiB of stack holds thousands of such frames, and the check comes before the end.
  int depth = -1;
  runonstack(descendfrom, &depth, 16ul << 20);
  EXPECT_GT(depth, 1000);
  EXPECT_LT(depth, 16 << 20 >> 9);
  // The calling thread's own stack is known too.
  EXPECT_FALSE(stackshort());
}

}  // namespace
}  // namespace dosmake
