// The world simulation: object lists, players, the tile grid, orders, combat and economy.
#pragma once

#include <cstdint>

// The world simulation: object lists, players, the tile grid, orders, combat and economy.
class World {
 public:
  World() = default;
  ~World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Deletes every object of the world and every reference the game holds to them; always 0.
  int32_t DeleteAllObjects();
};
