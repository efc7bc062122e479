// The object step and the world's step: the object pass with its orders, the push-apart of overlapping units,
// and the step that runs every pass in its one order.
#include <cmath>

#include "engine/core/MathHelpers.h"
#include "game/world/FrameContext.h"
#include "game/world/Movement.h"
#include "game/world/PathBudget.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"

namespace {

bool Alive(const Unit* object) { return !object->HasClassFlags(ClassFlag::Dead); }

bool Moving(const Unit* object) { return !object->Velocity.IsNear(Vector2D(0, 0), 0.1f); }

// The idle swivel of a gun that has not fired for a while, degrees per second, by the seconds since its last
// shot within a two-minute round.
float IdleSwivelRate(float fireTimer) {
  const float m = std::fmod(fireTimer, 120.0f);
  if (m > 20 && m <= 21) return 60;
  if (m > 21 && m <= 23) return -60;
  if (m > 23 && m <= 24) return 60;
  if (m > 80 && m <= 85) return 72;
  return 0;
}

}  // namespace

void World::UpdateObject(Unit* object, const StepContext& context) {
  if (!object) return;
  const float step = context.TimeStep;
  ++objectUpdateCount;
  object->StateTimer += step;
  // The flag tells the sounds read after the step that the turret turned during it.
  object->ClassFlags2 &= ~ClassFlag2::TurretMoving;
  // A unit whose target has gone looks for another at once.
  if (object->Target.Lost()) {
    object->Target = nullptr;
    object->SearchTimer = 10.0f;
  }

  if (object->HasClassFlags(ClassFlag::Dead) && !object->HasClassFlags2(ClassFlag2::Remove)) {
    if (object->HasClassFlags(ClassFlag::Missile)) {
      object->ClassFlags2 |= ClassFlag2::Remove;
      return;
    }
    const bool airborne = object->HasClassFlags(ClassFlag::Airborne);
    bool falling = false;
    if (airborne && rules.EditMode == 0) {
      if (object->Altitude > 0) {
        object->Altitude -= step * 1.5f;
        falling = true;
      } else {
        object->Altitude = 0;
        if (host) {
          host->SpawnEffect(EffectSparks, object, nullptr, &object->Pos);
          host->SpawnEffect(EffectExplosion, object, nullptr, &object->Pos);
          host->AddScorchMark(object);
        }
      }
    }
    if (!falling) {
      if (airborne) object->EnterState(frameContext, 0);
      if (object->HasClassFlags(ClassFlag::Infantry)) {
        const TerrainKind kind = ObjectTerrainKind(object);
        if (kind == TerrainKind::Water || kind == TerrainKind::Deep) {
          object->State = StateDeadWater;
          object->EnterState(frameContext, StateDeadWater);
        }
      }
      if (host) host->DrawIntoTerrain(object);
      object->ClassFlags2 |= ClassFlag2::Remove;
    }
  }

  object->FireTimer += step;
  if (!(object->DisabledTime > 0)) production.UpdateProduction(object, context);

  const bool ebb = rules.EbbUnits != 0;
  // The idle animations (hovering, bobbing, a gun's swivel) move world state, so they run by the game step, the
  // game clock and the object's own phase whether the view shows the object or not: a paused game (step 0)
  // stands still, and what the camera sees changes nothing.
  const float gameTime = context.GameTime;
  const float phase = static_cast<float>(object->UnitId & 0xFF);
  // Sizes scale with the definitions' resolution.
  const float scaleY = frameContext ? frameContext->ScaleY : 1.0f;
  auto hover = [&]() {
    const float amount = scaleY * step * 7.0f;
    MoveByHeading(object, (phase + gameTime) * 5.0f, (phase + gameTime) * 7.0f, amount, amount);
  };
  auto bob = [&]() {
    const float amount = scaleY * step * 10.0f;
    MoveByHeading(object, gameTime * 3.0f, gameTime * 2.0f, amount, 0.3f * amount);
  };
  auto onWater = [&]() {
    const TerrainKind kind = ObjectTerrainKind(object);
    return kind == TerrainKind::Water || kind == TerrainKind::Deep;
  };

  if (object->HasClassFlags(ClassFlag::Built | ClassFlag::Mobile)) {
    const bool airborne = object->HasClassFlags(ClassFlag::Airborne);
    if (airborne && object->HasClassFlags2(ClassFlag2::CantHover) && !Moving(object)) {
      paths.StartQueuedFindPath(object);
      SteerToWaypoint(object);
    }
    if (Moving(object)) {
      object->Pos += object->Velocity * step;
      ClampToMap(object->Pos);
      if (object->EffectIndex[EffectTracks] != 0 && object->HasClassFlags(ClassFlag::Ground) && (passFrames & 1) != 0 &&
          host)
        host->UpdateTracks(object);
    } else if (object->Orders.Count() < 2 && ebb) {
      if (airborne && object->State == 0 && !object->HasClassFlags(ClassFlag::Missile)) {
        hover();
      } else if ((object->HasClassFlags(ClassFlag::Surface) ||
                  (object->HasClassFlags(ClassFlag::Sub) && object->HasClassFlags2(ClassFlag2::Floating))) &&
                 onWater()) {
        bob();
      }
    }
    return;
  }

  const bool built = object->HasClassFlags(ClassFlag::Built);
  if (object->HasClassFlags2(ClassFlag2::Floating) && ebb) {
    if (built && object->HasClassFlags(ClassFlag::Airborne)) {
      hover();
    } else if (built && (object->HasClassFlags(ClassFlag::Surface) || object->HasClassFlags(ClassFlag::Sub)) &&
               ObjectTerrainKind(object) != TerrainKind::Marsh) {
      bob();
    }
  } else if (built && object->HasClassFlags(ClassFlag::Static) && object->RepeatRate < 5.0f) {
    const float rate = IdleSwivelRate(object->FireTimer);
    if (rate != 0) RotateBarrels(object, step * rate);
  }
}

void World::UpdateObjects(const StepContext& context) {
  const float step = context.TimeStep;
  objectUpdateCount = 0;
  constexpr uint32_t kActors = ClassFlag::Commandable | ClassFlag::Scavenge | ClassFlag::Gate | ClassFlag::Missile;
  // By index and re-reading the count: a step may append objects, and no cached end may outlive that.
  for (int32_t i = 0; i < playerObjects.Count(); ++i) {
    Unit* object = playerObjects[i];
    if (!object || object->HasClassFlags(ClassFlag::Stat)) continue;
    if (object->DisabledTime > 0) object->DisabledTime -= step;
    if (object->HasClassFlags(ClassFlag::Built) && Alive(object) && object->HasClassFlags2(ClassFlag2::SkipUpdate))
      continue;
    UpdateObject(object, context);
    const bool actor = (object->ClassFlags & kActors) != 0 || object->HasClassFlags2(ClassFlag2::Mine);
    // A built object has no construction time left, whatever BuildTime its type gives it.
    if (!actor || !object->HasClassFlags(ClassFlag::Built) || !Alive(object) || object->DisabledTime > 0) continue;
    combat.UpdateTargeting(context, object);
    CarryOutOrder(context, object);
    production.IssueOrders(context, object);
  }
}

void World::SpaceOutUnits(float step) {
  Array<Unit*>& nearby = spatial.scratchNearby;
  for (int32_t i = 0; i < playerObjects.Count(); ++i) {
    Unit* object = playerObjects[i];
    if (!object || !object->HasClassFlags(ClassFlag::Built) ||
        (object->ClassFlags & (ClassFlag::Static | ClassFlag::MegaUnit)) != 0)
      continue;
    // The one kind of neighbour the object is pushed apart from, by the first case that fits it.
    uint32_t kind = 0;
    bool flying = false;
    if (object->HasClassFlags(ClassFlag::Airborne) && !object->HasClassFlags2(ClassFlag2::CantHover) &&
        object->Altitude > 0) {
      kind = ClassFlag::Airborne;
      flying = true;
    } else if (object->HasClassFlags(ClassFlag::Surface)) {
      kind = ClassFlag::Surface;
    } else if (object->HasClassFlags(ClassFlag::Ground) && !(object->Velocity == Vector2D(0, 0))) {
      kind = ClassFlag::Ground;
    } else if (object->HasClassFlags(ClassFlag::Sub)) {
      kind = ClassFlag::Sub;
    } else {
      continue;
    }
    nearby.Clear();
    spatial.CollectObjectsNearPoint(object->Pos, object->CollisionRad, nearby);
    Vector2D centre{0, 0};
    int32_t found = 0;
    Unit* last = nullptr;
    for (int32_t j = 0; j < nearby.Count(); ++j) {
      Unit* other = nearby[j];
      if (!other || other == object || !other->Owner || !other->HasClassFlags(kind) ||
          other->HasClassFlags(ClassFlag::Static))
        continue;
      if (flying && (other->HasClassFlags2(ClassFlag2::CantHover) || other->Altitude == 0)) continue;
      // An object in several of the cells is listed once per cell but counts once.
      bool seen = false;
      for (int32_t k = 0; k < j && !seen; ++k) seen = nearby[k] == other;
      if (seen || Unit::TestOverlap(object, other) != 0) continue;
      if (kind == ClassFlag::Sub && IsCloaked(object) && !AreAllied(object, other)) object->FireTimer = 0;
      centre += other->Pos;
      ++found;
      last = other;
    }
    if (found == 0) continue;
    centre /= static_cast<float>(found);
    Vector2D away = object->Pos - centre;
    away.Normalize();
    RotateVector(away, 30.0f);
    object->Pos += away * (20.0f * step);
    ClampToMap(object->Pos);
    last->Pos -= away * (20.0f * step);
    ClampToMap(last->Pos);
    const Vector2D goal = object->ReturnPoint;
    const float reach = object->CollisionRad + last->CollisionRad;
    if (last->Velocity == Vector2D(0, 0) && !(goal == Vector2D(0, 0)) &&
        last->Pos.DistanceSquared(goal) < reach * reach)
      HandleBlockedUnit(object, last);
  }
}

void World::Step(float step, bool paused, PathBudget& pathBudget) {
  // A paused world stands still; a step that is no positive number of seconds advances nothing either.
  if (paused || !(step > 0)) step = 0;
  gameTime += step;
  ++passFrames;
  const StepContext context{step, gameTime};
  paths.ResetPathCounters();
  AdvanceAnimations(step);
  UpdateObjects(context);
  SpaceOutUnits(step);
  UpdateCrowdedCell();
  if (!paused) DefendAgainstMissiles();
  RegenerateObjects(step, gameTime, paused);
  combat.UpdateProjectiles(context);
  production.ProcessInfiniteBuilds();
  if (!paused) paths.ServePathRequests(pathBudget);
  UpdateObjectList();
  combat.InterceptByShields();
  UpdatePlayerStats(step, gameTime);
  visibility.UpdateVisibility(step);
}
