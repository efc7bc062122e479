// Selecting and ordering in the real Game, by the mouse and key messages a window sends: a skirmish started by
// AutoStartGame on a fixed seed, the commander's hovercraft clicked and sent ten tiles away, the view scrolled by a
// held arrow key (also while paused, when nothing in the world moves), and a right click that empties the
// selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/os/Window.h"
#include "engine/os/WindowMessages.h"
#include "game/world/World.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

constexpr int32_t kTile = 48;
constexpr uint32_t kRightArrow = 39;
// Game time the hovercraft may take for its ten tiles, and the frames (of 1/22 s each) that gives.
constexpr float kTravelSeconds = 40.0f;
constexpr int32_t kFrameLimit = 3000;

class GameSelectionTest : public SeededSkirmishTest {
 protected:
  void SetUp() override {
    SeededSkirmishTest::SetUp();
    StartSeededSkirmish("<property name=\"VictoryType\" value=\"1\"/>");
  }

  static void Mouse(TestGame& game, uint32_t message, Point at) {
    game.WindowProc(game.GetWindow(), message, 0, PointParam(at));
  }
  static void Key(TestGame& game, uint32_t key, bool down) {
    game.WindowProc(game.GetWindow(), down ? WM_KEYDOWN : WM_KEYUP, key, 1);
  }
  // The screen point of a world point, the view moved first when the point lies outside the middle of it.
  static Point OnScreen(TestGame& game, Vector2D world) {
    WorldView& view = game.worldView;
    const Rect region = game.guiLayout.ViewRect;
    Point at(int32_t(world.x - view.cameraOffset.x), int32_t(world.y - view.cameraOffset.y));
    const int32_t margin = 64;
    if (at.x < region.left + margin || at.y < region.top + margin || at.x >= region.right - margin ||
        at.y >= region.bottom - margin) {
      view.cameraOffset =
          Vector2D(world.x - float(region.left + region.right) / 2, world.y - float(region.top + region.bottom) / 2);
      view.ClampCamera();
      at = Point(int32_t(world.x - view.cameraOffset.x), int32_t(world.y - view.cameraOffset.y));
    }
    return at;
  }
};

// A point ten tiles from the unit on open land that the unit may stand on, tried in eight directions.
bool FindGoal(World& world, Unit* unit, Vector2D& goal) {
  for (int32_t direction = 0; direction < 8; ++direction) {
    const float angle = float(direction) * 0.785398f;
    const Vector2D point(std::round(unit->Pos.x + 10.0f * kTile * std::cos(angle)),
                         std::round(unit->Pos.y + 10.0f * kTile * std::sin(angle)));
    if (point.x < 2 * kTile || point.y < 2 * kTile || point.x > world.worldWidth - 2 * kTile ||
        point.y > world.worldHeight - 2 * kTile)
      continue;
    int32_t column = 0, row = 0;
    world.PointToTile(point, column, row);
    if (!world.placement.CheckPlaceRequirementsAt(unit, column, row)) continue;
    bool clear = true;
    for (const Unit* object : world.objects)
      clear = clear && !(object != unit && object->Pos.DistanceSquared(point) < float(2 * kTile * 2 * kTile));
    if (!clear) continue;
    goal = point;
    return true;
  }
  return false;
}

TEST_F(GameSelectionTest, TheHovercraftIsSelectedSentTenTilesAndStopsWithTheGamePaused) {
  TestGame game;
  enum class Step { WaitForGame, Select, Scroll, Order, Travel, Paused, RightClick, Done };
  Step step = Step::WaitForGame;
  Unit* hovercraft = nullptr;
  Vector2D goal(0, 0);
  Vector2D cameraBefore(0, 0);
  Vector2D heldAt(0, 0);
  float orderedAt = 0.0f;
  int32_t frames = 0;
  float arrivalTime = -1.0f;
  game.afterFrame = [&](TestGame& running) {
    World& world = running.world;
    Array<Unit*>* selection = world.localPlayer ? &world.localPlayer->Selection.Members : nullptr;
    ++frames;
    clock.Advance(45);
    switch (step) {
      case Step::WaitForGame: {
        if (running.State() != GameState::Playing || !world.localPlayer) return;
        for (Unit* object : world.objects)
          if (object->Owner == world.localPlayer && object->Name == "Transport One") hovercraft = object;
        ASSERT_NE(hovercraft, nullptr);
        step = Step::Select;
        return;
      }
      case Step::Select: {
        const Point at = OnScreen(running, hovercraft->Pos);
        Mouse(running, WM_MOUSEMOVE, at);
        Mouse(running, WM_LBUTTONDOWN, at);
        Mouse(running, WM_LBUTTONUP, at);
        ASSERT_EQ(selection->Count(), 1);
        EXPECT_EQ((*selection)[0], hovercraft);
        cameraBefore = running.worldView.cameraOffset;
        Key(running, kRightArrow, true);
        step = Step::Scroll;
        frames = 0;
        return;
      }
      case Step::Scroll:
        if (frames < 10) return;
        Key(running, kRightArrow, false);
        EXPECT_GT(running.worldView.cameraOffset.x, cameraBefore.x) << "the held arrow key scrolls the view";
        step = Step::Order;
        return;
      case Step::Order: {
        ASSERT_TRUE(FindGoal(world, hovercraft, goal));
        const Point at = OnScreen(running, goal);
        // Aim where the click lands, whole pixels of the world.
        goal = Vector2D(float(at.x) + running.worldView.cameraOffset.x, float(at.y) + running.worldView.cameraOffset.y);
        Mouse(running, WM_MOUSEMOVE, at);
        Mouse(running, WM_LBUTTONDOWN, at);
        Mouse(running, WM_LBUTTONUP, at);
        ASSERT_GE(hovercraft->Orders.Count(), 1) << "the click gave no order";
        EXPECT_EQ(selection->Count(), 1) << "a move keeps the selection";
        orderedAt = running.world.gameTime;
        step = Step::Travel;
        return;
      }
      case Step::Travel: {
        const float distance = std::sqrt(hovercraft->Pos.DistanceSquared(goal));
        if (distance <= float(kTile) && hovercraft->Orders.Count() == 0) {
          arrivalTime = running.world.gameTime - orderedAt;
          running.sessionHost.SetPaused(true);
          heldAt = hovercraft->Pos;
          cameraBefore = running.worldView.cameraOffset;
          // Ordered back while paused: nothing moves until the game goes on.
          const Point back = OnScreen(running, goal - Vector2D(4.0f * kTile, 0));
          cameraBefore = running.worldView.cameraOffset;
          Mouse(running, WM_LBUTTONDOWN, back);
          Mouse(running, WM_LBUTTONUP, back);
          Key(running, kRightArrow, true);
          frames = 0;
          step = Step::Paused;
          return;
        }
        ASSERT_LT(running.world.gameTime - orderedAt, kTravelSeconds)
            << "still " << distance / kTile << " tiles from the goal";
        return;
      }
      case Step::Paused:
        if (frames < 20) return;
        Key(running, kRightArrow, false);
        EXPECT_EQ(hovercraft->Pos, heldAt) << "nothing moves while the game is paused";
        EXPECT_GT(running.worldView.cameraOffset.x, cameraBefore.x) << "the view still scrolls";
        running.sessionHost.SetPaused(false);
        step = Step::RightClick;
        return;
      case Step::RightClick: {
        const Point at(200, 200);
        Mouse(running, WM_MOUSEMOVE, at);
        Mouse(running, WM_RBUTTONDOWN, at);
        Mouse(running, WM_RBUTTONUP, at);
        EXPECT_EQ(selection->Count(), 0) << "a right click empties the selection";
        step = Step::Done;
        PostQuitMessage(0);
        return;
      }
      case Step::Done:
        return;
    }
  };
  EXPECT_EQ(RunFrames(game, kFrameLimit), 0);
  EXPECT_EQ(step, Step::Done);
  EXPECT_GE(arrivalTime, 0.0f);
  EXPECT_LT(arrivalTime, kTravelSeconds);
}

}  // namespace
}  // namespace gametest
