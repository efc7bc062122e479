// PathBudget: how much path searching one world step may do, handed to the step by whoever runs it.
#pragma once

#include <cstdint>

// Asked before each queued path request is served; the world itself never measures time, so a budget of time
// lives with the caller. A step starts with nothing spent, so a budget that allows anything at all serves the
// step's first request and a queue can never stall.
class PathBudget {
 public:
  // The step starts serving its queued requests.
  virtual void Start() {}
  // Whether one more request may be served; expansions counts the tiles the step's searches expanded so far.
  virtual bool Allows(int32_t expansions) = 0;

 protected:
  ~PathBudget() = default;
};

// A budget of expanded tiles: the same searches are served on any machine, so a seeded run repeats.
class ExpansionBudget final : public PathBudget {
 public:
  explicit ExpansionBudget(int32_t limit) : limit(limit) {}
  bool Allows(int32_t expansions) override { return expansions < limit; }

 private:
  int32_t limit;
};
