// The five pools of world objects and their sizing.
#include "game/world/ObjectPools.h"

#include <algorithm>

#include "engine/core/Result.h"
#include "engine/core/EngineLog.h"
#include "game/world/AIGroup.h"
#include "game/world/Ani.h"
#include "game/world/AniInst.h"
#include "game/world/Obj.h"
#include "game/world/Unit.h"

namespace {

// Slot sizes: sizeof the largest class each pool holds. The Part slots hold unit groups and plain objects
// until the emitters are entered here.
constexpr uint32_t kObjSlotBytes = sizeof(Obj);
constexpr uint32_t kUnitSlotBytes = sizeof(Unit);
constexpr uint32_t kAniSlotBytes = sizeof(Ani);
constexpr uint32_t kAniInstSlotBytes = sizeof(AniInst);
constexpr uint32_t kPartSlotBytes = std::max<uint32_t>(sizeof(Obj), sizeof(AIGroup));

uint32_t HeldSlots(int64_t slots) {
  return static_cast<uint32_t>(std::clamp<int64_t>(slots, 0, ObjectPool::MaxCapacity));
}

}  // namespace

// Each pool is built on first use, so an owner that asks for the pools while it is being built (the Game)
// is destroyed before them, whatever order the program's files are initialised in.
ObjectPool& ObjPool() {
  static ObjectPool pool;
  return pool;
}
ObjectPool& UnitPool() {
  static ObjectPool pool;
  return pool;
}
ObjectPool& AniPool() {
  static ObjectPool pool;
  return pool;
}
ObjectPool& AniInstPool() {
  static ObjectPool pool;
  return pool;
}
ObjectPool& PartPool() {
  static ObjectPool pool;
  return pool;
}

ObjectPoolSizes ObjectPoolSizesFor(int32_t memoryPoolSize) {
  const int64_t n = std::max<int64_t>(memoryPoolSize, 0);
  return {HeldSlots(10 * n), HeldSlots(5 * n), kAniPoolSlots, HeldSlots(7 * n), HeldSlots(n / 2)};
}

int32_t SizeObjectPools(int32_t memoryPoolSize) {
  const ObjectPoolSizes sizes = ObjectPoolSizesFor(memoryPoolSize);
  struct PoolPlan {
    const char* name;
    ObjectPool* pool;
    uint32_t slotBytes;
    uint32_t slots;
  } plans[] = {
      {"Obj", &ObjPool(), kObjSlotBytes, sizes.objSlots},
      {"Unit", &UnitPool(), kUnitSlotBytes, sizes.unitSlots},
      {"Ani", &AniPool(), kAniSlotBytes, sizes.aniSlots},
      {"AniInst", &AniInstPool(), kAniInstSlotBytes, sizes.aniInstSlots},
      {"Part", &PartPool(), kPartSlotBytes, sizes.partSlots},
  };
  if (memoryPoolSize > kMaxMemoryPoolSize) {
    EngineLog("MemoryPoolSize %d is more than the pools hold; each pool keeps at most %u slots\n", memoryPoolSize,
              ObjectPool::MaxCapacity);
  }
  for (const PoolPlan& plan : plans) {
    const int32_t result = plan.pool->Init(plan.slotBytes, plan.slots);
    if (Failed(result)) {
      EngineLog("FAILED to make the %s pool of %u slots of %u bytes: %d\n", plan.name, plan.slots, plan.slotBytes,
                result);
      return result;
    }
  }
  return S_OK;
}
