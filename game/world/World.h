// The world simulation: object lists, players, the tile grid, orders, combat and economy.
#pragma once

// The world simulation: object lists, players, the tile grid, orders, combat and economy.
class World {
 public:
  World() = default;
  ~World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;
};
