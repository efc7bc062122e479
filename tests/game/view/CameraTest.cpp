// The camera: clamping at each map edge and screen size, the hidden interface, mouse to world in both modes, the wheel
// and the tactical map's transition, and tile visibility.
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

// Pushed past any edge of any map at any screen size, the view stops where the map's picture ends (half a tile
// before world 0 and half a tile short of the far side); inside the map it stays where it was put.
TEST_F(CameraTest, TheViewStopsAtEachEdgeOfTheMap) {
  struct Screen {
    int32_t width, height;
    Rect view;  // the world's part of the screen, above the panels
  };
  const Screen screens[] = {
      {640, 480, Rect(0, 0, 640, 400)}, {1024, 768, Rect(0, 0, 1024, 628)}, {1920, 1080, Rect(0, 0, 1920, 940)}};
  for (const Screen& screen : screens) {
    for (const int32_t tiles : {80, 120, 160, 200}) {
      SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + ", " + std::to_string(tiles) +
                   " tiles");
      world.mapWidth = world.mapHeight = tiles;
      view.screenWidth = screen.width;
      view.screenHeight = screen.height;
      view.mapViewRect = screen.view;
      const int32_t far = tiles * 48 - 24;
      for (const float push : {-100000.0f, 100000.0f}) {
        view.cameraOffset = Vector2D(push, push);
        view.ClampCamera();
        if (push < 0) {
          EXPECT_EQ(view.viewWorldRect.left, -24) << "west";
          EXPECT_EQ(view.viewWorldRect.top, -24) << "north";
        } else {
          EXPECT_EQ(view.viewWorldRect.right, far) << "east";
          EXPECT_EQ(view.viewWorldRect.bottom, far) << "south";
        }
      }
      view.cameraOffset = Vector2D(500, 700);
      view.ClampCamera();
      EXPECT_EQ(view.cameraOffset.x, 500);
      EXPECT_EQ(view.cameraOffset.y, 700);
    }
  }
  // A map smaller than the view sits in its middle, whichever way it was pushed.
  world.mapWidth = world.mapHeight = 10;
  for (const float push : {-5000.0f, 5000.0f}) {
    view.cameraOffset = Vector2D(push, push);
    view.ClampCamera();
    EXPECT_EQ(-24 - view.viewWorldRect.left, view.viewWorldRect.right - (10 * 48 - 24));
  }
  view.guiHidden = 1;
  view.ClampCamera();
  EXPECT_EQ(view.viewRect.bottom, 1080);
  // The tactical map then takes the whole view.
  EXPECT_EQ(view.GetTacticalMapRect().bottom, 1080);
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
