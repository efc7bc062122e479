// Under attack: how a hit object's side answers its attacker: armed friends nearby join, the victim answers, and a
// computer player sends transports, leaders and veterans home, calls defenders for a protected unit, or lets an
// unarmed unit flee to an armed friend.
#include "game/world/Combat.h"
#include "game/world/TransportJob.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"

namespace {

// An object answers its attackers at most once in this many seconds of game time.
constexpr float kAlarmRestSeconds = 10.0f;
// A protected unit calls at most this many defenders.
constexpr int32_t kMaxDefenders = 10;
// A transport or leader goes home from farther than this many tiles (an area: the square root is never taken).
constexpr float kHomeTileArea = 100.0f;
// A veteran goes home from farther than this.
constexpr float kVeteranHomeTileArea = 200.0f;
// Health shares below which a leader goes home, and below which a veteran does.
constexpr float kLeaderRetreatShare = 0.75f;
constexpr float kVeteranRetreatShare = 0.4f;
// The kills of a veteran (level 5).
constexpr int16_t kVeteranKills = 11;
// A gun that reloads within this many seconds stays to fight.
constexpr float kQuickReloadSeconds = 10.0f;
// The computer player types that send their veterans home (hard and robotic).
constexpr int32_t kLastTypeKeepingVeterans = PlayerNormal;

bool IsMoving(const Unit* unit) { return !(unit->Velocity == Vector2D(0, 0)); }

bool IsUnset(Vector2D point) { return point == Vector2D(0, 0); }

Unit* AsUnit(Obj* object) {
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<Unit*>(object) : nullptr;
}

bool HasQueued(const Unit* unit, uint8_t kind) { return unit->CountOrders(kind) > 0; }

}  // namespace

void Combat::HandleUnderAttack(Unit* victim, Unit* attacker) {
  if (!victim) return;
  const float now = world.gameTime;
  if (now - victim->LastAlarmTime < kAlarmRestSeconds) return;
  victim->LastAlarmTime = now;
  if (victim->HasClassFlags(ClassFlag::Missile) || !victim->Owner) return;
  Player* owner = victim->Owner;
  // The mission's attack triggers wait for the missions.

  if (victim->HasClassFlags(ClassFlag::Airborne) && victim->State != StateNone && victim->State != StateFall &&
      !HasQueued(victim, OrderTakeoff))
    TakeOffAircraft(victim);

  const float tileArea = float(world.tileWidth) * float(world.tileHeight);
  const bool attackerKnown = attacker && !attacker->HasClassFlags(ClassFlag::Dead);
  // Whether a friend may be sent at the attacker at all.
  const auto maySendAt = [&](const Unit* unit) {
    return attackerKnown && attacker->Owner != unit->Owner && CanEngage(unit, attacker);
  };
  const auto sendAt = [&](Unit* unit) {
    if (world.rules.MoveAttackOn != 0)
      unit->Stance = StanceEngage;
    else if (unit->Stance != StanceAttack && unit->Stance != StanceEngage)
      unit->Stance = StanceAttack;
    unit->Target = attacker;
    if (!IsInRange(unit, attacker) && unit->HasClassFlags(ClassFlag::Mobile)) {
      unit->Velocity = Vector2D(0, 0);
      world.RemoveOrders(unit, OrderMove);
      world.RemoveOrders(unit, OrderFindPath);
      world.RemoveOrders(unit, OrderPostDestroyWall);
      unit->InsertOrder(OrderTag::HelpAgainstAttacker, OrderFindPath, 1.0f, attacker->Pos, attacker, -1, 0);
    }
  };

  // Armed friends around the victim join unless they are busy, already fighting in reach, or held back.
  Array<Unit*>& nearby = world.spatial.scratchSelection;
  nearby.Clear();
  const float helpRadius = world.rules.UnitHelpTileRadius * float(world.tileWidth);
  world.spatial.SelectObjects(world.playerObjects, nearby, owner, ClassFlag::Gun, 0, 0, 0, 0, victim->Pos.x,
                              victim->Pos.y, helpRadius * helpRadius);
  for (Unit* helper : nearby) {
    if (helper == victim || helper->Orders.Count() > 0) continue;
    if (!CanEngage(helper, attacker)) continue;
    if (IsInRange(helper, AsUnit(helper->Target.Get()))) continue;
    if ((helper->ClassFlags3 & ClassFlag3::LeaderUnit) && helper->Health < helper->MaxHealth) continue;
    if (!IsUnset(helper->ReturnPoint)) continue;
    if (!helper->HasClassFlags(ClassFlag::Commandable | ClassFlag::Gun)) continue;
    if (!maySendAt(helper)) continue;
    sendAt(helper);
  }
  nearby.Clear();

  // The victim answers when it can and is not already busy with an armed enemy in reach or on its way.
  if (victim->HasClassFlags(ClassFlag::Gun) && CanEngage(victim, attacker)) {
    const Unit* current = AsUnit(victim->Target.Get());
    const bool fightingArmed = current && current->HasClassFlags(ClassFlag::Gun) && IsInRange(victim, current);
    if (!fightingArmed && !IsMoving(victim) && !HasQueued(victim, OrderMove) && !HasQueued(victim, OrderFindPath)) {
      victim->Target = attacker;
      world.RemoveOrders(victim, OrderPostDestroyWall);
    }
  }

  if (attacker && attacker->HasClassFlags(ClassFlag::MegaUnit) && victim->HasClassFlags(ClassFlag::Mobile) &&
      world.host)
    world.host->MegaUnitAttacked(victim);

  // The user commands his own units; the rest is the computer players' tactics.
  if (owner->Type == PlayerHuman) return;
  Unit* headquarters = AsUnit(owner->Headquarters.Get());

  if (victim->HasClassFlags2(ClassFlag2::Transport) && victim->Orders.Count() == 0 && headquarters) {
    bool onJob = false;
    for (const TransportJob* job : world.transportJobs) {
      if (job->transports.Count() > 0 && job->transports[0]->Owner == owner && job->transports.Find(victim) >= 0)
        onJob = true;
    }
    if (!onJob && victim->Pos.DistanceSquared(headquarters->Pos) > kHomeTileArea * tileArea) {
      victim->Target = nullptr;
      victim->InsertOrder(OrderTag::TransportHome, OrderFindPath, 0, headquarters->Pos, nullptr, -1, 0);
    }
  }

  if (victim->ClassFlags3 & ClassFlag3::ProtectUnit) {
    owner->ai.ProtectAlertTime = now;
    Array<Unit*>& defenders = world.spatial.scratchSelection;
    defenders.Clear();
    world.spatial.SelectObjects(world.playerObjects, defenders, owner, ClassFlag::Mobile | ClassFlag::Gun, 0, 0, 0, 0,
                                0, 0, 0);
    int32_t sent = 0;
    for (int32_t i = 0; i < defenders.Count() && sent < kMaxDefenders; ++i) {
      Unit* defender = defenders[i];
      if (defender == victim) continue;
      if ((defender->ClassFlags3 & ClassFlag3::LeaderUnit) && defender->Health < defender->MaxHealth / 2) continue;
      if (!defender->HasClassFlags(ClassFlag::Commandable | ClassFlag::Gun)) continue;
      if (!maySendAt(defender)) continue;
      sendAt(defender);
      ++sent;
    }
    defenders.Clear();
    if ((victim->ClassFlags3 & ClassFlag3::LeaderUnit) && victim->Orders.Count() == 0 && headquarters &&
        victim->Health < kLeaderRetreatShare * victim->MaxHealth &&
        victim->Pos.DistanceSquared(headquarters->Pos) > kHomeTileArea * tileArea) {
      victim->Target = nullptr;
      victim->Stance = StanceDefend;
      victim->InsertOrder(OrderTag::LeaderHome, OrderFindPath, 0, headquarters->Pos, nullptr, -1, 0);
    }
  }

  if (owner->Type > kLastTypeKeepingVeterans && victim->HasClassFlags(ClassFlag::Mobile | ClassFlag::Gun) &&
      !victim->HasClassFlags(ClassFlag::MegaUnit) && victim->Kills >= kVeteranKills && headquarters &&
      victim->Health < kVeteranRetreatShare * victim->MaxHealth &&
      victim->Pos.DistanceSquared(headquarters->Pos) > kVeteranHomeTileArea * tileArea &&
      victim->ReturnPoint.DistanceSquared(headquarters->Pos) > kVeteranHomeTileArea * tileArea) {
    victim->Velocity = Vector2D(0, 0);
    world.RemoveOrders(victim, OrderMove);
    world.paths.RemovePathRequests(victim, 0);
    world.RemoveOrders(victim, OrderFindPath);
    victim->Target = nullptr;
    victim->ReturnPoint = Vector2D(0, 0);
    victim->Stance = StanceDefend;
    victim->InsertOrder(OrderTag::VeteranHome, OrderFindPath, 0, headquarters->Pos, nullptr, -1, 0);
  }

  if (!victim->HasClassFlags(ClassFlag::Mobile) || victim->Target.Get()) return;
  if (victim->HasClassFlags(ClassFlag::Gun) &&
      (victim->RepeatRate <= kQuickReloadSeconds || victim->FireTimer >= victim->RepeatRate) &&
      CanEngage(victim, attacker))
    return;  // the targeting pass takes over
  // The nearest armed friend that could hit the attacker takes the victim in; at equal distances the later one.
  Unit* protector = nullptr;
  float best = 0;
  const float minimum = victim->MinRange * victim->MinRange;
  for (Unit* candidate : world.playerObjects) {
    if (!candidate || candidate == victim || candidate->Owner != owner || !candidate->HasClassFlags(ClassFlag::Gun) ||
        candidate->HasClassFlags(ClassFlag::Stat) || candidate->HasClassFlags(ClassFlag::Dead) ||
        (candidate->HasClassFlags(ClassFlag::Built) && candidate->HasClassFlags2(ClassFlag2::Mine)))
      continue;
    const float distance = victim->Pos.DistanceSquared(candidate->Pos);
    if (distance < minimum) continue;
    if (!protector || distance <= best) {
      protector = candidate;
      best = distance;
    }
  }
  if (!protector || victim->Target.Get() == protector || !CanEngage(protector, attacker)) return;
  victim->Velocity = Vector2D(0, 0);
  world.RemoveOrders(victim, OrderMove);
  world.RemoveOrders(victim, OrderFindPath);
  victim->SearchTimer = 0;
  victim->InsertOrder(OrderTag::FleeToProtector, OrderFindPath, 0, protector->Pos, protector, -1, 0);
  victim->InsertOrder(OrderTag::WaitAtProtector, OrderWait, 1.0f, Vector2D(0, 0), nullptr, -1, 0);
}
