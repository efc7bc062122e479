// Beams, tracers, shields and the construction overlay drawn small: stamps along a line, rings that hide inside
// each other, beams only from aimed turrets, tracers by their length, and a grid that leaves its building as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/MathHelpers.h"
#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "game/services/SoundCues.h"
#include "game/services/SoundEvents.h"
#include "game/world/AniInst.h"
#include "game/world/Player.h"
#include "tests/game/view/ViewTestSupport.h"

namespace {

// The weld's picture for the construction grid's sparks.
constexpr const char* kWeldSchema = R"(
<animations>
  <animation Name="None" Image="effects\none.bmp"/>
  <animation Name="Weld Spark" Image="effects\weld %04d.bmp" FrameEnd="4" FPS="16" Offset="c"/>
</animations>
<particlecontrollers/>
)";

// Notes the sound events asked for and where.
class WeldCues final : public SoundCues {
 public:
  int32_t PlaySoundEvent(int32_t event, const Vector2D* position) override {
    ++count;
    last = event;
    where = position ? *position : Vector2D(-1, -1);
    return 0;
  }
  int32_t PlaySoundEvent(const char*) override { return 1; }
  void StartLoop(const char*) override {}
  void StopLoop(const char*) override {}
  int32_t count = 0;
  int32_t last = -1;
  Vector2D where{0, 0};
};

class BeamsAndShieldsTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(MakeView());
    ASSERT_EQ(view->LoadParticleControllers(0), 0);
    view->viewRect = Rect(0, 0, 200, 200);
    target.Create(200, 200);
    target.Clear();
    drawing = context;
    drawing.Target = &target;
    me.Number = 1;
    me.VisionMask = 1;
    world.localPlayer = &me;
  }
  void TearDown() override {
    world.localPlayer = nullptr;
    world.DeleteAllObjects();
    ViewTest::TearDown();
  }
  Unit* Place(float x, float y, uint32_t flags, uint32_t flags2 = 0) {
    Unit* unit = worldtest::MakeUnit(x, y, flags | ClassFlag::Unit, flags2, &me);
    unit->DrawLayer = 10;
    world.AddObject(unit);
    return unit;
  }
  // A laser tower whose barrel points along rot, firing the "Glow" picture.
  Unit* Laser(float x, float y, float barrelRot) {
    Unit* tower = Place(x, y, ClassFlag::Transform, ClassFlag2::Laser);
    Unit* barrel = new Unit();
    barrel->ClassFlags |= ClassFlag::Barrel | ClassFlag::Transform;
    barrel->DrawLayer = 1;
    barrel->Rot = barrelRot;
    tower->Children.Add(barrel);
    tower->EffectIndex[EffectProjectile] = uint8_t(world.definitions.FindParticleController("Glow"));
    tower->LaserOn = 1.0f;
    tower->FireTimer = 0.1f;
    tower->Range = 300.0f;
    return tower;
  }

  Bitmap target;
  FrameContext drawing;
  Player me;
};

TEST_F(BeamsAndShieldsTest, StampsFallOnEveryThirdPointOfTheLongerAxis) {
  Bitmap dot;
  dot.Create(1, 1);
  dot.Fill(0x010101);
  struct Case {
    int32_t x0, y0, x1, y1, gap, stamps;
  };
  const Case cases[] = {{10, 10, 20, 10, 2, 4}, {10, 10, 10, 19, 2, 3}, {10, 10, 16, 13, 0, 6}, {10, 10, 10, 10, 2, 0}};
  for (const Case& c : cases) {
    target.Clear();
    WorldView::StampAlongLine(target, dot, c.x0, c.y0, c.x1, c.y1, BlitOp::Add, c.gap);
    EXPECT_EQ(target.CountPixelsNot(0), c.stamps) << c.x1 << "," << c.y1;
    EXPECT_EQ(target.GetPixel(c.x1, c.y1), 0u) << "the end point is left out";
  }
}

TEST_F(BeamsAndShieldsTest, ShieldRingsHideInsideEachOtherAndBadRadiiDrawNothing) {
  Array<WorldView::ShieldCircle> none;
  struct Case {
    const char* what;
    int32_t radius, segments;
    bool drawn;
  };
  const Case cases[] = {{"radius 1", 1, 0, true},
                        {"radius 0", 0, 36, false},
                        {"radius -5", -5, 36, false},
                        {"no segments", 40, 0, true},
                        {"negative segments", 40, -3, true}};
  for (const Case& c : cases) {
    target.Clear();
    WorldView::DrawShieldBubble(target, 100, 100, c.radius, 0x4D00B2, c.segments, 0, none);
    EXPECT_EQ(target.CountPixelsNot(0) > 0, c.drawn) << c.what;
  }
  // Two overlapping shields: the edges of one inside the other's inner circle are not drawn.
  Array<WorldView::ShieldCircle> circles;
  circles.Add({80, 100, 32});
  circles.Add({120, 100, 32});
  target.Clear();
  WorldView::DrawShieldBubble(target, 80, 100, 40, 0x4D00B2, 36, 0, circles);
  WorldView::DrawShieldBubble(target, 120, 100, 40, 0x4D00B2, 36, 0, circles);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 200; ++x) {
      if (target.GetPixel(x, y) == 0) continue;
      const int32_t a = (x - 80) * (x - 80) + (y - 100) * (y - 100);
      const int32_t b = (x - 120) * (x - 120) + (y - 100) * (y - 100);
      EXPECT_FALSE(a < 28 * 28 || b < 28 * 28) << x << "," << y << " lies deep inside a shield";
    }
  EXPECT_GT(target.CountPixelsNot(0), 100) << "the outer outline stays";
}

TEST_F(BeamsAndShieldsTest, ShieldRingsFollowHealthSizeAndCrowd) {
  Unit* shield = Place(100, 100, ClassFlag::Built | ClassFlag::Attackable);
  struct Case {
    float health, radius;
    bool crowded;
    int32_t rings;
  };
  const Case cases[] = {{1000, 150, false, 4}, {250, 150, false, 1}, {250, 90, false, 2},
                        {1000, 90, false, 4},  {1000, 150, true, 1}, {0, 150, false, 1}};
  shield->MaxHealth = 1000;
  for (const Case& c : cases) {
    shield->Health = c.health;
    shield->ShieldRad = c.radius;
    EXPECT_EQ(WorldView::ShieldBubbleCount(shield, c.crowded), c.rings) << c.health << " " << c.radius;
  }
  // Paused, a shield shows one steady ring; running, it shimmers from the shared stream only.
  shield->ShieldRad = 60;
  shield->Health = 1000;
  world.UpdateObjectList();
  view->BuildDrawList();
  view->paused = 1;
  view->DrawShields(drawing);
  Bitmap first;
  first.Copy(target);
  target.Clear();
  view->DrawShields(drawing);
  EXPECT_TRUE(first.Equals(target));
  view->paused = 0;
  const uint32_t worldStream = world.random.State();
  target.Clear();
  view->DrawShields(drawing);
  EXPECT_FALSE(first.Equals(target));
  EXPECT_EQ(world.random.State(), worldStream);
}

TEST_F(BeamsAndShieldsTest, BeamsShowOnlyFromAimedTurretsAndNeverRunAway) {
  // The target lies straight right of both towers: heading 90 from up.
  Unit* aimed = Laser(40, 60, 90.0f);
  Unit* turning = Laser(40, 140, 10.0f);
  Unit* enemyA = Place(140, 60, ClassFlag::Attackable);
  Unit* enemyB = Place(140, 140, ClassFlag::Attackable);
  aimed->Target = enemyA;
  turning->Target = enemyB;
  world.UpdateObjectList();
  view->DrawLasers(drawing);
  int32_t upper = 0, lower = 0;
  for (int32_t x = 50; x < 130; ++x) {
    upper += target.GetPixel(x, 60) != 0 ? 1 : 0;
    lower += target.GetPixel(x, 140) != 0 ? 1 : 0;
  }
  EXPECT_EQ(upper, 80) << "the aimed tower's beam";
  EXPECT_EQ(lower, 0) << "a turret still turning shows no beam";
  const float barrel = static_cast<Unit*>(turning->Children[0])->Rot;
  EXPECT_EQ(barrel, 10.0f) << "drawing turns nothing";

  // A long-range beam runs to the view's edge along its aim; one of no length draws nothing.
  target.Clear();
  turning->Target = nullptr;
  aimed->Range = 1200.0f;
  view->DrawLasers(drawing);
  EXPECT_NE(target.GetPixel(198, 60), 0u);
  target.Clear();
  aimed->Target = nullptr;
  aimed->ReturnPoint = Vector2D(1, 1);
  aimed->AimPoint = aimed->Pos;
  // The barrel faces the heading a point of no distance gives, so only the beam's length stops it.
  aimed->Children[0]->Rot = FastAngleDeg(0.0f, 0.0f) + 90.0f;
  view->DrawLasers(drawing);
  EXPECT_EQ(target.CountPixelsNot(0), 0);
}

TEST_F(BeamsAndShieldsTest, TracersDrawTwoLinesWhenShortAndThreeWhenLong) {
  Unit* shot = Place(100, 100, ClassFlag::Ammo);
  shot->Velocity = Vector2D(10, 0);
  struct Case {
    float length;
    int32_t rows;
  };
  for (const Case& c : {Case{15.0f, 3}, Case{5.0f, 2}}) {
    target.Clear();
    view->tracerLength = c.length;
    view->DrawTracer(drawing, shot, shot->Pos);
    int32_t rows = 0;
    for (int32_t y = 95; y <= 105; ++y) rows += target.GetPixel(97, y) != 0 ? 1 : 0;
    EXPECT_EQ(rows, c.rows) << c.length;
    EXPECT_EQ(target.GetPixel(105, 100), 0u) << "the streak trails behind the shot";
  }
}

TEST_F(BeamsAndShieldsTest, TheConstructionGridOutlinesTheRestAndLeavesTheBuildingAsItWas) {
  // A 2 x 2 building on tiles (1, 1) to (2, 2): its footprint starts at (24, 24) on screen.
  Unit* building = Place(72, 72, ClassFlag::Attackable | ClassFlag::Transform);
  building->Width = building->Height = 2;
  building->BuildTime = 10;
  building->ProductionTime = 5;
  const float speed = building->Speed;
  const uint8_t layer = building->DrawLayer;
  SeedRand(4);
  const uint32_t worldStream = world.random.State();
  view->paused = 1;
  view->DrawConstructionOverlay(drawing, building);
  // 36 cells of 16 x 16; at half done 19 are outlined: three rows and the first cell of the fourth.
  auto leftEdge = [&](int32_t row, int32_t column) { return target.GetPixel(24 + column * 16, 24 + row * 16 + 8); };
  EXPECT_NE(leftEdge(2, 5), 0u);
  EXPECT_NE(leftEdge(3, 0), 0u);
  EXPECT_EQ(leftEdge(3, 2), 0u);
  EXPECT_EQ(leftEdge(4, 0), 0u);
  EXPECT_EQ(leftEdge(5, 3), 0u);
  EXPECT_EQ(building->Speed, speed);
  EXPECT_EQ(building->DrawLayer, layer);
  EXPECT_FALSE(building->HasClassFlags(ClassFlag::Built));
  EXPECT_EQ(world.random.State(), worldStream);
  // A finished building or another side's gets no grid.
  target.Clear();
  building->Owner = nullptr;
  view->DrawConstructionOverlay(drawing, building);
  EXPECT_EQ(target.CountPixelsNot(0), 0);
  building->Owner = &me;
}

TEST_F(BeamsAndShieldsTest, TheConstructionGridWeldsInItsBoundaryCellByTheSparksTimer) {
  view.reset();
  world.definitions.ReleaseParticleControllers();
  world.definitions.animations.DeleteAll();
  ASSERT_TRUE(MakeView(kWeldSchema));
  ASSERT_EQ(view->LoadParticleControllers(0), 0);
  WeldCues cues;
  view->soundCues = &cues;
  view->viewRect = Rect(0, 0, 200, 200);
  // The same 2 x 2 building half done, seen from a camera one tile in: its 19th cell lies at (24, 72) on screen.
  view->cameraOffset = Vector2D(48, 48);
  Unit* building = Place(120, 120, ClassFlag::Attackable | ClassFlag::Transform, ClassFlag2::InSoundField);
  building->Width = building->Height = 2;
  building->BuildTime = 10;
  building->ProductionTime = 5;
  const uint32_t worldStream = world.random.State();
  SeedRand(9);
  view->weldTimer = -1;
  view->DrawConstructionOverlay(drawing, building);
  ASSERT_EQ(view->particles.particles.Count(), 1);
  const Vector2D spark = view->particles.particles[0].position;
  EXPECT_GE(spark.x, 24.0f + 48.0f);
  EXPECT_LT(spark.x, 40.0f + 48.0f);
  EXPECT_GE(spark.y, 72.0f + 48.0f);
  EXPECT_LT(spark.y, 88.0f + 48.0f);
  EXPECT_EQ(cues.count, 1);
  EXPECT_EQ(cues.last, kSoundWeld);
  EXPECT_EQ(cues.where, building->Pos);
  EXPECT_GE(view->weldTimer, 0.0f);
  // The timer runs: no more sparks or sounds until it has run out; none while paused.
  view->DrawConstructionOverlay(drawing, building);
  EXPECT_EQ(view->particles.particles.Count(), 1);
  view->weldTimer = -1;
  view->paused = 1;
  view->DrawConstructionOverlay(drawing, building);
  EXPECT_EQ(view->particles.particles.Count(), 1);
  EXPECT_EQ(cues.count, 1);
  EXPECT_EQ(world.random.State(), worldStream);
}

}  // namespace
