// The test clock's read step: each reading moves the clock on, so loops that wait for time end under it.
#include "engine/os/Clock.h"

#include <gtest/gtest.h>

#include "engine/platform/Stopwatch.h"

namespace {

class ClockTest : public testing::Test {
 protected:
  void SetUp() override { SetTestClock(&clock); }
  void TearDown() override { SetTestClock(nullptr); }

  TestClock clock;
};

TEST_F(ClockTest, EveryReadingMovesCounterAndTickOnTogether) {
  clock.readStepMilliseconds = 5;
  uint64_t first = 0;
  uint64_t second = 0;
  ASSERT_TRUE(ReadClockCounter(first));
  ASSERT_TRUE(ReadClockCounter(second));
  EXPECT_EQ(second - first, 5000000u);
  // A tick read steps too, and both readings stay in step with each other.
  EXPECT_EQ(ClockTickMilliseconds(), 15u);
  EXPECT_EQ(clock.counter, 15000000u);
  // Without a step the clock stands still between reads, as before.
  clock.readStepMilliseconds = 0;
  EXPECT_EQ(ClockTickMilliseconds(), 15u);
  EXPECT_EQ(ClockTickMilliseconds(), 15u);
}

TEST_F(ClockTest, WaitingForTwoSecondsEndsAndTheCounterStaysTrusted) {
  clock.readStepMilliseconds = 1;
  Stopwatch watch;
  int reads = 0;
  long double seconds = 0;
  while ((seconds = watch.Elapsed()) < 2.0L && reads < 100000) ++reads;
  // Each Elapsed reads the tick and the counter: two milliseconds a call.
  EXPECT_NEAR(reads, 1000, 2);
  EXPECT_TRUE(watch.CounterUsable());
  EXPECT_GE(seconds, 2.0L);
  EXPECT_LT(seconds, 2.01L);
}

TEST_F(ClockTest, SleepingUnderTheTestClockMovesItOnInstead) {
  clock.tickMilliseconds = 10;
  ClockSleep(250);
  EXPECT_EQ(clock.tickMilliseconds, 260u);
  EXPECT_EQ(clock.counter, 250000000u);
}

}  // namespace
