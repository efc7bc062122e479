// The fixed pools that schema objects of the world are made in, and their sizing from the MemoryPoolSize setting.
#pragma once

#include <cstdint>

#include "engine/core/ObjectPool.h"
#include "game/services/GameSettings.h"
#include "game/world/ObjectRegistry.h"

// Bytes of one slot of the "Emitter" pool: the view's emitter class is checked against it where it is defined.
inline constexpr uint32_t kEmitterSlotBytes = 128;

// The ids new objects take: every object's ObjectId and a unit's UnitId; 0 is never given, so it means "none".
struct ObjectIds {
  uint32_t nextObjectId = 1;
  uint32_t nextUnitId = 1;
};

// The six pools one world's objects are made in. A world owns its pools and empties them before they go.
struct ObjectPools {
  ObjectPool obj;      // "Obj": plain objects and the "object" and "params" parts
  ObjectPool unit;     // "Unit": units, definitions and instances
  ObjectPool ani;      // "Ani": the world's animation definitions
  ObjectPool aniInst;  // "AniInst": animation instances
  ObjectPool part;     // "Part": the computer players' unit groups
  ObjectPool emitter;  // "Emitter": the view's particle emitters, so a busy screen never starves a group
  // Every live object made while these pools are current, by ObjectId: what handles read through.
  ObjectRegistry registry;

  // Prepares the six pools, each with slots of the largest class it holds, for a MemoryPoolSize; earlier slots
  // are dropped, so no object may still lie in them. 0, or the first pool's failure (logged).
  int32_t Size(int32_t memoryPoolSize);
  // Bytes the six pools hold.
  uint64_t HeldBytes() const;

  int32_t sizedFor = -1;  // the MemoryPoolSize the pools were last made for; -1 before and after a failure
  // The counters the objects made in these pools take their ids from: the world's game's, or its definitions'
  // while they load. Not owned.
  ObjectIds* ids = nullptr;
};

// The pools that the world's classes (Obj, Ani, AniInst) are made in and given back to by new and delete: those
// of the current world (see World), null while there is none, when new gives null and delete only logs.
ObjectPools* CurrentObjectPools();
void SetCurrentObjectPools(ObjectPools* pools);

// The next ObjectId and UnitId of the current world's counters; objects made with no world's counters (a test's
// object on the stack) take theirs from a counter of their own.
uint32_t TakeObjectId();
uint32_t TakeUnitId();
// The counters new objects take their ids from now (see TakeObjectId); a loaded unit raises them past its id.
ObjectIds& CurrentObjectIds();

// Gives an object's slot back to that pool of the current world; with no world current the slot is logged and
// left, never written into freed pools.
void FreeObjectSlot(ObjectPool ObjectPools::*pool, const char* name, void* object);

// Default of the MemoryPoolSize setting.
inline constexpr int32_t kDefaultMemoryPoolSize = 4000;
// Slots of the "Ani" pool, whatever the setting says.
inline constexpr uint32_t kAniPoolSlots = 550;

// Slot counts of the six pools for a MemoryPoolSize of n: "Obj" 10n, "Unit" 5n, "Ani" 550, "AniInst" 7n,
// "Part" n/2, "Emitter" n/2, each held within ObjectPool::MaxCapacity (a negative n counts as 0).
struct ObjectPoolSizes {
  uint32_t objSlots;
  uint32_t unitSlots;
  uint32_t aniSlots;
  uint32_t aniInstSlots;
  uint32_t partSlots;
  uint32_t emitterSlots;
};
ObjectPoolSizes ObjectPoolSizesFor(int32_t memoryPoolSize);

// kMaxMemoryPoolSize (game/services/GameSettings.h) is the largest setting whose pools all fit their slots.
