// The six pools of a world's objects, their sizing, the current world's pools that new and delete use, the id
// counters new objects take from, and the look-up of live objects that handles read through.
#include "game/world/ObjectPools.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/Array.h"
#include "engine/core/Result.h"
#include "engine/core/EngineLog.h"
#include "game/world/AIGroup.h"
#include "game/world/Ani.h"
#include "game/world/AniInst.h"
#include "game/world/Obj.h"
#include "game/world/Unit.h"

namespace {

// Slot sizes: sizeof the largest class each pool holds. The Part slots hold unit groups and plain objects; the
// emitters' class lies in the view, which checks its size against kEmitterSlotBytes.
constexpr uint32_t kObjSlotBytes = sizeof(Obj);
constexpr uint32_t kUnitSlotBytes = sizeof(Unit);
constexpr uint32_t kAniSlotBytes = sizeof(Ani);
constexpr uint32_t kAniInstSlotBytes = sizeof(AniInst);
constexpr uint32_t kPartSlotBytes = std::max<uint32_t>(sizeof(Obj), sizeof(AIGroup));

uint32_t HeldSlots(int64_t slots) {
  return static_cast<uint32_t>(std::clamp<int64_t>(slots, 0, ObjectPool::MaxCapacity));
}

// The pools of the world whose objects new makes; main thread only.
ObjectPools* currentPools = nullptr;

// The ids of objects made while no world's counters are current.
ObjectIds looseIds;

}  // namespace

ObjectPools* CurrentObjectPools() { return currentPools; }

void SetCurrentObjectPools(ObjectPools* pools) { currentPools = pools; }

// Beside the current pools, so that a handle's read costs one call.
Obj* FindLiveObject(uint32_t objectId) { return currentPools ? currentPools->registry.Find(objectId) : nullptr; }

ObjectIds& CurrentObjectIds() { return currentPools && currentPools->ids ? *currentPools->ids : looseIds; }

uint32_t TakeObjectId() {
  ObjectIds& ids = CurrentObjectIds();
  // 0 is skipped when the counter wraps.
  if (ids.nextObjectId == 0) ids.nextObjectId = 1;
  return ids.nextObjectId++;
}

uint32_t TakeUnitId() {
  ObjectIds& ids = CurrentObjectIds();
  if (ids.nextUnitId == 0) ids.nextUnitId = 1;
  return ids.nextUnitId++;
}

void FreeObjectSlot(ObjectPool ObjectPools::*pool, const char* name, void* object) {
  if (!object) return;
  if (!currentPools) {
    EngineLog("A %s object was deleted with no world's pools current; its slot is left\n", name);
    return;
  }
  (currentPools->*pool).Free(object);
}

ObjectPoolSizes ObjectPoolSizesFor(int32_t memoryPoolSize, const ObjectPoolSizes& mapShare) {
  const int64_t n = std::max<int64_t>(memoryPoolSize, 0);
  ObjectPoolSizes sizes;
  sizes.objSlots = HeldSlots(10 * n + mapShare.objSlots);
  sizes.unitSlots = HeldSlots(5 * n + mapShare.unitSlots);
  sizes.aniSlots = HeldSlots(int64_t{kAniPoolSlots} + mapShare.aniSlots);
  sizes.aniInstSlots = HeldSlots(7 * n + mapShare.aniInstSlots);
  sizes.partSlots = HeldSlots(n / 2 + mapShare.partSlots);
  sizes.emitterSlots = HeldSlots(n / 2 + mapShare.emitterSlots);
  return sizes;
}

ObjectPoolSizes DefinitionSlots(const TiXmlElement* definition) {
  ObjectPoolSizes slots;
  if (!definition) return slots;
  slots.unitSlots = 1;
  // Walked without recursion, so a deeply nested definition costs no stack; the file's depth is capped anyway.
  Array<const TiXmlElement*> pending;
  pending.Add(definition);
  while (pending.Count() > 0) {
    const TiXmlElement* element = pending[pending.Count() - 1];
    pending.SetCount(pending.Count() - 1);
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
      const char* name = child->Value();
      if (std::strcmp(name, "animation") == 0) {
        ++slots.aniInstSlots;
      } else if (std::strcmp(name, "unit") == 0 || std::strcmp(name, "stat") == 0) {
        ++slots.unitSlots;
        pending.Add(child);
      } else if (std::strcmp(name, "object") == 0 || std::strcmp(name, "params") == 0) {
        ++slots.objSlots;
        pending.Add(child);
      }
    }
  }
  return slots;
}

bool ObjectPools::SizedFor(int32_t memoryPoolSize, const ObjectPoolSizes& mapShare) const {
  if (sizedFor < 0 || sizedFor != memoryPoolSize) return false;
  const ObjectPoolSizes wanted = ObjectPoolSizesFor(memoryPoolSize, mapShare);
  return wanted.objSlots == sizedSlots.objSlots && wanted.unitSlots == sizedSlots.unitSlots &&
         wanted.aniSlots == sizedSlots.aniSlots && wanted.aniInstSlots == sizedSlots.aniInstSlots &&
         wanted.partSlots == sizedSlots.partSlots && wanted.emitterSlots == sizedSlots.emitterSlots;
}

int32_t ObjectPools::Size(int32_t memoryPoolSize, const ObjectPoolSizes& mapShare) {
  const ObjectPoolSizes sizes = ObjectPoolSizesFor(memoryPoolSize, mapShare);
  struct PoolPlan {
    const char* name;
    ObjectPool* pool;
    uint32_t slotBytes;
    uint32_t slots;
  } plans[] = {
      {"Obj", &obj, kObjSlotBytes, sizes.objSlots},     {"Unit", &unit, kUnitSlotBytes, sizes.unitSlots},
      {"Ani", &ani, kAniSlotBytes, sizes.aniSlots},     {"AniInst", &aniInst, kAniInstSlotBytes, sizes.aniInstSlots},
      {"Part", &part, kPartSlotBytes, sizes.partSlots}, {"Emitter", &emitter, kEmitterSlotBytes, sizes.emitterSlots},
  };
  for (const PoolPlan& plan : plans) {
    if (plan.slots == ObjectPool::MaxCapacity)
      EngineLog("The %s pool is held to %u slots, the most a pool has\n", plan.name, ObjectPool::MaxCapacity);
  }
  sizedFor = -1;
  for (const PoolPlan& plan : plans) {
    const int32_t result = plan.pool->Init(plan.slotBytes, plan.slots, plan.name);
    if (Failed(result)) {
      EngineLog("FAILED to make the %s pool of %u slots of %u bytes: %d\n", plan.name, plan.slots, plan.slotBytes,
                result);
      return result;
    }
  }
  sizedFor = memoryPoolSize;
  sizedSlots = sizes;
  return S_OK;
}

uint64_t ObjectPools::HeldBytes() const {
  uint64_t bytes = 0;
  for (const ObjectPool* pool : {&obj, &unit, &ani, &aniInst, &part, &emitter})
    bytes += static_cast<uint64_t>(pool->ObjectSize()) * pool->Capacity();
  return bytes;
}

String ObjectPools::Use() const {
  String text;
  for (const ObjectPool* pool : {&obj, &unit, &ani, &aniInst, &part, &emitter}) {
    char entry[64];
    std::snprintf(entry, sizeof(entry), "%s%s %u/%u", text.IsEmpty() ? "" : " ", pool->Name(), pool->Used(),
                  pool->Capacity());
    text += entry;
  }
  return text;
}

String ObjectPools::Shortage() const {
  for (const ObjectPool* pool : {&obj, &unit, &ani, &aniInst, &part, &emitter}) {
    if (pool->Refused() == 0) continue;
    char text[96];
    std::snprintf(text, sizeof(text), "the %s pool of %u slots ran out", pool->Name(), pool->Capacity());
    return String(text);
  }
  return String();
}
