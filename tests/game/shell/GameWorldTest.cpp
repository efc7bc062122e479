// The world inside the real Game on the default data: players from "players.xml", a filled world run through its
// object pass and recount, removals, the players saved and reloaded, the digest line at the run limit, and the
// reset that empties the world.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "engine/files/Archive.h"
#include "game/world/PathBudget.h"
#include "game/world/World.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

class GameWorldTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UseBuiltData();
  }

  static size_t Count(const std::string& text, const std::string& part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
  }
};

// The country tables the game read from "players.xml".
const PlayerTables& Tables(const Game& game) { return game.world.playerTables; }

// Four players from the country tables, 300 trees and 60 armed units, placed from the world's own random stream.
void FillWorld(Game& game) {
  World& world = game.world;
  ASSERT_TRUE(world.SetMapSize(80, 80, 48, 48));
  const PlayerTables& tables = Tables(game);
  ASSERT_GE(tables.Count(), 4) << "players.xml";
  for (int32_t i = 0; i < 4; ++i) {
    Player* player = new Player();
    player->Name = tables.GetName(i);
    player->Color = tables.GetColor(i);
    player->Number = i + 1;
    player->Type = i == 0 ? PlayerHuman : PlayerNormal;
    player->VisibilityBit = 1u << i;
    player->VisionMask = player->VisibilityBit;
    player->counts.Credits = 5000;
    world.players.Add(player);
  }
  world.localPlayer = world.players[0];
  auto place = [&world]() {
    return Vector2D(static_cast<float>(world.random.Range(0, 3700)), static_cast<float>(world.random.Range(0, 3700)));
  };
  for (int32_t i = 0; i < 300; ++i) {
    Unit* tree = new Unit();
    ASSERT_NE(tree, nullptr);
    tree->Name = "Tree";
    tree->ClassFlags2 |= ClassFlag2::Tree;
    tree->Pos = place();
    ASSERT_EQ(world.AddObject(tree), 0);
  }
  for (int32_t i = 0; i < 60; ++i) {
    Unit* tank = new Unit();
    ASSERT_NE(tank, nullptr);
    tank->Name = "Tank";
    tank->ClassFlags |= ClassFlag::Mobile | ClassFlag::Gun | ClassFlag::Built | ClassFlag::Ground;
    tank->Owner = world.players[i % 4];
    tank->Health = tank->MaxHealth = 100;
    tank->PowerUsage = 1;
    tank->Pos = place();
    if (i > 0) tank->Target = world.objects[world.objects.Count() - 1];
    ASSERT_EQ(world.AddObject(tank), 0);
    if (i % 4 == 0) world.localPlayer->Selection.Members.Add(tank);
  }
}

// Saves every player, loads the records into new players and puts them in place of the old ones.
void SaveAndReloadPlayers(World& world) {
  std::vector<Player*> reloaded;
  for (Player* player : world.players) {
    const int32_t size = player->MeasureSize();
    ASSERT_GT(size, 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    ASSERT_EQ(player->SerializeBuffer(bytes.data(), bytes.size(), false), size);
    Player* copy = new Player();
    ASSERT_EQ(copy->SerializeBuffer(bytes.data(), bytes.size()), size);
    reloaded.push_back(copy);
  }
  for (Unit* object : world.objects) {
    if (object->Owner) object->Owner = reloaded[static_cast<size_t>(object->Owner->Number - 1)];
  }
  for (int32_t i = 0; i < world.players.Count(); ++i) {
    delete world.players[i];
    world.players[i] = reloaded[static_cast<size_t>(i)];
  }
  world.localPlayer = world.players[0];
  world.RelinkPlayers();
}

TEST_F(GameWorldTest, APlayedWorldLogsItsDigestAtTheRunLimitAndTheResetEmptiesIt) {
  TestGame game;
  int32_t passes = 0;
  std::string firstName;
  int32_t selected = 0;
  game.afterFrame = [&](TestGame& running) {
    World& world = running.world;
    if (running.passCount == 3) {
      FillWorld(running);
      firstName = world.players[0]->Name.Text();
      selected = world.localPlayer->Selection.Members.Count();
    }
    if (running.passCount < 3) return;
    ++passes;
    world.UpdateObjectList();
    world.UpdatePlayerStats(Game::kTestFrameStep, Game::kTestFrameStep * static_cast<float>(passes));
    if (running.passCount == 5) {
      // Two tanks of the local player's selection, the last tank and a tree go.
      world.localPlayer->Selection.Members[0]->ClassFlags2 |= ClassFlag2::Remove;
      world.localPlayer->Selection.Members[1]->ClassFlags2 |= ClassFlag2::Remove;
      world.objects[world.objects.Count() - 1]->ClassFlags2 |= ClassFlag2::Remove;
      world.objects[world.firstTreeIndex]->ClassFlags2 |= ClassFlag2::Remove;
    }
    if (running.passCount == 7) SaveAndReloadPlayers(world);
  };
  EXPECT_EQ(RunFrames(game, 12), 0);
  ASSERT_GT(passes, 3);

  World& world = game.world;
  EXPECT_EQ(world.players.Count(), 4);
  EXPECT_EQ(world.players[0]->Name.Text(), firstName);
  EXPECT_EQ(world.localPlayer->Selection.Members.Count(), selected - 2);
  EXPECT_EQ(world.objects.Count(), 300 + 60 - 4);
  EXPECT_EQ(world.players[1]->counts.NumUnits, 15);
  EXPECT_EQ(world.players[0]->counts.NumUnits, 13);

  char expected[96];
  std::snprintf(expected, sizeof(expected), "World digest: %016" PRIx64 " after 12 frames\n", world.Digest());
  const std::string log = ReadLog();
  EXPECT_EQ(Count(log, "World digest: "), 1u) << log;
  EXPECT_NE(log.find(expected), std::string::npos) << expected << log;

  game.frontEnd.screens.ResetGameState();
  EXPECT_EQ(world.objects.Count(), 0);
  EXPECT_EQ(world.players.Count(), 0);
  EXPECT_EQ(world.localPlayer, nullptr);
  // The unit types stay for the next game: only their own units keep slots.
  std::function<uint32_t(const Obj*)> units = [&](const Obj* object) {
    uint32_t count = object->HasClassFlags(ClassFlag::Unit) ? 1 : 0;
    for (const Obj* part : object->Children) count += units(part);
    return count;
  };
  uint32_t typeUnits = 0;
  for (const Unit* type : world.definitions.unitTypes) typeUnits += units(type);
  EXPECT_EQ(world.pools.unit.Used(), typeUnits);
  EXPECT_EQ(world.pools.part.Used(), 0u);
}

TEST_F(GameWorldTest, TheTitleLoadsEveryUnitTypeWhileItWaitsAndAReloadLoadsThemAllAgain) {
  TestGame game;
  int32_t schemaTypes = 0;
  game.afterFrame = [&](TestGame& running) {
    const TiXmlElement* root = running.schema.Document().FirstChildElement("schema");
    if (schemaTypes || !root) return;
    for (const TiXmlElement* type = root->FirstChildElement("unit"); type; type = type->NextSiblingElement("unit"))
      ++schemaTypes;
  };
  // One effect animation, then one type, an idle frame: a few frames more than there are of both leaves none behind.
  EXPECT_EQ(RunFrames(game, 260), 0);
  ASSERT_GT(schemaTypes, 60);
  EXPECT_EQ(game.world.definitions.unitTypes.Count(), schemaTypes);
  EXPECT_EQ(game.world.definitions.unitLoadIndex, schemaTypes);

  // A new game of the same pool size keeps what the title loaded; another size loads the types again.
  const int32_t size = game.world.pools.sizedFor;
  ASSERT_GT(size, 0);
  EXPECT_EQ(game.world.ResetPools(size), 0);
  EXPECT_EQ(game.world.definitions.unitTypes.Count(), schemaTypes);
  EXPECT_EQ(game.world.ResetPools(size + 1), 0);
  EXPECT_EQ(game.world.definitions.unitTypes.Count(), 0);
  EXPECT_EQ(game.world.pools.sizedFor, size + 1);

  // Reloading the definitions loads every type in one go and builds the computer players' lists.
  EXPECT_EQ(game.world.definitions.unitTypes.Count(), 0);
  game.sessionHost.ReloadDefinitions();
  EXPECT_EQ(game.world.definitions.unitTypes.Count(), schemaTypes);
  EXPECT_NE(game.world.definitions.aiAttackTypes.Count(), 0);
  EXPECT_NE(game.world.definitions.aiPowerTypes.Count(), 0);
  const std::string log = ReadLog();
  EXPECT_EQ(log.find("FAILED to load unit."), std::string::npos) << log;
  EXPECT_NE(log.find("Loaded units in"), std::string::npos) << log;
  EXPECT_EQ(game.world.definitions.FindParticleController("Hover Wake") > 0, true)
      << "the effects load before the types";
  EXPECT_EQ(log.find("not found in PCD"), std::string::npos) << log;
}

TEST_F(GameWorldTest, AWorldWithoutPlayersLogsNoDigest) {
  TestGame game;
  EXPECT_EQ(RunFrames(game, 6), 0);
  EXPECT_EQ(ReadLog().find("World digest"), std::string::npos);
}

TEST_F(GameWorldTest, AWreckIsStampedIntoTheTerrainPictureThroughTheWorldView) {
  TestGame game;
  bool ran = false;
  game.afterFrame = [&](TestGame& running) {
    if (ran || running.passCount != 3) return;
    ran = true;
    running.sessionHost.ReloadDefinitions();
    World& world = running.world;
    ASSERT_TRUE(world.SetMapSize(8, 8, 48, 48));
    Bitmap& terrain = running.terrainMap.terrainBitmap;
    ASSERT_TRUE(terrain.Create(8 * 48, 8 * 48));
    terrain.Fill(0x123456);
    Player* owner = new Player();
    owner->Number = 1;
    owner->Color = 0xE03020;
    world.players.Add(owner);
    const Unit* definition = world.definitions.FindUnitDef("Rover Tank");
    ASSERT_NE(definition, nullptr);
    Unit* tank = new Unit();
    ASSERT_NE(tank, nullptr);
    ASSERT_EQ(world.definitions.CloneUnitDefinition(nullptr, definition, tank), 0);
    tank->Pos = {100, 120};
    tank->Owner = owner;
    ASSERT_EQ(world.AddObject(tank), 0);
    // The camera stands anywhere: the wreck lands at its own terrain pixel, the world point plus half a tile.
    running.worldView.cameraOffset = {300, -50};
    world.UpdateObjectList();
    tank->Kill(&running.frameContext, world.random);
    ExpansionBudget budget(PathRequests::kPathExpansionsPerFrame);
    world.Step(1.0f / 22.0f, false, budget);
    int32_t inside = 0, outside = 0;
    for (int32_t y = 0; y < terrain.height; ++y)
      for (int32_t x = 0; x < terrain.width; ++x) {
        if (terrain.GetPixel(x, y) == 0x123456u) continue;
        const bool near = std::abs(x - 124) <= 48 && std::abs(y - 144) <= 48;
        (near ? inside : outside) += 1;
      }
    EXPECT_GT(inside, 50) << "the wreck's picture";
    EXPECT_EQ(outside, 0);
    world.DeleteAllObjects();
    world.DeletePlayers();
  };
  EXPECT_EQ(RunFrames(game, 4), 0);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace gametest
