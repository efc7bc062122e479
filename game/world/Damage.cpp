// The combat system's damage: the one damage rule, the hits that carry it (a beam's, a blast's or an order's), and
// the explosion of a dying or detonating object with its area damage and stun.
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Random.h"
#include "game/world/Combat.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"

namespace {

// The armour never takes more than this share of a hit.
constexpr float kMaxArmorShare = 0.9f;
// A shield takes this share of a shot's damage to its generator.
constexpr float kShieldDamageShare = 0.04f;
// Seconds a stunned unit stays disabled unless its weapon says otherwise.
constexpr float kDefaultStunSeconds = 10.0f;
// The mine's fuse: it goes off this long after it is set off.
constexpr float kMineFuseSeconds = 0.1f;
// Sparking arcs of a blast live about this long (1.35 to 1.65 s).
constexpr float kBlastShockSeconds = 1.5f;
// Arcs per tile: over a blast's disc, and over a stunned unit.
constexpr float kBlastArcsPerTile = 3.0f;
constexpr float kStunArcsPerTile = 2.0f;

Unit* AsUnit(Obj* object) {
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<Unit*>(object) : nullptr;
}

// A victim the carriers pass over: already dead or already destroyed, so nothing dies, is credited or explodes
// twice.
bool PassedOver(const Unit* victim) { return victim->HasClassFlags(ClassFlag::Dead) || victim->Destroyed != 0; }

}  // namespace

bool Unit::DealDamage(Unit* victim, bool shieldHit, float gameTime) {
  if (!victim) return false;
  // A projectile is used up by its hit.
  if (HasClassFlags(ClassFlag::Ammo)) ClassFlags2 |= ClassFlag2::Remove;
  float damage = shieldHit ? Attack * kShieldDamageShare : Attack;
  if (victim->Armor > 0) {
    // An object without health (an unbuilt building) gives its armour the largest share instead of a division by
    // nothing, and a negative health never turns the share round so that the armour would grow.
    float share = victim->Health > 0 ? victim->Armor / victim->Health : kMaxArmorShare;
    share = std::min(share, kMaxArmorShare);
    const float absorbed = std::min(share * damage, victim->Armor);
    if (absorbed > 0) {
      victim->Armor -= absorbed;
      damage -= absorbed;
    }
  }
  victim->Health -= damage;
  victim->LastHitTime = gameTime;
  if (HasClassFlags(ClassFlag::Ammo)) {
    if (Unit* launcher = AsUnit(Link.Get())) {
      const double total = std::trunc(double(launcher->DamageDealt) + double(damage));
      launcher->DamageDealt = total <= 0 ? 0u : total >= 4294967295.0 ? 4294967295u : uint32_t(total);
    }
  }
  return victim->Health <= 0;
}

int32_t Unit::ApplyDamage(FrameContext* frameContext, RandomStream& random, float gameTime, Unit* victim,
                          bool shieldHit) {
  if (!victim) return 1;
  if (!DealDamage(victim, shieldHit, gameTime)) return 1;
  if (!victim->HasClassFlags(ClassFlag::Dead)) victim->Kill(frameContext, random);
  return 0;
}

void Combat::ApplyDirectHit(Unit* attacker, Unit* victim) {
  if (!attacker || !victim || PassedOver(victim)) return;
  // The second muzzle of a beam that killed with its first finds a wreck and passes over it.
  if (attacker->ApplyDamage(world.frameContext, world.random, world.gameTime, victim, false) == 0) {
    CreditKill(attacker, victim);
    world.OnObjectDestroyed(victim, 0);
  }
  if (victim->HasClassFlags(ClassFlag::Building) && victim->Owner) {
    victim->Owner->BasePoint = victim->Pos;
    victim->Owner->BaseTime = world.gameTime;
  }
  HandleUnderAttack(victim, attacker);
  Spawn(EffectAttackHit, attacker, nullptr, &victim->Pos);
}

void Combat::ApplyWeaponHit(Unit* attacker, Unit* victim) {
  if (!attacker || !victim || PassedOver(victim)) return;
  if (victim->HasClassFlags2(ClassFlag2::Mine)) {
    // Damage does not destroy a mine: it sets it off.
    for (int32_t i = 0; i < victim->Orders.Count(); ++i) {
      if (victim->Orders[i].Kind == OrderWait) victim->Orders.RemoveRange(i--, 1);
    }
    victim->InsertOrder(OrderTag::MineFuse, OrderWait, kMineFuseSeconds, Vector2D(0, 0), nullptr, -1, 0);
    victim->InsertOrder(OrderTag::MineGoesOff, OrderExplode, 0, Vector2D(0, 0), nullptr, -1, 0);
    return;
  }
  if (attacker->ApplyDamage(world.frameContext, world.random, world.gameTime, victim, false) != 0) {
    HandleUnderAttack(victim, attacker);
    return;
  }
  CreditKill(attacker, victim);
  world.OnObjectDestroyed(victim, 0);
}

void Combat::ExplodeOnDeath(Unit* object, bool shock) {
  if (!object) return;
  if (object->HasClassFlags2(ClassFlag2::Mine) && !object->HasClassFlags(ClassFlag::Built)) return;
  float stunSeconds = kDefaultStunSeconds;
  if (object->HasClassFlags2(ClassFlag2::Stun)) ObjBase::GetFloatProperty(object->Element, "StunTime", stunSeconds);
  if (object->HasClassFlags(ClassFlag::Dead) && (object->ClassFlags3 & ClassFlag3::DestroyAreaOnDeath)) {
    object->AttackMask |= ClassFlag::Ground | ClassFlag::Surface | ClassFlag::Airborne | ClassFlag::Sub;
    ObjBase::GetFloatProperty(object->Element, "AttackOnDeath", object->Attack);
  }
  const float tileArea = float(world.tileWidth) * float(world.tileHeight);
  const float quarterTile = float(world.tileWidth / 4);
  if (shock && world.host) {
    const float discArea = std::numbers::pi_v<float> * object->Range * object->Range;
    world.host->AddShockParticles(object->Pos, object->Range - quarterTile,
                                  int32_t(std::trunc(discArea / tileArea * kBlastArcsPerTile)), kBlastShockSeconds);
  }

  const bool hurtsOwnSide = object->HasClassFlags2(ClassFlag2::DamageSelf);
  const bool stuns = object->HasClassFlags2(ClassFlag2::Stun);
  // The list may be walked again by a blast this one sets off; it neither grows nor shrinks meanwhile, as nothing
  // here makes objects and removal waits for the list pass.
  Array<Unit*>& objects = world.objects;
  for (int32_t i = 0; i < objects.Count(); ++i) {
    Unit* other = objects[i];
    // The flags the blast's weapons must meet come first: they share the object's first bytes, so the many objects
    // it cannot touch (trees, most of all) cost one read each.
    if (!other || other == object || (other->ClassFlags & object->AttackMask) == 0 ||
        !other->HasClassFlags(ClassFlag::Attackable) || other->HasClassFlags(ClassFlag::Dead))
      continue;
    const float reach = object->Range + other->CollisionRad;
    if (!(object->Pos.DistanceSquared(other->Pos) < reach * reach)) continue;
    if (other->Destroyed || (!hurtsOwnSide && other->Owner == object->Owner) || !CanEngage(object, other)) continue;
    if (stuns && other->Owner && !other->HasClassFlags(ClassFlag::Ammo)) {
      if (other->HasClassFlags(ClassFlag::Airborne) && other->Altitude != 0) {
        // An aircraft in flight is brought down outright, and the blast does it no further harm.
        CreditKill(object, other);
        other->Kill(world.frameContext, world.random);
        world.OnObjectDestroyed(other, 0);
        continue;
      }
      other->DisabledTime = stunSeconds;
      other->Velocity = Vector2D(0, 0);
      if (world.host) {
        const float radius = other->CollisionRad;
        const float discArea = std::numbers::pi_v<float> * radius * radius;
        world.host->AddShockParticles(other->Pos, radius - quarterTile,
                                      int32_t(std::trunc(discArea / tileArea * kStunArcsPerTile)), stunSeconds);
      }
    }
    if (object->Attack > 0) ApplyWeaponHit(object, other);
  }
}
