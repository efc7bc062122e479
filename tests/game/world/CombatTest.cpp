// Combat: the aiming of barrels, the target searches and the per-unit targeting pass.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Random.h"
#include "game/world/Movement.h"
#include "tests/game/world/CombatTestSupport.h"

namespace {

using combattest::CombatTest;

// The point at distance 100 from the origin in the heading (0 up, 90 toward larger x).
Vector2D PointAt(Vector2D origin, float heading) {
  // A heading counts clockwise from up while y grows downward, so the sine is added to x and the
  // cosine taken from y: 0 gives (0, -100), 90 gives (100, 0) and 338 gives about (-37, -93) from
  // the origin.
  const float radians = heading * 3.14159265f / 180.0f;
  return {origin.x + 100.0f * std::sin(radians), origin.y - 100.0f * std::cos(radians)};
}

// Each row runs in a world of its own objects and hands back two results: the yes or no of the
// call, and an angle compared within 0.6 degrees.
TEST_F(CombatTest, AngleDifferenceAimPartAndAimDelta) {
  struct Case {
    const char* what;
    // The lambdas capture nothing, so the fixture comes in as an argument; that is how they reach
    // AddGun and the players.
    std::function<bool(CombatTest&, float&)> run;  // gives the result and the value to check
    bool expected;
    float value;
  };
  const Case cases[] = {
      {"350 to 10 is 20",
       [](CombatTest&, float& v) {
         // The difference is taken the short way across 0; a plain subtraction would give -340.
         v = AngleDifference(350, 10);
         return true;
       },
       true, 20},
      {"10 to 350 is -20",
       [](CombatTest&, float& v) {
         v = AngleDifference(10, 350);
         return true;
       },
       true, -20},
      {"90 to 100 is 10",
       [](CombatTest&, float& v) {
         v = AngleDifference(90, 100);
         return true;
       },
       true, 10},
      {"a barrel turns at its own rate: 180 degrees a second for 0.1 s",
       [](CombatTest& t, float& v) {
         // The target lies straight to the right, heading 90, and the barrel starts at 0. At 180
         // degrees a second 0.1 s allows 18 degrees, so the barrel is on its way but not yet
         // aimed.
         Unit* gun = t.AddGun(100, 100, t.user);
         const bool aimed = Combat::AimPart(gun, Vector2D(300, 100), Vector2D(0, 0), 0, 0.1f, nullptr);
         v = Barrel(gun)->Rot;
         return aimed;
       },
       false, 18},
      {"a turn it can finish in the step ends on the heading",
       [](CombatTest& t, float& v) {
         Unit* gun = t.AddGun(100, 100, t.user);
         // 0.6 s would allow 108 degrees, more than the 90 needed; the barrel has to stop on the
         // heading and not swing past it.
         const bool aimed = Combat::AimPart(gun, Vector2D(300, 100), Vector2D(0, 0), 0, 0.6f, nullptr);
         v = Barrel(gun)->Rot;
         return aimed;
       },
       true, 90},
      {"within 4 degrees it snaps without a step",
       [](CombatTest& t, float& v) {
         Unit* gun = t.AddGun(100, 100, t.user);
         Barrel(gun)->Rot = 87;
         // A step of 0 s allows no turning at all, so the 3 degrees from 87 to 90 can only come
         // from the snap.
         const bool aimed = Combat::AimPart(gun, Vector2D(300, 100), Vector2D(0, 0), 0, 0, nullptr);
         v = Barrel(gun)->Rot;
         return aimed;
       },
       true, 90},
      {"5 degrees off does not snap",
       [](CombatTest& t, float& v) {
         Unit* gun = t.AddGun(100, 100, t.user);
         Barrel(gun)->Rot = 85;
         // The last argument receives the angle still missing, 90 - 85 = 5. With a step of 0 s the
         // barrel cannot close it.
         const bool aimed = Combat::AimPart(gun, Vector2D(300, 100), Vector2D(0, 0), 0, 0, &v);
         return aimed;
       },
       false, 5},
      {"nested: a mount turned with the body carries the barrel; its heading is relative to both",
       [](CombatTest& t, float& v) {
         Unit* gun = t.AddGun(100, 100, t.user);
         gun->Rot = 90;
         Obj* mount = new Obj();
         mount->ClassFlags |= ClassFlag::Transform;
         mount->Pos = {0, -10};  // ahead of the body: at (110, 100) once turned
         // Barrel() casts the first child to Unit, so the barrel has to be fetched before the
         // mount, a plain Obj, takes that slot. It then hangs under the mount and stays part of
         // the gun.
         Unit* barrel = Barrel(gun);
         gun->Children[0] = mount;
         mount->Children.Add(barrel);
         // Straight up from the mount: absolute heading 0, so 270 relative to the body.
         const bool aimed = Combat::AimPart(gun, Vector2D(110, 0), Vector2D(0, 0), 0, 1.0f, nullptr);
         v = barrel->Rot;
         return aimed;
       },
       true, 270},
      {"a hidden barrel is not aimed, and a unit with no barrel never faces",
       [](CombatTest& t, float& v) {
         Unit* gun = t.AddGun(100, 100, t.user);
         // A DrawLayer of 0 is what hides the barrel. The full second would be enough for the 90
         // degrees to the target, so the false result comes from the hiding and not from a lack of
         // time.
         Barrel(gun)->DrawLayer = 0;
         v = Barrel(gun)->Rot;
         return Combat::AimPart(gun, Vector2D(300, 100), Vector2D(0, 0), 0, 1.0f, nullptr);
       },
       false, 0},
      {"AimDelta: 18 degrees off faces",
       [](CombatTest& t, float& v) {
         Unit* gun = t.AddGun(100, 100, t.user);
         return Combat::AimDelta(gun, PointAt(gun->Pos, 18), gun->Pos, 0, &v);
       },
       true, 18},
      {"AimDelta: 22 degrees off does not",
       [](CombatTest& t, float& v) {
         Unit* gun = t.AddGun(100, 100, t.user);
         // Heading 338 is 22 degrees to the left of 0, so the value comes out negative. Together
         // with the row before, this brackets the limit between 18 and 22 degrees and shows that
         // it holds for the size of the angle.
         return Combat::AimDelta(gun, PointAt(gun->Pos, 338), gun->Pos, 0, &v);
       },
       false, -22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float value = 0;
    EXPECT_EQ(c.run(*this, value), c.expected);
    EXPECT_NEAR(value, c.value, 0.6f);
    // The next row builds its gun at the same point, so this one must be gone first.
    world.DeleteAllObjects();
  }
}

// Every row is searched twice, with and without a list for the finds, because the two calls go
// through the objects in different ways and must agree on the target.
TEST_F(CombatTest, FindBestTargetFlags) {
  using namespace TargetSearch;
  struct Case {
    const char* what;
    uint32_t flags;
    // Passed on as the mask of classes to reject; 0 rejects nothing.
    uint32_t excluded;
    // Places the candidates (in list order) around the searcher at (288, 288), in the middle of a cell, with range 30.
    std::function<void(CombatTest&, std::vector<Unit*>&)> place;
    int32_t chosen;  // index into the candidates, -1 for none
  };
  const Case cases[] = {
      {"weakest: of two equally weak the earlier", WithinRange | Weakest, 0,
       [](CombatTest& t, std::vector<Unit*>& c) {
         // The first two both have 100 health and stand 10 away, so only their order in the list
         // can decide between them.
         c.push_back(t.AddTarget(298, 288, t.enemy));
         c.push_back(t.AddTarget(278, 288, t.enemy));
         c.push_back(t.AddTarget(288, 298, t.enemy));
         // More health than the others, so the last candidate loses although it is just as near.
         c[2]->Health = 150;
       },
       0},
      {"nearest: of two equally near the later", Nearest, 0,
       [](CombatTest& t, std::vector<Unit*>& c) {
         // The first two are both 100 away and the third 300. All lie far beyond the range of 30,
         // which does not matter here because WithinRange is not set.
         c.push_back(t.AddTarget(388, 288, t.enemy));
         c.push_back(t.AddTarget(188, 288, t.enemy));
         c.push_back(t.AddTarget(588, 288, t.enemy));
       },
       1},
      {"within range at exactly Range squared plus radius squared", WithinRange, 0,
       [](CombatTest& t, std::vector<Unit*>& c) {
         // The target is 50 away, and 50 squared is 2500 = 900 + 1600, so the limit itself still
         // counts as in range. The squares are added, not the lengths: 30 + 40 would reach out to
         // 70.
         c.push_back(t.AddTarget(338, 288, t.enemy));
         c[0]->CollisionRad = 40;  // 30 squared plus 40 squared is 50 squared
       },
       0},
      {"and not a hair beyond", WithinRange, 0,
       [](CombatTest& t, std::vector<Unit*>& c) {
         // 50.01 squared is about 2501, just over the 2500 allowed.
         c.push_back(t.AddTarget(338.01f, 288, t.enemy));
         c[0]->CollisionRad = 40;
       },
       -1},
      {"the excluded mask rejects only an object with all of it", Nearest, ClassFlag::Wall | ClassFlag::Static,
       [](CombatTest& t, std::vector<Unit*>& c) {
         // The plain wall has only one of the two excluded classes and is taken at distance 10,
         // although the static wall stands nearer at 5.
         c.push_back(t.AddTarget(298, 288, t.enemy, ClassFlag::Wall));
         c.push_back(t.AddTarget(293, 288, t.enemy, ClassFlag::Wall | ClassFlag::Static));
       },
       0},
      {"a cloaked enemy is not seen", Nearest, 0,
       [](CombatTest& t, std::vector<Unit*>& c) {
         c.push_back(t.AddTarget(298, 288, t.enemy, ClassFlag::Invisible));
         c[0]->FireTimer = 6;
         // The power belongs to the player and not to the unit, so deleting the objects does not
         // undo it; the loop below clears it after each row.
         t.enemy->counts.PowerOutput = 10;
       },
       -1},
      {"a cloaked unit of one's own is, under OwnOnly", Nearest | OwnOnly, 0,
       [](CombatTest& t, std::vector<Unit*>& c) {
         // The searcher is itself an attackable unit of the user at distance 0. That the candidate
         // 10 away is expected shows that a search never returns the unit it is made for.
         c.push_back(t.AddTarget(298, 288, t.user, ClassFlag::Invisible));
         c[0]->FireTimer = 6;
         t.user->counts.PowerOutput = 10;
       },
       0},
      {"a built mine is never a target", Nearest, 0,
       [](CombatTest& t, std::vector<Unit*>& c) {
         // The mine is 10 away and the plain target 200, so the nearest search has to pass over
         // the mine to reach the second candidate.
         c.push_back(t.AddTarget(298, 288, t.enemy, 0, ClassFlag2::Mine));
         c.push_back(t.AddTarget(488, 288, t.enemy));
       },
       1},
      {"allies, the unowned and the dead are never enemies", Nearest, 0,
       [](CombatTest& t, std::vector<Unit*>& c) {
         c.push_back(t.AddTarget(298, 288, t.ally));
         c.push_back(t.AddTarget(298, 288, nullptr));
         c.push_back(t.AddTarget(298, 288, t.enemy, ClassFlag::Dead));
       },
       -1},
      {"DeadOnly takes only the dead", Nearest | DeadOnly, 0,
       [](CombatTest& t, std::vector<Unit*>& c) {
         // The living enemy stands nearer, 10 against 20, and would win if the flag did not shut
         // it out.
         c.push_back(t.AddTarget(298, 288, t.enemy));
         c.push_back(t.AddTarget(308, 288, t.enemy, ClassFlag::Dead));
       },
       1},
      {"DamagedOnly passes over the unhurt", Weakest | DamagedOnly, 0,
       [](CombatTest& t, std::vector<Unit*>& c) {
         c.push_back(t.AddTarget(298, 288, t.enemy));
         c.push_back(t.AddTarget(308, 288, t.enemy));
         c[1]->Health = 90;
       },
       1},
      {"the attack rule: a gun for the ground does not take aircraft", Nearest | AttackRule, 0,
       [](CombatTest& t, std::vector<Unit*>& c) {
         c.push_back(t.AddTarget(298, 288, t.enemy, ClassFlag::Airborne));
         // AddTarget makes ground targets. Without this bit the aircraft matches neither class in
         // the gun's AttackMask, ground or surface.
         c[0]->ClassFlags &= ~ClassFlag::Ground;
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* searcher = AddGun(288, 288, user);
    // Replaces the 200 that AddGun gives; the distances of the range rows are worked out for 30.
    searcher->Range = 30;
    std::vector<Unit*> candidates;
    c.place(*this, candidates);
    // Sorts the new objects into the cells. It has to come after the row has placed and changed
    // them, since the search without a list reads the cells.
    Refresh();
    Array<Unit*> found;
    Unit* best = world.combat.FindBestTarget(searcher, c.flags, ClassFlag::Attackable, &found, c.excluded, 0);
    EXPECT_EQ(best, c.chosen < 0 ? nullptr : candidates[static_cast<size_t>(c.chosen)]);
    if (best) {
      EXPECT_EQ(found[found.Count() - 1], best) << "each new best is appended";
    }
    EXPECT_EQ(world.combat.FindBestTarget(searcher, c.flags, ClassFlag::Attackable, nullptr, c.excluded, 0), best)
        << "without a list, a nearest search goes through the cells ring by ring";
    world.DeleteAllObjects();
    // The players outlive the objects, so power left over from a cloaking row would carry into the
    // rows that follow.
    user->counts.PowerOutput = enemy->counts.PowerOutput = 0;
  }
}

// The scan of every object is slow but simple and serves as the reference; the search through the
// cells must return the very same unit, or null where the scan finds none.
TEST_F(CombatTest, TheCellsFindWhatTheWholeListFinds) {
  // Nine players, so the two beyond the seventh share one bit of the cells' summaries.
  std::vector<Player*> owners = {user, ally, enemy};
  while (owners.size() < 9) owners.push_back(AddPlayer());
  // A fixed seed gives the same worlds on every run, so a mismatch can be repeated. The stream
  // runs on through the three rounds, which makes each world different.
  RandomStream random(46);
  for (int32_t seed = 0; seed < 3; ++seed) {
    std::vector<Unit*> units;
    for (int32_t i = 0; i < 120; ++i) {
      Player* owner = owners[static_cast<size_t>(random.Range(0, 9))];
      const float x = 10.0f + random.Fraction() * 940.0f;
      const float y = 10.0f + random.Fraction() * 940.0f;
      Unit* unit = nullptr;
      // Half of the units are guns, a quarter plain targets and a quarter static ones, so each of
      // the required masks below has something to find.
      switch (i % 4) {
        case 0:
        case 1:
          unit = AddGun(x, y, owner);
          break;
        case 2:
          unit = AddTarget(x, y, owner);
          break;
        default:
          unit = AddTarget(x, y, owner, ClassFlag::Static);
          break;
      }
      unit->Health = 1.0f + random.Fraction() * 99.0f;
      unit->Range = 40.0f + random.Fraction() * 200.0f;
      units.push_back(unit);
      // Ownerless trees and rocks are never taken.
      if (i % 10 == 0) Add(y, x, ClassFlag::Unit | ClassFlag::Attackable | ClassFlag::Static | ClassFlag::Ground);
    }
    Refresh();
    int32_t found = 0;
    using namespace TargetSearch;
    for (Unit* unit : units) {
      for (uint32_t flags : {InRangeSearch, WideSearch, WideSearch | OwnOnly, Nearest | WithinRange | OwnOnly}) {
        for (uint32_t required : {0u, ClassFlag::Attackable, ClassFlag::Attackable | ClassFlag::Gun,
                                  ClassFlag::Attackable | ClassFlag::Commandable | ClassFlag::Gun,
                                  ClassFlag::Attackable | ClassFlag::Static}) {
          // The switch is on only for the reference call. Nothing moves between the two calls, so
          // any difference comes from the way of searching.
          world.combat.scanEveryObject = true;
          Unit* scanned = world.combat.FindBestTarget(unit, flags, required, nullptr, 0, 0);
          world.combat.scanEveryObject = false;
          Unit* celled = world.combat.FindBestTarget(unit, flags, required, nullptr, 0, 0);
          EXPECT_EQ(celled, scanned) << "flags " << flags << ", required " << required;
          found += scanned && flags == InRangeSearch ? 1 : 0;
        }
      }
      world.combat.scanEveryObject = true;
      // FindTarget chooses its own flags, so it is compared separately from the combinations
      // above.
      Unit* scanned = world.combat.FindTarget(unit);
      world.combat.scanEveryObject = false;
      EXPECT_EQ(world.combat.FindTarget(unit), scanned) << "the scan of a group member";
    }
    // Two searches that both find nothing also agree; this count makes sure the comparison has
    // real targets in each world.
    EXPECT_GT(found, 20) << "the worlds are crowded enough to find targets";
    world.DeleteAllObjects();
  }
}

// Each row sets up a small scene, lets it run for its frames and then looks at the shooter. The
// check runs before the objects are deleted and may step the world further.
TEST_F(CombatTest, TargetingEdgeCases) {
  struct Case {
    const char* what;
    // Places the shooter (returned) and what it meets; frames of 0.1 s follow.
    std::function<Unit*(CombatTest&)> setUp;
    int32_t frames;
    std::function<void(CombatTest&, Unit*)> check;
  };
  const Case cases[] = {
      {"in Hold stance a unit keeps its target and never fires",
       [](CombatTest& t) {
         Unit* gun = t.AddGun(400, 400, t.user);
         gun->Stance = StanceHold;
         // The target is 50 away, well within the range of 200, and the gun is loaded, so only the
         // stance keeps it from firing during the second that follows.
         gun->Target = t.AddTarget(450, 400, t.enemy);
         return gun;
       },
       10,
       [](CombatTest& t, Unit* gun) {
         EXPECT_NE(gun->Target.Get(), nullptr);
         EXPECT_EQ(t.Shots(), 0);
       }},
      {"an idle gun finds the enemy in range, turns and fires",
       [](CombatTest& t) {
         Unit* gun = t.AddGun(400, 400, t.user);
         t.AddTarget(400, 250, t.enemy);
         gun->SearchTimer = 1;
         return gun;
       },
       3,
       [](CombatTest& t, Unit* gun) {
         EXPECT_NE(gun->Target.Get(), nullptr);
         EXPECT_EQ(t.user->stats.ShotsFired, 1);
         // A shot leaves the muzzle 18 ahead of the gun and flies at most 120 in 0.3 s at speed
         // 400. At 138 it is still short of the target's edge at 140, so it is counted in flight.
         EXPECT_EQ(t.Shots(), 1);
       }},
      {"an armed enemy is preferred to a weaker unarmed one",
       [](CombatTest& t) {
         Unit* gun = t.AddGun(400, 400, t.user);
         // Both nearer and weaker than the gun behind it, so distance or health alone would pick
         // this one.
         t.AddTarget(400, 300, t.enemy)->Health = 5;
         Unit* armed = t.AddGun(400, 250, t.enemy);
         // Keeps the armed enemy from shooting back.
         armed->Stance = StanceHold;
         gun->SearchTimer = 1;
         return gun;
       },
       1, [](CombatTest&, Unit* gun) { EXPECT_TRUE(gun->Target->HasClassFlags(ClassFlag::Gun)); }},
      {"a unit with no barrel never fires by this pass",
       [](CombatTest& t) {
         Unit* gun = t.AddGun(400, 400, t.user);
         Unit* barrel = Barrel(gun);
         // The list is emptied before the barrel is unlinked, so the gun holds no pointer to a
         // part that is gone.
         gun->Children.Clear();
         t.world.UnlinkObject(barrel);
         t.AddTarget(400, 300, t.enemy);
         gun->SearchTimer = 1;
         return gun;
       },
       10,
       [](CombatTest& t, Unit* gun) {
         EXPECT_NE(gun->Target.Get(), nullptr);
         EXPECT_EQ(t.Shots(), 0);
       }},
      {"moving in Attack stance it fires at a target of opportunity without taking it",
       [](CombatTest& t) {
         Unit* gun = t.AddGun(400, 400, t.user, ClassFlag::Mobile);
         gun->Speed = 10;
         QueueMove(gun, 900, 400);
         Barrel(gun)->RotVel = 3600;  // the hull turns to its way; the turret swings round at once
         t.AddTarget(400, 300, t.enemy);
         return gun;
       },
       6,
       [](CombatTest& t, Unit* gun) {
         EXPECT_EQ(gun->Target.Get(), nullptr);
         // Six frames are 0.6 s, less than the second between two shots, so exactly one is
         // expected.
         EXPECT_EQ(t.user->stats.ShotsFired, 1);
         EXPECT_GT(gun->Velocity.x, 0.0f) << "it goes on";
       }},
      {"moving in Engage stance the find becomes its target and it stops to fight",
       [](CombatTest& t) {
         Unit* gun = t.AddGun(400, 400, t.user, ClassFlag::Mobile);
         // Apart from the stance the scene is that of the row before, so the halt and the dropped
         // orders below come from the stance alone.
         gun->Stance = StanceEngage;
         gun->Speed = 10;
         QueueMove(gun, 900, 400);
         Barrel(gun)->RotVel = 3600;  // the hull turns to its way; the turret swings round at once
         t.AddTarget(400, 300, t.enemy);
         return gun;
       },
       6,
       [](CombatTest& t, Unit* gun) {
         EXPECT_NE(gun->Target.Get(), nullptr);
         EXPECT_EQ(gun->Velocity, Vector2D(0, 0));
         EXPECT_EQ(gun->Orders.Count(), 0) << "its way is given up";
         EXPECT_EQ(t.user->stats.ShotsFired, 1);
       }},
      {"a user unit in Attack stance ignores a wide-search target beyond 1.5 sights",
       [](CombatTest& t) {
         Unit* gun = t.AddGun(100, 100, t.user, ClassFlag::Mobile);
         gun->ViewRad = 100;
         // Shorter than the distance to the target, so only the wide search can find it.
         gun->Range = 50;
         t.AddTarget(100, 270, t.enemy);  // 170 away: beyond 150 plus its radius 10
         gun->SearchTimer = 1;
         return gun;
       },
       1, [](CombatTest&, Unit* gun) { EXPECT_EQ(gun->Target.Get(), nullptr); }},
      {"a computer unit takes it",
       [](CombatTest& t) {
         // The same distances as in the row before with the owners swapped: the limit of 1.5
         // sights does not bind a computer player's unit.
         Unit* gun = t.AddGun(100, 100, t.enemy, ClassFlag::Mobile);
         gun->ViewRad = 100;
         gun->Range = 50;
         t.AddTarget(100, 270, t.user);
         gun->SearchTimer = 1;
         return gun;
       },
       1, [](CombatTest&, Unit* gun) { EXPECT_NE(gun->Target.Get(), nullptr); }},
      {"with unarmed targets refused a user unit leaves an enemy building alone",
       [](CombatTest& t) {
         t.world.combat.dontAutoAttackUnarmed = 1;
         Unit* gun = t.AddGun(400, 400, t.user);
         t.AddTarget(400, 300, t.enemy, ClassFlag::Building | ClassFlag::Static);
         gun->SearchTimer = 1;
         return gun;
       },
       2,
       [](CombatTest& t, Unit* gun) {
         EXPECT_EQ(gun->Target.Get(), nullptr);
         // The setting belongs to the combat object and outlives the row; left on, it would change
         // the rows after it.
         t.world.combat.dontAutoAttackUnarmed = 0;
       }},
      {"a jet without a turret fires only within 20 degrees of facing its target",
       [](CombatTest& t) {
         Unit* jet = t.AddGun(400, 400, t.user, ClassFlag::Airborne | ClassFlag::Mobile, ClassFlag2::CantHover);
         jet->Rot = 90;
         jet->Target = t.AddTarget(400, 300, t.enemy);
         return jet;
       },
       5,
       [](CombatTest& t, Unit* jet) {
         EXPECT_EQ(t.Shots(), 0);
         // Turned from 90 to 10 degrees off the target, the same loaded jet comes inside the limit
         // and fires in the next frame.
         jet->Rot = 10;
         t.Frames(1);
         EXPECT_EQ(t.Shots(), 1);
       }},
      {"a cloaked defender holds fire",
       [](CombatTest& t) {
         Unit* gun = t.AddGun(400, 400, t.user, ClassFlag::Invisible);
         gun->Stance = StanceDefend;
         // Well above the RepeatRate of 1, so the weapon is ready and the silence cannot be put
         // down to reloading.
         gun->FireTimer = 6;
         gun->RepeatRate = 1;
         t.user->counts.PowerOutput = 10;
         gun->Target = t.AddTarget(400, 300, t.enemy);
         return gun;
       },
       5,
       [](CombatTest& t, Unit*) {
         EXPECT_EQ(t.Shots(), 0);
         t.user->counts.PowerOutput = 0;
       }},
      {"a dead target is dropped and the search comes at once",
       [](CombatTest& t) {
         Unit* gun = t.AddGun(400, 400, t.user);
         gun->Target = t.AddTarget(400, 300, t.enemy, ClassFlag::Dead);
         return gun;
       },
       1,
       [](CombatTest&, Unit* gun) {
         EXPECT_EQ(gun->Target.Get(), nullptr);
         // One frame of 0.1 s could not bring the timer this far by itself; it has to be set as
         // the target is dropped.
         EXPECT_GE(gun->SearchTimer, 10.0f);
       }},
      {"a target out of reach of a gun that cannot move is dropped",
       [](CombatTest& t) {
         Unit* gun = t.AddGun(100, 100, t.user);
         // About 990 away against a range of 200, and the gun has no Mobile flag to close the
         // distance.
         gun->Target = t.AddTarget(800, 800, t.enemy);
         return gun;
       },
       1, [](CombatTest&, Unit* gun) { EXPECT_EQ(gun->Target.Get(), nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* shooter = c.setUp(*this);
    // The cells must know the new objects before the first frame, or its searches would miss them.
    Refresh();
    Frames(c.frames);
    c.check(*this, shooter);
    world.DeleteAllObjects();
    // The count of shots fired is kept by the player, and several rows expect it to be exactly 1.
    user->stats = PlayerStatistics();
  }
}

TEST_F(CombatTest, AChaseIsPlannedAgainAtMostOnceASecondAndAComputerLeavesAWallAfterFiveSeconds) {
  Unit* tank = AddGun(100, 100, user, ClassFlag::Mobile | ClassFlag::Ground);
  tank->Speed = 48;
  // 600 away against a range of 200, so the tank has to drive before it can fire.
  Unit* target = AddTarget(700, 100, enemy);
  tank->Target = target;
  Refresh();
  auto chases = [&]() {
    int32_t count = 0;
    // Only path searches with the chase's own tag count; Move orders do not.
    for (const Order& order : tank->Orders) count += order.Kind == OrderFindPath && order.Tag == 17207 ? 1 : 0;
    return count;
  };
  Frames(5);
  EXPECT_EQ(chases(), 0) << "not within the first second";
  // Eleven frames make 1.1 s, just past the first second: one plan is due, and a second one would
  // be too early.
  Frames(6);
  ASSERT_EQ(chases(), 1);
  EXPECT_EQ(tank->Orders[0].Target.Get(), target);
  // The order keeps the place where the target stood when the chase was planned, besides the
  // target itself. That is why a target that moves away calls for a new plan.
  EXPECT_EQ(tank->Orders[0].X, 700);
  target->Pos = {700, 400};
  // The path's Move points now lead elsewhere: the chase is planned afresh toward where the target stands.
  tank->Orders.Clear();
  // Stands for a path already found, ending at the old place (700, 100), 300 away from where the
  // target is now.
  tank->InsertOrder(1, OrderMove, 0, Vector2D(700, 100), nullptr, -1, 0);
  tank->Velocity = {0, 0};
  Frames(12);
  ASSERT_EQ(chases(), 1);
  // The new plan is the last order and leads to the target's present row, 400, not to the old 100.
  EXPECT_EQ(tank->Orders[tank->Orders.Count() - 1].Y, 400);
  // The second part needs a world with only the gun and the wall; the user's tank would be another
  // target for the computer's gun.
  world.DeleteAllObjects();

  Unit* gun = AddGun(400, 400, enemy);
  Unit* wall = AddTarget(400, 300, user, ClassFlag::Wall);
  gun->Target = wall;
  gun->RepeatRate = 100;  // no shot, so the wall stands
  Refresh();
  Frames(45);
  EXPECT_EQ(gun->Target.Get(), wall) << "still at it after 4.5 s";
  // 52 frames in all make 5.2 s, two frames past the limit.
  Frames(7);
  EXPECT_EQ(gun->Target.Get(), nullptr) << "given up after 5 s";
}

}  // namespace
