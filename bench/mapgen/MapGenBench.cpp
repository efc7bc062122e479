// The map generator on the default data: each layout at each map size, four players, layout, objects and bodies,
// and the cost of each layout operation on the largest map.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/support/BenchEnvironment.h"
#include "game/services/GameSettings.h"
#include "game/shell/SchemaDocument.h"
#include "game/terrain/TerrainMap.h"
#include "game/world/FrameContext.h"
#include "game/world/Player.h"
#include "game/world/World.h"

namespace {

// Counts placements without making objects, so the figure is the generator's own.
class CountingMaker : public MapObjectMaker {
 public:
  int32_t CreateMapObject(const String&, int32_t, int32_t, int32_t, int32_t) override {
    ++placed;
    return 0;
  }
  int64_t placed = 0;
};

struct Bench {
  Bench() {
    benchsupport::EnterBuildFolder();
    if (schema.Load() != 0) std::abort();
    root = &schema.Document();
    const TiXmlElement* terrain = root->FirstChildElement("terrain");
    if (!terrain) std::abort();
    for (const TiXmlElement* layout = terrain->FirstChildElement("terrainlayout"); layout;
         layout = layout->NextSiblingElement("terrainlayout"))
      layouts.push_back(layout->Attribute("Name"));
    for (int32_t i = 0; i < 4; ++i) world.players.Add(new Player());
    map.SetObjectMaker(&maker);
  }
  // One whole map as the new game makes it.
  void Generate(const std::string& layout, int32_t mapSize, uint32_t seed) {
    if (!map.CreateMaps(mapSize)) std::abort();
    world.random.Seed(seed);
    if (map.GenerateTerrain(root, String(layout.c_str())) != 0) std::abort();
    if (map.PlaceTerrainObjects(root, String("Grassland"), String(layout.c_str())) != 0) std::abort();
    map.SetTileKinds();
    map.ComputeMapBodies();
  }
  SchemaDocument schema;
  TiXmlNode* root = nullptr;
  std::vector<std::string> layouts;
  World world;
  GameSettings settings;
  FrameContext context;
  CountingMaker maker;
  TerrainMap map{world, settings, context};
};

Bench& Fixture() {
  static Bench bench;
  return bench;
}

// Seconds of the slowest layout per map size, over the seeds of each run.
std::map<int32_t, double> slowest;

void BM_GenerateMap(benchmark::State& state) {
  Bench& bench = Fixture();
  const int32_t mapSize = static_cast<int32_t>(state.range(0));
  const std::string layout = bench.layouts[static_cast<size_t>(state.range(1))];
  state.SetLabel(layout);
  uint32_t seed = 1;
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bench.Generate(layout, mapSize, seed++ % 4 + 1);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  if (runs > 0 && total / runs > slowest[mapSize]) slowest[mapSize] = total / static_cast<double>(runs);
}

void LayoutsAndSizes(benchmark::internal::Benchmark* benchmark) {
  for (int64_t size = 0; size < 4; ++size)
    for (int64_t layout = 0; layout < 12; ++layout) benchmark->Args({size, layout});
}
BENCHMARK(BM_GenerateMap)->Apply(LayoutsAndSizes)->Unit(benchmark::kMillisecond)->Iterations(4);

// Times each layout operation by the loading-bar steps, which come just before each operation and at the end.
class OperationClock : public LoadingProgress {
 public:
  void UpdateLoadingBar(int32_t, float) override { marks.push_back(std::chrono::steady_clock::now()); }
  std::vector<std::chrono::steady_clock::time_point> marks;
};

// The costliest operation: each layout generated on the largest map, its operations timed in place.
void FindCostliestOperation() {
  Bench& bench = Fixture();
  std::string costliest;
  double costliestSeconds = 0;
  const TiXmlElement* terrain = bench.root->FirstChildElement("terrain");
  for (const TiXmlElement* layout = terrain->FirstChildElement("terrainlayout"); layout;
       layout = layout->NextSiblingElement("terrainlayout")) {
    std::vector<std::string> operations;
    for (const TiXmlElement* operation = layout->FirstChildElement(); operation;
         operation = operation->NextSiblingElement())
      operations.push_back(operation->Value());
    OperationClock clock;
    bench.map.SetProgress(&clock);
    if (!bench.map.CreateMaps(3)) std::abort();
    bench.world.random.Seed(5);
    if (bench.map.GenerateTerrain(bench.root, String(layout->Attribute("Name"))) != 0) std::abort();
    clock.marks.push_back(std::chrono::steady_clock::now());
    bench.map.SetProgress(nullptr);
    // The first mark is the start; mark k + 1 comes before operation k, mark k + 2 after it.
    for (size_t k = 0; k < operations.size() && k + 2 < clock.marks.size(); ++k) {
      const double seconds = std::chrono::duration<double>(clock.marks[k + 2] - clock.marks[k + 1]).count();
      if (seconds > costliestSeconds) {
        costliestSeconds = seconds;
        costliest = std::string(layout->Attribute("Name")) + " " + operations[k];
      }
    }
  }
  std::printf("mapgen costliest operation (%s)\n", costliest.c_str());
  std::printf("mapgen costliest operation: %.4f s\n", costliestSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FindCostliestOperation();
  const char* names[] = {"mapgen map size 0", "mapgen map size 1", "mapgen map size 2"};
  for (int32_t size = 0; size < 3; ++size) std::printf("%s: %.4f s\n", names[size], slowest[size]);
  std::printf("mapgen largest map: %.4f s\n", slowest[3]);
  return 0;
}
