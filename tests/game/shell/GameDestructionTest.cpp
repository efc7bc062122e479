// Damage and death in the real Game: on a seeded skirmish two armed forces fight until one has no armed unit left;
// armour wears, wrecks are stamped and removed, kills and levels are credited and friends held back join, and each
// side's kills are the other's deaths. A destroyed Headquarters ends "All Your Base" for its owner and a destroyed
// "Transport One" "Assassination". One seed gives one world whether the camera watches the fight or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/os/Window.h"
#include "game/world/World.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

constexpr int32_t kTile = 48;
// The Playing frame the forces are set up in, and the last frame the fight may take.
constexpr int32_t kSetUpFrame = 3;
constexpr int32_t kLastFrame = 2400;
// Frames after the fight until its wrecks have gone.
constexpr int32_t kSettleFrames = 30;
// The fighters hit harder than their type, so the fight ends in a few hundred frames.
constexpr float kAttackFactor = 4.0f;

void Look(TestGame& game, Vector2D at) {
  const Rect region = game.guiLayout.ViewRect;
  game.worldView.cameraOffset =
      Vector2D(at.x - float(region.left + region.right) / 2, at.y - float(region.top + region.bottom) / 2);
  game.worldView.ClampCamera();
}

// The player's built "Headquarters". The computer players' upkeep holds it as the player's headquarters from
// their first step; until that upkeep runs in the game, a test that needs the reference sets it so.
Unit* HeadquartersOf(World& world, const Player* player) {
  for (Unit* object : world.objects)
    if (object->Owner == player && object->HasClassFlags(ClassFlag::Built) && object->Name == "Headquarters")
      return object;
  return nullptr;
}

bool Told(TestGame& game, const std::string& text) {
  for (int32_t i = 0; i < game.messages.Count(); ++i)
    if (text == game.messages.Get(i)->text.Text()) return true;
  return false;
}

// What one fight saw.
struct Battle {
  uint64_t digest = 0;
  int32_t endFrame = 0;
  int32_t armedLeft[2] = {};
  int32_t killed[2] = {};  // NumKilled of the user and the enemy
  int32_t deaths[2] = {};  // NumDeaths
  bool armourWore = false;
  bool wrecksGone = false;  // every fallen fighter has left the object list
  int32_t kills = 0;        // Kills of the surviving fighters
  int32_t topLevel = 1;
  bool reserveJoined = false;  // the held-back tank was sent at an attacker
};

class GameDestructionTest : public SeededSkirmishTest {
 protected:
  void SetUp() override {
    SeededSkirmishTest::SetUp();
    StartSeededSkirmish("<property name=\"VictoryType\" value=\"1\"/>");
  }

  Battle Fight(bool watch) {
    Battle battle;
    TestGame game;
    int32_t playing = 0;
    Vector2D centre(0, 0);
    std::vector<uint32_t> ours, theirs;
    uint32_t reserveId = 0;
    game.afterFrame = [&](TestGame& running) {
      clock.Advance(45);
      World& world = running.world;
      if (running.State() != GameState::Playing || !world.localPlayer || world.players.Count() < 2) return;
      ++playing;
      Player* user = world.localPlayer;
      Player* enemy = world.players[0] == user ? world.players[1] : world.players[0];
      if (playing == kSetUpFrame) {
        Unit* probe = world.StartBuilding("Rover Tank", user, false);
        ASSERT_NE(probe, nullptr);
        const bool found = FindOpenField(world, probe, centre);
        world.UnlinkObject(probe);
        ASSERT_TRUE(found) << "no open field on the map";
        const auto field = [&](const char* name, Player* owner, Vector2D offset, std::vector<uint32_t>& side) {
          Unit* unit = PlaceAt(world, name, owner, centre + offset);
          if (!unit) return static_cast<Unit*>(nullptr);
          unit->Attack *= kAttackFactor;
          side.push_back(unit->ObjectId);
          return unit;
        };
        for (float y : {-60.0f, 0.0f, 60.0f}) field("Rover Tank", user, Vector2D(-140, y), ours);
        // Held back out of reach, in Hold stance: only the friends' call brings it into the fight.
        Unit* reserve = field("Rover Tank", user, Vector2D(-300, 0), ours);
        ASSERT_NE(reserve, nullptr);
        reserve->Stance = StanceHold;
        reserveId = reserve->ObjectId;
        for (float y : {-40.0f, 40.0f}) field("Rover Tank", enemy, Vector2D(140, y), theirs);
        field("Gun Turret", enemy, Vector2D(190, 0), theirs);
      }
      if (playing < kSetUpFrame) return;
      if (watch) Look(running, centre);
      if (!watch) {
        running.worldView.cameraOffset = Vector2D(0, 0);
        running.worldView.ClampCamera();
      }
      if (battle.endFrame == 0) {
        if (const Unit* reserve = world.FindUnit(reserveId); reserve && reserve->Stance != StanceHold)
          battle.reserveJoined = true;
        int32_t armed[2] = {};
        for (int32_t side = 0; side < 2; ++side) {
          for (uint32_t id : side == 0 ? ours : theirs) {
            const Unit* unit = world.FindUnit(id);
            if (!unit || unit->HasClassFlags(ClassFlag::Dead)) continue;
            const Unit* type = world.definitions.FindUnitDef(unit->Name.Text());
            if (type && unit->Armor < type->Armor) battle.armourWore = true;
            if (unit->HasClassFlags(ClassFlag::Gun)) ++armed[side];
          }
        }
        if (armed[0] != 0 && armed[1] != 0 && playing < kLastFrame) return;
        battle.endFrame = playing;
        battle.armedLeft[0] = armed[0];
        battle.armedLeft[1] = armed[1];
        return;
      }
      // A little after the fight: the last wrecks have been stamped and have gone.
      if (playing < battle.endFrame + kSettleFrames) return;
      battle.wrecksGone = true;
      for (int32_t side = 0; side < 2; ++side) {
        for (uint32_t id : side == 0 ? ours : theirs) {
          const Unit* unit = world.FindUnit(id);
          if (!unit) continue;
          if (unit->HasClassFlags(ClassFlag::Dead)) battle.wrecksGone = false;
          battle.kills += unit->Kills;
          battle.topLevel = std::max(battle.topLevel, unit->GetLevel());
        }
      }
      battle.killed[0] = user->stats.NumKilled;
      battle.killed[1] = enemy->stats.NumKilled;
      battle.deaths[0] = user->stats.NumDeaths;
      battle.deaths[1] = enemy->stats.NumDeaths;
      battle.digest = world.Digest();
      PostQuitMessage(0);
    };
    EXPECT_EQ(RunFrames(game, kLastFrame + 400), 0);
    return battle;
  }
};

TEST_F(GameDestructionTest, TwoForcesFightUntilOneHasNoArmedUnitLeft) {
  const Battle watched = Fight(true);
  ASSERT_NE(watched.endFrame, 0) << "the fight never ended";
  EXPECT_LT(watched.endFrame, kLastFrame) << "one side still has an armed unit";
  EXPECT_TRUE(watched.armedLeft[0] == 0 || watched.armedLeft[1] == 0);
  EXPECT_TRUE(watched.armourWore);
  EXPECT_TRUE(watched.wrecksGone);
  EXPECT_TRUE(watched.reserveJoined) << "the held-back tank was never called";
  EXPECT_GT(watched.killed[0] + watched.killed[1], 0);
  EXPECT_EQ(watched.killed[0], watched.deaths[1]);
  EXPECT_EQ(watched.killed[1], watched.deaths[0]);
  EXPECT_GT(watched.kills, 0);
  EXPECT_GE(watched.topLevel, 2) << "a survivor with two kills or more rose a level";

  const Battle unwatched = Fight(false);
  EXPECT_EQ(unwatched.digest, watched.digest) << "what the camera shows changes nothing";
  EXPECT_EQ(unwatched.endFrame, watched.endFrame);
}

TEST_F(GameDestructionTest, TheObjectThatDecidesTheGameDefeatsItsOwner) {
  struct Case {
    int32_t victoryType;
    const char* victim;  // the enemy's object destroyed: its headquarters, or a unit made for the case
    int32_t defeated;
  };
  const Case cases[] = {{4, "Headquarters", DefeatedHeadquartersLost}, {1, "Transport One", DefeatedLeaderLost}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.victim);
    std::ofstream(UserFolder() / "settings.xml")
        << SkirmishSettings("<property name=\"VictoryType\" value=\"" + std::to_string(c.victoryType) + "\"/>", 2);
    TestGame game;
    int32_t playing = 0;
    int32_t defeatedValue = -1;
    std::string enemyName;
    bool told = false;
    game.afterFrame = [&](TestGame& running) {
      clock.Advance(45);
      World& world = running.world;
      if (running.State() != GameState::Playing || !world.localPlayer || world.players.Count() < 2) return;
      ++playing;
      Player* user = world.localPlayer;
      Player* enemy = world.players[0] == user ? world.players[1] : world.players[0];
      if (playing == kSetUpFrame) {
        Unit* hq = HeadquartersOf(world, enemy);
        ASSERT_NE(hq, nullptr);
        enemy->Headquarters = hq;
        Unit* victim = std::string(c.victim) == "Headquarters"
                           ? hq
                           : PlaceAt(world, c.victim, enemy, hq->Pos + Vector2D(3 * kTile, 0));
        ASSERT_NE(victim, nullptr);
        Unit* hammer = PlaceAt(world, "Rover Tank", user, victim->Pos + Vector2D(0, 4 * kTile));
        ASSERT_NE(hammer, nullptr);
        hammer->Attack = victim->Health + victim->Armor + 1;
        world.combat.ApplyWeaponHit(hammer, victim);
        EXPECT_TRUE(victim->HasClassFlags(ClassFlag::Dead));
        enemyName = enemy->Name.Text();
      }
      if (playing == kSetUpFrame + 5) {
        defeatedValue = enemy->ai.Defeated;
        told = Told(running, enemyName + " has been defeated.");
        PostQuitMessage(0);
      }
    };
    EXPECT_EQ(RunFrames(game, 600), 0);
    EXPECT_EQ(defeatedValue, c.defeated);
    EXPECT_TRUE(told) << "text 29 in the message list";
  }
}

}  // namespace
}  // namespace gametest
