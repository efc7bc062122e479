// The battle's drawing half at 640 x 480 (and 1920 x 1080): the world with water, rain and fog over armed units of
// four players in view, 40 shields, 20 beams and 300 tracers; the sound field's upkeep over 1 000 objects; and the
// tracks of 500 moving tanks.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/FigureReporter.h"
#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "game/services/GameSettings.h"
#include "game/terrain/TerrainMap.h"
#include "game/view/WorldView.h"
#include "game/world/AniInst.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"
#include "tests/game/view/MemoryPictures.h"

namespace {

// Builds a battle in memory and times its drawing, its sound upkeep and its track marking
// separately. The Battlefield constructor connects world, view, terrain, players and a silent
// sound player, then scatters objects over the first 640 x 480 pixels of a 3840 x 3840 map. Frame
// runs the drawing calls in order on the bitmap that Resize last made. After the registered
// benchmarks, main times 400 single frames itself for a percentile and prints the reporter's
// figures under fixed labels.
constexpr int32_t kMapTiles = 80;
constexpr int32_t kTile = 48;

// Units are 32 x 32 pictures, everything else 8 x 8; the weather layer is 256 x 256.
int PictureSide(const std::string& name) {
  // Searching backwards from position 0 can match only at the start of the name, so this is a
  // prefix test: "units\hull 0003.bmp" gives 32, while "effects\beam.bmp" falls through to 8.
  if (name.rfind("units", 0) == 0) return 32;
  if (name.rfind("gui", 0) == 0) return 256;
  return 8;
}

// The order of the entries matters: Add takes the hull by index 2, the third animation here. Beam
// and Tracks are looked up by name. The raw string keeps the backslashes of the paths as they are.
constexpr const char* kSchema = R"(
<animations>
  <animation Name="None" Image="effects\none.bmp"/>
  <animation Name="Beam" Image="effects\beam.bmp" FPS="0" Render="add" Compile="0" Offset="c"/>
  <animation Name="Hull" Image="units\hull %04d.bmp" NumAngles="16" Offset="c"/>
  <animation Name="Tracks" Image="effects\tracks.bmp" FPS="0" Compile="0" RenderOp="5" Offset="c"/>
</animations>
<particlecontrollers/>
)";

// Silent sound: counts what would play, so the field's own work is what is timed.
class CountingPlayer final : public ObjectSoundPlayer {
 public:
  // Every query answers that nothing is playing, so the sound field never finds an earlier sound
  // still running.
  bool IsPlaying(int32_t, const Obj*) const override { return false; }
  int32_t CountPlaying(int32_t, const char*) const override { return 0; }
  int32_t CountPlayingWithValue(int32_t, int32_t) const override { return 0; }
  // The comma expression counts the call and then returns 0.
  int32_t Play(int32_t, const SoundObject*, const SoundObject*, const Vector2D*) override { return ++played, 0; }
  void Stop(int32_t, const Obj*) override {}
  void Adjust(const Obj*, int32_t, int32_t) override {}
  int32_t PlayingCount() const override { return 0; }
  const Obj* PlayingOwner(int32_t) const override { return nullptr; }
  bool Preload(const char*) override { return true; }
  int64_t played = 0;
};

// Members are destroyed in reverse order, so the players go before the view and the world that
// point at them. The destructor therefore detaches them first.
struct Battlefield {
  World world;
  viewtest::MemoryPictures pictures{PictureSide};
  FrameContext context;
  GameSettings settings;
  TiXmlDocument schema;
  std::unique_ptr<WorldView> view;
  std::unique_ptr<TerrainMap> terrain;
  RandomStream random{777};
  Player players[4];
  Bitmap screen;
  CountingPlayer sounds;

  // The first 40 units get shields and the next 20 get beams, so 200 units leave 140 plain ones.
  // The 300 tracers are added whatever the count, even for 0 units.
  explicit Battlefield(int32_t units) {
    world.pools.Size(4000);
    world.SetMapSize(kMapTiles, kMapTiles, kTile, kTile);
    world.pathGrid.InitPathGrid(kMapTiles, kMapTiles);
    context.Pictures = &pictures;
    schema.Parse(kSchema);
    view = std::make_unique<WorldView>(world, context, settings, schema);
    // Must come before the lookup of "Beam" below and before Add, which both use the definitions
    // loaded here.
    view->LoadParticleControllers(0);
    view->ResetParticles(kMapTiles * kTile, kMapTiles * kTile);
    terrain = std::make_unique<TerrainMap>(world, settings, context);
    terrain->CreateMapsOfSide(kMapTiles, kMapTiles);
    terrain->AllocateTerrainBitmap();
    terrain->terrainBitmap.Fill(0x305A28);
    view->terrainMap = terrain.get();
    view->terrainPicture = &terrain->terrainBitmap;
    view->fogOfWar = 1;
    view->SetWeather(true, WorldView::WeatherRain);
    for (int32_t i = 0; i < 4; ++i) {
      players[i].Number = i + 1;
      players[i].Color = 0x2040FF << i;
      // One bit per player: 1, 2, 4 and 8.
      players[i].VisionMask = 1u << i;
      world.players.Add(&players[i]);
    }
    world.localPlayer = &players[0];
    // The value 1 is the vision mask of players[0], the local player, so that bit is set over the
    // whole map.
    for (uint16_t& word : world.pathGrid.VisibilityArray) word = 1;
    view->unitSounds.SetPlayer(&sounds);
    Resize(640, 480);
    const int32_t beam = world.definitions.FindParticleController("Beam");
    for (int32_t i = 0; i < units; ++i) {
      Unit* unit = Add(static_cast<float>(random.Range(0, 640)), static_cast<float>(random.Range(0, 480)), i % 4);
      if (i < 40) {
        unit->ShieldRad = 80.0f + static_cast<float>(random.Range(0, 80));
        unit->ClassFlags |= ClassFlag::Built;
      } else if (i < 60) {
        unit->ClassFlags2 |= ClassFlag2::Laser;
        unit->EffectIndex[EffectProjectile] = static_cast<uint8_t>(beam);
        unit->ReturnPoint = Vector2D(1, 1);
        // The aim point is at most 200 to the side and 150 up, so no more than 250 away and well
        // inside the range of 400 set below.
        unit->AimPoint = unit->Pos + Vector2D(static_cast<float>(random.Range(-200, 200)), -150.0f);
        unit->Range = 400.0f;
        unit->LaserOn = 1.0f;
      }
    }
    for (int32_t i = 0; i < 300; ++i) {
      // Tracers do not go through Add: they get no hull picture, health or sound, only a velocity
      // and a draw layer of their own.
      Unit* shot = new Unit();
      shot->ClassFlags |= ClassFlag::Ammo | ClassFlag::Transform | ClassFlag::Unit;
      shot->Owner = &players[i % 4];
      shot->Pos = {static_cast<float>(random.Range(0, 640)), static_cast<float>(random.Range(0, 480))};
      shot->Velocity = {static_cast<float>(random.Range(-300, 300)), static_cast<float>(random.Range(-300, 300))};
      shot->DrawLayer = 40;
      world.AddObject(shot);
    }
    world.UpdateObjectList();
  }
  // Objects refer to their owners, so they are deleted while the players still exist. The players
  // are members of this struct, so the world's list is only emptied and nothing in it is freed
  // here.
  ~Battlefield() {
    view->ResetParticles(0, 0);
    world.DeleteAllObjects();
    world.players.Clear();
    world.localPlayer = nullptr;
  }
  // The bitmap and the view rectangle must change together, as the view draws into the one by the
  // measure of the other.
  void Resize(int32_t width, int32_t height) {
    screen.Create(width, height);
    context.Target = &screen;
    view->viewRect = Rect(0, 0, width, height);
  }
  Unit* Add(float x, float y, int32_t player) {
    Unit* unit = new Unit();
    unit->Pos = {x, y};
    unit->Rot = static_cast<float>(random.Range(0, 360));
    unit->DrawLayer = 20;
    unit->ClassFlags |= ClassFlag::Transform | ClassFlag::Unit | ClassFlag::Gun | ClassFlag::Mobile |
                        ClassFlag::Attackable | ClassFlag::Ground;
    unit->Owner = &players[player];
    unit->Health = unit->MaxHealth = 100;
    unit->SoundIds[kUnitSoundMove] = 2;
    AniInst* hull = new AniInst();
    // Index 2 is the "Hull" entry of kSchema; a new entry before it would give the units another
    // picture.
    hull->Bind(world.definitions.effectAnimations[2]);
    unit->Children.Add(hull);
    world.AddObject(unit);
    return unit;
  }
  // One frame's drawing half: the draw list, the world with water, shields, beams and tracers, rain and fog.
  void Frame() {
    // A fixed frame time makes each frame advance the effects equally, however long the drawing
    // really takes.
    view->realFrameTime = 1.0f / 60.0f;
    // The list has to be rebuilt before DrawWorld, which draws from it.
    view->BuildDrawList();
    view->DrawWorld(context);
    view->DrawWeather(context);
    view->DrawFogOverlay();
    view->UpdateScreenShake(context);
  }
};

void BM_Battlefield(benchmark::State& state) {
  Battlefield field(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) field.Frame();
  // The count left by the last frame shows how many objects were really drawn.
  state.counters["drawn"] = field.world.drawList.Count();
}

void BM_Battlefield1080(benchmark::State& state) {
  Battlefield field(1000);
  // The units stay in the 640 x 480 corner they were placed in, so the extra cost over the smaller
  // view comes from the larger area, not from more units.
  field.Resize(1920, 1080);
  for (auto _ : state) field.Frame();
}

void BM_SoundUpkeep(benchmark::State& state) {
  Battlefield field(1000);
  field.view->BuildDrawList();
  UnitSounds& sounds = field.view->unitSounds;
  // The centre of the 640 x 480 area. Its corners are 400 away, so with a radius of 320 some units
  // lie outside the circle.
  sounds.centre = Vector2D(320, 240);
  sounds.radius = 320;
  for (auto _ : state) sounds.Update(field.world, 1.0f / 22.0f, 1.0f / 60.0f, 90);
}

void BM_UpdateTracks(benchmark::State& state) {
  Battlefield field(0);
  TerrainMap& terrain = *field.terrain;
  Bitmap blot, mask;
  blot.Create(8, 8);
  blot.Fill(0x404040);
  mask.Create(8, 8);
  mask.Fill(0x00FF00);
  // One picture serves as both the blot and the worn ground; the terrain keeps only pointers to
  // these local bitmaps.
  terrain.blotPicture = terrain.wornPicture = &blot;
  terrain.trackPicture = &mask;
  terrain.trackPictureCopy.Copy(mask);
  std::vector<Unit*> tanks;
  const int32_t tracks = field.world.definitions.FindParticleController("Tracks");
  for (int32_t i = 0; i < 500; ++i) {
    // Positions from 100 to 3500 keep the tanks, and their 9-pixel moves, inside the 3840-pixel
    // map. The tanks are also kept in a vector of their own, so the loop need not search the world
    // for them.
    Unit* tank = field.Add(static_cast<float>(field.random.Range(100, 3500)),
                           static_cast<float>(field.random.Range(100, 3500)), i % 4);
    tank->EffectIndex[EffectTracks] = static_cast<uint8_t>(tracks);
    tanks.push_back(tank);
  }
  float direction = 1.0f;
  for (auto _ : state) {
    // Every tank has covered a track's length since the last frame, so each lays its marks.
    for (Unit* tank : tanks) {
      tank->Pos.x += 9.0f * direction;
      terrain.UpdateTracks(field.context, tank);
    }
    // Turning round after each pass makes the tanks swing between two places 9 pixels apart, so
    // they stay on the map however many iterations run.
    direction = -direction;
  }
}

}  // namespace

BENCHMARK(BM_Battlefield)->Arg(200)->Arg(1000)->MinTime(0.5);
BENCHMARK(BM_Battlefield1080)->MinTime(0.3);
BENCHMARK(BM_SoundUpkeep)->MinTime(0.3);
BENCHMARK(BM_UpdateTracks)->MinTime(0.3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The 99th percentile of single frames of the 1 000-unit battle.
  double p99 = 0;
  {
    // A fresh battle, so the percentile does not depend on what the benchmarks before it left
    // behind.
    Battlefield field(1000);
    std::vector<double> frames;
    for (int32_t i = 0; i < 400; ++i) {
      const auto start = std::chrono::steady_clock::now();
      field.Frame();
      frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    // With 400 sorted frames this is index 396, which leaves three frames at or above it.
    p99 = frames[frames.size() * 99 / 100];
  }
  // The names must match the registered ones, including the argument after the slash. Seconds are
  // multiplied by 1e3 to print milliseconds.
  std::printf("battlefield 200 units: %.3f ms\n", reporter.Seconds("BM_Battlefield/200") * 1e3);
  std::printf("battlefield p99: %.3f ms\n", p99 * 1e3);
  std::printf("battlefield 1920x1080: %.3f ms\n", reporter.Seconds("BM_Battlefield1080") * 1e3);
  std::printf("sound upkeep 1000 objects: %.3f ms\n", reporter.Seconds("BM_SoundUpkeep") * 1e3);
  std::printf("UpdateTracks 500 tanks: %.3f ms\n", reporter.Seconds("BM_UpdateTracks") * 1e3);
  std::printf("battlefield: %.3f ms\n", reporter.Seconds("BM_Battlefield/1000") * 1e3);
  benchmark::Shutdown();
  return 0;
}
