// The whole Playing frame (world update and drawing) of the real Game on the default data, headless at 640 x 480:
// a MapSize 1 map (120 x 120 tiles) with 4 players of 250 units each, half of them moving, the view on a base.
// Prints the time of each profile label, then the frame's 99th percentile and its median.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/FigureReporter.h"
#include "engine/core/MathHelpers.h"
#include "engine/os/Window.h"
#include "engine/platform/Profiler.h"
#include "game/shell/Game.h"
#include "game/world/Order.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int32_t kMapTiles = 120;
constexpr int32_t kTile = 48;
constexpr int32_t kPlayers = 4;
constexpr int32_t kUnitsPerPlayer = 250;

// The build folder holds the data; the benchmark program lives one folder below it.
std::filesystem::path BuildFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// Headless, in the data folder, with private user folders.
struct Environment {
  std::filesystem::path userRoot;
  Environment() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char pattern[] = "/tmp/tidefront-playing-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    userRoot = pattern;
    setenv("XDG_DATA_HOME", (userRoot / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (userRoot / "config").c_str(), 1);
    if (chdir(BuildFolder().c_str()) != 0) std::abort();
  }
  ~Environment() {
    std::error_code ignored;
    std::filesystem::remove_all(userRoot, ignored);
  }
};

// The frame times of the timed frames, and the per-label seconds per frame.
std::vector<double> frameSeconds;
std::map<std::string, double> labelSeconds;

// A Game that, once its data is loaded, builds the battle and hands its frames to the benchmark loop.
class BenchGame : public Game {
 public:
  benchmark::State* state = nullptr;
  bool ran = false;

  // The display is 640 x 480 whatever the machine's screen.
  int32_t PreCreateWindow() override {
    const int32_t result = Game::PreCreateWindow();
    params.width = 640;
    params.height = 480;
    return result;
  }

  int32_t Frame() override {
    const int32_t result = Game::Frame();
    if (!ran && !splashPhase && passCount >= 3) {
      ran = true;
      Run();
      RequestQuit();
    }
    return result;
  }

 private:
  // A finished unit of the named type at a point, owned by the player.
  Unit* Place(const char* name, Vector2D at, Player* owner) {
    Unit* type = world.FindUnitDef(name);
    if (!type) return nullptr;
    Unit* unit = new Unit();
    if (!unit) return nullptr;
    if (world.CloneUnitDefinition(nullptr, type, unit) != 0) {
      world.UnlinkObject(unit);
      return nullptr;
    }
    unit->Pos = at;
    unit->Owner = owner;
    unit->ClassFlags |= ClassFlag::Built;
    unit->BuildTime = 0;
    for (Sphere& sphere : unit->Spheres) {
      sphere.x += at.x;
      sphere.y += at.y;
    }
    if (unit->HasClassFlags(ClassFlag::Airborne)) unit->Altitude = 1;
    if (world.AddObject(unit) != 0) {
      world.UnlinkObject(unit);
      return nullptr;
    }
    return unit;
  }

  void Build() {
    sessionHost.ReloadDefinitions();
    world.random.Seed(2026);
    if (!world.SetMapSize(kMapTiles, kMapTiles, kTile, kTile) || !world.pathGrid.InitPathGrid(kMapTiles, kMapTiles))
      return;
    for (int32_t i = 0; i < kPlayers; ++i) {
      Player* player = new Player();
      player->Number = i + 1;
      player->Type = i == 0 ? PlayerHuman : PlayerNormal;
      player->VisibilityBit = 1u << i;
      player->VisionMask = player->VisibilityBit;
      player->Color = 0x2040FFu << i;
      world.players.Add(player);
    }
    world.localPlayer = world.players[0];
    terrain.Create(kMapTiles * kTile, kMapTiles * kTile);
    terrain.Fill(0x305A28);
    worldView.terrainPicture = &terrain;
    static const char* const kBase[] = {"Headquarters", "Land Factory", "Wind Turbine", "Storage", "Gun Turret"};
    static const char* const kArmy[] = {"Rover Tank", "Rifleman", "Flak Track", "Engineer", "Gunship", "Salvager"};
    RandomStream& random = world.random;
    for (int32_t p = 0; p < kPlayers; ++p) {
      Player* owner = world.players[p];
      // Bases in the four corners, the first one under the camera.
      const float baseX = static_cast<float>((p % 2 == 0 ? 8 : kMapTiles - 24) * kTile);
      const float baseY = static_cast<float>((p / 2 == 0 ? 8 : kMapTiles - 24) * kTile);
      for (int32_t i = 0; i < kUnitsPerPlayer; ++i) {
        const bool building = i < 20;
        const char* name = building ? kBase[i % 5] : kArmy[i % 6];
        const Vector2D at{baseX + static_cast<float>(building ? (i % 5) * 3 * kTile : random.Range(0, 16 * kTile)),
                          baseY + static_cast<float>(building ? (i / 5) * 3 * kTile : random.Range(0, 16 * kTile))};
        Unit* unit = Place(name, at, owner);
        if (!unit || building || i % 2 != 0) continue;
        // Half the army crosses the map to the base opposite.
        const Vector2D goal{static_cast<float>(random.Range(kTile, (kMapTiles - 1) * kTile)),
                            static_cast<float>(random.Range(kTile, (kMapTiles - 1) * kTile))};
        unit->InsertOrder(1, OrderFindPath, 1.0f, goal, nullptr, -1, 1);
      }
    }
    world.UpdateObjectList();
    worldView.cameraOffset = {static_cast<float>(6 * kTile), static_cast<float>(6 * kTile)};
    worldView.guiHidden = 1;
    // The mouse rests in the middle of the screen, away from the edges that scroll the view.
    gameInterface.mouseDispatch.mouse = Point(320, 240);
  }

  void Run() {
    Build();
    ChangeState(GameState::Playing);
    settings.SoundVolume = 0;
    startup.repeatable = true;
    // Let the first path requests and sight settle before timing.
    for (int32_t i = 0; i < 30; ++i) DrawGame();
    InitProfiler();
    frameSeconds.clear();
    for (auto _ : *state) {
      const SteadyClock::time_point start = SteadyClock::now();
      gameFrameTime = realFrameTime = 1.0f / 60.0f;
      DrawGame();
      const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
      frameSeconds.push_back(seconds);
      state->SetIterationTime(seconds);
    }
    const double frames = static_cast<double>(std::max<size_t>(frameSeconds.size(), 1));
    labelSeconds.clear();
    for (const ProfileSection& section : ProfileSections()) labelSeconds[section.name] = section.time / frames;
    ShutdownProfiler();
    state->counters["objects"] = world.objects.Count();
    state->counters["drawn"] = world.drawList.Count();
    world.DeleteAllObjects();
    worldView.terrainPicture = nullptr;
  }

  Bitmap terrain;
};

void BM_PlayingFrame(benchmark::State& state) {
  static Environment environment;
  (void)environment;
  SetRunFrameLimit(0);
  BenchGame game;
  game.state = &state;
  RunGame(game, 0, nullptr);
  if (!game.ran) state.SkipWithError("the game did not start");
}
BENCHMARK(BM_PlayingFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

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
  std::printf("playing frame p99: %.3f ms\n", Percentile(frameSeconds, 0.99) * 1000.0);
  std::printf("playing frame median: %.3f ms\n", Percentile(frameSeconds, 0.5) * 1000.0);
  return 0;
}
