// TimedPathBudget: the path budget of a run that need not repeat, measured in real time outside the world.
#pragma once

#include <cstdint>

#include "engine/platform/Stopwatch.h"
#include "game/world/PathBudget.h"

// Seconds of path search one Playing frame may spend on queued requests: a millisecond, so a burst of requests
// spreads over frames instead of stalling one (the slowest frames stay within twice the usual one).
inline constexpr float kPathSecondsPerFrame = 0.001f;

// Lets the world serve requests while its serving in this step has taken less than the seconds given (and always
// its first one); the stopwatch starts when the step starts serving.
class TimedPathBudget final : public PathBudget {
 public:
  explicit TimedPathBudget(float seconds) : limit(seconds) {}
  void Start() override { watch.Restart(); }
  // The step's first request is served whatever the clock says, so a slow machine still moves its queue on.
  bool Allows(int32_t expanded) override { return expanded == 0 || static_cast<float>(watch.Elapsed()) < limit; }

 private:
  float limit;
  Stopwatch watch;
};
