// Salvage: a player's object recycled for ore and destroyed, for the user's orders and the computer players alike.
#include <algorithm>

#include "game/world/World.h"

namespace {

// Only an object left alone this long pays back ore, unless the game itself is younger.
constexpr float kSalvageQuietSeconds = 30.0f;

}  // namespace

int32_t World::SalvageObject(Unit* object) {
  if (!object || object->HasClassFlags(ClassFlag::Dead)) return 0;
  Player* owner = object->Owner;
  int32_t ore = 0;
  const bool pays = owner && object->MaxHealth != 0 && !object->HasClass("NotSalvagable") &&
                    (gameTime - object->LastHitTime > kSalvageQuietSeconds || gameTime < kSalvageQuietSeconds);
  if (pays) {
    // A finished object returns half its worth as it stands; one still under construction all it cost.
    const float share = object->HasClassFlags(ClassFlag::Built) ? object->Health / object->MaxHealth * 0.5f : 1.0f;
    ore = int32_t(share * object->Cost);
    // Credits above the storage leave no room at all: a salvage never takes ore away.
    const int32_t room = std::max(0, int32_t(owner->MetalStorageTotal) - owner->counts.Credits);
    ore = std::clamp(ore, 0, room);
    if (ore > 0)
      ore = production.AddOre(owner, ore, true);
    else if (float(owner->counts.Credits) >= owner->MetalStorageTotal)
      production.WarnStorageFull(owner);
  }
  object->Kill(frameContext, random);
  OnObjectDestroyed(object, 0);
  return ore;
}
