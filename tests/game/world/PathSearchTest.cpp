// The grid search: ASCII maps as a table of cases, the limit, tie order, nearest closed tile, and the bucket and
// heap open list against the linear scan it stands for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/world/PathGrid.h"

namespace {

// Map letters: '.' land, 'm' marsh, '~' water, 'd' deep water, '#' land with a ground occupant, 'x' water with
// a ground occupant, 'u' water with a submerged occupant, 'W' wall (passable at 1000), 'G' a foreign gate
// (passable at 400), 'o' occupied under the searching unit's own mark, 'v' occupied by a moving unit, 'g'
// occupied in the goal area; 'S' start and 'E' goal are land, 's' and 'e' water.
struct MapSpot {
  int32_t startX = -1;
  int32_t startY = -1;
  int32_t goalX = -1;
  int32_t goalY = -1;
};

MapSpot LoadMap(PathGrid& grid, const std::vector<std::string>& rows) {
  const int32_t height = static_cast<int32_t>(rows.size());
  const int32_t width = static_cast<int32_t>(rows[0].size());
  EXPECT_TRUE(grid.InitPathGrid(width, height));
  MapSpot spot;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t flags = 0;
      switch (rows[size_t(y)][size_t(x)]) {
        case 'm':
          flags = WithTileTerrain(0, TerrainKind::Marsh);
          break;
        case '~':
          flags = WithTileTerrain(0, TerrainKind::Water);
          break;
        case 'd':
          flags = WithTileTerrain(0, TerrainKind::Deep);
          break;
        case '#':
          flags = TileFlag::GroundOccupied;
          break;
        case 'x':
          flags = WithTileTerrain(TileFlag::GroundOccupied, TerrainKind::Water);
          break;
        case 'u':
          flags = WithTileTerrain(TileFlag::SubmergedOccupied, TerrainKind::Water);
          break;
        case 'W':
          flags = TileFlag::Wall;
          break;
        case 'G':
          flags = TileFlag::ForeignGate;
          break;
        case 'o':
          flags = TileFlag::GroundOccupied | TileFlag::OwnMark;
          break;
        case 'v':
          flags = TileFlag::GroundOccupied | TileFlag::Moving;
          break;
        case 'g':
          flags = TileFlag::GroundOccupied | TileFlag::GoalMark;
          break;
        case 'S':
          spot.startX = x;
          spot.startY = y;
          break;
        case 'E':
          spot.goalX = x;
          spot.goalY = y;
          break;
        case 's':
          spot.startX = x;
          spot.startY = y;
          flags = WithTileTerrain(0, TerrainKind::Water);
          break;
        case 'e':
          spot.goalX = x;
          spot.goalY = y;
          flags = WithTileTerrain(0, TerrainKind::Water);
          break;
        default:
          break;
      }
      grid.TileCells[grid.TileIndex(x, y)].flags = flags;
    }
  }
  return spot;
}

enum Domain { kGround, kSurface, kSub, kAir };

void SetDomain(GridSearchParams& params, Domain domain) {
  params.Ground = domain == kGround;
  params.Surface = domain == kSurface;
  params.Sub = domain == kSub;
  params.Deepsea = false;
}

// Runs the search as ComputePath does (start, then the parameters); the expansion order is logged.
int32_t Search(PathGrid& grid, const MapSpot& spot, Domain domain, int32_t size, int32_t limit,
               Array<int32_t>& expanded) {
  grid.expansionLog = &expanded;
  grid.StartGridSearch(spot.startX, spot.startY);
  grid.params.goalX = spot.goalX;
  grid.params.goalY = spot.goalY;
  grid.params.clearanceLow = (size + 1) / 2 - 1;
  grid.params.clearanceHigh = size - grid.params.clearanceLow;
  SetDomain(grid.params, domain);
  const int32_t result = grid.FindGridPath(limit);
  grid.expansionLog = nullptr;
  return result;
}

std::vector<std::pair<int32_t, int32_t>> PathOf(const PathGrid& grid, const MapSpot& spot) {
  Array<Point> list;
  list.SetGrowBy(64);
  grid.CollectGridPath(spot.startX, spot.startY, spot.goalX, spot.goalY, list);
  std::vector<std::pair<int32_t, int32_t>> path;
  for (const Point& p : list) path.emplace_back(p.x, p.y);
  return path;
}

TEST(PathSearchTest, AsciiMaps) {
  struct Case {
    const char* name;
    std::vector<std::string> map;
    Domain domain;
    int32_t size;
    int32_t result;
    int32_t goalCost;                               // -1: not checked
    std::vector<std::pair<int32_t, int32_t>> path;  // goal end first; empty: not checked
  } cases[] = {
      {"straight run", {"S..E"}, kGround, 1, 1, 30, {{3, 0}, {2, 0}, {1, 0}}},
      {"diagonal between two blocked tiles", {"S#", "#E"}, kGround, 1, 1, 14, {{1, 1}}},
      {"enclosed goal", {"S....", ".###.", ".#E#.", ".###.", "....."}, kGround, 1, 2, -1, {}},
      {"own, moving and goal-area tiles never block; the path ends in the goal area",
       {"SovgE"},
       kGround,
       1,
       1,
       40,
       {{3, 0}, {2, 0}, {1, 0}}},
      {"a wall costs 1000 more", {"SWE", "###"}, kGround, 1, 1, 1020, {}},
      {"a detour beats a wall", {"SWE", "..."}, kGround, 1, 1, 28, {}},
      {"a foreign gate costs 400 more", {"SGE"}, kGround, 1, 1, 420, {}},
      {"ground units stay off water", {"S~E"}, kGround, 1, 2, -1, {}},
      {"marsh is ground", {"SmE"}, kGround, 1, 1, 20, {}},
      {"a submarine ignores ground occupants", {"sxue"}, kSub, 1, 1, 30, {}},
      {"a ship is stopped by one", {"sxe"}, kSurface, 1, 2, -1, {}},
      {"a ship passes a submarine", {"sue"}, kSurface, 1, 1, 20, {}},
      {"an aircraft enters every tile", {"S#~W"}, kAir, 1, 2, -1, {}},
      {"a 3 x 3 unit does not fit a corridor one tile wide",
       {"...S...", ".......", "###.###", ".......", "...E..."},
       kGround,
       3,
       2,
       -1,
       {}},
      {"a 2 x 2 unit makes no clearance test",
       {"...S...", ".......", "###.###", ".......", "...E..."},
       kGround,
       2,
       1,
       40,
       {}},
      {"a path across 40 walls overflows no 16-bit cost",
       {"S" + std::string(40, 'W') + "E"},
       kGround,
       1,
       1,
       41 * 10 + 40 * 1000,
       {}},
      {"a path across 70 walls has keys above every bucket",
       {"S" + std::string(70, 'W') + "E"},
       kGround,
       1,
       1,
       71 * 10 + 70 * 1000,
       {}},
  };
  // The maps ringed by rock, so their tiles lie inside the grid and take the inner path; all on one grid, so each
  // search starts on what the one before left.
  PathGrid ringed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.size == 1 && c.domain != kAir) {
      SCOPED_TRACE("ringed by rock");
      std::vector<std::string> map;
      map.emplace_back(c.map[0].size() + 2, '#');
      for (const std::string& row : c.map) map.push_back("#" + row + "#");
      map.push_back(map[0]);
      MapSpot spot = LoadMap(ringed, map);
      if (spot.goalX < 0) {
        spot.goalX = spot.startX;
        spot.goalY = spot.startY;
      }
      Array<int32_t> expanded;
      EXPECT_EQ(Search(ringed, spot, c.domain, c.size, -1, expanded), c.result);
      if (c.result == 1 && c.goalCost >= 0) {
        EXPECT_EQ(ringed.TileCells[ringed.TileIndex(spot.goalX, spot.goalY)].cost, c.goalCost);
      }
      if (!c.path.empty()) {
        std::vector<std::pair<int32_t, int32_t>> path = c.path;
        for (auto& [x, y] : path) {
          ++x;
          ++y;
        }
        EXPECT_EQ(PathOf(ringed, spot), path);
      }
    }
    for (bool scan : {false, true}) {
      PathGrid grid;
      grid.linearScan = scan;
      MapSpot spot = LoadMap(grid, c.map);
      if (spot.goalX < 0) {
        spot.goalX = spot.startX;
        spot.goalY = spot.startY;
      }
      if (c.domain == kAir) spot.goalX = spot.goalY = 50;  // off the grid: every tile gets expanded
      Array<int32_t> expanded;
      EXPECT_EQ(Search(grid, spot, c.domain, c.size, -1, expanded), c.result);
      if (c.result == 1 && c.goalCost >= 0) {
        EXPECT_EQ(grid.TileCells[grid.TileIndex(spot.goalX, spot.goalY)].cost, c.goalCost);
      }
      if (!c.path.empty()) {
        EXPECT_EQ(PathOf(grid, spot), c.path);
      }
      if (c.domain == kAir) {
        EXPECT_EQ(expanded.Count(), 4);
      }
    }
  }
}

TEST(PathSearchTest, StartOnTheGoalEndsAtTheFirstExpansion) {
  PathGrid grid;
  MapSpot spot = LoadMap(grid, {"...", ".S.", "..."});
  spot.goalX = spot.startX;
  spot.goalY = spot.startY;
  Array<int32_t> expanded;
  EXPECT_EQ(Search(grid, spot, kGround, 1, -1, expanded), 1);
  EXPECT_EQ(expanded.Count(), 1);
  EXPECT_TRUE(PathOf(grid, spot).empty());
}

TEST(PathSearchTest, EnclosedGoalExpandsEverythingReachableAndFindsTheNearestClosedTile) {
  PathGrid grid;
  const MapSpot spot = LoadMap(grid, {"S....", ".###.", ".#E#.", ".###.", "....."});
  Array<int32_t> expanded;
  EXPECT_EQ(Search(grid, spot, kGround, 1, -1, expanded), 2);
  EXPECT_EQ(expanded.Count(), 16);
  int32_t x = -7;
  int32_t y = -7;
  grid.FindNearestClosedTile(spot.goalX, spot.goalY, x, y);
  // Four tiles lie two steps away; the first in index order wins.
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 0);
  int32_t scanX = -7;
  int32_t scanY = -7;
  grid.FindNearestClosedTileByScan(spot.goalX, spot.goalY, scanX, scanY);
  EXPECT_EQ(scanX, 2);
  EXPECT_EQ(scanY, 0);
}

TEST(PathSearchTest, LimitStopsTheSearch) {
  PathGrid grid;
  const MapSpot spot = LoadMap(grid, {"S.........", "..........", ".........E"});
  Array<int32_t> expanded;
  EXPECT_EQ(Search(grid, spot, kGround, 1, 0, expanded), 3);
  EXPECT_EQ(expanded.Count(), 0);
  EXPECT_EQ(Search(grid, spot, kGround, 1, 4, expanded), 3);
  EXPECT_EQ(expanded.Count(), 4);
  EXPECT_EQ(grid.expansions, 4);
  // A search cut off may go on where it stopped.
  EXPECT_EQ(grid.FindGridPath(-1), 1);
}

TEST(PathSearchTest, EqualKeysExpandInTheOrderTheyWereOpened) {
  PathGrid grid;
  MapSpot spot = LoadMap(grid, {".S."});
  // A goal straight below, off the grid: right and left get the same key, and right was opened first.
  spot.goalX = 1;
  spot.goalY = 5;
  for (bool scan : {false, true}) {
    grid.linearScan = scan;
    Array<int32_t> expanded;
    EXPECT_EQ(Search(grid, spot, kGround, 1, -1, expanded), 2);
    ASSERT_EQ(expanded.Count(), 3);
    EXPECT_EQ(expanded[1], 2);
    EXPECT_EQ(expanded[2], 0);
  }
}

TEST(PathSearchTest, AnOpenTileReachedMoreCheaplyTakesTheNewParent) {
  PathGrid grid;
  MapSpot spot = LoadMap(grid, {"S.."});
  grid.StartGridSearch(0, 0);
  grid.params.goalX = 2;
  grid.params.goalY = 0;
  grid.params.Ground = true;
  ASSERT_EQ(grid.FindGridPath(0), 3);  // the rules are taken up; nothing expanded
  TileCell& middle = grid.TileCells[1];
  EXPECT_TRUE(grid.OpenNeighbourTile(0, 1, 1, 0, 50, false));
  EXPECT_EQ(middle.cost, 50);
  EXPECT_EQ(middle.total, 60);
  // A closed tile of cost 5 offers it at 15: parent, cost and total change.
  grid.TileCells[2].cost = 5;
  grid.TileCells[2].flags |= TileFlag::SearchClosed;
  EXPECT_TRUE(grid.OpenNeighbourTile(2, 1, 1, 0, 10, false));
  EXPECT_EQ(middle.parent, 2);
  EXPECT_EQ(middle.cost, 15);
  EXPECT_EQ(middle.total, 25);
  // A dearer offer changes nothing and is still accepted; a closed tile is refused unless only checked.
  EXPECT_TRUE(grid.OpenNeighbourTile(0, 1, 1, 0, 60, false));
  EXPECT_EQ(middle.parent, 2);
  EXPECT_FALSE(grid.OpenNeighbourTile(1, 2, 2, 0, 10, false));
  EXPECT_TRUE(grid.OpenNeighbourTile(1, 2, 2, 0, 10, true));
  EXPECT_EQ(grid.TileCells[2].cost, 5);
  // The start's entry comes out first, then the middle tile's with the key it was opened with.
  EXPECT_EQ(grid.PopBestOpenTile(), 0);
  EXPECT_EQ(grid.PopBestOpenTile(), 1);
  EXPECT_EQ(grid.PopBestOpenTile(), -1);
  (void)spot;
}

TEST(PathSearchTest, OffGridStartFindsNothingAndLeavesNoOldSearchBehind) {
  PathGrid grid;
  MapSpot spot = LoadMap(grid, {"S..E"});
  Array<int32_t> expanded;
  EXPECT_EQ(Search(grid, spot, kGround, 1, -1, expanded), 1);
  spot.startX = -1;
  expanded.Clear();
  EXPECT_EQ(Search(grid, spot, kGround, 1, -1, expanded), 2);
  EXPECT_EQ(expanded.Count(), 0);
  for (const TileCell& cell : grid.TileCells) EXPECT_EQ(cell.flags & TileFlag::SearchMask, 0u);
  int32_t x = 9;
  int32_t y = 9;
  grid.FindNearestClosedTile(3, 0, x, y);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 9);
}

// Seeded random maps: terrain, occupants, walls and gates, a random start and goal, every domain and size. The
// fast search runs three ways: as it is; with buckets for keys below 300 only, so that most walls' keys wait in
// the heap beside the buckets; and judging neighbours one at a time. Each grid searches twice, so the second
// search starts on what the first left open.
TEST(PathSearchTest, TheFastOpenListExpandsInTheSameOrderAsTheLinearScan) {
  RandomStream random;
  random.Seed(2026);
  for (int32_t round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const int32_t width = 20 + random.Range(0, 40);
    const int32_t height = 20 + random.Range(0, 40);
    PathGrid fast;
    PathGrid mixed;
    PathGrid plain;
    PathGrid scan;
    mixed.bucketKeys = 300;
    plain.plainNeighbourTest = true;
    scan.linearScan = true;
    for (PathGrid* grid : {&fast, &mixed, &plain, &scan}) ASSERT_TRUE(grid->InitPathGrid(width, height));
    for (int32_t i = 0; i < width * height; ++i) {
      uint32_t flags = WithTileTerrain(0, static_cast<TerrainKind>(random.Range(0, 10) < 7 ? 0 : random.Range(1, 4)));
      const int32_t roll = random.Range(0, 100);
      if (roll < 20)
        flags |= TileFlag::GroundOccupied;
      else if (roll < 26)
        flags |= TileFlag::Wall;
      else if (roll < 30)
        flags |= TileFlag::ForeignGate;
      else if (roll < 33)
        flags |= TileFlag::SubmergedOccupied;
      for (PathGrid* grid : {&fast, &mixed, &plain, &scan}) grid->TileCells[i].flags = flags;
    }
    for (int32_t search = 0; search < 2; ++search) {
      MapSpot spot;
      spot.startX = random.Range(0, width);
      spot.startY = random.Range(0, height);
      spot.goalX = random.Range(0, width);
      spot.goalY = random.Range(0, height);
      const Domain domain = static_cast<Domain>(random.Range(0, 4));
      const int32_t size = 1 + random.Range(0, 3);
      Array<int32_t> scanOrder;
      const int32_t scanResult = Search(scan, spot, domain, size, -1, scanOrder);
      int32_t sx = -1, sy = -1;
      scan.FindNearestClosedTileByScan(spot.goalX, spot.goalY, sx, sy);
      for (PathGrid* grid : {&fast, &mixed, &plain}) {
        Array<int32_t> order;
        EXPECT_EQ(Search(*grid, spot, domain, size, -1, order), scanResult);
        EXPECT_TRUE(order == scanOrder);
        EXPECT_EQ(PathOf(*grid, spot), PathOf(scan, spot));
        int32_t x = -1, y = -1;
        grid->FindNearestClosedTile(spot.goalX, spot.goalY, x, y);
        EXPECT_EQ(x, sx);
        EXPECT_EQ(y, sy);
      }
    }
  }
}

}  // namespace
