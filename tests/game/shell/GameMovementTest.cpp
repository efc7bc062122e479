// The world's movement inside the real Game on the default data: two players' tanks, soldiers and aircraft
// ordered across a map set up in code find their paths, wait for or go round each other, crush the trees in
// their way and arrive; fog lifts around each side's units; the same orders and seed give the same world,
// whether or not the view shows the units.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/world/PathBudget.h"
#include "game/world/World.h"
#include "tests/game/shell/GameTestSupport.h"
#include "tests/game/world/WorldPlayers.h"

namespace gametest {
namespace {

constexpr int32_t kMapWidth = 40;
constexpr int32_t kMapHeight = 24;
constexpr int32_t kTile = 48;
constexpr int32_t kMaxWorldFrames = 4000;

// One unit of the scenario and where it is sent.
struct Mission {
  const char* type;
  int32_t player;
  Vector2D start;
  Vector2D goal;
};

// The result of one run.
struct Outcome {
  uint64_t digest = 0;
  int32_t frames = 0;
  int32_t treesLeft = 0;
  int32_t blockedWaits = 0;
  std::vector<float> misses;  // distance of each unit from its goal, in tiles
  std::vector<bool> seesOwnUnits;
  bool built = false;
};

Vector2D TileCentre(int32_t column, int32_t row) {
  return {static_cast<float>(column * kTile), static_cast<float>(row * kTile)};
}

// A finished unit of the named type from the data at its place, its collision circles placed with it.
Unit* Place(World& world, const char* name, Vector2D at, Player* owner) {
  Unit* type = world.definitions.FindUnitDef(name);
  EXPECT_NE(type, nullptr) << name;
  if (!type) return nullptr;
  Unit* unit = new Unit();
  EXPECT_NE(unit, nullptr);
  if (!unit) return nullptr;
  EXPECT_EQ(world.definitions.CloneUnitDefinition(nullptr, type, unit), 0);
  unit->Pos = at;
  unit->Owner = owner;
  unit->ClassFlags |= ClassFlag::Built;
  // The type's BuildTime is its production time; a finished unit has no construction left.
  unit->BuildTime = 0;
  unit->Health = unit->MaxHealth;
  // The journeys are measured without fighting: every unit holds its fire.
  unit->Stance = StanceHold;
  for (Sphere& sphere : unit->Spheres) {
    sphere.x += at.x;
    sphere.y += at.y;
  }
  if (unit->HasClassFlags(ClassFlag::Airborne)) unit->Altitude = 1;
  EXPECT_EQ(world.AddObject(unit), 0);
  return unit;
}

const std::vector<Mission>& Missions() {
  // Tanks and soldiers of the two sides cross each other's way; the tanks' rows hold trees.
  static const std::vector<Mission> missions = {
      {"Rover Tank", 0, TileCentre(2, 4), TileCentre(36, 4)},
      {"Rover Tank", 0, TileCentre(2, 8), TileCentre(36, 9)},
      {"Rover Tank", 0, TileCentre(2, 12), TileCentre(36, 12)},
      {"Rifleman", 1, TileCentre(37, 8), TileCentre(3, 8)},
      {"Rifleman", 1, TileCentre(37, 10), TileCentre(3, 11)},
      {"Flak Track", 1, TileCentre(37, 4), TileCentre(3, 4)},
      {"Gunship", 0, TileCentre(5, 18), TileCentre(30, 18)},
      {"Interceptor", 1, TileCentre(30, 20), TileCentre(8, 20)},
  };
  return missions;
}

class GameMovementTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UseBuiltData();
  }
  Outcome RunScenario(bool onScreen);
};

Outcome GameMovementTest::RunScenario(bool onScreen) {
  Outcome outcome;
  TestGame game;
  game.afterFrame = [&](TestGame& running) {
    if (running.passCount != 3) return;
    running.sessionHost.ReloadDefinitions();
    World& world = running.world;
    world.random.Seed(1234);
    // Unit ids give the hover phases and the digest's order: both runs number their units alike.
    world.ids.nextUnitId = 100000;
    if (!world.SetMapSize(kMapWidth, kMapHeight, kTile, kTile) || !world.pathGrid.InitPathGrid(kMapWidth, kMapHeight))
      return;
    for (int32_t i = 0; i < 2; ++i) worldtest::AddPlayer(world);
    // A belt of trees across the middle of the map.
    for (int32_t row = 1; row < 16; ++row) {
      for (int32_t column = 17; column <= 19; ++column) {
        Place(world, "Tree", TileCentre(column, row), nullptr);
      }
    }
    std::vector<Unit*> units;
    for (const Mission& mission : Missions()) {
      Unit* unit = Place(world, mission.type, mission.start, world.players[mission.player]);
      if (!unit) return;
      unit->InsertOrder(1, OrderFindPath, 1.0f, mission.goal, nullptr, -1, 1);
      units.push_back(unit);
    }
    world.UpdateObjectList();
    outcome.built = true;

    const auto step = [&world]() {
      ExpansionBudget budget(PathRequests::kPathExpansionsPerFrame);
      world.Step(1.0f / 22.0f, false, budget);
    };
    int32_t frame = 0;
    for (; frame < kMaxWorldFrames; ++frame) {
      bool travelling = false;
      for (Unit* unit : units) travelling = travelling || unit->Orders.Count() > 0 || unit->PathState != 0;
      if (!travelling) break;
      for (Unit* unit : units) {
        if (onScreen) unit->ClassFlags2 |= ClassFlag2::OnScreen;
        outcome.blockedWaits += unit->CountOrders(OrderHitObsticle) > 0 ? 1 : 0;
      }
      step();
    }
    // One more second, so every side's sight is rebuilt where its units stand.
    for (int32_t i = 0; i < 22; ++i) step();
    outcome.frames = frame;
    for (size_t i = 0; i < units.size(); ++i) {
      const Unit* unit = units[i];
      outcome.misses.push_back(std::sqrt(unit->Pos.DistanceSquared(Missions()[i].goal)) / kTile);
      int32_t column = 0;
      int32_t row = 0;
      world.GetObjectTile(unit, column, row);
      const uint32_t flags = world.pathGrid.TileCells[world.pathGrid.TileIndex(column, row)].flags;
      outcome.seesOwnUnits.push_back((flags & unit->Owner->VisibilityBit) != 0 &&
                                     (flags & (unit->Owner->VisibilityBit << 4)) != 0);
    }
    for (const Unit* object : world.objects) outcome.treesLeft += object->HasClassFlags2(ClassFlag2::Tree) ? 1 : 0;
    outcome.digest = world.Digest();
  };
  EXPECT_EQ(RunFrames(game, 4), 0);
  return outcome;
}

TEST_F(GameMovementTest, UnitsOrderedAcrossTheMapArriveCrushingTreesAndOneSeedGivesOneWorld) {
  const Outcome first = RunScenario(false);
  ASSERT_TRUE(first.built);
  EXPECT_LT(first.frames, kMaxWorldFrames) << "every journey ended";
  for (size_t i = 0; i < first.misses.size(); ++i) {
    EXPECT_LE(first.misses[i], 1.0f) << Missions()[i].type << " " << i << " arrives within one tile";
    EXPECT_TRUE(first.seesOwnUnits[i]) << "fog lifts around unit " << i;
  }
  EXPECT_LT(first.treesLeft, 45) << "the tanks crushed trees on their way";
  EXPECT_GT(first.treesLeft, 0);
  EXPECT_GT(first.blockedWaits, 0) << "some units were blocked on the way and still arrived";

  const Outcome second = RunScenario(true);
  EXPECT_EQ(second.frames, first.frames);
  EXPECT_EQ(second.digest, first.digest) << "the view's marks change nothing in the world";
}

}  // namespace
}  // namespace gametest
