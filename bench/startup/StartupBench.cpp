// Headless start-up to the first Title frame, in the built data folder: with the splash hold skipped by a test
// clock, with the real clock (the hold included), and as a whole program run that also ends.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/BenchEnvironment.h"
#include "engine/core/Result.h"
#include "engine/core/XmlAttributes.h"
#include "engine/core/XmlDepth.h"
#include "engine/os/Clock.h"
#include "engine/os/KeyValueStore.h"
#include "engine/os/Window.h"
#include "game/shell/Game.h"
#include "game/services/GameSettings.h"
#include "game/services/XmlFile.h"
#include "game/shell/ProfileTable.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

using benchsupport::BuildFolder;

// Runs every start in the data folder, headless, with private user folders that start empty each time.
benchsupport::BenchEnvironment& TheEnvironment() {
  static benchsupport::BenchEnvironment environment("startup");
  return environment;
}

// Seconds of processor time the calling thread has used: the start-up's own work, whatever else the machine runs.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A Game that notes the moment its first Title frame is drawn and then ends.
class TimedGame : public Game {
 public:
  SteadyClock::time_point firstTitleFrame;
  double firstTitleCpu = 0.0;
  bool reached = false;

  int32_t Frame() override {
    const int32_t result = Game::Frame();
    if (!reached && !splashPhase && passCount >= 3 && State() == GameState::Title) {
      firstTitleFrame = SteadyClock::now();
      firstTitleCpu = ThreadCpuSeconds();
      reached = true;
      RequestQuit();
    }
    return result;
  }
};

// Seconds from before the Game exists to its first Title frame; 0 when it never got there. cpuSeconds, when asked
// for, gets the main thread's processor time over the same span.
double StartOnce(bool freshFolders = true, double* cpuSeconds = nullptr) {
  if (freshFolders) TheEnvironment().FreshUserFolders();
  SetRunFrameLimit(0);
  const SteadyClock::time_point start = SteadyClock::now();
  const double startCpu = ThreadCpuSeconds();
  TimedGame game;
  RunGame(game, 0, nullptr);
  if (!game.reached) return 0.0;
  if (cpuSeconds) *cpuSeconds = game.firstTitleCpu - startCpu;
  return std::chrono::duration<double>(game.firstTitleFrame - start).count();
}

// "InitializeGame in %.1f" of the last run: the data start-up by the game's own stopwatch, before the hold.
double LoggedInitializeSeconds() {
  const std::string log = TheEnvironment().Log();
  const size_t at = log.find("InitializeGame in ");
  double seconds = -1.0;
  if (at != std::string::npos) std::sscanf(log.c_str() + at, "InitializeGame in %lf", &seconds);
  return seconds;
}

// The hold is spent sleeping on a test clock that moves on instead; everything else runs at full cost.
void BM_StartupToFirstTitleFrame_HoldSkipped(benchmark::State& state) {
  TestClock clock;
  SetTestClock(&clock);
  for (auto _ : state) {
    const double seconds = StartOnce();
    if (seconds <= 0.0) state.SkipWithError("the game did not reach its title");
    state.SetIterationTime(seconds);
  }
  SetTestClock(nullptr);
}
BENCHMARK(BM_StartupToFirstTitleFrame_HoldSkipped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartupToFirstTitleFrame_RealClock(benchmark::State& state) {
  double logged = 0.0;
  for (auto _ : state) {
    const double seconds = StartOnce();
    if (seconds <= 0.0) state.SkipWithError("the game did not reach its title");
    state.SetIterationTime(seconds);
    logged = LoggedInitializeSeconds();
  }
  state.counters["InitializeGame_s"] = logged;
}
BENCHMARK(BM_StartupToFirstTitleFrame_RealClock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Every user file at its size limit with the content that once cost the most: settings with as many help items
// as fit in its 4 MB, key bindings of unknown controls (each refused) up to their 4 MB, and a profile holding one
// value of a million characters. Written before each start, outside the timing.
void WriteLargestUserFiles() {
  const std::filesystem::path user = TheEnvironment().userRoot / "data" / "Velmarn" / "Tidefront";
  std::filesystem::create_directories(user);
  std::string settings = "<settings><property name=\"Version\" value=\"2\"/><AutoHelpDone>";
  const std::string item = "<item value=\"x\"/>";
  while (settings.size() + item.size() + 64 < kMaxUserXmlBytes) settings += item;
  settings += "</AutoHelpDone></settings>";
  std::ofstream(user / "settings.xml", std::ios::binary) << settings;
  std::string controls = "<controls>";
  const std::string control = "<control name=\"nothing\" value=\"65\"/>";
  while (controls.size() + control.size() + 16 < kMaxUserXmlBytes) controls += control;
  controls += "</controls>";
  std::ofstream(user / "controls.xml", std::ios::binary) << controls;
  String joined("Version,2.2,Sessions,1,Long,");
  String value;
  value.Resize(1000000);
  value.Fill('L');
  joined += value;
  String stored;
  ProfileTable::EncodeText(joined, stored);
  WriteStoreText("Software\\Velmarn Graphics\\Config\\TDFT", "Config", std::string(stored.Text(), stored.length));
}

// The mean work of the largest-files start-ups, printed after the table.
double largestFilesMilliseconds = 0.0;

void BM_StartupWithTheLargestUserFiles(benchmark::State& state) {
  TestClock clock;
  SetTestClock(&clock);
  double total = 0.0;
  int64_t runs = 0;
  for (auto _ : state) {
    TheEnvironment().FreshUserFolders();
    WriteLargestUserFiles();
    double cpu = 0.0;
    const double seconds = StartOnce(false, &cpu);
    if (seconds <= 0.0) state.SkipWithError("the game did not reach its title");
    state.SetIterationTime(seconds);
    total += cpu;
    ++runs;
  }
  SetTestClock(nullptr);
  // The figure is the start-up's work: the main thread's processor time to the first Title frame.
  if (runs > 0) largestFilesMilliseconds = total / static_cast<double>(runs) * 1000.0;
  state.counters["work_ms"] = largestFilesMilliseconds;
  static const bool printed = [] {
    std::atexit([] { std::printf("start-up with the largest user files: %.0f ms\n", largestFilesMilliseconds); });
    return true;
  }();
  (void)printed;
}
BENCHMARK(BM_StartupWithTheLargestUserFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The checks the XML reader runs before the parser (nesting depth and attribute count) over every XML file of the
// default data, read once beforehand.
double checkMilliseconds = 0.0;

void BM_XmlChecksOfTheDefaultData(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const char* name : {"schema.xml", "gui.xml", "terrain.xml", "terrainobjects.xml", "players.xml"}) {
    std::ifstream file(BuildFolder() / name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    texts.push_back(text.str());
  }
  int32_t deepest = 0;
  for (auto _ : state) {
    const SteadyClock::time_point start = SteadyClock::now();
    for (const std::string& text : texts) {
      const int32_t depth = MaxXmlNestingDepth(text.data(), text.size());
      const int32_t attributes = MaxXmlAttributeCount(text.data(), text.size());
      deepest = std::max(deepest, depth);
      benchmark::DoNotOptimize(attributes);
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    state.SetIterationTime(seconds);
    checkMilliseconds = seconds * 1000.0;
  }
  state.counters["deepest"] = deepest;
  static const bool printed = [] {
    std::atexit(
        [] { std::printf("depth and attribute checks of the default data's XML: %.3f ms\n", checkMilliseconds); });
    return true;
  }();
  (void)printed;
}
BENCHMARK(BM_XmlChecksOfTheDefaultData)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The real program from exec to exit, three frames long: process start, start-up, the hold, the first Title
// frame and the exit that writes the settings.
void BM_ProgramRunOfThreeFrames(benchmark::State& state) {
  const std::string command = "TIDEFRONT_RUN_FRAMES=3 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                              (BuildFolder() / "tidefront").string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    TheEnvironment().FreshUserFolders();
    const SteadyClock::time_point start = SteadyClock::now();
    const int status = std::system(command.c_str());
    state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
    if (status != 0) state.SkipWithError("the program failed");
  }
}
BENCHMARK(BM_ProgramRunOfThreeFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
