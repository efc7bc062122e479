// The host clock: CLOCK_MONOTONIC read in nanoseconds and in wrapping milliseconds, or a test's clock; the run seed.
#include "engine/os/Clock.h"

#include <time.h>

#include <atomic>

#include "engine/os/RunSwitches.h"

namespace {

std::atomic<TestClock*> testClock{nullptr};

bool ReadMonotonic(struct timespec& now) { return clock_gettime(CLOCK_MONOTONIC, &now) == 0; }

// A test clock with a read step moves on before each reading; it is read on one thread only.
TestClock* SteppedTestClock() {
  TestClock* clock = testClock.load(std::memory_order_acquire);
  if (clock && clock->readStepMilliseconds != 0) clock->Advance(clock->readStepMilliseconds);
  return clock;
}

}  // namespace

uint64_t ClockCounterFrequency() {
  if (TestClock* clock = testClock.load(std::memory_order_acquire)) return clock->frequency;
  struct timespec now;
  return ReadMonotonic(now) ? 1000000000ull : 0;
}

bool ReadClockCounter(uint64_t& value) {
  if (TestClock* clock = SteppedTestClock()) {
    if (clock->counterFails) return false;
    value = clock->counter;
    return true;
  }
  struct timespec now;
  if (!ReadMonotonic(now)) return false;
  value = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
  return true;
}

uint32_t ClockTickMilliseconds() {
  if (TestClock* clock = SteppedTestClock()) return clock->tickMilliseconds;
  struct timespec now;
  if (!ReadMonotonic(now)) return 0;
  // Truncation to 32 bits is the wrap the tick count has always had.
  const uint64_t milliseconds =
      static_cast<uint64_t>(now.tv_sec) * 1000ull + static_cast<uint64_t>(now.tv_nsec) / 1000000ull;
  return static_cast<uint32_t>(milliseconds);
}

bool FixedRunSeed(uint32_t& seed) {
  uint64_t value = 0;
  if (!ReadRunSwitch(kSeedSwitch, value)) return false;
  seed = static_cast<uint32_t>(value);
  return true;
}

uint32_t RunSeed() {
  uint32_t seed = 0;
  return FixedRunSeed(seed) ? seed : ClockTickMilliseconds();
}

void SetTestClock(TestClock* clock) { testClock.store(clock, std::memory_order_release); }

void ClockSleep(uint32_t milliseconds) {
  if (TestClock* clock = testClock.load(std::memory_order_acquire)) {
    clock->Advance(milliseconds);
    return;
  }
  struct timespec pause;
  pause.tv_sec = static_cast<time_t>(milliseconds / 1000u);
  pause.tv_nsec = static_cast<long>(milliseconds % 1000u) * 1000000L;
  // A signal cuts the pause short; the caller's loop measures time itself, so that is harmless.
  nanosleep(&pause, nullptr);
}
