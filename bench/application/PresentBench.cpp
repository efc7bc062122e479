// Application::Present under SDL's dummy driver: the display picture copied 1:1 or stretched to the client area.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/Result.h"
#include "engine/platform/Application.h"

namespace {

// Opens the window and the display picture without running the message loop.
class PresentingApplication : public Application {
 public:
  bool Open(int32_t width, int32_t height, int32_t clientWidth, int32_t clientHeight) {
    params.instance = GetProgramInstance();
    params.title = "Tidefront";
    params.width = width;
    params.height = height;
    params.bitsPerPixel = 32;
    params.displayFlags = kDisplayBuffer;
    active = 1;
    if (Failed(CreateMainWindow()) || Failed(OpenDisplay())) return false;
    for (int32_t i = 0; i < width * height; ++i) params.pixels[i] = static_cast<uint32_t>(i * 2654435761u);
    return SizeWindowToClient(window, clientWidth, clientHeight) == S_OK;
  }

  ~PresentingApplication() override {
    CloseDisplay();
    DestroyMainWindow();
  }
};

void Present(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  PresentingApplication application;
  if (!application.Open(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
                        static_cast<int32_t>(state.range(2)), static_cast<int32_t>(state.range(3)))) {
    state.SkipWithError("the window or the display picture could not be made");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(application.Present());
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Picture width and height, then client width and height: equal sizes copy 1:1, others stretch.
BENCHMARK(Present)
    ->ArgNames({"w", "h", "clientW", "clientH"})
    ->Args({640, 480, 640, 480})
    ->Args({640, 480, 1920, 1080})
    ->Args({1920, 1080, 1920, 1080})
    ->Args({1920, 1080, 2560, 1440})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);
