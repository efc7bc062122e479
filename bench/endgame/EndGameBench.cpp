// The end-of-game statistics at 640 x 480: a chart page of 4 players with 1 440 samples each (two game hours of a
// sample every 5 s) and the totals page of a 200 x 200 map, whose explored shares read all 40 000 tiles. Run from
// the build folder, where the build put the fonts ("fonts/*.bmp"). Prints "totals page: <ms> ms" and, last,
// "endgame: <median of the chart page> ms".
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/BenchFonts.h"
#include "bench/support/FigureReporter.h"
#include "engine/graphics/Bitmap.h"
#include "engine/gui/ButtonPanel.h"
#include "engine/platform/Application.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"
#include "tests/game/interface/QuietScreens.h"
#include "tests/support/FakeRoles.h"

namespace {

constexpr int32_t kPlayers = 4;
// Samples stand 5 s apart, so 1 440 of them end at 5 * 1440 = 7200 s, the gameTime the constructor
// sets; a new count needs a new gameTime to match.
constexpr int32_t kSamples = 1440;
constexpr int32_t kMapTiles = 200;

class KeyTable : public Application {};

// A finished four-player game on a 200 x 200 map with two hours of samples, and the interface that draws its
// statistics.
struct EndGameScene {
  EndGameScene() {
    world.SetMapSize(kMapTiles, kMapTiles, 48, 48);
    world.pathGrid.InitPathGrid(kMapTiles, kMapTiles);
    Array<uint16_t>& tiles = world.pathGrid.VisibilityArray;
    tiles.SetSize(kMapTiles * kMapTiles, false);
    // As 7 and 16 share no factor, each run of 16 tiles takes all 16 values once (0, 7, 14, 5,
    // ...), so each of bits 4 to 7 is set in exactly half of the tiles and bits 0 to 3 stay clear.
    for (int32_t i = 0; i < tiles.Count(); ++i) tiles[i] = uint16_t(((i * 7) % 16) << 4);
    const char* names[kPlayers] = {"Velmarn Guard", "Northern Republic of Ost", "Tide-Lords", "Isles"};
    const uint32_t colours[kPlayers] = {0x3060F0, 0xF03030, 0x30C030, 0xE0E040};
    for (int32_t p = 0; p < kPlayers; ++p) {
      Player* player = new Player();
      player->Number = p + 1;
      player->Name = names[p];
      player->Color = colours[p];
      player->VisionMask = 1u << p;
      player->stats.ShotsFired = 12000 * (p + 1);
      player->stats.ShotsHit = 9000 * (p + 1);
      player->stats.NumKilled = 321 * p;
      player->stats.NumDeaths = 123 * (p + 1);
      player->stats.CreditsSpent = 1234567 / (p + 1);
      for (int32_t s = 0; s < kSamples; ++s) {
        PlayerCounts counts;
        // Both curves are sawtooths that steepen with the player's index. For player 0 the units
        // climb by 3 a sample and fall from 147 to 0 at sample 50; the credits climb by 37 from
        // 5000 and drop from 24980 to 5017 at sample 541.
        counts.NumUnits = (s * (p + 3)) % 150;
        counts.Credits = 5000 + (s * 37 * (p + 1)) % 20000;
        player->History.Add(counts);
      }
      world.players.Add(player);
    }
    for (int32_t s = 0; s < kSamples; ++s) world.statsSampleTimes.Add(5.0f * float(s + 1));
    world.localPlayer = world.players[0];
    world.gameTime = 7200.0f;
    // The view has to exist before the interface, whose constructor takes *view; the destructor
    // drops the two in reverse.
    view = std::make_unique<WorldView>(world, context, fake.settingsRecord, schema);
    fake.shownState = GameScreen::Playing;
    fake.layout.ViewRect = Rect(0, 0, 640, 340);
    fake.layout.ChartPos = Point(60, 70);
    fake.layout.ChartSize = Point(560, 320);
    ui = std::make_unique<Interface>(screens, fake.Roles(), *view, world, keys, controls);
    for (int32_t i = 0; i < 7; ++i) {
      pictures[i].Create(i == 4 ? 24 : 96, 24);
      // The panel is given addresses of the scene's own bitmaps; buttons is declared after
      // pictures, so it is destroyed first.
      buttons.AddPicture(&pictures[i]);
    }
    screens.buttons = &buttons;
    // The chain stops at the first font that fails to load and leaves fontsLoaded false; both
    // benchmarks then skip and main prints no figures.
    fontsLoaded = benchsupport::LoadMenuFont(totals, "fonts/sans10.bmp", 0xC8C8B4) &&
                  benchsupport::LoadMenuFont(title, "fonts/sansbold15.bmp", 0xC8C8B4) &&
                  benchsupport::LoadMenuFont(axis, "fonts/sans10.bmp", 0xC8C8B4) &&
                  benchsupport::LoadMenuFont(buttonFont, "fonts/sansbold15.bmp");
    Interface::EndGameLook& look = ui->endGameLook;
    look.totals = &totals;
    look.title = &title;
    look.axis = &axis;
    look.buttons = &buttonFont;
    ui->statisticsShown = 1;
    screen.Create(640, 480);
  }
  ~EndGameScene() {
    // Clears the pointer to a player before DeletePlayers, and drops the interface and the view
    // while the world they were built on is still whole.
    world.localPlayer = nullptr;
    ui.reset();
    view.reset();
    world.DeletePlayers();
  }
  // One frame of the page.
  void Draw(int32_t page) {
    // 1 is the totals page and 2 the chart page. The screen isn't cleared here, so each frame is
    // drawn over the last one.
    ui->statisticsPage = page;
    ui->DrawStatsCharts(screen, Point(320, 240));
  }

  World world;
  TiXmlDocument schema;
  FrameContext context;
  testsupport::FakeRoles fake;
  interfacetest::QuietScreens screens;
  KeyTable keys;
  ControlSettings controls;
  std::unique_ptr<WorldView> view;
  std::unique_ptr<Interface> ui;
  Bitmap pictures[7];
  ButtonPanel buttons;
  Font totals, title, axis, buttonFont;
  bool fontsLoaded = false;
  Bitmap screen;
};

// Points at the scene on main's stack while the benchmarks run and is null before and after, so
// they can't run without main setting it.
EndGameScene* scene = nullptr;

void BM_ChartPage(benchmark::State& state) {
  if (!scene->fontsLoaded) {
    state.SkipWithError("fonts/sans10.bmp or fonts/sansbold15.bmp missing: run from the build folder");
    return;
  }
  for (auto _ : state) {
    scene->Draw(2);
    benchmark::DoNotOptimize(scene->screen.pixels);
  }
}

void BM_TotalsPage(benchmark::State& state) {
  if (!scene->fontsLoaded) {
    state.SkipWithError("fonts/sans10.bmp or fonts/sansbold15.bmp missing: run from the build folder");
    return;
  }
  for (auto _ : state) {
    scene->Draw(1);
    benchmark::DoNotOptimize(scene->screen.pixels);
  }
}

// The median milliseconds of single draws of the page.
double MedianMilliseconds(int32_t page, int32_t draws) {
  // draws must be at least 1, as an empty list has no middle. The odd 201 from main gives index
  // 100, with 100 times on either side.
  std::vector<double> times;
  for (int32_t i = 0; i < draws; ++i) {
    const auto start = std::chrono::steady_clock::now();
    scene->Draw(page);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

BENCHMARK(BM_ChartPage)->MinTime(0.5);
BENCHMARK(BM_TotalsPage)->MinTime(0.5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Built after the arguments are checked, so a bad option returns before any setup, and shared by
  // both pages, which keeps the setup out of the timed loops.
  EndGameScene endGame;
  scene = &endGame;
  benchsupport::FigureReporter reporter(benchsupport::FigureReporter::Clock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const int exitCode = reporter.ExitCode();
  if (exitCode == 0 && endGame.fontsLoaded) {
    std::printf("totals page: %.3f ms\n", reporter.Seconds("BM_TotalsPage") * 1e3);
    std::printf("endgame: %.3f ms\n", MedianMilliseconds(2, 201));
  }
  scene = nullptr;
  benchmark::Shutdown();
  return exitCode;
}
