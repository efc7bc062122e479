// The host's calendar clock.
#include "game/services/WallClock.h"

#include "game/services/UtcDate.h"

int64_t WallClock::GetTimeNow() const { return CurrentUtcSeconds(); }

const WallClock& HostWallClock() {
  static const WallClock clock;
  return clock;
}
