// The tile grid: its allocation and copies, tile coordinates, footprints, the terrain rule and occupancy marks.
#include <gtest/gtest.h>

#include "game/world/ClassFlags.h"
#include "game/world/PathGrid.h"
#include "game/world/Player.h"
#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

using TileGridTest = worldtest::PoolTest;

TEST_F(TileGridTest, InitPathGridZeroesBothArraysAndTheCopiesMoveOnlyTheLowHalf) {
  PathGrid& grid = world.pathGrid;
  ASSERT_TRUE(grid.InitPathGrid(5, 4));
  EXPECT_EQ(grid.gridWidth, 5);
  EXPECT_EQ(grid.gridHeight, 4);
  ASSERT_EQ(grid.TileCells.Count(), 20);
  ASSERT_EQ(grid.VisibilityArray.Count(), 20);
  for (const TileCell& cell : grid.TileCells) EXPECT_EQ(cell.flags, 0u);

  grid.TileCells[7].flags = 0xABCD1234u;
  grid.VisibilityArray[7] = 0x5678;
  grid.CopyVisibilityToTiles();
  EXPECT_EQ(grid.TileCells[7].flags, 0xABCD5678u);
  grid.TileCells[8].flags = 0x00049ABCu;
  grid.CopyTilesToVisibility();
  EXPECT_EQ(grid.VisibilityArray[8], 0x9ABC);
  EXPECT_EQ(grid.VisibilityArray[7], 0x5678);

  // A new size starts from zero again; a refused size leaves an empty grid and says so.
  ASSERT_TRUE(grid.InitPathGrid(3, 3));
  EXPECT_EQ(grid.TileCells[7].flags, 0u);
  EXPECT_FALSE(grid.InitPathGrid(-2, 5));
  EXPECT_EQ(grid.TileCells.Count(), 0);
  EXPECT_FALSE(grid.InGrid(0, 0));
}

TEST_F(TileGridTest, ObjectAndPointTilesFollowTheCentredTileSquares) {
  world.SetMapSize(10, 10, 48, 48);
  struct Case {
    const char* name;
    float x;
    float y;
    uint8_t width;
    uint8_t height;
    int32_t tileX;
    int32_t tileY;
  } cases[] = {
      {"centre of tile (2, 3)", 96, 144, 1, 1, 2, 3},
      {"last pixel of tile 0", 23.4f, 0, 1, 1, 0, 0},
      {"rounded onto tile 1", 23.5f, 0, 1, 1, 1, 0},
      {"an even footprint on a border takes the tile left of it", 120, 120, 2, 2, 2, 2},
      {"odd width, even height", 120, 120, 3, 2, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit* object = MakeUnit(c.x, c.y);
    object->Width = c.width;
    object->Height = c.height;
    int32_t x = -1;
    int32_t y = -1;
    world.GetObjectTile(object, x, y);
    EXPECT_EQ(x, c.tileX);
    EXPECT_EQ(y, c.tileY);
    delete object;
  }
  int32_t x = -1;
  int32_t y = -1;
  // A point is truncated, not rounded.
  world.PointToTile({23.9f, 71.9f}, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 1);
  world.PointToTile({1e30f, -1e30f}, x, y);
  world.ClampTile(x, y);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 0);
}

TEST_F(TileGridTest, FootprintTests) {
  world.SetMapSize(20, 20, 48, 48);
  struct Case {
    const char* name;
    float ax, ay;
    uint8_t aw, ah;
    float bx, by;
    uint8_t bw, bh;
    bool overlap;
  } cases[] = {
      // 2 x 2 at (120, 120) covers tiles 2-3; at (216, 120) tiles 4-5: they share the edge x = 4.
      {"two 2 x 2 touching along an edge", 120, 120, 2, 2, 216, 120, 2, 2, true},
      {"one tile of gap", 120, 120, 2, 2, 264, 120, 2, 2, false},
      {"corner contact", 96, 96, 1, 1, 144, 144, 1, 1, true},
      {"same tile", 96, 96, 1, 1, 96, 96, 1, 1, true},
      {"far apart in rows", 96, 96, 1, 1, 96, 240, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit* a = MakeUnit(c.ax, c.ay);
    Unit* b = MakeUnit(c.bx, c.by);
    a->Width = c.aw;
    a->Height = c.ah;
    b->Width = c.bw;
    b->Height = c.bh;
    EXPECT_EQ(world.FootprintsOverlap(a, b), c.overlap);
    EXPECT_EQ(world.FootprintsOverlap(b, a), c.overlap);
    delete a;
    delete b;
  }
  Unit* big = MakeUnit(144, 144);  // 3 x 3 on tile (3, 3): tiles 2-4
  big->Width = 3;
  big->Height = 3;
  EXPECT_TRUE(world.FootprintContainsTile(big, 2, 4));
  EXPECT_FALSE(world.FootprintContainsTile(big, 5, 3));
  Unit* small = MakeUnit(144, 144);
  EXPECT_TRUE(world.FootprintContainsTile(small, 3, 3));
  EXPECT_FALSE(world.FootprintContainsTile(small, 2, 3));
  delete big;
  delete small;
}

TEST_F(TileGridTest, CanOccupyTerrainByClassFlags) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool deepsea;
    const char* allowed;  // one letter per kind Land, Marsh, Water, Deep: y or n
  } cases[] = {
      {"airborne", ClassFlag::Airborne | ClassFlag::Ground, true, "yyyy"},
      {"ground", ClassFlag::Ground, false, "yynn"},
      {"hover (ground and surface)", ClassFlag::Ground | ClassFlag::Surface, true, "yyyy"},
      {"surface", ClassFlag::Surface, false, "nyyy"},
      {"deep-sea surface", ClassFlag::Surface, true, "nnny"},
      {"sub", ClassFlag::Sub, false, "nnyy"},
      {"deep-sea sub", ClassFlag::Sub, true, "nnny"},
      {"no domain", 0, false, "yyyy"},
  };
  const TerrainKind kinds[] = {TerrainKind::Land, TerrainKind::Marsh, TerrainKind::Water, TerrainKind::Deep};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit* unit = MakeUnit(0, 0, c.flags, c.deepsea ? ClassFlag2::Deepsea : 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Unit::CanOccupyTerrain(unit, kinds[k]), c.allowed[k] == 'y') << k;
    delete unit;
  }
}

TEST_F(TileGridTest, OccupancyWordsInTheVisibilityArray) {
  world.SetMapSize(8, 8, 48, 48);
  ASSERT_TRUE(world.pathGrid.InitPathGrid(8, 8));
  Player players[3];
  for (int i = 0; i < 3; ++i) players[i].Number = i + 1;
  PathGrid& grid = world.pathGrid;

  // A moving ground unit of the player of index 2 reads 0x1600 in the occupancy half; visible bits stay.
  Unit* tank = MakeUnit(96, 96, ClassFlag::Ground | ClassFlag::Mobile, 0, &players[2]);
  tank->Velocity = {1, 0};
  grid.VisibilityArray[grid.TileIndex(2, 2)] = 0x0013 | TileFlag::AirborneOccupied | TileFlag::Wall;
  world.MarkObjectTiles(tank, 2, 2);
  EXPECT_EQ(grid.VisibilityArray[grid.TileIndex(2, 2)], 0x1600 | 0x0013 | TileFlag::AirborneOccupied);

  // A waiting FindPath counts as moving; a wall sets the wall bit; an aircraft keeps the ground bit.
  Unit* wall = MakeUnit(0, 0, ClassFlag::Ground | ClassFlag::Wall, 0, &players[1]);
  wall->Width = 2;
  wall->Height = 2;
  world.MarkObjectTiles(wall, 0, 0);
  for (int32_t index : {0, 1, 8, 9}) EXPECT_EQ(grid.VisibilityArray[index], 0x2000 | 0x0400 | 0x0100) << index;
  Unit* plane = MakeUnit(0, 0, ClassFlag::Airborne, 0, nullptr);
  Order findPath;
  findPath.Kind = OrderFindPath;
  plane->Orders.Add(findPath);
  world.MarkObjectTiles(plane, 0, 0);
  EXPECT_EQ(grid.VisibilityArray[0], 0x0400 | 0x0800 | 0x1000);

  // Footprints are clipped to the map; an object without a domain marks nothing.
  Unit* edge = MakeUnit(0, 0, ClassFlag::Sub);
  edge->Width = 3;
  edge->Height = 3;
  world.MarkObjectTiles(edge, 7, 7);
  EXPECT_EQ(grid.VisibilityArray[grid.TileIndex(7, 7)], TileFlag::SubmergedOccupied);
  EXPECT_EQ(grid.VisibilityArray[grid.TileIndex(6, 6)], TileFlag::SubmergedOccupied);
  Unit* ghost = MakeUnit(0, 0);
  world.MarkObjectTiles(ghost, 5, 5);
  EXPECT_EQ(grid.VisibilityArray[grid.TileIndex(5, 5)], 0);

  // Collision circles mark the tiles whose centres lie within half a tile plus the radius.
  Unit* ship = MakeUnit(192, 192, ClassFlag::Surface);
  ship->Width = 2;
  ship->Height = 2;
  ship->CollisionRad = 30;
  ship->Spheres.Add({10, 192, 192});
  world.MarkObjectTiles(ship, 3, 3);
  EXPECT_EQ(grid.VisibilityArray[grid.TileIndex(4, 4)], TileFlag::GroundOccupied);
  EXPECT_EQ(grid.VisibilityArray[grid.TileIndex(3, 4)], 0);  // (144, 192) is 48 away, not below 34

  for (Unit* unit : {tank, wall, plane, edge, ghost, ship}) delete unit;
}

TEST_F(TileGridTest, OccupancyMarksInTheTileFlags) {
  world.SetMapSize(8, 8, 48, 48);
  ASSERT_TRUE(world.pathGrid.InitPathGrid(8, 8));
  PathGrid& grid = world.pathGrid;
  Player owner;
  owner.Number = 4;
  const uint32_t kept = TileFlag::GoalMark | 0x05u | WithTileTerrain(0, TerrainKind::Marsh);
  for (TileCell& cell : grid.TileCells) cell.flags = kept;

  Unit* gate = MakeUnit(96, 96, ClassFlag::Ground | ClassFlag::Wall | ClassFlag::Gate, 0, &owner);
  world.MarkObjectTileFlags(gate, 2, 2, 1, false);
  EXPECT_EQ(grid.TileCells[grid.TileIndex(2, 2)].flags, kept | 0x0400 | 0x0300 | 0x2000);
  // As a foreign gate it costs 400 more instead of being a wall.
  world.MarkObjectTileFlags(gate, 2, 2, 1, true);
  EXPECT_EQ(grid.TileCells[grid.TileIndex(2, 2)].flags, kept | 0x0400 | 0x0300 | TileFlag::ForeignGate);
  world.MarkObjectTileFlags(gate, 2, 2, 0, false);
  EXPECT_EQ(grid.TileCells[grid.TileIndex(2, 2)].flags, kept);

  // Several domains are each written; a mobile object moving faster than 0.1 gets the moving bit.
  Unit* hover = MakeUnit(0, 0, ClassFlag::Ground | ClassFlag::Sub | ClassFlag::Mobile, 0, nullptr);
  hover->Width = 2;
  hover->Height = 1;
  hover->Velocity = {0, -0.2f};
  world.MarkObjectTileFlags(hover, 7, 0, 1, false);
  EXPECT_EQ(grid.TileCells[grid.TileIndex(7, 0)].flags, kept | 0x0400 | 0x4000 | 0x1000);
  EXPECT_EQ(grid.TileCells[grid.TileIndex(6, 0)].flags, kept);  // footprint starts at the object tile
  hover->Velocity = {0.1f, 0.1f};
  world.MarkObjectTileFlags(hover, 7, 0, 1, false);
  EXPECT_EQ(grid.TileCells[grid.TileIndex(7, 0)].flags, kept | 0x0400 | 0x4000);
  // Off the map nothing happens.
  world.MarkObjectTileFlags(hover, -3, 20, 1, false);

  EXPECT_EQ(World::OccupancyOwnerBits(nullptr), 0u);
  EXPECT_EQ(World::OccupancyOwnerBits(hover), 0u);
  EXPECT_EQ(World::OccupancyOwnerBits(gate), 0x300u);
  delete gate;
  delete hover;
}

TEST_F(TileGridTest, DigestFollowsTheTileFlagsButNotTheSearchState) {
  world.SetMapSize(6, 6, 48, 48);
  ASSERT_TRUE(world.pathGrid.InitPathGrid(6, 6));
  const uint64_t empty = world.Digest();
  world.pathGrid.TileCells[3].flags |= TileFlag::SearchClosed;
  EXPECT_EQ(world.Digest(), empty);
  world.pathGrid.TileCells[3].flags |= WithTileTerrain(0, TerrainKind::Water);
  EXPECT_NE(world.Digest(), empty);
}

}  // namespace
