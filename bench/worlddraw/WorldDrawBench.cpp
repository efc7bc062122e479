// The world view's frame: the draw list on a MapSize 1 map (120 x 120 tiles) with 4 players and 1 000 units, the
// particle pass over three full lists and 200 tracked emitters, and the world drawn at 640 x 480 over a dense base
// of about 150 objects in view with 1 000 particles.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/support/FigureReporter.h"
#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "game/services/GameSettings.h"
#include "game/view/WorldView.h"
#include "game/world/AniInst.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"
#include "tests/game/view/MemoryPictures.h"

namespace {

constexpr int32_t kMapTiles = 120;
constexpr int32_t kTileSize = 48;
constexpr float kStep = 1.0f / 22.0f;

// Units are 40 x 40 pictures, effects 8 x 8.
int PictureSide(const std::string& name) { return name.rfind("units", 0) == 0 ? 40 : 8; }

// The glued particles outlive any run: their sources stand off screen, where an emitter whose particle expired
// would not emit again, and the lists would lose the 200 of them after some 1 000 s of benchmark steps.
constexpr const char* kSchema = R"(
<animations>
  <animation Name="None" Image="effects\none.bmp"/>
  <animation Name="Spark" Image="effects\spark %04d.bmp" FrameEnd="4" FPS="20" Render="add" Offset="c"/>
  <animation Name="Smoke" Image="effects\smoke %04d.bmp" FrameEnd="4" FPS="10" Offset="c"/>
  <animation Name="Hull" Image="units\hull %04d.bmp" NumAngles="16" Offset="c"/>
</animations>
<particlecontrollers>
  <controller Name="Glued" Animation="Spark" TrackUnit="1" MapParticleToUnit="1" OnlyWhenMoving="0" LifeMin="1000000000" LifeMax="1000000000"/>
</particlecontrollers>
)";

struct BenchView {
  World world;
  viewtest::MemoryPictures pictures{PictureSide};
  FrameContext context;
  GameSettings settings;
  TiXmlDocument schema;
  std::unique_ptr<WorldView> view;
  RandomStream random{4321};
  Player players[4];
  Bitmap screen;
  Bitmap terrain;

  BenchView() {
    world.pools.Size(4000);
    world.SetMapSize(kMapTiles, kMapTiles, kTileSize, kTileSize);
    context.Pictures = &pictures;
    schema.Parse(kSchema);
    view = std::make_unique<WorldView>(world, context, settings, schema);
    view->LoadParticleControllers(0);
    view->ResetParticles(kMapTiles * kTileSize, kMapTiles * kTileSize);
    view->viewRect = Rect(0, 0, 640, 480);
    screen.Create(640, 480);
    terrain.Create(kMapTiles * kTileSize, kMapTiles * kTileSize);
    terrain.Fill(0x305A28);
    view->terrainPicture = &terrain;
    for (int32_t i = 0; i < 4; ++i) {
      players[i].Number = i + 1;
      players[i].Color = 0x2040FF << i;
      world.players.Add(&players[i]);
    }
    world.localPlayer = &players[0];
  }
  ~BenchView() {
    view->ResetParticles(0, 0);
    world.DeleteAllObjects();
    world.players.Clear();
    world.localPlayer = nullptr;
  }

  // A unit with one 16-angle hull picture, at a point.
  Unit* Add(float x, float y, int32_t player) {
    Unit* unit = new Unit();
    unit->Pos = {x, y};
    unit->Rot = static_cast<float>(random.Range(0, 360));
    unit->DrawLayer = static_cast<uint8_t>(10 + random.Range(0, 3) * 10);
    unit->ClassFlags |= ClassFlag::Transform | ClassFlag::Unit;
    unit->Owner = &players[player];
    AniInst* hull = new AniInst();
    hull->Bind(world.definitions.effectAnimations[3]);
    unit->Children.Add(hull);
    world.AddObject(unit);
    return unit;
  }
};

BenchView& Fixture() {
  static BenchView fixture;
  static bool filled = false;
  if (!filled) {
    filled = true;
    // 1 000 units over the map, 150 of them in a dense base under the camera.
    for (int32_t i = 0; i < 850; ++i)
      fixture.Add(static_cast<float>(fixture.random.Range(700, kMapTiles * kTileSize - 48)),
                  static_cast<float>(fixture.random.Range(700, kMapTiles * kTileSize - 48)), i % 4);
    for (int32_t i = 0; i < 150; ++i)
      fixture.Add(static_cast<float>(fixture.random.Range(0, 640)), static_cast<float>(fixture.random.Range(0, 480)),
                  i % 4);
    fixture.world.UpdateObjectList();
    fixture.view->BuildDrawList();
    // 200 tracked emitters with their glued particles, then the lists filled to 3 x 1 024.
    ParticleController* glued =
        fixture.world.definitions.particleControllers[fixture.world.definitions.FindParticleController("Glued")];
    for (int32_t i = 0; i < 200; ++i) {
      Unit* source = fixture.world.objects[i * 4];
      Part* emitter = fixture.view->TakeEmitter();
      emitter->Init(fixture.context, glued, source, nullptr);
      fixture.view->AddEmitter(emitter);
      // A tracked emitter emits only for a source on screen.
      source->ClassFlags2 |= ClassFlag2::OnScreen;
    }
    fixture.view->UpdateParticles(kStep);
    for (int32_t i = 0; i < 200; ++i) fixture.world.objects[i * 4]->ClassFlags2 &= ~ClassFlag2::OnScreen;
    fixture.view->BuildDrawList();
    for (AnimatedParticleList* list :
         {&fixture.view->particles, &fixture.view->underUnitParticles, &fixture.view->airborneParticles}) {
      list->gravity = 0;
      while (AniInst* instance =
                 list->TakeInstance(fixture.world.definitions.effectAnimations[1 + list->particles.Count() % 2])) {
        Particle particle;
        particle.position = {static_cast<float>(fixture.random.Range(0, 640)),
                             static_cast<float>(fixture.random.Range(0, 480))};
        particle.lifetime = 1.0e9f;
        particle.animation = instance;
        list->Append(particle);
      }
    }
  }
  return fixture;
}

void BM_BuildDrawList(benchmark::State& state) {
  BenchView& bench = Fixture();
  for (auto _ : state) bench.view->BuildDrawList();
  state.counters["listed"] = bench.world.drawList.Count();
}

void BM_UpdateParticles(benchmark::State& state) {
  BenchView& bench = Fixture();
  for (auto _ : state) bench.view->UpdateParticles(kStep);
  state.counters["particles"] = bench.view->particles.particles.Count() +
                                bench.view->underUnitParticles.particles.Count() +
                                bench.view->airborneParticles.particles.Count();
}

// The world drawn with 1 000 of the particles kept in view.
void BM_DrawWorld(benchmark::State& state) {
  BenchView& bench = Fixture();
  FrameContext drawing = bench.context;
  drawing.Target = &bench.screen;
  bench.view->BuildDrawList();
  AnimatedParticleList& under = bench.view->underUnitParticles;
  AnimatedParticleList& airborne = bench.view->airborneParticles;
  // Keep 1 000 of the 3 x 1 024 in view: the rest move off screen.
  int32_t kept = 0;
  for (AnimatedParticleList* list : {&bench.view->particles, &under, &airborne}) {
    for (Particle& particle : list->particles) {
      if (kept++ >= 1000) particle.position = {5000, 5000};
    }
  }
  for (auto _ : state) bench.view->DrawWorld(drawing);
  state.counters["objects"] = bench.world.drawList.Count();
}

}  // namespace

BENCHMARK(BM_BuildDrawList)->MinTime(0.3);
BENCHMARK(BM_UpdateParticles)->MinTime(0.3);
BENCHMARK(BM_DrawWorld)->MinTime(0.3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("BuildDrawList: %.3f ms\n", reporter.Seconds("BM_BuildDrawList") * 1e3);
  std::printf("UpdateParticles: %.3f ms\n", reporter.Seconds("BM_UpdateParticles") * 1e3);
  std::printf("DrawWorld 640x480: %.3f ms\n", reporter.Seconds("BM_DrawWorld") * 1e3);
  benchmark::Shutdown();
  return reporter.ExitCode();
}
