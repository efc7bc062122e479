// The object overlay of one playing frame: 300 objects of the draw list at 640 x 480 (own, allied and enemy units
// and buildings, some hit lately, factories with queues, repairers at work), one of them under the mouse.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <memory>

#include "bench/support/FigureReporter.h"
#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "engine/platform/Application.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/services/GameSettings.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "game/world/Player.h"
#include "game/world/Unit.h"
#include "game/world/World.h"
#include "tests/game/interface/QuietScreens.h"
#include "tests/support/FakeRoles.h"

namespace {

// Measures what one call of DrawObjectOverlays costs on a fixed, crowded scene. OverlayScene wires
// a World, a WorldView and an Interface to fake roles, then fills the draw list by index patterns,
// so every run draws the same picture. The benchmark builds the scene before its timed loop and
// redraws it each iteration, and main prints the result in milliseconds.
constexpr int32_t kObjects = 300;

using interfacetest::QuietScreens;

class KeyTable : public Application {};

// The world, its view and the interface with 300 objects in the draw list.
struct OverlayScene {
  OverlayScene() {
    // Room for the 300 objects and the one shared item, 301 Units in all.
    world.pools.Size(80);  // 400 Unit slots
    world.SetMapSize(32, 32, 48, 48);
    view = std::make_unique<WorldView>(world, context, fake.settingsRecord, schema);
    view->viewRect = Rect(0, 0, 640, 480);
    fake.shownState = GameScreen::Playing;
    fake.layout.ViewRect = Rect(0, 0, 640, 480);
    fake.settingsRecord.DrawHealthWhenAttacked = 1;
    ui = std::make_unique<Interface>(screens, fake.Roles(), *view, world, keys, controls);
    // A grey ramp that starts again every 16 entries: entry 15 is 0xF0F0F0, entry 16 is 0 again,
    // so no channel overflows into the next.
    for (int32_t i = 0; i < 28; ++i) ui->overlayLook.palette[i] = 0x101010u * uint32_t(i % 16);
    medals.Create(160, 64);
    medals.Fill(0x808000);
    ui->overlayLook.medals = &medals;
    me.Number = 1;
    me.VisionMask = 1;
    ally.Number = 2;
    ally.VisionMask = 1;
    me.Ally = &ally;
    enemy.Number = 3;
    enemy.VisionMask = 2;
    world.localPlayer = &me;
    item = new Unit();
    item->BuildTime = 10;
    Player* owners[] = {&me, &ally, &enemy};
    SeedRand(3);
    for (int32_t i = 0; i < kObjects; ++i) {
      Unit* unit = new Unit();
      // x stays within 20..619 and y within 20..459, inside the 640 x 480 view. The steps 37 and
      // 53 share no factor with 600 and 440, so no two objects have the same x or y.
      unit->Pos = Vector2D(float(20 + (i * 37) % 600), float(20 + (i * 53) % 440));
      unit->ClassFlags |= ClassFlag::Unit | ClassFlag::Attackable | ClassFlag::Built | ClassFlag::Gun;
      unit->Owner = owners[i % 3];
      unit->CollisionRad = 12;
      unit->MaxHealth = 100;
      unit->Health = float(10 + i % 90);
      unit->Range = 120;
      unit->Kills = int16_t(i % 70);
      // One second before the gameTime of 100 set below.
      if (i % 4 == 0) unit->LastHitTime = 99.0f;
      if (i % 10 == 0) {
        unit->ProducedType = item;
        unit->ProductionTime = 4;
        // i is a multiple of 10 here, so the queues hold 1, 3, 5 or 7 entries: i = 20 gives 1 + 4
        // = 5.
        for (int32_t q = 0; q < 1 + i % 8; ++q) unit->BuildQueue.Add(String("Rover Tank"));
      }
      if (i % 15 == 1) {
        unit->ClassFlags |= ClassFlag::Repair;
        // The target is the object added just before: unit 16 targets unit 15. As i % 3 is 1 here,
        // the ally's units repair the local player's.
        unit->Target = world.drawList.Count() > 0 ? world.drawList[world.drawList.Count() - 1] : nullptr;
      }
      world.drawList.Add(unit);
    }
    // Object 150 lies at (170, 50); it is the local player's and has seven entries queued.
    hovered = world.drawList[kObjects / 2];
    screen.Create(640, 480);
    screen.Fill(0x204020);
    context.Target = &screen;
    world.gameTime = 100.0f;
    context.RealTime = 5.0f;
  }
  // The scene owns its units. The interface goes before the view it was built on, and both go here
  // because medals and the players, declared later, would otherwise be destroyed first.
  ~OverlayScene() {
    for (Unit* unit : world.drawList) delete unit;
    world.drawList.Clear();
    delete item;
    world.localPlayer = nullptr;
    ui.reset();
    view.reset();
  }

  World world;
  TiXmlDocument schema;
  FrameContext context;
  testsupport::FakeRoles fake;
  QuietScreens screens;
  KeyTable keys;
  ControlSettings controls;
  std::unique_ptr<WorldView> view;
  std::unique_ptr<Interface> ui;
  Bitmap medals;
  Bitmap screen;
  Player me, ally, enemy;
  Unit* item = nullptr;
  Unit* hovered = nullptr;
};

void BM_DrawObjectOverlay(benchmark::State& state) {
  OverlayScene scene;
  for (auto _ : state) {
    scene.ui->DrawObjectOverlays(scene.context, scene.hovered->Pos);
    benchmark::DoNotOptimize(scene.ui->hoveredObject);
  }
}

}  // namespace

BENCHMARK(BM_DrawObjectOverlay)->MinTime(0.5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FigureReporter reporter(benchsupport::FigureReporter::Clock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("DrawObjectOverlay 300 objects: %.3f ms\n", reporter.Seconds("BM_DrawObjectOverlay") * 1e3);
  benchmark::Shutdown();
  return reporter.ExitCode();
}
