// Shared set-up of the tests of making, placing and completing objects: a small schema of hand-written types, a
// 40 x 40 map of land, two players and a host that holds the settings, the game time and the sounds played.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "game/services/GameSettings.h"
#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

namespace placementtest {

// Types without pictures, so they load without a picture source.
inline constexpr const char* kSchema = R"(<schema>
  <unit Name="Hut" Id="1" Cost="100" BuildTime="10" MaxHealth="100" PowerUsage="5" BufferSize="1" TechPoints="2">
    <classes><class Name="Building"/></classes></unit>
  <unit Name="Depot" Id="2" Cost="200" BuildTime="0" MaxHealth="200" Width="2" Height="2" BufferSize="0">
    <classes><class Name="Building"/></classes></unit>
  <unit Name="Fort" Id="3" Cost="300" BuildTime="5" MaxHealth="300" Width="3" Height="3" BufferSize="1">
    <classes><class Name="Building"/><class Name="PlaceIgnoreSame"/></classes></unit>
  <unit Name="Mine" Id="4" Cost="50" BuildTime="5" MaxHealth="100" Width="2" Height="2">
    <classes><class Name="Building"/><class Name="PlaceRequirements" Class="Ore"/><class Name="DontDestroyBuildOn"/></classes></unit>
  <unit Name="Ore" Id="5" MaxHealth="0" Occupy="0"><classes><class Name="Resource"/><class Name="Ore"/></classes></unit>
  <unit Name="Tree" Id="6" MaxHealth="30" Occupy="0"><classes><class Name="Tree"/><class Name="DestroyBuildOn"/></classes></unit>
  <unit Name="Rock" Id="7" MaxHealth="0" Occupy="1" Traversable="0"/>
  <unit Name="Dock" Id="8" Cost="10" BuildTime="5" MaxHealth="10"><classes><class Name="Building"/><class Name="Surface"/></classes></unit>
  <unit Name="Rig" Id="9" Cost="10" BuildTime="5" MaxHealth="10"><classes><class Name="Surface"/><class Name="Deepsea"/></classes></unit>
  <unit Name="Sonar" Id="10" Cost="10" BuildTime="5" MaxHealth="10"><classes><class Name="Sub"/></classes></unit>
  <unit Name="Pier" Id="11" Cost="10" BuildTime="5" MaxHealth="10"><classes><class Name="Ground"/><class Name="Surface"/></classes></unit>
  <unit Name="Balloon" Id="12" Cost="10" BuildTime="5" MaxHealth="10"><classes><class Name="Airborne"/></classes></unit>
  <unit Name="Tank" Id="13" Cost="300" BuildTime="5" MaxHealth="100" Speed="50" Range="100" RepeatRate="2" CollisionRad="20">
    <classes><class Name="Ground"/></classes></unit>
  <unit Name="Jet" Id="14" Cost="300" BuildTime="5" MaxHealth="100" Speed="150" RepeatRate="1"><classes><class Name="Airborne"/></classes></unit>
  <unit Name="Wall" Id="15" Cost="30" BuildTime="2" MaxHealth="600" BufferSizeAI="0">
    <classes><class Name="Wall"/><class Name="Connectable"/><class Name="PlaceIgnoreSame"/></classes>
    <object StateGroup="Span"/><object StateGroup="Corner"/></unit>
  <unit Name="Gate Horz" Id="16" Cost="150" BuildTime="6" MaxHealth="800" Width="3" Height="1" BufferSizeAI="0"><classes><class Name="Gate"/></classes></unit>
  <unit Name="Gate Vert" Id="17" Cost="150" BuildTime="6" MaxHealth="800" Width="1" Height="3" BufferSizeAI="0"><classes><class Name="Gate"/></classes></unit>
  <unit Name="Armor" Id="18" Type="Stat" Cost="100" TechPoints="2"/>
  <unit Name="Titan" Id="19" Cost="5000" BuildTime="100" MaxHealth="5000" Speed="10" RepeatRate="1"><classes><class Name="MegaUnit"/><class Name="Ground"/></classes></unit>
  <unit Name="Rocket" Id="20" Cost="500" BuildTime="10" MaxHealth="50" Speed="100"><classes><class Name="Missile"/><class Name="Airborne"/></classes></unit>
  <unit Name="Headquarters" Id="21" Cost="3000" BuildTime="60" MaxHealth="3000" Width="3" Height="3" MetalStorage="3000" CollisionRad="60">
    <classes><class Name="Building"/><class Name="Factory"/></classes></unit>
  <unit Name="Platform" Id="22" Cost="100" BuildTime="5" MaxHealth="100" Width="3" Height="3">
    <classes><class Name="Building"/><class Name="Surface"/><class Name="BuildOnBigWater"/></classes></unit>
  <unit Name="Depot Away" Id="23" Cost="100" BuildTime="5" MaxHealth="100" Width="3" Height="3">
    <classes><class Name="Building"/><class Name="AI_BuildAway"/></classes></unit>
  <unit Name="Shed" Id="25" Cost="10" BuildTime="5" MaxHealth="10"><classes><class Name="Building"/><class Name="AI_BuildAway"/></classes></unit>
  <unit Name="Crate" Id="24" Cost="10" BuildTime="5" MaxHealth="10"><object Name="lid"/></unit>
</schema>)";

// The host of these tests: object events, messages and effects are recorded.
class PlacementHost : public worldtest::RecordingHost {
 public:
  int32_t SpawnEffect(int32_t kind, Unit* object, Unit* source, const Vector2D* position) override {
    effects.push_back({kind, object, source, position != nullptr});
    return 1;
  }

  // An effect the world asked for: its kind, object and source, and whether it named a position.
  struct Effect {
    int32_t kind;
    const Unit* object;
    const Unit* source;
    bool positioned;
  };
  std::vector<Effect> effects;
};

class PlacementTest : public worldtest::PoolTest {
 protected:
  static constexpr int32_t kMapTiles = 40;

  void SetUp() override {
    worldtest::PoolTest::SetUp();
    schema.Parse(kSchema);
    ASSERT_FALSE(schema.Error());
    world.definitions.schemaDocument = &schema;
    world.SetHost(&host);
    world.gameTime = 100;
    ASSERT_TRUE(world.SetMapSize(kMapTiles, kMapTiles, 48, 48));
    ASSERT_TRUE(world.pathGrid.InitPathGrid(kMapTiles, kMapTiles));
    for (int32_t i = 0; i < 2; ++i) {
      Player* player = new Player();
      player->Number = i + 1;
      player->Name = i == 0 ? "Ann" : "Bo%s%n";
      player->Type = i == 0 ? PlayerHuman : PlayerNormal;
      player->counts.Credits = 10000;
      world.players.Add(player);
    }
    human = world.players[0];
    computer = world.players[1];
    human->Enemy = computer;
    computer->Enemy = human;
    world.localPlayer = human;
  }
  void TearDown() override {
    world.CancelUnit(false);
    world.ResetWorld();
    world.definitions.ReleaseUnitTypes();
    world.SetHost(nullptr);
    worldtest::PoolTest::TearDown();
  }

  // A finished unit of the world at a point: Unit, Attackable and Built besides the flags given, 16 pixels round.
  Unit* AddUnit(const char* name, float x, float y, Player* owner, uint32_t flags, uint32_t flags2 = 0) {
    Unit* unit =
        worldtest::MakeUnit(x, y, ClassFlag::Unit | ClassFlag::Attackable | ClassFlag::Built | flags, flags2, owner);
    unit->Name = name;
    unit->CollisionRad = 16;
    unit->Health = unit->MaxHealth = 100;
    EXPECT_EQ(world.AddObject(unit), 0);
    world.UpdateObjectList();
    return unit;
  }
  // An armed tank that may attack land and sea units within 100 pixels.
  Unit* AddTank(float x, float y, Player* owner) {
    Unit* tank =
        AddUnit("Tank", x, y, owner, ClassFlag::Mobile | ClassFlag::Gun | ClassFlag::Ground | ClassFlag::Commandable);
    tank->Range = 100;
    return tank;
  }
  // A new object of the type, not yet placed, or a failure.
  Unit* Make(const char* name, Player* owner) {
    Unit* object = world.StartBuilding(name, owner, false);
    EXPECT_NE(object, nullptr) << name;
    return object;
  }
  // A new object placed at the tile without buffer, or a failure.
  Unit* Place(const char* name, Player* owner, int32_t tileX, int32_t tileY) {
    Unit* object = Make(name, owner);
    if (!object) return nullptr;
    const int32_t result = world.placement.PlaceBuilding(object, tileX, tileY, 1, 0);
    EXPECT_EQ(result, 0) << name << " at " << tileX << ", " << tileY;
    if (result != 0) {
      world.UnlinkObject(object);
      return nullptr;
    }
    return object;
  }
  uint32_t& Tile(int32_t x, int32_t y) { return world.pathGrid.TileCells[world.pathGrid.TileIndex(x, y)].flags; }
  void SetTerrain(int32_t left, int32_t top, int32_t right, int32_t bottom, TerrainKind kind) {
    for (int32_t y = top; y <= bottom; ++y)
      for (int32_t x = left; x <= right; ++x) Tile(x, y) = WithTileTerrain(Tile(x, y), kind);
  }
  // Every pool's slots in use, to see that a failure gave back what it took.
  std::vector<uint32_t> PoolsInUse() const {
    return {world.pools.obj.Used(), world.pools.unit.Used(), world.pools.part.Used(), world.pools.ani.Used(),
            world.pools.aniInst.Used()};
  }

  TiXmlDocument schema;
  PlacementHost host;
  Player* human = nullptr;
  Player* computer = nullptr;
};

}  // namespace placementtest
