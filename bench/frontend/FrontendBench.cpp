// Front-end screen benchmarks: one frame of each screen drawn into a back buffer of the game's sizes.
// Run from the build folder, where the build put the fonts ("fonts/*.bmp"); without them the runs are skipped.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/os/FileIO.h"
#include "engine/text/Font.h"
#include "bench/support/BenchFonts.h"
#include "game/services/ControlSettings.h"

namespace {

// One frame of the key-definition page: the first page of the default bindings with a key being awaited, so the
// prompt and the dimmed buttons are drawn as well.
void BM_KeyDefinitionPage(benchmark::State& state) {
  Font titleFont;
  Font textFont;
  if (!benchsupport::LoadMenuFont(titleFont, "fonts/sansbold20.bmp") ||
      !benchsupport::LoadMenuFont(textFont, "fonts/sans16.bmp")) {
    state.SkipWithError("fonts/sansbold20.bmp or fonts/sans16.bmp missing: run from the build folder");
    return;
  }
  ControlSettings controls;
  controls.FillKeyNames();
  controls.SetDefaults();
  controls.open = true;
  controls.cursorRow = kActionTacticalMap;
  controls.awaitingRow = kActionTacticalMap;
  Bitmap backBuffer;
  if (!backBuffer.Create(int(state.range(0)), int(state.range(1)))) {
    state.SkipWithError("no memory for the back buffer");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(controls.DrawControlsPage(backBuffer, &titleFont, &textFont));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyDefinitionPage)->Args({640, 480})->Args({1920, 1080})->MinTime(0.2)->Unit(benchmark::kMicrosecond);

}  // namespace
