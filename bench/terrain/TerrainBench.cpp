// The terrain picture and the overlays over it on the default data: RenderTerrain of a generated "Coastline" map in
// the four-layer Grassland climate at MapSize 0 and 3 with the peak memory, the terrain copy plus the fog of a
// half-explored view at 640 x 480 and 1920 x 1080, and the radar's blips and jammer noise at 640 x 480.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchEnvironment.h"
#include "bench/support/FigureReporter.h"
#include "engine/core/Random.h"
#include "engine/files/LoadFile.h"
#include "engine/files/Loader.h"
#include "engine/files/ResourceCache.h"
#include "engine/graphics/Bitmap.h"
#include "game/services/GameSettings.h"
#include "game/shell/SchemaDocument.h"
#include "game/terrain/TerrainMap.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "game/services/PictureSource.h"
#include "game/world/Player.h"
#include "game/world/World.h"

namespace {

// The process's peak resident memory in megabytes, from the kernel's high-water mark.
double PeakMegabytes() {
  // The kernel gives the figure in kB, so dividing by 1024 makes megabytes: "VmHWM: 204800 kB" is
  // read from just past the six-character label and yields 200. Without such a line the result is
  // 0.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

constexpr const char* kRadarType = "<unit Name=\"Radar Station\"><classes><class Name=\"Radar\"/></classes></unit>";

// One instance serves all the benchmarks, so each of them finds the map, view and units as the one
// before left them. The raw pointers in world's lists lead to players and units kept here, which
// is why the destructor empties those lists itself.
struct Bench {
  Bench() {
    benchsupport::EnterBuildFolder();
    SetUsePackFile(true);
    if (schema.Load() != 0) std::abort();
    root = &schema.Document();
    context.Pictures = &pictures;
    context.SetResolution(false);
    map.schemaRoot = root;
    map.LoadAllBlendMasks();
    for (int32_t i = 0; i < 4; ++i) {
      // Numbers count from 1 while the bits count from 0: the fourth player is Number 4 with bit
      // 8.
      players[i].Number = i + 1;
      players[i].VisibilityBit = 1u << i;
      players[i].VisionMask = 1u << i;
      world.players.Add(&players[i]);
    }
    world.localPlayer = &players[0];
    world.pools.Size(4000);
  }
  ~Bench() {
    // The view goes first, while the units and world it was built on still exist. The units leave
    // world's list before they are deleted, and since players is declared after world and so
    // destroyed before it, world must let go of them here.
    view.reset();
    world.playerObjects.Clear();
    for (Unit* unit : units) delete unit;
    world.players.Clear();
    world.localPlayer = nullptr;
  }

  // A generated map of the size in its terrain picture.
  void Generate(int32_t mapSize) {
    // CreateMaps reports success as true, the two later calls as 0. Seeding right before
    // generation gives the same map for a size however often it is made.
    if (!map.CreateMaps(mapSize)) std::abort();
    world.random.Seed(3);
    if (map.GenerateTerrain(root, String("Coastline")) != 0) std::abort();
    if (map.AllocateTerrainBitmap() != 0) std::abort();
  }
  int32_t Render() { return map.RenderTerrain(String("Grassland"), true, true); }
  // The MapSize 0 picture the view benchmarks draw over, painted once.
  void RenderSmallMapOnce() {
    if (smallMapReady) return;
    Generate(0);
    if (Render() != 0) std::abort();
    smallMapReady = true;
  }

  // The MapSize 0 picture under a view whose left half is explored (seen and dimmed in bands) and whose right
  // half is not, with 60 enemy units out of sight, a third of them inside a jammer's reach.
  void MakeView(int32_t width, int32_t height) {
    // Only the first call builds the view and its 62 units (a radar, 60 targets, a jammer). Later
    // calls change just the screen size and the visibility, so the radar's load stays the same.
    if (!view) {
      world.SetMapSize(map.mapWidth, map.mapHeight, context.TileWidth, context.TileHeight);
      view = std::make_unique<WorldView>(world, context, settings, emptySchema);
      view->terrainMap = &map;
      view->terrainPicture = &map.terrainBitmap;
      view->fogOfWar = 1;
      blip.Create(16, 16);
      blip.Fill(0x40FF40);
      dot.Create(4, 4);
      dot.Fill(0x80FF80);
      view->radarBlip = &blip;
      view->radarDot = &dot;
      players[0].ai.RadarCount = 1;
      radarType.Parse(kRadarType);
      Unit* radar = Add(&players[0], 100, 100);
      // The element belongs to radarType, which therefore has to outlive this unit.
      radar->Element = radarType.FirstChildElement("unit");
      RandomStream placing(9);
      for (int32_t i = 0; i < 60; ++i) {
        // The owners cycle through players 1 to 3, 20 units each, and never the local player 0.
        Unit* unit = Add(&players[1 + i % 3], float(900 + placing.Range(0, 1800)), float(900 + placing.Range(0, 1000)));
        unit->ClassFlags |= ClassFlag::Mobile;
        unit->Velocity = Vector2D(10, 0);
        unit->ClassFlags2 |= ClassFlag2::OnScreen;
      }
      // A circle of 400 around this point covers about 503,000 of the 1,800,000 square units the
      // targets are scattered over, or 28 percent.
      Unit* jammer = Add(&players[2], 1300, 1300);
      jammer->RadarRad = 400;
    }
    screen.Create(width, height);
    view->viewRect = Rect(0, 0, width, height);
    view->screenWidth = width;
    view->screenHeight = height;
    view->cameraOffset = Vector2D(900, 900);
    PathGrid& grid = world.pathGrid;
    if (!grid.InitPathGrid(map.mapWidth, map.mapHeight)) std::abort();
    // The camera starts at x = 900, so the border is the tile column under the middle of the
    // screen. With tiles 48 wide, a 640 screen gives 1220 / 48 = column 25 and a 1920 screen
    // column 38, which is why the grid is filled anew on every call.
    const int32_t middle = (900 + width / 2) / context.TileWidth;
    // The bands are three rows high: rows 0 to 2 get 0x10, rows 3 to 5 get 0x11, whose lowest bit
    // is the local player's VisibilityBit.
    for (int32_t row = 0; row < map.mapHeight; ++row)
      for (int32_t column = 0; column < map.mapWidth; ++column)
        grid.VisibilityArray[column + row * map.mapWidth] = column >= middle ? 0 : (row / 3) % 2 ? 0x11 : 0x10;
    context.Target = &screen;
  }
  // The units vector owns the new unit; world's list only points to it.
  Unit* Add(Player* owner, float x, float y) {
    Unit* unit = new Unit();
    if (!unit) std::abort();
    unit->Owner = owner;
    unit->Pos = Vector2D(x, y);
    unit->ClassFlags |= ClassFlag::Built;
    unit->CollisionRad = 16;
    units.push_back(unit);
    world.playerObjects.Add(unit);
    return unit;
  }

  SchemaDocument schema;
  TiXmlNode* root = nullptr;
  TiXmlDocument emptySchema;
  // The order of these members matters: pictures is built on cache, and map on world, settings and
  // context.
  ResourceCache<Bitmap> cache{&TheImageLoader()};
  CachePictureSource pictures{cache, "data.pak"};
  World world;
  GameSettings settings;
  FrameContext context;
  TerrainMap map{world, settings, context};
  Player players[4];
  std::unique_ptr<WorldView> view;
  std::vector<Unit*> units;
  TiXmlDocument radarType;
  Bitmap screen, blip, dot;
  bool smallMapReady = false;
};

// Built on first use, so the data loads only once a benchmark asks for it.
Bench& Fixture() {
  static Bench bench;
  return bench;
}

// Stays 0 when the MapSize 3 run is filtered out.
double peakMegabytes = 0;

void BM_RenderTerrain(benchmark::State& state) {
  Bench& bench = Fixture();
  bench.Generate(static_cast<int32_t>(state.range(0)));
  // Generate has replaced the small map, so the next view benchmark must paint its own again.
  bench.smallMapReady = false;
  for (auto _ : state)
    if (bench.Render() != 0) state.SkipWithError("RenderTerrain failed");
  // The high-water mark never falls and covers the whole process, including whatever ran earlier.
  if (state.range(0) == 3) peakMegabytes = PeakMegabytes();
  state.counters["layers"] = bench.map.textureColours.Count();
}

// The world view's terrain copy and the fog over it.
void BM_TerrainCopyAndFog(benchmark::State& state) {
  Bench& bench = Fixture();
  // This must precede MakeView, which takes the world and grid sizes from the map.
  bench.RenderSmallMapOnce();
  bench.MakeView(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  // Copied after MakeView so that it carries the screen as its Target.
  FrameContext drawing = bench.context;
  for (auto _ : state) {
    bench.view->DrawWorld(drawing);
    bench.view->DrawFogOverlay();
  }
}

void BM_DrawRadarBlips(benchmark::State& state) {
  Bench& bench = Fixture();
  bench.RenderSmallMapOnce();
  bench.MakeView(640, 480);
  for (auto _ : state) bench.view->DrawRadarBlips();
}

}  // namespace

// Benchmarks run in the order registered, so both view benchmarks share one small map before
// RenderTerrain replaces it.
BENCHMARK(BM_TerrainCopyAndFog)->Args({640, 480})->Args({1920, 1080})->MinTime(0.3);
BENCHMARK(BM_DrawRadarBlips)->MinTime(0.3);
BENCHMARK(BM_RenderTerrain)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTerrain)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The lookup names join the arguments with slashes, so a change to the Args above needs the same
  // change here.
  std::printf("TerrainCopyAndFog 640x480: %.3f ms\n", reporter.Seconds("BM_TerrainCopyAndFog/640/480") * 1e3);
  std::printf("TerrainCopyAndFog 1920x1080: %.3f ms\n", reporter.Seconds("BM_TerrainCopyAndFog/1920/1080") * 1e3);
  std::printf("DrawRadarBlips 640x480: %.3f ms\n", reporter.Seconds("BM_DrawRadarBlips") * 1e3);
  std::printf("RenderTerrain peak memory: %.0f MB\n", peakMegabytes);
  std::printf("RenderTerrain MapSize 0: %.3f s\n", reporter.Seconds("BM_RenderTerrain/0"));
  std::printf("RenderTerrain MapSize 3: %.3f s\n", reporter.Seconds("BM_RenderTerrain/3"));
  benchmark::Shutdown();
  return reporter.ExitCode();
}
