// Path requests in the real Game on the default data: a "Rover Tank" ordered across a lake is sent around it by
// the request service, in frames where nothing is drawn.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cmath>

#include "game/shell/TimedPathBudget.h"
#include "game/world/ClassFlags.h"
#include "game/world/PathRequest.h"
#include "game/world/World.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

constexpr int32_t kWidth = 30;
constexpr int32_t kHeight = 20;

// A lake over columns 10-19 and rows 3-16; land around it.
void MakeLakeMap(World& world) {
  ASSERT_TRUE(world.SetMapSize(kWidth, kHeight, 48, 48));
  ASSERT_TRUE(world.pathGrid.InitPathGrid(kWidth, kHeight));
  for (int32_t y = 3; y <= 16; ++y) {
    for (int32_t x = 10; x <= 19; ++x) {
      TileCell& cell = world.pathGrid.TileCells[world.pathGrid.TileIndex(x, y)];
      cell.flags = WithTileTerrain(cell.flags, TerrainKind::Water);
    }
  }
  world.pathGrid.CopyTilesToVisibility();
}

class GamePathTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UseBuiltData();
  }
};

TEST_F(GamePathTest, ARoverTankOrderedAcrossALakeDrivesAroundItFromTheRequestQueue) {
  TestGame game;
  int32_t draws = 0;
  game.drawGame = [&draws]() {
    ++draws;
    return 0;
  };
  Unit* tank = nullptr;
  int32_t servedFrames = 0;
  game.afterFrame = [&](TestGame& running) {
    World& world = running.world;
    if (!tank) {
      if (!running.schema.Document().FirstChildElement("schema")) return;
      // Every type at once instead of one per idle frame.
      world.definitions.ReleaseUnitTypes();
      running.sessionHost.ReloadDefinitions();
      const Unit* type = world.definitions.FindUnitDef("Rover Tank");
      ASSERT_NE(type, nullptr);
      MakeLakeMap(world);
      tank = new Unit();
      ASSERT_NE(tank, nullptr);
      ASSERT_EQ(world.definitions.CloneUnitDefinition(tank, type, tank), 0);
      tank->Pos = {4 * 48, 10 * 48};
      // The collision circles at their world places, as the visibility pass keeps them.
      for (Sphere& sphere : tank->Spheres) sphere = {sphere.radius, tank->Pos.x + sphere.x, tank->Pos.y + sphere.y};
      ASSERT_EQ(world.AddObject(tank), 0);
      tank->InsertOrder(1, OrderFindPath, 1, {25 * 48, 10 * 48}, nullptr, -1, 0);
      auto* request = new PathRequest();
      request->unit = tank;
      request->order = tank->Orders[0];
      world.paths.pathRequests = request;
      tank->PathState = 3;
      return;
    }
    if (!world.paths.pathRequests) return;
    world.paths.ResetPathCounters();
    TimedPathBudget budget(kPathSecondsPerFrame);
    world.paths.ServePathRequests(budget);
    ++servedFrames;
  };
  EXPECT_EQ(RunFrames(game, 8), 0);
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(servedFrames, 1);
  EXPECT_EQ(game.world.paths.pathRequests, nullptr);
  EXPECT_EQ(tank->PathState, 1);
  EXPECT_GT(draws, servedFrames) << "the frames ran without drawing";

  // The FindPath stays for the order execution; behind it Moves lead around the lake to the goal.
  World& world = game.world;
  ASSERT_GE(tank->Orders.Count(), 3);
  EXPECT_EQ(tank->Orders[0].Kind, OrderFindPath);
  const Order& last = tank->Orders[tank->Orders.Count() - 1];
  EXPECT_EQ(last.X, 25 * 48);
  EXPECT_EQ(last.Y, 10 * 48);
  Vector2D from = tank->Pos;
  for (int32_t i = 1; i < tank->Orders.Count(); ++i) {
    const Order& order = tank->Orders[i];
    EXPECT_EQ(order.Kind, OrderMove);
    const Vector2D to{order.X, order.Y};
    // Sampled every half tile, as the smoothing tests a leg (a leg may clip a corner between samples).
    const int32_t steps = static_cast<int32_t>(2 * std::hypot(to.x - from.x, to.y - from.y) / 48) + 1;
    for (int32_t k = 0; k <= steps; ++k) {
      int32_t x = 0;
      int32_t y = 0;
      world.PointToTile(from + (to - from) * (float(k) / float(steps)), x, y);
      const uint32_t flags = world.pathGrid.TileCells[world.pathGrid.TileIndex(x, y)].flags;
      EXPECT_EQ(TileTerrain(flags), uint32_t(TerrainKind::Land))
          << "leg " << i << " crosses the lake at " << x << "," << y;
    }
    from = to;
  }
  for (const TileCell& cell : world.pathGrid.TileCells) {
    EXPECT_EQ(cell.flags & (TileFlag::GoalMark | TileFlag::OwnMark), 0u);
  }
}

}  // namespace
}  // namespace gametest
