// The world simulation: object lists, players, the tile grid, orders, combat and economy.
#pragma once

#include <cstdint>

#include "engine/core/Random.h"
#include "game/world/Ani.h"
#include "game/world/PlayerTables.h"

struct FrameContext;
class TiXmlElement;

// The world simulation: object lists, players, the tile grid, orders, combat and economy.
class World {
 public:
  World() = default;
  ~World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Deletes every object of the world and every reference the game holds to them; always 0.
  int32_t DeleteAllObjects();

  // The world's own random numbers: world code draws only from here, so one seed gives one world whatever the
  // pictures, sounds and menus draw.
  RandomStream random;

  // Animation definitions.
  // Every Ani definition of the world (the schema's "animations" and the unit animation parts), each
  // loaded once per schema element.
  AniList animations;
  // The definition loaded from element: the one in animations, else a new one from the "Ani" pool, loaded
  // and kept. Null when the pool is full or the load fails; a failed definition gives its slot back.
  Ani* GetAni(FrameContext* frameContext, TiXmlElement* element);

  // The countries of "players.xml" in the chosen language: names, colours and the new-game check.
  PlayerTables playerTables;
};
