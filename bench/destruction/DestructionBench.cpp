// The cost of one bloody frame on a 120 x 120 map of 20 000 objects (15 000 trees, 500 wall pieces, buildings and
// the guns of four players): 100 armed units of the four players die to hits, 20 of them with area damage, and 10
// wall pieces fall; the damage, death, kill credit, under-attack answers and destruction are timed, and then the
// removal pass that stamps the wrecks and takes them out of the world.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/support/FigureReporter.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Random.h"
#include "game/world/Combat.h"
#include "game/world/ObjectPools.h"
#include "game/world/StepContext.h"
#include "game/world/World.h"

namespace {

constexpr int32_t kTile = 48;
constexpr int32_t kMapTiles = 120;  // MapSize 1
constexpr float kMapPixels = float(kMapTiles * kTile);
constexpr int32_t kPlayers = 4;
constexpr int32_t kTrees = 15000;
constexpr int32_t kWallRuns = 50;
constexpr int32_t kWallRunLength = 10;  // 500 pieces
constexpr int32_t kGuns = 400;
constexpr int32_t kVictims = 100;
constexpr int32_t kAreaVictims = 20;
constexpr int32_t kFallingWalls = 10;
constexpr int32_t kBuildings = 20000 - kTrees - kWallRuns * kWallRunLength - kGuns - kVictims;
constexpr float kStep = 1.0f / 22.0f;

// An armed ground unit of the player: the killers, and the victims made afresh each frame.
Unit* MakeArmed(Player* owner, Vector2D at) {
  Unit* unit = new Unit();
  unit->ClassFlags |= ClassFlag::Attackable | ClassFlag::Commandable | ClassFlag::Gun | ClassFlag::Built |
                      ClassFlag::Mobile | ClassFlag::Ground;
  unit->Owner = owner;
  unit->Pos = at;
  unit->Health = unit->MaxHealth = 300;
  unit->Armor = 50;
  unit->CollisionRad = 16;
  unit->Range = 200;
  unit->Attack = 30;
  unit->RepeatRate = 1.5f;
  unit->AttackMask = ClassFlag::Ground | ClassFlag::Surface;
  return unit;
}

// A built wall piece of the player.
Unit* MakeWall(Player* owner, int32_t column, int32_t row) {
  Unit* piece = new Unit();
  piece->ClassFlags |= ClassFlag::Attackable | ClassFlag::Static | ClassFlag::Built | ClassFlag::Connectable |
                       ClassFlag::Wall | ClassFlag::Ground;
  piece->Owner = owner;
  piece->Pos = {float(column * kTile), float(row * kTile)};
  // Standing pieces outlast every blast; the falling ones are brought down to 400 before their frame.
  piece->Health = piece->MaxHealth = 1.0e6f;
  piece->CollisionRad = 24;
  return piece;
}

// The world of the bench, made once; each frame's victims and fallen pieces are made before the frame.
struct DestructionWorld {
  World world;
  Player players[kPlayers];
  RandomStream random{4747};
  std::vector<Unit*> guns;
  std::vector<Unit*> victims;
  std::vector<Unit*> fallingWalls;
  std::vector<Vector2D> victimSites;
  StepContext context{kStep, 0};
  int64_t deaths = 0;
  int64_t kills = 0;

  DestructionWorld() {
    InitTrigTables();
    world.pools.Size(6000);
    world.SetMapSize(kMapTiles, kMapTiles, kTile, kTile);
    world.pathGrid.InitPathGrid(kMapTiles, kMapTiles);
    for (int32_t i = 0; i < kPlayers; ++i) {
      players[i].Number = i + 1;
      players[i].Type = PlayerNormal;
      players[i].Name = "Side";
      world.players.Add(&players[i]);
    }
    world.localPlayer = &players[0];
    for (int32_t i = 0; i < kTrees; ++i) {
      Unit* tree = new Unit();
      tree->ClassFlags |= ClassFlag::Attackable | ClassFlag::Static;
      tree->ClassFlags2 |= ClassFlag2::Tree;
      tree->Pos = Anywhere();
      tree->CollisionRad = 12;
      world.AddObject(tree);
    }
    for (int32_t i = 0; i < kBuildings; ++i) {
      Unit* building = new Unit();
      building->ClassFlags |=
          ClassFlag::Attackable | ClassFlag::Static | ClassFlag::Built | ClassFlag::Building | ClassFlag::Ground;
      building->Pos = Anywhere();
      building->Owner = &players[i % kPlayers];
      // The buildings outlast every blast, so the world keeps its 20 000 objects.
      building->Health = building->MaxHealth = 1.0e6f;
      building->CollisionRad = 24;
      world.AddObject(building);
    }
    // Straight wall runs across the map, two rows apart.
    for (int32_t run = 0; run < kWallRuns; ++run) {
      for (int32_t i = 0; i < kWallRunLength; ++i)
        world.AddObject(MakeWall(&players[run % kPlayers], 5 + (run % 5) * 22 + i, 4 + (run / 5) * 11));
    }
    for (int32_t i = 0; i < kGuns; ++i) {
      Unit* gun = MakeArmed(&players[i % kPlayers], Anywhere());
      gun->Health = gun->MaxHealth = 3000;
      world.AddObject(gun);
      guns.push_back(gun);
    }
    // The victims stand where they may meet each other: in twenty clusters, near the guns of other sides.
    for (int32_t i = 0; i < kVictims; ++i) {
      const Unit* near = guns[static_cast<size_t>(i * 3) % guns.size()];
      victimSites.push_back(near->Pos + Vector2D(Coordinate(-90, 90), Coordinate(-90, 90)));
      world.ClampToMap(victimSites.back());
    }
    world.UpdateObjectList();
  }
  ~DestructionWorld() {
    world.DeleteAllObjects();
    world.players.Clear();
  }

  float Coordinate(float low, float high) { return low + random.Fraction() * (high - low); }
  Vector2D Anywhere() { return {Coordinate(0, kMapPixels - 1), Coordinate(0, kMapPixels - 1)}; }

  // Before a frame, untimed: this frame's victims (every fifth with area damage) and a piece in the middle of each
  // of ten wall runs, standing where last frame's fell.
  void PrepareFrame() {
    context.GameTime += kStep;
    world.gameTime = context.GameTime;
    victims.clear();
    for (int32_t i = 0; i < kVictims; ++i) {
      Unit* victim = MakeArmed(&players[(i + 1) % kPlayers], victimSites[static_cast<size_t>(i)]);
      if (i % (kVictims / kAreaVictims) == 0) {
        victim->ClassFlags3 |= ClassFlag3::DestroyAreaOnDeath;
        victim->Range = 100;
        victim->Attack = 60;
      }
      world.AddObject(victim);
      victims.push_back(victim);
    }
    fallingWalls.clear();
    for (int32_t run = 0; run < kFallingWalls; ++run) {
      const int32_t column = 5 + (run % 5) * 22 + kWallRunLength / 2;
      const int32_t row = 4 + (run / 5) * 11;
      Unit* piece = nullptr;
      for (Unit* object : world.objects) {
        int32_t x = 0, y = 0;
        if (!object->HasClassFlags(ClassFlag::Connectable) || object->HasClassFlags(ClassFlag::Dead)) continue;
        world.PointToTile(object->Pos + Vector2D(float(kTile / 2), float(kTile / 2)), x, y);
        if (x == column && y == row) piece = object;
      }
      if (!piece) {
        piece = MakeWall(&players[run % kPlayers], column, row);
        world.AddObject(piece);
      }
      piece->Health = 400;
      fallingWalls.push_back(piece);
    }
    // The killers are healed of last frame's blasts, so they live through the run.
    for (Unit* gun : guns) {
      gun->Health = gun->MaxHealth;
      gun->Armor = 50;
      gun->LastAlarmTime = -100;
      gun->Target = nullptr;
      gun->Orders.Clear();
      gun->Stance = StanceAttack;
    }
    world.UpdateObjectList();
  }

  // The hits of the frame: each victim and falling piece is hit dead by a gun of another side.
  double Frame() {
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < victims.size(); ++i) {
      Unit* victim = victims[i];
      Unit* killer = guns[(i * 7 + 1) % guns.size()];
      if (killer->Owner == victim->Owner) killer = guns[(i * 7 + 2) % guns.size()];
      const float attack = killer->Attack;
      killer->Attack = 10000;
      world.combat.ApplyWeaponHit(killer, victim);
      killer->Attack = attack;
    }
    for (size_t i = 0; i < fallingWalls.size(); ++i) {
      Unit* killer = guns[(i * 11 + 3) % guns.size()];
      if (killer->Owner == fallingWalls[i]->Owner) killer = guns[(i * 11 + 4) % guns.size()];
      const float attack = killer->Attack;
      killer->Attack = 10000;
      world.combat.ApplyDirectHit(killer, fallingWalls[i]);
      killer->Attack = attack;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // The removal pass: the dead objects' step leaves their wrecks and flags them; the list pass takes them out.
  double Removal() {
    const auto start = std::chrono::steady_clock::now();
    for (Unit* object : world.playerObjects) {
      if (object->HasClassFlags(ClassFlag::Dead)) world.UpdateObject(object, context);
    }
    world.UpdateObjectList();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  void Count() {
    int64_t allDeaths = 0, allKills = 0;
    for (const Player& player : players) {
      allDeaths += player.stats.NumDeaths;
      allKills += player.stats.NumKilled;
    }
    deaths = allDeaths;
    kills = allKills;
  }
};

DestructionWorld& Destruction() {
  static DestructionWorld fixture;
  return fixture;
}

std::vector<double> frames;
std::vector<double> removals;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_DestructionFrame(benchmark::State& state) {
  DestructionWorld& bench = Destruction();
  for (auto _ : state) {
    bench.PrepareFrame();
    const double seconds = bench.Frame();
    frames.push_back(seconds);
    state.SetIterationTime(seconds);
    removals.push_back(bench.Removal());
  }
  bench.Count();
  state.counters["deaths"] = double(bench.deaths);
}

}  // namespace

BENCHMARK(BM_DestructionFrame)->UseManualTime()->Iterations(60);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  DestructionWorld& bench = Destruction();
  std::printf("destruction removal pass: %.3f ms\n", Median(removals) * 1e3);
  std::printf("destruction deaths: %lld objects\n", static_cast<long long>(bench.deaths));
  std::printf("destruction kills: %lld kills\n", static_cast<long long>(bench.kills));
  std::printf("destruction: %.3f ms\n", Median(frames) * 1e3);
  benchmark::Shutdown();
  return 0;
}
