// The debug overlay's work of every frame: the pool watch (the world's step counts its own path searches).
#include "engine/core/EngineLog.h"
#include "game/interface/Interface.h"
#include "game/world/World.h"

namespace {

// A pool is nearly full when fewer slots than this are free.
constexpr uint32_t kPoolWarningFreeSlots = 10;

bool NearlyFull(const ObjectPool& pool) {
  return pool.Capacity() > 0 && pool.Used() + kPoolWarningFreeSlots > pool.Capacity();
}

}  // namespace

bool Interface::DrawDebugOverlay() {
  bool warned = false;
  const ObjectPools& pools = world.pools;
  if (!poolWarningShown && (NearlyFull(pools.obj) || NearlyFull(pools.ani) || NearlyFull(pools.unit) ||
                            NearlyFull(pools.part) || NearlyFull(pools.aniInst) || NearlyFull(pools.emitter))) {
    poolWarningShown = 1;
    warned = true;
    EngineLog("*** WARNING *** memory pool limit reached, increase MemoryPoolSize in settings.xml file.\n");
    EngineLog("Obj %u/%u\nAni %u/%u\n", pools.obj.Used(), pools.obj.Capacity(), pools.ani.Used(), pools.ani.Capacity());
    EngineLog("Unit %u/%u\nPart %u/%u\n", pools.unit.Used(), pools.unit.Capacity(), pools.part.Used(),
              pools.part.Capacity());
    EngineLog("AniInst %u/%u\n", pools.aniInst.Used(), pools.aniInst.Capacity());
    EngineLog("Emitter %u/%u\n", pools.emitter.Used(), pools.emitter.Capacity());
  }
  return warned;
}
