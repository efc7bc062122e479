// Stopwatch: elapsed real time from the monotonic counter, cross-checked against the millisecond tick.
#pragma once

#include <cstdint>

// Measures real time since it was built or restarted. A counter reading that strays more than 500 ms from
// the tick count is not trusted for that reading, so a counter that jumps cannot produce absurd times.
class Stopwatch {
 public:
  Stopwatch();

  // Starts measuring again from now.
  void Restart();
  // Milliseconds by the tick count since the start, correct across the tick's 32-bit wrap.
  uint32_t TickMilliseconds() const;
  // Seconds since the start; callers mostly keep it as float.
  long double Elapsed();

  bool CounterUsable() const { return counterUsable != 0; }

 private:
  uint64_t frequency = 0;
  uint64_t startCounter = 0;
  uint32_t startTick = 0;
  // Cleared for good by the first failing counter read.
  int32_t counterUsable = 0;
  uint64_t lastCounter = 0;
  uint64_t lastDifference = 0;
  uint32_t lastTickMilliseconds = 0;
};
