// Players for worlds made in code, in the tests and the benchmarks alike.
#pragma once

#include "game/world/Player.h"
#include "game/world/World.h"

namespace worldtest {

// A new player of the world, numbered after those before it and seeing with its own sight bit; the first one added
// is the local player. The world deletes it.
inline Player* AddPlayer(World& world) {
  Player* player = new Player();
  const int32_t index = world.players.Count();
  player->Number = index + 1;
  player->VisibilityBit = 1u << index;
  player->VisionMask = player->VisibilityBit;
  world.players.Add(player);
  if (!world.localPlayer) world.localPlayer = player;
  return player;
}

}  // namespace worldtest
