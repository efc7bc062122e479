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
