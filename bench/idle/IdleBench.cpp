// The game left alone: the real Game on the default data, headless at 1024 x 768 with its frames paced as on a
// screen, idle in Playing for ten seconds (and on the title for five). Prints the processor time the whole
// program took as a share of one core.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "bench/support/BenchEnvironment.h"
#include "bench/support/FigureReporter.h"
#include "engine/os/Window.h"
#include "game/shell/Game.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// The share of one core by screen.
double playingShare = -1.0;
double titleShare = -1.0;

// Processor seconds of every thread of the program so far.
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// A Game that waits on the screen it is asked about (the title, or a new game's Playing) as a player who has
// stepped away would, then measures the processor time of that wait.
class IdleGame : public Game {
 public:
  GameState screen = GameState::Playing;
  double seconds = 10.0;
  double share = -1.0;

  int32_t PreCreateWindow() override {
    const int32_t result = Game::PreCreateWindow();
    params.width = 1024;
    params.height = 768;
    return result;
  }

  int32_t Frame() override {
    const int32_t result = Game::Frame();
    if (!pressed && !splashPhase && passCount >= 3 && State() == GameState::Title) {
      pressed = true;
      if (screen == GameState::Playing) {
        settings.AskTutorial = 0;
        settings.SoundVolume = 0;
        settings.MusicVolume = 0;
        ChangeState(GameState::InitGame);
      }
    } else if (pressed && !measuring && State() == screen) {
      // The first frames of a screen load and lay out; the wait starts once they are done.
      if (++settleFrames == 30) {
        measuring = true;
        start = SteadyClock::now();
        startProcessor = ProcessorSeconds();
      }
    } else if (measuring) {
      const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
      if (elapsed >= seconds) {
        share = (ProcessorSeconds() - startProcessor) / elapsed * 100.0;
        RequestQuit();
      }
    } else if (pressed && State() == GameState::Title && screen != GameState::Title) {
      RequestQuit();
    }
    return result;
  }

 private:
  bool pressed = false;
  bool measuring = false;
  int32_t settleFrames = 0;
  SteadyClock::time_point start;
  double startProcessor = 0.0;
};

void RunIdle(benchmark::State& state, GameState screen, double seconds, double& share) {
  static benchsupport::BenchEnvironment environment("idle");
  for (auto _ : state) {
    environment.FreshUserFolders();
    SetRunFrameLimit(0);
    IdleGame game;
    game.screen = screen;
    game.seconds = seconds;
    // Paced as on a screen, though the dummy driver shows nothing.
    game.SetFramePacing(FramePacing::On);
    const SteadyClock::time_point start = SteadyClock::now();
    RunGame(game, 0, nullptr);
    state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
    if (game.share < 0) {
      state.SkipWithError("the game did not reach the screen to wait on");
      return;
    }
    share = game.share;
    state.counters["cpu %"] = share;
  }
}

void BM_IdlePlaying(benchmark::State& state) { RunIdle(state, GameState::Playing, 10.0, playingShare); }
BENCHMARK(BM_IdlePlaying)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_IdleTitle(benchmark::State& state) { RunIdle(state, GameState::Title, 5.0, titleShare); }
BENCHMARK(BM_IdleTitle)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("idle Playing CPU: %.1f %%\n", playingShare);
  std::printf("idle title CPU: %.1f %%\n", titleShare);
  return reporter.ExitCode();
}
