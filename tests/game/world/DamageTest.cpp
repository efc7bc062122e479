// Damage: the damage rule with its armour, shields and credits, the explosions with their area damage and stun, and
// the rule that every victim dies, is credited and explodes once.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/services/SoundEvents.h"
#include "tests/game/world/DamageTestSupport.h"

namespace {

using damagetest::DamageTest;

// DealDamage is called directly for the armour arithmetic, so no order, weapon or kill credit
// takes part. ApplyDamage then runs the same rule with its consequences: the spent shot, the
// launcher's running total and the victim's death. What separates the two is what they return.
// DealDamage says whether the victim died, while ApplyDamage gives 1 for a survivor and 0 for a
// death.
TEST_F(DamageTest, TheDamageRuleWearsTheArmourAndCreditsTheLauncher) {
  struct Case {
    const char* what;
    float armor, health, attack;
    bool shieldHit;
    float armorAfter, healthAfter;
    bool dies;
  };
  // The armour's share of a hit is armour divided by health, at most 0.9, and health pays the
  // rest. With armour 50 and health 100 the share is 0.5, so 100 damage splits 50 and 50. Armour
  // 200 would give 2, so it is cut to 0.9: 90 off the armour, 10 off health. A shield hit first
  // shrinks 100 to 4, which splits 2 and 2. With health 0 or below the quotient is useless and the
  // share is 0.9: of 10 damage the armour loses 9 and health 1.
  const Case cases[] = {
      {"armour half the health takes half and is used up", 50, 100, 100, false, 0, 50, false},
      {"the armour's share stops at 0.9", 200, 100, 100, false, 110, 90, false},
      {"a shield hit deals 4 per cent; the armour takes its share of that", 50, 100, 100, true, 48, 98, false},
      {"no armour: all of it comes off health, and health 0 dies", 0, 30, 30, false, 0, 0, true},
      {"an object without health gives its armour the largest share", 10, 0, 10, false, 1, -1, true},
      {"a victim already below nothing never grows its armour", 10, -5, 10, false, 1, -6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* gun = AddGun(100, 100, user);
    gun->Attack = c.attack;
    Unit* victim = AddTarget(200, 100, enemy);
    victim->Armor = c.armor;
    victim->Health = c.health;
    EXPECT_EQ(gun->DealDamage(victim, c.shieldHit, 42.5f), c.dies);
    EXPECT_FLOAT_EQ(victim->Armor, c.armorAfter);
    EXPECT_FLOAT_EQ(victim->Health, c.healthAfter);
    // The time passed to DealDamage is what the victim keeps as its last hit; the world's own
    // clock stands at 100 in this fixture, so 42.5 can only come from the argument.
    EXPECT_EQ(victim->LastHitTime, 42.5f);
    EXPECT_FALSE(gun->HasClassFlags2(ClassFlag2::Remove)) << "a gun is no shot";
    // The next row builds a gun and a victim at the same two points, so the world is emptied
    // first.
    world.DeleteAllObjects();
  }

  // A shot is spent by its hit and its launcher's DamageDealt grows by the damage, truncated each time.
  Unit* launcher = AddGun(100, 100, user);
  // Starting at 5 shows that damage is added to what the launcher already had. Truncating at each
  // hit matters: 5 + 2.7 + 2.7 truncated once would be 10, not 9.
  launcher->DamageDealt = 5;
  Unit* victim = AddTarget(200, 100, enemy);
  for (int32_t hit = 0; hit < 2; ++hit) {
    Unit* shot = AddShot(200, 100, launcher, 2.7f);
    // The shot strikes, but the total grows on its launcher, which AddShot stored in the shot's
    // Link.
    EXPECT_EQ(shot->ApplyDamage(&context, world.random, 0, victim, false), 1);
    EXPECT_TRUE(shot->HasClassFlags2(ClassFlag2::Remove));
  }
  EXPECT_EQ(launcher->DamageDealt, 9u) << "trunc(5 + 2.7) = 7, then trunc(7 + 2.7) = 9";
  EXPECT_FALSE(victim->HasClassFlags(ClassFlag::Dead));

  // The death that ApplyDamage applies: state Dead, the flag, nothing credited and nothing destroyed.
  Unit* killer = AddGun(100, 100, user);
  // Far more than the victim has left after two hits of 2.7, so this one blow must kill.
  killer->Attack = 1000;
  EXPECT_EQ(killer->ApplyDamage(&context, world.random, 0, victim, false), 0);
  EXPECT_TRUE(victim->HasClassFlags(ClassFlag::Dead));
  EXPECT_EQ(victim->State, StateDead);
  // Dying and being destroyed are separate steps. ApplyDamage does only the first, so the kill
  // statistic stays at 0 here, while the explosion and weapon tests below see it counted.
  EXPECT_EQ(victim->Destroyed, 0);
  EXPECT_EQ(user->stats.NumKilled, 0);
}

// Each row gets a fresh blast object, adjusts it, places its own bystanders and sets it off
// through ExplodeOnDeath. The second argument of that call is the shock: with true the host is
// also asked for sparking arcs. Targets start with health 100, so a single hit of the standard
// blast leaves 70.
TEST_F(DamageTest, ExplosionsHurtStunAndSetOffWithinTheirRange) {
  struct Case {
    const char* what;
    // The fixture is passed in because these lambdas capture nothing. An ASSERT that fails inside
    // one returns from that lambda alone, so the clean-up at the end of the loop still runs.
    std::function<void(DamageTest&, Unit* blast)> run;
  };
  // The blast: a user's object of Range 100 and Attack 30 at (400, 400), hitting ground and surface.
  const Case cases[] = {
      {"own objects are spared, allies are not, and nothing beyond the range is touched",
       [](DamageTest& t, Unit* blast) {
         Unit* own = t.AddTarget(450, 400, t.user);
         Unit* friendly = t.AddTarget(350, 400, t.ally);
         Unit* enemy = t.AddTarget(400, 460, t.enemy);
         // The centres lie 115 apart, while the blast reaches 100 plus the target's radius of 10,
         // which makes 110.
         Unit* far = t.AddTarget(400, 515, t.enemy);
         t.world.combat.ExplodeOnDeath(blast, false);
         EXPECT_EQ(own->Health, 100);
         EXPECT_EQ(friendly->Health, 70);
         EXPECT_EQ(enemy->Health, 70);
         EXPECT_EQ(far->Health, 100) << "105 away: beyond 100 plus its radius of 10";
         EXPECT_TRUE(t.recorder.shocks.empty()) << "no arcs without shock";
       }},
      {"DamageSelf hurts the owner's objects too",
       [](DamageTest& t, Unit* blast) {
         blast->ClassFlags2 |= ClassFlag2::DamageSelf;
         Unit* own = t.AddTarget(450, 400, t.user);
         t.world.combat.ExplodeOnDeath(blast, false);
         EXPECT_EQ(own->Health, 70);
       }},
      {"guns for the surface and below spare a soldier on land and hit one in water",
       [](DamageTest& t, Unit* blast) {
         blast->AttackMask = ClassFlag::Surface | ClassFlag::Sub;
         Unit* walking = t.AddTarget(450, 400, t.enemy, ClassFlag::Infantry | ClassFlag::Surface);
         Unit* swimming = t.AddTarget(432, 432, t.enemy, ClassFlag::Infantry | ClassFlag::Surface);
         // Tiles are 48 units wide, so (432, 432) falls in tile (9, 9), while the walking soldier
         // at (450, 400) stands in tile (9, 8) and stays on land. Both carry the same flags, so
         // the terrain underfoot alone decides who is hit.
         t.SetTerrain(9, 9, TerrainKind::Water);
         t.world.combat.ExplodeOnDeath(blast, false);
         EXPECT_EQ(walking->Health, 100);
         EXPECT_EQ(swimming->Health, 70);
       }},
      {"an unbuilt mine does not explode",
       [](DamageTest& t, Unit* blast) {
         blast->ClassFlags2 |= ClassFlag2::Mine;
         blast->ClassFlags &= ~ClassFlag::Built;
         Unit* enemy = t.AddTarget(450, 400, t.enemy);
         // Shock is asked for here, so the empty list of arcs shows that the whole explosion was
         // skipped and not just its damage.
         t.world.combat.ExplodeOnDeath(blast, true);
         EXPECT_EQ(enemy->Health, 100);
         EXPECT_TRUE(t.recorder.shocks.empty());
       }},
      {"a stun blast downs an aircraft in flight, credited once, and stuns one on the ground",
       [](DamageTest& t, Unit* blast) {
         blast->ClassFlags2 |= ClassFlag2::Stun;
         // Without this bit the blast, which hits ground and surface only, would have no domain in
         // common with aircraft.
         blast->AttackMask |= ClassFlag::Airborne;
         t.GiveElement(blast, "<unit StunTime=\"4\"/>");
         Unit* flying = t.AddTarget(450, 400, t.enemy, ClassFlag::Airborne | ClassFlag::Mobile);
         // Altitude is what tells the two aircraft apart: their flags are the same, and only this
         // one is in the air.
         flying->Altitude = 1;
         Unit* landed = t.AddTarget(350, 400, t.enemy, ClassFlag::Airborne | ClassFlag::Mobile);
         landed->Velocity = {20, 0};
         t.world.combat.ExplodeOnDeath(blast, true);
         EXPECT_TRUE(flying->HasClassFlags(ClassFlag::Dead));
         EXPECT_EQ(flying->Health, 100) << "downed, not damaged";
         EXPECT_EQ(t.user->stats.NumKilled, 1);
         EXPECT_EQ(t.enemy->stats.NumDeaths, 1);
         EXPECT_FALSE(landed->HasClassFlags(ClassFlag::Dead));
         EXPECT_EQ(landed->DisabledTime, 4);
         EXPECT_EQ(landed->Velocity, Vector2D(0, 0));
         // The aircraft on the ground takes the normal 30 damage besides the stun, unlike the one
         // in flight, which dies with its health untouched.
         EXPECT_EQ(landed->Health, 70);
         ASSERT_EQ(t.recorder.shocks.size(), 2u) << "the blast's arcs and the stunned unit's";
         EXPECT_EQ(t.recorder.shocks[0].radius, 100 - 12);
         // The number of arcs follows the area: 31415.9 / 2304 is about 13.6 tiles, times 3 gives
         // 40.9, truncated to 40.
         EXPECT_EQ(t.recorder.shocks[0].count, std::trunc(3.14159265f * 100 * 100 / (48 * 48) * 3));
         // The second shock belongs to the stunned aircraft and lasts as long as the StunTime of
         // the blast's element.
         EXPECT_EQ(t.recorder.shocks[1].duration, 4);
       }},
      {"a dying DestroyAreaOnDeath object takes its AttackOnDeath and every domain",
       [](DamageTest& t, Unit* blast) {
         blast->ClassFlags3 |= ClassFlag3::DestroyAreaOnDeath;
         t.GiveElement(blast, "<unit AttackOnDeath=\"400\"/>");
         // The object has to be dead before it explodes, because the larger attack and the wider
         // mask belong to a dying object.
         blast->Kill(&t.context, t.world.random);
         Unit* aircraft = t.AddTarget(450, 400, t.enemy, ClassFlag::Airborne);
         // Health 500 lets the aircraft survive the 400, so the exact damage can be read off: 500
         // - 400 = 100.
         aircraft->Health = 500;
         t.world.combat.ExplodeOnDeath(blast, false);
         EXPECT_EQ(blast->Attack, 400);
         EXPECT_EQ(blast->AttackMask, ClassFlag::Ground | ClassFlag::Surface | ClassFlag::Airborne | ClassFlag::Sub);
         EXPECT_EQ(aircraft->Health, 100);
       }},
      {"without AttackOnDeath it keeps its own attack but gains every domain",
       [](DamageTest& t, Unit* blast) {
         blast->ClassFlags3 |= ClassFlag3::DestroyAreaOnDeath;
         blast->Kill(&t.context, t.world.random);
         Unit* sub = t.AddTarget(450, 400, t.enemy, ClassFlag::Sub);
         t.world.combat.ExplodeOnDeath(blast, false);
         EXPECT_EQ(blast->Attack, 30);
         EXPECT_EQ(sub->Health, 70);
       }},
      {"a mine in the blast is set off, not damaged: it waits 0.1 s and explodes",
       [](DamageTest& t, Unit* blast) {
         Unit* mine = t.AddTarget(450, 400, t.enemy, 0, ClassFlag2::Mine);
         // An order already in the list shows that setting the mine off replaces its orders. Had
         // the two new ones been added to it, the count would be 3.
         mine->InsertOrder(1, OrderWait, 5, Vector2D(0, 0), nullptr, -1, 0);
         t.world.combat.ExplodeOnDeath(blast, false);
         EXPECT_EQ(mine->Health, 100);
         ASSERT_EQ(mine->Orders.Count(), 2);
         EXPECT_EQ(mine->Orders[0].Tag, OrderTag::MineFuse);
         EXPECT_EQ(mine->Orders[0].Kind, OrderWait);
         EXPECT_FLOAT_EQ(mine->Orders[0].Limit, 0.1f);
         EXPECT_EQ(mine->Orders[1].Tag, OrderTag::MineGoesOff);
         EXPECT_EQ(mine->Orders[1].Kind, OrderExplode);
       }},
      {"a kill by the blast is credited to it and destroyed once",
       [](DamageTest& t, Unit* blast) {
         Unit* weak = t.AddTarget(450, 400, t.enemy);
         weak->Health = 10;
         t.world.combat.ExplodeOnDeath(blast, false);
         // The first blast takes health from 10 to -20. A second hit would make it -50 and could
         // count the kill again.
         t.world.combat.ExplodeOnDeath(blast, false);
         EXPECT_TRUE(weak->HasClassFlags(ClassFlag::Dead));
         EXPECT_EQ(weak->Health, -20) << "the second blast passes over the wreck";
         EXPECT_EQ(t.user->stats.NumKilled, 1);
         EXPECT_EQ(blast->Kills, 1);
         EXPECT_EQ(t.enemy->stats.NumDeaths, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* blast = AddTarget(400, 400, user);
    blast->Range = 100;
    blast->Attack = 30;
    // Set before the row runs, so that a row can add domains to the mask or replace it.
    blast->AttackMask = ClassFlag::Ground | ClassFlag::Surface;
    c.run(*this, blast);
    world.DeleteAllObjects();
    // The recorder is assigned in place, so the address given to SetHost stays valid while its
    // lists start empty.
    recorder = damagetest::DamageHost();
    for (Player* player : world.players) player->stats = PlayerStatistics();
    // One row turns this tile to water; the next must find land again.
    SetTerrain(9, 9, TerrainKind::Land);
  }
}

// Three ways in which one object could be killed twice: two beams of one shot, a beam following a
// blast, and an object that explodes by its own order. Health is compared exactly each time,
// because an extra hit would show there even if the counters were right.
TEST_F(DamageTest, EveryVictimDiesIsCreditedAndExplodesOnce) {
  // A laser with two muzzles whose first beam kills: the second finds a wreck.
  {
    Unit* laser = AddGun(400, 400, user, 0, ClassFlag2::Laser, {Vector2D(-4, -16), Vector2D(4, -16)});
    laser->Attack = 100;
    Unit* target = AddTarget(400, 250, enemy);
    target->Health = 60;
    world.combat.FireWeapon(target, laser, laser, Vector2D(0, 0), 0);
    EXPECT_TRUE(target->HasClassFlags(ClassFlag::Dead));
    // One beam takes 60 to -40; a second hit on the wreck would leave -140.
    EXPECT_EQ(target->Health, -40);
    EXPECT_EQ(laser->Kills, 1);
    EXPECT_EQ(user->stats.NumKilled, 1);
    EXPECT_EQ(enemy->stats.NumDeaths, 1);
    EXPECT_EQ(recorder.Effects(EffectExplosion), 1);
    world.DeleteAllObjects();
    recorder = damagetest::DamageHost();
    user->stats = enemy->stats = PlayerStatistics();
  }
  // A beam whose first victim's blast kills the next one on the beam: each dies once.
  {
    Unit* laser = AddGun(400, 700, user, 0, ClassFlag2::Laser, {Vector2D(0, 0)});
    laser->Attack = 50;
    Unit* first = AddTarget(400, 500, enemy);
    first->Health = 20;
    // The second target stands 80 away, well inside this range of 150.
    first->Range = 150;
    first->Attack = 500;
    // Both targets belong to the same player, and a blast spares its owner's objects without this
    // flag.
    first->ClassFlags2 |= ClassFlag2::DamageSelf;
    first->ClassFlags3 |= ClassFlag3::DestroyAreaOnDeath;
    Unit* second = AddTarget(400, 420, enemy);
    second->Health = 40;
    Refresh();
    laser->InsertOrder(1, OrderDestroyLaserPath, 0, Vector2D(400, 0), nullptr, -1, 0);
    // The order is copied out of the list before it is carried out, since the list can change
    // meanwhile.
    const Order beam = laser->Orders[0];
    world.combat.CarryOutFireOrder(step, laser, beam);
    EXPECT_TRUE(first->HasClassFlags(ClassFlag::Dead));
    EXPECT_TRUE(second->HasClassFlags(ClassFlag::Dead));
    // 40 - 500 = -460; a hit by the beam as well would have made it -510.
    EXPECT_EQ(second->Health, -460) << "the blast killed it; the beam passed over the wreck";
    EXPECT_EQ(enemy->stats.NumDeaths, 2);
    EXPECT_EQ(user->stats.NumKilled, 1);
    EXPECT_EQ(enemy->stats.NumKilled, 1) << "the blast's kill is its own side's";
    EXPECT_EQ(recorder.Effects(EffectExplosion), 2);
    world.DeleteAllObjects();
    recorder = damagetest::DamageHost();
    user->stats = enemy->stats = PlayerStatistics();
  }
  // A missile exploding by its order is dead before its blast: it neither hits nor destroys itself again.
  {
    Unit* missile = AddTarget(400, 400, user, ClassFlag::Missile | ClassFlag::Commandable);
    missile->Range = 100;
    missile->Attack = 50;
    missile->AttackMask = ClassFlag::Ground;
    // With this flag the blast would also reach the missile itself, were it not already dead by
    // then. Its health of 100 below proves that it was left out.
    missile->ClassFlags2 |= ClassFlag2::DamageSelf;
    Unit* victim = AddTarget(450, 400, enemy);
    missile->InsertOrder(1, OrderExplode, 0, Vector2D(0, 0), nullptr, -1, 0);
    // A copy is needed here: the destruction empties the list, and the same order is put back
    // later for the second attempt.
    const Order explode = missile->Orders[0];
    world.combat.CarryOutFireOrder(step, missile, explode);
    EXPECT_TRUE(missile->HasClassFlags(ClassFlag::Dead));
    EXPECT_TRUE(missile->HasClassFlags2(ClassFlag2::Remove));
    EXPECT_EQ(missile->Health, 100);
    EXPECT_EQ(victim->Health, 50);
    EXPECT_EQ(user->stats.NumDeaths, 1);
    // Its order list was emptied by the destruction; a second Explode finds nothing left to do.
    EXPECT_EQ(missile->Orders.Count(), 0);
    missile->Orders.Add(explode);
    world.combat.CarryOutFireOrder(step, missile, explode);
    EXPECT_EQ(victim->Health, 50);
    EXPECT_EQ(user->stats.NumDeaths, 1);
    EXPECT_EQ(recorder.Count(kSoundBulletHit), 2) << "the destruction's and the order's, once";
  }
}

}  // namespace
