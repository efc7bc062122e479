// Shared set-up of the production tests: a small schema of factories, a lab, technologies, extractors and the
// scavengers' types, a 40 x 40 map of land, a human and a computer player, and a host that records what it hears.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "game/world/PathBudget.h"
#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

namespace productiontest {

// Sets up one world for the production tests: parses the schema, gives the world a host and a map,
// adds two opposed players and creates one object of each type. Derived tests then place finished
// objects, advance time and recount the players' statistics through the helpers, and read what the
// host recorded. The order in SetUp matters, because types can be created only once the schema is
// attached to the definitions. The world holds pointers to the schema and the host, so both are
// fixture members, and TearDown resets the world before it releases the types and detaches the
// host.
inline constexpr const char* kSchema = R"(<schema>
  <unit Name="Works" Id="1" Cost="1000" BuildTime="20" MaxHealth="1000" Width="3" Height="3" BuildOffset="0 96">
    <classes><class Name="Building"/><class Name="Factory"/></classes>
    <menu><group Name="Vehicles"><item Unit="Tank"/><item Unit="Sub"/><item Unit="Buggy"/></group></menu></unit>
  <unit Name="Lab" Id="2" Cost="800" BuildTime="20" MaxHealth="800" Width="2" Height="2" PointAdd="3" PointClass="Lab">
    <classes><class Name="Building"/><class Name="Lab"/><class Name="Factory"/><class Name="PointUpgrade"/></classes>
    <technology><t Unit="Plating"/><t Unit="Tech 2"/><t Unit="Tech 3"/><t Unit="Nothing Known"/></technology></unit>
  <unit Name="Tank" Id="3" Cost="300" BuildTime="5" MaxHealth="100" Speed="50" Range="100" RepeatRate="2" CollisionRad="16" ScavengeAmount="15">
    <classes><class Name="Commandable"/><class Name="Ground"/><class Name="Armored"/></classes></unit>
  <unit Name="Sub" Id="4" Cost="200" BuildTime="5" MaxHealth="100" Speed="50" CollisionRad="16">
    <classes><class Name="Commandable"/><class Name="Sub"/></classes></unit>
  <unit Name="Buggy" Id="5" Cost="100" BuildTime="2" MaxHealth="50" Speed="80" CollisionRad="16">
    <classes><class Name="Commandable"/><class Name="Ground"/></classes></unit>
  <unit Name="Plating" Id="6" Type="Stat" Cost="500" BuildTime="10" TechPoints="1" StatInclude="Armored" MaxHealth="10" ScavengeAmount="10" Pos="40 60"/>
  <unit Name="Tech 2" Id="7" Type="Stat" Cost="1000" BuildTime="10" TechPoints="2" NewTechLevel="2" PointAdd="4" PointClass="Tech 2" Pos="240 60">
    <classes><class Name="SetTechLevel"/><class Name="PointUpgrade"/></classes></unit>
  <unit Name="Tech 3" Id="8" Type="Stat" Cost="2000" BuildTime="10" NewTechLevel="3" Pos="440 60">
    <classes><class Name="SetTechLevel"/></classes>
    <precedences><precedence Name="Unit" Value="Tech 2"/></precedences></unit>
  <unit Name="Mine" Id="9" Cost="800" BuildTime="20" MaxHealth="800" Width="2" Height="2" ScavengeAmount="10">
    <classes><class Name="Building"/><class Name="Extractor"/></classes></unit>
  <unit Name="Cooling Tower" Id="10" Cost="400" BuildTime="10" MaxHealth="400" CoolingPerSecond="5">
    <classes><class Name="Building"/></classes></unit>
  <unit Name="Recycler" Id="11" Cost="600" BuildTime="15" MaxHealth="800" Width="2" Height="2">
    <classes><class Name="Building"/><class Name="Recycler"/></classes></unit>
  <unit Name="Salvager" Id="12" Cost="400" BuildTime="10" MaxHealth="250" Speed="60" CollisionRad="16" ScavengeAmount="15">
    <classes><class Name="Commandable"/><class Name="Ground"/><class Name="Scavenge"/></classes></unit>
  <unit Name="Engineer" Id="13" Cost="300" BuildTime="8" MaxHealth="200" Speed="55" Range="100" CollisionRad="16" ScavengeAmount="20">
    <classes><class Name="Commandable"/><class Name="Ground"/><class Name="Repair"/></classes></unit>
  <unit Name="Scrap" Id="14" Debris="600" Occupy="0"/>
  <unit Name="Headquarters" Id="15" Cost="3000" BuildTime="60" MaxHealth="3000" Width="3" Height="3" MetalStorage="3000">
    <classes><class Name="Building"/><class Name="Headquarters"/></classes></unit>
  <unit Name="Radar Station" Id="16" Cost="700" BuildTime="15" MaxHealth="800" Width="2" Height="2" PowerUsage="40">
    <classes><class Name="Building"/><class Name="Radar"/></classes></unit>
  <unit Name="Turbine" Id="17" Cost="250" BuildTime="10" MaxHealth="300" PowerReserve="75"><classes><class Name="Building"/></classes></unit>
  <unit Name="Fast Works" Id="18" Cost="1000" BuildTime="20" MaxHealth="1000" Width="3" Height="3">
    <classes><class Name="Building"/><class Name="Factory"/><class Name="AccelerateBuild"/></classes>
    <menu><group Name="Vehicles"><item Unit="Tank"/></group></menu></unit>
</schema>)";

// The host of these tests: messages, sounds, weld sparks and the screens asked for are recorded.
class ProductionHost : public worldtest::RecordingHost {
 public:
  // Keeps the event number alone and drops the units and the position, so a test can check which
  // sounds came and in what order, but not where.
  void PlaySound(int32_t soundEvent, const Unit*, const Unit*, const Vector2D*) override {
    sounds.push_back(soundEvent);
  }
  void SpawnWeldEffect(const Unit*, Vector2D) override { ++welds; }
  void RefreshPanels() override { ++panelRefreshes; }
  void OpenResearchScreen() override { ++researchScreens; }

  // In call order, with repeats kept; nothing here empties it between steps, so a test that wants
  // only later sounds must clear it or remember the size.
  std::vector<int32_t> sounds;
  int welds = 0;
  int panelRefreshes = 0;
  int researchScreens = 0;
};

// Fixture with one human and one computer player on a square map. The fatal assertions in SetUp
// end it at once and keep the test body from running with half a world.
class ProductionTest : public worldtest::PoolTest {
 protected:
  // At 48 pixels a tile this makes a world of 1920 x 1920 pixels. The map and the path grid both
  // take it, so they agree on the number of tiles.
  static constexpr int32_t kMapTiles = 40;

  void SetUp() override {
    worldtest::PoolTest::SetUp();
    schema.Parse(kSchema);
    ASSERT_FALSE(schema.Error());
    // Stores the address, not a copy, and has to come before the loop at the end of SetUp, which
    // looks the types up by name.
    world.definitions.schemaDocument = &schema;
    world.SetHost(&host);
    ASSERT_TRUE(world.SetMapSize(kMapTiles, kMapTiles, 48, 48));
    ASSERT_TRUE(world.pathGrid.InitPathGrid(kMapTiles, kMapTiles));
    // The first pass makes player 1, the human, with visibility bit 1; the second makes player 2,
    // the computer, with visibility bit 2. Both start with 10000 credits and 10 research points,
    // enough for any single type in the schema.
    for (int32_t i = 0; i < 2; ++i) {
      Player* player = new Player();
      player->Number = i + 1;
      player->Name = i == 0 ? "Ann" : "Bo";
      player->Type = i == 0 ? PlayerHuman : PlayerNormal;
      player->VisibilityBit = 1u << i;
      player->counts.Credits = 10000;
      player->ResearchPoints = 10;
      world.players.Add(player);
    }
    // The players come back in the order they were added. The enemy links are set only now because
    // each needs the other player to exist.
    human = world.players[0];
    computer = world.players[1];
    human->Enemy = computer;
    computer->Enemy = human;
    world.localPlayer = human;
    // Every type loads once, so the definitions are there before anything is queued.
    for (const char* name :
         {"Works", "Lab", "Tank", "Sub", "Buggy", "Plating", "Tech 2", "Tech 3", "Mine", "Cooling Tower", "Recycler",
          "Salvager", "Engineer", "Scrap", "Headquarters", "Radar Station", "Turbine", "Fast Works"}) {
      // The probe serves only to make the definitions load, and it is unlinked again so that tests
      // start without it. A type added to the schema needs its name in this list too, or its first
      // load happens in the middle of a test.
      Unit* probe = new Unit();
      ASSERT_EQ(world.CreateUnitByName(name, probe), 0) << name;
      world.UnlinkObject(probe);
    }
  }
  // Undoes SetUp roughly backwards. Objects go before the types they were made from, and the host
  // is detached because it is a member here and is destroyed before the inherited world.
  void TearDown() override {
    world.ResetWorld();
    world.definitions.ReleaseUnitTypes();
    world.SetHost(nullptr);
    worldtest::PoolTest::TearDown();
  }

  // A finished object of the type at the tile's centre, in the world and its owner's list.
  Unit* Add(const char* name, Player* owner, int32_t tileX, int32_t tileY) {
    // The check below is an EXPECT with an explicit return, since a fatal ASSERT cannot be used in
    // a function that returns a value. Callers get null for a type that could not be started.
    Unit* object = world.StartBuilding(name, owner, false);
    EXPECT_NE(object, nullptr) << name;
    if (!object) return nullptr;
    // Tile (5, 5) becomes position (240, 240).
    object->Pos = Vector2D(float(tileX * 48), float(tileY * 48));
    EXPECT_EQ(world.AddObject(object), 0);
    world.UpdateObjectList();
    // Completion comes after the object has entered the list, and health is set last, so the
    // caller gets a full-health object whatever completion left.
    world.CompleteUnit(object);
    object->Health = object->MaxHealth;
    return object;
  }
  // Steps the world by step seconds, count times, with a budget that serves every path request.
  void Run(float step, int32_t count) {
    // One budget of 1,073,741,824 expansions is shared by all the steps of a call, not renewed for
    // each step.
    ExpansionBudget budget(1 << 30);
    for (int32_t i = 0; i < count; ++i) world.Step(step, false, budget);
  }
  // The player's storage as the statistics pass would find it.
  void Recount() { world.UpdatePlayerStats(0, world.gameTime); }

  TiXmlDocument schema;
  ProductionHost host;
  // Points at an entry of the world's player list and is null until SetUp has added the players.
  Player* human = nullptr;
  Player* computer = nullptr;
};

}  // namespace productiontest
