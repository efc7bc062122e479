// The combat system's targeting: the per-unit targeting pass, the target searches, the engagement rule and the
// aiming of barrels.
#include "game/world/Combat.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathHelpers.h"
#include "game/world/Movement.h"
#include "game/world/World.h"

namespace {

// Orders the targeting pass gives, by their tags.
constexpr uint16_t kTagReturnToPoint = 17006;
constexpr uint16_t kTagChaseTarget = 17207;

// The turn within which a barrel counts as facing, and a body snaps onto its heading.
constexpr float kSnapDegrees = 4.0f;

Unit* AsUnit(Obj* object) {
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<Unit*>(object) : nullptr;
}

bool IsMoving(const Unit* unit) { return !(unit->Velocity == Vector2D(0, 0)); }

// The heading from one point toward another: 0 up the screen, 90 toward larger x.
float HeadingTo(Vector2D from, Vector2D to) { return FastAngleDeg(to.x - from.x, to.y - from.y) + 90.0f; }

// An angle brought into [0, 360) by fmod. The common angles skip the division: each short way gives what fmod gives
// (taking 360 from an angle between 360 and 720 is exact).
float Wrapped(float angle) {
  if (angle >= 0.0f && angle < 360.0f) return angle;
  if (angle >= 360.0f && angle < 720.0f) return angle - 360.0f;
  if (angle < 0.0f && angle > -360.0f) return angle + 360.0f;
  float result = std::fmod(angle, 360.0f);
  if (result < 0) result += 360.0f;
  return result;
}

// RotateVector, with the turn by 0 (cosine 1, sine 0, whatever the tables hold) worked out without them.
void RotateBy(Vector2D& vector, float degrees) {
  if (degrees == 0.0f) {
    vector.Set(1.0f * vector.x - 0.0f * vector.y, 0.0f * vector.x + 1.0f * vector.y);
    return;
  }
  RotateVector(vector, degrees);
}

// The part's position seen from its parent's origin turned by angle, added to the origin. A part at its parent's
// origin adds nothing: the rotated zero could differ from it only in the sign of a zero, which no heading reads.
void AddPartOffset(Vector2D& origin, const Obj* part, float angle) {
  if (part->Pos == Vector2D(0, 0)) return;
  Vector2D offset = part->Pos;
  RotateBy(offset, angle);
  origin += offset;
}

// Whether aiming the part could turn a barrel: a barrel itself, or a part holding others.
bool MayHoldBarrel(const Obj* part) { return part->HasClassFlags(ClassFlag::Barrel) || part->Children.Count() > 0; }

void ClearTurretMoving(Unit* unit) {
  if (unit->HasClassFlags2(ClassFlag2::HasTurret)) unit->ClassFlags2 &= ~ClassFlag2::TurretMoving;
}

bool IsBuiltMine(const Unit* object) {
  return object->HasClassFlags(ClassFlag::Built) && object->HasClassFlags2(ClassFlag2::Mine);
}

// The owners whose objects a search with these flags may take, as cell summary bits: the searcher's own, or
// every other but its ally's.
uint32_t SearchedOwners(const SpatialIndex& spatial, const Unit* unit, uint32_t flags) {
  if (flags & TargetSearch::OwnOnly) return spatial.OwnerBit(unit->Owner);
  uint32_t owners = SpatialIndex::kAllOwners & ~spatial.OwnBit(unit->Owner);
  if (unit->Owner) owners &= ~spatial.OwnBit(unit->Owner->Ally);
  return owners;
}

// Calls visit on every candidate of a search around the unit within radius, in the order of the list the search
// reads: the objects of the cells around the unit, row by row (an object once for each cell it is in), while the
// radius is below half the world's width, else the player objects. A cell whose summary has none of the wanted bits
// holds no candidate that could pass and is passed over.
template <typename Visit>
void VisitCandidates(const World& world, bool scanEveryObject, const Unit* unit, float radius, uint32_t wanted,
                     Visit&& visit) {
  const int32_t halfWorld = world.mapWidth * world.tileWidth / 2;
  if (scanEveryObject || !(static_cast<float>(halfWorld) > radius)) {
    for (Unit* candidate : world.playerObjects) visit(candidate);
    return;
  }
  const SpatialIndex& spatial = world.spatial;
  CellRange range;
  if (!spatial.CellsNearPoint(unit->Pos, radius, range)) return;
  const int32_t across = spatial.CellsAcross();
  for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
      const int32_t cell = row * across + column;
      if ((spatial.Summary(cell) & wanted) == 0) continue;
      for (Unit* candidate : spatial.cells[cell]) visit(candidate);
    }
  }
}

}  // namespace

uint8_t AcceptAnyObject(const Obj*, const Obj*) { return 1; }

float AngleDifference(float a, float b) {
  if (a + 180.0f < b) return b - 360.0f - a;
  if (a - 180.0f > b) return 360.0f - a + b;
  return b - a;
}

bool Combat::IsInRange(const Unit* unit, const Unit* target) {
  if (!unit || !target) return false;
  const float reach = unit->Range + target->CollisionRad;
  return unit->Pos.DistanceSquared(target->Pos) < reach * reach;
}

bool Combat::CanEngage(const Unit* attacker, const Unit* target) const {
  if (!attacker || !target) return false;
  if (!attacker->CanAttack(target)) return false;
  // Guns for the water's surface and below reach a soldier only while he stands in water.
  if (attacker->AttackMask == (ClassFlag::Surface | ClassFlag::Sub) && target->HasClassFlags(ClassFlag::Infantry))
    return world.ObjectTerrainKind(target) != TerrainKind::Land;
  return true;
}

bool Combat::AimPart(Obj* part, Vector2D target, Vector2D origin, float angle, float step, float* delta) {
  // A part that is no barrel and holds no parts turns nothing and faces nothing.
  if (!part || !MayHoldBarrel(part)) return false;
  bool aimed = false;
  if (part->HasClassFlags(ClassFlag::Barrel)) {
    AddPartOffset(origin, part, angle);
    const float heading = Wrapped(HeadingTo(origin, target) - angle);
    const float difference = AngleDifference(part->Rot, heading);
    if (delta) *delta = difference;
    // The turn rate is the barrel's own: barrels are unit parts.
    const Unit* barrel = AsUnit(part);
    const float turn = (barrel ? barrel->RotVel : 215.0f) * step;
    if (std::fabs(difference) <= kSnapDegrees || turn > std::fabs(difference)) {
      part->Rot = heading;
      aimed = true;
    } else {
      part->Rot += difference < 0 ? -turn : turn;
      NormalizeAngle(part->Rot);
    }
    angle = Wrapped(angle + part->Rot);
  } else if (part->HasClassFlags(ClassFlag::Transform)) {
    AddPartOffset(origin, part, angle);
    angle = Wrapped(angle + part->Rot);
  }
  for (Obj* child : part->Children) {
    if (!child || child->DrawLayer == 0 || child->HasClassFlags(ClassFlag::Animation) || !MayHoldBarrel(child))
      continue;
    if (AimPart(child, target, origin, angle, step, delta)) aimed = true;
  }
  return aimed;
}

bool Combat::AimDelta(const Obj* part, Vector2D point, Vector2D from, float offset, float* delta) {
  if (!part) return false;
  const float heading = Wrapped(HeadingTo(from, point) - offset);
  const float difference = AngleDifference(part->Rot, heading);
  if (delta) *delta = difference;
  return std::fabs(difference) < 20.0f;
}

bool Combat::ScanQualifies(const Unit* unit, const Unit* candidate, uint32_t required, bool withTerrainRule) const {
  if (!candidate->HasClassFlags(required) || candidate->HasClassFlags(ClassFlag::Stat) || candidate == unit ||
      !candidate->Owner || candidate->HasClassFlags(ClassFlag::Dead) || candidate->HasClassFlags(ClassFlag::Ammo))
    return false;
  // The searcher has an owner: the allies are its owner's.
  if (candidate->Owner == unit->Owner || unit->Owner->Ally == candidate->Owner) return false;
  if (!CanEngage(unit, candidate)) return false;
  const float distanceSquared = unit->Pos.DistanceSquared(candidate->Pos);
  if (distanceSquared < unit->MinRange * unit->MinRange ||
      distanceSquared > unit->Range * unit->Range + candidate->CollisionRad * candidate->CollisionRad)
    return false;
  const bool seesCloaked = unit->HasClassFlags(ClassFlag::Infantry) || unit->HasClassFlags2(ClassFlag2::Mine);
  if (!seesCloaked && World::IsCloaked(candidate)) return false;
  if (IsBuiltMine(candidate)) return false;
  if (withTerrainRule) {
    // An aircraft that hunts both air and ground leaves jets faster than itself alone.
    if (unit->HasClassFlags(ClassFlag::Airborne) &&
        (unit->AttackMask & (ClassFlag::Airborne | ClassFlag::Ground)) == (ClassFlag::Airborne | ClassFlag::Ground) &&
        candidate->HasClassFlags(ClassFlag::Airborne) && candidate->HasClassFlags2(ClassFlag2::CantHover) &&
        candidate->Speed > unit->Speed)
      return false;
    if (!Unit::CanOccupyTerrain(unit, world.ObjectTerrainKind(candidate))) return false;
  }
  return true;
}

Unit* Combat::ScanInRange(Unit* unit, bool withTerrainRule) {
  if (!unit->Owner) return nullptr;
  // Armed enemies first; the weakest wins, the earlier of two equally weak.
  const uint32_t passes[2] = {ClassFlag::Attackable | ClassFlag::Commandable | ClassFlag::Gun, ClassFlag::Attackable};
  const uint32_t owners = SearchedOwners(world.spatial, unit, 0);
  Unit* best = nullptr;
  for (int32_t pass = 0; pass < 2 && !best; ++pass) {
    if (pass == 1 && dontAutoAttackUnarmed != 0) break;
    const uint32_t required = passes[pass];
    VisitCandidates(world, scanEveryObject, unit, unit->Range, SpatialIndex::WantedSummary(required, owners),
                    [&](Unit* candidate) {
                      if (!candidate || !ScanQualifies(unit, candidate, required, withTerrainRule)) return;
                      if (!best || candidate->Health < best->Health) best = candidate;
                    });
  }
  return best;
}

bool Combat::CandidatePasses(const Unit* unit, const Unit* candidate, uint32_t flags, uint32_t required,
                             uint32_t excluded, uint32_t required2) const {
  // Shots in flight are no targets: the cells hold them, the player objects do not.
  if (!candidate->HasClassFlags(required) || candidate->HasClassFlags(ClassFlag::Stat) ||
      candidate->HasClassFlags(ClassFlag::Ammo) || candidate == unit)
    return false;
  if (excluded != 0 && candidate->HasClassFlags(excluded)) return false;
  if (!candidate->Owner) return false;
  if (((flags & TargetSearch::DeadOnly) != 0) != candidate->HasClassFlags(ClassFlag::Dead)) return false;
  if (flags & TargetSearch::OwnOnly) {
    if (candidate->Owner != unit->Owner) return false;
  } else if (candidate->Owner == unit->Owner || unit->Owner->Ally == candidate->Owner) {
    // The searcher has an owner: the allies are its owner's.
    return false;
  }
  if ((flags & TargetSearch::NotGrouped) && (candidate->ClassFlags3 & ClassFlag3::Grouped) != 0) return false;
  if (required2 != 0 && !candidate->HasClassFlags2(required2)) return false;
  if ((flags & TargetSearch::AttackRule) && !CanEngage(unit, candidate)) return false;
  if ((flags & TargetSearch::NoFasterJets) && unit->HasClassFlags(ClassFlag::Airborne) &&
      (unit->AttackMask & (ClassFlag::Airborne | ClassFlag::Ground)) == (ClassFlag::Airborne | ClassFlag::Ground) &&
      candidate->HasClassFlags(ClassFlag::Airborne) && candidate->HasClassFlags2(ClassFlag2::CantHover) &&
      candidate->Speed > unit->Speed)
    return false;
  const float distanceSquared = unit->Pos.DistanceSquared(candidate->Pos);
  const float minRangeSquared = unit->MinRange * unit->MinRange;
  if ((flags & (TargetSearch::Nearest | TargetSearch::WithinRange)) && distanceSquared < minRangeSquared) return false;
  if ((flags & TargetSearch::WithinRange) &&
      distanceSquared > unit->Range * unit->Range + candidate->CollisionRad * candidate->CollisionRad)
    return false;
  if ((flags & TargetSearch::DamagedOnly) && (flags & (TargetSearch::Nearest | TargetSearch::Weakest)) &&
      candidate->Health == candidate->MaxHealth)
    return false;
  const bool seesCloaked = (flags & TargetSearch::OwnOnly) != 0 || unit->HasClassFlags(ClassFlag::Infantry) ||
                           unit->HasClassFlags2(ClassFlag2::Mine);
  if (!seesCloaked && World::IsCloaked(candidate)) return false;
  if (IsBuiltMine(candidate)) return false;
  if ((flags & TargetSearch::TerrainRule) && !Unit::CanOccupyTerrain(unit, world.ObjectTerrainKind(candidate)))
    return false;
  return true;
}

Unit* Combat::FindBestTarget(Unit* unit, uint32_t flags, uint32_t required, Array<Unit*>* out, uint32_t excluded,
                             uint32_t required2) {
  if (!unit || !unit->Owner) return nullptr;
  const bool nearest = (flags & TargetSearch::Nearest) != 0;
  const bool weakest = (flags & TargetSearch::Weakest) != 0;
  const bool withinRange = (flags & TargetSearch::WithinRange) != 0;
  if (nearest && !weakest && !withinRange && !out && !scanEveryObject && world.spatial.CellsMatchMap() &&
      world.spatial.cells.Count() > 0)
    return FindNearestInCells(unit, flags, required, excluded, required2);
  Unit* best = nullptr;
  float bestDistanceSquared = 0;
  float bestHealth = 0;
  auto consider = [&](Unit* candidate) {
    if (!candidate || !CandidatePasses(unit, candidate, flags, required, excluded, required2)) return;
    const float distanceSquared = unit->Pos.DistanceSquared(candidate->Pos);
    // A later candidate at an equal distance wins; an equally weak one does not.
    if (nearest && best && distanceSquared > bestDistanceSquared) return;
    if (weakest && best && !(candidate->Health < bestHealth)) return;
    if (out) out->Add(candidate);
    best = candidate;
    bestDistanceSquared = nearest || withinRange ? distanceSquared : 0;
    bestHealth = candidate->Health;
  };
  if (withinRange) {
    VisitCandidates(world, scanEveryObject, unit, unit->Range,
                    SpatialIndex::WantedSummary(required, SearchedOwners(world.spatial, unit, flags)), consider);
  } else {
    for (Unit* candidate : world.playerObjects) consider(candidate);
  }
  return best;
}

Unit* Combat::FindNearestInCells(Unit* unit, uint32_t flags, uint32_t required, uint32_t excluded, uint32_t required2) {
  const SpatialIndex& spatial = world.spatial;
  const int32_t across = spatial.CellsAcross();
  const int32_t down = spatial.CellsDown();
  const float cellWidth = float(spatial.cellTilesX * world.tileWidth);
  const float cellHeight = float(spatial.cellTilesY * world.tileHeight);
  const Vector2D at = unit->Pos;
  const int32_t column = std::clamp(int32_t(std::floor(at.x / cellWidth)), 0, across - 1);
  const int32_t row = std::clamp(int32_t(std::floor(at.y / cellHeight)), 0, down - 1);
  const uint32_t wanted = SpatialIndex::WantedSummary(required, SearchedOwners(world.spatial, unit, flags));
  Unit* best = nullptr;
  float bestDistanceSquared = 0;
  auto consider = [&](Unit* candidate) {
    if (!candidate || candidate == best || !CandidatePasses(unit, candidate, flags, required, excluded, required2))
      return;
    const float distanceSquared = at.DistanceSquared(candidate->Pos);
    if (best && distanceSquared > bestDistanceSquared) return;
    // Of two at one distance the walk over the player objects keeps the later; so do the cells.
    if (best && distanceSquared == bestDistanceSquared &&
        world.playerObjects.Find(candidate) < world.playerObjects.Find(best))
      return;
    best = candidate;
    bestDistanceSquared = distanceSquared;
  };
  for (int32_t ring = 0;; ++ring) {
    const int32_t left = column - ring, right = column + ring, top = row - ring, bottom = row + ring;
    for (int32_t y = std::max(top, 0); y <= std::min(bottom, down - 1); ++y) {
      const bool edgeRow = y == top || y == bottom;
      for (int32_t x = std::max(left, 0); x <= std::min(right, across - 1); ++x) {
        if (!edgeRow && x != left && x != right) continue;
        const int32_t cell = y * across + x;
        if ((spatial.Summary(cell) & wanted) == 0) continue;
        for (Unit* candidate : spatial.cells[cell]) consider(candidate);
      }
    }
    // Everything outside the searched block stands at least this far away: the cells at the grid's edge hold
    // whatever lies beyond it.
    float margin = -1;
    auto closer = [&margin](float distance) {
      if (margin < 0 || distance < margin) margin = distance;
    };
    if (left > 0) closer(at.x - float(left) * cellWidth);
    if (right < across - 1) closer(float(right + 1) * cellWidth - at.x);
    if (top > 0) closer(at.y - float(top) * cellHeight);
    if (bottom < down - 1) closer(float(bottom + 1) * cellHeight - at.y);
    if (margin < 0) break;
    if (best && bestDistanceSquared < margin * margin) break;
  }
  return best;
}

Unit* Combat::FinishSearch(Unit* unit, Unit* found) {
  if (unit->Stance == StanceDefend && found && !found->HasClassFlags(ClassFlag::Gun)) found = nullptr;
  const bool human = unit->Owner && unit->Owner->Type == PlayerHuman;
  if (!found && unit->HasClassFlags(ClassFlag::Mobile) && unit->Owner && unit->Stance != StanceDefend) {
    using namespace TargetSearch;
    Unit* armed = FindBestTarget(unit, WideSearch, ClassFlag::Attackable | ClassFlag::Commandable | ClassFlag::Gun,
                                 nullptr, 0, 0);
    Unit* building =
        FindBestTarget(unit, WideSearch, ClassFlag::Attackable | ClassFlag::Static, nullptr, ClassFlag::Wall, 0);
    // A building is preferred unless an armed unit is more than six tiles nearer.
    const float margin = 6.0f * static_cast<float>(world.tileWidth);
    if (building && (!armed || unit->Pos.Distance(building->Pos) < unit->Pos.Distance(armed->Pos) + margin)) {
      found = building;
    } else {
      found = armed;
    }
    if (!found) found = FindBestTarget(unit, WideSearch, ClassFlag::Attackable, nullptr, 0, 0);
    if (found && human && (unit->Stance == StanceAttack || unit->Stance == StanceEngage)) {
      const float sight = 1.5f * unit->ViewRad + found->CollisionRad;
      if (unit->Pos.DistanceSquared(found->Pos) > sight * sight) found = nullptr;
    }
  }
  if (dontAutoAttackUnarmed != 0 && human && found && !found->HasClassFlags(ClassFlag::Gun)) found = nullptr;
  return found;
}

Unit* Combat::FindTarget(Unit* unit) {
  if (!unit) return nullptr;
  Unit* found = ScanInRange(unit, true);
  if (!found) {
    found = FindBestTarget(unit, TargetSearch::InRangeSearch, ClassFlag::Attackable, nullptr,
                           unit->HasClassFlags(ClassFlag::Mobile) ? ClassFlag::Wall : 0, 0);
  }
  return FinishSearch(unit, found);
}

int32_t Combat::UpdateTargeting(const StepContext& context, Unit* unit) {
  if (!unit || unit->Stance == StanceHold) return 0;
  const float step = context.TimeStep;
  // The unit's own target, read once: each read of the handle is a look-up.
  Obj* ownTarget = unit->Target.Get();
  Unit* target = AsUnit(ownTarget);
  if (unit->HasClassFlags2(ClassFlag2::Transport)) {
    if (Obj* carried = unit->Link.Get()) {
      carried->Pos = unit->Pos;
      carried->Rot = unit->Rot;
    }
    if (target && target->Owner == unit->Owner) target = nullptr;
  }
  if (!unit->HasClassFlags(ClassFlag::Commandable | ClassFlag::Gun) || (unit->AttackMask & ClassFlag::Missile) != 0 ||
      unit->HasClassFlags2(ClassFlag2::ManualFire))
    return 0;
  unit->RetargetTimer += step;
  unit->SearchTimer += step;

  if ((unit->RetargetTimer > 0.1f || unit->FireTimer < 1.0f) && unit->FireTimer >= unit->RepeatRate &&
      unit->Stance != StanceDefend && IsMoving(unit) && (!target || !IsInRange(unit, target)) &&
      !World::IsCloaked(unit)) {
    unit->RetargetTimer = world.random.Fraction() * 0.05f;
    if (Unit* found = ScanInRange(unit, false)) {
      target = found;
      if (unit->Stance == StanceEngage || unit->Stance == StancePatrol) {
        unit->Target = found;
        ownTarget = found;
      }
    } else if (unit->HasClassFlags(ClassFlag::Infantry)) {
      // Soldiers face where they go.
      AimPart(unit, unit->Pos + unit->Velocity, Vector2D(0, 0), 0, step, nullptr);
    }
  }

  if (ownTarget && !target) {
    ClearTurretMoving(unit);
    return 0;
  }
  if (target)
    Engage(context, unit, target, ownTarget == target);
  else
    IdleSearch(unit);
  return 0;
}

void Combat::IdleSearch(Unit* unit) {
  if (unit->ClassFlags3 & ClassFlag3::ManualTarget) {
    ClearTurretMoving(unit);
    return;
  }
  if (!unit->HasClassFlags2(ClassFlag2::CantHover) && unit->Orders.Count() > 0) return;
  // The longer since the last shot, the rarer the search.
  if (unit->FireTimer > 20.0f && unit->SearchTimer < 2.0f) return;
  if (unit->FireTimer > 2.0f && unit->SearchTimer < 0.5f) return;
  if (unit->SearchTimer < 0.3f) return;
  unit->SearchTimer = world.random.Fraction() * 0.2f;

  if (!(unit->ReturnPoint == Vector2D(0, 0)) && unit->HasClassFlags(ClassFlag::Mobile) && unit->State != StateLanding) {
    if (unit->CountOrders(OrderMove) == 0 && unit->CountOrders(OrderFindPath) == 0)
      unit->InsertOrder(kTagReturnToPoint, OrderFindPath, 1.0f, unit->ReturnPoint, nullptr, -1, 1);
    return;
  }
  using namespace TargetSearch;
  Unit* found = FindBestTarget(unit, InRangeSearch, ClassFlag::Attackable | ClassFlag::Commandable | ClassFlag::Gun,
                               nullptr, 0, 0);
  if (!found) {
    found = FindBestTarget(unit, InRangeSearch, ClassFlag::Attackable, nullptr,
                           unit->HasClassFlags(ClassFlag::Mobile) ? ClassFlag::Wall : 0, 0);
  }
  unit->Target = FinishSearch(unit, found);
}

void Combat::Engage(const StepContext& context, Unit* unit, Unit* target, bool ownTarget) {
  const float step = context.TimeStep;
  if (target->Owner == unit->Owner && target->HasClassFlags(ClassFlag::Repair)) return;
  unit->StateTimer = 0;
  if (unit->SearchTimer > 5.0f) {
    // A computer player gives up on a wall after 5 s, and on a built mine after 30 s.
    const bool computer = unit->Owner && unit->Owner->Type != PlayerHuman;
    const bool wall = target->HasClassFlags(ClassFlag::Wall) && !target->HasClassFlags(ClassFlag::Gate);
    if ((wall && computer) || (unit->SearchTimer > 30.0f && IsBuiltMine(target))) {
      unit->SearchTimer = 0;
      unit->Target = nullptr;
      return;
    }
  }
  if (target->HasClassFlags(ClassFlag::Dead)) {
    unit->SearchTimer = 10.0f;
    unit->Target = nullptr;
    return;
  }
  if (!IsInRange(unit, target)) {
    Chase(unit, target);
    return;
  }

  if (unit->HasClassFlags(ClassFlag::Airborne) && unit->State != 0 && unit->State != StateFall &&
      unit->CountOrders(OrderTakeoff) == 0) {
    unit->State = 0;
    unit->StateTimer = 0;
    unit->DrawLayer = 100;
    unit->ClassFlags &= ~ClassFlag::Ground;
    World::SetAnimationsRunning(unit, true);
  }
  const float distanceSquared = unit->Pos.DistanceSquared(target->Pos);
  if (ownTarget && !unit->HasClassFlags2(ClassFlag2::CantHover)) {
    // The harder computer players close in under a shield before they stop to fight.
    const bool underShield = unit->Owner && unit->Owner->Type >= PlayerNormal && target->ShieldRad != 0 &&
                             distanceSquared > 0.7f * target->ShieldRad * target->ShieldRad;
    if (!underShield) {
      unit->ReturnPoint = Vector2D(0, 0);
      unit->Velocity = Vector2D(0, 0);
      // Taking the FindPath orders away drops the unit's path requests too; a unit without orders may still have
      // requests to drop.
      if (unit->Orders.Count() > 0) {
        world.RemoveOrders(unit, OrderMove);
        world.RemoveOrders(unit, OrderFindPath);
      } else {
        world.paths.RemovePathRequests(unit, 0);
      }
    }
  }
  if (unit->Stance == StanceDefend && World::IsCloaked(unit)) return;
  if (!IsMoving(unit) && !unit->HasClassFlags2(ClassFlag2::HasTurret) && !unit->HasClassFlags2(ClassFlag2::CantHover)) {
    float heading = HeadingTo(unit->Pos, target->Pos);
    NormalizeAngle(heading);
    const float difference = AngleDifference(unit->Rot, heading);
    const float turn = unit->RotVel * step;
    if (std::fabs(difference) <= kSnapDegrees || turn > std::fabs(difference)) {
      unit->Rot = heading;
    } else {
      unit->Rot += difference < 0 ? -turn : turn;
      NormalizeAngle(unit->Rot);
    }
  }
  if (unit->State == StateLanding) return;
  if (unit->HasClassFlags2(ClassFlag2::Stun)) {
    if (unit->FireTimer >= unit->RepeatRate) {
      Detonate(unit);
      unit->FireTimer = 0;
    }
    return;
  }
  if (target->Owner == unit->Owner && unit->HasClassFlags(ClassFlag::Repair)) return;
  if (!unit->HasClassFlags2(ClassFlag2::HasTurret) && unit->HasClassFlags2(ClassFlag2::CantHover) &&
      !AimDelta(unit, target->Pos, unit->Pos, 0, nullptr))
    return;
  if (AimPart(unit, target->Pos, Vector2D(0, 0), 0, step, nullptr)) {
    ClearTurretMoving(unit);
    if (unit->FireTimer >= unit->RepeatRate) {
      // A bomber releases only over its target.
      if (unit->HasClassFlags2(ClassFlag2::Bomber) && Unit::TestOverlap(unit, target) != 0) return;
      FireWeapon(target, unit, unit, Vector2D(0, 0), 0);
      unit->FireTimer = 0;
    }
  } else if (unit->HasClassFlags2(ClassFlag2::HasTurret)) {
    unit->ClassFlags2 |= ClassFlag2::TurretMoving;
  }
}

void Combat::Chase(Unit* unit, Unit* target) {
  if (!unit->HasClassFlags(ClassFlag::Mobile) ||
      (unit->Stance != StanceAttack && unit->Stance != StanceEngage && unit->Stance != StancePatrol)) {
    unit->Target = nullptr;
    return;
  }
  TakeOffAircraft(unit);
  // A chase is planned again at most once a second.
  if (unit->SearchTimer <= 1.0f) return;
  if (unit->Link || IsJobUnit(unit)) {
    unit->SearchTimer = 0;
    return;
  }
  if (target->Owner == unit->Owner && target->Link && target->Link.Get() != unit) {
    unit->Target = nullptr;
    return;
  }
  if ((unit->AttackMask & ClassFlag::Airborne) != 0 &&
      (unit->HasClassFlags(ClassFlag::Ground) || unit->HasClassFlags(ClassFlag::Surface)) &&
      target->HasClassFlags(ClassFlag::Airborne) && unit->SearchTimer < 5.0f)
    return;
  if (World::IsCloaked(target)) return;
  unit->SearchTimer = 0;
  // A target of opportunity is not chased.
  if (unit->State == StateFall || !world.AreWaypointsClearOfLink(unit) || unit->Target != target) return;
  unit->Velocity = Vector2D(0, 0);
  world.RemoveOrders(unit, OrderMove);
  world.RemoveOrders(unit, OrderFindPath);
  unit->InsertOrder(kTagChaseTarget, OrderFindPath, 1.0f, target->Pos, target, -1, 1);
}

void Combat::TakeOffAircraft(Unit*) {}

bool Combat::IsJobUnit(const Unit*) const { return false; }
