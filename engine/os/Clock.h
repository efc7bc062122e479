// The clock behind every stopwatch: a 64-bit monotonic counter and a 32-bit millisecond tick, settable by tests.
#pragma once

#include <cstdint>

// Counts per second of the counter (nanoseconds on this host); 0 when the counter cannot be used.
uint64_t ClockCounterFrequency();

// Reads the counter into value; false (value untouched) when it cannot be read.
bool ReadClockCounter(uint64_t& value);

// Milliseconds since an arbitrary start, wrapping at 2^32 as the system tick count does.
uint32_t ClockTickMilliseconds();

// The seed of a run's random streams: TIDEFRONT_SEED when it holds a plain decimal number from 0 to 4294967295 (so a
// seeded run repeats), else the millisecond tick.
uint32_t RunSeed();
// True with the seed when TIDEFRONT_SEED holds such a number.
bool FixedRunSeed(uint32_t& seed);

// A clock whose readings a test sets by hand. While one is installed every call above answers from it:
// frequency 0 or counterFails make the counter unusable or its reads fail. With a read step, every read of
// the counter or the tick first moves both forward by that many milliseconds, so a loop that waits for
// time to pass ends under it as it would under the host's clock.
struct TestClock {
  uint64_t frequency = 1000000000ull;
  uint64_t counter = 0;
  uint32_t tickMilliseconds = 0;
  bool counterFails = false;
  uint32_t readStepMilliseconds = 0;

  // Moves both readings forward by the same time.
  void Advance(uint32_t milliseconds) {
    counter += frequency * milliseconds / 1000;
    tickMilliseconds += milliseconds;
  }
};

// Installs a test clock (it must outlive its use); null returns to the host's clock.
void SetTestClock(TestClock* clock);

// Gives up the processor for about that many milliseconds; under a test clock the clock moves on by that time
// instead, so waiting costs a test nothing.
void ClockSleep(uint32_t milliseconds);
