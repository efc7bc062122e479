// Front-end screen benchmarks: one frame of the title screen with the option menu open on each of its pages, and
// one frame of the credits, at 640 x 480 and 1920 x 1080. Run from the build folder ("fonts/*.bmp"). Prints the
// title's frame on its first page and the credits' at both sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchEnvironment.h"
#include "bench/support/BenchFonts.h"
#include "bench/support/FigureReporter.h"
#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "engine/os/FileIO.h"
#include "engine/sound/SoundManager.h"
#include "engine/text/Font.h"
#include "game/frontend/FrontEndScreens.h"
#include "game/frontend/GameMenus.h"
#include "game/services/GameSettings.h"
#include "tests/support/QuietMenuHost.h"

namespace {

// The game around the screens: generated pictures of the data's sizes, the menu fonts, English texts.
class BenchHost : public ScreenHost, public testsupport::QuietMenuHost {
 public:
  BenchHost() {
    Add("hires\\title.jpg", 1280, 720, 0x305070);
    Add("hires\\title2.jpg", 1280, 720, 0x283848);
    Add("hires\\title clouds.bmp", 640, 480, 0x101010);
    // The name's mask covers the top quarter, as the title's name and subtitle do.
    Add("hires\\title mask.bmp", 1280, 720, 0);
    pictures["hires\\title mask.bmp"]->FillRect(0, 0, 1280, 180, 0xFFFFFF, 255);
    Add("gui\\flags.jpg", 128, 24, 0x808080);
    Add("gui\\pc\\logo.bmp", 160, 48, 0x404040);
    FillLanguages({"English"});
    timeNow = 1'700'000'000;
    // The screens' defaults before the settings record: no tutorial offer.
    settingsRecord.AskTutorial = 0;
    for (const char* country : {"Avaria", "Borland", "Corvane"}) countries.Add(String(country));
  }
  void Add(const std::string& name, int32_t width, int32_t height, uint32_t colour) {
    auto picture = std::make_unique<Bitmap>();
    picture->Create(width, height);
    picture->Fill(colour);
    pictures[name] = std::move(picture);
  }

  // The screens.
  Bitmap& GetBackBuffer() override { return backBuffer; }
  FrameInfo GetFrame() const override { return frame; }
  Font* FindFont(const char* name) override {
    const std::string wanted = name;
    return wanted == "Credits" || wanted == "MenuDesc" ? descFont : itemFont;
  }
  int32_t GetBitmap(const String& name, Bitmap** picture) override {
    const auto found = pictures.find(name.Text() ? name.Text() : "");
    *picture = nullptr;
    if (found == pictures.end()) return E_FAIL;
    *picture = found->second.get();
    return S_FALSE;
  }
  SoundManager& GetSounds() override { return sounds; }
  const char* GetPackageName() override { return nullptr; }
  void Present() override {}

  // The menus.
  const Array<String>& GetCountryNames() override { return countries; }
  void ListDisplayModes(Array<String>& list) override {
    for (const char* mode : {"800x600x32 60Hz", "1024x768x32 60Hz", "1920x1080x32 60Hz"}) list.Add(String(mode));
  }

  Bitmap backBuffer;
  FrameInfo frame;
  Font* itemFont = nullptr;
  Font* descFont = nullptr;
  std::map<std::string, std::unique_ptr<Bitmap>> pictures;
  Array<String> countries;
  SoundManager sounds;
};

// Everything one screen needs, set up as the game sets it up.
struct Scene {
  Font itemFont;
  Font descFont;
  BenchHost host;
  GameSettings settings;
  OptionMenu menu;
  ButtonPanel buttons;
  MessageDialog popups;
  Bitmap buttonPicture;
  GameMenus menus{menu, host, host.Roles(), BindMenuSettings(settings)};
  FrontEndScreens screens{host, host.Roles(), menu, buttons, popups};

  bool Open(int32_t width, int32_t height) {
    if (!benchsupport::LoadMenuFont(itemFont, "fonts/sansbold20.bmp", 0xFFFFFF) ||
        !benchsupport::LoadMenuFont(descFont, "fonts/sans16.bmp", 0xFFFFFF) || !host.backBuffer.Create(width, height))
      return false;
    host.itemFont = &itemFont;
    host.descFont = &descFont;
    buttonPicture.Create(120, 26);
    buttonPicture.Fill(0x203040);
    for (int32_t i = 0; i < 7; ++i) buttons.AddPicture(&buttonPicture);
    menus.BuildMenus();
    // The game's own look: the rows' backing (panel 2) and the soft bar (style 4).
    menu.SetLayout(&host.backBuffer, &itemFont, &descFont, 0, width / 8, false, 2, height - 60, 4);
    host.frame.frameTime = 1.0f / 60.0f;
    host.frame.idleTime = 0.0f;
    screens.skipFirstFrame = false;
    screens.fadeLevel = 0.0f;
    return true;
  }
};

// One title frame with the menu on the page and its second item chosen.
void BM_TitleMenuPage(benchmark::State& state) {
  auto scene = std::make_unique<Scene>();
  if (!scene->Open(int32_t(state.range(1)), int32_t(state.range(2)))) {
    state.SkipWithError("fonts/sansbold20.bmp or fonts/sans16.bmp missing: run from the build folder");
    return;
  }
  scene->menu.SelectPage(int32_t(state.range(0)));
  scene->menu.SelectItem(1);
  scene->screens.DrawTitleScreen();
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene->screens.DrawTitleScreen());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void TitleArguments(benchmark::internal::Benchmark* bench) {
  for (int64_t page = 0; page < kMenuPageCount; ++page) {
    bench->Args({page, 640, 480});
    bench->Args({page, 1920, 1080});
  }
}
BENCHMARK(BM_TitleMenuPage)->Apply(TitleArguments)->MinTime(0.05)->Unit(benchmark::kMicrosecond);

void BM_Credits(benchmark::State& state) {
  auto scene = std::make_unique<Scene>();
  if (!scene->Open(int32_t(state.range(0)), int32_t(state.range(1)))) {
    state.SkipWithError("fonts/sansbold20.bmp or fonts/sans16.bmp missing: run from the build folder");
    return;
  }
  scene->screens.DrawCredits();
  for (auto _ : state) {
    scene->screens.DrawCredits();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Credits)->Args({640, 480})->Args({1920, 1080})->MinTime(0.1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The fonts are the build's: the program finds them from wherever it is started.
  benchsupport::EnterBuildFolder();
  benchmark::Initialize(&argc, argv);
  // Processor time: on a shared machine the wall clock also counts the other programs' turns.
  benchsupport::FigureReporter reporter(benchsupport::FigureReporter::Clock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("title frame: %.3f ms\n", reporter.Seconds("BM_TitleMenuPage/0/640/480") * 1e3);
  std::printf("title frame 1080: %.3f ms\n", reporter.Seconds("BM_TitleMenuPage/0/1920/1080") * 1e3);
  std::printf("credits frame 1080: %.3f ms\n", reporter.Seconds("BM_Credits/1920/1080") * 1e3);
  return reporter.ExitCode();
}
