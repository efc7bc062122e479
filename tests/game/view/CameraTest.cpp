// The camera: clamping at 640 x 480, the hidden interface, mouse to world in both modes, the wheel and the
// tactical map's transition, and tile visibility.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "game/services/GameSettings.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "game/world/Player.h"
#include "game/world/World.h"

namespace {

class CameraTest : public testing::Test {
 protected:
  void SetUp() override {
    world.mapWidth = world.mapHeight = 80;
    view.mapViewRect = Rect(0, 0, 640, 400);
    view.tacticalRect = Rect(100, 50, 400, 300);
  }
  World world;
  GameSettings settings;
  FrameContext context;
  TiXmlDocument schema;
  WorldView view{world, context, settings, schema};
};

TEST_F(CameraTest, ClampKeepsHalfAScreenBeyondTheMap) {
  struct Case {
    float x, y, clampedX, clampedY;
  };
  const Case cases[] = {{-1000, -1000, -320, -240}, {100000, 100000, 80 * 48 - 320, 80 * 48 - 240}, {50, 60, 50, 60}};
  for (const Case& c : cases) {
    view.cameraOffset = Vector2D(c.x, c.y);
    view.ClampCamera();
    EXPECT_EQ(view.cameraOffset.x, c.clampedX);
    EXPECT_EQ(view.cameraOffset.y, c.clampedY);
  }
  EXPECT_EQ(view.viewRect.bottom, 400);
  EXPECT_EQ(view.viewWorldRect.left, 50);
  EXPECT_EQ(view.viewWorldRect.top, 60);
  view.guiHidden = 1;
  view.ClampCamera();
  EXPECT_EQ(view.viewRect.bottom, 480);
  // The tactical map then takes the whole view.
  EXPECT_EQ(view.GetTacticalMapRect().bottom, 480);
}

TEST_F(CameraTest, MouseToWorldInBothModes) {
  view.cameraOffset = Vector2D(100, 200);
  const Vector2D world1 = view.MouseToWorld(Point(10, 20));
  EXPECT_EQ(world1.x, 110);
  EXPECT_EQ(world1.y, 220);
  view.tacticalMapShown = 1;
  // 3840 world pixels over the shorter side 300 at zoom 1: 12.8 a screen pixel; half a tile is 1.875 pixels.
  const Vector2D corner = view.MouseToWorld(Point(100 + 1, 50 + 1));
  EXPECT_FLOAT_EQ(corner.x, 0.0f);
  EXPECT_FLOAT_EQ(corner.y, 0.0f);
  const Vector2D far = view.MouseToWorld(Point(100 + 301, 50 + 301));
  EXPECT_FLOAT_EQ(far.x, 3840.0f);
}

TEST_F(CameraTest, WheelOpensZoomsAndDropsBackAtOneToOne) {
  view.ClampCamera();
  view.OnMouseWheel(200, 200, 1);
  EXPECT_EQ(view.tacticalMapShown, 0);
  view.OnMouseWheel(200, 200, -1);
  ASSERT_EQ(view.tacticalMapShown, 1);
  EXPECT_EQ(view.zoomMode, 2);
  EXPECT_FLOAT_EQ(view.zoomFrom, 3840.0f / 300.0f);
  EXPECT_FLOAT_EQ(view.zoomTo, 1.0f);
  // Zooming out stops at 1.
  view.OnMouseWheel(200, 200, -3);
  EXPECT_FLOAT_EQ(view.tacticalZoom, 1.0f);
  // Zooming in keeps the point under the cursor.
  const Vector2D before = view.MouseToWorld(Point(250, 150));
  view.OnMouseWheel(250, 150, 2);
  EXPECT_FLOAT_EQ(view.tacticalZoom, 1.2f);
  const Vector2D after = view.MouseToWorld(Point(250, 150));
  EXPECT_NEAR(after.x, before.x, 16.0f);
  EXPECT_NEAR(after.y, before.y, 16.0f);
  // At 1:1 the world view returns with that point under the cursor.
  view.tacticalZoom = 12.0f;
  const Vector2D point = view.MouseToWorld(Point(250, 150));
  view.OnMouseWheel(250, 150, 1);
  EXPECT_EQ(view.tacticalMapShown, 0);
  EXPECT_FLOAT_EQ(view.cameraOffset.x, point.x - 250);
  EXPECT_FLOAT_EQ(view.cameraOffset.y, point.y - 150);
}

TEST_F(CameraTest, ClosingTheTacticalMapStartsTheReturn) {
  view.ClampCamera();
  view.ToggleTacticalMap();
  view.ToggleTacticalMap();
  EXPECT_EQ(view.zoomMode, 1);
  EXPECT_FLOAT_EQ(view.zoomFrom, 1.0f);
  EXPECT_FLOAT_EQ(view.zoomTo, 3840.0f / 300.0f);
  EXPECT_FLOAT_EQ(view.zoomToCentre.x, 320.0f);
}

TEST_F(CameraTest, TilesAreVisibleThroughTheVisionMask) {
  Array<uint16_t>& words = world.pathGrid.VisibilityArray;
  words.SetSize(80 * 80, false);
  words.SetCount(80 * 80);
  for (uint16_t& word : words) word = 0;
  words[5] = 0x2;
  Player local;
  local.VisionMask = 0x2;
  world.localPlayer = &local;
  EXPECT_TRUE(view.IsTileVisibleToPlayer(5, 0));
  EXPECT_FALSE(view.IsTileVisibleToPlayer(6, 0));
  EXPECT_FALSE(view.IsTileVisibleToPlayer(0, 80));
  // A column past the right edge is off the map, not the next row's first tile.
  words[80] = 0x2;
  EXPECT_FALSE(view.IsTileVisibleToPlayer(80, 0));
  EXPECT_TRUE(view.IsTileVisibleToPlayer(0, 1));
  settings.GodMode = 1;
  EXPECT_TRUE(view.IsTileVisibleToPlayer(6, 0));
  world.localPlayer = nullptr;
}

}  // namespace
