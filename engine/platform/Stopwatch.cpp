// Stopwatch over the host clock.
#include "engine/platform/Stopwatch.h"

#include "engine/os/Clock.h"

namespace {

// Beyond this the counter and the tick disagree too much for the counter to be believed.
constexpr uint64_t kMaxDisagreementMs = 500;

}  // namespace

Stopwatch::Stopwatch() {
  frequency = ClockCounterFrequency();
  counterUsable = frequency != 0 ? 1 : 0;
  Restart();
}

void Stopwatch::Restart() {
  startTick = ClockTickMilliseconds();
  if (counterUsable && !ReadClockCounter(startCounter)) counterUsable = 0;
}

uint32_t Stopwatch::TickMilliseconds() const {
  // Unsigned 32-bit subtraction gives the true distance across a wrap as well.
  return ClockTickMilliseconds() - startTick;
}

long double Stopwatch::Elapsed() {
  lastTickMilliseconds = TickMilliseconds();
  const long double byTick = static_cast<long double>(lastTickMilliseconds) * 0.001L;
  if (!counterUsable) return byTick;
  uint64_t now = 0;
  if (!ReadClockCounter(now)) {
    counterUsable = 0;
    return byTick;
  }
  lastCounter = now;
  // A counter that went backwards wraps to a huge difference, which the cross-check below refuses.
  const uint64_t difference = now - startCounter;
  lastDifference = difference;
  // Wide arithmetic only when the difference times 1000 would overflow (half a year of nanoseconds).
  uint64_t byCounterMs = 0;
  if (difference <= UINT64_MAX / 1000u) {
    byCounterMs = difference * 1000u / frequency;
  } else {
    const unsigned __int128 scaled = static_cast<unsigned __int128>(difference) * 1000u / frequency;
    byCounterMs = scaled > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(scaled);
  }
  // The tick wraps every 49.7 days and the counter does not, so they are compared modulo 2^32.
  const uint32_t gap = static_cast<uint32_t>(byCounterMs) - lastTickMilliseconds;
  const uint32_t disagreement = gap < 0x80000000u ? gap : 0u - gap;
  if (disagreement > kMaxDisagreementMs) return byTick;
  // A 64-bit difference converts exactly into long double, so the full resolution holds however long it ran.
  return static_cast<long double>(difference) / static_cast<long double>(frequency);
}
