// Unit definitions: cloning an instance's part tree from its type, and loading the default roster of the built
// data folder (pictures from data.pak) in full.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "bench/support/BenchEnvironment.h"
#include "bench/support/FigureReporter.h"
#include "engine/files/LoadFile.h"
#include "engine/files/Loader.h"
#include "engine/files/ResourceCache.h"
#include "engine/graphics/Bitmap.h"
#include "game/world/FrameContext.h"
#include "game/world/ObjectPools.h"
#include "game/services/PictureSource.h"
#include "game/world/World.h"

namespace {

// Destroys a part tree made by a clone, parts first.
void DestroyTree(Obj* object) {
  for (Obj* child : object->Children) DestroyTree(child);
  object->Children.Clear();
  delete object;
}

struct Bench {
  Bench() {
    benchsupport::EnterBuildFolder();
    if (CurrentObjectPools() != &world.pools || world.pools.Size(kDefaultMemoryPoolSize) != 0) std::abort();
    SetUsePackFile(true);
    if (!schema.LoadFile("schema.xml")) std::abort();
    // A type three levels deep: the type, its groups, their parts and a barrel's own parts.
    tree.Parse(R"(<schema><unit Name="Deep" Speed="1">
      <object StateGroup="Idle"><unit Type="Barrel"><object Type="Muzzle"/><object Type="Muzzle"/></unit><object/></object>
      <object StateGroup="Dead"><object/><object/></object></unit></schema>)");
    if (world.definitions.LoadUnits(&tree, &context, false) != 0) std::abort();
  }
  TiXmlDocument schema;
  TiXmlDocument tree;
  FrameContext context;
  World world;
};

Bench& Fixture() {
  static Bench bench;
  return bench;
}

void BM_CloneUnitDefinition(benchmark::State& state) {
  Bench& bench = Fixture();
  const Unit* type = bench.world.definitions.unitTypes[0];
  for (auto _ : state) {
    Unit* instance = new Unit();
    if (bench.world.definitions.CloneUnitDefinition(instance, type, instance) != 0) std::abort();
    benchmark::DoNotOptimize(instance);
    DestroyTree(instance);
  }
}

int32_t rosterTypes = 0;

// Every type of the default schema with its pictures read from data.pak, as the loading screen does.
void BM_LoadUnitsDefaultRoster(benchmark::State& state) {
  Bench& bench = Fixture();
  for (auto _ : state) {
    ResourceCache<Bitmap> cache(&TheImageLoader());
    CachePictureSource pictures(cache, "data.pak");
    FrameContext context;
    context.Pictures = &pictures;
    auto world = std::make_unique<World>();
    if (world->definitions.LoadUnits(&bench.schema, &context, false) != 0) std::abort();
    rosterTypes = world->definitions.unitTypes.Count();
    world.reset();
  }
}

}  // namespace

BENCHMARK(BM_CloneUnitDefinition)->MinTime(0.2);
BENCHMARK(BM_LoadUnitsDefaultRoster)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double clone = reporter.Seconds("BM_CloneUnitDefinition");
  const double roster = reporter.Seconds("BM_LoadUnitsDefaultRoster");
  std::printf("CloneUnitDefinition 3-level tree: %.2f us\n", clone * 1e6);
  std::printf("LoadUnits per type: %.3f ms\n", rosterTypes > 0 ? roster * 1e3 / rosterTypes : 0.0);
  std::printf("LoadUnits default roster: %.2f ms\n", roster * 1e3);
  benchmark::Shutdown();
  return reporter.ExitCode();
}
