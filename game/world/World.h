// The world simulation: object lists, players, the tile grid, orders, combat and economy.
#pragma once

#include <cstdint>

#include "engine/core/Random.h"
#include "game/world/Ani.h"
#include "game/world/ObjectPools.h"
#include "game/world/PlayerTables.h"

struct FrameContext;
class TiXmlElement;

// The world simulation: object lists, players, the tile grid, orders, combat and economy.
class World {
 public:
  // Its pools become the current ones (those new and delete use) when no world's are.
  World();
  // Deletes its objects while its pools still stand, then stops being current.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Advances the world by step seconds of game time; the step is always handed in, never read from a clock.
  void Update(float step);

  // Deletes every object of the world and every reference the game holds to them; always 0.
  int32_t DeleteAllObjects();
  // Deletes every object and animation definition, then sizes the pools afresh for a MemoryPoolSize: each game
  // starts with empty pools. 0, or the pools' failure.
  int32_t ResetPools(int32_t memoryPoolSize);

  // The pools the world's objects are made in. Declared before every list of objects, so they are destroyed
  // after the objects in them whatever ends the program.
  ObjectPools pools;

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
