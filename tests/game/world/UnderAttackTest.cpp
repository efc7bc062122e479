// Under attack: the 10-second rest of an object's answers, friends joining, the victim answering, the voice for a
// mega unit's attack, and the computer players' tactics (fleeing, defenders, leaders and veterans sent home).
#include <gtest/gtest.h>

#include <functional>

#include "tests/game/world/DamageTestSupport.h"

namespace {

using damagetest::DamageTest;

// The first queued order of the kind with the tag, or null.
const Order* FindOrder(const Unit* unit, uint8_t kind, uint16_t tag) {
  // The list is read from the front, so of two matching orders the earlier one is returned. The
  // pointer leads into the unit's own order list and holds only as long as that list is not
  // changed.
  for (const Order& order : unit->Orders)
    if (order.Kind == kind && order.Tag == tag) return &order;
  return nullptr;
}

TEST_F(DamageTest, AnObjectAnswersAtMostOnceInTenSeconds) {
  Unit* victim = AddTank(400, 400, user);
  Unit* attacker = AddTank(400, 300, enemy);
  Refresh();
  // The first call at 100 is answered, 109 is only 9 seconds later, and 111 is 11 seconds after
  // the last answer. The refused call at 109 must not restart the rest: counted from 109, the
  // third call would come after 2 seconds and be refused too.
  const float times[] = {100, 109, 111};
  const bool answers[] = {true, false, true};
  for (int32_t i = 0; i < 3; ++i) {
    world.gameTime = times[i];
    // Without this the target set in the first round would still be there in the second and pass
    // for an answer.
    victim->Target = nullptr;
    world.combat.HandleUnderAttack(victim, attacker);
    EXPECT_EQ(victim->Target.Get() == attacker, answers[i]) << times[i];
  }
  EXPECT_EQ(victim->LastAlarmTime, 111);
}

TEST_F(DamageTest, TheVictimsSideAnswersTheAttacker) {
  struct Case {
    const char* what;
    // The lambdas capture nothing, so the running fixture is handed to them as an argument.
    std::function<void(DamageTest&)> run;
  };
  const Case cases[] = {
      {"an idle armed friend in the help radius joins and moves on an attacker out of its reach; busy ones do not",
       [](DamageTest& t) {
         Unit* victim = t.AddTarget(400, 400, t.user);
         Unit* attacker = t.AddTank(400, 100, t.enemy);
         Unit* idle = t.AddTank(450, 400, t.user);
         idle->Stance = StanceDefend;
         // This tank and the next ones each have one reason to stay out: a return point, a target
         // already held, a queued order, and for the last a distance of 500 from the victim. The
         // idle tank differs from them in having none of these.
         Unit* returning = t.AddTank(350, 400, t.user);
         returning->ReturnPoint = {10, 10};
         Unit* shooting = t.AddTank(400, 450, t.user);
         Unit* other = t.AddTank(400, 600, t.enemy);
         shooting->Target = other;
         Unit* busy = t.AddTank(450, 450, t.user);
         busy->InsertOrder(1, OrderWait, 5, Vector2D(0, 0), nullptr, -1, 0);
         Unit* far = t.AddTank(400, 900, t.user);
         t.Refresh();
         t.world.combat.HandleUnderAttack(victim, attacker);
         EXPECT_EQ(idle->Target.Get(), attacker);
         EXPECT_EQ(idle->Stance, StanceAttack);
         const Order* path = FindOrder(idle, OrderFindPath, OrderTag::HelpAgainstAttacker);
         ASSERT_NE(path, nullptr);
         EXPECT_EQ(path->Limit, 1.0f);
         EXPECT_EQ(path->Target.Get(), attacker);
         EXPECT_EQ(Vector2D(path->X, path->Y), attacker->Pos);
         EXPECT_EQ(returning->Target.Get(), nullptr);
         EXPECT_EQ(shooting->Target.Get(), other);
         EXPECT_EQ(busy->Target.Get(), nullptr);
         EXPECT_EQ(far->Target.Get(), nullptr);
       }},
      {"with MoveAttackOn the friends engage; one in reach gets no path",
       [](DamageTest& t) {
         // The rules belong to the world and outlive the case, so the switch is put back at the
         // end; deleting the objects would not do it.
         t.world.rules.MoveAttackOn = 1;
         Unit* victim = t.AddTarget(400, 400, t.user);
         Unit* attacker = t.AddTank(400, 300, t.enemy);
         // About 112 from the attacker, which is within its reach, so the order list stays empty.
         // The idle tank of the case before stood about 304 away and needed a path.
         Unit* friendly = t.AddTank(450, 400, t.user);
         t.Refresh();
         t.world.combat.HandleUnderAttack(victim, attacker);
         EXPECT_EQ(friendly->Stance, StanceEngage);
         EXPECT_EQ(friendly->Target.Get(), attacker);
         EXPECT_EQ(friendly->Orders.Count(), 0);
         t.world.rules.MoveAttackOn = 0;
       }},
      {"an armed victim standing still answers itself; a moving one keeps going",
       [](DamageTest& t) {
         Unit* still = t.AddTank(100, 100, t.user);
         Unit* attacker = t.AddTank(100, 200, t.enemy);
         Unit* moving = t.AddTank(800, 800, t.user);
         // The two fights are about 990 apart, far more than the 500 at which a friend stayed out
         // in the first case, so neither tank is drawn in as the other's helper.
         moving->Velocity = {10, 0};
         Unit* chaser = t.AddTank(800, 700, t.enemy);
         t.Refresh();
         t.world.combat.HandleUnderAttack(still, attacker);
         t.world.combat.HandleUnderAttack(moving, chaser);
         EXPECT_EQ(still->Target.Get(), attacker);
         EXPECT_EQ(moving->Target.Get(), nullptr);
       }},
      {"the user's unarmed scout only gets its friends' help; a computer player's flees to the nearest gun",
       [](DamageTest& t) {
         Unit* userScout = t.AddTarget(400, 400, t.user, ClassFlag::Mobile);
         Unit* scout = t.AddTarget(400, 400, t.enemy, ClassFlag::Mobile);
         Unit* userAttacker = t.AddTank(400, 300, t.user);
         Unit* enemyAttacker = t.AddTank(400, 300, t.enemy);
         t.AddGun(400, 900, t.enemy);
         t.Refresh();
         t.world.combat.HandleUnderAttack(userScout, enemyAttacker);
         EXPECT_EQ(userScout->Orders.Count(), 0);
         t.world.combat.HandleUnderAttack(scout, userAttacker);
         ASSERT_EQ(scout->Orders.Count(), 2);
         EXPECT_EQ(scout->Orders[0].Tag, OrderTag::FleeToProtector);
         EXPECT_EQ(scout->Orders[0].Kind, OrderFindPath);
         // The tank at (400, 300) is 100 from the scout and the gun at (400, 900) is 500 away, so
         // the tank serves as protector although it is also armed and mobile.
         EXPECT_EQ(scout->Orders[0].Target.Get(), enemyAttacker) << "the nearest of its side's guns";
         EXPECT_EQ(scout->Orders[1].Tag, OrderTag::WaitAtProtector);
         EXPECT_EQ(scout->Orders[1].Limit, 1.0f);
       }},
      {"a computer player's leader below three quarters, far from home, goes home in Defend stance",
       [](DamageTest& t) {
         Unit* hq = t.AddTarget(900, 900, t.enemy, ClassFlag::Building);
         t.enemy->Headquarters = hq;
         Unit* leader = t.AddTarget(100, 100, t.enemy, ClassFlag::Mobile);
         leader->ClassFlags3 |= ClassFlag3::LeaderUnit | ClassFlag3::ProtectUnit;
         leader->Health = 70;
         Unit* attacker = t.AddTank(100, 200, t.user);
         t.Refresh();
         t.world.combat.HandleUnderAttack(leader, attacker);
         EXPECT_EQ(t.enemy->ai.ProtectAlertTime, 100);
         EXPECT_EQ(leader->Stance, StanceDefend);
         // At least one, not exactly one: the trip home has to come first, and orders behind it
         // would be accepted.
         ASSERT_GE(leader->Orders.Count(), 1);
         EXPECT_EQ(leader->Orders[0].Tag, OrderTag::LeaderHome);
         EXPECT_EQ(Vector2D(leader->Orders[0].X, leader->Orders[0].Y), hq->Pos);
       }},
      {"a protected unit calls at most ten mobile defenders, busy ones too",
       [](DamageTest& t) {
         Unit* protectedUnit = t.AddTarget(400, 400, t.enemy);
         protectedUnit->ClassFlags3 |= ClassFlag3::ProtectUnit;
         Unit* attacker = t.AddTank(400, 300, t.user);
         std::vector<Unit*> defenders;
         for (int32_t i = 0; i < 12; ++i) {
           Unit* defender = t.AddTank(float(100 + 60 * i), 800, t.enemy);
           // A queued wait kept a friend out of the fight in the first case; a call to protect a
           // unit overrides it. The tanks stand 400 to about 538 from the victim, so distance does
           // not shut them out either.
           defender->InsertOrder(1, OrderWait, 5, Vector2D(0, 0), nullptr, -1, 0);
           defenders.push_back(defender);
         }
         t.Refresh();
         t.world.combat.HandleUnderAttack(protectedUnit, attacker);
         int32_t sent = 0;
         for (Unit* defender : defenders) sent += defender->Target.Get() == attacker ? 1 : 0;
         EXPECT_EQ(sent, 10);
         EXPECT_EQ(defenders[11]->Target.Get(), nullptr) << "taken in list order";
       }},
      {"a hard computer player's badly hurt veteran far from home goes home",
       [](DamageTest& t) {
         // The player object is shared by all cases, so its type is set back to normal at the end.
         t.enemy->Type = PlayerHard;
         Unit* hq = t.AddTarget(900, 900, t.enemy, ClassFlag::Building);
         t.enemy->Headquarters = hq;
         Unit* veteran = t.AddTank(100, 100, t.enemy);
         veteran->Kills = 11;
         veteran->Health = 30;
         Unit* attacker = t.AddTank(100, 200, t.user);
         t.Refresh();
         t.world.combat.HandleUnderAttack(veteran, attacker);
         // The veteran is armed, idle and 100 from the attacker, so by the ordinary rule it would
         // shoot back. Going home takes the place of that answer.
         EXPECT_EQ(veteran->Target.Get(), nullptr);
         EXPECT_EQ(veteran->Stance, StanceDefend);
         ASSERT_EQ(veteran->Orders.Count(), 1);
         EXPECT_EQ(veteran->Orders[0].Tag, OrderTag::VeteranHome);
         t.enemy->Type = PlayerNormal;
       }},
      {"a missile or an unowned object only notes the time; a mega unit's hit asks for the voice",
       [](DamageTest& t) {
         Unit* missile = t.AddTarget(400, 400, t.user, ClassFlag::Missile);
         Unit* rock = t.AddTarget(500, 400, nullptr);
         // This idle tank is 50 from both the missile and the rock. Its empty target after their
         // two calls shows that neither asked for help, and then it is hit itself to show that the
         // voice does follow for an owned unit.
         Unit* friendly = t.AddTank(450, 400, t.user);
         Unit* mega = t.AddTank(400, 300, t.enemy);
         mega->ClassFlags |= ClassFlag::MegaUnit;
         t.Refresh();
         t.world.combat.HandleUnderAttack(missile, mega);
         t.world.combat.HandleUnderAttack(rock, mega);
         EXPECT_EQ(missile->LastAlarmTime, 100);
         EXPECT_EQ(friendly->Target.Get(), nullptr);
         EXPECT_TRUE(t.recorder.megaVoiceVictims.empty());
         t.world.combat.HandleUnderAttack(friendly, mega);
         ASSERT_EQ(t.recorder.megaVoiceVictims.size(), 1u);
         EXPECT_EQ(t.recorder.megaVoiceVictims[0], friendly);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An ASSERT that fails inside a case returns from its lambda only, so the clean-up after this
    // call still runs.
    c.run(*this);
    // A friend, gun or attacker left standing would take part in the next case, and a used
    // recorder would spoil the check for an empty voice list. The game time does not move between
    // cases, so it is the new units that keep the ten-second rest from swallowing a call.
    world.DeleteAllObjects();
    recorder = damagetest::DamageHost();
  }
}

}  // namespace
