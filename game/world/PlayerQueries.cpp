// World: counting a player's live objects and the computer players' value of attacking one enemy object.
#include <cmath>

#include "engine/core/MathHelpers.h"
#include "game/world/World.h"

namespace {

// What a target is worth by its kind, before its health counts: the first rule that fits wins.
float TargetWorth(const Unit* target) {
  if (target->Name == "Headquarters") return 0.5f;
  if (target->HasClassFlags2(ClassFlag2::Extractor)) return 2.0f;
  if (target->HasClassFlags(ClassFlag::MegaUnit)) return target->HasClassFlags(ClassFlag::Built) ? 0.0f : 1.0f;
  if (target->HasClassFlags2(ClassFlag2::Factory)) return 2.0f;
  if (target->MetalStorage > 0) return 1.5f;
  if (target->PowerReserve > 0) return 0.5f;
  return 1.0f;
}

float DistanceSquared(Vector2D a, Vector2D b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

int32_t World::CollectPlayerObjects(const Player* owner, const String& typeName, Array<Unit*>* out,
                                    uint32_t mask) const {
  const Array<Unit*>& source = owner ? playerObjects : objects;
  const bool anyName = typeName.IsEmpty();
  int32_t count = 0;
  for (Unit* object : source) {
    if (!object || (object->ClassFlags & mask) != mask || object->Owner != owner) continue;
    if (object->HasClassFlags(ClassFlag::Dead)) continue;
    if (!anyName && !(object->Name == typeName)) continue;
    // An array that cannot grow leaves the object out, but it is still counted.
    if (out) out->Add(object);
    ++count;
  }
  return count;
}

int32_t World::ScoreAttackTarget(Vector2D origin, const Unit* target, const Array<Unit*>& list) {
  if (!target) return 0;
  const Player* owner = target->Owner;
  float score = TargetWorth(target) * target->MaxHealth;
  for (const Unit* other : list) {
    if (!other || other == target || other->Owner != owner) continue;
    const float d2 = DistanceSquared(other->Pos, target->Pos);
    const bool built = other->HasClassFlags(ClassFlag::Built);
    if (other->HasClassFlags(ClassFlag::Gun)) {
      const float reach = target->CollisionRad + other->Range;
      if (d2 < reach * reach) score += built ? -other->MaxHealth : other->MaxHealth;
    } else if (other->ShieldRad != 0) {
      const float reach = target->CollisionRad + other->ShieldRad;
      if (d2 < reach * reach) score += built ? -3.0f * other->Health : 0.3f * other->Health;
    } else {
      const float reach = target->CollisionRad + other->CollisionRad;
      if (d2 < 4.0f * reach * reach) score += (other->PowerReserve > 0 ? 0.1f : 0.3f) * other->Health;
    }
  }
  // The way there, in steps of 4.5 tiles: every gun of the target's owner within 3 tiles of a step counts.
  const float reach = 3.0f * float(tileWidth);
  const float reach2 = reach * reach;
  Vector2D direction(target->Pos.x - origin.x, target->Pos.y - origin.y);
  direction *= FastInvSqrt(direction.x * direction.x + direction.y * direction.y);
  const Vector2D step(direction.x * 1.5f * reach, direction.y * 1.5f * reach);
  spatial.scratchSelection.Clear();
  Vector2D point = origin;
  // A step that is not a number or zero could never leave the map; the map's diagonal bounds the walk.
  const int32_t maxSteps = int32_t((worldWidth + worldHeight) / std::max(1.5f * reach, 1.0f)) + 2;
  for (int32_t steps = 0; steps < maxSteps; ++steps) {
    for (Unit* other : list) {
      if (!other || DistanceSquared(other->Pos, point) > reach2) continue;
      if (spatial.scratchSelection.Find(other) < 0) spatial.scratchSelection.Add(other);
    }
    if (DistanceSquared(target->Pos, point) <= reach2) break;
    point += step;
    if (!(point.x >= 0 && point.y >= 0 && point.x <= worldWidth && point.y <= worldHeight)) break;
  }
  for (const Unit* other : spatial.scratchSelection) {
    if (other != target && other->Owner == owner && other->HasClassFlags(ClassFlag::Gun)) score -= other->MaxHealth;
  }
  spatial.scratchSelection.Clear();
  const float distance = std::sqrt(DistanceSquared(origin, target->Pos));
  const float span = float(mapWidth) * float(tileWidth) * 1.4f;
  const float discount = span > 0 ? 1.0f - distance / span : 1.0f;
  return int32_t(discount * score);
}
