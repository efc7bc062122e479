// World: the object step and the object pass: the end of dead objects, motion held on the map, the idle
// animations by game time, a target that has gone, the pass over a list that grows while it runs, and the world's
// step with its own clock and path budget.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/world/Ani.h"
#include "game/world/AniInst.h"
#include "game/world/Movement.h"
#include "game/world/PathBudget.h"
#include "tests/game/world/MotionTestSupport.h"

namespace {

class ObjectUpdateTest : public motiontest::MotionTest {};

TEST_F(ObjectUpdateTest, AShotDownAircraftFallsWhileMovingThenCrashesLeavesItsWreckAndGoes) {
  Player* owner = AddPlayer();
  Unit* aircraft = Add(200, 200, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Airborne, 0, owner);
  aircraft->Altitude = 1;
  aircraft->Velocity = {10, 0};
  aircraft->Kill(&context, world.random);
  int32_t fallingSteps = 0;
  while (!aircraft->HasClassFlags2(ClassFlag2::Remove) && fallingSteps < 20) {
    world.UpdateObject(aircraft, step);
    if (!aircraft->HasClassFlags2(ClassFlag2::Remove)) ++fallingSteps;
  }
  // 1.5 altitude a second: seven steps of 0.1 s bring it below 0, the eighth crashes it.
  EXPECT_EQ(fallingSteps, 7);
  EXPECT_EQ(aircraft->Altitude, 0);
  EXPECT_FLOAT_EQ(aircraft->Pos.x, 208) << "it kept flying while it fell";
  EXPECT_EQ(host.effects, (std::vector<int32_t>{EffectSparks, EffectExplosion}));
  EXPECT_EQ(host.scorched.size(), 1u);
  EXPECT_EQ(host.drawnIntoTerrain, (std::vector<const Unit*>{aircraft}));

  host.drawnIntoTerrain.clear();
  host.effects.clear();
  world.rules.EditMode = 1;
  Unit* edited = Add(100, 100, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Airborne, 0, owner);
  edited->Altitude = 1;
  edited->Kill(&context, world.random);
  world.UpdateObject(edited, step);
  EXPECT_TRUE(edited->HasClassFlags2(ClassFlag2::Remove)) << "in the editor it is baked at once";
  EXPECT_TRUE(host.effects.empty());

  Unit* missile = Add(100, 100, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Missile, 0, owner);
  missile->Kill(&context, world.random);
  world.UpdateObject(missile, step);
  EXPECT_TRUE(missile->HasClassFlags2(ClassFlag2::Remove));
  EXPECT_EQ(host.drawnIntoTerrain.size(), 1u) << "a missile leaves no wreck";
}

TEST_F(ObjectUpdateTest, ADeadSoldierInWaterShowsTheDeadWaterGroup) {
  Player* owner = AddPlayer();
  SetTerrain(3, 3, TerrainKind::Water);
  Unit* swimmer = Add(144, 144, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Infantry, 0, owner);
  Unit* walker = Add(48, 48, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Infantry, 0, owner);
  swimmer->Kill(&context, world.random);
  walker->Kill(&context, world.random);
  world.UpdateObject(swimmer, step);
  world.UpdateObject(walker, step);
  EXPECT_EQ(swimmer->State, StateDeadWater);
  EXPECT_EQ(walker->State, StateDead);
  EXPECT_TRUE(walker->HasClassFlags2(ClassFlag2::Remove));
}

TEST_F(ObjectUpdateTest, MotionIsHeldOnTheMapAndTracksAreLaidOnOddFrames) {
  Unit* tank = Add(world.worldWidth - 1, 100, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Ground);
  tank->Velocity = {100, 0};
  tank->EffectIndex[EffectTracks] = 3;
  world.passFrames = 1;
  world.UpdateObject(tank, step);
  EXPECT_EQ(tank->Pos.x, world.worldWidth);
  EXPECT_EQ(host.tracksLaid, 1);
  world.passFrames = 2;
  world.UpdateObject(tank, step);
  EXPECT_EQ(host.tracksLaid, 1);
}

TEST_F(ObjectUpdateTest, HoveringAndBobbingFollowGameTimeAloneAndStopWhilePaused) {
  SetTerrain(4, 4, TerrainKind::Water);
  Unit* helicopter = Add(100, 100, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Airborne);
  Unit* boat = Add(192, 192, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Surface);
  Unit* shownHelicopter =
      Add(100, 100, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Airborne, ClassFlag2::OnScreen);
  shownHelicopter->UnitId = helicopter->UnitId;

  step.TimeStep = 0;
  for (int32_t i = 0; i < 5; ++i) {
    step.GameTime = 3.0f;
    world.UpdateObject(helicopter, step);
    world.UpdateObject(boat, step);
  }
  EXPECT_EQ(helicopter->Pos, Vector2D(100, 100)) << "nothing moves while paused";
  EXPECT_EQ(boat->Pos, Vector2D(192, 192));

  step.TimeStep = 0.1f;
  for (int32_t i = 0; i < 5; ++i) {
    step.GameTime += 0.1f;
    world.UpdateObject(helicopter, step);
    world.UpdateObject(shownHelicopter, step);
    world.UpdateObject(boat, step);
  }
  EXPECT_NE(helicopter->Pos, Vector2D(100, 100));
  EXPECT_NE(boat->Pos, Vector2D(192, 192));
  EXPECT_EQ(helicopter->Pos, shownHelicopter->Pos) << "being on screen changes nothing";
}

TEST_F(ObjectUpdateTest, AnIdleGunSwivelsOnceEveryTwoMinutes) {
  struct Case {
    float fireTimer;
    float repeatRate;
    float turn;  // degrees in a step of 0.1 s
  };
  for (const Case& c : {Case{20.5f, 2, 6}, Case{22, 2, -6}, Case{23.5f, 2, 6}, Case{82, 2, 7.2f}, Case{10, 2, 0},
                        Case{140.5f, 2, 6}, Case{20.5f, 5, 0}}) {
    Unit* gun = Add(100, 100, ClassFlag::Built | ClassFlag::Static);
    Obj* barrel = new Obj();
    barrel->ClassFlags |= ClassFlag::Barrel;
    barrel->Rot = 100;
    gun->Children.Add(barrel);
    gun->RepeatRate = c.repeatRate;
    // The step adds its time before the swivel is chosen.
    gun->FireTimer = c.fireTimer - 0.1f;
    world.UpdateObject(gun, step);
    EXPECT_NEAR(barrel->Rot, 100 + c.turn, 1e-3) << c.fireTimer << " s, repeat rate " << c.repeatRate;
  }
}

// References read as none once their object dies, without the death touching whoever held them; a unit notices
// at its next step that its target has gone.
TEST_F(ObjectUpdateTest, AUnitWhoseTargetHasGoneLooksForAnotherAtOnce) {
  Player* owner = AddPlayer();
  Player* enemy = AddPlayer();
  Unit* victim = AddVehicle(300, 300, enemy);
  Unit* survivor = AddVehicle(400, 400, enemy);
  Unit* bereaved = AddVehicle(100, 100, owner);
  Unit* busy = AddVehicle(150, 100, owner);
  bereaved->Target = victim;
  busy->Target = survivor;
  world.UpdateObjectList();
  victim->ClassFlags2 |= ClassFlag2::Remove;
  world.UpdateObjectList();
  bereaved->SearchTimer = 2;
  busy->SearchTimer = 2;
  world.UpdateObject(bereaved, step);
  world.UpdateObject(busy, step);
  EXPECT_EQ(bereaved->SearchTimer, 10.0f);
  EXPECT_EQ(bereaved->Target.Id(), 0u) << "noticed once, then forgotten";
  EXPECT_EQ(busy->SearchTimer, 2.0f);
  EXPECT_EQ(busy->Target, survivor);
}

TEST_F(ObjectUpdateTest, ThePassStepsObjectsAppendedWhileItRuns) {
  Player* owner = AddPlayer();
  Unit* stat = Add(10, 10, ClassFlag::Stat, 0, owner);
  Unit* disabled = AddVehicle(50, 50, owner);
  disabled->DisabledTime = 0.15f;
  disabled->Rot = 90;
  QueueMove(disabled, 300, 50);
  std::vector<Unit*> dying;
  for (int32_t i = 0; i < 4; ++i) {
    Unit* aircraft = Add(100, 100, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Airborne, 0, owner);
    aircraft->Kill(&context, world.random);
    dying.push_back(aircraft);
  }
  world.UpdateObjectList();
  // Each crash appends an object to the list the pass walks, as a factory's new unit would; the list grows
  // past its storage.
  std::vector<Unit*> appended;
  host.onEffect = [&]() {
    // Contrails are effects too; only the crashes' every other effect appends, four times in all.
    if (host.effects.size() % 2 != 0 || appended.size() >= 160) return;
    for (int32_t i = 0; i < 40; ++i) {
      Unit* unit = worldtest::MakeUnit(20, 20, 0, 0, owner);
      world.playerObjects.Add(unit);
      appended.push_back(unit);
    }
  };
  world.UpdateObjects(step);
  EXPECT_EQ(appended.size(), 160u);
  for (Unit* unit : appended) EXPECT_FLOAT_EQ(unit->StateTimer, 0.1f);
  EXPECT_EQ(stat->StateTimer, 0) << "Stat objects are skipped";
  EXPECT_FLOAT_EQ(disabled->DisabledTime, 0.05f);
  EXPECT_EQ(disabled->Velocity, Vector2D(0, 0)) << "a disabled unit carries out no order";
  world.UpdateObjects(step);
  EXPECT_NE(disabled->Velocity, Vector2D(0, 0));
  for (Unit* unit : appended) {
    world.playerObjects.Remove(unit);
    world.UnlinkObject(unit);
  }
}

// A path budget that records what the step asks of it.
class RecordingBudget : public PathBudget {
 public:
  void Start() override { ++starts; }
  bool Allows(int32_t expansions) override {
    asked.push_back(expansions);
    return expansions < PathRequests::kPathExpansionsPerFrame;
  }
  int32_t starts = 0;
  std::vector<int32_t> asked;
};

TEST_F(ObjectUpdateTest, TheStepKeepsItsOwnClockAndServesNoPathWhilePaused) {
  Player* owner = AddPlayer();
  Unit* tank = AddVehicle(100, 100, owner);
  tank->InsertOrder(1, OrderFindPath, 1.0f, Vector2D(600, 100), nullptr, -1, 1);
  world.UpdateObjectList();
  RecordingBudget budget;

  world.Step(0.1f, true, budget);
  EXPECT_EQ(world.gameTime, 0.0f) << "a paused step runs with step 0";
  EXPECT_EQ(world.passFrames, 1u);
  EXPECT_EQ(budget.starts, 0) << "no path is served while paused";
  EXPECT_EQ(tank->CountOrders(OrderMove), 0);

  world.paths.pathExpansions = 5000;
  world.Step(0.1f, false, budget);
  EXPECT_FLOAT_EQ(world.gameTime, 0.1f);
  EXPECT_EQ(world.passFrames, 2u);
  EXPECT_EQ(budget.starts, 1);
  ASSERT_FALSE(budget.asked.empty());
  EXPECT_EQ(budget.asked[0], 0) << "each step starts with nothing spent";
  EXPECT_GT(tank->CountOrders(OrderMove), 0) << "the request is served in the step";

  // A step of no positive time advances no clock.
  world.Step(-1.0f, false, budget);
  world.Step(std::nanf(""), false, budget);
  EXPECT_FLOAT_EQ(world.gameTime, 0.1f);
  EXPECT_EQ(world.passFrames, 4u);

  world.ResetWorld();
  EXPECT_EQ(world.gameTime, 0.0f) << "a new world's clock starts from nothing";
  EXPECT_EQ(world.passFrames, 0u);
}

}  // namespace

namespace {

// An object with one animation instance of the definition, bound as the clone of a unit type binds it.
AniInst* AddAnimation(Unit* unit, Ani& definition) {
  auto* instance = new AniInst();
  instance->Bind(&definition);
  unit->Children.Add(instance);
  return instance;
}

TEST_F(ObjectUpdateTest, OnlyAnimationsThatCanShowAnotherFrameAreAdvancedUntilOneStartsAgain) {
  struct Case {
    const char* name;
    int32_t frames;
    int32_t loopFor;
    bool staysAwake;  // after the first steps
  };
  const Case cases[] = {
      {"one frame for ever (a tree)", 1, 0, false},
      {"frames for ever", 4, 0, true},
      {"frames for two passes", 4, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ani definition;
    definition.NumFrames = c.frames;
    definition.LoopFor = c.loopFor;
    definition.FPS = 10;
    Unit* unit = Add(100, 100, 0);
    AniInst* instance = AddAnimation(unit, definition);
    // Two passes of four frames at 10 a second end within a second; twenty steps of 0.1 s are plenty.
    for (int32_t i = 0; i < 20; ++i) world.AdvanceAnimations(0.1f);
    EXPECT_EQ(unit->AnimationsAsleep != 0, !c.staysAwake);

    // Starting the animations again wakes the unit, and its frames move on.
    if (c.loopFor != 0) {
      EXPECT_EQ(instance->Playing, 0);
      World::SetAnimationsRunning(unit, true);
      EXPECT_EQ(unit->AnimationsAsleep, 0);
      const float before = instance->FramePos;
      world.AdvanceAnimations(0.1f);
      EXPECT_NE(instance->FramePos, before);
    }
    unit->Children.Clear();
    delete instance;
    world.DeleteAllObjects();
  }
}

}  // namespace
