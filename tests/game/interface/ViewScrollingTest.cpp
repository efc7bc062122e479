// The view's per-frame movement: scroll keys with and without Shift, the tactical offset, the screen-edge bands,
// the reversed drag, following, glides with their speeds and arrival, and a snap that ends a scripted glide.
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/Player.h"
#include "tests/game/interface/OverlayTestSupport.h"

namespace {

using overlaytest::kKeyDown;
using overlaytest::kKeyLeft;
using overlaytest::kKeyRight;
using overlaytest::kKeyShift;
using overlaytest::kKeyUp;
using overlaytest::OverlayInterfaceTest;

class ViewScrollingTest : public OverlayInterfaceTest {
 protected:
  void SetUp() override {
    OverlayInterfaceTest::SetUp();
    fake.settingsRecord.ScrollSpeed = 500.0f;
    view->cameraOffset = Vector2D(1000, 1000);
  }
  // The camera's move over one frame of the given length.
  Vector2D Step(float frameTime = 0.02f) {
    const Vector2D before = view->cameraOffset;
    ui->UpdateView(frameTime, false);
    return view->cameraOffset - before;
  }
  void UseScreen(int32_t width, int32_t height) {
    view->screenWidth = width;
    view->screenHeight = height;
  }
};

TEST_F(ViewScrollingTest, ScrollKeysMoveTheViewOrTheTacticalMapFourTimesFasterWithShift) {
  struct Case {
    uint32_t key;
    bool shift, onTacticalMap;
    Vector2D view, tactical;
  } cases[] = {
      {kKeyUp, false, false, {0, -10}, {0, 0}},   {kKeyUp, true, false, {0, -40}, {0, 0}},
      {kKeyDown, false, false, {0, 10}, {0, 0}},  {kKeyLeft, false, false, {-10, 0}, {0, 0}},
      {kKeyRight, true, false, {40, 0}, {0, 0}},  {kKeyLeft, false, true, {0, 0}, {10, 0}},
      {kKeyRight, false, true, {0, 0}, {-10, 0}}, {kKeyUp, true, true, {0, 0}, {0, 40}},
      {kKeyDown, false, true, {0, 0}, {0, -10}},
  };
  for (const Case& c : cases) {
    keys.Hold(c.key);
    keys.Hold(kKeyShift, c.shift);
    view->tacticalMapShown = c.onTacticalMap ? 1 : 0;
    view->tacticalOffsetX = view->tacticalOffsetY = 0;
    const Vector2D moved = Step();
    EXPECT_NEAR(moved.x, c.view.x, 1e-3) << c.key << (c.shift ? " shift" : "") << (c.onTacticalMap ? " tactical" : "");
    EXPECT_NEAR(moved.y, c.view.y, 1e-3) << c.key;
    EXPECT_NEAR(view->tacticalOffsetX, c.tactical.x, 1e-3) << c.key;
    EXPECT_NEAR(view->tacticalOffsetY, c.tactical.y, 1e-3) << c.key;
    keys.Hold(c.key, false);
  }
  keys.Hold(kKeyShift, false);
  // Rebinding the action rebinds the scroll.
  controls.GetBoundKey(kActionUp) = 'W';
  keys.Hold('W');
  view->tacticalMapShown = 0;
  EXPECT_NEAR(Step().y, -10, 1e-3);
}

TEST_F(ViewScrollingTest, KeysAndEdgesRestWhileTheMouseOrAScriptedMoveHasTheView) {
  keys.Hold(kKeyUp);
  ui->mouseDispatch.mouse = Point(2, 100);
  for (int32_t which = 0; which < 3; ++which) {
    ui->mouseDispatch.mouseMode = which == 0 ? kMouseResearchScreen : kMouseIdle;
    ui->statisticsShown = which == 1 ? 1 : 0;
    ui->scriptedViewMove = which == 2 ? 1 : 0;
    const Vector2D moved = Step();
    EXPECT_EQ(moved.x, 0) << which;
    EXPECT_EQ(moved.y, 0) << which;
  }
  // Nothing at all while the title demonstration runs.
  ui->scriptedViewMove = 0;
  fake.shownState = GameScreen::TitleDemo;
  EXPECT_EQ(Step().y, 0);
}

TEST_F(ViewScrollingTest, ScreenEdgeBandsAtTwelveEightyByTenTwentyFour) {
  UseScreen(1280, 1024);
  struct Case {
    int32_t x, y, smooth;
    float dx, dy;  // in frame steps d
  } cases[] = {
      {640, 900, 3, 0, 0},        // the bottom centre where the panels lie
      {640, 1021, 3, 0, 1},       // below it: full speed down
      {100, 900, 12, -0.25f, 0},  // the left smooth band, m = 120
      {100, 900, 3, 0, 0},        // m = 30: outside the band
      {5, 300, 3, -1, 0},         //
      {20, 300, 3, -(1 - 10.0f / 30), 0},
      {30, 300, 3, 0, 0},             //
      {1260, 300, 3, 10.0f / 30, 0},  //
      {1275, 300, 3, 1, 0},           //
      {1280, 300, 3, 0, 0},           // off the screen
      {640, 5, 3, 0, -1},             //
      {5, 5, 3, -1, -1},              // a corner: both ways
  };
  for (const Case& c : cases) {
    fake.settingsRecord.SmoothScrollBorder = c.smooth;
    ui->mouseDispatch.mouse = Point(c.x, c.y);
    const Vector2D moved = Step();
    EXPECT_NEAR(moved.x, 10 * c.dx, 1e-3) << c.x << "," << c.y;
    EXPECT_NEAR(moved.y, 10 * c.dy, 1e-3) << c.x << "," << c.y;
  }
  // Over the minimap the edge does nothing.
  fake.layout.MapPos = Point(0, 0);
  fake.layout.MapSize = Point(100, 100);
  ui->mouseDispatch.mouse = Point(5, 5);
  EXPECT_EQ(Step().x, 0);
}

TEST_F(ViewScrollingTest, ADragPastTheThresholdScrollsTheOtherWay) {
  ui->mouseDispatch.mouse = Point(5, 100);
  ui->mouseDispatch.mouseMode = kMouseWorldDrag;
  ui->mouseDispatch.dragDistance = Point(3, 0);
  EXPECT_NEAR(Step().x, -10, 1e-3);
  ui->mouseDispatch.dragDistance = Point(-5, 0);
  EXPECT_NEAR(Step().x, 10, 1e-3);
  // A drag that began on the tactical map keeps the usual direction.
  ui->mouseDispatch.tacticalPress = 1;
  EXPECT_NEAR(Step().x, -10, 1e-3);
}

TEST_F(ViewScrollingTest, FollowingLocksTheViewUntilTheUserScrolls) {
  Unit* unit = Make(2000, 1500);
  ui->viewFollowObject = unit;
  Step();
  EXPECT_EQ(view->cameraOffset.x, 2000 - 320);
  EXPECT_EQ(view->cameraOffset.y, 1500 - 240);
  unit->Pos = Vector2D(2100, 1500);
  ui->viewStillTime = 3;
  Step();
  EXPECT_EQ(view->cameraOffset.x, 2100 - 320);
  keys.Hold(kKeyLeft);
  Step();
  EXPECT_EQ(ui->viewFollowObject, nullptr);
  EXPECT_EQ(ui->viewStillTime, 0);
  EXPECT_NEAR(view->cameraOffset.x, 2100 - 320 - 10, 1e-3);
  // An object leaving the world ends a follow on it.
  ui->viewFollowObject = unit;
  ui->ReleaseViewLock(unit);
  EXPECT_EQ(ui->viewFollowObject, nullptr);
}

TEST_F(ViewScrollingTest, AScriptedGlideSpeedsUpToTheMiddleAndEndsWithinATile) {
  view->cameraOffset = Vector2D(0, 0);
  // The target 1000 pixels to the right of the view's centre.
  ui->StartViewMove(Vector2D(1320, 240));
  EXPECT_NEAR(ui->viewMoveDistance, 1000, 1e-3);
  ui->scriptedViewMove = 1;
  fake.pausedFlag = true;
  keys.Hold(kKeyUp);  // ignored during the scripted move
  const float frame = 0.001f;
  EXPECT_NEAR(Step(frame).x, 300 * frame, 1e-3);
  float fastest = 0;
  float speedAtMiddle = 0;
  int32_t frames = 0;
  while (ui->viewMoveActive && frames < 100000) {
    const float before = view->cameraOffset.x;
    const float speed = Step(frame).x / frame;
    if (before <= 500 && view->cameraOffset.x > 500) speedAtMiddle = speed;
    fastest = std::max(fastest, speed);
    ASSERT_EQ(view->cameraOffset.y, 0) << "keys move nothing during a scripted glide";
    ++frames;
  }
  EXPECT_NEAR(speedAtMiddle, 2300, 10);
  EXPECT_LE(fastest, 2300.5f);
  EXPECT_LT(std::fabs(view->cameraOffset.x - 1000), 48);
  EXPECT_EQ(ui->scriptedViewMove, 0);
  EXPECT_FALSE(fake.pausedFlag);
  EXPECT_EQ(ui->viewMoveTarget.x, 0);
  // Arrived, the view stays where it is.
  keys.Hold(kKeyUp, false);
  EXPECT_EQ(Step().x, 0);
}

TEST_F(ViewScrollingTest, AGlideToTheOriginStarts) {
  view->cameraOffset = Vector2D(1000, 1000);
  ui->StartViewMove(Vector2D(0, 0));
  const Vector2D moved = Step(0.1f);
  EXPECT_LT(moved.x, 0);
  EXPECT_LT(moved.y, 0);
}

TEST_F(ViewScrollingTest, AUserScrollEndsAGlideAndASnapEndsAScriptedGlideWithItsPause) {
  ui->StartViewMove(Vector2D(3000, 3000));
  keys.Hold(kKeyUp);
  Step();
  EXPECT_EQ(ui->viewMoveActive, 0);
  keys.Hold(kKeyUp, false);
  const Vector2D parked = view->cameraOffset;
  Step();
  EXPECT_EQ(view->cameraOffset.x, parked.x);

  // The smartphone snap moves a view off the tile grid during a scripted glide.
  fake.settingsRecord.SmartphoneControls = 1;
  view->cameraOffset = Vector2D(1005, 1007);
  ui->StartViewMove(Vector2D(3000, 3000));
  ui->scriptedViewMove = 1;
  fake.pausedFlag = true;
  Step();
  EXPECT_EQ(ui->viewMoveActive, 0);
  EXPECT_EQ(ui->scriptedViewMove, 0);
  EXPECT_FALSE(fake.pausedFlag) << "the game would stay paused with the keys dead";
  // The region's centre (320, 240) lies on a tile corner.
  EXPECT_EQ(std::fmod(view->cameraOffset.x + 320, 48.0f), 0);
  EXPECT_EQ(std::fmod(view->cameraOffset.y + 240, 48.0f), 0);
}

TEST_F(ViewScrollingTest, SmartphoneKeysStepATileWhenTheTimerRunsOut) {
  fake.settingsRecord.SmartphoneControls = 1;
  fake.settingsRecord.ScrollSpeedSmartphone = 0.5f;
  view->cameraOffset = Vector2D(48 * 20 - 320, 48 * 20 - 240);
  keys.Hold(kKeyRight);
  EXPECT_EQ(Step(0.3f).x, 0);
  EXPECT_EQ(Step(0.3f).x, 48);
  EXPECT_EQ(Step(0.3f).x, 0);
  EXPECT_EQ(ui->smartphoneStepTimer, 0.3f);
}

TEST_F(ViewScrollingTest, TheTestCameraDriftsTowardTheFightAfterTenStillSeconds) {
  Player me;
  me.VisionMask = 1;
  world.localPlayer = &me;
  Unit* shooter = Make(2000, 1000, ClassFlag::Gun);
  shooter->FireTimer = 1;
  world.objects.Add(shooter);
  view->cameraOffset = Vector2D(0, 0);
  // The still time grows by the frames.
  ui->viewStillTime = 9;
  ui->UpdateView(0.5f, true);
  EXPECT_EQ(view->cameraOffset.x, 0);
  ui->UpdateView(0.5f, true);
  EXPECT_EQ(ui->viewStillTime, 10);
  EXPECT_EQ(view->cameraOffset.x, 0);
  ui->UpdateView(0.5f, true);
  EXPECT_NEAR(view->cameraOffset.x, (2000 - 320) * 0.5f, 1e-2);
  EXPECT_NEAR(view->cameraOffset.y, (1000 - 240) * 0.5f, 1e-2);
  world.objects.Clear();
  world.localPlayer = nullptr;
}

}  // namespace
