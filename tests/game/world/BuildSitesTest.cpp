// World: the ring search for build sites (radii, the directional search that widens), the terrain classes of a
// site, placing near the owner's buildings, and the computer players' wall runs.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "tests/game/world/PlacementTestSupport.h"

namespace {

using placementtest::PlacementTest;

class BuildSitesTest : public PlacementTest {
 protected:
  static float Distance(Vector2D a, Vector2D b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
  }
  // Whether a built or unbuilt piece of the type stands on the tile.
  bool HasObjectAt(const char* name, int32_t tileX, int32_t tileY) {
    for (const Unit* object : world.objects) {
      int32_t x = 0, y = 0;
      world.GetObjectTile(object, x, y);
      if (object->Name == name && x == tileX && y == tileY && !object->HasClassFlags(ClassFlag::Dead)) return true;
    }
    return false;
  }
  int32_t CountNamed(const char* name) {
    int32_t count = 0;
    for (const Unit* object : world.objects) count += object->Name == name ? 1 : 0;
    return count;
  }
  Bitmap picture;
};

TEST_F(BuildSitesTest, RingsStartAtTheObjectsWidthAndGrowByHalfItsSize) {
  const Vector2D centre(20 * 48, 20 * 48);
  Unit* fort = Make("Fort", human);
  ASSERT_EQ(world.buildSites.FindBuildSite(human, fort, centre, 1), 0);
  // The first ring of a 3 x 3 lies 3 tiles out; the site is that point's tile.
  EXPECT_NEAR(Distance(fort->Pos, centre), 144, 35);

  world.buildSites.siteSearchRadius = 96;
  ASSERT_EQ(world.buildSites.FindBuildSite(human, fort, centre, 1), 0);
  EXPECT_NEAR(Distance(fort->Pos, centre), 240, 35);
  world.buildSites.siteSearchRadius = 0;

  // With everything within 4 tiles taken the second ring, 3 tiles further out, takes it.
  for (int32_t y = 16; y <= 24; ++y)
    for (int32_t x = 16; x <= 24; ++x) Tile(x, y) |= TileFlag::GroundOccupied;
  ASSERT_EQ(world.buildSites.FindBuildSite(human, fort, centre, 1), 0);
  EXPECT_NEAR(Distance(fort->Pos, centre), 288, 35);

  // Nothing free anywhere: 1, the object left at the last position tried.
  for (int32_t y = 0; y < kMapTiles; ++y)
    for (int32_t x = 0; x < kMapTiles; ++x) Tile(x, y) |= TileFlag::GroundOccupied;
  EXPECT_EQ(world.buildSites.FindBuildSite(human, fort, centre, 1), 1);
  world.UnlinkObject(fort);
}

TEST_F(BuildSitesTest, ADirectionalSearchThatFindsNothingWidensToAFullCircle) {
  computer->Type = PlayerHard;
  Unit* enemyBase = worldtest::MakeUnit(5 * 48, 20 * 48);
  human->Headquarters = enemyBase;
  // Away from the enemy, to the right, lies off the map for all 15 directional rings.
  const Vector2D centre(39 * 48, 20 * 48);
  Unit* shed = Make("Shed", computer);
  ASSERT_EQ(world.buildSites.FindBuildSite(computer, shed, centre, 0), 0);
  EXPECT_NEAR(Distance(shed->Pos, centre), 48 + 15 * 48, 35) << "the radius kept growing";
  EXPECT_LT(shed->Pos.x, centre.x);
  // A type without a direction takes the first ring (without the buffer, which the edge would not hold).
  Unit* hut = Make("Hut", computer);
  ASSERT_EQ(world.buildSites.FindBuildSite(computer, hut, centre, 1), 0);
  EXPECT_NEAR(Distance(hut->Pos, centre), 48, 35);
  world.UnlinkObject(shed);
  world.UnlinkObject(hut);
  world.UnlinkObject(enemyBase);
}

TEST_F(BuildSitesTest, BigWaterTypesRefuseASmallLakeAndLeaveNothingBehind) {
  SetTerrain(14, 14, 26, 26, TerrainKind::Water);
  const Vector2D centre(20 * 48, 20 * 48);
  world.UnlinkObject(Make("Platform", computer));  // the type is registered before counting
  const std::vector<uint32_t> before = PoolsInUse();
  Unit* platform = nullptr;
  EXPECT_EQ(world.buildSites.ChooseAiBuildSite(computer, "Platform", centre, &platform, true, 1, 0), E_FAIL);
  EXPECT_EQ(platform, nullptr);
  EXPECT_EQ(PoolsInUse(), before);
  EXPECT_EQ(computer->counts.Credits, 10000);
  // On the big water body (marked by the map generator) it is placed and paid for.
  for (int32_t y = 14; y <= 26; ++y)
    for (int32_t x = 14; x <= 26; ++x) Tile(x, y) |= TileFlag::BodyMark23;
  EXPECT_EQ(world.buildSites.ChooseAiBuildSite(computer, "Platform", centre, &platform, true, 1, 0), 0);
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(world.objects.Find(platform), 0);
  EXPECT_EQ(computer->counts.Credits, 9900);
  // An unknown type fails before any search.
  EXPECT_EQ(world.buildSites.ChooseAiBuildSite(computer, "Nothing", centre, nullptr, true, 1, 0), E_FAIL);
}

TEST_F(BuildSitesTest, UnitsArePlacedNearTheOwnersBuildings) {
  EXPECT_EQ(world.buildSites.PlaceUnitNear(computer, "Tank", 1, nullptr), 1) << "no anchor";
  Unit* headquarters = Place("Headquarters", computer, 20, 20);
  Unit* tank = nullptr;
  ASSERT_EQ(world.buildSites.PlaceUnitNear(computer, "Tank", 1, &tank), 0);
  ASSERT_NE(tank, nullptr);
  EXPECT_LT(Distance(tank->Pos, headquarters->Pos), 4 * 48);
  EXPECT_EQ(tank->Owner, computer);
  // A failing type leaves nothing behind.
  const std::vector<uint32_t> before = PoolsInUse();
  EXPECT_EQ(world.buildSites.PlaceUnitNear(computer, "Nothing", 0, nullptr), E_FAIL);
  EXPECT_EQ(PoolsInUse(), before);
}

TEST_F(BuildSitesTest, AWallRunSurroundsTheBaseOnTheEnemysSideWithGates) {
  Place("Fort", computer, 10, 20);
  Place("Hut", human, 35, 20);  // the enemy lies to the right only
  world.buildSites.BuildWallRun(computer, 2, "Wall", picture);
  // The zone reaches the left, top and bottom edges and ends 2 tiles right of the fort: column 14 is the line,
  // opened for a vertical gate every 10 rows.
  int32_t walls = 0;
  for (int32_t y = 0; y < kMapTiles; ++y) {
    const bool gate = y % 10 >= 7;
    EXPECT_EQ(HasObjectAt("Wall", 14, y), !gate) << "row " << y;
    walls += HasObjectAt("Wall", 14, y) ? 1 : 0;
  }
  EXPECT_EQ(CountNamed("Wall"), walls);
  for (int32_t y : {8, 18, 28, 38}) EXPECT_TRUE(HasObjectAt("Gate Vert", 14, y)) << y;
  EXPECT_EQ(CountNamed("Gate Vert"), 4);
  EXPECT_EQ(computer->counts.Credits, 10000 - 300 - walls * 30 - 4 * 150);
  // The last piece made was not placed and went again: every wall's parts are those of a placed wall.
  EXPECT_EQ(world.pools.obj.Used(), uint32_t(2 * (walls + 1)));
  EXPECT_EQ(picture.width, kMapTiles);
}

TEST_F(BuildSitesTest, AWallRunWithoutEnemyStaticsCoversTheMapAndBuildsNothing) {
  Place("Fort", computer, 10, 20);
  const int32_t before = world.objects.Count();
  world.buildSites.BuildWallRun(computer, 8, "Wall", picture);
  EXPECT_EQ(world.objects.Count(), before);
  EXPECT_EQ(world.pools.unit.Used(), uint32_t(world.objects.Count() + world.definitions.unitTypes.Count()));
}

TEST_F(BuildSitesTest, ZoneGapsNarrowerThanTwiceTheMarginAreClosed) {
  struct Case {
    int32_t apart;  // columns between the two huts
    bool joined;
  };
  for (const Case& c : {Case{7, true}, Case{8, false}}) {
    Place("Hut", human, 1, 1);  // enemy statics on every side of the base
    Place("Hut", human, 38, 38);
    Place("Hut", computer, 15, 20);
    Place("Hut", computer, 15 + c.apart, 20);
    world.buildSites.BuildWallRun(computer, 2, "Wall", picture);
    // Zones 13-17 and (13 + apart)-(17 + apart): 3 empty columns between them are joined, 4 are not.
    // Row 22 lies below the gates the run opens in the short sides.
    EXPECT_EQ(HasObjectAt("Wall", 18, 22), !c.joined) << c.apart;
    EXPECT_EQ(HasObjectAt("Wall", 12 + c.apart, 22), !c.joined) << c.apart;
    EXPECT_TRUE(HasObjectAt("Wall", 12, 22)) << c.apart;
    world.ResetWorld();
    ASSERT_TRUE(world.pathGrid.InitPathGrid(kMapTiles, kMapTiles));
    world.players.Add(human = new Player());
    world.players.Add(computer = new Player());
    human->Number = 1;
    computer->Number = 2;
    computer->Type = PlayerNormal;
    human->Enemy = computer;
    computer->Enemy = human;
    human->counts.Credits = computer->counts.Credits = 10000;
  }
}

}  // namespace
