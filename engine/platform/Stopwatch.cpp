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
  const unsigned __int128 scaled = static_cast<unsigned __int128>(difference) * 1000u / frequency;
  const uint64_t byCounterMs = scaled > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(scaled);
  const uint64_t tickMs = lastTickMilliseconds;
  const uint64_t disagreement = byCounterMs > tickMs ? byCounterMs - tickMs : tickMs - byCounterMs;
  if (disagreement > kMaxDisagreementMs) return byTick;
  // A 64-bit difference converts exactly into long double, so the full resolution holds however long it ran.
  return static_cast<long double>(difference) / static_cast<long double>(frequency);
}
