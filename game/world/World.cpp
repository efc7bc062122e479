// The world's operations on its object lists.
#include "game/world/World.h"

#include "engine/core/Result.h"

void World::Update(float step) {
  // Nothing in the world moves on its own: a step changes nothing.
  (void)step;
}

int32_t World::DeleteAllObjects() {
  // A world without objects has nothing to unlink.
  return S_OK;
}
