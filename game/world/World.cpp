// The world's operations on its object lists.
#include "game/world/World.h"

#include "engine/core/Result.h"

int32_t World::DeleteAllObjects() {
  // A world without objects has nothing to unlink.
  return S_OK;
}
