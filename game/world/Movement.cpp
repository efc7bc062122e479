// The movement primitives and collision tests: angle normalisation, the overlap of collision circles, steering
// toward a waypoint, the bobbing offset, barrel turning, the death of a unit, the tile-ahead test with its
// crushing and the response of a blocked unit.
#include "game/world/Movement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/Random.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"

void NormalizeAngle(float& angle) {
  // An angle already in [0, 360) is what fmod would leave.
  if (angle >= 0.0f && angle < 360.0f) return;
  const bool negative = angle < 0;
  angle = std::fmod(angle, 360.0f);
  if (negative) angle += 360.0f;
}

// Unit state and overlap.

void Unit::EnterState(FrameContext* frameContext, int32_t state) {
  if (state == 0) state = State;
  for (int32_t i = 0; i < Children.Count(); ++i) {
    Obj* group = Children[i];
    if (!group) continue;
    if (group->StateGroup != state) {
      group->DrawLayer = 0;
      continue;
    }
    group->DrawLayer = 1;
    // A params part overrides the unit's own values while the state lasts (Speed, Armor, ViewRad ...).
    for (int32_t j = 0; j < group->Children.Count(); ++j) {
      const Obj* part = group->Children[j];
      if (part && part->HasClassFlags2(ClassFlag2::Params) && part->Element) LoadXml(frameContext, part->Element);
    }
  }
}

void Unit::Kill(FrameContext* frameContext, RandomStream& random) {
  State = StateDead;
  StateTimer = 0;
  ClassFlags |= ClassFlag::Dead;
  // An aircraft keeps its flying picture while it falls; the object step shows its group when it lands.
  if (!HasClassFlags(ClassFlag::Airborne)) EnterState(frameContext, StateDead);
  if (HasClassFlags(ClassFlag::Infantry)) Rot = static_cast<float>(random.Rand()) / 32767.0f * 360.0f;
}

namespace {

// Touching circles count as overlapping.
bool CirclesMeet(float ax, float ay, float ar, float bx, float by, float br) {
  const float dx = ax - bx;
  const float dy = ay - by;
  const float reach = ar + br;
  return dx * dx + dy * dy <= reach * reach;
}

// Whether the circle meets any sphere of the unit.
bool CircleMeetsSpheres(float x, float y, float radius, const Unit* unit) {
  for (const Sphere& sphere : unit->Spheres) {
    if (CirclesMeet(x, y, radius, sphere.x, sphere.y, sphere.radius)) return true;
  }
  return false;
}

}  // namespace

int32_t Unit::TestOverlap(const Unit* unit, const Unit* other) {
  const float reach = unit->CollisionRad + other->CollisionRad;
  if (unit->Pos.DistanceSquared(other->Pos) > reach * reach) return 1;
  const bool ownSpheres = unit->Spheres.Count() > 0;
  const bool otherSpheres = other->Spheres.Count() > 0;
  if (ownSpheres && otherSpheres) {
    for (const Sphere& sphere : other->Spheres) {
      if (CircleMeetsSpheres(sphere.x, sphere.y, sphere.radius, unit)) return 0;
    }
    return 1;
  }
  if (ownSpheres) return CircleMeetsSpheres(other->Pos.x, other->Pos.y, other->CollisionRad, unit) ? 0 : 1;
  if (otherSpheres) return CircleMeetsSpheres(unit->Pos.x, unit->Pos.y, unit->CollisionRad, other) ? 0 : 1;
  return 0;
}

// Steering and small motions.

void World::SteerToWaypoint(Unit* unit) {
  if (!unit || unit->Orders.Count() == 0 || unit->Orders[0].Kind != OrderMove) return;
  const Order& order = unit->Orders[0];
  Vector2D direction{order.X - unit->Pos.x, order.Y - unit->Pos.y};
  if (std::abs(direction.x) > 0.01f || std::abs(direction.y) > 0.01f) direction.Normalize();
  unit->Velocity = direction * (unit->SpeedLimit > 0 ? unit->SpeedLimit : unit->Speed);
}

void World::MoveByHeading(Unit* object, float angleX, float angleY, float amountX, float amountY) {
  if (!object) return;
  constexpr float kDegreesPerRadian = 57.29578f;
  // The angles grow with game time; a value too large for a whole degree stands still rather than overflow.
  auto wholeDegrees = [](float radians) {
    const float degrees = radians * kDegreesPerRadian;
    if (!(std::abs(degrees) < 2.0e9f)) return 0;
    return static_cast<int32_t>(degrees);
  };
  object->Pos.x += SinDeg(wholeDegrees(angleX)) * amountX;
  object->Pos.y += SinDeg(wholeDegrees(angleY)) * amountY;
  ClampToMap(object->Pos);
}

void World::RotateBarrels(Obj* object, float degrees) {
  if (!object) return;
  if (object->HasClassFlags(ClassFlag::Barrel)) {
    float rotation = object->Rot + degrees;
    NormalizeAngle(rotation);
    object->Rot = rotation;
  }
  for (int32_t i = 0; i < object->Children.Count(); ++i) {
    Obj* part = object->Children[i];
    if (part && part->DrawLayer != 0 && !part->HasClassFlags(ClassFlag::Animation)) RotateBarrels(part, degrees);
  }
}

// The tile ahead and blocking.

Unit* World::CheckTileAhead(Unit* unit, int32_t tileX, int32_t tileY) {
  if (!unit) return nullptr;
  const bool single = unit->Width == 1 && unit->Height == 1;
  const bool crusher = unit->HasClassFlags2(ClassFlag2::RemoveBuildOn) &&
                       !(unit->HasClassFlags(ClassFlag::Airborne) && unit->Altitude > 0);
  // A small unit passes at once when nothing stands on the tile. Trees hold no tile, so a crusher always looks.
  if (single && !crusher) {
    if (!pathGrid.InGrid(tileX, tileY)) return nullptr;
    if ((pathGrid.TileCells[pathGrid.TileIndex(tileX, tileY)].flags & TileFlag::GroundOccupied) == 0) return nullptr;
  }
  const Vector2D rounded{std::floor(unit->Pos.x + 0.5f), std::floor(unit->Pos.y + 0.5f)};
  spatial.QueryCellsNearPoint(rounded, std::trunc(unit->CollisionRad), spatial.scratchCells);

  // The unit stands on the tile's centre for the tests, its collision circles with it.
  const Vector2D saved = unit->Pos;
  const Vector2D shift =
      Vector2D(static_cast<float>(tileX * tileWidth), static_cast<float>(tileY * tileHeight)) - saved;
  auto moveBy = [unit](Vector2D offset) {
    unit->Pos += offset;
    for (Sphere& sphere : unit->Spheres) {
      sphere.x += offset.x;
      sphere.y += offset.y;
    }
  };
  moveBy(shift);

  const Player* owner = unit->Owner;
  auto crush = [this](Unit* victim) {
    victim->Kill(frameContext, random);
    OnObjectDestroyed(victim, 0);
  };
  Unit* blocker = nullptr;
  for (int32_t c = 0; c < spatial.scratchCells.Count() && !blocker; ++c) {
    const SpatialCell& cell = spatial.cells[spatial.scratchCells[c]];
    for (int32_t i = 0; i < cell.Count(); ++i) {
      Unit* object = cell[i];
      if (!object || object == unit) continue;
      if (!object->Owner) {
        if (crusher && object->HasClassFlags2(ClassFlag2::Tree) && !object->HasClassFlags(ClassFlag::Dead) &&
            Unit::TestOverlap(unit, object) == 0)
          crush(object);
        continue;
      }
      if ((object->ClassFlags & (ClassFlag::Ground | ClassFlag::Surface)) == 0 ||
          object->HasClassFlags(ClassFlag::Ammo) || (object->HasClassFlags(ClassFlag::Gate) && object->Owner == owner))
        continue;
      const bool enemy = !owner || (object->Owner != owner && object->Owner != owner->Ally);
      if (crusher && object->HasClassFlags(ClassFlag::Infantry) && enemy) {
        if (!object->HasClassFlags(ClassFlag::Dead) && Unit::TestOverlap(unit, object) == 0) crush(object);
        continue;
      }
      if (object->Occupy == 0 || object->HasClassFlags(ClassFlag::Dead)) continue;
      const bool blocks = single ? FootprintContainsTile(object, tileX, tileY) : Unit::TestOverlap(unit, object) == 0;
      if (blocks) {
        blocker = object;
        break;
      }
    }
  }
  moveBy(saved - unit->Pos);
  unit->Pos = saved;
  return blocker;
}

void World::HandleBlockedUnit(Unit* unit, Unit* blocker) {
  if (!unit || !blocker) return;
  if (!(blocker->Velocity == Vector2D(0, 0))) {
    // A unit without velocity, or one turned against the blocker, is not going the same way.
    const float lengths = std::sqrt(unit->Velocity.LengthSquared()) * std::sqrt(blocker->Velocity.LengthSquared());
    bool sameWay = false;
    if (lengths > 0) {
      const float dot = unit->Velocity.x * blocker->Velocity.x + unit->Velocity.y * blocker->Velocity.y;
      const float cosine = std::clamp(dot / lengths, -1.0f, 1.0f);
      sameWay = std::acos(cosine) * 57.29578f < 5.0f;
    }
    if (sameWay && unit->Speed > blocker->Speed) {
      unit->SpeedLimit = blocker->Speed;
    } else {
      unit->InsertOrder(OrderTag::FollowWait, OrderWait, 0.2f, {0, 0}, nullptr, 0, 0);
      unit->Velocity = {0, 0};
    }
    return;
  }

  RemoveOrders(unit, OrderMove);
  unit->Velocity = {0, 0};

  if (blocker->HasClassFlags(ClassFlag::Gate) && combat.CanEngage(unit, blocker)) {
    // The gate is broken through first; the old goal waits behind it.
    unit->InsertOrder(OrderTag::GateTarget, OrderFutureTarget, 0, unit->ReturnPoint, unit->Target, -1, 0);
    unit->Target = blocker;
    return;
  }

  if (!unit->Target) {
    if (unit->ReturnPoint == Vector2D(0, 0)) return;
    const float near = 9.0f * static_cast<float>(tileWidth) * static_cast<float>(tileHeight);
    if (unit->Pos.DistanceSquared(unit->ReturnPoint) < near) {
      unit->ReturnPoint = {0, 0};
      return;
    }
  }
  if (unit->Width > 1 || unit->Height > 1)
    unit->InsertOrder(OrderTag::LargeUnitWait, OrderWait, 0.2f, {0, 0}, nullptr, 0, 0);
  const int32_t blocks = unit->CountOrders(OrderHitObsticle);
  unit->InsertOrder(OrderTag::BlockedWait, OrderWait, static_cast<float>(blocks), {0, 0}, nullptr, -1, 0);
  unit->InsertOrder(OrderTag::BlockedMark, OrderHitObsticle, 5.0f, unit->Pos, nullptr, -1, 0);
  if (blocks >= 11) {
    // The unit gives up on its way: a random point 3.6 tiles off, then its old goal again.
    RemoveOrders(unit, OrderHitObsticle);
    paths.RemovePathRequests(unit, 0);
    RemoveOrders(unit, OrderFindPath);
    RemoveOrders(unit, OrderFutureTarget);
    const int32_t angle = random.Rand() % 360;
    const Vector2D detour{unit->Pos.x + CosDeg(angle) * 3.6f * static_cast<float>(tileWidth),
                          unit->Pos.y + SinDeg(angle) * 3.6f * static_cast<float>(tileHeight)};
    unit->InsertOrder(OrderTag::DetourPath, OrderFindPath, 1.0f, detour, nullptr, -1, 1);
    unit->InsertOrder(OrderTag::DetourTarget, OrderFutureTarget, 0, unit->ReturnPoint, unit->Target, -1, 0);
    return;
  }
  unit->InsertOrder(OrderTag::BlockedRetryPath, OrderFindPath, 1.0f, unit->ReturnPoint, unit->Target, -1, 1);
}
