// World: the placement check stage by stage, putting objects down (position, charges, destroyed trees, terrain
// domains, tile marks, EditMode), the requirement claim and the dangerous locations.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Result.h"
#include "tests/game/world/PlacementTestSupport.h"

namespace {

using placementtest::PlacementTest;

// Follows an object from its making to its standing in the world, on a 40 x 40 map of land with
// 48-pixel tiles and two players. Make hands out an unplaced object; PlaceBuilding then judges the
// tile in stages and, on acceptance, enters the object in the world's lists, marks its tiles and
// settles with its owner. The outcome is read back from those lists, the players' counters,
// placeFailStage and the tile flags. An object that was refused or only probed does not enter
// world.objects, so the test unlinks it itself.
class PlacementCheckTest : public PlacementTest {};

// An even footprint has no middle tile, so PlaceBuilding shifts it by 24 pixels: tile 10 gives 10
// * 48 + 24 = 504, and tiles 10-11 are covered. CheckPlaceRequirementsAt leaves out that shift, so
// the same type asked about at tile 12 covers 11-12 instead of 12-13.
TEST_F(PlacementCheckTest, EvenFootprintsStandHalfATileOverAndTheCheckAtATileUsesThePlainPosition) {
  Unit* depot = Make("Depot", human);
  ASSERT_EQ(world.placement.PlaceBuilding(depot, 10, 10, 1, 1), 0);
  EXPECT_EQ(depot->Pos, Vector2D(10 * 48 + 24, 10 * 48 + 24));
  // The loop runs one tile beyond the footprint on each side, so a mark set too far out fails as
  // well as a missing one.
  for (int32_t y = 9; y <= 12; ++y) {
    for (int32_t x = 9; x <= 12; ++x) {
      const bool covered = x >= 10 && x <= 11 && y >= 10 && y <= 11;
      EXPECT_EQ((Tile(x, y) & TileFlag::GroundOccupied) != 0, covered) << x << ", " << y;
    }
  }
  // At the plain position of tile (12, 12) a 2 x 2 covers tiles 11-12, which meet the depot.
  Unit* probe = Make("Depot", human);
  EXPECT_FALSE(world.placement.CheckPlaceRequirementsAt(probe, 12, 12));
  // At 13 the unshifted footprint is tiles 12-13, just clear of the depot's last tile, 11.
  EXPECT_TRUE(world.placement.CheckPlaceRequirementsAt(probe, 13, 13));
  EXPECT_EQ(probe->Pos, Vector2D(0, 0)) << "the position is put back";
  world.UnlinkObject(probe);
}

TEST_F(PlacementCheckTest, EachStageRefusesWhatItGuards) {
  // The stage is the one placeFailStage holds afterwards: 1 for the map's edges, 2 for terrain and
  // occupants of the tiles, 3 for other buildings' footprints, 4 for the required resource. An
  // accepted object also ends at 4, so the stage alone does not tell acceptance from a missing
  // resource; hence the separate accepted field.
  struct Case {
    const char* what;
    const char* type;
    int32_t tileX, tileY;
    uint8_t withBuffer;
    std::function<void()> prepare;
    bool accepted;
    int32_t stage;
  };
  // These helpers return a closure instead of acting at once, because the whole table is built
  // before the first case runs and the grid is made anew after each case. The coordinates are
  // captured by value, since the closure outlives the call.
  const auto occupy = [this](int32_t x, int32_t y, uint32_t bits) { return [=, this] { Tile(x, y) |= bits; }; };
  const auto terrain = [this](TerrainKind kind) { return [=, this] { SetTerrain(0, 0, 39, 39, kind); }; };
  const auto nothing = [] {};
  // Footprints to keep in mind: the Fort is 3 x 3, so at tile 5 it covers 4-6 and its buffer ring
  // is 3 and 7; that puts (7, 7) in the ring and (6, 6) in the footprint. The 2 x 2 Depot at 39
  // would need tile 40, and the 2 x 2 Mine at 5 covers 5-6, so ore at 7 is only beside it.
  const Case cases[] = {
      {"buffer off the map", "Hut", 0, 5, 1, nothing, false, 1},
      {"without buffer at the edge", "Hut", 0, 5, 0, nothing, true, 4},
      {"right edge", "Depot", 39, 5, 0, nothing, false, 1},
      {"occupied buffer ring", "Hut", 5, 5, 1, occupy(6, 6, TileFlag::GroundOccupied), false, 2},
      {"ring without buffer", "Hut", 5, 5, 0, occupy(6, 6, TileFlag::GroundOccupied), true, 4},
      {"ignore-same ring", "Fort", 5, 5, 1, occupy(7, 7, TileFlag::GroundOccupied), true, 4},
      {"ignore-same footprint", "Fort", 5, 5, 1, occupy(6, 6, TileFlag::GroundOccupied), false, 2},
      {"moving occupant still blocks", "Hut", 5, 5, 0, occupy(5, 5, TileFlag::GroundOccupied | TileFlag::Moving), false,
       2},
      {"air occupant under ground", "Hut", 5, 5, 0, occupy(5, 5, TileFlag::AirborneOccupied), true, 4},
      {"air occupant under air", "Balloon", 5, 5, 0, occupy(5, 5, TileFlag::AirborneOccupied), false, 2},
      {"surface on land", "Dock", 5, 5, 0, nothing, false, 2},
      {"surface on marsh", "Dock", 5, 5, 0, terrain(TerrainKind::Marsh), true, 4},
      {"surface on water", "Dock", 5, 5, 0, terrain(TerrainKind::Water), true, 4},
      {"ground on water", "Hut", 5, 5, 0, terrain(TerrainKind::Water), false, 2},
      {"ground on deep water", "Hut", 5, 5, 0, terrain(TerrainKind::Deep), false, 2},
      {"ground and surface on land", "Pier", 5, 5, 0, nothing, true, 4},
      {"deep sea on water", "Rig", 5, 5, 0, terrain(TerrainKind::Water), false, 2},
      {"deep sea on deep water", "Rig", 5, 5, 0, terrain(TerrainKind::Deep), true, 4},
      {"submarine on land", "Sonar", 5, 5, 0, nothing, false, 2},
      {"submarine under a submarine", "Sonar", 5, 5, 0,
       [this] {
         // With water everywhere the terrain suits a submarine, which leaves the occupant bit to
         // decide the case.
         SetTerrain(0, 0, 39, 39, TerrainKind::Water);
         Tile(5, 5) |= TileFlag::SubmergedOccupied;
       },
       false, 2},
      {"submarine under a ship", "Sonar", 5, 5, 0,
       [this] {
         SetTerrain(0, 0, 39, 39, TerrainKind::Water);
         Tile(5, 5) |= TileFlag::GroundOccupied;
       },
       true, 4},
      {"another building's footprint", "Hut", 6, 5, 1,
       [this] {
         // The hut at (6, 5) has a buffer of one tile, which reaches the other hut at (5, 5).
         // Clearing that tile's flags lets stage 2 pass, so the refusal has to come from stage 3.
         Place("Hut", computer, 5, 5);
         Tile(5, 5) = 0;  // only its footprint stands in the way
       },
       false, 3},
      {"a moving unit is no building", "Hut", 5, 5, 0,
       [this] {
         // The tank stands at exactly the hut's position and is put in playerObjects, where placed
         // buildings are listed too, so only its type keeps it from blocking.
         Unit* tank = Make("Tank", computer);
         tank->Pos = {5 * 48, 5 * 48};
         world.AddObject(tank);
         world.playerObjects.Add(tank);
       },
       true, 4},
      {"beside the ore", "Mine", 5, 5, 0, [this] { world.CreateMapObject("Ore", 7, 5, 0, nullptr); }, false, 4},
      {"over the ore", "Mine", 5, 5, 0, [this] { world.CreateMapObject("Ore", 6, 6, 0, nullptr); }, true, 4},
  };
  for (const Case& c : cases) {
    c.prepare();
    Unit* object = Make(c.type, human);
    ASSERT_NE(object, nullptr);
    // The fourth argument, 0, turns payment off; the fifth decides whether the buffer ring is
    // judged.
    const bool accepted = world.placement.PlaceBuilding(object, c.tileX, c.tileY, 0, c.withBuffer) == 0;
    EXPECT_EQ(accepted, c.accepted) << c.what;
    EXPECT_EQ(world.placement.placeFailStage, c.stage) << c.what;
    if (!accepted) world.UnlinkObject(object);
    // Each case starts from an empty world with a fresh grid, so no terrain, mark or footprint
    // carries over. The human and computer pointers must be renewed here, before the next case
    // passes them to Make.
    world.ResetWorld();
    ASSERT_TRUE(world.pathGrid.InitPathGrid(kMapTiles, kMapTiles));
    world.players.Add(human = new Player());
    world.players.Add(computer = new Player());
    human->Number = 1;
    computer->Number = 2;
  }
}

// The hut costs 100 and computer starts with 1000, so 900 remain and 100 are recorded as spent.
// Savings set aside for a purchase are cleared once it is placed.
TEST_F(PlacementCheckTest, PlacingChargesTheOwnerCountsItAndMarksItsTiles) {
  computer->counts.Credits = 1000;
  computer->ai.CreditsSaveFor = 100;
  computer->ai.CreditsSave = 60;
  Unit* hut = Make("Hut", computer);
  ASSERT_EQ(world.placement.PlaceBuilding(hut, 8, 9, 1, 1), 0);
  EXPECT_EQ(computer->counts.Credits, 900);
  EXPECT_EQ(computer->stats.CreditsSpent, 100);
  EXPECT_EQ(computer->counts.PowerUsage, 5);
  EXPECT_EQ(computer->ai.CreditsSaveFor, 0) << "the savings were for this";
  EXPECT_EQ(computer->ai.CreditsSave, 0);
  EXPECT_EQ(computer->ai.UnderConstruction, 1);
  EXPECT_EQ(world.objects.Find(hut), 0);
  EXPECT_EQ(world.playerObjects.Find(hut), 0);
  EXPECT_FALSE(hut->HasClassFlags(ClassFlag::Built)) << "it has a BuildTime";
  // The owner's index (player 2: index 1) goes into the owner bits, as every other writer writes it.
  EXPECT_EQ(Tile(8, 9) & (TileFlag::GroundOccupied | TileFlag::OwnerMask), TileFlag::GroundOccupied | (1u << 8));

  // A refusal changes nothing but the position.
  Unit* second = Make("Hut", computer);
  // An occupied tile gives 1, while a null object gives E_FAIL. Unlike CheckPlaceRequirementsAt, a
  // refused PlaceBuilding leaves the object at the position it tried.
  EXPECT_EQ(world.placement.PlaceBuilding(second, 8, 9, 1, 1), 1);
  EXPECT_EQ(second->Pos, Vector2D(8 * 48, 9 * 48));
  EXPECT_EQ(computer->counts.Credits, 900);
  EXPECT_EQ(world.objects.Count(), 1);
  world.UnlinkObject(second);
  EXPECT_EQ(world.placement.PlaceBuilding(nullptr, 1, 1, 1, 1), E_FAIL);

  // Without payment nothing is charged; a BuildTime of 0 completes it at once.
  Unit* depot = Make("Depot", computer);
  ASSERT_EQ(world.placement.PlaceBuilding(depot, 20, 20, 0, 1), 0);
  EXPECT_EQ(computer->counts.Credits, 900);
  EXPECT_TRUE(depot->HasClassFlags(ClassFlag::Built));
  // The hut is still being built and accounts for the 1; the depot raised the count to 2 and its
  // immediate completion took it back.
  EXPECT_EQ(computer->ai.UnderConstruction, 1) << "counted on placement, taken off on completion";
}

TEST_F(PlacementCheckTest, BuildingsKillTreesUnderAndBesideThemUnlessTheyDestroyNothing) {
  Unit* beside = nullptr;
  Unit* away = nullptr;
  Unit* under = nullptr;
  ASSERT_EQ(world.CreateMapObject("Tree", 12, 10, 0, &beside), 0);  // one tile right of a 2 x 2 at 10-11
  ASSERT_EQ(world.CreateMapObject("Tree", 13, 10, 0, &away), 0);
  ASSERT_EQ(world.CreateMapObject("Tree", 20, 20, 0, &under), 0);
  ASSERT_NE(Place("Depot", human, 10, 10), nullptr);
  EXPECT_TRUE(beside->HasClassFlags(ClassFlag::Dead));
  EXPECT_TRUE(beside->HasClassFlags2(ClassFlag2::Remove)) << "it leaves at the next pass";
  EXPECT_FALSE(away->HasClassFlags(ClassFlag::Dead));
  // A mine destroys nothing it is built on.
  ASSERT_EQ(world.CreateMapObject("Ore", 20, 20, 0, nullptr), 0);
  // The mine needs ore under it, which is why ore shares the tree's tile. Its footprint, 20-21,
  // covers the tree, but its DontDestroyBuildOn class spares it.
  ASSERT_NE(Place("Mine", human, 20, 20), nullptr);
  EXPECT_FALSE(under->HasClassFlags(ClassFlag::Dead));
  // A killed tree stays in the list until this pass. Afterwards the pointer is only compared, not
  // read through.
  world.UpdateObjectList();
  EXPECT_EQ(world.objects.Find(beside), -1);
}

// A Pier has both the Ground and Surface classes; placing it drops the one that does not match its
// tile. Columns 20-39 are water here, the rest stays land.
TEST_F(PlacementCheckTest, AmphibiousStaticsKeepTheDomainOfTheirTile) {
  SetTerrain(20, 0, 39, 39, TerrainKind::Water);
  Unit* onLand = Place("Pier", human, 10, 10);
  Unit* onWater = Place("Pier", human, 30, 10);
  ASSERT_NE(onLand, nullptr);
  ASSERT_NE(onWater, nullptr);
  EXPECT_EQ(onLand->ClassFlags & (ClassFlag::Ground | ClassFlag::Surface), ClassFlag::Ground);
  EXPECT_EQ(onWater->ClassFlags & (ClassFlag::Ground | ClassFlag::Surface), ClassFlag::Surface);
}

TEST_F(PlacementCheckTest, EditModeCompletesAtOnceUnlessSetSelectionIsHeld) {
  world.rules.EditMode = 1;
  Unit* complete = Place("Hut", human, 10, 10);
  EXPECT_TRUE(complete->HasClassFlags(ClassFlag::Built));
  EXPECT_EQ(complete->Health, complete->MaxHealth);
  EXPECT_EQ(human->counts.Credits, 10000) << "nothing is charged in EditMode";
  // The placing hand asks to keep it unbuilt (the interface does while "Set Selection" is held).
  Unit* unbuilt = Make("Hut", human);
  // The last argument, 1, keeps the object unbuilt in spite of EditMode.
  ASSERT_EQ(world.placement.PlaceBuilding(unbuilt, 20, 10, 1, 0, 1), 0);
  EXPECT_FALSE(unbuilt->HasClassFlags(ClassFlag::Built));
  // An object that completes on placement is completed once.
  Place("Depot", human, 30, 10);
  // The first hut and the depot make 2. The depot has two reasons to complete, its BuildTime of 0
  // and EditMode; completing it for both would give 3.
  EXPECT_EQ(human->stats.BuildingsCreated, 2);
}

// The mine covers tiles 10-11, so the ore at (11, 11) lies under its far corner and the one at
// (15, 15) outside. A claim sets the ore's Owner and its Link to the mine, and returns 1 for an
// object whose type requires nothing.
TEST_F(PlacementCheckTest, ARequirementBuildingClaimsTheResourceUnderIt) {
  Unit* ore = nullptr;
  Unit* otherOre = nullptr;
  ASSERT_EQ(world.CreateMapObject("Ore", 11, 11, 0, &ore), 0);
  ASSERT_EQ(world.CreateMapObject("Ore", 15, 15, 0, &otherOre), 0);
  Unit* mine = Place("Mine", human, 10, 10);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(world.placement.ClaimPlaceRequirement(mine), 0);
  EXPECT_EQ(ore->Owner, human);
  EXPECT_EQ(ore->Link, mine);
  EXPECT_EQ(otherOre->Owner, nullptr);
  EXPECT_EQ(human->stats.RequirementsBuilt, 1);
  EXPECT_EQ(world.placement.ClaimPlaceRequirement(ore), 1) << "no requirement";
  EXPECT_TRUE(world.placement.IsOnResource(mine));
}

TEST_F(PlacementCheckTest, DangerousLocationsCountForThirtySecondsAndThenGo) {
  Unit* hut = Make("Hut", human);
  hut->Pos = {480, 480};
  human->DangerousLocations.Add(DangerousLocation{480, 480, 69.9f});            // 30.1 s old
  human->DangerousLocations.Add(DangerousLocation{480 + 4 * 48, 480, 70.0f});   // 30 s old
  human->DangerousLocations.Add(DangerousLocation{480 + 5 * 48, 480, 100.0f});  // five tiles away
  EXPECT_TRUE(world.placement.IsNearDangerousLocation(hut));
  EXPECT_EQ(human->DangerousLocations.Count(), 2) << "the old one went, the last one moved into its slot";
  EXPECT_EQ(human->DangerousLocations[0].time, 100.0f);
  // Slot 1 is the entry of time 70, the one that was near; moved five tiles away, it leaves
  // nothing in reach.
  human->DangerousLocations[1].x = 480 + 5 * 48;
  EXPECT_FALSE(world.placement.IsNearDangerousLocation(hut));
  hut->Owner = nullptr;
  EXPECT_FALSE(world.placement.IsNearDangerousLocation(hut));
  world.UnlinkObject(hut);
}

}  // namespace
