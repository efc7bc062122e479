// The world's operations on its object lists.
#include "game/world/World.h"

#include "engine/core/Result.h"

World::World() {
  if (!CurrentObjectPools()) SetCurrentObjectPools(&pools);
}

World::~World() {
  animations.DeleteAll();
  if (CurrentObjectPools() == &pools) SetCurrentObjectPools(nullptr);
}

int32_t World::ResetPools(int32_t memoryPoolSize) {
  DeleteAllObjects();
  animations.DeleteAll();
  return pools.Size(memoryPoolSize);
}

void World::Update(float step) {
  // Nothing in the world moves on its own: a step changes nothing.
  (void)step;
}

int32_t World::DeleteAllObjects() {
  // A world without objects has nothing to unlink.
  return S_OK;
}
