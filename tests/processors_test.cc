#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

#include "console/process.h"

// Held to one CPU, as under taskset, the process counts one CPU, not the machine's.
TEST(Processors, AProcessHeldToOneCpuCountsOne) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &before)) {
    first++;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  int counted = usable_processors();
  sched_setaffinity(0, sizeof before, &before);
  EXPECT_EQ(counted, 1);
  EXPECT_GE(usable_processors(), 1);
  EXPECT_LE(usable_processors(), CPU_COUNT(&before));
}
