// World: the movement primitives: angle normalisation, the overlap of collision circles, steering, the bobbing
// offset, barrel turning and the death of a unit.
#include <gtest/gtest.h>

#include "engine/core/MathHelpers.h"
#include "game/world/Movement.h"
#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

// Drives the movement code directly on hand-made units, without running a game frame. The fixture
// fills the trig tables and gives the world a map of 20 by 20 tiles before a test body runs, since
// the bobbing test reads both. Units come from Make, which records them, and TearDown unlinks each
// one before the base fixture shuts down. Tests then set fields by hand, call one function and
// read the result back from the unit or its parts.
class MovementTest : public worldtest::PoolTest {
 protected:
  void SetUp() override {
    worldtest::PoolTest::SetUp();
    InitTrigTables();
    ASSERT_TRUE(world.SetMapSize(20, 20, 48, 48));
  }
  void TearDown() override {
    for (Unit* unit : made) world.UnlinkObject(unit);
    worldtest::PoolTest::TearDown();
  }
  Unit* Make(float x, float y, uint32_t flags = 0, uint32_t flags2 = 0) {
    Unit* unit = MakeUnit(x, y, flags, flags2);
    made.push_back(unit);
    return unit;
  }
  std::vector<Unit*> made;
};

// The result can be 360 itself: -360 ends at 360 while 720 ends at 0, so a caller must not count
// on a value below 360. For -725, three full turns are added: -725 + 1080 = 355.
TEST(NormalizeAngleTest, BringsAnglesIntoZeroTo360) {
  struct Case {
    float angle;
    float expected;
  };
  for (const Case& c :
       {Case{-90, 270}, Case{720, 0}, Case{-360, 360}, Case{45.5f, 45.5f}, Case{370, 10}, Case{-725, 355}}) {
    float angle = c.angle;
    NormalizeAngle(angle);
    EXPECT_FLOAT_EQ(angle, c.expected) << c.angle;
  }
}

TEST_F(MovementTest, OverlapTestsCirclesAndSpheres) {
  // The result is 0 for touching or overlapping and 1 for apart, the reverse of a truth value.
  // Touching counts as overlap: centres 20 apart with radii 10 + 10 give 0, and 20.5 apart gives
  // 1.
  struct Case {
    const char* what;
    float otherX;
    float radius;
    float otherRadius;
    bool unitSpheres;
    bool otherSpheres;
    int32_t expected;
  };
  // The unit stands at (100, 100); spheres sit 10 px to the right of their unit's centre with radius 5.
  const Case cases[] = {
      {"circles that only touch", 120, 10, 10, false, false, 0},
      {"circles apart", 120.5f, 10, 10, false, false, 1},
      {"far apart, spheres not asked", 200, 10, 10, true, true, 1},
      {"sphere against the other's circle", 120, 15, 5, true, false, 0},
      {"sphere misses the other's circle", 95, 10, 3, true, false, 1},
      {"circle against the other's sphere", 115, 5, 10, false, true, 0},
      {"both spheres touch", 120, 20, 20, true, true, 0},
      {"both spheres miss", 126, 20, 20, true, true, 1},
  };
  for (const Case& c : cases) {
    Unit* unit = Make(100, 100);
    Unit* other = Make(c.otherX, 100);
    unit->CollisionRad = c.radius;
    other->CollisionRad = c.otherRadius;
    if (c.unitSpheres) unit->Spheres.Add(Sphere{5, unit->Pos.x + 10, 100});
    // This sphere lies 5 px left of its unit's centre. With the other unit at 120 the sphere
    // centres are 110 and 115, well within 5 + 5; at 126 they are 110 and 121, so 11 apart, and
    // miss although the large circles overlap.
    if (c.otherSpheres) other->Spheres.Add(Sphere{5, other->Pos.x - 5, 100});
    EXPECT_EQ(Unit::TestOverlap(unit, other), c.expected) << c.what;
  }
}

TEST_F(MovementTest, SteeringHeadsForTheFrontMoveAtTheSpeedLimitWhenThereIsOne) {
  Unit* unit = Make(100, 100, ClassFlag::Mobile);
  unit->Speed = 40;
  Order wait;
  wait.Kind = OrderWait;
  wait.X = 300;
  // The Wait order carries a target too, so a zero velocity shows that the order's kind decides,
  // not its coordinates.
  unit->Orders.Add(wait);
  world.SteerToWaypoint(unit);
  EXPECT_EQ(unit->Velocity, Vector2D(0, 0)) << "only a Move steers";

  Order move;
  move.Kind = OrderMove;
  move.X = 100;
  move.Y = 200;
  unit->Orders[0] = move;
  world.SteerToWaypoint(unit);
  EXPECT_NEAR(unit->Velocity.x, 0, 1e-3);
  EXPECT_NEAR(unit->Velocity.y, 40, 0.1);
  unit->SpeedLimit = 10;
  world.SteerToWaypoint(unit);
  EXPECT_NEAR(unit->Velocity.y, 10, 0.05);
  // The distance is now 0.005 on each axis, too short to be scaled to unit length. The raw
  // difference is multiplied by the limit: 0.005 * 10 = 0.05, where a normalised direction would
  // give about 7.07.
  unit->Orders[0].X = 100.005f;
  unit->Orders[0].Y = 100.005f;
  world.SteerToWaypoint(unit);
  EXPECT_NEAR(unit->Velocity.x, 0.05f, 1e-4) << "a tiny difference is used as it is";
}

TEST_F(MovementTest, BobbingAddsTableSinesInWholeDegreesAndStaysOnTheMap) {
  Unit* unit = Make(100, 100);
  // 1 radian is 57.3 degrees, taken as 57; pi / 2 is 90.
  world.MoveByHeading(unit, 1.0f, 1.5707964f, 10, 2);
  // The tolerance is tight enough to tell whole degrees from exact ones: the sine of 57 degrees
  // gives 108.387, that of the unrounded angle 108.415.
  EXPECT_NEAR(unit->Pos.x, 100 + SinDeg(57) * 10, 1e-4);
  EXPECT_NEAR(unit->Pos.y, 102, 1e-4);
  Unit* edge = Make(world.worldWidth, 0);
  // From this corner both offsets point off the map, +5 in x and -5 in y, and neither may show in
  // the position.
  world.MoveByHeading(edge, 1.5707964f, -1.5707964f, 5, 5);
  EXPECT_EQ(edge->Pos, Vector2D(world.worldWidth, 0));
}

TEST_F(MovementTest, BarrelsTurnThroughShownPartsButNotAnimationsOrHiddenParts) {
  Unit* gun = Make(0, 0, ClassFlag::Static);
  gun->Rot = 10;
  Obj* turret = new Obj();
  Obj* barrel = new Obj();
  Obj* hidden = new Obj();
  Obj* animation = new Obj();
  Obj* belowAnimation = new Obj();
  barrel->ClassFlags |= ClassFlag::Barrel;
  // 350 + 20 is 370, which has to come back as 10, so the turn also wraps the angle.
  barrel->Rot = 350;
  hidden->ClassFlags |= ClassFlag::Barrel;
  hidden->DrawLayer = 0;
  animation->ClassFlags |= ClassFlag::Animation;
  // This part is shown and is a barrel, so only the animation above it can keep it from turning.
  belowAnimation->ClassFlags |= ClassFlag::Barrel;
  gun->Children.Add(turret);
  turret->Children.Add(barrel);
  turret->Children.Add(hidden);
  turret->Children.Add(animation);
  animation->Children.Add(belowAnimation);

  World::RotateBarrels(gun, 20);
  EXPECT_EQ(gun->Rot, 10) << "not a barrel";
  EXPECT_FLOAT_EQ(barrel->Rot, 10);
  EXPECT_EQ(hidden->Rot, 0);
  EXPECT_EQ(belowAnimation->Rot, 0);
}

TEST_F(MovementTest, KillShowsTheDeadGroupWithItsParamsAndDropsASoldierAtARandomAngle) {
  worldtest::Snippet params(R"(<params Speed="3" ViewRad="20"/>)");
  // Builds a unit in the Idle state with one part without a group, one Idle part and one hidden
  // Dead part whose params carry a new speed. The timer starts at 4 so that a reset to 0 can be
  // seen.
  auto makeWithGroups = [&](uint32_t flags) {
    Unit* unit = Make(0, 0, flags);
    unit->Speed = 50;
    Obj* plain = new Obj();
    Obj* idle = new Obj();
    idle->StateGroup = StateIdle;
    Obj* dead = new Obj();
    dead->StateGroup = StateDead;
    dead->DrawLayer = 0;
    Obj* deadParams = new Obj();
    deadParams->ClassFlags2 |= ClassFlag2::Params;
    deadParams->Element = params.Root();
    dead->Children.Add(deadParams);
    unit->Children.Add(plain);
    unit->Children.Add(idle);
    unit->Children.Add(dead);
    unit->State = StateIdle;
    unit->StateTimer = 4;
    return unit;
  };

  Unit* soldier = makeWithGroups(ClassFlag::Ground | ClassFlag::Infantry);
  world.random.Seed(7);
  // A second stream with the same seed predicts the angle, which also fixes that Kill takes its
  // first draw for the rotation.
  RandomStream expected(7);
  soldier->Kill(nullptr, world.random);
  EXPECT_EQ(soldier->State, StateDead);
  EXPECT_EQ(soldier->StateTimer, 0);
  EXPECT_TRUE(soldier->HasClassFlags(ClassFlag::Dead));
  EXPECT_EQ(soldier->Children[0]->DrawLayer, 0) << "parts without a group show only for state 0";
  EXPECT_EQ(soldier->Children[1]->DrawLayer, 0);
  EXPECT_EQ(soldier->Children[2]->DrawLayer, 1);
  EXPECT_EQ(soldier->Speed, 3) << "the Dead group's params apply";
  EXPECT_FLOAT_EQ(soldier->Rot, static_cast<float>(expected.Rand()) / 32767.0f * 360.0f);

  Unit* aircraft = makeWithGroups(ClassFlag::Airborne);
  // The generator's state is compared, because an extra draw would shift the random numbers of
  // everything that follows.
  const uint32_t before = world.random.State();
  aircraft->Kill(nullptr, world.random);
  EXPECT_TRUE(aircraft->HasClassFlags(ClassFlag::Dead));
  EXPECT_EQ(aircraft->Children[1]->DrawLayer, 1) << "a falling aircraft keeps its picture";
  EXPECT_EQ(aircraft->Speed, 50);
  EXPECT_EQ(world.random.State(), before) << "only soldiers draw";

  // Entering state 0 again shows the current state's group.
  aircraft->EnterState(nullptr, 0);
  EXPECT_EQ(aircraft->Children[2]->DrawLayer, 1);
  EXPECT_EQ(aircraft->Children[1]->DrawLayer, 0);
}

}  // namespace
