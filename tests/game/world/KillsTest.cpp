// Kills and levels: the level table, the bonus of each level gained, the announcement from level 5, and the credit
// of a destroyed object to its killer, a shot's launcher and their player.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/services/SoundEvents.h"
#include "tests/game/world/DamageTestSupport.h"

namespace {

using damagetest::DamageTest;

// Checks how kills turn into levels and who gets the credit for a destroyed object. The level is
// derived from a unit's kill count; AddKill raises that count and, when a level is gained, applies
// the bonus of the unit's domain and perhaps announces it. CreditKill sits in front of this and
// decides which unit and player a destroyed object counts for. The longer tests run tables of
// lambdas on one fixture and clear the objects and the recorder after each case. A last test,
// apart from kills, covers the flag question asked of a group.
TEST_F(DamageTest, LevelsFollowTheKillTable) {
  struct Case {
    int16_t kills;
    int32_t level;
    int32_t next;
  };
  // The third number is the total of kills the next level needs, not how many are missing: at 10
  // kills it is 11. It is 0 once level 10 is reached, and 500 kills give no more than that.
  const Case cases[] = {{0, 1, 2},   {1, 1, 2},   {2, 2, 4},   {4, 3, 7},   {7, 4, 11},  {10, 4, 11}, {11, 5, 17},
                        {17, 6, 25}, {25, 7, 35}, {35, 8, 48}, {48, 9, 64}, {64, 10, 0}, {500, 10, 0}};
  Unit* unit = AddTank(100, 100, user);
  for (const Case& c : cases) {
    // Set directly, without AddKill, so the level must come from the count alone and not from a
    // stored value.
    unit->Kills = c.kills;
    EXPECT_EQ(unit->GetLevel(), c.level) << c.kills;
    EXPECT_EQ(unit->KillsForNextLevel(), c.next) << c.kills;
  }
  EXPECT_TRUE(unit->IsArmedNonMega());
  // The tank keeps its weapon; the added flag by itself turns the answer to false.
  unit->ClassFlags |= ClassFlag::MegaUnit;
  EXPECT_FALSE(unit->IsArmedNonMega());
}

TEST_F(DamageTest, KillsRaiseLevelsAndAnnounceFromFive) {
  struct Case {
    const char* what;
    std::function<void(DamageTest&)> run;
  };
  const Case cases[] = {
      {"the 2nd, 4th and 7th kills bring levels silently; the 11th brings level 5 and the first message",
       [](DamageTest& t) {
         Unit* tank = t.AddTank(100, 100, t.user);
         tank->Name = "Rover Tank";
         // Ten kills pass the thresholds 2, 4 and 7 and stop one short of 11, so three levels are
         // gained and none is announced.
         for (int32_t kill = 1; kill <= 10; ++kill) t.world.AddKill(tank, 1);
         EXPECT_EQ(tank->GetLevel(), 4);
         EXPECT_TRUE(t.recorder.messages.empty());
         t.world.AddKill(tank, 1);
         EXPECT_EQ(tank->GetLevel(), 5);
         ASSERT_EQ(t.recorder.messages.size(), 1u);
         EXPECT_EQ(t.recorder.messages[0], "Rover Tank is now level 5.");
         EXPECT_EQ(t.recorder.Count(kSoundLevelUp), 1);
       }},
      {"a ground unit's three levels multiply MaxHealth by 1.1 and Speed by 1.02 three times; Health stays",
       [](DamageTest& t) {
         Unit* tank = t.AddTank(100, 100, t.user);
         tank->Speed = 50;
         tank->Attack = 10;
         for (int32_t kill = 1; kill <= 10; ++kill) t.world.AddKill(tank, 1);
         // The bonus compounds, 100 * 1.1 * 1.1 * 1.1 = 133.1, and Speed reaches about 53.06 the
         // same way. The tolerance allows for rounding in the repeated float products.
         EXPECT_NEAR(tank->MaxHealth, 100 * std::pow(1.1, 3), 1e-3);
         EXPECT_NEAR(tank->Speed, 50 * std::pow(1.02, 3), 1e-3);
         EXPECT_NEAR(tank->Attack, 10 * std::pow(1.1, 3), 1e-4);
         // Only the maximum grows. A level does not heal, so the tank now stands at 100 of 133.1.
         EXPECT_EQ(tank->Health, 100);
       }},
      {"each domain gets its own line of the table",
       [](DamageTest& t) {
         struct Line {
           uint32_t flags;
           float maxHealth, attack, speed, range;
         };
         const Line lines[] = {{0, 1.04f, 1, 1, 1.01f},
                               {ClassFlag::Mobile | ClassFlag::Airborne, 1.15f, 1.05f, 1, 1},
                               {ClassFlag::Mobile | ClassFlag::Surface, 1.1f, 1.1f, 1, 1},
                               {ClassFlag::Mobile | ClassFlag::Sub, 1, 1.1f, 1.05f, 1.03f}};
         for (const Line& line : lines) {
           Unit* unit = t.AddGun(100, 100, t.user, line.flags);
           // The conditional is evaluated on the result of the mask test. Mobile units lose the
           // ground flag, so that only the domain named in the line decides the bonus; the
           // immobile gun of the first line keeps it.
           unit->ClassFlags &= ~(line.flags & ClassFlag::Mobile ? ClassFlag::Ground : 0u);
           unit->Speed = 10;
           unit->Attack = 10;
           // Two kills give level 2, exactly one bonus, so each expected value is the start value
           // times one factor: the submarine's range goes from 200 to 206 and its speed from 10 to
           // 10.5.
           t.world.AddKill(unit, 0);
           t.world.AddKill(unit, 0);
           EXPECT_FLOAT_EQ(unit->MaxHealth, 100 * line.maxHealth) << line.flags;
           EXPECT_FLOAT_EQ(unit->Attack, 10 * line.attack) << line.flags;
           EXPECT_FLOAT_EQ(unit->Speed, 10 * line.speed) << line.flags;
           EXPECT_FLOAT_EQ(unit->Range, 200 * line.range) << line.flags;
         }
       }},
      {"at level 10 kills still count but bring nothing",
       [](DamageTest& t) {
         Unit* tank = t.AddTank(100, 100, t.user);
         // The threshold of level 10, set by hand so that no bonus has been applied and MaxHealth
         // must still read 100 afterwards.
         tank->Kills = 64;
         t.world.AddKill(tank, 1);
         EXPECT_EQ(tank->Kills, 65);
         EXPECT_EQ(tank->MaxHealth, 100);
         EXPECT_TRUE(t.recorder.messages.empty());
       }},
      {"a mega unit and an unarmed unit count kills but never level up",
       [](DamageTest& t) {
         Unit* mega = t.AddGun(100, 100, t.user, ClassFlag::Mobile | ClassFlag::MegaUnit);
         Unit* scout = t.AddTarget(200, 100, t.user, ClassFlag::Mobile);
         // Eleven kills would take an ordinary armed unit to level 5, with bonuses and a message,
         // so the unchanged values show that neither unit levels at all.
         for (int32_t kill = 0; kill < 11; ++kill) {
           t.world.AddKill(mega, 1);
           t.world.AddKill(scout, 1);
         }
         EXPECT_EQ(mega->Kills, 11);
         EXPECT_EQ(scout->Kills, 11);
         EXPECT_EQ(mega->MaxHealth, 100);
         EXPECT_EQ(scout->MaxHealth, 100);
         EXPECT_TRUE(t.recorder.messages.empty());
       }},
      {"another player's veteran is not announced to the user",
       [](DamageTest& t) {
         Unit* tank = t.AddTank(100, 100, t.enemy);
         tank->Kills = 10;
         // The 11th kill reaches the level that is announced for the user's own units; here the
         // level rises but the message must not come.
         t.world.AddKill(tank, 1);
         EXPECT_EQ(tank->GetLevel(), 5);
         EXPECT_TRUE(t.recorder.messages.empty());
       }},
  };
  // These cases read only units and the recorder, so the players need no reset here, unlike in the
  // test of kill credit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run(*this);
    world.DeleteAllObjects();
    recorder = damagetest::DamageHost();
  }
}

TEST_F(DamageTest, AKillIsCreditedToTheKillerAndItsPlayer) {
  struct Case {
    const char* what;
    std::function<void(DamageTest&)> run;
  };
  const Case cases[] = {
      {"a shot's kill goes to its launcher and its player; a building counts as destroyed",
       [](DamageTest& t) {
         Unit* tank = t.AddTank(100, 100, t.user);
         Unit* shot = t.AddShot(200, 100, tank, 10);
         Unit* depot = t.AddTarget(200, 100, t.enemy, ClassFlag::Building);
         // The shot is passed as the killer, and the credit moves on to the tank that fired it, so
         // the shot's own count stays 0.
         t.world.combat.CreditKill(shot, depot);
         EXPECT_EQ(tank->Kills, 1);
         EXPECT_EQ(shot->Kills, 0);
         EXPECT_EQ(t.user->stats.NumKilled, 1);
         EXPECT_EQ(t.user->stats.BuildingsDestroyed, 1);
       }},
      {"a felled tree is the shot's own kill; an unowned tree credits nobody",
       [](DamageTest& t) {
         Unit* tank = t.AddTank(100, 100, t.user);
         Unit* shot = t.AddShot(200, 100, tank, 10);
         Unit* owned = t.AddTarget(200, 100, t.enemy, 0, ClassFlag2::Tree);
         Unit* wild = t.AddTarget(250, 100, nullptr, 0, ClassFlag2::Tree);
         // A tree is the exception to passing the credit on: the shot keeps the kill and its
         // launcher gets none.
         t.world.combat.CreditKill(shot, owned);
         EXPECT_EQ(shot->Kills, 1);
         EXPECT_EQ(tank->Kills, 0);
         t.world.combat.CreditKill(shot, wild);
         EXPECT_EQ(shot->Kills, 1);
         // Read after both calls, so 1 means that the owned tree was booked for the player and the
         // unowned one was not.
         EXPECT_EQ(t.user->stats.NumKilled, 1);
       }},
      {"a victim without owner, or a killer without one, credits nobody; null changes nothing",
       [](DamageTest& t) {
         Unit* tank = t.AddTank(100, 100, t.user);
         Unit* rock = t.AddTarget(200, 100, nullptr);
         Unit* stray = t.AddTarget(300, 100, nullptr);
         // Each of the four calls lacks something the credit needs: an owner of the victim, an
         // owner of the killer, the killer, the victim.
         t.world.combat.CreditKill(tank, rock);
         t.world.combat.CreditKill(stray, tank);
         t.world.combat.CreditKill(nullptr, tank);
         t.world.combat.CreditKill(tank, nullptr);
         EXPECT_EQ(tank->Kills, 0);
         EXPECT_EQ(stray->Kills, 0);
         EXPECT_EQ(t.user->stats.NumKilled, 0);
       }},
      {"only a player's first destroyed enemy mega unit earns 2 research points and a message",
       [](DamageTest& t) {
         Unit* tank = t.AddTank(100, 100, t.user);
         t.enemy->Name = "Kestria";
         // Both mega units enter the statistics, but the reward is paid once: 2 points after two
         // kills, not 4, and a single message.
         for (int32_t i = 0; i < 2; ++i) {
           Unit* mega = t.AddTarget(200, 100, t.enemy, ClassFlag::MegaUnit);
           mega->Name = "Colossus";
           t.world.combat.CreditKill(tank, mega);
         }
         EXPECT_EQ(t.user->ResearchPoints, 2);
         EXPECT_EQ(t.user->stats.MegaUnitsKilled, 2);
         ASSERT_EQ(t.recorder.messages.size(), 1u);
         EXPECT_EQ(t.recorder.messages[0], "You earned 2 research points for destroying Kestria's Colossus mega unit.");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run(*this);
    world.DeleteAllObjects();
    recorder = damagetest::DamageHost();
    // Credit is booked with players as well as units, so totals left from one case would spoil the
    // exact numbers of the next.
    for (Player* player : world.players) {
      player->stats = PlayerStatistics();
      player->ResearchPoints = 0;
    }
  }
}

TEST_F(DamageTest, AllMembersHaveFlagsAsksAllOfOneMaskOrAllOfTheOther) {
  AIGroup group;
  // With no members there is nobody to fail the test, so the answer is true; a caller that needs
  // members has to check for them.
  EXPECT_TRUE(group.AllMembersHaveFlags(ClassFlag::Surface, ClassFlag::Sub)) << "an empty group";
  Unit* boat = AddTarget(100, 100, user, ClassFlag::Surface);
  Unit* sub = AddTarget(100, 100, user, ClassFlag::Sub);
  Unit* tank = AddTarget(100, 100, user);
  boat->ClassFlags &= ~ClassFlag::Ground;
  sub->ClassFlags &= ~ClassFlag::Ground;
  group.Members.Add(boat);
  group.Members.Add(sub);
  // The masks are tried member by member: the boat passes by the first and the submarine by the
  // second, though no single mask fits both.
  EXPECT_TRUE(group.AllMembersHaveFlags(ClassFlag::Surface, ClassFlag::Sub));
  // A zero mask would match anything if it were tested like the other; it counts as absent
  // instead, so the submarine fails.
  EXPECT_FALSE(group.AllMembersHaveFlags(ClassFlag::Surface, 0)) << "without b only a counts";
  // Bits joined in one mask must all be present on the same member, and neither vessel is both
  // surface and sub.
  EXPECT_FALSE(group.AllMembersHaveFlags(ClassFlag::Surface | ClassFlag::Sub, 0));
  group.Members.Add(tank);
  EXPECT_FALSE(group.AllMembersHaveFlags(ClassFlag::Surface, ClassFlag::Sub));
  // The group is local and only refers to the units, so it lets go of them while they still exist.
  group.Members.Clear();
}

}  // namespace
