// World: carrying out orders: the simple kinds, the FindPath order with its requests and retries, the Move step,
// the tile ahead with its crushing, and the response of a blocked unit.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Random.h"
#include "game/world/Movement.h"
#include "game/world/PathRequest.h"
#include "tests/game/world/MotionTestSupport.h"

namespace {

// Most tests here queue orders by hand and call CarryOutOrder, CheckTileAhead or HandleBlockedUnit
// directly, so one decision is seen without the rest of the pass. Where motion over time matters
// they call UpdateObjectList after adding units and then Frames.
class OrdersTest : public motiontest::MotionTest {
 public:
  // The cases of a table reach the world through a reference to the fixture.
  using MotionTest::world;

  // The alliance is set on both sides, and enemy has no ally, so a test can pick an owner for each
  // relation.
  void SetUp() override {
    MotionTest::SetUp();
    user = AddPlayer();
    ally = AddPlayer();
    enemy = AddPlayer();
    user->Ally = ally;
    ally->Ally = user;
  }
  // Game time moves before the pass, so the units see the time at the end of the step. The count
  // is in steps, not seconds: with a TimeStep of 0.1, ten frames are one second.
  void Frames(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      step.GameTime += step.TimeStep;
      world.UpdateObjects(step);
    }
  }
  // Lists the kinds from the front of the queue, and the front order is the one CarryOutOrder
  // works on. Comparing the whole list also catches orders left over or put in the wrong place.
  static std::vector<uint8_t> Kinds(const Unit* unit) {
    std::vector<uint8_t> kinds;
    for (const Order& order : unit->Orders) kinds.push_back(order.Kind);
    return kinds;
  }
  // Marks the tile as held by a ground object, as the visibility pass does.
  void Occupy(int32_t column, int32_t row) {
    // CheckTileAhead and the goal test of a failed FindPath read this mark, and tests that call
    // them directly set it themselves. A tile is 48 units wide, so (3, 2) covers the position
    // (144, 96).
    world.pathGrid.TileCells[world.pathGrid.TileIndex(column, row)].flags |= TileFlag::GroundOccupied;
  }

  // The world's reset ends these players, so a test that calls ResetWorld must add new ones and
  // assign all three again.
  Player* user = nullptr;
  Player* ally = nullptr;
  Player* enemy = nullptr;
};

TEST_F(OrdersTest, MoveStepEdgeCases) {
  // setUp returns the unit to watch, frames is how many steps run before check, and check may run
  // more steps itself. Both functions get the fixture as an argument because the table's lambdas
  // capture nothing.
  struct Case {
    const char* what;
    std::function<Unit*(OrdersTest&)> setUp;
    int32_t frames;
    std::function<void(OrdersTest&, Unit*)> check;
  };
  const Case cases[] = {
      {"a unit one step from its waypoint stands exactly on it",
       [](OrdersTest& t) {
         Unit* unit = t.AddVehicle(100, 100, t.user);
         unit->Rot = 90;
         // The waypoint is 3 units away, less than the 4.8 that a step of 0.1 s covers at 48 units
         // a second. The unit must be put on the point instead of running past it.
         QueueMove(unit, 103, 100);
         return unit;
       },
       2,
       [](OrdersTest&, Unit* unit) {
         EXPECT_EQ(unit->Pos, Vector2D(103, 100));
         EXPECT_EQ(unit->Orders.Count(), 0);
         EXPECT_EQ(unit->Velocity, Vector2D(0, 0));
       }},
      {"a waypoint passed between two frames counts as reached in the next",
       [](OrdersTest& t) {
         Unit* unit = t.AddVehicle(100, 100, t.user);
         unit->Rot = 90;
         QueueMove(unit, 130, 100);
         QueueMove(unit, 130, 300);
         unit->Orders[0].Limit = 900;
         unit->LegStart = {100, 100};
         unit->Velocity = {48, 0};
         // The unit is now 32 units from LegStart while the waypoint is only 30 from it, so it is
         // 2 units too far. One frame must drop that move rather than turn the unit back, leaving
         // the move to y 300.
         unit->Pos = {132, 100};
         return unit;
       },
       1,
       [](OrdersTest&, Unit* unit) {
         ASSERT_EQ(unit->Orders.Count(), 1);
         EXPECT_EQ(unit->Orders[0].Y, 300);
       }},
      {"a second waypoint within one step of the leg's start goes with the first",
       [](OrdersTest& t) {
         Unit* unit = t.AddVehicle(100, 100, t.user);
         unit->Rot = 90;
         unit->Velocity = {48, 0};
         // At 48 units a second a step is 4.8 units. The first two waypoints lie 1.5 and 4 units
         // from the start, so both go in one frame and only the move to x 300 is left.
         QueueMove(unit, 101.5f, 100);
         QueueMove(unit, 104, 100);
         QueueMove(unit, 300, 100);
         return unit;
       },
       1,
       [](OrdersTest&, Unit* unit) {
         ASSERT_EQ(unit->Orders.Count(), 1);
         EXPECT_EQ(unit->Orders[0].X, 300);
       }},
      {"a ground unit turns on the spot toward a waypoint behind it",
       [](OrdersTest& t) {
         Unit* unit = t.AddVehicle(400, 100, t.user);
         // Rot 90 faces along positive x, since Rot is the angle of the direction plus 90. The
         // waypoint lies exactly behind, so 180 degrees are to be turned, and 130 of them before
         // the unit may drive.
         unit->Rot = 90;
         QueueMove(unit, 100, 100);
         return unit;
       },
       7,
       [](OrdersTest& t, Unit* unit) {
         EXPECT_EQ(unit->Pos, Vector2D(400, 100));
         EXPECT_EQ(unit->Velocity, Vector2D(0, 0)) << "still more than 50 degrees off";
         // The eighth frame brings it within the limit, so the pair of checks fixes the turning
         // speed as well as the 50 degrees.
         t.Frames(1);
         EXPECT_LT(unit->Velocity.x, 0);
       }},
      {"an aircraft turns while it flies",
       [](OrdersTest& t) {
         Unit* unit = t.AddVehicle(400, 100, t.user);
         // AddVehicle makes a ground unit, so Ground has to be cleared as well as Airborne set.
         // The geometry is that of the case before, but here the very first frame already moves
         // the unit toward the goal.
         unit->ClassFlags = (unit->ClassFlags & ~ClassFlag::Ground) | ClassFlag::Airborne;
         unit->Altitude = 1;
         unit->Rot = 90;
         QueueMove(unit, 100, 100);
         return unit;
       },
       1, [](OrdersTest&, Unit* unit) { EXPECT_LT(unit->Velocity.x, -40); }},
      {"a hovering aircraft in range faces its target while it flies on",
       [](OrdersTest& t) {
         Unit* target = t.AddVehicle(400, 300, t.enemy);
         target->CollisionRad = 10;
         Unit* unit = t.AddVehicle(400, 100, t.user);
         unit->ClassFlags = (unit->ClassFlags & ~ClassFlag::Ground) | ClassFlag::Airborne;
         unit->Altitude = 1;
         // The target is 200 units away at first. After a second of flight at 48 units a second it
         // is about 206 away, still inside 250, so the unit faces it through all ten frames.
         unit->Range = 250;
         unit->Target = target;
         unit->Rot = 90;
         QueueMove(unit, 800, 100);
         return unit;
       },
       10,
       [](OrdersTest&, Unit* unit) {
         const Vector2D toTarget = static_cast<Unit*>(unit->Target.Get())->Pos - unit->Pos;
         EXPECT_NEAR(unit->Rot, AngleDeg(toTarget.x, toTarget.y) + 90, 1) << "facing the target";
         // Flying along positive x would mean Rot 90. With the target about 48 units behind and
         // 200 to the side, the angle is near 103 and Rot near 193, so facing and flight are
         // clearly separate.
         EXPECT_GT(unit->Rot, 180);
         EXPECT_GT(unit->Velocity.x, 40);
       }},
      {"vehicles wear the tiles they enter up to 15; soldiers do not",
       [](OrdersTest& t) {
         // This tile starts at the highest wear, so the vehicle's visit shows that the count stops
         // there. One more would no longer fit the wear value and would show in the masked
         // comparison.
         t.Flags(3, 2) |= 15u << TileFlag::WearShift;
         Unit* soldier = t.AddVehicle(96, 144, t.user);
         soldier->ClassFlags |= ClassFlag::Infantry;
         soldier->Rot = 90;
         QueueMove(soldier, 200, 144);
         Unit* unit = t.AddVehicle(96, 96, t.user);
         unit->Rot = 90;
         QueueMove(unit, 200, 96);
         return unit;
       },
       40,
       [](OrdersTest& t, Unit* unit) {
         EXPECT_EQ(unit->Pos, Vector2D(200, 96));
         EXPECT_EQ(t.TileFlags(3, 2) & TileFlag::WearMask, 15u << TileFlag::WearShift);
         EXPECT_EQ(t.TileFlags(4, 2) & TileFlag::WearMask, 1u << TileFlag::WearShift);
         EXPECT_EQ(t.TileFlags(3, 3) & TileFlag::WearMask, 0u);
         // The way from x 96 to x 200 touches columns 2, 3 and 4, because 200 / 48 is a little
         // over 4. The tile it starts on counts too.
         EXPECT_EQ(unit->TilesMoved, 3) << "tiles 2, 3 and 4";
       }},
      {"a missile at its goal explodes; in an Arms Race the Ruziror I defeats every other player",
       [](OrdersTest& t) {
         t.world.rules.VictoryType = 2;
         Unit* unit = t.AddVehicle(100, 100, t.user);
         unit->ClassFlags = (unit->ClassFlags & ~ClassFlag::Ground) | ClassFlag::Missile | ClassFlag::Airborne;
         unit->Altitude = 1;
         unit->Name = "Ruziror I";
         unit->Rot = 90;
         unit->Velocity = {48, 0};
         // The goal is 2 units ahead and a step covers 4.8, so the missile arrives in the single
         // frame. The explosion is left as an order, not yet carried out when check runs.
         QueueMove(unit, 102, 100);
         return unit;
       },
       1,
       [](OrdersTest& t, Unit* unit) {
         EXPECT_EQ(t.Kinds(unit), std::vector<uint8_t>{OrderExplode});
         EXPECT_EQ(t.user->ai.Defeated, 0);
         // The alliance does not spare a player: only the missile's owner stays undefeated.
         EXPECT_EQ(t.ally->ai.Defeated, 9);
         EXPECT_EQ(t.enemy->ai.Defeated, 9);
         // The cases share one world, so the rule is put back before the next one runs.
         t.world.rules.VictoryType = 0;
       }},
      {"a missile launched from the ground climbs in its first second and then flies at its full speed",
       [](OrdersTest& t) {
         Unit* unit = t.AddVehicle(100, 100, t.user, 160);
         unit->ClassFlags = (unit->ClassFlags & ~ClassFlag::Ground) | ClassFlag::Missile | ClassFlag::Airborne;
         unit->ClassFlags2 |= ClassFlag2::CantHover;
         unit->Rot = 90;
         // The goal is 800 units off. Twelve frames and the ten that check adds cover at most 352
         // units at speed 160, so the missile cannot arrive and explode while it is measured.
         QueueMove(unit, 900, 100);
         return unit;
       },
       12,
       [](OrdersTest& t, Unit* unit) {
         EXPECT_EQ(unit->Altitude, 1.0f);
         const float before = unit->Pos.x;
         t.Frames(10);
         EXPECT_NEAR(unit->Pos.x - before, 160.0f, 0.5f) << "a second at altitude 1 covers the whole Speed";
       }},
      {"a landing aircraft touches down at its last waypoint and becomes a ground object",
       [](OrdersTest& t) {
         Unit* unit = t.AddVehicle(100, 100, t.user);
         unit->ClassFlags = (unit->ClassFlags & ~ClassFlag::Ground) | ClassFlag::Airborne;
         unit->State = StateLanding;
         unit->Altitude = 0.4f;
         unit->Velocity = {30, 0};
         unit->Rot = 90;
         // The waypoint is 1 unit ahead and a step at this velocity covers 3, so the last move
         // ends in this frame. Altitude must then be exactly 0, although it was still 0.4 just
         // before.
         QueueMove(unit, 101, 100);
         return unit;
       },
       1,
       [](OrdersTest&, Unit* unit) {
         EXPECT_EQ(unit->State, StateLanded);
         EXPECT_EQ(unit->Altitude, 0);
         EXPECT_TRUE(unit->HasClassFlags(ClassFlag::Ground));
         EXPECT_EQ(unit->DrawLayer, 15);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* unit = c.setUp(*this);
    world.UpdateObjectList();
    Frames(c.frames);
    c.check(*this, unit);
    // Units are removed after each case so that none can block or be targeted in the next. The
    // players stay.
    world.DeleteAllObjects();
  }
}

TEST_F(OrdersTest, WaitsEndOnTimeAndBlockMarksTravelBehindTheOtherOrders) {
  // A quarter is exact in binary, so the sums below have no rounding error and the frame in which
  // an order ends is certain.
  step.TimeStep = 0.25f;
  Unit* unit = AddVehicle(100, 100, user);
  unit->Velocity = {10, 0};
  unit->InsertOrder(1, OrderWait, 1.0f, {0, 0}, nullptr, -1, 0);
  world.UpdateObjectList();
  for (int32_t frame = 1; frame <= 4; ++frame) {
    world.CarryOutOrder(step, unit);
    // After the fourth call exactly 1.0 s has passed and the order still stands, so reaching the
    // limit is not yet enough to end it. The next call removes it.
    EXPECT_EQ(unit->Orders.Count(), 1) << "frame " << frame;
  }
  EXPECT_EQ(unit->Velocity, Vector2D(0, 0));
  world.CarryOutOrder(step, unit);
  EXPECT_EQ(unit->Orders.Count(), 0) << "removed in its fifth frame";

  unit->InsertOrder(1, OrderHitObsticle, 0.5f, {0, 0}, nullptr, -1, 0);
  unit->InsertOrder(2, OrderStill, 0, {0, 0}, nullptr, -1, 0);
  world.CarryOutOrder(step, unit);
  ASSERT_EQ(Kinds(unit), (std::vector<uint8_t>{OrderStill, OrderHitObsticle}));
  // The mark is moved by adding a copy at the back. If the copy began at zero, a mark that keeps
  // being moved behind other orders would never run out.
  EXPECT_EQ(unit->Orders[1].Elapsed, 0.25f) << "the copy carries its time";
  // With the other order gone the mark is alone. It has 0.25 s behind it, stands at exactly 0.5
  // after the next call, and goes in the one after that, the same rule as for the wait.
  unit->Orders.RemoveRange(0, 1);
  world.CarryOutOrder(step, unit);
  world.CarryOutOrder(step, unit);
  EXPECT_EQ(unit->Orders.Count(), 0) << "its time ran out at the front";

  // A FindPathFailed at the front only ends.
  unit->InsertOrder(1, OrderFindPathFailed, 0, {300, 300}, nullptr, -1, 0);
  world.CarryOutOrder(step, unit);
  EXPECT_EQ(unit->Orders.Count(), 0);
}

TEST_F(OrdersTest, AFutureTargetWaitsForTheMovementAndThenTakesEffect) {
  Unit* target = AddVehicle(600, 600, enemy);
  Unit* unit = AddVehicle(100, 100, user);
  unit->Rot = 90;
  unit->InsertOrder(1, OrderFutureTarget, 0, {0, 0}, target, -1, 0);
  QueueMove(unit, 120, 100);
  world.UpdateObjectList();
  world.CarryOutOrder(step, unit);
  // The order does not act while a move is queued; it changes places with it, so the target is set
  // only when the unit has arrived.
  EXPECT_EQ(Kinds(unit), (std::vector<uint8_t>{OrderMove, OrderFutureTarget}));
  // The move is 20 units, about five steps at 48 units a second, which leaves frames for the
  // target order to act.
  Frames(10);
  EXPECT_EQ(unit->Orders.Count(), 0);
  EXPECT_EQ(unit->Target, target);

  // With only a point, an armed unit keeps its place and remembers the point.
  Unit* gun = AddVehicle(200, 200, user);
  gun->ClassFlags |= ClassFlag::Gun;
  gun->InsertOrder(1, OrderFutureTarget, 0, {400, 200}, nullptr, -1, 0);
  world.CarryOutOrder(step, gun);
  EXPECT_EQ(gun->ReturnPoint, Vector2D(400, 200));
  EXPECT_EQ(gun->Orders.Count(), 0);
  // An unarmed unit sets out for it.
  Unit* truck = AddVehicle(200, 300, user);
  truck->InsertOrder(1, OrderFutureTarget, 0, {400, 300}, nullptr, -1, 0);
  world.CarryOutOrder(step, truck);
  ASSERT_EQ(Kinds(truck), std::vector<uint8_t>{OrderFindPath});
  // A Limit other than 0 makes the FindPath retry after failures instead of giving up at the first
  // one.
  EXPECT_EQ(truck->Orders[0].Limit, 1.0f);
  EXPECT_EQ(truck->Orders[0].Flags, 1);
}

TEST_F(OrdersTest, FindPathAsksOnceWaitsRetriesAndGivesUp) {
  Unit* unit = AddVehicle(100, 100, user);
  unit->InsertOrder(1, OrderFindPath, 1.0f, {480, 480}, nullptr, -1, 1);
  world.UpdateObjectList();
  EXPECT_EQ(world.CarryOutOrder(step, unit), 1);
  // PathState drives this test: 0 means nothing asked, 3 a request waiting, 2 a failed search and
  // 1 a found path. From here on the test sets it by hand in place of a real search.
  EXPECT_EQ(unit->PathState, 3);
  ASSERT_NE(world.paths.pathRequests, nullptr);
  EXPECT_EQ(world.CarryOutOrder(step, unit), 1) << "still waiting";
  // A request still in the list takes the newer order instead of a second request.
  unit->PathState = 0;
  unit->Orders[0].X = 528;
  EXPECT_EQ(world.CarryOutOrder(step, unit), 1);
  // No second entry in the list, and the entry that is there carries the new goal: the unit's
  // request was updated in place.
  EXPECT_EQ(world.paths.pathRequests->next, nullptr);
  EXPECT_EQ(world.paths.pathRequests->order.X, 528);
  // The request is taken out so that the results set by hand below are not mixed with a pending
  // one.
  world.paths.RemovePathRequests(unit, 0);

  // Failures wait 2, 4, 6 ... seconds, never more than 30.
  unit->RetryCount = 0;
  std::vector<float> waits;
  for (int32_t attempt = 0; attempt < 17; ++attempt) {
    unit->PathState = 2;
    // Each failure raises RetryCount and puts a wait of twice that many seconds before the
    // FindPath. The fifteenth gives 30; the sixteenth and seventeenth would give 32 and 34 but are
    // held at 30.
    world.CarryOutOrder(step, unit);
    ASSERT_EQ(Kinds(unit), (std::vector<uint8_t>{OrderWait, OrderFindPath}));
    waits.push_back(unit->Orders[0].Limit);
    // Taking the wait off puts the FindPath at the front again, so the next round fails at once.
    unit->Orders.RemoveRange(0, 1);
  }
  EXPECT_EQ(waits, (std::vector<float>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 30, 30}));

  // A FindPath with Limit 0 gives up after one failure and waits 5 s.
  unit->Orders[0].Limit = 0;
  unit->PathState = 2;
  world.CarryOutOrder(step, unit);
  ASSERT_EQ(Kinds(unit), std::vector<uint8_t>{OrderWait});
  EXPECT_EQ(unit->Orders[0].Limit, 5.0f);

  // A found path: the FindPath goes, the goal is remembered and the failures are forgotten.
  unit->Orders.Clear();
  unit->InsertOrder(1, OrderFindPath, 1.0f, {480, 480}, nullptr, -1, 1);
  // The move stands behind the FindPath, as the result of a search would, and must survive when
  // the FindPath is removed.
  QueueMove(unit, 480, 480);
  unit->PathState = 1;
  world.CarryOutOrder(step, unit);
  EXPECT_EQ(Kinds(unit), std::vector<uint8_t>{OrderMove});
  EXPECT_EQ(unit->ReturnPoint, Vector2D(480, 480));
  EXPECT_EQ(unit->RetryCount, 0);
  EXPECT_EQ(unit->PathState, 0);
}

TEST_F(OrdersTest, AFailedFindPathToAnUnreachableGoalTurnsToTheFallbackPoint) {
  // Tile (10, 10) covers 480 to 528 on both axes, so the goal (480, 480) lies in deep water where
  // this unit cannot stand. The fallback (432, 432) lies in tile (9, 9), on ground.
  SetTerrain(10, 10, TerrainKind::Deep);
  Unit* unit = AddVehicle(100, 100, user);
  unit->InsertOrder(1, OrderFindPath, 1.0f, {480, 480}, nullptr, -1, 1);
  unit->InsertOrder(2, OrderFindPathFailed, 0, {432, 432}, nullptr, -1, 0);
  unit->PathState = 2;
  world.CarryOutOrder(step, unit);
  // One new FindPath replaces both orders. ReturnPoint moves along with it, because a blocked unit
  // later plans its way to ReturnPoint and would otherwise head for the water again.
  ASSERT_EQ(Kinds(unit), std::vector<uint8_t>{OrderFindPath});
  EXPECT_EQ(unit->Orders[0].X, 432);
  EXPECT_EQ(unit->ReturnPoint, Vector2D(432, 432));

  // A goal the unit could stand on is retried instead, whatever fallback is queued.
  unit->InsertOrder(2, OrderFindPathFailed, 0, {48, 48}, nullptr, -1, 0);
  unit->PathState = 2;
  world.CarryOutOrder(step, unit);
  EXPECT_EQ(Kinds(unit), (std::vector<uint8_t>{OrderWait, OrderFindPath, OrderFindPathFailed}));
  // An occupied goal tile is no goal for a ground unit sent to a point.
  Occupy(9, 9);
  // The wait from the last failure is removed so that the FindPath to (432, 432) fails again, now
  // with its goal tile held. This time the fallback (48, 48) is taken.
  unit->Orders.RemoveRange(0, 1);
  unit->PathState = 2;
  world.CarryOutOrder(step, unit);
  EXPECT_EQ(Kinds(unit), std::vector<uint8_t>{OrderFindPath});
  EXPECT_EQ(unit->Orders[0].X, 48);
}

TEST_F(OrdersTest, TheTileAheadCrushesTreesAndEnemySoldiersAndFindsWhatBlocks) {
  // victimFlags and victimFlags2 make the object on the tile ahead. killed and blocks are separate
  // results: a crushed object must not be returned as a blocker, and a tree left standing is not
  // one either.
  struct Case {
    const char* what;
    uint32_t victimFlags;
    uint32_t victimFlags2;
    int32_t owner;  // 0 none, 1 the tank's, 2 the ally, 3 the enemy
    bool flyingCrusher;
    bool crusher;
    bool killed;
    bool blocks;
  };
  const Case cases[] = {
      {"a tank drives over a tree", 0, ClassFlag2::Tree, 0, false, true, true, false},
      {"a tank runs over an enemy soldier", ClassFlag::Ground | ClassFlag::Infantry, 0, 3, false, true, true, false},
      {"an allied soldier blocks the tank", ClassFlag::Ground | ClassFlag::Infantry, 0, 2, false, true, false, true},
      {"a flying crusher leaves the tree", 0, ClassFlag2::Tree, 0, true, true, false, false},
      {"a plain unit never crushes", 0, ClassFlag2::Tree, 0, false, false, false, false},
      {"the own gate lets the tank in", ClassFlag::Ground | ClassFlag::Gate, 0, 1, false, true, false, false},
      {"an enemy gate blocks", ClassFlag::Ground | ClassFlag::Gate, 0, 3, false, true, false, true},
  };
  Player* owners[] = {nullptr, user, ally, enemy};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* tank = AddVehicle(96, 96, user);
    if (c.crusher) tank->ClassFlags2 |= ClassFlag2::RemoveBuildOn;
    if (c.flyingCrusher) {
      tank->ClassFlags |= ClassFlag::Airborne;
      tank->Altitude = 1;
    }
    // The victim stands in tile (3, 2), the one being checked, 48 units from the tank.
    Unit* victim = Add(144, 96, c.victimFlags, c.victimFlags2, owners[c.owner]);
    victim->CollisionRad = 10;
    world.UpdateObjectList();
    Occupy(3, 2);
    EXPECT_EQ(world.CheckTileAhead(tank, 3, 2), c.blocks ? victim : nullptr);
    EXPECT_EQ(victim->HasClassFlags(ClassFlag::Dead), c.killed);
    // Looking ahead must not leave the tank displaced, whatever the result was.
    EXPECT_EQ(tank->Pos, Vector2D(96, 96)) << "moved back";
    // The reset clears the held tile of this case, but it also ends the players and the grid. The
    // pointers in the fixture and in owners must be renewed before the next case uses them, and
    // the grid set up again.
    world.ResetWorld();
    user = AddPlayer();
    ally = AddPlayer();
    enemy = AddPlayer();
    user->Ally = ally;
    owners[1] = user;
    owners[2] = ally;
    owners[3] = enemy;
    world.pathGrid.InitPathGrid(20, 20);
  }

  // A 1 x 1 unit passes a tile nobody holds without looking further; a crusher still looks, since trees hold
  // no tile.
  Unit* car = AddVehicle(96, 96, user);
  Unit* tank = AddVehicle(96, 96, user);
  tank->ClassFlags2 |= ClassFlag2::RemoveBuildOn;
  Unit* standing = AddVehicle(144, 96, enemy);
  Unit* tree = Add(144, 100, 0, ClassFlag2::Tree);
  tree->CollisionRad = 10;
  world.UpdateObjectList();
  // The car is asked first because the tank's call kills the tree. An enemy vehicle does stand on
  // the tile, but the tile is not marked as held, so the car gets no blocker.
  EXPECT_EQ(world.CheckTileAhead(car, 3, 2), nullptr);
  EXPECT_FALSE(tree->HasClassFlags(ClassFlag::Dead));
  // One call does both: it reports the vehicle in the way and crushes the tree beside it.
  EXPECT_EQ(world.CheckTileAhead(tank, 3, 2), standing);
  EXPECT_TRUE(tree->HasClassFlags(ClassFlag::Dead));
}

TEST_F(OrdersTest, BlockedUnitsFollowWaitDetourOrAttackAGate) {
  Unit* unit = AddVehicle(240, 240, user);
  Unit* blocker = AddVehicle(288, 240, user);
  world.UpdateObjectList();

  struct Follow {
    const char* what;
    Vector2D velocity;
    Vector2D blockerVelocity;
    float speed;
    bool follows;
  };
  // Speed decides who is faster, not the present velocity: in the second case the unit moves at
  // half the blocker's pace but follows, since 48 is more than 20. There the directions are equal
  // except for rounding, which must not make them look different.
  const Follow follows[] = {
      {"a faster unit follows a slower one", {48, 0}, {20, 0}, 48, true},
      {"exactly parallel at another length", {0.3f, 0.1f}, {0.6f, 0.2f}, 48, true},
      {"a unit standing still waits", {0, 0}, {20, 0}, 48, false},
      {"a slower unit waits", {10, 0}, {20, 0}, 10, false},
      {"across its way it waits", {0, 48}, {20, 0}, 48, false},
  };
  for (const Follow& c : follows) {
    SCOPED_TRACE(c.what);
    unit->Orders.Clear();
    // A limit left by a case that followed would otherwise carry over into the next one.
    unit->SpeedLimit = 0;
    unit->Velocity = c.velocity;
    unit->Speed = c.speed;
    blocker->Velocity = c.blockerVelocity;
    blocker->Speed = 20;
    world.HandleBlockedUnit(unit, blocker);
    if (c.follows) {
      // The unit keeps driving at the blocker's Speed and gets no order, so it stays behind
      // without stopping.
      EXPECT_EQ(unit->SpeedLimit, 20);
      EXPECT_EQ(unit->Orders.Count(), 0);
    } else {
      ASSERT_EQ(Kinds(unit), std::vector<uint8_t>{OrderWait});
      EXPECT_EQ(unit->Orders[0].Limit, 0.2f);
      EXPECT_EQ(unit->Velocity, Vector2D(0, 0));
    }
  }

  // A standing blocker: the moves go, a wait of one second per earlier block, the mark, and the goal again.
  blocker->Velocity = {0, 0};
  unit->Orders.Clear();
  unit->ReturnPoint = {800, 240};
  QueueMove(unit, 600, 240);
  // Two marks stand for two earlier blocks. Their number sets the wait, 2 s here, and a third mark
  // is added for this one.
  unit->InsertOrder(1, OrderHitObsticle, 5, {0, 0}, nullptr, -1, 0);
  unit->InsertOrder(1, OrderHitObsticle, 5, {0, 0}, nullptr, -1, 0);
  world.HandleBlockedUnit(unit, blocker);
  ASSERT_EQ(Kinds(unit),
            (std::vector<uint8_t>{OrderHitObsticle, OrderHitObsticle, OrderWait, OrderHitObsticle, OrderFindPath}));
  EXPECT_EQ(unit->Orders[2].Limit, 2.0f);
  // The new search goes to ReturnPoint at x 800, not to the dropped move's x 600, which may have
  // been only a point along the way.
  EXPECT_EQ(unit->Orders[4].X, 800);

  // The twelfth block: a detour to a random point 3.6 tiles away, the old goal kept behind it.
  unit->Orders.Clear();
  for (int32_t i = 0; i < 11; ++i) unit->InsertOrder(1, OrderHitObsticle, 5, {0, 0}, nullptr, -1, 0);
  // A second stream starts from the world's current state, so the test can foresee the angle
  // without using up the world's own draw. It must be made before the call that draws.
  RandomStream expected(world.random.State());
  const int32_t angle = expected.Rand() % 360;
  world.HandleBlockedUnit(unit, blocker);
  ASSERT_EQ(Kinds(unit), (std::vector<uint8_t>{OrderWait, OrderFindPath, OrderFutureTarget}));
  EXPECT_EQ(unit->Orders[0].Limit, 11.0f);
  // The detour is measured from the unit's place at (240, 240): 3.6 tiles of 48 are 172.8 units in
  // the drawn direction.
  EXPECT_NEAR(unit->Orders[1].X, 240 + CosDeg(angle) * 3.6f * 48, 1e-3);
  EXPECT_NEAR(unit->Orders[1].Y, 240 + SinDeg(angle) * 3.6f * 48, 1e-3);
  // The old goal is kept as an OrderFutureTarget, which lets movement finish first, so the unit
  // sets out for it only after the detour. The eleven marks are gone, so counting starts again.
  EXPECT_EQ(unit->Orders[2].X, 800);

  // Near its goal the unit simply stops there.
  unit->Orders.Clear();
  // This goal is 60 units away, a tile and a quarter, with the blocker standing between. Clearing
  // ReturnPoint keeps the unit from being sent there again.
  unit->ReturnPoint = {300, 240};
  world.HandleBlockedUnit(unit, blocker);
  EXPECT_EQ(unit->Orders.Count(), 0);
  EXPECT_EQ(unit->ReturnPoint, Vector2D(0, 0));

  // A foreign gate it can attack becomes its target; the old target waits behind.
  Unit* gate = AddVehicle(288, 288, enemy);
  gate->ClassFlags |= ClassFlag::Gate;
  unit->ReturnPoint = {800, 240};
  // AttackMask must match a class flag of the gate. AddVehicle made it a Ground object, so this
  // unit can attack it.
  unit->AttackMask = ClassFlag::Ground;
  world.HandleBlockedUnit(unit, gate);
  ASSERT_EQ(Kinds(unit), std::vector<uint8_t>{OrderFutureTarget});
  // The unit had no target before, so what waits behind the gate is the point it was heading for.
  EXPECT_EQ(unit->Orders[0].X, 800);
  EXPECT_EQ(unit->Target, gate);
}

}  // namespace
