// The production system's per-frame cost on a 120 x 120 map with four players among 20 000 objects: each player's
// 10 busy factories (2 of them repeating their items) and 2 busy labs, 15 extractors beside cooling towers, 60 idle
// salvagers and engineers, 10 mines and 5 gates; the frame is the production step of every player object, the
// infinite builds and the next orders of every idle unit.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/support/FigureReporter.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Random.h"
#include "game/world/ObjectPools.h"
#include "game/world/StepContext.h"
#include "game/world/World.h"

namespace {

constexpr int32_t kTile = 48;
constexpr int32_t kMapTiles = 120;
constexpr float kMapPixels = float(kMapTiles * kTile);
constexpr int32_t kPlayers = 4;
constexpr int32_t kObjects = 20000;
constexpr float kStep = 1.0f / 22.0f;

constexpr const char* kSchema = R"(<schema>
  <unit Name="Works" Id="1" Cost="1000" BuildTime="20" MaxHealth="1000" Width="3" Height="3" BuildOffset="0 96">
    <classes><class Name="Building"/><class Name="Factory"/></classes>
    <menu><group Name="Vehicles"><item Unit="Tank"/><item Unit="Buggy"/></group></menu></unit>
  <unit Name="Lab" Id="2" Cost="800" BuildTime="20" MaxHealth="800" Width="2" Height="2">
    <classes><class Name="Building"/><class Name="Lab"/><class Name="Factory"/></classes></unit>
  <unit Name="Tank" Id="3" Cost="300" BuildTime="6" MaxHealth="100" Speed="50" CollisionRad="16">
    <classes><class Name="Commandable"/><class Name="Ground"/><class Name="Armored"/></classes></unit>
  <unit Name="Buggy" Id="4" Cost="100" BuildTime="4" MaxHealth="50" Speed="80" CollisionRad="16">
    <classes><class Name="Commandable"/><class Name="Ground"/></classes></unit>
  <unit Name="Plating" Id="5" Type="Stat" Cost="500" BuildTime="100000" StatInclude="Armored" MaxHealth="10"/>
  <unit Name="Mine" Id="6" Cost="800" BuildTime="20" MaxHealth="800" Width="2" Height="2" ScavengeAmount="10">
    <classes><class Name="Building"/><class Name="Extractor"/></classes></unit>
  <unit Name="Cooling Tower" Id="7" Cost="400" BuildTime="10" MaxHealth="400" CoolingPerSecond="5">
    <classes><class Name="Building"/></classes></unit>
  <unit Name="Salvager" Id="8" Cost="400" BuildTime="10" MaxHealth="250" Speed="60" CollisionRad="16">
    <classes><class Name="Commandable"/><class Name="Ground"/><class Name="Scavenge"/></classes></unit>
  <unit Name="Engineer" Id="9" Cost="300" BuildTime="8" MaxHealth="200" Speed="55" Range="100" CollisionRad="16" ScavengeAmount="20">
    <classes><class Name="Commandable"/><class Name="Ground"/><class Name="Repair"/></classes></unit>
  <unit Name="Land Mine" Id="10" Cost="150" BuildTime="3" MaxHealth="50" Range="40" Attack="250" RepeatRate="1">
    <classes><class Name="Mine"/></classes></unit>
  <unit Name="Gate" Id="11" Cost="150" BuildTime="6" MaxHealth="800" Width="3" Height="1" Range="72">
    <classes><class Name="Gate"/></classes></unit>
  <unit Name="Scrap" Id="12" Debris="600" Occupy="0"/>
</schema>)";

// The economy world, made once.
struct EconomyWorld {
  TiXmlDocument schema;
  World world;
  Player players[kPlayers];
  RandomStream random{4848};
  std::vector<Unit*> busy;    // factories and labs kept busy
  std::vector<Unit*> actors;  // the units that get orders
  StepContext context{kStep, 0};

  EconomyWorld() {
    InitTrigTables();
    world.pools.Size(5000);
    schema.Parse(kSchema);
    world.definitions.schemaDocument = &schema;
    world.SetMapSize(kMapTiles, kMapTiles, kTile, kTile);
    world.pathGrid.InitPathGrid(kMapTiles, kMapTiles);
    for (int32_t i = 0; i < kPlayers; ++i) {
      players[i].Number = i + 1;
      players[i].Type = PlayerNormal;
      players[i].VisibilityBit = 1u << i;
      players[i].counts.Credits = 1000000000;
      players[i].MetalStorageTotal = 2.0e9f;
      world.players.Add(&players[i]);
    }
    world.localPlayer = &players[0];
    // The items load as the loading screen would load them, before anything is queued.
    for (const char* item : {"Tank", "Buggy", "Plating"}) {
      Unit* probe = new Unit();
      world.CreateUnitByName(item, probe);
      world.UnlinkObject(probe);
    }
    int32_t made = 0;
    for (int32_t p = 0; p < kPlayers; ++p) {
      Player* owner = &players[p];
      for (int32_t i = 0; i < 12; ++i) {
        Unit* factory = Place(i < 10 ? "Works" : "Lab", owner);
        busy.push_back(factory);
      }
      for (int32_t i = 0; i < 15; ++i) {
        Unit* extractor = Place("Mine", owner);
        Unit* tower = Place("Cooling Tower", owner);
        tower->Pos = extractor->Pos + Vector2D(float(kTile + kTile / 2), 0);
      }
      for (int32_t i = 0; i < 60; ++i) actors.push_back(Place(i % 2 ? "Engineer" : "Salvager", owner));
      for (int32_t i = 0; i < 10; ++i) actors.push_back(Place("Land Mine", owner));
      for (int32_t i = 0; i < 5; ++i) actors.push_back(Place("Gate", owner));
      made += 12 + 30 + 75;
    }
    for (int32_t i = 0; i < 40; ++i) Place("Scrap", nullptr);
    made += 40;
    // The rest of the map: rocks and ore lying about.
    for (; made < kObjects; ++made) {
      Unit* rock = new Unit();
      rock->ClassFlags |= ClassFlag::Static;
      rock->Pos = {Coordinate(0, kMapPixels - 1), Coordinate(0, kMapPixels - 1)};
      rock->CollisionRad = 12;
      world.AddObject(rock);
    }
    world.UpdateObjectList();
    for (Player& player : players) world.production.ApplyCoolingTowers(&player);
    for (Unit* factory : busy) Keep(factory);
    // Two factories of each player repeat what they make.
    for (size_t i = 0; i < busy.size(); ++i) {
      if (i % 12 < 2) world.production.AddInfiniteBuilds(busy[i]);
    }
    // The idle units start at different moments of their waits, as they would in play.
    for (Unit* actor : actors) actor->InsertOrder(1, OrderWait, Coordinate(0, 1), Vector2D(0, 0), nullptr, -1, 0);
    world.UpdateObjectList();
  }
  ~EconomyWorld() {
    world.DeleteAllObjects();
    world.players.Clear();
    world.definitions.ReleaseUnitTypes();
  }

  float Coordinate(float low, float high) { return low + random.Fraction() * (high - low); }

  Unit* Place(const char* name, Player* owner) {
    Unit* object = world.StartBuilding(name, owner, false);
    const float quarter = kMapPixels / 2;
    const int32_t index = owner ? owner->Number - 1 : random.Range(0, 4);
    object->Pos = {float(index % 2) * quarter + Coordinate(200, quarter - 200),
                   float(index / 2) * quarter + Coordinate(200, quarter - 200)};
    world.AddObject(object);
    world.CompleteUnit(object);
    object->Health = object->MaxHealth * (random.Range(0, 4) == 0 ? 0.5f : 1.0f);
    return object;
  }
  // A factory or lab with something to make.
  void Keep(Unit* factory) {
    if (factory->BuildQueue.Count() > 0) return;
    const bool lab = factory->HasClassFlags(ClassFlag::Lab);
    world.production.QueueBuildItem(factory, lab ? "Plating" : (random.Range(0, 2) ? "Tank" : "Buggy"), false);
  }

  // What the rest of the object pass does around production and orders, outside the timing: the orders' clocks
  // run, the new units made last frame are taken back (so the world keeps its size), and idle factories get work.
  void PrepareFrame() {
    context.GameTime += kStep;
    world.gameTime = context.GameTime;
    for (Unit* actor : actors) world.CarryOutOrder(context, actor);
    for (Unit* object : world.playerObjects) {
      if (object->HasClassFlags(ClassFlag::Mobile) && object->Name == "Tank") object->ClassFlags2 |= ClassFlag2::Remove;
      if (object->Name == "Buggy") object->ClassFlags2 |= ClassFlag2::Remove;
    }
    world.UpdateObjectList();
    for (size_t i = 0; i < busy.size(); ++i) {
      if (i % 12 >= 2) Keep(busy[i]);
    }
  }

  // One frame of production, infinite builds and order issuing; its seconds.
  double Frame() {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < world.playerObjects.Count(); ++i) {
      Unit* object = world.playerObjects[i];
      if (object->HasClassFlags(ClassFlag::Stat)) continue;
      world.production.UpdateProduction(object, context);
    }
    world.production.ProcessInfiniteBuilds();
    for (Unit* actor : actors) world.production.IssueOrders(context, actor);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
  }
};

EconomyWorld& Economy() {
  static EconomyWorld fixture;
  return fixture;
}

std::vector<double> frames;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_EconomyFrame(benchmark::State& state) {
  EconomyWorld& bench = Economy();
  for (auto _ : state) {
    bench.PrepareFrame();
    const double seconds = bench.Frame();
    frames.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["objects"] = double(bench.world.objects.Count());
}

}  // namespace

BENCHMARK(BM_EconomyFrame)->UseManualTime()->Iterations(600);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("economy items made: %d items\n", Economy().world.production.itemsMade);
  std::printf("economy: %.3f ms\n", Median(frames) * 1e3);
  benchmark::Shutdown();
  return 0;
}
