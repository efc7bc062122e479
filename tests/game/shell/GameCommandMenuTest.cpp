// Building by the command menu in the real Game, by the mouse and key messages a window sends: on a seeded
// skirmish the Base tab places a Wind Turbine that finishes after its build time, then a Land Factory; the
// factory queues a Rover Tank (five more with Shift, each charged once, the count on the button) and a tank rolls
// out; a wall dragged over seven tiles gets a gate in its middle; three walls become a gate; "Salvage" on a wall
// brings ore back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/os/Window.h"
#include "engine/os/WindowMessages.h"
#include "game/world/World.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

// Plays one long building session through the window procedure, as a state machine run after each
// frame. A frame moves the test clock on by 45 ms and handles one Step; a step that returns
// without changing step is tried again next frame, which is how the test waits for ore,
// construction and menu layout. Steps hand units and tiles on through captured locals such as
// factory, wall and wallRow, so their order cannot be changed freely. Failing ends the run with a
// reason, which is checked once the frames have stopped.
constexpr int32_t kTile = 48;
constexpr uint32_t kShift = 16;
// At 45 ms a frame this allows 405 seconds of test clock.
constexpr int32_t kFrameLimit = 9000;

class GameCommandMenuTest : public SeededSkirmishTest {
 protected:
  void SetUp() override {
    SeededSkirmishTest::SetUp();
    // 3000 pays for the turbine (250), the factory (1000) and one tank (350). The 1400 left is
    // short of the 1750 for five more tanks, so QueueFive depends on ore that comes in meanwhile.
    StartSeededSkirmish("<property name=\"StartingCredits\" value=\"3000\"/>");
  }

  static void Mouse(TestGame& game, uint32_t message, Point at) {
    // The zero means no button or Shift flags travel with a mouse message; a held Shift is told by
    // Key alone.
    game.WindowProc(game.GetWindow(), message, 0, PointParam(at));
  }
  static void Click(TestGame& game, Point at) {
    Mouse(game, WM_MOUSEMOVE, at);
    Mouse(game, WM_LBUTTONDOWN, at);
    Mouse(game, WM_LBUTTONUP, at);
  }
  static void Key(TestGame& game, uint32_t key, bool down) {
    // The last argument is the message's repeat count, one press.
    game.WindowProc(game.GetWindow(), down ? WM_KEYDOWN : WM_KEYUP, key, 1);
  }
  // The screen point of a world point, the view moved over it first.
  static Point OnScreen(TestGame& game, Vector2D world) {
    // This moves the game's camera, so a screen point taken earlier no longer fits after another
    // call.
    WorldView& view = game.worldView;
    const Rect region = game.guiLayout.ViewRect;
    view.cameraOffset =
        Vector2D(world.x - float(region.left + region.right) / 2, world.y - float(region.top + region.bottom) / 2);
    // The result must use the offset after clamping. With a view from 0 to 640 and a point at x
    // 100 the wanted offset is -220; if the clamp makes that 0, the point lies at 100 and not at
    // the view's middle, 320.
    view.ClampCamera();
    return Point(int32_t(world.x - view.cameraOffset.x), int32_t(world.y - view.cameraOffset.y));
  }
  static Point Middle(const Rect& rect) { return Point((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }
  // Clicks the menu item of that name when its tab shows; otherwise clicks the tab that holds it (the items are
  // laid out by the next frame). True once the item was clicked.
  static bool ClickMenuItem(TestGame& game, const char* name) {
    CommandMenu& menu = game.gameInterface.commandMenu;
    for (int32_t tab = 0; tab < menu.GetTabCount(); ++tab) {
      for (const CommandMenuItem* item : menu.GetTab(tab)->Children) {
        if (!(item->UnitName == name)) continue;
        // An item not laid out yet has an empty rectangle, whose middle would not be on the
        // button.
        if (tab == menu.GetSelectedTab() && item->Rect.right > item->Rect.left) {
          Click(game, Middle(item->Rect));
          return true;
        }
        // The tab is opened now and the item clicked on a later call, so callers take false as
        // "not yet" and come back next frame.
        Click(game, Middle(menu.GetTab(tab)->Rect));
        return false;
      }
    }
    // A name that no tab holds also gives false, so a step waiting for it goes on until the frame
    // limit.
    return false;
  }
  // Searches the selected tab alone, and gives null when no tab is selected or the name is not on
  // it.
  static const CommandMenuItem* FindItem(TestGame& game, const char* name) {
    CommandMenu& menu = game.gameInterface.commandMenu;
    const CommandMenuItem* tab = menu.GetTab(menu.GetSelectedTab());
    if (!tab) return nullptr;
    for (const CommandMenuItem* item : tab->Children)
      if (item->UnitName == name) return item;
    return nullptr;
  }
  // Gives the first match in the world's order that is not dead. Without builtOnly a building
  // still under construction counts too.
  static Unit* FindOwned(World& world, const char* name, bool builtOnly) {
    for (Unit* object : world.objects) {
      if (object->Owner != world.localPlayer || !(object->Name == name) || object->HasClassFlags(ClassFlag::Dead))
        continue;
      if (!builtOnly || object->HasClassFlags(ClassFlag::Built)) return object;
    }
    return nullptr;
  }
  // The top-left tile of a block of that many tiles which the local player sees and may build on, nearest its
  // headquarters, with no owned object on it or beside it; false when there is none.
  static bool FindSeenBlock(World& world, int32_t width, int32_t height, int32_t& left, int32_t& top) {
    const Player* local = world.localPlayer;
    const Unit* headquarters = FindOwned(world, "Headquarters", false);
    // This wall is never placed; it exists to ask the placement rules about each tile.
    Unit* probe = world.StartBuilding("Wall", world.localPlayer, false);
    if (!headquarters || !probe) return false;
    int32_t homeX = 0, homeY = 0;
    world.PointToTile(headquarters->Pos, homeX, homeY);
    const Array<uint16_t>& seen = world.pathGrid.VisibilityArray;
    bool found = false;
    // Each pass scans a larger square round the headquarters, and all three loops stop at the
    // first fit. The top-left tile is thus found at the smallest radius, counted as the larger of
    // its column and row distance, from 2 to 11.
    for (int32_t radius = 2; radius < 12 && !found; ++radius) {
      for (int32_t y = homeY - radius; y <= homeY + radius && !found; ++y) {
        for (int32_t x = homeX - radius; x <= homeX + radius && !found; ++x) {
          // Keeps the block and the ring of tiles round it on the map. With a map 64 wide and a
          // block 3 wide the last x is 59: the block covers 59 to 61 and the ring reaches 62.
          bool open = x >= 1 && y >= 1 && x + width < world.mapWidth - 1 && y + height < world.mapHeight - 1;
          // Runs after the bounds test because the visibility array is indexed by row times map
          // width; a tile off the map would read a wrong entry. Each entry holds bits, of which
          // the local player's must be set.
          for (int32_t row = y; row < y + height && open; ++row)
            for (int32_t column = x; column < x + width && open; ++column)
              open = (seen[column + row * world.mapWidth] & local->VisionMask) != 0 &&
                     world.placement.CheckPlaceRequirementsAt(probe, column, row) != 0;
          for (const Unit* object : world.objects) {
            if (!open) break;
            if (!object->Owner) continue;
            // Goes one tile beyond the block on each side, so a 3 by 3 block needs 5 by 5 tiles
            // clear of owned objects. This keeps a new building from touching an earlier one.
            for (int32_t row = y - 1; row <= y + height && open; ++row)
              for (int32_t column = x - 1; column <= x + width && open; ++column)
                open = !world.FootprintContainsTile(object, column, row);
          }
          if (!open) continue;
          left = x;
          top = y;
          found = true;
        }
      }
    }
    // Takes the probe out again, so that the search leaves no extra wall in the world.
    world.UnlinkObject(probe);
    return found;
  }
  // A tile's centre is its index times 48 with no half tile added: tile 3 lies at 144.
  // WaitShortWalls counts on the same rule.
  static Vector2D TileCentre(int32_t x, int32_t y) { return Vector2D(float(x * kTile), float(y * kTile)); }
  // Walls still being built count as well, which lets DragWall check its line in the frame it was
  // ordered.
  static int32_t CountOwned(World& world, const char* name) {
    int32_t count = 0;
    for (const Unit* object : world.objects)
      count += object->Owner == world.localPlayer && object->Name == name && !object->HasClassFlags(ClassFlag::Dead);
    return count;
  }
};

TEST_F(GameCommandMenuTest, TheMenuBuildsABaseQueuesTanksAndMakesGatesAndSalvage) {
  TestGame game;
  // Listed in the order they run. WaitTank comes last because the tank is built while the wall
  // steps go on.
  enum class Step {
    WaitForGame,
    ChooseTurbine,
    PlaceTurbine,
    WaitTurbine,
    ChooseFactory,
    PlaceFactory,
    WaitFactory,
    SelectFactory,
    QueueTank,
    QueueFive,
    ChooseWall,
    DragWall,
    WaitWalls,
    SelectWall,
    SalvageWall,
    ChooseShortWall,
    DragShortWall,
    WaitShortWalls,
    SelectThree,
    ConvertGate,
    WaitTank,
    Done
  };
  Step step = Step::WaitForGame;
  int32_t creditsBefore = 0;
  // Restarted when the turbine is placed, to time its building; totalFrames runs on and guards the
  // whole test.
  int32_t frames = 0;
  int32_t totalFrames = 0;
  int32_t queuedBefore = 0;
  Unit* factory = nullptr;
  Unit* wall = nullptr;
  int32_t wallRow = 0;
  int32_t wallColumn = 0;
  int32_t picked = 0;
  std::string failure;
  game.afterFrame = [&](TestGame& running) {
    World& world = running.world;
    Player* local = world.localPlayer;
    ++frames;
    ++totalFrames;
    clock.Advance(45);
    // Sets Done as well as asking to quit, so a frame that still comes before the loop ends does
    // nothing.
    auto fail = [&](const std::string& why) {
      failure = why;
      step = Step::Done;
      PostQuitMessage(0);
    };
    // Gives up shortly before RunFrames reaches its own limit, so that the test ends with a
    // reason.
    if (totalFrames > kFrameLimit - 10 && step != Step::Done) return fail("ran out of frames");
    switch (step) {
      // Later steps use local without testing it for null, and rely on this step to let them start
      // only once a player exists.
      case Step::WaitForGame: {
        // The sight of the start needs a few passes of the visibility.
        if (running.State() != GameState::Playing || !local || running.gameInterface.commandMenu.GetTabCount() == 0 ||
            world.gameTime < 1.0f)
          return;
        step = Step::ChooseTurbine;
        return;
      }
      case Step::ChooseTurbine:
        // Read again on each try: the click may first just open the tab, and ore may come in
        // before the next frame.
        creditsBefore = local->counts.Credits;
        if (!ClickMenuItem(running, "Wind Turbine")) return;
        if (!world.placementObject) return fail("the turbine did not wait to be placed");
        EXPECT_EQ(local->counts.Credits, creditsBefore - 250) << "charged at the click";
        step = Step::PlaceTurbine;
        return;
      case Step::PlaceTurbine: {
        creditsBefore = local->counts.Credits;
        int32_t x = 0, y = 0;
        if (!FindSeenBlock(world, 3, 3, x, y)) return fail("no seen tile for the turbine");
        // The block is 3 by 3 and the click goes to its middle tile, leaving a free tile on each
        // side.
        Click(running, OnScreen(running, TileCentre(x + 1, y + 1)));
        if (world.placementObject) return fail("the turbine was not placed");
        EXPECT_EQ(local->counts.Credits, creditsBefore) << "placing charges nothing more";
        frames = 0;
        step = Step::WaitTurbine;
        return;
      }
      case Step::WaitTurbine: {
        const Unit* turbine = FindOwned(world, "Wind Turbine", false);
        if (!turbine) return fail("no turbine");
        if (!turbine->HasClassFlags(ClassFlag::Built)) {
          // 22 frames of 45 ms make 990 ms, about a second. The turbine must therefore take from
          // about 9 seconds (198 frames) to about 14 (308).
          if (frames > 22 * 14) fail("the turbine took longer than its build time");
          return;
        }
        EXPECT_GE(frames, 22 * 9) << "it took its build time";
        step = Step::ChooseFactory;
        return;
      }
      case Step::ChooseFactory:
        creditsBefore = local->counts.Credits;
        if (!ClickMenuItem(running, "Land Factory")) return;
        if (!world.placementObject) return fail("the factory did not wait to be placed");
        EXPECT_EQ(local->counts.Credits, creditsBefore - 1000);
        step = Step::PlaceFactory;
        return;
      case Step::PlaceFactory: {
        int32_t x = 0, y = 0;
        if (!FindSeenBlock(world, 5, 5, x, y)) return fail("no seen field for the factory");
        // Two tiles in from the corner is the middle of the 5 by 5 field.
        Click(running, OnScreen(running, TileCentre(x + 2, y + 2)));
        if (world.placementObject) return fail("the factory was not placed");
        step = Step::WaitFactory;
        return;
      }
      case Step::WaitFactory:
        // Waits for the finished factory and keeps it for the steps that select it and read its
        // queue.
        factory = FindOwned(world, "Land Factory", true);
        if (!factory) return;
        step = Step::SelectFactory;
        return;
      case Step::SelectFactory:
        Click(running, OnScreen(running, factory->Pos));
        if (local->Selection.Members.Count() != 1 || local->Selection.Members[0] != factory)
          return fail("the factory was not selected");
        step = Step::QueueTank;
        return;
      case Step::QueueTank:
        creditsBefore = local->counts.Credits;
        if (!ClickMenuItem(running, "Rover Tank")) return;
        EXPECT_EQ(factory->BuildQueue.Count(), 1);
        EXPECT_EQ(local->counts.Credits, creditsBefore - 350);
        step = Step::QueueFive;
        return;
      case Step::QueueFive: {
        // The headquarters' ore pays for five more.
        if (local->counts.Credits < 5 * 350) return;
        creditsBefore = local->counts.Credits;
        // The first tank may have left the queue while the ore came in, so the check counts from
        // here and not from one.
        queuedBefore = factory->BuildQueue.Count();
        Key(running, kShift, true);
        const bool clicked = ClickMenuItem(running, "Rover Tank");
        // Shift is let go before the result is looked at, so that a failed click cannot leave it
        // held down.
        Key(running, kShift, false);
        // The step before clicked this same button, so its tab must still be open; here false is a
        // failure and not a reason to wait.
        if (!clicked) return fail("the tank's button went away");
        EXPECT_EQ(factory->BuildQueue.Count(), queuedBefore + 5) << "Shift queues five";
        EXPECT_EQ(local->counts.Credits, creditsBefore - 5 * 350) << "each charged once";
        const CommandMenuItem* item = FindItem(running, "Rover Tank");
        EXPECT_TRUE(item && item->Label == String(int(factory->BuildQueue.Count()))) << "the count shows on the button";
        step = Step::ChooseWall;
        return;
      }
      case Step::ChooseWall:
        if (local->counts.Credits < 500) return;
        // The factory is still selected. A right click clears the selection, and the wall is
        // looked for in a later frame, once nothing is selected.
        if (local->Selection.Members.Count() > 0) {
          Mouse(running, WM_RBUTTONDOWN, Point(100, 100));
          Mouse(running, WM_RBUTTONUP, Point(100, 100));
          return;
        }
        if (!ClickMenuItem(running, "Wall")) return;
        if (!world.placementObject) return fail("the wall did not wait to be placed");
        step = Step::DragWall;
        return;
      case Step::DragWall: {
        int32_t x = 0;
        if (!FindSeenBlock(world, 10, 3, x, wallRow)) return fail("no seen row for the wall");
        // The found block is 10 by 3 tiles; the line starts one column in and runs along the
        // middle row, which keeps it off the block's edge.
        wallColumn = x + 1;
        ++wallRow;
        const Point from = OnScreen(running, TileCentre(wallColumn, wallRow));
        // Worked out from the first point, because a second OnScreen call would move the camera
        // and spoil it. The line covers offsets 0 to 7; the gate at 3 with its neighbours 2 and 4
        // leaves 0, 1, 5, 6 and 7 for the five walls.
        const Point to(from.x + 7 * kTile, from.y);
        Mouse(running, WM_MOUSEMOVE, from);
        Mouse(running, WM_LBUTTONDOWN, from);
        Mouse(running, WM_MOUSEMOVE, to);
        Mouse(running, WM_LBUTTONUP, to);
        if (world.placementObject) return fail("the wall line was not built");
        int32_t gates = 0;
        for (const Unit* object : world.objects) {
          if (object->Owner != local || !(object->Name == "Gate Horz")) continue;
          int32_t column = 0, row = 0;
          world.GetObjectTile(object, column, row);
          EXPECT_EQ(column, wallColumn + 3) << "the gate stands mid-way";
          EXPECT_EQ(row, wallRow);
          ++gates;
        }
        EXPECT_EQ(gates, 1);
        // The tile before the gate gets nothing and the one after it no room: five walls.
        EXPECT_EQ(CountOwned(world, "Wall"), 5);
        step = Step::WaitWalls;
        return;
      }
      case Step::WaitWalls:
        // One finished wall is enough to go on; it is kept for the two steps that select and
        // salvage it.
        wall = FindOwned(world, "Wall", true);
        if (!wall) return;
        step = Step::SelectWall;
        return;
      case Step::SelectWall:
        Click(running, OnScreen(running, wall->Pos));
        if (local->Selection.Members.Count() != 1) return fail("the wall was not selected");
        step = Step::SalvageWall;
        return;
      case Step::SalvageWall:
        creditsBefore = local->counts.Credits;
        if (!ClickMenuItem(running, "Salvage")) return;
        // The pointer is still read in the frame of the click, when the salvaged wall is marked
        // dead.
        EXPECT_TRUE(wall->HasClassFlags(ClassFlag::Dead));
        // No frame passes between the two readings, so ore coming in cannot be what raised the
        // sum.
        EXPECT_GT(local->counts.Credits, creditsBefore) << "the salvage brings ore back";
        step = Step::ChooseShortWall;
        return;
      case Step::ChooseShortWall:
        if (local->counts.Credits < 300) return;
        if (local->Selection.Members.Count() > 0) {
          Mouse(running, WM_RBUTTONDOWN, Point(100, 100));
          Mouse(running, WM_RBUTTONUP, Point(100, 100));
          return;
        }
        if (!ClickMenuItem(running, "Wall")) return;
        step = Step::DragShortWall;
        return;
      case Step::DragShortWall: {
        int32_t x = 0;
        if (!FindSeenBlock(world, 5, 3, x, wallRow)) return fail("no seen row for the short wall");
        wallColumn = x + 1;
        ++wallRow;
        const Point from = OnScreen(running, TileCentre(wallColumn, wallRow));
        // Two tiles further on makes three tiles in all, offsets 0 to 2. This line must give three
        // plain walls, or the next step never ends.
        const Point to(from.x + 2 * kTile, from.y);
        Mouse(running, WM_MOUSEMOVE, from);
        Mouse(running, WM_LBUTTONDOWN, from);
        Mouse(running, WM_MOUSEMOVE, to);
        Mouse(running, WM_LBUTTONUP, to);
        step = Step::WaitShortWalls;
        return;
      }
      // Counts finished walls by their row, so those standing on other rows are left out.
      case Step::WaitShortWalls: {
        int32_t built = 0;
        for (const Unit* object : world.objects)
          built += object->Owner == local && object->Name == "Wall" && object->HasClassFlags(ClassFlag::Built) &&
                   int32_t(object->Pos.y) == wallRow * kTile;
        if (built == 3) step = Step::SelectThree;
        return;
      }
      // Twelve frames are 540 ms, a little over the 500 ms that Windows takes by default as a
      // double click.
      case Step::SelectThree: {
        // One click every half second, so no two make a double click; Shift adds to the selection.
        if (frames % 12 != 0) return;
        const Point at = OnScreen(running, TileCentre(wallColumn + picked, wallRow));
        // The first click goes without Shift and so starts a new selection; the second and third
        // add to it.
        if (picked > 0) Key(running, kShift, true);
        Click(running, at);
        if (picked > 0) Key(running, kShift, false);
        if (++picked < 3) return;
        if (local->Selection.Members.Count() != 3) return fail("the three walls were not selected");
        step = Step::ConvertGate;
        return;
      }
      case Step::ConvertGate:
        if (local->counts.Credits < 200) return;
        if (!ClickMenuItem(running, "Convert to Gate")) return;
        {
          int32_t gates = 0;
          for (const Unit* object : world.objects) {
            if (object->Owner != local || !(object->Name == "Gate Horz") || object->HasClassFlags(ClassFlag::Dead))
              continue;
            int32_t column = 0, row = 0;
            world.GetObjectTile(object, column, row);
            // The gate must stand on the middle one of the three tiles, which also tells it from
            // the gate of the long line.
            gates += column == wallColumn + 1 && row == wallRow;
          }
          EXPECT_EQ(gates, 1) << "the three walls became a gate";
        }
        step = Step::WaitTank;
        return;
      case Step::WaitTank:
        // Passes at once if a tank rolled out during the wall steps.
        if (!FindOwned(world, "Rover Tank", true)) return;
        step = Step::Done;
        PostQuitMessage(0);
        return;
      case Step::Done:
        return;
    }
  };
  EXPECT_EQ(RunFrames(game, kFrameLimit), 0);
  // A failed step also quits with code 0 and sets Done, so this text is what tells it from
  // success; the check of step catches a game that ended by itself.
  EXPECT_EQ(failure, "");
  EXPECT_EQ(step, Step::Done);
}

}  // namespace
}  // namespace gametest
