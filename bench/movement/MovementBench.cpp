// One world frame of the movement passes on a 200 x 200 map: 1 000 units of four players driving their Move
// orders among 4 000 trees, with the shares of the tile-ahead test and the visibility pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/support/FigureReporter.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Random.h"
#include "game/world/PathBudget.h"
#include "game/world/World.h"
#include "tests/game/world/WorldPlayers.h"

namespace {

constexpr int32_t kMapTiles = 200;
constexpr int32_t kTileSize = 48;
constexpr int32_t kUnits = 1000;
constexpr int32_t kTrees = 4000;
constexpr float kFrameStep = 1.0f / 22.0f;

// One world for every benchmark of the program, filled once.
struct BenchWorld {
  World world;
  RandomStream random{4321};
  Array<Unit*> units;

  BenchWorld() {
    InitTrigTables();
    world.pools.Size(4000);
    world.SetMapSize(kMapTiles, kMapTiles, kTileSize, kTileSize);
    world.pathGrid.InitPathGrid(kMapTiles, kMapTiles);
    for (int32_t i = 0; i < 4; ++i) worldtest::AddPlayer(world);
    for (int32_t i = 0; i < kTrees; ++i) {
      Unit* tree = new Unit();
      tree->ClassFlags |= ClassFlag::Ground;
      tree->ClassFlags2 |= ClassFlag2::Tree;
      tree->CollisionRad = 16;
      tree->Pos = {Coordinate(), Coordinate()};
      world.objects.Add(tree);
    }
    world.SortObjectList();
    world.objectListChanged = 1;
    for (int32_t i = 0; i < kUnits; ++i) {
      Unit* unit = new Unit();
      unit->ClassFlags |= ClassFlag::Unit | ClassFlag::Mobile | ClassFlag::Commandable | ClassFlag::Built |
                          ClassFlag::Ground | ClassFlag::Gun;
      unit->Owner = world.players[i % 4];
      unit->Speed = 48;
      unit->CollisionRad = 14;
      unit->ViewRad = 5 * kTileSize;
      unit->Pos = {Coordinate(), Coordinate()};
      world.AddObject(unit);
      units.Add(unit);
    }
    world.UpdateObjectList();
    GiveOrders();
    // A few frames so that every unit is under way and the tiles carry their marks.
    for (int32_t i = 0; i < 30; ++i) Frame();
  }
  ~BenchWorld() { world.ResetWorld(); }

  float Coordinate() { return static_cast<float>(random.Range(kTileSize, (kMapTiles - 2) * kTileSize)); }

  // A far Move for every unit that has none left, so the units keep driving.
  void GiveOrders() {
    for (Unit* unit : units) {
      if (unit->Orders.Count() > 0) continue;
      unit->InsertOrder(1, OrderMove, 0, Vector2D(Coordinate(), Coordinate()), nullptr, -1, 0);
    }
  }

  // One world step, its paths served by the repeatable budget.
  void Frame() {
    ExpansionBudget budget(PathRequests::kPathExpansionsPerFrame);
    world.Step(kFrameStep, false, budget);
  }
};

BenchWorld& Fixture() {
  static BenchWorld fixture;
  return fixture;
}

void BM_MovementFrame(benchmark::State& state) {
  BenchWorld& bench = Fixture();
  int32_t frames = 0;
  for (auto _ : state) {
    bench.Frame();
    if (++frames % 200 == 0) {
      state.PauseTiming();
      bench.GiveOrders();
      state.ResumeTiming();
    }
  }
}

// The tile-ahead test of every unit once, as the moving units make it each frame.
void BM_CheckTileAheadAll(benchmark::State& state) {
  BenchWorld& bench = Fixture();
  World& world = bench.world;
  for (auto _ : state) {
    for (Unit* unit : bench.units) {
      int32_t column = 0;
      int32_t row = 0;
      world.PointToTile(unit->Pos + unit->Velocity * (kTileSize / 48.0f), column, row);
      world.ClampTile(column, row);
      benchmark::DoNotOptimize(world.CheckTileAhead(unit, column, row));
    }
  }
}

// One visibility pass (it runs once per 0.1 s of game time).
void BM_UpdateVisibilityPass(benchmark::State& state) {
  BenchWorld& bench = Fixture();
  for (auto _ : state) bench.world.visibility.UpdateVisibility(0.1f);
}

}  // namespace

BENCHMARK(BM_CheckTileAheadAll)->MinTime(0.2);
BENCHMARK(BM_UpdateVisibilityPass)->MinTime(0.2);
BENCHMARK(BM_MovementFrame)->MinTime(1.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double frame = reporter.Seconds("BM_MovementFrame");
  const double ahead = reporter.Seconds("BM_CheckTileAheadAll");
  const double visibility = reporter.Seconds("BM_UpdateVisibilityPass");
  // A pass runs on every frame that completes 0.1 s of game time: 1 frame in 2.2 at 22 frames a second.
  const double visibilityPerFrame = visibility * (kFrameStep / 0.1);
  std::printf("CheckTileAhead 1000 units: %.3f ms\n", ahead * 1e3);
  std::printf("UpdateVisibility pass: %.3f ms\n", visibility * 1e3);
  std::printf("CheckTileAhead share: %.1f %%\n", frame > 0 ? 100.0 * ahead / frame : 0.0);
  std::printf("UpdateVisibility share: %.1f %%\n", frame > 0 ? 100.0 * visibilityPerFrame / frame : 0.0);
  std::printf("movement frame 1000 units: %.3f ms\n", frame * 1e3);
  benchmark::Shutdown();
  return reporter.ExitCode();
}
