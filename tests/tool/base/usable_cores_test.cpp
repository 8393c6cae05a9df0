// A process pinned to some processors, as a container or a CI runner pins it, starts no more
// scan threads than it may run at once.
#include "tool/base/usable_cores.h"

#include <sched.h>

#include <cstddef>

#include <gtest/gtest.h>

namespace {

TEST(UsableCores, CountsTheProcessorsThisProcessMayRunOn) {
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(tool::usable_cores(), static_cast<unsigned>(CPU_COUNT(&before)));

  // Pinned to the first processor it may run on.
  std::size_t first = 0;
  while (!CPU_ISSET(first, &before)) {
    ++first;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned pinned = tool::usable_cores();
  ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(pinned, 1U);
}

}  // namespace
