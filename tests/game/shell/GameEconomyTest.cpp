// The economy in the real Game: on a seeded skirmish a Land Factory makes a queued Rover Tank that drives to its
// rally point, an Ore Mine by a Cooling Tower and the Headquarters bring in ore, the Headquarters researches Tech 2,
// and a Salvager turns a Scrap Heap into credits at a Recycler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "game/world/World.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

constexpr int32_t kTile = 48;
constexpr int32_t kSetUpFrame = 3;
// Seeded frames are 1/22 s of game time: the last frame is 70 s into the economy.
constexpr int32_t kFramesPerSecond = 22;
constexpr int32_t kLastFrame = kSetUpFrame + 70 * kFramesPerSecond;

// What one run saw.
struct Economy {
  int32_t chargedAtQueue = 0;    // credits the two queue commands took
  int32_t tankFrame = 0;         // the frame the tank appeared in (after the set-up frame)
  int32_t tanksMade = 0;         // Rover Tanks of the user that appeared
  float tankFromRally = 1e9f;    // the tank's distance from the rally point at the end
  int32_t extracted = 0;         // ore extracted after the set-up
  int32_t mineOre = 0;           // ore the mine made
  float mineCooling = 0;         // the cooling the tower gives the mine
  bool creditsFollowOre = true;  // credits moved only by ore after the queueing, within the storage
  int32_t techLevel = 0;
  int32_t pointsGained = 0;
  int32_t gathered = 0;  // ore the salvager delivered
  int32_t debrisLeft = 0;
  uint64_t digest = 0;
};

class GameEconomyTest : public SeededSkirmishTest {
 protected:
  void SetUp() override {
    SeededSkirmishTest::SetUp();
    StartSeededSkirmish();
  }

  // A finished object of the type at a point; the owner may be none.
  static Unit* Make(World& world, const char* name, Player* owner, Vector2D at) {
    Unit* unit = world.StartBuilding(name, owner, false);
    EXPECT_NE(unit, nullptr) << name;
    if (!unit) return nullptr;
    unit->Pos = at;
    EXPECT_EQ(world.AddObject(unit), 0);
    if (!unit->HasClassFlags(ClassFlag::Built)) world.CompleteUnit(unit);
    unit->Health = unit->MaxHealth;
    return unit;
  }

  static Command Queue(const Player* player, const Unit* factory, const char* item) {
    Command command;
    command.kind = CommandKind::QueueItem;
    command.player = uint32_t(player->Number);
    command.units.Add(factory->ObjectId);
    command.typeName = item;
    return command;
  }

  Economy Play() {
    Economy seen;
    TestGame game;
    int32_t playing = 0;
    Unit* factory = nullptr;
    Unit* mine = nullptr;
    Unit* scrap = nullptr;
    uint32_t tankId = 0;
    int32_t oreBefore = 0, pointsBefore = 0, creditsAfterQueue = 0;
    game.afterFrame = [&](TestGame& running) {
      clock.Advance(45);
      World& world = running.world;
      if (running.State() != GameState::Playing || !world.localPlayer || world.players.Count() < 2) return;
      ++playing;
      Player* user = world.localPlayer;
      const auto ore = [&]() { return user->stats.CreditsExtracted + user->stats.CreditsGathered; };
      if (playing == kSetUpFrame) {
        Unit* probe = world.StartBuilding("Land Factory", user, false);
        ASSERT_NE(probe, nullptr);
        int32_t cx = 0, cy = 0;
        const bool found = FindOpenField(world, probe, cx, cy);
        world.UnlinkObject(probe);
        ASSERT_TRUE(found) << "no open field on the map";
        const auto tile = [](int32_t x, int32_t y) { return Vector2D(float(x * kTile), float(y * kTile)); };
        // A 2 x 2 footprint covers the tile of its position's top left quarter and the next ones.
        const auto tile2 = [](int32_t x, int32_t y) {
          return Vector2D(float(x * kTile + kTile / 2), float(y * kTile + kTile / 2));
        };
        factory = Make(world, "Land Factory", user, tile(cx - 4, cy - 2));
        mine = Make(world, "Ore Mine", user, tile2(cx + 2, cy - 3));
        Make(world, "Cooling Tower", user, tile(cx + 4, cy - 3));
        Make(world, "Recycler", user, tile2(cx + 2, cy + 2));
        Make(world, "Salvager", user, tile(cx, cy + 2));
        scrap = Make(world, "Scrap Heap", nullptr, tile(cx - 2, cy + 3));
        ASSERT_TRUE(factory && mine && scrap);
        world.UpdateObjectList();
        world.production.ApplyCoolingTowers(user);
        seen.mineCooling = mine->CoolingPerSecond;
        Unit* headquarters = nullptr;
        for (Unit* object : world.playerObjects)
          if (object->Owner == user && object->Name == "Headquarters") headquarters = object;
        ASSERT_NE(headquarters, nullptr);
        user->counts.Credits = 2500;
        user->ResearchPoints = 2;
        pointsBefore = user->ResearchPoints;
        EXPECT_TRUE(world.commands.Execute(Queue(user, factory, "Rover Tank")).Applied());
        EXPECT_TRUE(world.commands.Execute(Queue(user, headquarters, "Tech 2")).Applied());
        seen.chargedAtQueue = 2500 - user->counts.Credits;
        creditsAfterQueue = user->counts.Credits;
        oreBefore = ore();
        return;
      }
      if (playing < kSetUpFrame) return;
      // The credits change only by the ore that came in, never by a second charge.
      const int32_t expected = creditsAfterQueue + ore() - oreBefore;
      if (user->counts.Credits != std::min(expected, int32_t(user->MetalStorageTotal))) seen.creditsFollowOre = false;
      for (const Unit* object : world.playerObjects) {
        if (object->Owner != user || object->Name != "Rover Tank") continue;
        if (!tankId) {
          tankId = object->ObjectId;
          seen.tankFrame = playing - kSetUpFrame;
        }
        // Once there it may go after an enemy it sees: the nearest it came counts.
        if (object->ObjectId == tankId)
          seen.tankFromRally = std::min(seen.tankFromRally, object->Pos.Distance(factory->BuildRally));
      }
      if (playing == kLastFrame) {
        for (const Unit* object : world.playerObjects)
          if (object->Owner == user && object->Name == "Rover Tank") ++seen.tanksMade;
        seen.extracted = user->stats.CreditsExtracted;
        seen.mineOre = mine->OreCarried;
        seen.techLevel = user->TechLevel;
        seen.pointsGained = user->ResearchPoints - pointsBefore;
        seen.gathered = user->stats.CreditsGathered;
        seen.debrisLeft = scrap->Debris;
        seen.digest = world.Digest();
        PostQuitMessage(0);
      }
    };
    EXPECT_EQ(RunFrames(game, kLastFrame + 200), 0);
    EXPECT_GE(playing, kLastFrame) << "the game ended early";
    return seen;
  }
};

TEST_F(GameEconomyTest, FactoriesResearchExtractorsAndSalvageMakeABaseWork) {
  const Economy seen = Play();
  EXPECT_EQ(seen.chargedAtQueue, 350 + 1500) << "both charged in full when queued";
  EXPECT_TRUE(seen.creditsFollowOre) << "nothing charged a second time";
  // The tank's 8 s of work is 176 frames.
  EXPECT_GE(seen.tankFrame, 8 * kFramesPerSecond);
  EXPECT_LE(seen.tankFrame, 8 * kFramesPerSecond + 2);
  EXPECT_EQ(seen.tanksMade, 1);
  EXPECT_LT(seen.tankFromRally, float(kTile)) << "it drove to the rally point";
  // The mine makes its 12 and the tower's 4 each second.
  EXPECT_FLOAT_EQ(seen.mineCooling, 4.0f);
  EXPECT_GE(seen.mineOre, 16 * 69);
  EXPECT_GT(seen.extracted, seen.mineOre);
  EXPECT_EQ(seen.techLevel, 2);
  EXPECT_EQ(seen.pointsGained, -2 + 4) << "Tech 2 costs two points and earns four";
  EXPECT_GT(seen.gathered, 0) << "the salvager delivered scrap";
  EXPECT_LT(seen.debrisLeft, 600);
  // One seed, one world.
  EXPECT_EQ(Play().digest, seen.digest);
}

}  // namespace
}  // namespace gametest
