// A new game on the default data, headless in the built data folder: from the title's START (the switch to the
// loading screen) to the end of the first Playing frame, on the smallest map with two players and on the largest
// with four; the loading screen's stages as the game logs them, and the program's peak memory. Beside the time a
// player waits (the loading screen stays at least a second and a half to be read) it prints the processor time of
// the way, the work the start costs, which the hold and the other programs of a shared machine do not lengthen.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "bench/support/BenchEnvironment.h"
#include "bench/support/FigureReporter.h"
#include "engine/os/Window.h"
#include "game/shell/Game.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Processor seconds of the calling thread.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The processor seconds of each map size's starts, the last run's.
std::map<int32_t, double> workSeconds;

// Every game runs in the data folder, headless, with user folders that start empty each time.
benchsupport::BenchEnvironment& TheEnvironment() {
  static benchsupport::BenchEnvironment environment("newgame");
  return environment;
}

// A Game that, at its first Title frame, chooses the map and players and presses START; it ends after the first
// Playing frame, noting how long the way took.
class NewGame : public Game {
 public:
  int32_t mapSize = 0;
  int32_t playerCount = 2;
  SteadyClock::time_point started;
  double startedWork = 0.0;
  double seconds = 0.0;
  double work = 0.0;
  bool pressed = false;

  int32_t Frame() override {
    const int32_t result = Game::Frame();
    if (!pressed && !splashPhase && passCount >= 3 && State() == GameState::Title) {
      settings.MapSize = mapSize;
      settings.NumPlayers = playerCount;
      settings.VictoryType = 1;
      settings.Landscape = 1;
      settings.Climate = 1;
      settings.AskTutorial = 0;
      pressed = true;
      started = SteadyClock::now();
      startedWork = ThreadSeconds();
      ChangeState(GameState::InitGame);
    } else if (pressed && seconds == 0.0) {
      if (State() == GameState::Playing) {
        seconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
        work = ThreadSeconds() - startedWork;
      }
      RequestQuit();
    }
    return result;
  }
};

// The seconds a logged stage took ("<label>... in %.1f"), the last of the log; 0 when absent.
double Stage(const std::string& log, const char* label) {
  const size_t at = log.rfind(label);
  if (at == std::string::npos) return 0.0;
  const size_t in = log.find(" in ", at);
  double value = 0.0;
  if (in != std::string::npos) std::sscanf(log.c_str() + in, " in %lf", &value);
  return value;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_NewGame(benchmark::State& state) {
  const int32_t mapSize = static_cast<int32_t>(state.range(0));
  const int32_t players = static_cast<int32_t>(state.range(1));
  std::string log;
  for (auto _ : state) {
    TheEnvironment().FreshUserFolders();
    SetRunFrameLimit(0);
    NewGame game;
    game.mapSize = mapSize;
    game.playerCount = players;
    RunGame(game, 0, nullptr);
    if (game.seconds <= 0.0) state.SkipWithError("the game did not reach its first Playing frame");
    state.SetIterationTime(game.seconds);
    workSeconds[mapSize] += game.work / static_cast<double>(state.max_iterations);
    log = TheEnvironment().Log();
  }
  const char* const stages[] = {"Loaded effects",           "Loaded units",   "GenerateTerrain", "PlaceTerrainObjects",
                                "Created starting objects", "Init player AI", "Init map",        "Init game"};
  for (const char* stage : stages) state.counters[std::string(stage) + "_s"] = Stage(log, stage);
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_NewGame)->Args({0, 2})->Args({3, 4})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("new game peak memory: %.0f MB\n", PeakMegabytes());
  std::printf("new game MapSize 0: %.3f s\n", reporter.Seconds("BM_NewGame/0/2"));
  std::printf("new game MapSize 3: %.3f s\n", reporter.Seconds("BM_NewGame/3/4"));
  std::printf("new game MapSize 0 work: %.3f s\n", workSeconds[0]);
  std::printf("new game MapSize 3 work: %.3f s\n", workSeconds[3]);
  benchmark::Shutdown();
  return reporter.ExitCode();
}
