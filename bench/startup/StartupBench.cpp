// Headless start-up to the first Title frame, in the built data folder: with the splash hold skipped by a test
// clock, with the real clock (the hold included), and as a whole program run that also ends.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "engine/os/Window.h"
#include "game/shell/Game.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// The build folder holds the data and the program; the benchmark program lives one folder below it.
std::filesystem::path BuildFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// Runs every start in the data folder, headless, with private user folders that start empty each time.
struct Environment {
  std::filesystem::path userRoot;

  Environment() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char pattern[] = "/tmp/tidefront-startup-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    userRoot = pattern;
    if (chdir(BuildFolder().c_str()) != 0) std::abort();
  }
  ~Environment() {
    std::error_code ignored;
    std::filesystem::remove_all(userRoot, ignored);
  }
  void FreshUserFolders() const {
    std::error_code ignored;
    std::filesystem::remove_all(userRoot / "data", ignored);
    std::filesystem::remove_all(userRoot / "config", ignored);
    setenv("XDG_DATA_HOME", (userRoot / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (userRoot / "config").c_str(), 1);
  }
  std::string Log() const {
    std::ifstream file(userRoot / "data" / "Velmarn" / "Tidefront" / "log.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

Environment& TheEnvironment() {
  static Environment environment;
  return environment;
}

// A Game that notes the moment its first Title frame is drawn and then ends.
class TimedGame : public Game {
 public:
  SteadyClock::time_point firstTitleFrame;
  bool reached = false;

  int32_t Frame() override {
    const int32_t result = Game::Frame();
    if (!reached && !splashPhase && passCount >= 3 && State() == GameState::Title) {
      firstTitleFrame = SteadyClock::now();
      reached = true;
      RequestQuit();
    }
    return result;
  }
};

// Seconds from before the Game exists to its first Title frame; 0 when it never got there.
double StartOnce() {
  TheEnvironment().FreshUserFolders();
  SetRunFrameLimit(0);
  const SteadyClock::time_point start = SteadyClock::now();
  TimedGame game;
  RunGame(game, 0, nullptr);
  if (!game.reached) return 0.0;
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
