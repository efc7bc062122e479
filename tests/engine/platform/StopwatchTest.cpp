// Stopwatch against a hand-set clock: the counter's resolution, the 500 ms cross-check and the tick's wrap.
#include "engine/platform/Stopwatch.h"

#include <gtest/gtest.h>

#include "engine/os/Clock.h"

namespace {

// Installs a test clock for the life of the fixture.
class StopwatchTest : public testing::Test {
 protected:
  // Must run before a Stopwatch is built, since its starting values are read from the installed
  // clock.
  void SetUp() override { SetTestClock(&clock); }
  void TearDown() override { SetTestClock(nullptr); }

  TestClock clock;
};

TEST_F(StopwatchTest, CounterGivesFullResolutionWhileItAgreesWithTheTick) {
  struct Case {
    uint64_t frequency;
    uint64_t counts;
    uint32_t tickMs;
    long double seconds;
  };
  // The tick is compared modulo 2^32: 6000000000 ms wraps to 1705032704, and the counter's
  // milliseconds must be reduced the same way to agree.
  const Case cases[] = {
      {3579545, 35795, 10, 35795.0L / 3579545.0L},
      // Past 2^32 counts the counter still gives nanoseconds, not whole milliseconds.
      {1000000000ull, 5000000123ull, 5000, 5.000000123L},
      {1000000000ull, 400000000000ull, 400000, 400.0L},
      // Beyond 49.7 days the tick has wrapped while the counter has not; beyond 213 days the counter's
      // milliseconds no longer fit a 64-bit product.
      {1000000000ull, 6000000000000000ull, static_cast<uint32_t>(6000000000ull), 6000000.0L},
      {1000000000ull, 20000000000000000ull, static_cast<uint32_t>(20000000000ull), 20000000.0L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts);
    clock = TestClock{};
    clock.frequency = c.frequency;
    clock.counter = 777;
    clock.tickMilliseconds = 1234;
    Stopwatch watch;
    clock.counter += c.counts;
    clock.tickMilliseconds += c.tickMs;
    EXPECT_NEAR(static_cast<double>(watch.Elapsed()), static_cast<double>(c.seconds),
                static_cast<double>(c.seconds) * 1e-15);
  }
}

TEST_F(StopwatchTest, CounterStrayingMoreThan500MsFromTheTickIsNotTrusted) {
  struct Case {
    int64_t counterAheadMs;
    double seconds;
  };
  // The tick always says 2 s. A counter 400 ms ahead is believed and gives 2.4, one 600 ms ahead
  // is dropped for 2.0. The limit itself still counts as agreement: 500 passes, 501 does not.
  const Case cases[] = {{600, 2.0}, {400, 2.4}, {-400, 1.6}, {-600, 2.0}, {500, 2.5}, {501, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counterAheadMs);
    clock = TestClock{};
    clock.counter = 1000000000000ull;
    Stopwatch watch;
    clock.tickMilliseconds += 2000;
    clock.counter += static_cast<uint64_t>((2000 + c.counterAheadMs) * 1000000);
    EXPECT_NEAR(static_cast<double>(watch.Elapsed()), c.seconds, 1e-9);
    // The next agreeing reading is believed again.
    clock.counter = 1000000000000ull + 3000000000ull + 1000;
    clock.tickMilliseconds = 3000;
    // The extra 1000 counts are one microsecond, which the tick cannot show, so this proves that
    // the counter was used.
    EXPECT_NEAR(static_cast<double>(watch.Elapsed()), 3.000001, 1e-9);
  }
}

TEST_F(StopwatchTest, CounterGoingBackwardsFallsBackToTheTick) {
  clock.counter = 5000000000ull;
  Stopwatch watch;
  // The step back is only a microsecond and lies within 500 ms of the tick's 250, so the
  // cross-check alone would not catch it.
  clock.counter -= 1000;
  clock.tickMilliseconds += 250;
  EXPECT_NEAR(static_cast<double>(watch.Elapsed()), 0.25, 1e-9);
}

TEST_F(StopwatchTest, TickWrapKeepsEveryMillisecond) {
  // The tick is 256 ms short of its wrap and ends at 744; unsigned subtraction still gives 1000. A
  // frequency of zero means that there is no counter.
  clock.tickMilliseconds = 0xFFFFFF00u;
  clock.frequency = 0;
  Stopwatch watch;
  EXPECT_FALSE(watch.CounterUsable());
  clock.tickMilliseconds += 1000;
  EXPECT_LT(clock.tickMilliseconds, 0xFFFFFF00u);
  EXPECT_EQ(watch.TickMilliseconds(), 1000u);
  EXPECT_NEAR(static_cast<double>(watch.Elapsed()), 1.0, 1e-9);
}

TEST_F(StopwatchTest, FailingCounterReadIsGivenUpForGood) {
  Stopwatch watch;
  ASSERT_TRUE(watch.CounterUsable());
  clock.counterFails = true;
  clock.Advance(30);
  EXPECT_NEAR(static_cast<double>(watch.Elapsed()), 0.030, 1e-9);
  EXPECT_FALSE(watch.CounterUsable());
  clock.counterFails = false;
  // Seven counts are 7 ns, more than the tolerance of 1 ns, so a return to the counter would show.
  clock.counter += 7;
  EXPECT_NEAR(static_cast<double>(watch.Elapsed()), 0.030, 1e-9);

  clock.counterFails = true;
  Stopwatch failingAtStart;
  EXPECT_FALSE(failingAtStart.CounterUsable());
}

// Both starting values must be taken anew, or the first 700 ms would remain in one of the
// readings.
TEST_F(StopwatchTest, RestartMeasuresFromNow) {
  Stopwatch watch;
  clock.Advance(700);
  watch.Restart();
  clock.Advance(20);
  EXPECT_EQ(watch.TickMilliseconds(), 20u);
  EXPECT_NEAR(static_cast<double>(watch.Elapsed()), 0.020, 1e-9);
}

// Runs on the real clock. The tick is read after the first counter value, so the unsigned
// difference is small; a tick lying behind it would wrap to a huge number and fail.
TEST(HostClockTest, ReadingsMoveForwardTogether) {
  ASSERT_EQ(ClockCounterFrequency(), 1000000000ull);
  uint64_t first = 0;
  uint64_t second = 0;
  ASSERT_TRUE(ReadClockCounter(first));
  const uint32_t tick = ClockTickMilliseconds();
  ASSERT_TRUE(ReadClockCounter(second));
  EXPECT_GE(second, first);
  EXPECT_LE(static_cast<uint32_t>(tick - static_cast<uint32_t>(first / 1000000)), 50u);
}

}  // namespace
