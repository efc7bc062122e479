// Making and placing objects on a full 200 x 200 map: completing one wall piece among 500 walls and 10 000
// objects, and a headquarters placed over a two-player start region among 15 000 trees, rocks and ore.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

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
constexpr int32_t kWalls = 500;
constexpr int32_t kWallWorldObjects = 10000;
constexpr int32_t kMapObjects = 15000;

constexpr const char* kSchema = R"(<schema>
  <unit Name="Headquarters" Id="1" Cost="3000" BuildTime="60" MaxHealth="3000" Width="3" Height="3" CollisionRad="60">
    <classes><class Name="Building"/><class Name="Factory"/></classes></unit>
  <unit Name="Wall" Id="17" Cost="30" BuildTime="2" MaxHealth="600">
    <classes><class Name="Wall"/><class Name="Connectable"/><class Name="PlaceIgnoreSame"/></classes>
    <object StateGroup="Span"/><object StateGroup="Corner"/></unit>
</schema>)";

// A world of the map's size with two players and a schema; filled by each benchmark.
struct BenchWorld {
  World world;
  TiXmlDocument schema;
  Player players[2];
  RandomStream random{4321};

  BenchWorld() {
    world.pools.Size(4100);
    world.SetMapSize(kMapTiles, kMapTiles, kTileSize, kTileSize);
    world.pathGrid.InitPathGrid(kMapTiles, kMapTiles);
    schema.Parse(kSchema);
    world.definitions.schemaDocument = &schema;
    for (int32_t i = 0; i < 2; ++i) {
      players[i].Number = i + 1;
      players[i].counts.Credits = 1000000;
      world.players.Add(&players[i]);
    }
    world.localPlayer = &players[0];
  }
  ~BenchWorld() {
    world.DeleteAllObjects();
    world.players.Clear();
    world.definitions.ReleaseUnitTypes();
  }

  float Coordinate() { return static_cast<float>(random.Range(0, (kMapTiles - 1) * kTileSize - 1)); }

  // Trees, rocks and ore at seeded places, added and sorted once as map generation does.
  void AddMapObjects(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      Unit* object = new Unit();
      object->Pos = {Coordinate(), Coordinate()};
      const int32_t kind = random.Range(0, 10);
      if (kind < 7) {
        object->Name = "Tree";
        object->ClassFlags2 |= ClassFlag2::Tree;
      } else if (kind < 9) {
        object->Name = "Rock";
        object->Traversable = 0;
      } else {
        object->Name = "Ore Field";
        object->ClassFlags |= ClassFlag::Resource;
        object->Traversable = 1;
      }
      world.objects.Add(object);
    }
    world.SortObjectList();
    world.UpdateObjectList();
  }
};

// 500 built walls of one player in ten rows of fifty among trees; one more piece is completed each time.
void BM_CompleteWallPiece(benchmark::State& state) {
  BenchWorld bench;
  bench.AddMapObjects(kWallWorldObjects - kWalls - 1);
  Unit* piece = nullptr;
  for (int32_t i = 0; i <= kWalls; ++i) {
    piece = bench.world.StartBuilding("Wall", &bench.players[1], false);
    bench.world.placement.PlaceBuilding(piece, 20 + i % 50, 20 + 10 * (i / 50), 0, 0);
    if (i < kWalls) piece->ClassFlags |= ClassFlag::Built;
  }
  bench.world.UpdateObjectList();
  for (auto _ : state) {
    bench.world.CompleteUnit(piece);
    benchmark::DoNotOptimize(piece->State);
  }
  state.counters["objects"] = bench.world.objects.Count();
}

void BM_PlaceHeadquarters(benchmark::State& state) {
  BenchWorld bench;
  bench.AddMapObjects(kMapObjects);
  // The first of two players' regions on a 200-tile map: (w / 4, w / 8) to (3w / 4, h / 4).
  bench.players[0].StartArea = Rect{kMapTiles / 4, kMapTiles / 8, 3 * kMapTiles / 4, kMapTiles / 4};
  for (auto _ : state) {
    Unit* headquarters = nullptr;
    const int32_t result = bench.world.PlaceHeadquarters(&bench.players[0], &headquarters);
    state.PauseTiming();
    if (result == 0) {
      // The next run finds the same map.
      bench.world.objects.Remove(headquarters);
      bench.world.playerObjects.Remove(headquarters);
      int32_t tileX = 0, tileY = 0;
      bench.world.GetObjectTile(headquarters, tileX, tileY);
      bench.world.MarkObjectTileFlags(headquarters, tileX, tileY, 0, false);
      bench.world.UnlinkObject(headquarters);
    }
    state.ResumeTiming();
  }
  state.counters["tiles"] = 100 * 25;
}

}  // namespace

BENCHMARK(BM_CompleteWallPiece)->MinTime(0.3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceHeadquarters)->MinTime(0.5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("CompleteUnit wall among 500 walls: %.3f ms\n", reporter.Seconds("BM_CompleteWallPiece") * 1e3);
  std::printf("PlaceHeadquarters: %.2f ms\n", reporter.Seconds("BM_PlaceHeadquarters") * 1e3);
  benchmark::Shutdown();
  return reporter.ExitCode();
}
