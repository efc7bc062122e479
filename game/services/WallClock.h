// WallClock: the calendar's clock as the game folders read it.
#pragma once

#include <cstdint>

// Seconds since 1970, UTC; the host's clock answers, and a test hands in one it sets.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual int64_t GetTimeNow() const;
};

// The host's clock, shared by the whole program.
const WallClock& HostWallClock();
