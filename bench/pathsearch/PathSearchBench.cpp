// The grid search on 200 x 200 maps with the fast open list (buckets by key, a heap for the largest keys; "heap"
// in the figures) and with the linear scan it stands for, and the per-frame request service with 200 ground units
// ordered across a map of lakes and rock fields at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/support/FigureReporter.h"
#include "engine/core/Random.h"
#include "game/shell/TimedPathBudget.h"
#include "game/world/ClassFlags.h"
#include "game/world/PathGrid.h"
#include "game/world/PathRequest.h"
#include "game/world/World.h"

namespace {

constexpr int32_t kMapTiles = 200;
constexpr int32_t kTileSize = 48;
constexpr int32_t kRequests = 200;

// One search: a map, the start and goal, the searching unit's size and domain.
struct SearchCase {
  std::vector<uint32_t> flags;
  int32_t startX = 0;
  int32_t startY = 0;
  int32_t goalX = kMapTiles - 1;
  int32_t goalY = kMapTiles - 1;
  int32_t size = 1;
};

uint32_t& At(SearchCase& c, int32_t x, int32_t y) { return c.flags[size_t(x + y * kMapTiles)]; }

SearchCase OpenField() {
  SearchCase c;
  c.flags.assign(size_t(kMapTiles * kMapTiles), 0);
  return c;
}

// Sprinkles wall pieces (passable at 1000 more) over that per-cent of the free tiles: each waits in the open
// list long after it was opened.
void SprinkleWalls(SearchCase& c, uint32_t seed, int32_t percent) {
  RandomStream random{seed};
  for (uint32_t& tile : c.flags) {
    if (tile == 0 && random.Range(0, 100) < percent) tile = TileFlag::Wall;
  }
}

// A map-sized maze: 8 x 8 rooms of 24 x 24 tiles behind rock, joined by doors of three tiles along a seeded
// spanning tree, so one winding way leads from corner to corner, and rubble (wall pieces) on a third of the
// floor. The search floods room after room while the rubble it passes waits in the open list.
SearchCase Serpentine() {
  constexpr int32_t kRoom = 25;
  constexpr int32_t kRooms = kMapTiles / kRoom;
  SearchCase c = OpenField();
  for (int32_t y = 0; y < kMapTiles; ++y) {
    for (int32_t x = 0; x < kMapTiles; ++x) {
      if (x % kRoom == kRoom - 1 || y % kRoom == kRoom - 1) At(c, x, y) = TileFlag::GroundOccupied;
    }
  }
  RandomStream random{5};
  std::vector<bool> joined(size_t(kRooms * kRooms), false);
  std::vector<int32_t> stack = {0};
  joined[0] = true;
  while (!stack.empty()) {
    const int32_t room = stack.back();
    const int32_t rx = room % kRooms;
    const int32_t ry = room / kRooms;
    int32_t next[4];
    int32_t count = 0;
    const int32_t dx[4] = {1, -1, 0, 0};
    const int32_t dy[4] = {0, 0, 1, -1};
    for (int32_t d = 0; d < 4; ++d) {
      const int32_t nx = rx + dx[d];
      const int32_t ny = ry + dy[d];
      if (nx >= 0 && ny >= 0 && nx < kRooms && ny < kRooms && !joined[size_t(nx + ny * kRooms)]) next[count++] = d;
    }
    if (count == 0) {
      stack.pop_back();
      continue;
    }
    const int32_t d = next[random.Range(0, count)];
    const int32_t nx = rx + dx[d];
    const int32_t ny = ry + dy[d];
    // The door: three tiles of the rock between the two rooms.
    for (int32_t i = kRoom / 2 - 2; i < kRoom / 2 + 1; ++i) {
      if (dx[d] != 0)
        At(c, std::max(rx, nx) * kRoom - 1, ry * kRoom + i) = 0;
      else
        At(c, rx * kRoom + i, std::max(ry, ny) * kRoom - 1) = 0;
    }
    joined[size_t(nx + ny * kRooms)] = true;
    stack.push_back(nx + ny * kRooms);
  }
  SprinkleWalls(c, 5, 33);
  c.startX = c.startY = 0;
  c.goalX = c.goalY = kMapTiles - 2;
  At(c, c.startX, c.startY) = At(c, c.goalX, c.goalY) = 0;
  return c;
}

// A goal walled in by rock on a field with wall pieces: every reachable tile is expanded.
SearchCase Unreachable() {
  SearchCase c = OpenField();
  SprinkleWalls(c, 9, 20);
  for (int32_t d = -1; d <= 1; ++d) {
    At(c, 150 + d, 149) = At(c, 150 + d, 151) = At(c, 149, 150 + d) = At(c, 151, 150 + d) = TileFlag::GroundOccupied;
  }
  At(c, 0, 0) = At(c, 150, 150) = 0;
  c.goalX = 150;
  c.goalY = 150;
  return c;
}

// Scattered rocks that a 3 x 3 unit must keep its distance from.
SearchCase BigUnit() {
  SearchCase c = OpenField();
  RandomStream random{77};
  for (int32_t i = 0; i < 1500; ++i)
    At(c, random.Range(0, kMapTiles), random.Range(0, kMapTiles)) = TileFlag::GroundOccupied;
  At(c, 0, 0) = At(c, 1, 1) = At(c, kMapTiles - 1, kMapTiles - 1) = At(c, kMapTiles - 2, kMapTiles - 2) = 0;
  c.startX = c.startY = 1;
  c.goalX = c.goalY = kMapTiles - 2;
  c.size = 3;
  return c;
}

// A third of the tiles are walls, passable at 1000 more.
SearchCase ManyWalls() {
  SearchCase c = OpenField();
  RandomStream random{91};
  for (uint32_t& tile : c.flags) {
    if (random.Range(0, 3) == 0) tile = TileFlag::Wall;
  }
  return c;
}

const std::map<std::string, SearchCase>& Cases() {
  static const std::map<std::string, SearchCase> cases = {{"open", OpenField()},
                                                          {"maze", Serpentine()},
                                                          {"unreachable", Unreachable()},
                                                          {"big", BigUnit()},
                                                          {"walls", ManyWalls()}};
  return cases;
}

void Load(PathGrid& grid, const SearchCase& c) {
  grid.InitPathGrid(kMapTiles, kMapTiles);
  for (int32_t i = 0; i < kMapTiles * kMapTiles; ++i) grid.TileCells[i].flags = c.flags[size_t(i)];
}

int32_t Run(PathGrid& grid, const SearchCase& c) {
  grid.StartGridSearch(c.startX, c.startY);
  grid.params.goalX = c.goalX;
  grid.params.goalY = c.goalY;
  grid.params.clearanceLow = (c.size + 1) / 2 - 1;
  grid.params.clearanceHigh = c.size - grid.params.clearanceLow;
  grid.params.Ground = true;
  return grid.FindGridPath(-1);
}

// Tiles each heap search expands, by map.
std::map<std::string, int32_t> heapExpansions;

void BM_Search(benchmark::State& state, const std::string& name, bool linearScan) {
  const SearchCase& c = Cases().at(name);
  PathGrid grid;
  Load(grid, c);
  grid.linearScan = linearScan;
  for (auto _ : state) benchmark::DoNotOptimize(Run(grid, c));
  state.counters["expanded"] = grid.expansions;
  if (!linearScan) heapExpansions[name] = grid.expansions;
}

// Whether heap and scan give the same result, expansion order and path on every map.
bool SamePaths() {
  for (const auto& [name, c] : Cases()) {
    PathGrid heap;
    PathGrid scan;
    scan.linearScan = true;
    Load(heap, c);
    Load(scan, c);
    Array<int32_t> heapOrder;
    Array<int32_t> scanOrder;
    heap.expansionLog = &heapOrder;
    scan.expansionLog = &scanOrder;
    const int32_t heapResult = Run(heap, c);
    const int32_t scanResult = Run(scan, c);
    Array<Point> heapPath;
    Array<Point> scanPath;
    heapPath.SetGrowBy(64);
    scanPath.SetGrowBy(64);
    heap.CollectGridPath(c.startX, c.startY, c.goalX, c.goalY, heapPath);
    scan.CollectGridPath(c.startX, c.startY, c.goalX, c.goalY, scanPath);
    if (heapResult != scanResult || !(heapOrder == scanOrder) || !(heapPath == scanPath)) {
      std::printf("%s: heap and scan differ\n", name.c_str());
      return false;
    }
  }
  return true;
}

// 200 ground units on the left ordered at once to points on the right, across seeded lakes and rock fields;
// frames are counted until the queue is empty, each frame served under the real 0.05 s budget.
struct RequestWorld {
  World world;
  std::vector<Unit*> units;

  RequestWorld() {
    world.pools.Size(60);
    world.SetMapSize(kMapTiles, kMapTiles, kTileSize, kTileSize);
    world.pathGrid.InitPathGrid(kMapTiles, kMapTiles);
    RandomStream random{2026};
    PathGrid& grid = world.pathGrid;
    for (int32_t lake = 0; lake < 40; ++lake) {
      const int32_t cx = 20 + random.Range(0, kMapTiles - 40);
      const int32_t cy = random.Range(0, kMapTiles);
      const int32_t r = 3 + random.Range(0, 9);
      for (int32_t y = cy - r; y <= cy + r; ++y) {
        for (int32_t x = cx - r; x <= cx + r; ++x) {
          if (!grid.InGrid(x, y) || (x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
          grid.TileCells[grid.TileIndex(x, y)].flags = WithTileTerrain(0, TerrainKind::Water);
        }
      }
    }
    for (int32_t field = 0; field < 30; ++field) {
      const int32_t cx = 20 + random.Range(0, kMapTiles - 40);
      const int32_t cy = random.Range(0, kMapTiles);
      for (int32_t rock = 0; rock < 25; ++rock) {
        const int32_t x = cx + random.Range(-6, 7);
        const int32_t y = cy + random.Range(-6, 7);
        if (grid.InGrid(x, y)) grid.TileCells[grid.TileIndex(x, y)].flags |= TileFlag::GroundOccupied;
      }
    }
    grid.CopyTilesToVisibility();
    for (int32_t i = 0; i < kRequests; ++i) {
      Unit* unit = new Unit();
      unit->ClassFlags |= ClassFlag::Ground | ClassFlag::Mobile;
      unit->Pos = {float((1 + i % 10) * kTileSize), float(((i * 7) % kMapTiles) * kTileSize)};
      units.push_back(unit);
    }
  }
  ~RequestWorld() {
    world.ResetWorld();
    for (Unit* unit : units) delete unit;
  }

  void QueueAll() {
    PathRequest** link = &world.paths.pathRequests;
    for (size_t i = 0; i < units.size(); ++i) {
      units[i]->Orders.Clear();
      auto* request = new PathRequest();
      request->unit = units[i];
      request->order.Kind = OrderFindPath;
      request->order.X = float((kMapTiles - 2 - int32_t(i % 7)) * kTileSize);
      request->order.Y = float(((i * 13 + 5) % kMapTiles) * kTileSize);
      *link = request;
      link = &request->next;
      units[i]->PathState = 3;
    }
  }

  int32_t ServeAll() {
    QueueAll();
    int32_t frames = 0;
    while (world.paths.pathRequests) {
      world.paths.ResetPathCounters();
      TimedPathBudget budget(kPathSecondsPerFrame);
      world.paths.ServePathRequests(budget);
      ++frames;
    }
    return frames;
  }
};

RequestWorld& Requests() {
  static RequestWorld requests;
  return requests;
}

int32_t lastFrames = 0;

void BM_ServePathRequests(benchmark::State& state) {
  for (auto _ : state) lastFrames = Requests().ServeAll();
  state.counters["frames"] = lastFrames;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const char* names[] = {"open", "maze", "unreachable", "big", "walls"};
  for (const char* name : names) {
    const std::string key = name;
    benchmark::RegisterBenchmark(("BM_HeapSearch/" + key).c_str(), BM_Search, key, false)->MinTime(0.2);
    benchmark::RegisterBenchmark(("BM_ScanSearch/" + key).c_str(), BM_Search, key, true)->MinTime(0.2);
  }
  benchmark::RegisterBenchmark("BM_ServePathRequests", BM_ServePathRequests)->Iterations(3);
  benchsupport::FigureReporter reporter(benchsupport::FigureReporter::Clock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool same = SamePaths();
  std::printf("identical paths: %s\n", same ? "yes" : "no");
  for (const char* name : names) {
    const double heap = reporter.Seconds(std::string("BM_HeapSearch/") + name);
    const double scan = reporter.Seconds(std::string("BM_ScanSearch/") + name);
    std::printf("heap search %s: %.3f ms\n", name, heap * 1e3);
    std::printf("scan search %s: %.3f ms\n", name, scan * 1e3);
  }
  for (const char* name : {"maze", "unreachable"}) {
    const double heap = reporter.Seconds(std::string("BM_HeapSearch/") + name);
    const double scan = reporter.Seconds(std::string("BM_ScanSearch/") + name);
    std::printf("heap speed-up %s: %.1f x\n", name, heap > 0 ? scan / heap : 0.0);
  }
  // The expansion budget that matches the 0.05 s path budget of a frame, from the heap searches on every map.
  double searchSeconds = 0;
  double expanded = 0;
  for (const char* name : names) {
    searchSeconds += reporter.Seconds(std::string("BM_HeapSearch/") + name);
    expanded += heapExpansions[name];
  }
  std::printf("path expansions per 0.05 s: %.0f expansions\n",
              searchSeconds > 0 ? 0.05 * expanded / searchSeconds : 0.0);
  std::printf("frames for 200 path requests: %d frames\n", lastFrames);
  benchmark::Shutdown();
  return reporter.ExitCode();
}
