// Making the starting objects of a game on the default data inside the real Game: each player's headquarters at
// its start site, the commander's hovercraft, turbines and storage near it, completed and counted; trees and a
// rock placed as map objects; and the reset that takes back the object held for placement.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Result.h"
#include "game/world/World.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

class GameCreationTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UseBuiltData();
  }
};

// Two players with start sites on a 60 x 60 map of land.
void MakePlayers(World& world) {
  ASSERT_TRUE(world.SetMapSize(60, 60, 48, 48));
  ASSERT_TRUE(world.pathGrid.InitPathGrid(60, 60));
  for (int32_t i = 0; i < 2; ++i) {
    Player* player = new Player();
    player->Number = i + 1;
    player->Name = i == 0 ? "Ann" : "Bo";
    player->Type = i == 0 ? PlayerHuman : PlayerNormal;
    player->counts.Credits = 1000000;
    world.players.Add(player);
  }
  world.localPlayer = world.players[0];
}

// What game creation puts down for a player at its start site, each object completed at full health.
void PlaceStartingObjects(World& world, Player* player, int32_t siteX, int32_t siteY) {
  Unit* headquarters = world.StartBuilding("Headquarters", player, false);
  ASSERT_NE(headquarters, nullptr);
  ASSERT_EQ(world.placement.PlaceBuilding(headquarters, siteX, siteY, 1, 1), 0);
  EXPECT_EQ(headquarters->Pos, Vector2D(float(siteX * 48), float(siteY * 48)));
  const auto complete = [&world](Unit* object) {
    if (!object->HasClassFlags(ClassFlag::Built)) world.CompleteUnit(object);
    object->Health = object->MaxHealth;
  };
  Unit* leader = nullptr;
  ASSERT_EQ(world.buildSites.PlaceUnitNear(player, "Transport One", 0, &leader), 0);
  complete(leader);
  complete(headquarters);
  for (const char* name : {"Wind Turbine", "Wind Turbine", "Wind Turbine", "Storage", "Storage"}) {
    Unit* building = nullptr;
    ASSERT_EQ(world.buildSites.PlaceUnitNear(player, name, 0, &building), 0) << name;
    complete(building);
    const float dx = building->Pos.x - headquarters->Pos.x, dy = building->Pos.y - headquarters->Pos.y;
    EXPECT_LT(dx * dx + dy * dy, 12.0f * 48 * 12 * 48) << name << " stands near the headquarters";
  }
}

TEST_F(GameCreationTest, StartingObjectsArePlacedNearTheStartSitesAndCounted) {
  TestGame game;
  bool done = false;
  game.afterFrame = [&](TestGame& running) {
    if (done || running.passCount < 3 || !running.schema.Document().FirstChildElement("schema")) return;
    done = true;
    World& world = running.world;
    running.sessionHost.ReloadDefinitions();
    const uint32_t typeUnits = world.pools.unit.Used();
    MakePlayers(world);
    PlaceStartingObjects(world, world.players[0], 15, 15);
    PlaceStartingObjects(world, world.players[1], 45, 45);
    for (const Player* player : world.players) {
      SCOPED_TRACE(player->Name.Text());
      EXPECT_EQ(player->counts.NumUnits, 7);
      EXPECT_EQ(player->stats.BuildingsCreated, 6);
      EXPECT_EQ(player->stats.NumCreated, 1) << "the hovercraft";
      EXPECT_EQ(player->counts.Population, 1);
      EXPECT_EQ(player->counts.PowerOutput, 50 + 3 * 75);
      EXPECT_EQ(player->ai.UnderConstruction, 0);
      EXPECT_EQ(player->counts.Credits, 1000000 - 3000 - 3 * 250 - 2 * 500);
      EXPECT_EQ(player->stats.CreditsSpent, 3000 + 3 * 250 + 2 * 500);
    }
    // Map objects: a batch of trees and a rock, each in the world once.
    const int32_t before = world.objects.Count();
    world.placement.BeginPlacementBatch();
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(world.CreateMapObject("Tree", 30 + i, 5, 10, nullptr), 0);
    world.placement.EndPlacementBatch();
    Unit* rock = nullptr;
    EXPECT_EQ(world.CreateMapObject("Rock", 5, 30, 0, &rock), 0);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(world.objects.Count(), before + 11);
    EXPECT_EQ(world.CreateMapObject("No Such Thing", 5, 5, 0, nullptr), E_FAIL);
    // A building held for placement goes back when the world is reset.
    world.placementObject = world.StartBuilding("Storage", world.localPlayer, false);
    ASSERT_NE(world.placementObject, nullptr);
    running.sessionHost.ResetWorld();
    EXPECT_EQ(world.placementObject, nullptr);
    EXPECT_EQ(world.objects.Count(), 0);
    EXPECT_EQ(world.pools.unit.Used(), typeUnits) << "only the types hold Unit slots";
  };
  EXPECT_EQ(RunFrames(game, 8), 0);
  EXPECT_TRUE(done);
  const std::string log = ReadLog();
  EXPECT_EQ(log.find("FAILED to load unit."), std::string::npos) << log;
}

}  // namespace
}  // namespace gametest
