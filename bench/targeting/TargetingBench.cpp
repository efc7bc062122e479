// The combat system's per-frame costs on a 120 x 120 map with four players: the targeting of 1 000 armed units
// among 3 000 other objects (moving on their move orders and scanning as they go, engaged in pairs, and idle out of
// range deep inside their territories with wide searches), the same with every search walking all player objects,
// the projectile collision pass over 2 000 shots, and a laser beam 200 tiles long.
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
#include "game/world/Order.h"
#include "game/world/StepContext.h"
#include "game/world/World.h"

namespace {

constexpr int32_t kTile = 48;
constexpr int32_t kMapTiles = 120;
constexpr float kMapPixels = float(kMapTiles * kTile);
constexpr int32_t kPlayers = 4;
constexpr int32_t kArmed = 1000;
constexpr int32_t kBuildings = 1000;
constexpr int32_t kTrees = 2000;
constexpr int32_t kProjectiles = 2000;
constexpr float kStep = 1.0f / 22.0f;
// The territories the players hold, and how far inside them the idle guns stand.
constexpr float kTerritory = kMapPixels / 4;
constexpr float kInland = 330.0f;
// The moving guns' speed in pixels per second.
constexpr float kMovingSpeed = 60.0f;

// A gun with one barrel holding one muzzle.
Unit* MakeGun(Player* owner, Vector2D at, float range) {
  Unit* gun = new Unit();
  gun->ClassFlags |= ClassFlag::Attackable | ClassFlag::Commandable | ClassFlag::Gun | ClassFlag::Built |
                     ClassFlag::Transform | ClassFlag::Mobile | ClassFlag::Ground;
  gun->Owner = owner;
  gun->Pos = at;
  gun->Health = gun->MaxHealth = 100;
  gun->CollisionRad = 16;
  gun->Range = range;
  gun->RepeatRate = 1.0f;
  gun->AmmoSpeed = 400;
  gun->ViewRad = 10000;
  gun->AttackMask = ClassFlag::Ground | ClassFlag::Surface;
  Unit* barrel = new Unit();
  barrel->ClassFlags |= ClassFlag::Barrel | ClassFlag::Transform;
  barrel->RotVel = 3600;
  Obj* muzzle = new Obj();
  muzzle->ClassFlags |= ClassFlag::Muzzle | ClassFlag::Transform;
  muzzle->Pos = {0, -16};
  barrel->Children.Add(muzzle);
  gun->Children.Add(barrel);
  return gun;
}

enum class Role { Moving, Idle, Engaged };

// The battle world, made once.
struct TargetingWorld {
  World world;
  Player players[kPlayers];
  RandomStream random{4646};
  std::vector<Unit*> armed;
  std::vector<Role> roles;
  StepContext context{kStep, 0};
  int64_t shots = 0;

  TargetingWorld() {
    InitTrigTables();
    world.pools.Size(2000);
    world.SetMapSize(kMapTiles, kMapTiles, kTile, kTile);
    world.pathGrid.InitPathGrid(kMapTiles, kMapTiles);
    for (int32_t i = 0; i < kPlayers; ++i) {
      players[i].Number = i + 1;
      players[i].Type = PlayerNormal;
      world.players.Add(&players[i]);
    }
    world.localPlayer = &players[0];
    // Trees and buildings stand on the ground, as the definitions make every object that names no domain.
    for (int32_t i = 0; i < kTrees; ++i) {
      Unit* tree = new Unit();
      tree->ClassFlags |= ClassFlag::Attackable | ClassFlag::Static | ClassFlag::Ground;
      tree->ClassFlags2 |= ClassFlag2::Tree;
      tree->Pos = {Coordinate(0, kMapPixels - 1), Coordinate(0, kMapPixels - 1)};
      tree->CollisionRad = 12;
      world.AddObject(tree);
    }
    for (int32_t i = 0; i < kBuildings; ++i) {
      Unit* building = new Unit();
      building->ClassFlags |=
          ClassFlag::Attackable | ClassFlag::Static | ClassFlag::Built | ClassFlag::Building | ClassFlag::Ground;
      building->Pos = {Coordinate(0, kMapPixels - 1), Coordinate(0, kMapPixels - 1)};
      building->Owner = &players[Territory(building->Pos)];
      building->Health = building->MaxHealth = 500;
      building->CollisionRad = 24;
      world.AddObject(building);
    }
    for (int32_t i = 0; i < kArmed; ++i) {
      const Role role = static_cast<Role>(i % 3);
      const Vector2D at =
          role == Role::Idle ? Inland() : Vector2D(Coordinate(0, kMapPixels - 1), Coordinate(0, kMapPixels - 1));
      Unit* gun = MakeGun(&players[Territory(at)], at, 200.0f + Coordinate(0, 100));
      gun->FireTimer = role == Role::Idle ? 100.0f : Coordinate(0, 1);
      gun->SearchTimer = Coordinate(0, 2);
      gun->RetargetTimer = Coordinate(0, 0.1f);
      if (role == Role::Moving) {
        // Armies on the march cross every territory, their own and their enemies'.
        gun->Owner = &players[random.Range(0, kPlayers)];
        Vector2D heading(1, 0);
        RotateVector(heading, Coordinate(0, 360));
        gun->Velocity = heading * kMovingSpeed;
      }
      world.AddObject(gun);
      armed.push_back(gun);
      roles.push_back(role);
    }
    // The engaged guns stand in pairs of enemies 100 px apart, each the other's target; an odd one out stands
    // below the first of them and shoots at it.
    std::vector<Unit*> engaged;
    for (size_t i = 0; i < armed.size(); ++i) {
      if (roles[i] == Role::Engaged) engaged.push_back(armed[i]);
    }
    for (size_t i = 0; i < engaged.size(); i += 2) {
      const bool pair = i + 1 < engaged.size();
      Unit* first = pair ? engaged[i] : engaged[0];
      Unit* second = pair ? engaged[i + 1] : engaged[i];
      second->Pos = first->Pos + (pair ? Vector2D(first->Pos.x < kMapPixels / 2 ? 100 : -100, 0) : Vector2D(0, 60));
      world.ClampToMap(second->Pos);
      second->Owner = &players[first->Owner->Number % kPlayers];
      second->Target = first;
      if (pair) first->Target = second;
    }
    world.UpdateObjectList();
  }
  ~TargetingWorld() {
    world.DeleteAllObjects();
    world.players.Clear();
  }

  float Coordinate(float low, float high) { return low + random.Fraction() * (high - low); }
  // The map is sixteen territories of 1 440 px, neighbours held by different players; the owner of a point.
  static int32_t Territory(Vector2D at) {
    const int32_t column = std::min(int32_t(at.x / kTerritory), 3);
    const int32_t row = std::min(int32_t(at.y / kTerritory), 3);
    return (column + 2 * row) % kPlayers;
  }
  // A point deep inside a territory, beyond the reach of every enemy standing in a territory of its own.
  Vector2D Inland() {
    const float column = float(random.Range(0, 4));
    const float row = float(random.Range(0, 4));
    return {column * kTerritory + Coordinate(kInland, kTerritory - kInland),
            row * kTerritory + Coordinate(kInland, kTerritory - kInland)};
  }

  // What the object pass does around targeting, outside the timing: the reload clocks run, the moving guns go on
  // along their move orders (turning back at the map's edges) without taking a target of their own, the idle
  // units forget what their wide search found (so they search again), and the shots of the last frame go.
  void PrepareFrame() {
    context.GameTime += kStep;
    for (size_t i = 0; i < armed.size(); ++i) {
      Unit* gun = armed[i];
      gun->FireTimer += kStep;
      if (roles[i] == Role::Moving) {
        gun->Pos += gun->Velocity * kStep;
        if (gun->Pos.x < 0 || gun->Pos.x > world.worldWidth) gun->Velocity.x = -gun->Velocity.x;
        if (gun->Pos.y < 0 || gun->Pos.y > world.worldHeight) gun->Velocity.y = -gun->Velocity.y;
        world.ClampToMap(gun->Pos);
        gun->Target = nullptr;
        if (gun->Orders.Count() == 0) {
          gun->InsertOrder(0, OrderMove, 0, gun->Pos + gun->Velocity * 100.0f, nullptr, -1, 0);
        }
      } else if (roles[i] == Role::Idle) {
        gun->Target = nullptr;
        gun->Orders.Clear();
      }
      gun->ClassFlags2 &= ~ClassFlag2::TurretMoving;
    }
    for (Unit* object : world.objects) {
      if (object->HasClassFlags(ClassFlag::Ammo)) object->ClassFlags2 |= ClassFlag2::Remove;
    }
    world.UpdateObjectList();
  }

  // One frame of targeting over every armed unit; its seconds.
  double Frame() {
    const int32_t before = world.objects.Count();
    const auto start = std::chrono::steady_clock::now();
    for (Unit* gun : armed) world.combat.UpdateTargeting(context, gun);
    const auto end = std::chrono::steady_clock::now();
    shots += world.objects.Count() - before;
    return std::chrono::duration<double>(end - start).count();
  }
};

TargetingWorld& Targeting() {
  static TargetingWorld fixture;
  return fixture;
}

std::vector<double> cellFrames;
std::vector<double> scanFrames;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void RunFrames(benchmark::State& state, bool scan, std::vector<double>& frames) {
  TargetingWorld& bench = Targeting();
  bench.world.combat.scanEveryObject = scan;
  for (auto _ : state) {
    bench.PrepareFrame();
    const double seconds = bench.Frame();
    frames.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  bench.world.combat.scanEveryObject = false;
}

void BM_UpdateTargeting(benchmark::State& state) { RunFrames(state, false, cellFrames); }
void BM_UpdateTargetingScan(benchmark::State& state) { RunFrames(state, true, scanFrames); }

void BM_InterceptByShields(benchmark::State& state) {
  TargetingWorld& bench = Targeting();
  bench.PrepareFrame();
  std::vector<Unit*> shots;
  for (int32_t i = 0; i < kProjectiles; ++i) {
    Unit* gun = bench.armed[static_cast<size_t>(i) % bench.armed.size()];
    Unit* shot = new Unit();
    shot->ClassFlags |= ClassFlag::Ammo | ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Transform;
    shot->Owner = gun->Owner;
    shot->Link = gun;
    shot->Target = gun->Target;
    shot->CollisionRad = 7.5f;
    shot->Pos = {bench.Coordinate(0, kMapPixels - 1), bench.Coordinate(0, kMapPixels - 1)};
    bench.world.AddObject(shot);
    shots.push_back(shot);
  }
  bench.world.UpdateObjectList();
  for (auto _ : state) {
    state.PauseTiming();
    for (Unit* shot : shots) shot->ClassFlags2 &= ~ClassFlag2::Remove;
    state.ResumeTiming();
    bench.world.combat.InterceptByShields();
  }
  state.counters["tests"] = bench.world.combat.bulletTests;
  for (Unit* shot : shots) shot->ClassFlags2 |= ClassFlag2::Remove;
  bench.world.UpdateObjectList();
}

// The laser's victims found by walking the beam over every object at every sample, as a reference.
void ScanLaserTargets(World& world, Array<Unit*>& out, Unit* unit, Vector2D start, Vector2D end) {
  const float half = Combat::LaserBeamWidth(unit) / 2.0f;
  Vector2D direction = end - start;
  direction.Normalize();
  const Vector2D step = direction * (1.5f * half);
  const Vector2D savedPos = unit->Pos;
  const float savedRange = unit->Range;
  unit->Range = half;
  for (Vector2D sample = start;
       sample.x >= 0 && sample.y >= 0 && sample.x <= world.worldWidth && sample.y <= world.worldHeight;
       sample += step) {
    unit->Pos = sample;
    for (Unit* object : world.objects) {
      if (!object->HasClassFlags(ClassFlag::Attackable) || object->Owner == unit->Owner || !unit->CanAttack(object) ||
          object->HasClassFlags(ClassFlag::Dead) || object == unit || !Combat::IsInRange(unit, object))
        continue;
      bool listed = false;
      for (int32_t i = 0; i < out.Count() && !listed; ++i) listed = out[i] == object;
      if (!listed) out.Add(object);
    }
  }
  unit->Pos = savedPos;
  unit->Range = savedRange;
}

// A beam 200 tiles long: the map is made wider for it.
struct LaserWorld {
  TargetingWorld& base = Targeting();
  Unit* laser = nullptr;
  bool sameAsScan = false;
  int32_t victims = 0;

  LaserWorld() {
    World& world = base.world;
    world.SetMapSize(202, kMapTiles, kTile, kTile);
    for (Unit* object : world.objects) object->Pos.x *= 200.0f / float(kMapTiles);
    world.objectListChanged = 1;
    world.UpdateObjectList();
    laser = MakeGun(&base.players[0], Vector2D(0, kMapPixels / 2), 300);
    laser->ClassFlags2 |= ClassFlag2::Laser;
    laser->AttackMask = ClassFlag::Attackable;
    world.AddObject(laser);
    world.UpdateObjectList();
    Array<Unit*> fast;
    Array<Unit*> scanned;
    world.combat.CollectLaserTargets(fast, laser, laser->Pos, laser->Pos + Vector2D(100, 3));
    ScanLaserTargets(world, scanned, laser, laser->Pos, laser->Pos + Vector2D(100, 3));
    sameAsScan = fast.Count() == scanned.Count();
    for (int32_t i = 0; i < fast.Count() && sameAsScan; ++i) sameAsScan = fast[i] == scanned[i];
    victims = fast.Count();
  }
};

LaserWorld& Laser() {
  static LaserWorld fixture;
  return fixture;
}

void BM_CollectLaserTargets(benchmark::State& state) {
  LaserWorld& bench = Laser();
  Array<Unit*> found;
  for (auto _ : state) {
    found.Clear();
    bench.base.world.combat.CollectLaserTargets(found, bench.laser, bench.laser->Pos,
                                                bench.laser->Pos + Vector2D(100, 3));
    benchmark::DoNotOptimize(found.Data());
  }
  state.counters["victims"] = bench.victims;
}

}  // namespace

BENCHMARK(BM_UpdateTargeting)->UseManualTime()->Iterations(400);
BENCHMARK(BM_UpdateTargetingScan)->UseManualTime()->Iterations(100);
BENCHMARK(BM_InterceptByShields)->MinTime(0.2);
BENCHMARK(BM_CollectLaserTargets)->MinTime(0.2);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double cells = Median(cellFrames);
  const double scan = Median(scanFrames);
  std::printf("targeting speed-up over scan: %.1f x\n", cells > 0 ? scan / cells : 0.0);
  std::printf("targeting shots fired: %lld shots\n", static_cast<long long>(Targeting().shots));
  std::printf("InterceptByShields 2000 projectiles: %.3f ms\n", reporter.Seconds("BM_InterceptByShields") * 1e3);
  std::printf("CollectLaserTargets 200 tiles: %.3f ms%s\n", reporter.Seconds("BM_CollectLaserTargets") * 1e3,
              Laser().sameAsScan ? "" : " (differs from the scan)");
  std::printf("targeting: %.3f ms\n", cells * 1e3);
  benchmark::Shutdown();
  return 0;
}
