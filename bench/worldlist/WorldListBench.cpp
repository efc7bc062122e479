// The world's per-frame object pass and its neighbourhood query on a full 200 x 200 map: 20 000 objects, 15 000
// of them trees, with ten objects removed every frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/support/FigureReporter.h"
#include "engine/core/Random.h"
#include "game/world/ObjectPools.h"
#include "game/world/World.h"

namespace {

constexpr int32_t kMapTiles = 200;
constexpr int32_t kTileSize = 48;
constexpr int32_t kObjects = 20000;
constexpr int32_t kTrees = 15000;
constexpr int32_t kRemovalsPerFrame = 10;
constexpr float kNearRadius = 4.0f * kTileSize;

// One world for every benchmark of the program, filled once.
struct BenchWorld {
  World world;
  RandomStream random{1234};
  Player players[4];

  BenchWorld() {
    // 5 x 4100 Unit slots hold the world and the objects that replace the removed ones.
    world.pools.Size(4100);
    world.SetMapSize(kMapTiles, kMapTiles, kTileSize, kTileSize);
    for (Player& player : players) world.players.Add(&player);
    for (int32_t i = 0; i < kTrees; ++i) {
      Unit* tree = Make();
      tree->ClassFlags2 |= ClassFlag2::Tree;
      tree->CollisionRad = 20;
      // Trees are added directly and sorted once, as world creation does.
      world.objects.Add(tree);
    }
    world.SortObjectList();
    world.objectListChanged = 1;
    for (int32_t i = kTrees; i < kObjects; ++i) AddUnit();
    world.UpdateObjectList();
  }
  ~BenchWorld() {
    world.DeleteAllObjects();
    world.players.Clear();
  }

  float Coordinate() { return static_cast<float>(random.Range(0, (kMapTiles - 1) * kTileSize - 1)); }

  Unit* Make() {
    Unit* unit = new Unit();
    unit->Pos = {Coordinate(), Coordinate()};
    return unit;
  }

  // A mobile unit of a random player that targets another one, as units in battle do.
  void AddUnit() {
    Unit* unit = Make();
    unit->ClassFlags |= ClassFlag::Mobile | ClassFlag::Gun;
    unit->Owner = &players[random.Range(0, 4)];
    unit->CollisionRad = 24;
    const int32_t count = world.objects.Count();
    if (count > kTrees) unit->Target = world.objects[kTrees + random.Range(0, count - kTrees)];
    world.AddObject(unit);
  }

  // Flags ten units for removal and adds ten in their place, so the world keeps its size.
  void PrepareFrame() {
    for (int32_t i = 0; i < kRemovalsPerFrame; ++i) {
      Unit* unit = world.playerObjects[random.Range(0, world.playerObjects.Count())];
      unit->ClassFlags2 |= ClassFlag2::Remove;
    }
    for (int32_t i = 0; i < kRemovalsPerFrame; ++i) AddUnit();
  }
};

BenchWorld& Fixture() {
  static BenchWorld fixture;
  return fixture;
}

void BM_UpdateObjectList(benchmark::State& state) {
  BenchWorld& bench = Fixture();
  for (auto _ : state) {
    state.PauseTiming();
    bench.PrepareFrame();
    state.ResumeTiming();
    bench.world.UpdateObjectList();
  }
  state.counters["deleted"] = bench.world.objectsDeleted;
}

void BM_CollectObjectsNearPoint(benchmark::State& state) {
  BenchWorld& bench = Fixture();
  Array<Unit*> out;
  out.SetGrowBy(128);
  RandomStream points(99);
  for (auto _ : state) {
    out.Clear();
    const Vector2D point{static_cast<float>(points.Range(0, 9500)), static_cast<float>(points.Range(0, 9500))};
    bench.world.spatial.CollectObjectsNearPoint(point, kNearRadius, out);
    benchmark::DoNotOptimize(out.Data());
  }
}

// The same question answered by a walk over every object, for comparison.
void BM_ScanObjectsNearPoint(benchmark::State& state) {
  BenchWorld& bench = Fixture();
  Array<Unit*> out;
  out.SetGrowBy(128);
  RandomStream points(99);
  for (auto _ : state) {
    out.Clear();
    const Vector2D point{static_cast<float>(points.Range(0, 9500)), static_cast<float>(points.Range(0, 9500))};
    for (Unit* object : bench.world.objects) {
      if (point.DistanceSquared(object->Pos) <= kNearRadius * kNearRadius) out.Add(object);
    }
    benchmark::DoNotOptimize(out.Data());
  }
}

}  // namespace

BENCHMARK(BM_CollectObjectsNearPoint)->MinTime(0.2);
BENCHMARK(BM_ScanObjectsNearPoint)->MinTime(0.2);
BENCHMARK(BM_UpdateObjectList)->MinTime(0.5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double collect = reporter.Seconds("BM_CollectObjectsNearPoint");
  const double scan = reporter.Seconds("BM_ScanObjectsNearPoint");
  const double update = reporter.Seconds("BM_UpdateObjectList");
  std::printf("CollectObjectsNearPoint: %.2f us\n", collect * 1e6);
  std::printf("ScanObjectsNearPoint: %.2f us\n", scan * 1e6);
  std::printf("CollectObjectsNearPoint speed-up: %.1f x\n", collect > 0 ? scan / collect : 0.0);
  std::printf("UpdateObjectList: %.3f ms\n", update * 1e3);
  benchmark::Shutdown();
  return reporter.ExitCode();
}
