// Path requests and path computation: the Move orders of a path, goals, free goals, aircraft, the queue and
// its two budgets; and the order queue operations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/files/Archive.h"
#include "engine/os/Clock.h"
#include "game/shell/TimedPathBudget.h"
#include "game/world/ClassFlags.h"
#include "game/world/PathBudget.h"
#include "game/world/PathRequest.h"
#include "game/world/Player.h"
#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

class PathRequestsTest : public worldtest::PoolTest {
 protected:
  // A map from rows of letters: '.' land, '~' water, '#' land with a ground occupant.
  void Map(const std::vector<std::string>& rows) {
    const int32_t height = static_cast<int32_t>(rows.size());
    const int32_t width = static_cast<int32_t>(rows[0].size());
    world.SetMapSize(width, height, 48, 48);
    ASSERT_TRUE(world.pathGrid.InitPathGrid(width, height));
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        uint32_t flags = 0;
        if (rows[size_t(y)][size_t(x)] == '~') flags = WithTileTerrain(0, TerrainKind::Water);
        if (rows[size_t(y)][size_t(x)] == '#') flags = TileFlag::GroundOccupied;
        world.pathGrid.TileCells[world.pathGrid.TileIndex(x, y)].flags = flags;
      }
    }
    world.pathGrid.CopyTilesToVisibility();
  }
  static Vector2D Centre(int32_t x, int32_t y) { return {float(x * 48), float(y * 48)}; }
  Unit* Tank(int32_t x, int32_t y) {
    Unit* unit = MakeUnit(float(x * 48), float(y * 48), ClassFlag::Ground | ClassFlag::Mobile);
    made.push_back(unit);
    return unit;
  }
  void Queue(Unit* unit, Vector2D goal, Obj* target = nullptr, uint8_t flags = 0) {
    auto* request = new PathRequest();
    request->unit = unit;
    request->order.Kind = OrderFindPath;
    request->order.X = goal.x;
    request->order.Y = goal.y;
    request->order.Target = target;
    request->order.Flags = flags;
    PathRequest** link = &world.paths.pathRequests;
    while (*link) link = &(*link)->next;
    *link = request;
    unit->PathState = 3;
  }
  int32_t QueueLength() const {
    int32_t n = 0;
    for (const PathRequest* r = world.paths.pathRequests; r; r = r->next) ++n;
    return n;
  }
  void TearDown() override {
    world.ResetWorld();
    for (Unit* unit : made) delete unit;
    PoolTest::TearDown();
  }
  // No mark of a search may stay on the grid.
  void ExpectNoSearchMarks() {
    for (const TileCell& cell : world.pathGrid.TileCells) {
      EXPECT_EQ(cell.flags & (TileFlag::GoalMark | TileFlag::OwnMark | TileFlag::ForeignGate), 0u);
    }
  }

  std::vector<Unit*> made;
};

// Every Move leg of the queue, from the unit's position on, crosses only tiles the unit may enter.
void ExpectLegsClear(World& world, const Unit* unit) {
  Vector2D from = unit->Pos;
  for (const Order& order : unit->Orders) {
    ASSERT_EQ(order.Kind, OrderMove);
    const Vector2D to{order.X, order.Y};
    for (int32_t k = 0; k <= 20; ++k) {
      int32_t x = 0;
      int32_t y = 0;
      world.PointToTile(from + (to - from) * (float(k) / 20), x, y);
      const uint32_t flags = world.pathGrid.TileCells[world.pathGrid.TileIndex(x, y)].flags;
      EXPECT_TRUE(Unit::CanOccupyTerrain(unit, static_cast<TerrainKind>(TileTerrain(flags)))) << x << "," << y;
    }
    from = to;
  }
}

TEST_F(PathRequestsTest, AStraightPathBecomesOneMoveAndATurnKeepsItsCorner) {
  Map({"..........", "..........", "..........", ".........."});
  Unit* tank = Tank(1, 1);
  EXPECT_EQ(world.paths.ComputePath(tank, nullptr, 8 * 48 + 5, 48, 0, false), 1);
  ASSERT_EQ(tank->Orders.Count(), 1);
  EXPECT_EQ(tank->Orders[0].Tag, 15916);
  EXPECT_EQ(tank->Orders[0].X, 8 * 48);
  EXPECT_EQ(tank->Orders[0].Y, 48);
  EXPECT_EQ(world.paths.pathCount, 1);
  ExpectNoSearchMarks();

  // Round a wall: the smoothing keeps only the Moves a straight line cannot skip.
  Map({"....#.....", "....#.....", "....#.....", ".........."});
  Unit* other = Tank(1, 0);
  EXPECT_EQ(world.paths.ComputePath(other, nullptr, 8 * 48, 0, 0, false), 1);
  ASSERT_GE(other->Orders.Count(), 2);
  EXPECT_EQ(other->Orders[other->Orders.Count() - 1].X, 8 * 48);
  ExpectLegsClear(world, other);
  for (const Order& order : other->Orders) EXPECT_NE(order.Tag, 15887) << "the anchor stays";
  ExpectNoSearchMarks();
}

TEST_F(PathRequestsTest, GoalsOwnTileAndTileZero) {
  Map({"......", "......", "......"});
  Unit* tank = Tank(2, 1);
  // Onto its own tile: one Move to the point as given.
  EXPECT_EQ(world.paths.ComputePath(tank, nullptr, 100, 50, 0, false), 1);
  ASSERT_EQ(tank->Orders.Count(), 1);
  EXPECT_EQ(tank->Orders[0].Tag, 15813);
  EXPECT_EQ(tank->Orders[0].X, 100);
  EXPECT_EQ(tank->Orders[0].Y, 50);
  tank->Orders.Clear();
  // Tile (0, 0) is a goal like any other; only the point (0, 0) without a target means "no point".
  EXPECT_EQ(world.paths.ComputePath(tank, nullptr, 5, 5, 0, false), 1);
  ASSERT_GE(tank->Orders.Count(), 1);
  EXPECT_EQ(tank->Orders[tank->Orders.Count() - 1].X, 0);
  tank->Orders.Clear();
  EXPECT_EQ(world.paths.ComputePath(tank, nullptr, 0, 0, 0, false), 2);
  EXPECT_EQ(tank->Orders.Count(), 0);
  // A goal off the map is held to the edge; a start off the map searches from the edge.
  EXPECT_EQ(world.paths.ComputePath(tank, nullptr, 9000, 48, 0, false), 1);
  EXPECT_EQ(tank->Orders[tank->Orders.Count() - 1].X, 5 * 48);
  Unit* lost = Tank(-20, -20);
  EXPECT_EQ(world.paths.ComputePath(lost, nullptr, 4 * 48, 2 * 48, 0, false), 1);
  EXPECT_EQ(lost->Orders[lost->Orders.Count() - 1].X, 4 * 48);
}

TEST_F(PathRequestsTest, ABuildingGoalEndsAtTheFirstTileOfItsArea) {
  Map({"..........", "..........", "......###.", "......###.", "......###.", ".........."});
  Unit* tank = Tank(1, 3);
  Unit* depot = MakeUnit(7 * 48, 3 * 48, ClassFlag::Ground | ClassFlag::Building);
  made.push_back(depot);
  depot->Width = 3;
  depot->Height = 3;
  // With margin 1 the free ring around it is goal area too: the path stops at column 5.
  EXPECT_EQ(world.paths.ComputePath(tank, depot, 0, 0, 1, false), 1);
  ASSERT_GE(tank->Orders.Count(), 1);
  EXPECT_EQ(tank->Orders[tank->Orders.Count() - 1].X, 5 * 48);
  ExpectNoSearchMarks();
  tank->Orders.Clear();
  // Without margin it ends on the building's first tile reached.
  EXPECT_EQ(world.paths.ComputePath(tank, depot, 0, 0, 0, false), 1);
  EXPECT_EQ(tank->Orders[tank->Orders.Count() - 1].X, 6 * 48);
  ExpectNoSearchMarks();
}

TEST_F(PathRequestsTest, SizeDecidesTheCorridor) {
  Map({"...........", "...........", "###.#######", "...........", "..........."});
  struct Case {
    uint8_t size;
    int32_t result;
  } cases[] = {{1, 1}, {2, 1}, {3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.size));
    Unit* unit = Tank(3, 0);
    unit->Pos = {3 * 48 + (c.size % 2 == 0 ? 24.0f : 0.0f), 0};
    unit->Width = c.size;
    unit->Height = c.size;
    EXPECT_EQ(world.paths.ComputePath(unit, nullptr, 3 * 48, 4 * 48, 0, false), c.result);
    ExpectNoSearchMarks();
  }
}

TEST_F(PathRequestsTest, FreeGoalPicksAFreeTileNearATakenOne) {
  Map({"..........", "..........", ".....#....", "..........", ".........."});
  Unit* tank = Tank(1, 2);
  tank->ReturnPoint = {1, 1};
  tank->InsertOrder(1, OrderFindPath, 0, Centre(5, 2), nullptr, -1, 1);
  EXPECT_EQ(world.paths.ComputePath(tank, nullptr, 5 * 48, 2 * 48, 0, true), 1);
  const Order& last = tank->Orders[tank->Orders.Count() - 1];
  int32_t x = 0;
  int32_t y = 0;
  world.PointToTile({last.X, last.Y}, x, y);
  EXPECT_FALSE(x == 5 && y == 2);
  EXPECT_LE(std::abs(x - 5), 5);
  EXPECT_LE(std::abs(y - 2), 5);
  EXPECT_EQ(tank->ReturnPoint.x, last.X);
  EXPECT_EQ(tank->Orders[0].X, last.X);
  // Free tiles count once per square that holds them; with three entries or fewer the order gives up without
  // a search.
  Map({"#####", "#####", "#####", "#####", "####."});
  Unit* boxed = Tank(0, 0);
  EXPECT_EQ(world.paths.ComputePath(boxed, nullptr, 48, 48, 0, true), 2);
  EXPECT_EQ(boxed->Orders.Count(), 0);
}

TEST_F(PathRequestsTest, AircraftFlyStraightOrOnTurningArcs) {
  Map(std::vector<std::string>(30, std::string(30, '~')));
  Unit* plane = MakeUnit(10 * 48, 10 * 48, ClassFlag::Airborne | ClassFlag::Mobile | ClassFlag::Ground);
  made.push_back(plane);
  plane->State = 18;
  plane->DrawLayer = 15;
  EXPECT_EQ(world.paths.ComputePath(plane, nullptr, 20 * 48 + 10, 10 * 48, 0, false), 1);
  // Lifted first, then one straight Move to the goal tile's centre.
  EXPECT_EQ(plane->State, 0);
  EXPECT_EQ(plane->DrawLayer, 100);
  EXPECT_FALSE(plane->HasClassFlags(ClassFlag::Ground));
  ASSERT_EQ(plane->Orders.Count(), 1);
  EXPECT_EQ(plane->Orders[0].Tag, 16068);
  EXPECT_EQ(plane->Orders[0].X, 20 * 48);
  plane->Orders.Clear();
  // With a radius: arc points in 24-degree steps, then the goal. Heading east, a goal behind it.
  plane->TurnRadius = 100;
  plane->Rot = 0;
  EXPECT_EQ(world.paths.ComputePath(plane, nullptr, 2 * 48, 10 * 48, 0, false), 1);
  ASSERT_GE(plane->Orders.Count(), 3);
  EXPECT_EQ(plane->Orders[plane->Orders.Count() - 1].Tag, 16249);
  EXPECT_EQ(plane->Orders[plane->Orders.Count() - 1].X, 2 * 48);
  for (int32_t i = 0; i + 1 < plane->Orders.Count(); ++i) {
    const Order& order = plane->Orders[i];
    EXPECT_TRUE(order.Tag == 16205 || order.Tag == 16227);
    // Every arc point lies on the circle of radius 100 around one of the two turning centres.
    const float behind = std::hypot(order.X - 380, order.Y - 480);
    const float ahead = std::hypot(order.X - 580, order.Y - 480);
    EXPECT_TRUE(std::fabs(behind - 100) < 2 || std::fabs(ahead - 100) < 2) << order.X << "," << order.Y;
  }
  // A leg from another start point; a radius over 200 takes 6-degree steps, so more points.
  const int32_t coarse = plane->Orders.Count();
  plane->Orders.Clear();
  EXPECT_TRUE(world.paths.PlanTurnArc(plane, plane->Pos, Centre(2, 10), 0));
  EXPECT_EQ(plane->Orders.Count(), coarse);
  plane->Orders.Clear();
  EXPECT_TRUE(world.paths.PlanTurnArc(plane, plane->Pos, Centre(2, 10), 250));
  EXPECT_GT(plane->Orders.Count(), coarse);
}

TEST_F(PathRequestsTest, QueueServedInOrderWithFailuresSentToTheNearestReachedTile) {
  Map({"......~...", "......~...", "......~...", "......~..."});
  Unit* blocked = Tank(1, 1);
  Unit* noPoint = Tank(2, 1);
  Unit* fine = Tank(3, 1);
  Queue(blocked, Centre(8, 1));
  Queue(noPoint, {0, 0});
  Queue(fine, Centre(5, 3));
  ExpansionBudget budget(PathRequests::kPathExpansionsPerFrame);
  world.paths.ServePathRequests(budget);
  EXPECT_EQ(world.paths.pathRequests, nullptr);
  EXPECT_EQ(blocked->PathState, 2);
  ASSERT_EQ(blocked->Orders.Count(), 1);
  EXPECT_EQ(blocked->Orders[0].Kind, OrderFindPathFailed);
  EXPECT_EQ(blocked->Orders[0].Tag, 15732);
  EXPECT_EQ(blocked->Orders[0].X, 5 * 48);
  EXPECT_EQ(blocked->Orders[0].Y, 48);
  // The refused request searched nothing, so it gets no failure point from the search before it.
  EXPECT_EQ(noPoint->PathState, 2);
  EXPECT_EQ(noPoint->Orders.Count(), 0);
  EXPECT_EQ(fine->PathState, 1);
  EXPECT_EQ(world.paths.pathCount, 3);
  ExpectNoSearchMarks();
}

TEST_F(PathRequestsTest, BudgetsSpreadRequestsOverFramesAndServeAtLeastOnePerFrame) {
  Map(std::vector<std::string>(20, std::string(20, '.')));
  std::vector<Unit*> tanks;
  for (int32_t i = 0; i < 7; ++i) {
    tanks.push_back(Tank(1, 1 + 2 * i));
    Queue(tanks.back(), Centre(18, 18 - 2 * i));
  }
  // Under a test clock each search takes the same time, so the frames repeat.
  TestClock clock;
  clock.readStepMilliseconds = 9;
  SetTestClock(&clock);
  std::vector<int32_t> servedPerFrame;
  for (int32_t frame = 0; frame < 10 && world.paths.pathRequests; ++frame) {
    const int32_t before = QueueLength();
    world.paths.ResetPathCounters();
    TimedPathBudget budget(kPathSecondsPerFrame);
    world.paths.ServePathRequests(budget);
    servedPerFrame.push_back(before - QueueLength());
  }
  SetTestClock(nullptr);
  ASSERT_GE(servedPerFrame.size(), 2u);
  for (int32_t served : servedPerFrame) EXPECT_GE(served, 1);
  for (Unit* tank : tanks) EXPECT_EQ(tank->PathState, 1);

  // By expansions: a budget of one expansion still serves one request per frame; nothing is ever drawn.
  ExpansionBudget one(1);
  for (Unit* tank : tanks) Queue(tank, Centre(10, 10));
  std::vector<Unit*> order;
  for (int32_t frame = 0; frame < 7; ++frame) {
    world.paths.ResetPathCounters();
    const PathRequest* head = world.paths.pathRequests;
    ASSERT_NE(head, nullptr);
    Unit* next = head->unit;
    world.paths.ServePathRequests(one);
    EXPECT_EQ(QueueLength(), 6 - frame);
    order.push_back(next);
  }
  EXPECT_EQ(order, tanks);
  // A large budget serves the whole queue at once; spent counters let nothing through until reset.
  for (Unit* tank : tanks) Queue(tank, Centre(12, 12));
  world.paths.ServePathRequests(one);
  EXPECT_EQ(QueueLength(), 7);
  world.paths.ResetPathCounters();
  ExpansionBudget large(1000000);
  world.paths.ServePathRequests(large);
  EXPECT_EQ(QueueLength(), 0);
}

TEST_F(PathRequestsTest, GatesOpenForTheirSideAndCostOthers) {
  Map({"....", "...."});
  Player mine;
  Player theirs;
  mine.Number = 1;
  theirs.Number = 2;
  Unit* gate = MakeUnit(48, 0, ClassFlag::Ground | ClassFlag::Gate | ClassFlag::Wall, 0, &theirs);
  made.push_back(gate);
  world.gates.Add(gate);
  world.MarkObjectTileFlags(gate, 1, 0, 1, false);
  const uint32_t placed = world.pathGrid.TileCells[1].flags;
  world.paths.MarkGatesForPlayer(&mine, 0);
  EXPECT_EQ(world.pathGrid.TileCells[1].flags, TileFlag::ForeignGate);
  world.paths.MarkGatesForPlayer(&mine, 1);
  EXPECT_EQ(world.pathGrid.TileCells[1].flags, placed);
  world.paths.MarkGatesForPlayer(&theirs, 0);
  EXPECT_EQ(world.pathGrid.TileCells[1].flags, 0u);
  world.paths.MarkGatesForPlayer(&theirs, 1);
  mine.Ally = &theirs;
  world.paths.MarkGatesForPlayer(&mine, 0);
  EXPECT_EQ(world.pathGrid.TileCells[1].flags, 0u);
  world.paths.MarkGatesForPlayer(&mine, 1);
  world.gates.Clear();
}

TEST_F(PathRequestsTest, OrderQueueOperations) {
  Unit* unit = Tank(0, 0);
  auto kinds = [unit]() {
    std::vector<int> out;
    for (const Order& order : unit->Orders) out.push_back(order.Tag);
    return out;
  };
  unit->InsertOrder(1, OrderMove, 0, {1, 1}, nullptr, 3, 0);
  unit->InsertOrder(2, OrderWait, 2, {0, 0}, nullptr, -1, 0);
  unit->InsertOrder(3, OrderMove, 0, {2, 2}, nullptr, 0, 0);
  EXPECT_EQ(kinds(), (std::vector<int>{3, 1, 2}));
  unit->InsertOrder(4, OrderFindPath, 0, {2, 2}, nullptr, 1, 1);
  unit->InsertOrder(5, OrderMove, 0, {2, 2}, nullptr, 4, 0);
  EXPECT_EQ(kinds(), (std::vector<int>{3, 4, 1, 2, 5}));
  EXPECT_EQ(unit->Orders[1].Flags, 1);
  EXPECT_EQ(unit->Orders[3].Limit, 2);
  EXPECT_EQ(unit->CountOrders(OrderMove), 3);
  world.RemoveOrders(unit, OrderMove);
  EXPECT_EQ(kinds(), (std::vector<int>{4, 2}));
  // Removing FindPath also withdraws the unit's requests.
  Unit* other = Tank(1, 1);
  Queue(other, {5, 5});
  Queue(unit, {5, 5});
  Queue(other, {6, 6});
  Queue(unit, {7, 7});
  world.RemoveOrders(unit, OrderFindPath);
  EXPECT_EQ(unit->PathState, 0);
  EXPECT_EQ(QueueLength(), 2);
  for (const PathRequest* r = world.paths.pathRequests; r; r = r->next) EXPECT_EQ(r->unit, other);
  EXPECT_EQ(kinds(), (std::vector<int>{2}));

  // Path length: from (0, 0) through (3, 4), skipping the Wait, to (3, 8).
  unit->Orders.Clear();
  unit->Pos = {0, 0};
  unit->InsertOrder(1, OrderMove, 0, {3, 4}, nullptr, -1, 0);
  unit->InsertOrder(1, OrderWait, 0, {100, 100}, nullptr, -1, 0);
  unit->InsertOrder(1, OrderMove, 0, {3, 8}, nullptr, -1, 0);
  EXPECT_FLOAT_EQ(unit->GetQueuedPathLength(), 9);

  // Waypoints and the target's reach: 10 + 20; exactly at it is clear.
  EXPECT_FALSE(world.AreWaypointsClearOfLink(unit));
  Unit* target = Tank(0, 0);
  target->Pos = {33, 8};
  target->CollisionRad = 10;
  unit->Range = 20;
  unit->Target = target;
  EXPECT_TRUE(world.AreWaypointsClearOfLink(unit));
  target->Pos = {32, 8};
  EXPECT_FALSE(world.AreWaypointsClearOfLink(unit));
  unit->Orders.Clear();
  EXPECT_TRUE(world.AreWaypointsClearOfLink(unit));
  unit->Target = nullptr;
}

TEST_F(PathRequestsTest, CloakNeedsInvisibilityQuietAndSparePower) {
  Player owner;
  owner.counts.PowerOutput = 10;
  owner.counts.PowerUsage = 5;
  Unit* unit = MakeUnit(0, 0, ClassFlag::Invisible, 0, &owner);
  made.push_back(unit);
  unit->FireTimer = 6;
  EXPECT_TRUE(World::IsCloaked(unit));
  unit->FireTimer = 5;
  EXPECT_FALSE(World::IsCloaked(unit));
  unit->FireTimer = 6;
  owner.counts.PowerUsage = 10;
  EXPECT_FALSE(World::IsCloaked(unit));
  owner.counts.PowerUsage = 5;
  unit->ClassFlags &= ~ClassFlag::Invisible;
  EXPECT_FALSE(World::IsCloaked(unit));
}

TEST_F(PathRequestsTest, OrdersGoToFilesFieldByFieldAndUnknownKindsAreRefused) {
  Order order;
  order.Tag = 0x1234;
  order.Flags = 3;
  order.Kind = OrderFindPath;
  order.X = 1.5f;
  order.Y = -2;
  order.Elapsed = 0.25f;
  order.Limit = 4;
  uint32_t targetId = 0xA1B2C3D4u;
  uint8_t bytes[kOrderRecordBytes] = {};
  Archive writer;
  writer.Attach(bytes, sizeof(bytes), false);
  ASSERT_TRUE(Unit::TransferOrder(writer, order, targetId));
  EXPECT_EQ(writer.Done(), size_t(kOrderRecordBytes));
  const uint8_t head[] = {0x34, 0x12, 3, OrderFindPath, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0, 0xD4, 0xC3, 0xB2, 0xA1};
  for (size_t i = 0; i < sizeof(head); ++i) EXPECT_EQ(bytes[i], head[i]) << i;
  Order loaded;
  uint32_t loadedId = 0;
  Archive reader;
  reader.Attach(bytes, sizeof(bytes));
  ASSERT_TRUE(Unit::TransferOrder(reader, loaded, loadedId));
  EXPECT_EQ(loaded.Tag, order.Tag);
  EXPECT_EQ(loaded.Kind, order.Kind);
  EXPECT_EQ(loaded.Y, order.Y);
  EXPECT_EQ(loaded.Limit, order.Limit);
  EXPECT_EQ(loadedId, targetId);

  // A saved unit whose middle order has kind 31 loads with the other two, their targets still in step.
  Unit* target = Tank(0, 0);
  Unit* saved = Tank(1, 1);
  saved->InsertOrder(1, OrderMove, 0, {1, 1}, nullptr, -1, 0);
  saved->InsertOrder(2, 31, 0, {2, 2}, nullptr, -1, 0);
  saved->InsertOrder(3, OrderAttack, 0, {3, 3}, target, -1, 0);
  Archive counter;
  counter.BeginCount();
  const int32_t size = saved->Serialize(counter);
  ASSERT_GT(size, 0);
  std::vector<uint8_t> record(size_t(size), 0);
  Archive out;
  out.Attach(record.data(), record.size(), false);
  ASSERT_EQ(saved->Serialize(out), size);
  Unit* back = Tank(0, 0);
  Archive in;
  in.Attach(record.data(), record.size());
  EXPECT_GT(back->Serialize(in), 0);
  ASSERT_EQ(back->Orders.Count(), 2);
  EXPECT_EQ(back->Orders[0].Tag, 1);
  EXPECT_EQ(back->Orders[1].Tag, 3);
  ASSERT_EQ(back->SavedOrderTargets.Count(), 2);
  EXPECT_EQ(back->SavedOrderTargets[1], target->ObjectId);
}

}  // namespace
