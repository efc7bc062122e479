// The five pools of world objects and their sizing.
#include "game/world/ObjectPools.h"

#include <algorithm>

#include "engine/core/Result.h"
#include "engine/core/EngineLog.h"
#include "game/world/Ani.h"
#include "game/world/AniInst.h"
#include "game/world/Obj.h"

namespace {

ObjectPool objPool;
ObjectPool unitPool;
ObjectPool aniPool;
ObjectPool aniInstPool;
ObjectPool partPool;

// Slot sizes: sizeof the largest class each pool holds. The Unit and Part slots hold a plain Obj until
// those classes are entered here.
constexpr uint32_t kObjSlotBytes = sizeof(Obj);
constexpr uint32_t kUnitSlotBytes = sizeof(Obj);
constexpr uint32_t kAniSlotBytes = sizeof(Ani);
constexpr uint32_t kAniInstSlotBytes = sizeof(AniInst);
constexpr uint32_t kPartSlotBytes = sizeof(Obj);

uint32_t HeldSlots(int64_t slots) {
  return static_cast<uint32_t>(std::clamp<int64_t>(slots, 0, ObjectPool::MaxCapacity));
}

}  // namespace

ObjectPool& ObjPool() { return objPool; }
ObjectPool& UnitPool() { return unitPool; }
ObjectPool& AniPool() { return aniPool; }
ObjectPool& AniInstPool() { return aniInstPool; }
ObjectPool& PartPool() { return partPool; }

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
      {"Obj", &objPool, kObjSlotBytes, sizes.objSlots},
      {"Unit", &unitPool, kUnitSlotBytes, sizes.unitSlots},
      {"Ani", &aniPool, kAniSlotBytes, sizes.aniSlots},
      {"AniInst", &aniInstPool, kAniInstSlotBytes, sizes.aniInstSlots},
      {"Part", &partPool, kPartSlotBytes, sizes.partSlots},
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
