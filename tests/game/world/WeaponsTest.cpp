// Combat: firing through the part tree, the projectiles' flight, the collision pass with its shields and hit rolls,
// and the orders that fire (aimed super weapons, missile defence, laser beams, launched missiles).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "tests/game/world/CombatTestSupport.h"

namespace {

using combattest::CombatTest;

// The newest shot in the world.
Unit* LastShot(World& world) {
  // Searching from the end finds the newest shot because a later shot is listed behind the earlier
  // ones. With no shot in the world the result is null, which the callers do not check for.
  for (int32_t i = world.objects.Count() - 1; i >= 0; --i) {
    if (world.objects[i]->HasClassFlags(ClassFlag::Ammo)) return world.objects[i];
  }
  return nullptr;
}

// A seed whose first roll (0-99) of the world's stream is above the given value.
uint32_t SeedRollingAbove(int32_t value) {
  // The loop has no other way out, so the value must be below 99. For 30 it returns the first seed
  // whose opening roll is 31 to 99. The caller has to seed the world's stream with it right before
  // the roll it wants to control, since any roll in between uses that number up.
  for (uint32_t seed = 1;; ++seed) {
    RandomStream stream(seed);
    if (stream.Rand() % 100 > value) return seed;
  }
}

// The helpers are public because the case tables reach the fixture through a WeaponsTest reference
// inside lambdas, where protected members would be out of reach.
class WeaponsTest : public CombatTest {
 public:
  // A shot of the player's in the world at the point, fired by launcher at target.
  Unit* AddShot(float x, float y, Player* owner, Unit* launcher, Unit* target, float radius = 5) {
    // The shot is put straight into the world without FireWeapon, so no muzzle is needed and
    // ShotsFired stays as it was.
    Unit* shot = Add(x, y, ClassFlag::Unit | ClassFlag::Ammo | ClassFlag::Mobile | ClassFlag::Built, 0, owner);
    shot->CollisionRad = radius;
    shot->Link = launcher;
    shot->Target = target;
    // Ten seconds is far more than the cases let pass, so a shot that is removed was removed by
    // what it met or by the edge and not by its time running out.
    shot->FlightTime = 10;
    return shot;
  }
  // Gives the unit a schema element of its own with the classes and attributes.
  void GiveElement(Unit* unit, const std::string& xml) {
    // The unit only points into the parsed snippet, so the snippet has to live on after this call.
    // Holding it through a unique_ptr keeps its address the same when the vector grows.
    snippets.push_back(std::make_unique<worldtest::Snippet>(xml.c_str()));
    unit->Element = snippets.back()->Root();
  }
  std::vector<std::unique_ptr<worldtest::Snippet>> snippets;
};

// All cases run in one world with the same two players. The loop at the end empties the world and
// resets the statistics and the host's records, so each case may count its shots and effects from
// zero.
TEST_F(WeaponsTest, FiringEdgeCases) {
  struct Case {
    const char* what;
    std::function<void(WeaponsTest&)> run;
  };
  const Case cases[] = {
      {"a shot per shown muzzle, each counted; a hidden muzzle fires nothing",
       [](WeaponsTest& t) {
         Unit* gun = t.AddGun(400, 400, t.user, 0, 0, {Vector2D(-3, -16), Vector2D(3, -16), Vector2D(0, -20)});
         // A draw layer of 0 hides a part, and the walk through the part tree skips it. The hidden
         // muzzle is the last of the three, so the newest shot below is the second muzzle's.
         Barrel(gun)->Children[2]->DrawLayer = 0;
         Unit* target = t.AddTarget(400, 250, t.enemy);
         EXPECT_EQ(t.world.combat.FireWeapon(target, gun, gun, Vector2D(0, 0), 0), 0);
         EXPECT_EQ(t.Shots(), 2);
         EXPECT_EQ(t.user->stats.ShotsFired, 2);
         Unit* shot = LastShot(t.world);
         // The gun has heading 0, so the second muzzle's offset is added unturned: 400 + 3 and 400
         // - 16.
         EXPECT_EQ(shot->Pos, Vector2D(403, 384));
         EXPECT_EQ(shot->Link.Get(), gun);
         EXPECT_EQ(shot->Target.Get(), target);
         EXPECT_EQ(shot->Owner, t.user);
         EXPECT_EQ(shot->CollisionRad, 7.5f);
         // The flight time follows from the gun's range and not from the distance to the target:
         // 200 at 400 a second is 0.5 s, plus 0.1 s, gives 0.6 s. The target is only 150 away.
         EXPECT_FLOAT_EQ(shot->FlightTime, 200.0f / 400.0f + 0.1f);
         // Heading 0 points up the map, where y falls, hence the negative speed.
         EXPECT_NEAR(shot->Velocity.y, -400.0f, 0.01f);
         EXPECT_TRUE(shot->HasClassFlags(ClassFlag::Ammo | ClassFlag::Mobile | ClassFlag::Built));
       }},
      {"muzzle correction at heading 90: mx to the left and mx higher; at 180: my higher",
       [](WeaponsTest& t) {
         Unit* gun = t.AddGun(400, 400, t.user, 0, 0, {Vector2D(0, 0)});
         // The correction depends on the heading and is not simply turned with the gun. At 90 the
         // first value is taken from both x and y, 400 - 6 each, and the 10 plays no part. At 180
         // only y changes, by the second value, to 390.
         gun->MuzzleCorrection = {6, 10};
         gun->Rot = 90;
         t.world.combat.FireWeapon(nullptr, gun, gun, Vector2D(0, 0), 0);
         EXPECT_EQ(LastShot(t.world)->Pos, Vector2D(394, 394));
         gun->Rot = 180;
         t.world.combat.FireWeapon(nullptr, gun, gun, Vector2D(0, 0), 0);
         EXPECT_EQ(LastShot(t.world)->Pos, Vector2D(400, 390));
       }},
      {"draw layers: 90 from the air, 3 from a sub or a torpedo gun, 35 otherwise",
       [](WeaponsTest& t) {
         // Each pair holds the ClassFlags and ClassFlags2 of one gun, matched by index with its
         // expected layer. The last pair has neither kind of flag and shows the fallback. The four
         // guns and their shots stay in the world together, so LastShot has to pick out the new
         // one each time.
         const std::pair<uint32_t, uint32_t> kinds[] = {
             {ClassFlag::Airborne, 0}, {ClassFlag::Sub, 0}, {0, ClassFlag2::ShootsTorpedo}, {0, 0}};
         const uint8_t layers[] = {90, 3, 3, 35};
         for (int32_t i = 0; i < 4; ++i) {
           Unit* gun = t.AddGun(400, 400, t.user, kinds[i].first, kinds[i].second);
           t.world.combat.FireWeapon(nullptr, gun, gun, Vector2D(0, 0), 0);
           EXPECT_EQ(LastShot(t.world)->DrawLayer, layers[i]) << i;
         }
       }},
      {"a shot without speed ends at once; a bomb without speed still falls for its second",
       [](WeaponsTest& t) {
         Unit* gun = t.AddGun(400, 400, t.user);
         // Range divided by a speed of 0 has no usable value. The expected flight time is
         // therefore the added 0.1 s alone.
         gun->AmmoSpeed = 0;
         t.world.combat.FireWeapon(nullptr, gun, gun, Vector2D(0, 0), 0);
         Unit* shot = LastShot(t.world);
         EXPECT_FLOAT_EQ(shot->FlightTime, 0.1f);
         Unit* bomber = t.AddGun(600, 400, t.user, ClassFlag::Airborne, ClassFlag2::Bomber);
         bomber->AmmoSpeed = 0;
         t.world.combat.FireWeapon(nullptr, bomber, bomber, Vector2D(0, 0), 0);
         Unit* bomb = LastShot(t.world);
         // Refresh runs the object pass, which files new objects in the lists and deletes those
         // marked for removal. Without it the projectile update would not know the two shots yet.
         t.Refresh();
         // Quarter seconds add up exactly in floating point, so the bomb's second is over at the
         // fourth update and not one later through rounding. The other shot's 0.1 s is over well
         // before the check after the second update.
         StepContext quarter{0.25f, 0};
         t.world.combat.UpdateProjectiles(quarter);
         t.world.combat.UpdateProjectiles(quarter);
         EXPECT_TRUE(shot->HasClassFlags2(ClassFlag2::Remove)) << "ended after 0.1 s";
         t.world.combat.UpdateProjectiles(quarter);
         EXPECT_FALSE(bomb->HasClassFlags2(ClassFlag2::Remove)) << "still falling after 0.75 s";
         t.world.combat.UpdateProjectiles(quarter);
         EXPECT_TRUE(bomb->HasClassFlags2(ClassFlag2::Remove)) << "landed after 1 s";
         // The bomb left the bomber 18 above its centre, and without speed it has not moved from
         // there during its fall.
         EXPECT_EQ(bomb->Pos, Vector2D(600, 382)) << "where it was dropped";
         EXPECT_EQ(t.host.scorched.size(), 1u);
         EXPECT_NE(std::find(t.host.effects.begin(), t.host.effects.end(), EffectExplosion), t.host.effects.end());
       }},
      {"a shot leaving the world is held on its edge and removed in the same frame",
       [](WeaponsTest& t) {
         // The shot starts 5 from the left edge and flies 100 a second towards it, so one step
         // carries it past 0. The update must bring x back to 0 before anything uses the position
         // to find a place on the map.
         Unit* shot = t.AddShot(5, 100, t.user, nullptr, nullptr);
         shot->Velocity = {-100, 0};
         t.Refresh();
         t.world.combat.UpdateProjectiles(t.step);
         EXPECT_EQ(shot->Pos, Vector2D(0, 100));
         EXPECT_TRUE(shot->HasClassFlags2(ClassFlag2::Remove));
       }},
      {"a laser hits at once: no projectile, its aim point the target's, one hit per muzzle counted",
       [](WeaponsTest& t) {
         Unit* laser = t.AddGun(400, 400, t.user, 0, ClassFlag2::Laser, {Vector2D(-4, -16), Vector2D(4, -16)});
         Unit* target = t.AddTarget(400, 250, t.enemy);
         t.world.combat.FireWeapon(target, laser, laser, Vector2D(0, 0), 0);
         EXPECT_EQ(t.Shots(), 0);
         // No projectile carries the aim, so the laser itself has to hold the point its beam goes
         // to.
         EXPECT_EQ(laser->AimPoint, target->Pos);
         EXPECT_EQ(t.user->stats.ShotsFired, 2);
         EXPECT_EQ(std::count(t.host.effects.begin(), t.host.effects.end(), EffectMuzzle), 2)
             << "the beam's flash is asked of the view, and takes no pool slot of the world";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run(*this);
    // Cases leave their guns, targets and shots behind. An old shot would spoil the next case's
    // counts, and an old target could be hit by its shots.
    world.DeleteAllObjects();
    user->stats = PlayerStatistics();
    host.effects.clear();
    host.scorched.clear();
  }
}

TEST_F(WeaponsTest, AnEmptyPoolFailsTheShotButTheOtherMuzzlesFire) {
  Unit* gun = AddGun(400, 400, user, 0, 0, {Vector2D(-3, -16), Vector2D(3, -16)});
  // Units come from a fixed pool, and new gives null once it is full, which ends the loop. The
  // filler units never join the world, so this vector is the only record of them.
  std::vector<Unit*> filler;
  while (Unit* unit = new Unit()) filler.push_back(unit);
  // One slot is free again: the first muzzle's shot takes it.
  delete filler.back();
  // The deleted unit must leave the list too. Its slot soon belongs to the first muzzle's shot,
  // and the loop at the end would otherwise delete it a second time.
  filler.pop_back();
  // The first muzzle succeeds and the second finds the pool full. The error is returned although a
  // shot was made, so a caller must not take a failure to mean that nothing was fired.
  EXPECT_EQ(world.combat.FireWeapon(nullptr, gun, gun, Vector2D(0, 0), 0), E_OUTOFMEMORY);
  EXPECT_EQ(Shots(), 1);
  EXPECT_EQ(user->stats.ShotsFired, 2) << "the failed shot is not refunded";
  // The slots are given back by hand, as emptying the world does not reach units that were never
  // added to it.
  for (Unit* unit : filler) delete unit;
}

TEST_F(WeaponsTest, HitTestsAndTheCollisionPass) {
  struct Case {
    const char* what;
    std::function<void(WeaponsTest&)> run;
  };
  const Case cases[] = {
      {"touching circles hit; a hair apart they miss",
       [](WeaponsTest& t) {
         Unit* victim = t.AddTarget(400, 400, t.enemy);
         Unit* shot = t.AddShot(415, 400, t.user, nullptr, nullptr);
         // TestProjectileHit returns 0 for a hit and 1 for a miss. The distance of 15 equals the
         // victim's radius of 10 plus the shot's 5, and the limit itself still counts as a hit.
         EXPECT_EQ(shot->TestProjectileHit(victim, t.world.random), 0);
         shot->Pos.x = 415.01f;
         EXPECT_EQ(shot->TestProjectileHit(victim, t.world.random), 1);
       }},
      {"a missed roll against a victim is never rolled again until another was rolled against",
       [](WeaponsTest& t) {
         Unit* victim = t.AddTarget(400, 400, t.enemy);
         Unit* other = t.AddTarget(410, 400, t.enemy);
         // Shootable is the chance in percent, so a roll above 30 misses. The shot overlaps both
         // victims, at distances 0 and 10, which leaves the roll alone to decide.
         victim->Shootable = other->Shootable = 30;
         Unit* shot = t.AddShot(400, 400, t.user, nullptr, nullptr);
         t.world.random.Seed(SeedRollingAbove(30));
         EXPECT_EQ(shot->TestProjectileHit(victim, t.world.random), 1);
         // Comparing the stream's state shows whether a roll was made, which the result alone
         // cannot. Without this memory a shot would roll again in each frame it overlaps the
         // victim, and a slow shot would hit far more often than the 30 percent allow.
         const uint32_t state = t.world.random.State();
         for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(shot->TestProjectileHit(victim, t.world.random), 1);
         EXPECT_EQ(t.world.random.State(), state) << "no roll";
         // The shot remembers one victim only, so rolling against another replaces the first. The
         // results of these two calls are left unchecked because they depend on the rolls.
         shot->TestProjectileHit(other, t.world.random);
         shot->TestProjectileHit(victim, t.world.random);
         EXPECT_NE(t.world.random.State(), state) << "rolled afresh";
       }},
      {"a new object in the slot of a rolled-against one is rolled afresh",
       [](WeaponsTest& t) {
         Unit* victim = t.AddTarget(400, 400, t.enemy);
         victim->Shootable = 30;
         Unit* shot = t.AddShot(400, 400, t.user, nullptr, nullptr);
         t.world.random.Seed(SeedRollingAbove(30));
         EXPECT_EQ(shot->TestProjectileHit(victim, t.world.random), 1);
         // The mark and the refresh really delete the victim and free its slot. From here on the
         // old pointer is good for comparing addresses and for nothing else.
         victim->ClassFlags2 |= ClassFlag2::Remove;
         t.Refresh();
         Unit* successor = t.AddTarget(400, 400, t.enemy);
         // The case proves something only if both objects share one address. A shot that
         // remembered a bare address would take the successor for the old victim and pass it by
         // without a roll.
         ASSERT_EQ(static_cast<void*>(successor), static_cast<void*>(victim)) << "the pool gives the slot back";
         successor->Shootable = 30;
         const uint32_t state = t.world.random.State();
         shot->TestProjectileHit(successor, t.world.random);
         EXPECT_NE(t.world.random.State(), state);
       }},
      {"a victim with collision circles is hit only through one of them",
       [](WeaponsTest& t) {
         Unit* victim = t.AddTarget(400, 400, t.enemy);
         victim->CollisionRad = 40;
         Sphere sphere;
         // The circle is given in world coordinates. At 395 the shot is deep inside the victim's
         // radius of 40 but 35 from the circle, where the two radii reach only 10, so it misses.
         // At 422 it is 8 away and hits.
         sphere.Set(430, 400, 5);
         victim->Spheres.Add(sphere);
         Unit* shot = t.AddShot(395, 400, t.user, nullptr, nullptr);
         EXPECT_EQ(shot->TestProjectileHit(victim, t.world.random), 1);
         shot->Pos.x = 422;
         EXPECT_EQ(shot->TestProjectileHit(victim, t.world.random), 0);
       }},
      {"a shot hits what it meets, is spent and counted",
       [](WeaponsTest& t) {
         Unit* gun = t.AddGun(100, 100, t.user);
         Unit* victim = t.AddTarget(400, 400, t.enemy, ClassFlag::Building);
         Unit* shot = t.AddShot(405, 400, t.user, gun, victim);
         t.Refresh();
         // Despite its name this call is the whole collision pass: it tests shots against ordinary
         // victims as well as against shields, as there is no shield in this case.
         t.world.combat.InterceptByShields();
         EXPECT_TRUE(shot->HasClassFlags2(ClassFlag2::Remove));
         EXPECT_EQ(t.user->stats.ShotsHit, 1);
         EXPECT_EQ(t.enemy->BasePoint, victim->Pos) << "the owner remembers where its base was hit";
         EXPECT_GT(t.world.combat.bulletTests, 0);
       }},
      {"an anti-air shot passes through everything but its target",
       [](WeaponsTest& t) {
         Unit* flak = t.AddGun(100, 100, t.user, ClassFlag::Ground);
         // The mask lets the flak attack ground units too. Even so, its shot at a plane has to
         // leave the unit it lies on alone.
         flak->AttackMask = ClassFlag::Airborne | ClassFlag::Ground;
         Unit* plane = t.AddTarget(600, 600, t.enemy, ClassFlag::Airborne);
         t.AddTarget(400, 400, t.enemy);
         Unit* shot = t.AddShot(400, 400, t.user, flak, plane);
         t.Refresh();
         t.world.combat.InterceptByShields();
         EXPECT_FALSE(shot->HasClassFlags2(ClassFlag2::Remove));
         shot->Pos = plane->Pos;
         // The shot was moved by hand, so it has to be filed at its new place before the pass can
         // find the plane near it.
         t.Refresh();
         t.world.combat.InterceptByShields();
         EXPECT_TRUE(shot->HasClassFlags2(ClassFlag2::Remove));
       }},
      {"a missile passes through trees",
       [](WeaponsTest& t) {
         Unit* launcher = t.AddGun(100, 100, t.user);
         Unit* target = t.AddTarget(600, 600, t.enemy);
         // The tree lies exactly under the shot and the target is far off, so the missile survives
         // only if trees are left out for it.
         t.AddTarget(400, 400, nullptr, 0, ClassFlag2::Tree);
         Unit* shot = t.AddShot(400, 400, t.user, launcher, target);
         shot->ClassFlags |= ClassFlag::Missile;
         t.Refresh();
         t.world.combat.InterceptByShields();
         EXPECT_FALSE(shot->HasClassFlags2(ClassFlag2::Remove));
       }},
      {"a shield catches a shot in its ring, from outside or from inside, but not its owner's",
       [](WeaponsTest& t) {
         Unit* gun = t.AddGun(100, 100, t.user);
         Unit* generator = t.AddTarget(480, 480, t.enemy, ClassFlag::Building);
         // The ring lies near the shield's radius of 160 and is not a filled disc. The shots at
         // distances 150 and later 155 are caught, while the one at 100 flies on although it is
         // inside the shield.
         generator->ShieldRad = 160;
         generator->CollisionRad = 40;
         Unit* outside = t.AddShot(480 + 150, 480, t.user, gun, generator);
         Unit* inside = t.AddShot(480, 480 - 100, t.user, gun, generator);
         // This shot is as far from the generator as the caught one, and its launcher is the
         // player's gun. What spares it is that its owner is the generator's owner.
         Unit* own = t.AddShot(480, 480 + 150, t.enemy, gun, generator);
         t.Refresh();
         t.world.combat.InterceptByShields();
         EXPECT_TRUE(outside->HasClassFlags2(ClassFlag2::Remove));
         EXPECT_FALSE(inside->HasClassFlags2(ClassFlag2::Remove));
         EXPECT_FALSE(own->HasClassFlags2(ClassFlag2::Remove));
         EXPECT_EQ(t.user->stats.ShotsHit, 1);
         inside->Pos.y = 480 - 155;  // flying out through the ring
         // Besides filing the moved shot, this deletes the one already caught, so that the second
         // pass cannot count it again.
         t.Refresh();
         t.world.combat.InterceptByShields();
         EXPECT_TRUE(inside->HasClassFlags2(ClassFlag2::Remove));
         EXPECT_EQ(t.user->stats.ShotsHit, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run(*this);
    world.DeleteAllObjects();
    user->stats = PlayerStatistics();
  }
}

TEST_F(WeaponsTest, FireOrders) {
  struct Case {
    const char* what;
    std::function<void(WeaponsTest&)> run;
  };
  const Case cases[] = {
      {"a super weapon aims before its countdown, and only then tells its owner",
       [](WeaponsTest& t) {
         // The weapon faces up and its target lies to the right, so the turret has a quarter turn
         // to make. Three frames are too few for it and eight are enough.
         Unit* weapon = t.AddGun(400, 400, t.user, 0, ClassFlag2::HasTurret);
         weapon->Name = "Ruziror I";
         // The Countdown class in the schema element is what makes the weapon wait before firing.
         t.GiveElement(weapon, "<unit><classes><class Name=\"Countdown\"/></classes></unit>");
         weapon->InsertOrder(1, OrderTarget, 0, Vector2D(700, 400), nullptr, -1, 0);
         t.Refresh();
         t.Frames(3);
         EXPECT_EQ(weapon->Orders[0].Kind, OrderTarget) << "still turning";
         EXPECT_TRUE(weapon->HasClassFlags2(ClassFlag2::TurretMoving));
         EXPECT_TRUE(t.host.messages.empty());
         t.Frames(5);
         // The aiming order is replaced by two: the wait stands in front, and the shot behind it
         // keeps the target point for when the ten seconds are over.
         ASSERT_EQ(weapon->Orders.Count(), 2);
         EXPECT_EQ(weapon->Orders[0].Kind, OrderWait);
         EXPECT_EQ(weapon->Orders[0].Limit, 10.0f);
         EXPECT_EQ(weapon->Orders[1].Kind, OrderManualFire);
         EXPECT_EQ(weapon->Orders[1].X, 700.0f);
         ASSERT_EQ(t.host.messages.size(), 1u);
         EXPECT_EQ(t.host.messages[0], "Ruziror I firing sequence initiated.");
       }},
      {"an enemy's countdown is told to a local player with intelligence",
       [](WeaponsTest& t) {
         t.enemy->Name = "Red";
         t.user->ai.IntelCount = 1;
         Unit* weapon = t.AddGun(400, 400, t.enemy);
         weapon->Name = "Ruziror I";
         t.GiveElement(weapon, "<unit><classes><class Name=\"Countdown\"/></classes></unit>");
         // The target lies straight ahead of the weapon, so no turn is needed and the countdown
         // starts within the first frame.
         weapon->InsertOrder(1, OrderTarget, 0, Vector2D(400, 100), nullptr, -1, 0);
         t.Refresh();
         t.Frames(1);
         ASSERT_EQ(t.host.messages.size(), 1u);
         EXPECT_EQ(t.host.messages[0], "Intel detected Red Ruziror I firing sequence initiated.");
         // The loop clears the world and the host's records but not the players, so the
         // intelligence must be taken back here or later cases would start with it.
         t.user->ai.IntelCount = 0;
       }},
      {"a manual shot at a moving target aims where the target is in each frame",
       [](WeaponsTest& t) {
         Unit* gun = t.AddGun(400, 400, t.user);
         Unit* target = t.AddTarget(700, 400, t.enemy);
         // The order names a target, and its point of (0, 0) is not used. The target moves while
         // the gun is still turning, so aiming at the place it had at first would end at (700,
         // 400).
         gun->InsertOrder(1, OrderManualFire, 0, Vector2D(0, 0), target, -1, 0);
         t.Refresh();
         t.Frames(2);
         target->Pos = {700, 700};
         t.Frames(12);
         EXPECT_EQ(gun->Orders.Count(), 0);
         EXPECT_EQ(gun->AimPoint, Vector2D(700, 700));
         EXPECT_EQ(gun->ReturnPoint, Vector2D(700, 700));
       }},
      {"two missile defences, one missile: one kill, reported once",
       [](WeaponsTest& t) {
         t.enemy->Name = "Red";
         Unit* missile = t.AddTarget(400, 200, t.enemy, ClassFlag::Missile | ClassFlag::Airborne);
         missile->Name = "Ruziror I";
         std::vector<Unit*> batteries;
         for (float x : {380.0f, 420.0f}) {
           Unit* battery = t.AddGun(x, 400, t.user);
           battery->Name = "Aegis Battery";
           battery->AttackMask = ClassFlag::Missile;
           t.GiveElement(battery, "<unit><classes><class Name=\"MissileDefense\"/></classes></unit>");
           battery->InsertOrder(1, OrderManualFire, 0, Vector2D(0, 0), missile, -1, 0);
           // The timer counts up from the last shot. A battery that fires falls back to 0, and one
           // that does not goes on above 5, which tells the two apart below.
           battery->FireTimer = 5;
           batteries.push_back(battery);
         }
         t.Refresh();
         // Both batteries carry out their orders in this one frame. The missile is then marked
         // dead but still in the world, so the second battery must look at the mark to avoid
         // another kill and message.
         t.Frames(1);
         EXPECT_TRUE(missile->HasClassFlags(ClassFlag::Dead));
         ASSERT_EQ(t.host.messages.size(), 1u);
         EXPECT_EQ(t.host.messages[0], "Red Ruziror I destroyed by Aegis Battery.");
         EXPECT_EQ(batteries[0]->Orders.Count(), 0);
         EXPECT_EQ(batteries[1]->Orders.Count(), 0) << "the second passes over the dead missile";
         EXPECT_EQ(batteries[0]->FireTimer, 0.0f);
         EXPECT_GT(batteries[1]->FireTimer, 5.0f) << "and fires nothing";
       }},
      {"a laser's manual shot waits a second before its beam does damage",
       [](WeaponsTest& t) {
         Unit* laser = t.AddGun(400, 400, t.user, 0, ClassFlag2::Laser);
         laser->InsertOrder(1, OrderManualFire, 0, Vector2D(400, 100), nullptr, -1, 0);
         t.Refresh();
         t.Frames(1);
         ASSERT_EQ(laser->Orders.Count(), 2);
         EXPECT_EQ(laser->Orders[0].Kind, OrderWait);
         EXPECT_EQ(laser->Orders[0].Limit, 1.0f);
         EXPECT_EQ(laser->Orders[1].Kind, OrderDestroyLaserPath);
         // Fourteen more frames take the laser past its second of waiting and through the damage
         // order, which leaves the queue empty.
         t.Frames(14);
         EXPECT_EQ(laser->Orders.Count(), 0);
       }},
      {"a launched missile shows its launch; at its end it explodes and goes",
       [](WeaponsTest& t) {
         Unit* missile = t.AddTarget(400, 400, t.user, ClassFlag::Missile | ClassFlag::Commandable);
         missile->InsertOrder(1, OrderLaunchMissile, 0, Vector2D(0, 0), nullptr, -1, 0);
         missile->InsertOrder(1, OrderExplode, 0, Vector2D(0, 0), nullptr, -1, 0);
         t.Refresh();
         t.Frames(1);
         EXPECT_EQ(missile->Orders.Count(), 1);
         EXPECT_NE(std::find(t.host.effects.begin(), t.host.effects.end(), EffectTrail), t.host.effects.end());
         StepContext still{0, 0};
         // The order is carried out directly because a whole frame could also delete the missile
         // before its flag is read. The explosion needs no time to pass, so a step of length 0 is
         // enough.
         t.world.CarryOutOrder(still, missile);
         EXPECT_TRUE(missile->HasClassFlags2(ClassFlag2::Remove));
       }},
      {"a torpedo takes no vehicle but a swimming soldier",
       [](WeaponsTest& t) {
         Unit* sub = t.AddGun(400, 400, t.user, ClassFlag::Sub, ClassFlag2::ShootsTorpedo);
         // The mask includes surface units and so would allow both targets. The torpedo's own rule
         // turns the first one down, and the Infantry flag is the only difference between the two.
         sub->AttackMask = ClassFlag::Ground | ClassFlag::Surface | ClassFlag::Sub;
         Unit* hover = t.AddTarget(400, 300, t.enemy, ClassFlag::Mobile | ClassFlag::Surface);
         Unit* soldier = t.AddTarget(400, 300, t.enemy, ClassFlag::Mobile | ClassFlag::Surface | ClassFlag::Infantry);
         EXPECT_FALSE(sub->CanAttack(hover));
         EXPECT_TRUE(sub->CanAttack(soldier));
       }},
      {"without a Muzzle part the muzzle is the unit's own position",
       [](WeaponsTest& t) {
         Unit* unit = t.AddTarget(123, 456, t.user);
         EXPECT_EQ(Combat::MuzzlePosition(unit), Vector2D(123, 456));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run(*this);
    world.DeleteAllObjects();
    host.messages.clear();
    host.effects.clear();
  }
}

TEST_F(WeaponsTest, LaserBeams) {
  struct Case {
    const char* what;
    const char* width;  // the LaserBeamWidth attribute, null for none
    // The end point gives the beam its direction and not its length. Where it equals the muzzle
    // there is no direction to take, and the heading of 90 stands in for it.
    Vector2D end;       // the beam's end point from the muzzle at (100, 400)
    uint32_t flags2;
    std::vector<int32_t> hit;  // indexes of the victims hit, in order
  };
  // Victims: 0 on the beam before its end, 1 and 2 behind it up to the edge, 3 of the laser's own side on the
  // beam, 4 twenty-three pixels beside it, 5 above the start.
  const Case cases[] = {
      {"the beam runs on to the world's edge, each victim once", nullptr, {300, 400}, 0, {0, 1, 2, 4}},
      {"its own side only with DamageSelf", nullptr, {300, 400}, ClassFlag2::DamageSelf, {0, 3, 1, 2, 4}},
      {"a width of 24 misses the victim beside the beam", "24", {300, 400}, 0, {0, 1, 2}},
      {"a width of 0 counts as 1, and the walk ends", "0", {300, 400}, 0, {0, 1, 2}},
      {"so does a width of -5", "-5", {300, 400}, 0, {0, 1, 2}},
      {"a beam ending at its muzzle runs along the muzzle's heading", nullptr, {100, 400}, 0, {0, 1, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* laser = AddGun(100, 400, user, 0, ClassFlag2::Laser | c.flags2, {Vector2D(0, 0)});
    laser->Rot = 90;
    // Half the width counts to each side. At 24 that is 12, and with the victim's radius of 10 the
    // beam reaches 22, one short of the victim 23 away. Without the attribute the default width is
    // large enough to reach it. Widths of 0 and below need a floor, since a walk along the beam in
    // steps of no length would not end.
    if (c.width)
      GiveElement(laser, std::string("<unit LaserBeamWidth=\"") + c.width + "\"/>");
    else
      GiveElement(laser, "<unit/>");
    std::vector<Unit*> victims = {AddTarget(200, 400, enemy), AddTarget(600, 400, enemy), AddTarget(900, 400, enemy),
                                  AddTarget(250, 400, user),  AddTarget(500, 423, enemy), AddTarget(100, 300, enemy)};
    Array<Unit*> found;
    world.combat.CollectLaserTargets(found, laser, Vector2D(100, 400), c.end);
    std::vector<int32_t> hit;
    // An object that is not among the victims, such as the laser itself, gets index 6, which no
    // case expects, so it fails the comparison.
    for (Unit* object : found)
      hit.push_back(static_cast<int32_t>(std::find(victims.begin(), victims.end(), object) - victims.begin()));
    // The order in which the victims are found does not matter here. Sorting keeps duplicates, so
    // a victim collected twice still fails.
    std::vector<int32_t> sorted = hit;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> expected = c.hit;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    // Collecting targets must leave the laser as it was. A walk that moved it along the beam or
    // stretched its range and did not put them back would show here.
    EXPECT_EQ(laser->Pos, Vector2D(100, 400)) << "the laser stands where it stood";
    EXPECT_EQ(laser->Range, 200.0f);
    world.DeleteAllObjects();
  }
}

}  // namespace
