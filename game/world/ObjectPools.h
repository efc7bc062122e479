// The fixed pools that schema objects of the world are made in, and their sizing from the MemoryPoolSize setting
// and the map.
#pragma once

#include <cstdint>

#include "engine/core/ObjectPool.h"
#include "engine/core/String.h"
#include "game/services/GameSettings.h"
#include "game/world/ObjectRegistry.h"

class TiXmlElement;

// Bytes of one slot of the "Emitter" pool: the view's emitter class is checked against it where it is defined.
inline constexpr uint32_t kEmitterSlotBytes = 128;

// The ids new objects take: every object's ObjectId and a unit's UnitId; 0 is never given, so it means "none".
struct ObjectIds {
  uint32_t nextObjectId = 1;
  uint32_t nextUnitId = 1;
};

// Slot counts of the six pools.
struct ObjectPoolSizes {
  uint32_t objSlots = 0;
  uint32_t unitSlots = 0;
  uint32_t aniSlots = 0;
  uint32_t aniInstSlots = 0;
  uint32_t partSlots = 0;
  uint32_t emitterSlots = 0;
};

// The counts for a MemoryPoolSize of n: "Obj" 10n, "Unit" 5n, "Ani" 550, "AniInst" 7n, "Part" n/2, "Emitter" n/2
// (a negative n counts as 0), plus the map's share (the slots the objects of the game's map may take, see
// TerrainMap::MapObjectSlots), each held within ObjectPool::MaxCapacity.
ObjectPoolSizes ObjectPoolSizesFor(int32_t memoryPoolSize, const ObjectPoolSizes& mapShare = {});

// The slots one object made from a schema definition takes in each pool: its own Unit, and a part for each
// "unit", "stat", "object", "params" and "animation" element below it, as the unit load makes them.
ObjectPoolSizes DefinitionSlots(const TiXmlElement* definition);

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

  // Prepares the six pools, each with slots of the largest class it holds, for a MemoryPoolSize and a map's share;
  // earlier slots are dropped, so no object may still lie in them. 0, or the first pool's failure (logged).
  int32_t Size(int32_t memoryPoolSize, const ObjectPoolSizes& mapShare = {});
  // Whether the pools were last made for exactly these counts.
  bool SizedFor(int32_t memoryPoolSize, const ObjectPoolSizes& mapShare) const;
  // Bytes the six pools hold.
  uint64_t HeldBytes() const;
  // What the pools hold now, for the log: "Obj 120/40000 Unit ..." (used and slots of each).
  String Use() const;
  // The first pool that ran out since Size, as "the Unit pool of 5000 slots ran out"; empty when none did.
  String Shortage() const;

  int32_t sizedFor = -1;       // the MemoryPoolSize the pools were last made for; -1 before and after a failure
  ObjectPoolSizes sizedSlots;  // the counts they were last made with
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

// kMaxMemoryPoolSize (game/services/GameSettings.h) is the largest setting.
