// The Playing frame's object pass over the world: stuck and crowded units, one spatial cell a frame, and the
// missile defence.
#include "engine/core/MathHelpers.h"
#include "game/world/Order.h"
#include "game/world/World.h"

namespace {

// Orders the crowd pass gives, by their tags.
constexpr int32_t kTagWalkAwayFromCrowd = 24427;
constexpr int32_t kTagShootDownMissile = 20115;

// Both are subs, both aircraft, or both move on the ground or the water's surface.
bool SameMovementKind(const Unit* a, const Unit* b) {
  if (a->HasClassFlags(ClassFlag::Sub)) return b->HasClassFlags(ClassFlag::Sub);
  if (a->HasClassFlags(ClassFlag::Airborne)) return b->HasClassFlags(ClassFlag::Airborne);
  const uint32_t surfaceOrGround = ClassFlag::Ground | ClassFlag::Surface;
  return (a->ClassFlags & surfaceOrGround) != 0 && (b->ClassFlags & surfaceOrGround) != 0;
}

bool IsMoving(const Unit* object) { return !object->Velocity.IsNear(Vector2D(0, 0), 0.1f); }

}  // namespace

void World::UpdateCrowdedCell() {
  const int32_t cellCount = spatial.cells.Count();
  if (cellCount == 0) return;
  if (crowdCellIndex >= cellCount || crowdCellIndex < 0) crowdCellIndex = 0;
  const SpatialCell& cell = spatial.cells[crowdCellIndex];
  crowdCellIndex = (crowdCellIndex + 1) % cellCount;

  Array<Unit*>& crowd = spatial.scratchSelection;
  crowd.Clear();
  constexpr uint32_t kNeverCrowded = ClassFlag::Resource | ClassFlag::Stat | ClassFlag::Missile | ClassFlag::Ammo;
  for (int32_t i = 0; i < cell.Count(); ++i) {
    Unit* object = cell[i];
    if (object && object->HasClassFlags(ClassFlag::Mobile) && object->Owner && !object->Link &&
        (object->ClassFlags & kNeverCrowded) == 0)
      crowd.Add(object);
  }

  for (int32_t i = 0; i < crowd.Count(); ++i) {
    Unit* unit = crowd[i];
    // A gun never keeps one of its own side as its target.
    if (unit->HasClassFlags(ClassFlag::Gun) && !unit->HasClassFlags(ClassFlag::Repair) &&
        !unit->HasClassFlags2(ClassFlag2::Transport)) {
      const Unit* target = static_cast<const Unit*>(unit->Target.Get());
      if (target && target->Owner == unit->Owner) unit->Target = nullptr;
    }

    int32_t tileX = 0;
    int32_t tileY = 0;
    GetObjectTile(unit, tileX, tileY);
    if (!Unit::CanOccupyTerrain(unit, TileKind(tileX, tileY))) {
      // A unit standing where it may not, next to ground it may take, is left to walk off by itself.
      bool standable = false;
      if (tileX > 0 && tileY > 0 && tileX < mapWidth - 1 && tileY < mapHeight - 1) {
        for (int32_t dy = -1; dy <= 1 && !standable; ++dy) {
          for (int32_t dx = -1; dx <= 1 && !standable; ++dx) {
            if ((dx != 0 || dy != 0) && Unit::CanOccupyTerrain(unit, TileKind(tileX + dx, tileY + dy)))
              standable = true;
          }
        }
      }
      if (standable) continue;
      buildSites.FindBuildSite(unit->Owner, unit, unit->Pos, 0);
    }

    if (unit->Orders.Count() != 0) continue;
    for (int32_t j = i + 1; j < crowd.Count(); ++j) {
      const Unit* other = crowd[j];
      if (other == unit || !SameMovementKind(unit, other)) continue;
      const float reach = unit->CollisionRad + other->CollisionRad;
      if (unit->Pos.DistanceSquared(other->Pos) >= 0.5f * reach * reach) continue;
      const int32_t angle = random.Range(0, 360);
      const Vector2D away{unit->Pos.x + CosDeg(angle) * static_cast<float>(tileWidth),
                          unit->Pos.y + SinDeg(angle) * static_cast<float>(tileHeight)};
      unit->InsertOrder(kTagWalkAwayFromCrowd, OrderFindPath, 0, away, nullptr, -1, 1);
      break;
    }
  }
  crowd.Clear();
}

void World::DefendAgainstMissiles() {
  bool missileInFlight = false;
  for (int32_t i = 0; i < playerObjects.Count() && !missileInFlight; ++i) {
    const Unit* object = playerObjects[i];
    missileInFlight = object && object->HasClassFlags(ClassFlag::Missile) && IsMoving(object);
  }
  if (!missileInFlight) return;

  for (int32_t i = 0; i < playerObjects.Count(); ++i) {
    Unit* defender = playerObjects[i];
    if (!defender || (defender->AttackMask & ClassFlag::Missile) == 0 || defender->FireTimer < defender->RepeatRate ||
        defender->Orders.Count() != 0 || defender->HasClassFlags(ClassFlag::Dead))
      continue;
    // The last moving enemy missile within reach is the one shot at.
    Array<Unit*>& found = combat.missileCandidates;
    found.Clear();
    combat.FindBestTarget(defender, TargetSearch::WithinRange, ClassFlag::Missile, &found, ClassFlag::Dead, 0);
    Unit* chosen = nullptr;
    for (Unit* missile : found) {
      if (IsMoving(missile)) chosen = missile;
    }
    found.Clear();
    if (chosen) defender->InsertOrder(kTagShootDownMissile, OrderManualFire, 0, Vector2D(0, 0), chosen, -1, 0);
  }
}
