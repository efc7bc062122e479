// The combat system's weapons: firing through the part tree, the projectiles' flight, the collision pass with its
// shields, the hit, the detonation, and the orders that fire (aimed super weapons, missile defence, laser beams,
// launched missiles and their explosion).
#include <tinyxml.h>

#include <cmath>
#include <limits>

#include "engine/core/MathHelpers.h"
#include "engine/core/Result.h"
#include "game/services/SoundEvents.h"
#include "game/world/Combat.h"
#include "game/world/FrameContext.h"
#include "game/world/Movement.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMessage.h"

namespace {

// Orders the fire orders give, by their tags.
constexpr uint16_t kTagCountdown = 20120;
constexpr uint16_t kTagFireAfterAiming = 20121;
constexpr uint16_t kTagLaserDelay = 20130;
constexpr uint16_t kTagLaserDamage = 20131;

// Messages of the fire orders, by text number.
constexpr int32_t kTextFiringSequence = 1;
// Takes one name, the firing unit's; CarryOutTarget shows it to the unit's owner, where the intel
// text below takes the owner's name first and then the unit's.
constexpr const char* kEnglishFiringSequence = "%s firing sequence initiated.";
constexpr int32_t kTextIntelFiringSequence = 2;
constexpr const char* kEnglishIntelFiringSequence = "Intel detected %s %s firing sequence initiated.";
constexpr int32_t kTextMissileDestroyed = 3;
constexpr const char* kEnglishMissileDestroyed = "%s %s destroyed by %s.";

constexpr float kCountdownSeconds = 10.0f;
constexpr float kLaserDelaySeconds = 1.0f;
// Seconds of screen shake at normal game speed.
constexpr float kShakeSeconds = 1.2f;
// The default projectile's size in world pixels at full resolution.
constexpr float kDefaultProjectileSize = 15.0f;
// How far inside its edge a shield catches a shot, in world pixels.
constexpr float kShieldRing = 16.0f;
// A shot that cannot fly ends at once.
constexpr float kStillShotSeconds = 0.1f;
// Draw layers of projectiles: over the aircraft, under the water, over the ground.
constexpr uint8_t kLayerAirShot = 90;
// UpdateProjectiles also reads this layer as the mark of a torpedo: a shot drawn on it ends where
// the terrain does not admit it. Changing the number, or giving it to other shots, changes flight
// and not only drawing.
constexpr uint8_t kLayerTorpedo = 3;
constexpr uint8_t kLayerGroundShot = 35;

// Gives null for a null reference and for a plain part, so callers can pass the result of Get()
// straight in and test once.
Unit* AsUnit(Obj* object) {
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<Unit*>(object) : nullptr;
}

// Brings an angle into one turn. fmod keeps the sign of its input, so negative results need a full
// turn added: 370 gives 10, and -30 stays -30 and becomes 330.
float Wrapped(float angle) {
  float result = std::fmod(angle, 360.0f);
  if (result < 0) result += 360.0f;
  return result;
}

// Moves a muzzle point by the unit's muzzle correction for heading: a picture drawn at an angle shows its muzzle
// elsewhere than the turned offset puts it.
void CorrectMuzzle(Vector2D& origin, float heading, Vector2D correction) {
  const float mx = correction.x;
  const float my = correction.y;
  // The x part alone decides whether there is a correction; with x at 0, y is ignored.
  if (mx == 0) return;
  constexpr float k = 1.0f / 90.0f;
  // Four straight-line pieces that meet at the quarter turns: nothing at 0, (-mx, -mx) at 90, (0,
  // -my) at 180 and (+mx, -mx) at 270. With a correction of (4, 10), heading 45 moves the point by
  // (-2, -2), and heading 135 by (-2, -7), since 4 + 6 * 0.5 = 7. A change to one piece has to
  // keep its ends equal to its neighbours', or the muzzle jumps as the unit turns.
  if (heading < 90.0f) {
    origin.x -= mx * heading * k;
    origin.y -= mx * heading * k;
  } else if (heading < 180.0f) {
    origin.x -= mx * (180.0f - heading) * k;
    origin.y -= mx + (my - mx) * (heading - 90.0f) * k;
  } else if (heading < 270.0f) {
    origin.x += mx * (heading - 180.0f) * k;
    origin.y -= mx + (my - mx) * (270.0f - heading) * k;
  } else {
    origin.x += mx * (360.0f - heading) * k;
    origin.y -= mx * (360.0f - heading) * k;
  }
}

bool Outside(Vector2D point, float width, float height) {
  // Written as a negated test so that a coordinate that is not a number counts as outside. The low
  // edges belong to the map, the high edges do not.
  return !(point.x >= 0 && point.y >= 0 && point.x < width && point.y < height);
}

// Ends the order being carried out. Any reference into the order list is stale after this call.
void RemoveFront(Unit* unit) { unit->Orders.RemoveRange(0, 1); }


// Tells the layers above of a sound; nothing the world does waits on it.
void PlaySound(World& world, int32_t event, const Unit* object, const Unit* emitter, const Vector2D* position) {
  if (world.host) world.host->PlaySound(event, object, emitter, position);
}

}  // namespace

void Combat::Spawn(int32_t kind, Unit* object, Unit* source, const Vector2D* position) {
  if (world.host) world.host->SpawnEffect(kind, object, source, position);
}

// Walks the part tree depth first and fires one shot for each Muzzle part. Origin and angle are
// passed by value, so what one branch adds does not reach its siblings. A part with DrawLayer 0
// cuts off its whole branch. The result is 0 or the first failure met.
int32_t Combat::FireWeapon(Unit* target, Obj* part, Unit* shooter, Vector2D origin, float angle) {
  if (!part || !shooter || part->DrawLayer == 0) return 0;
  if (part->HasClassFlags(ClassFlag::Transform)) {
    // The part's offset lies in its parent's frame, so it is turned by the angle from above before
    // the part's own rotation is added. Example: angle 350 and Rot 20 give 10 for the children.
    Vector2D offset = part->Pos;
    RotateVector(offset, angle);
    origin += offset;
    angle = Wrapped(angle + part->Rot);
  }
  int32_t result = 0;
  for (Obj* child : part->Children) {
    if (!child) continue;
    const int32_t childResult = FireWeapon(target, child, shooter, origin, angle);
    // A failed muzzle does not stop the others; only the first error is kept for the caller.
    if (childResult != 0 && result == 0) result = childResult;
  }
  if (part->HasClassFlags(ClassFlag::Muzzle)) {
    const int32_t shot = FireShot(target, shooter, origin, angle);
    if (shot != 0 && result == 0) result = shot;
  }
  return result;
}

// Fires one muzzle. A laser hits at once and makes no object. Other shooters get a projectile,
// either a plain Unit or one built from the type named in their Projectile property, whose unset
// values are filled from the shooter before it joins the object list.
int32_t Combat::FireShot(Unit* target, Unit* shooter, Vector2D origin, float angle) {
  // The correction holds whether the shooter is seen or not, so where a shot starts is the world's alone.
  CorrectMuzzle(origin, angle, shooter->MuzzleCorrection);
  // Counted for each muzzle and before the shot exists, so a laser counts too, and so does a shot
  // that fails below.
  if (shooter->Owner) ++shooter->Owner->stats.ShotsFired;

  if (shooter->HasClassFlags2(ClassFlag2::Laser)) {
    // Without a target the aim point keeps its former value.
    if (target) shooter->AimPoint = target->Pos;
    // The beam's flash is the view's own emitter; the hit does not wait for it.
    Spawn(EffectMuzzle, shooter, nullptr, &origin);
    PlaySound(world, kSoundUnitFire, shooter, nullptr, &origin);
    ApplyDirectHit(shooter, target);
    return 0;
  }

  Unit* projectile = nullptr;
  if (shooter->HasClassFlags2(ClassFlag2::CreateUnit)) {
    const char* name = ObjBase::GetProperty(shooter->Element, "Projectile");
    // A type without a Projectile property leaves the pointer null, which is reported below with
    // the same code as a failed allocation.
    projectile = name ? world.StartBuilding(name, shooter->Owner, false) : nullptr;
    if (projectile) projectile->ClassFlags2 |= ClassFlag2::CreateUnit;
  } else {
    projectile = new Unit();
  }
  if (!projectile) return E_OUTOFMEMORY;

  // The link is how later steps find the launcher, for engagement rules, alarms and effects. It
  // reads as none once the launcher is destroyed, so its readers test it.
  projectile->Link = shooter;
  projectile->Target = target;
  projectile->Owner = shooter->Owner;
  projectile->Attack = shooter->Attack;
  // From here on, a value that the projectile's own type has set wins, and the shooter's is used
  // only where the type left 0.
  if (projectile->SoundIds[3] == 0) projectile->SoundIds[3] = shooter->SoundIds[3];
  const float scaleX = world.frameContext ? world.frameContext->ScaleX : 1.0f;
  // The size is a width, so half of it is the radius: 15 * 1 / 2 = 7.5 at full scale.
  if (projectile->CollisionRad == 0) projectile->CollisionRad = kDefaultProjectileSize * scaleX / 2.0f;
  if (projectile->Speed == 0) projectile->Speed = shooter->AmmoSpeed;
  if (projectile->Range == 0) projectile->Range = shooter->Range;
  projectile->ClassFlags |= ClassFlag::Transform;
  const bool bomb = shooter->HasClassFlags2(ClassFlag2::Bomber);
  if (projectile->Speed > 0) {
    // The time to cross the shooter's range plus a tenth of a second. With range 300 and speed 200
    // it is 1.5 + 0.1 = 1.6 s, which carries the shot 20 pixels past its range.
    projectile->FlightTime = shooter->Range / projectile->Speed + 0.1f;
  } else {
    // A shot without speed would never arrive; a bomb's flight ends when it lands.
    projectile->FlightTime = bomb ? std::numeric_limits<float>::max() : kStillShotSeconds;
  }
  // Ammo is what makes UpdateObjectList sort an owned object into the projectiles instead of the
  // player's objects, and what keeps one shot from being the victim of another.
  projectile->ClassFlags |= ClassFlag::Ammo | ClassFlag::Mobile | ClassFlag::Built;
  projectile->Pos = origin;
  projectile->Rot = angle;
  projectile->Occupy = 0;
  if (projectile->DrawLayer < 2) {
    // Reached only if the projectile's type brought no layer of 2 or more; the shooter's domain
    // then decides, airborne first.
    if (shooter->HasClassFlags(ClassFlag::Airborne))
      projectile->DrawLayer = kLayerAirShot;
    else if (shooter->HasClassFlags(ClassFlag::Sub) || shooter->HasClassFlags2(ClassFlag2::ShootsTorpedo))
      projectile->DrawLayer = kLayerTorpedo;
    else
      projectile->DrawLayer = kLayerGroundShot;
  }
  world.ClampToMap(projectile->Pos);
  // Only the HeatSeeking bit is taken over from the shooter; its other flags stay behind.
  projectile->ClassFlags2 |= shooter->ClassFlags2 & ClassFlag2::HeatSeeking;
  if (bomb) {
    projectile->ClassFlags2 |= ClassFlag2::Bomber;
    // A bomb does not travel. UpdateProjectiles takes the step from its altitude, so from 1.0 it
    // lands after about one second of game time.
    projectile->Velocity = Vector2D(0, 0);
    projectile->Altitude = 1.0f;
  } else {
    // Heading 0 points up the map, towards smaller y. The vector has length 1, so turning it and
    // multiplying by Speed gives pixels per second.
    Vector2D velocity{0, -1};
    RotateVector(velocity, angle);
    projectile->Velocity = velocity * projectile->Speed;
  }
  if (world.AddObject(projectile) != 0) {
    // The projectile is not in the object list when adding fails, so it is destroyed here with its
    // parts; the pointer must not be used afterwards.
    world.UnlinkObject(projectile);
    return E_OUTOFMEMORY;
  }
  Spawn(EffectProjectile, shooter, projectile, nullptr);
  Spawn(EffectTrail, shooter, projectile, nullptr);
  Spawn(EffectMuzzle, shooter, nullptr, &origin);
  // The sound comes from the position held to the map, while the muzzle flash above uses the
  // uncorrected origin.
  PlaySound(world, kSoundUnitFire, shooter, nullptr, &projectile->Pos);
  return 0;
}

// Sets a projectile off where it is, either at the end of its flight or on a hit. The caller marks
// it for removal.
void Combat::Detonate(Unit* object) {
  if (!object) return;
  ShakeFor(object);
  Spawn(EffectProjectile, object, object, nullptr);
  Spawn(EffectTrail, object, object, nullptr);
  Spawn(EffectMuzzle, object, nullptr, &object->Pos);
  ExplodeOnDeath(object, object->HasClassFlags2(ClassFlag2::Stun));
  // The test for Dead comes after the explosion, so an object that is dead by then is not killed
  // or reported a second time.
  if (object->HasClass("KillOnFire") && !object->HasClassFlags(ClassFlag::Dead)) {
    object->Kill(world.frameContext, world.random);
    world.OnObjectDestroyed(object, 0);
  }
}

void Combat::ShakeFor(const Unit* unit) {
  if (unit->HasClass("CameraShake") && world.host) world.host->ShakeScreen(kShakeSeconds);
}

// Moves every shot by one step. Shots that end are only marked Remove and stay in the list until
// UpdateObjectList drops them, so the index loop stays valid.
void Combat::UpdateProjectiles(const StepContext& context) {
  const float step = context.TimeStep;
  for (int32_t i = 0; i < world.projectiles.Count(); ++i) {
    Unit* projectile = world.projectiles[i];
    // A shot that has hit already waits for the list pass.
    if (!projectile || projectile->HasClassFlags2(ClassFlag2::Remove)) continue;
    // Tested before the timer advances, so a shot that reaches its time during one step still
    // moves in that step and ends on the next call.
    if (projectile->StateTimer >= projectile->FlightTime) {
      // A shot whose launcher is gone ends without the impact sound.
      if (projectile->Link.Get()) {
        const bool land = world.ObjectTerrainKind(projectile) == TerrainKind::Land;
        PlaySound(world, land ? kSoundBulletHitGround : kSoundBulletHitWater, nullptr, nullptr, &projectile->Pos);
      }
      if (projectile->HasClassFlags(ClassFlag::Missile) && projectile->HasClassFlags2(ClassFlag2::Stun))
        Detonate(projectile);
      projectile->ClassFlags2 |= ClassFlag2::Remove;
      continue;
    }
    if (projectile->HasClassFlags2(ClassFlag2::Bomber) && projectile->Altitude > 0) {
      // The altitude falls by one unit per second. The step that brings it to 0 or below sets off
      // the explosion, and the altitude test above keeps a bomb already down from landing again.
      projectile->Altitude -= step;
      if (projectile->Altitude <= 0) {
        Spawn(EffectExplosion, projectile, projectile, &projectile->Pos);
        Spawn(EffectSparks, projectile, projectile, &projectile->Pos);
        Spawn(EffectSmoke, projectile, projectile, &projectile->Pos);
        if (world.host) world.host->AddScorchMark(projectile);
        // The launcher may have been destroyed during the fall, in which case null is passed.
        Spawn(EffectAttackHit, AsUnit(projectile->Link.Get()), nullptr, &projectile->Pos);
        ExplodeOnDeath(projectile, false);
        projectile->ClassFlags2 |= ClassFlag2::Remove;
        continue;
      }
    }
    if (projectile->HasClassFlags2(ClassFlag2::HeatSeeking)) {
      if (const Obj* target = projectile->Target.Get()) {
        // Both directions are brought to about length 1 and averaged. Flying along (1, 0) with the
        // target along (0, 1) gives (0.5, 0.5) * Speed: a turn of 45 degrees at some 71 % of full
        // speed. The turn is made per call and does not depend on the step's length. Once the
        // target is gone the shot keeps its last velocity.
        Vector2D toTarget = target->Pos - projectile->Pos;
        toTarget *= FastInvSqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y);
        Vector2D heading = projectile->Velocity;
        heading *= FastInvSqrt(heading.x * heading.x + heading.y * heading.y);
        // The average is not made whole again, so a turning missile slows down.
        projectile->Velocity = (heading + toTarget) / 2.0f * projectile->Speed;
      }
    }
    projectile->StateTimer += step;
    projectile->Pos += projectile->Velocity * step;
    if (Outside(projectile->Pos, world.worldWidth, world.worldHeight)) {
      // A shot that leaves the map ends without sound or detonation, with its position held to the
      // edge for whatever still reads it.
      world.ClampToMap(projectile->Pos);
      projectile->ClassFlags2 |= ClassFlag2::Remove;
      continue;
    }
    if (projectile->DrawLayer == kLayerTorpedo &&
        !Unit::CanOccupyTerrain(projectile, world.ObjectTerrainKind(projectile)))
      projectile->ClassFlags2 |= ClassFlag2::Remove;
  }
}

// Tests each shot against the units in the grid cells around it. For each unit the shield comes
// first, then the rules on what the launcher may hit, then the hit itself; the first success ends
// the search. Bombs are left out, as they act only on landing.
void Combat::InterceptByShields() {
  bulletTests = 0;
  // The world's shared scratch array, refilled by the query for each projectile and walked by the
  // loop over the cells.
  Array<int32_t>& cells = world.spatial.scratchCells;
  for (int32_t i = 0; i < world.projectiles.Count(); ++i) {
    Unit* projectile = world.projectiles[i];
    if (!projectile || projectile->HasClassFlags2(ClassFlag2::Bomber) || projectile->HasClassFlags2(ClassFlag2::Remove))
      continue;
    Unit* launcher = AsUnit(projectile->Link.Get());
    Unit* target = AsUnit(projectile->Target.Get());
    // If the launcher or the target is gone both stay false, and the shot can then hit trees and
    // anything else on its way.
    bool treesPassed = false;
    bool targetOnly = false;
    if (launcher && target) {
      const bool missile = projectile->HasClassFlags(ClassFlag::Missile);
      const bool launcherAir = launcher->HasClassFlags(ClassFlag::Airborne);
      const bool targetAir = target->HasClassFlags(ClassFlag::Airborne);
      treesPassed = (launcherAir && targetAir) || missile;
      // Shots between the domains fly over everything but what they were fired at.
      targetOnly = (launcherAir && !targetAir) || (launcher->HasClassFlags(ClassFlag::Ground) && targetAir) ||
                   (launcher->HasClassFlags(ClassFlag::Surface) && targetAir) ||
                   (launcher->HasClassFlags(ClassFlag::Sub) && target->HasClassFlags(ClassFlag::Surface)) || missile;
    }
    const Vector2D centre{std::round(projectile->Pos.x), std::round(projectile->Pos.y)};
    world.spatial.QueryCellsNearPoint(centre, std::trunc(projectile->CollisionRad), cells);
    // Set on the first hit and checked by both loops, so one shot strikes at most one victim per
    // pass.
    bool done = false;
    for (int32_t c = 0; c < cells.Count() && !done; ++c) {
      const SpatialCell& cell = world.spatial.cells[cells[c]];
      for (int32_t v = 0; v < cell.Count() && !done; ++v) {
        Unit* victim = cell[v];
        if (!victim || victim->Owner == projectile->Owner || !victim->HasClassFlags(ClassFlag::Attackable) ||
            victim->HasClassFlags(ClassFlag::Ammo) || victim->HasClassFlags(ClassFlag::Dead))
          continue;
        // Shots between aircraft and missiles fly over trees.
        if (treesPassed && victim->HasClassFlags2(ClassFlag2::Tree)) continue;
        // The shield is tested before CanEngage and the target-only rule, so it also stops shots
        // that would otherwise fly over its owner. An unfinished or disabled unit has no working
        // shield.
        if (victim->ShieldRad > 0 && victim->HasClassFlags(ClassFlag::Built) && !(victim->DisabledTime > 0)) {
          const float distanceSquared = victim->Pos.DistanceSquared(projectile->Pos);
          // Only a band at the edge catches shots, compared in squares to save the root. With
          // radius 100 the band runs from 84 to 100: a shot at distance 90 (8100, between 7056 and
          // 10000) is caught, while one at 50 is already inside and goes on to the ordinary hit
          // test.
          const float inner = victim->ShieldRad - kShieldRing;
          if (distanceSquared >= inner * inner && distanceSquared <= victim->ShieldRad * victim->ShieldRad) {
            const int32_t survived =
                projectile->ApplyDamage(world.frameContext, world.random, world.gameTime, victim, true);
            if (survived) {
              // The alarm needs someone to answer, so it is raised only while the launcher still
              // exists.
              if (launcher) HandleUnderAttack(victim, launcher);
            } else {
              if (projectile->Owner && victim->HasClassFlags(ClassFlag::Building))
                ++projectile->Owner->stats.BuildingsDestroyed;
              world.OnObjectDestroyed(victim, 0);
            }
            if (projectile->Owner) ++projectile->Owner->stats.ShotsHit;
            projectile->ClassFlags2 |= ClassFlag2::Remove;
            PlaySound(world, kSoundBulletHitShield, launcher, nullptr, &projectile->Pos);
            Spawn(EffectAttackHit, launcher, nullptr, &projectile->Pos);
            done = true;
            continue;
          }
        }
        if (launcher && !CanEngage(launcher, victim)) continue;
        // A shot between domains ignores everybody but its target, even enemies it passes directly
        // over.
        if (targetOnly && target && victim != target) continue;
        if (ApplyProjectileHit(projectile, victim) == 0) done = true;
      }
    }
  }
}

// Returns 1 for a miss, on which the caller tries the next unit, and 0 for a hit, which ends the
// shot's search.
int32_t Combat::ApplyProjectileHit(Unit* projectile, Unit* victim) {
  ++bulletTests;
  if (projectile->TestProjectileHit(victim, world.random) != 0) return 1;
  if (projectile->Owner) ++projectile->Owner->stats.ShotsHit;
  Unit* launcher = AsUnit(projectile->Link.Get());
  // ApplyDamage returns 0 when the victim did not survive.
  const bool killed = projectile->ApplyDamage(world.frameContext, world.random, world.gameTime, victim, false) == 0;
  if (launcher && victim->HasClassFlags(ClassFlag::Building) && victim->Owner) {
    // The owner of a building that is hit remembers where and when, whether or not the building
    // survives.
    victim->Owner->BasePoint = victim->Pos;
    victim->Owner->BaseTime = world.gameTime;
  }
  if (killed) {
    CreditKill(projectile, victim);
    world.OnObjectDestroyed(victim, 0);
  }
  // The detonation, the alarm, the sound and the flash follow only if the shot is spent by this
  // hit and its launcher still exists.
  if (projectile->HasClassFlags2(ClassFlag2::Remove) && launcher) {
    if (projectile->HasClassFlags2(ClassFlag2::Stun)) Detonate(projectile);
    HandleUnderAttack(victim, launcher);
    if (victim->HasClassFlags2(ClassFlag2::Tree))
      PlaySound(world, kSoundBulletHitTree, nullptr, nullptr, &victim->Pos);
    else
      PlaySound(world, kSoundBulletHit, launcher, nullptr, &projectile->Pos);
    Spawn(EffectAttackHit, launcher, nullptr, &projectile->Pos);
  }
  return 0;
}

// Fire orders.

int32_t Combat::GetPartPosition(const Obj* part, const Unit* root, Vector2D position, float heading,
                                Vector2D* outPosition, float* outHeading) {
  // Follows the same transforms as FireWeapon but only reports a place. The walk does not stop at
  // the first muzzle, so the last one visited wins, and a part comes after its children. Without
  // any muzzle the outputs are left as they were.
  if (!part) return 0;
  if (part->HasClassFlags(ClassFlag::Transform)) {
    Vector2D offset = part->Pos;
    RotateVector(offset, heading);
    position += offset;
    heading = Wrapped(heading + part->Rot);
  }
  for (const Obj* child : part->Children) GetPartPosition(child, root, position, heading, outPosition, outHeading);
  if (part->HasClassFlags(ClassFlag::Muzzle)) {
    if (root) CorrectMuzzle(position, heading, root->MuzzleCorrection);
    if (outPosition) *outPosition = position;
    if (outHeading) *outHeading = heading;
  }
  return 0;
}

Vector2D Combat::MuzzlePosition(const Unit* unit, float* heading) {
  // The unit's own position and rotation stand when the tree has no muzzle. The walk starts from
  // zero instead, because the unit is itself the first part visited, and with the Transform flag
  // it adds its Pos and Rot there; starting from them would count them twice.
  Vector2D position = unit->Pos;
  float muzzleHeading = unit->Rot;
  GetPartPosition(unit, unit, Vector2D(0, 0), 0, &position, &muzzleHeading);
  if (heading) *heading = muzzleHeading;
  return position;
}

float Combat::LaserBeamWidth(const Unit* unit) {
  float width = 30.0f;
  ObjBase::GetFloatProperty(unit->Element, "LaserBeamWidth", width);
  // A beam narrower than a pixel would step through the world by nothing.
  return width >= 1.0f ? width : 1.0f;
}

// Appends to the list each unit the beam meets, once, by walking sample circles from the start to
// the edge of the world. The list is not cleared first, and units already in it are not added
// again.
void Combat::CollectLaserTargets(Array<Unit*>& out, Unit* unit, Vector2D start, Vector2D end) {
  if (!unit) return;
  const float half = LaserBeamWidth(unit) / 2.0f;
  Vector2D direction = end - start;
  // With no usable direction, because both points coincide or a coordinate is not finite, the beam
  // follows the muzzle's heading.
  if (direction == Vector2D(0, 0) || !std::isfinite(direction.x) || !std::isfinite(direction.y)) {
    float heading = unit->Rot;
    MuzzlePosition(unit, &heading);
    direction = Vector2D(0, -1);
    RotateVector(direction, heading);
  }
  direction.Normalize();
  // Samples lie 1.5 half-widths apart, closer than the two half-widths at which their circles
  // would only touch. Width 30 gives half 15 and a step of 22.5, so neighbouring circles overlap.
  const Vector2D step = direction * (1.5f * half);

  // Only objects near the beam's line can be met by one of its samples; they are kept in list order, so each
  // sample appends its victims in the object list's order.
  beamCandidates.Clear();
  // This lets the beam hit the owner's other units; the firing unit itself is always left out.
  const bool ownSide = unit->HasClassFlags2(ClassFlag2::DamageSelf);
  const bool boatGuns = unit->AttackMask == (ClassFlag::Surface | ClassFlag::Sub);
  for (Unit* object : world.objects) {
    if (!object || object == unit || !object->HasClassFlags(ClassFlag::Attackable) ||
        object->HasClassFlags(ClassFlag::Dead))
      continue;
    if (!ownSide && object->Owner == unit->Owner) continue;
    if (!unit->CanAttack(object)) continue;
    if (boatGuns && object->HasClassFlags(ClassFlag::Infantry) && world.ObjectTerrainKind(object) == TerrainKind::Land)
      continue;
    // Splits the offset into the distance along the beam (dot product) and sideways from it (cross
    // product); both are pixels because the direction has length 1.
    const Vector2D offset = object->Pos - start;
    const float along = offset.x * direction.x + offset.y * direction.y;
    const float across = offset.x * direction.y - offset.y * direction.x;
    // With half 15 and a collision radius of 10 the reach is 26, so an object is dropped from 26
    // pixels to the side, or 48.5 behind the start. There is no limit ahead, as the beam does not
    // end at its end point.
    const float reach = half + object->CollisionRad + 1.0f;
    if (std::fabs(across) >= reach || along <= -reach - 1.5f * half) continue;
    beamCandidates.Add(object);
  }

  // IsInRange measures from a unit, so the firing unit is lent out as the probe, moved to each
  // sample with the half-width as its range. Both values must be put back, so no return may come
  // between here and the restore below.
  const Vector2D savedPos = unit->Pos;
  const float savedRange = unit->Range;
  unit->Range = half;
  Vector2D sample = start;
  // The beam runs on past its end point to the world's edge.
  while (sample.x >= 0 && sample.y >= 0 && sample.x <= world.worldWidth && sample.y <= world.worldHeight) {
    unit->Pos = sample;
    for (Unit* object : beamCandidates) {
      if (!IsInRange(unit, object)) continue;
      bool listed = false;
      // Overlapping samples meet the same object several times, and a second entry would mean a
      // second hit.
      for (int32_t i = 0; i < out.Count() && !listed; ++i) listed = out[i] == object;
      if (!listed) out.Add(object);
    }
    sample += step;
  }
  unit->Pos = savedPos;
  unit->Range = savedRange;
}

// Turns the unit's parts towards the point for one step and returns true once they are on it.
// Until then the callers return with their order still at the front, so aiming goes on in a later
// step.
bool Combat::AimForOrder(Unit* unit, Vector2D point, float step) {
  if (!AimPart(unit, point, Vector2D(0, 0), 0, step, nullptr)) {
    if (unit->HasClassFlags2(ClassFlag2::HasTurret)) unit->ClassFlags2 |= ClassFlag2::TurretMoving;
    return false;
  }
  if (unit->HasClassFlags2(ClassFlag2::HasTurret | ClassFlag2::TurretMoving))
    unit->ClassFlags2 &= ~ClassFlag2::TurretMoving;
  return true;
}

// The order must be a copy and not an element of the unit's own list: the handlers remove the
// front order and then still read the point or the target from it. Kinds not listed here are left
// in the queue untouched.
int32_t Combat::CarryOutFireOrder(const StepContext& context, Unit* unit, const Order& order) {
  switch (order.Kind) {
    case OrderTarget:
      CarryOutTarget(context, unit, order);
      break;
    case OrderManualFire:
      CarryOutManualFire(context, unit, order);
      break;
    case OrderDestroyLaserPath:
      CarryOutDestroyLaserPath(unit, order);
      break;
    case OrderLaunchMissile:
      CarryOutLaunchMissile(unit);
      break;
    case OrderExplode:
      CarryOutExplode(unit);
      break;
    default:
      break;
  }
  return 0;
}

// First stage of an aimed shot: once aimed, the order is replaced by an OrderManualFire for the
// same point and target, with a wait of 10 s inserted before it for units of class Countdown.
void Combat::CarryOutTarget(const StepContext& context, Unit* unit, const Order& order) {
  const Vector2D point{order.X, order.Y};
  if (!AimForOrder(unit, point, context.TimeStep)) return;
  RemoveFront(unit);
  if (unit->HasClass("Countdown")) {
    const Player* local = world.localPlayer;
    // The owner at this machine is told of its own launch; any other local player hears of it only
    // with intel, and otherwise nothing is shown.
    if (world.host && unit->Owner && unit->Owner == local) {
      world.host->ShowMessage(WorldMessage(unit->Owner, kTextFiringSequence, kEnglishFiringSequence).Name(unit));
    } else if (world.host && local && local->ai.IntelCount != 0) {
      world.host->ShowMessage(WorldMessage(local, kTextIntelFiringSequence, kEnglishIntelFiringSequence)
                                  .Text(unit->Owner ? unit->Owner->Name.Text() : "")
                                  .Name(unit));
    }
    unit->InsertOrder(kTagCountdown, OrderWait, kCountdownSeconds, Vector2D(0, 0), nullptr, -1, 1);
  }
  unit->InsertOrder(kTagFireAfterAiming, OrderManualFire, 0, point, order.Target, -1, 0);
}

void Combat::CarryOutManualFire(const StepContext& context, Unit* unit, const Order& order) {
  // An id of 0 means the order was aimed at a point. A nonzero id without an object means the
  // target has been destroyed since.
  Unit* target = AsUnit(order.Target.Get());
  // A target that died (or went) before the shot is passed over: nothing is fired at it, nor killed twice.
  if (order.Target.Id() != 0 && (!target || target->HasClassFlags(ClassFlag::Dead))) {
    RemoveFront(unit);
    return;
  }
  // A living target is followed to where it is now, so the aim is taken again as it moves; the
  // stored point serves only orders without a target.
  const Vector2D point = target ? target->Pos : Vector2D(order.X, order.Y);
  if (!AimForOrder(unit, point, context.TimeStep)) return;
  ShakeFor(unit);
  RemoveFront(unit);
  unit->ReturnPoint = point;
  unit->AimPoint = point;
  unit->FireTimer = 0;
  Spawn(EffectProjectile, unit, unit, nullptr);
  Spawn(EffectTrail, unit, unit, nullptr);
  const Vector2D muzzle = MuzzlePosition(unit);
  Spawn(EffectMuzzle, unit, nullptr, &muzzle);

  if (unit->HasClass("MissileDefense")) {
    // A missile defence can only destroy an object, so an order at a bare point ends here, after
    // its effects have been shown.
    if (!target) return;
    if (world.host && target->Owner) {
      world.host->ShowMessage(WorldMessage(unit->Owner, kTextMissileDestroyed, kEnglishMissileDestroyed)
                                  .Text(target->Owner->Name.Text())
                                  .Name(target)
                                  .Name(unit));
    }
    Spawn(EffectAttackHit, unit, nullptr, &point);
    // The target dies outright, whatever its health. The message above has already read its name
    // and owner.
    target->Kill(world.frameContext, world.random);
    world.OnObjectDestroyed(target, 1);
    CreditKill(unit, target);
    return;
  }
  if (unit->HasClassFlags2(ClassFlag2::Laser)) {
    // The beam's damage comes one second after the shot. The second order carries the point and no
    // target, so the beam goes where the target stood at firing, even if it has moved on.
    unit->InsertOrder(kTagLaserDelay, OrderWait, kLaserDelaySeconds, Vector2D(0, 0), nullptr, -1, 0);
    unit->InsertOrder(kTagLaserDamage, OrderDestroyLaserPath, 0, point, nullptr, -1, 0);
  }
}

void Combat::CarryOutDestroyLaserPath(Unit* unit, const Order& order) {
  RemoveFront(unit);
  // The muzzle is worked out again now, since the unit may have turned during the delay.
  const Vector2D muzzle = MuzzlePosition(unit);
  laserTargets.Clear();
  CollectLaserTargets(laserTargets, unit, muzzle, Vector2D(order.X, order.Y));
  // All victims are gathered before the first is hit, so a death caused by one hit does not change
  // who else is struck.
  for (Unit* victim : laserTargets) ApplyWeaponHit(unit, victim);
  laserTargets.Clear();
}

// Gives only the launch's shake and effects and ends the order; no projectile is made here, and
// the flash sits at the unit's own position.
void Combat::CarryOutLaunchMissile(Unit* unit) {
  ShakeFor(unit);
  RemoveFront(unit);
  Spawn(EffectProjectile, unit, unit, nullptr);
  Spawn(EffectTrail, unit, unit, nullptr);
  Spawn(EffectMuzzle, unit, nullptr, &unit->Pos);
}

void Combat::CarryOutExplode(Unit* unit) {
  RemoveFront(unit);
  // Marked before the early return below, so a unit destroyed earlier still leaves the object
  // list.
  unit->ClassFlags2 |= ClassFlag2::Remove;
  // A unit destroyed already (shot down, or set off twice) explodes no second time.
  if (unit->Destroyed) return;
  // It dies before its blast, so the blast neither reaches it nor destroys it a second time.
  if (!unit->HasClassFlags(ClassFlag::Dead)) unit->Kill(world.frameContext, world.random);
  world.OnObjectDestroyed(unit, 0);
  // With GlobalHitSound no object is handed over, so the sound is not tied to the unit.
  if (world.host) world.host->PlaySound(kSoundBulletHit, unit->HasClass("GlobalHitSound") ? nullptr : unit, nullptr);
}
