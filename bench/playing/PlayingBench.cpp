// The whole Playing frame (world update, drawing and the present to the window) of the real Game on the default
// data, headless at 640 x 480 and 1920 x 1080: the largest map (MapSize 3) with 4 players of 250 units each, half
// of them moving, the view on a base. Each frame is timed by the processor time of its thread. Prints the time of
// each profile label at 640 x 480, then each size's 99th percentile and median frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/BenchEnvironment.h"
#include "bench/support/FigureReporter.h"
#include "engine/core/MathHelpers.h"
#include "engine/os/Window.h"
#include "engine/platform/Profiler.h"
#include "game/shell/Game.h"
#include "game/world/Order.h"

namespace {

constexpr int32_t kPlayers = 4;
constexpr int32_t kUnitsPerPlayer = 250;

// The frame times of the timed frames by display width, and the per-label seconds per frame at 640 x 480.
std::map<int32_t, std::vector<double>> frameSeconds;
std::map<std::string, double> labelSeconds;

// Processor seconds of the calling thread: the frame's own work, which the other programs of a shared machine do
// not lengthen.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A Game that starts a MapSize 3 game of four players from its title, then adds the armies and hands its frames
// to the benchmark loop.
class BenchGame : public Game {
 public:
  benchmark::State* state = nullptr;
  int32_t width = 640;
  int32_t height = 480;
  bool pressed = false;
  bool ran = false;

  // The display has the benchmark's size whatever the machine's screen.
  int32_t PreCreateWindow() override {
    const int32_t result = Game::PreCreateWindow();
    params.width = width;
    params.height = height;
    return result;
  }

  int32_t Frame() override {
    const int32_t result = Game::Frame();
    if (!pressed && !splashPhase && passCount >= 3 && State() == GameState::Title) {
      settings.MapSize = 3;
      settings.NumPlayers = kPlayers;
      settings.VictoryType = 1;
      settings.AskTutorial = 0;
      settings.SoundVolume = 0;
      pressed = true;
      ChangeState(GameState::InitGame);
    } else if (pressed && !ran && State() == GameState::Playing) {
      ran = true;
      TimeFrames();
      RequestQuit();
    } else if (pressed && !ran && State() == GameState::Title) {
      RequestQuit();
    }
    return result;
  }

 private:
  // A finished unit of the named type at a point, owned by the player.
  Unit* Place(const char* name, Vector2D at, Player* owner) {
    Unit* type = world.definitions.FindUnitDef(name);
    if (!type) return nullptr;
    Unit* unit = new Unit();
    if (!unit) return nullptr;
    if (world.definitions.CloneUnitDefinition(nullptr, type, unit) != 0) {
      world.UnlinkObject(unit);
      return nullptr;
    }
    unit->Pos = at;
    world.ClampToMap(unit->Pos);
    unit->Owner = owner;
    unit->ClassFlags |= ClassFlag::Built;
    unit->BuildTime = 0;
    for (Sphere& sphere : unit->Spheres) {
      sphere.x += unit->Pos.x;
      sphere.y += unit->Pos.y;
    }
    if (unit->HasClassFlags(ClassFlag::Airborne)) unit->Altitude = 1;
    if (world.AddObject(unit) != 0) {
      world.UnlinkObject(unit);
      return nullptr;
    }
    return unit;
  }

  // Every player's army up to 250 units around its headquarters; every second one is sent across the map.
  void AddArmies() {
    static const char* const kArmy[] = {"Rover Tank", "Rifleman", "Flak Track", "Engineer", "Gunship", "Salvager"};
    RandomStream random(2026);
    const int32_t tile = world.tileWidth;
    const int32_t mapPixels = world.mapWidth * tile;
    for (Player* owner : world.players) {
      Vector2D base{static_cast<float>(mapPixels / 2), static_cast<float>(mapPixels / 2)};
      int32_t owned = 0;
      for (const Unit* object : world.objects) {
        if (object->Owner != owner) continue;
        ++owned;
        if (object->Name == "Headquarters") base = object->Pos;
      }
      for (int32_t i = owned; i < kUnitsPerPlayer; ++i) {
        const Vector2D at{base.x + static_cast<float>(random.Range(-8 * tile, 8 * tile)),
                          base.y + static_cast<float>(random.Range(-8 * tile, 8 * tile))};
        Unit* unit = Place(kArmy[i % 6], at, owner);
        if (!unit || i % 2 != 0) continue;
        const Vector2D goal{static_cast<float>(random.Range(tile, mapPixels - tile)),
                            static_cast<float>(random.Range(tile, mapPixels - tile))};
        unit->InsertOrder(1, OrderFindPath, 1.0f, goal, nullptr, -1, 1);
      }
    }
    world.UpdateObjectList();
  }

  void TimeFrames() {
    AddArmies();
    // The mouse rests in the middle of the screen, away from the edges that scroll the view.
    gameInterface.mouseDispatch.mouse = Point(width / 2, height / 2);
    const Vector2D camera = worldView.cameraOffset;
    // Let the first path requests and sight settle before timing.
    for (int32_t i = 0; i < 30; ++i) Step();
    // The labels are timed at the small size only: the profiler's own clock reads would weigh on the figures.
    const bool profiled = width == 640;
    if (profiled) InitProfiler();
    std::vector<double>& times = frameSeconds[width];
    times.clear();
    for (auto _ : *state) {
      worldView.cameraOffset = camera;
      const double start = ThreadSeconds();
      Step();
      Present();
      const double seconds = ThreadSeconds() - start;
      times.push_back(seconds);
      state->SetIterationTime(seconds);
    }
    if (profiled) {
      const double frames = static_cast<double>(std::max<size_t>(times.size(), 1));
      labelSeconds.clear();
      for (const ProfileSection& section : ProfileSections()) labelSeconds[section.name] = section.time / frames;
      ShutdownProfiler();
    }
    state->counters["objects"] = world.objects.Count();
    state->counters["drawn"] = world.drawList.Count();
  }

  // One whole frame of the game at 22 frames a second.
  void Step() {
    gameFrameTime = realFrameTime = 1.0f / 22.0f;
    DrawGame();
  }
};

void BM_PlayingFrame(benchmark::State& state) {
  // Headless, in the data folder, with private user folders.
  static const bool ready = [] {
    static benchsupport::BenchEnvironment environment("playing");
    environment.FreshUserFolders();
    return true;
  }();
  (void)ready;
  SetRunFrameLimit(0);
  BenchGame game;
  game.state = &state;
  game.width = static_cast<int32_t>(state.range(0));
  game.height = static_cast<int32_t>(state.range(1));
  RunGame(game, 0, nullptr);
  if (!game.ran) state.SkipWithError("the game did not reach its first Playing frame");
}
BENCHMARK(BM_PlayingFrame)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const auto& [name, seconds] : labelSeconds) std::printf("%s: %.3f ms\n", name.c_str(), seconds * 1000.0);
  std::printf("playing frame p99: %.3f ms\n", Percentile(frameSeconds[640], 0.99) * 1000.0);
  std::printf("playing frame median: %.3f ms\n", Percentile(frameSeconds[640], 0.5) * 1000.0);
  std::printf("playing frame 1080 p99: %.3f ms\n", Percentile(frameSeconds[1920], 0.99) * 1000.0);
  std::printf("playing frame 1080 median: %.3f ms\n", Percentile(frameSeconds[1920], 0.5) * 1000.0);
  return reporter.ExitCode();
}
