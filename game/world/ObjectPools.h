// The fixed pools that schema objects of the world are made in, and their sizing from the MemoryPoolSize setting.
#pragma once

#include <cstdint>

#include "engine/core/ObjectPool.h"
#include "game/services/GameSettings.h"

// "Obj": plain objects and the "object" and "params" parts.
ObjectPool& ObjPool();
// "Unit": units, definitions and instances.
ObjectPool& UnitPool();
// "Ani": animation definitions of the world and of the interface.
ObjectPool& AniPool();
// "AniInst": animation instances.
ObjectPool& AniInstPool();
// "Part": emitters and the computer players' unit groups.
ObjectPool& PartPool();

// Default of the MemoryPoolSize setting.
inline constexpr int32_t kDefaultMemoryPoolSize = 4000;
// Slots of the "Ani" pool, whatever the setting says.
inline constexpr uint32_t kAniPoolSlots = 550;

// Slot counts of the five pools for a MemoryPoolSize of n: "Obj" 10n, "Unit" 5n, "Ani" 550, "AniInst" 7n,
// "Part" n/2, each held within ObjectPool::MaxCapacity (a negative n counts as 0).
struct ObjectPoolSizes {
  uint32_t objSlots;
  uint32_t unitSlots;
  uint32_t aniSlots;
  uint32_t aniInstSlots;
  uint32_t partSlots;
};
ObjectPoolSizes ObjectPoolSizesFor(int32_t memoryPoolSize);

// kMaxMemoryPoolSize (game/services/GameSettings.h) is the largest setting whose pools all fit their slots.

// Prepares the five pools, each with slots of the largest class it holds; done once by the settings, before
// any schema object is made (earlier slots are dropped). 0, or the first pool's failure (logged).
int32_t SizeObjectPools(int32_t memoryPoolSize);
