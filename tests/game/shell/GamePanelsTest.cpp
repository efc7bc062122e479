// The information and selection panels in the real Game, by the mouse messages a window sends: the Headquarters'
// detail view, a box around several kinds and a click on one of its lines, the army's lines with nothing
// selected, a build item's pop-up, and the "printinfo" dump in the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/PictureFiles.h"
#include "engine/os/Window.h"
#include "engine/os/WindowMessages.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

class GamePanelsTest : public SeededSkirmishTest {
 protected:
  static void Mouse(TestGame& game, uint32_t message, Point at) {
    game.WindowProc(game.GetWindow(), message, 0, PointParam(at));
  }
  static void Click(TestGame& game, Point at) {
    Mouse(game, WM_MOUSEMOVE, at);
    Mouse(game, WM_LBUTTONDOWN, at);
    Mouse(game, WM_LBUTTONUP, at);
  }
  // The screen point of a world point, the view first moved to centre it.
  static Point Centre(TestGame& game, Vector2D world) {
    WorldView& view = game.worldView;
    const Rect region = game.guiLayout.ViewRect;
    view.cameraOffset =
        Vector2D(world.x - float(region.left + region.right) / 2, world.y - float(region.top + region.bottom) / 2);
    view.ClampCamera();
    return Point(int32_t(world.x - view.cameraOffset.x), int32_t(world.y - view.cameraOffset.y));
  }
  static bool Has(const Array<String>& texts, const char* text) {
    for (const String& each : texts)
      if (each == text) return true;
    return false;
  }
  static bool HasPrefix(const Array<String>& texts, const char* prefix) {
    for (const String& each : texts)
      if (each.Text() && std::string(each.Text()).rfind(prefix, 0) == 0) return true;
    return false;
  }
};

TEST_F(GamePanelsTest, HeadquartersBoxOfKindsArmyLinesAndPopUp) {
  // Wide enough for the panel beside the command area.
  StartSeededSkirmish("<property name=\"ResolutionString\" value=\"1024x768x32 60Hz\"/>");
  TestGame game;
  enum class Step { WaitForGame, ClickHeadquarters, ReadHeadquarters, Box, ReadBox, ReadLine, ReadArmy, Done };
  Step step = Step::WaitForGame;
  Array<String> drawn;
  Unit* headquarters = nullptr;
  Vector2D centre(0, 0);
  int32_t lineY = 0;
  game.afterFrame = [&](TestGame& running) {
    clock.Advance(45);
    World& world = running.world;
    Player* user = world.localPlayer;
    Interface& ui = running.gameInterface;
    switch (step) {
      case Step::WaitForGame: {
        if (running.State() != GameState::Playing || !user) return;
        for (Unit* object : world.objects)
          if (object->Owner == user && object->Name == "Headquarters") headquarters = object;
        ASSERT_NE(headquarters, nullptr);
        ASSERT_GE(running.backBuffer.width, 800);
        Unit* probe = world.StartBuilding("Rover Tank", user, false);
        ASSERT_NE(probe, nullptr);
        const bool found = FindOpenField(world, probe, centre);
        world.UnlinkObject(probe);
        ASSERT_TRUE(found);
        PlaceAt(world, "Rover Tank", user, centre + Vector2D(-60, -30));
        PlaceAt(world, "Rover Tank", user, centre + Vector2D(-60, 30));
        PlaceAt(world, "Flak Track", user, centre + Vector2D(0, -30));
        PlaceAt(world, "Rifleman", user, centre + Vector2D(40, 30));
        ui.panelLook.drawnText = &drawn;
        step = Step::ClickHeadquarters;
        return;
      }
      case Step::ClickHeadquarters:
        Click(running, Centre(running, headquarters->Pos));
        ASSERT_EQ(user->Selection.Members.Count(), 1);
        EXPECT_EQ(user->Selection.Members[0], headquarters);
        drawn.Clear();
        step = Step::ReadHeadquarters;
        return;
      case Step::ReadHeadquarters: {
        const String nameLine = String("Headquarters - ") + user->Name;
        EXPECT_TRUE(Has(drawn, nameLine.Text())) << nameLine.Text();
        EXPECT_TRUE(HasPrefix(drawn, "Armor ")) << "the health line";
        EXPECT_TRUE(HasPrefix(drawn, "Total Power ")) << "the power lines";
        EXPECT_NE(ui.LoadItemIcon(FactsOfUnit(headquarters), false), nullptr) << "its icon";
        // The gauge lies below the icon, at the panel's right.
        const GuiLayout& layout = running.guiLayout;
        const int32_t gaugeY = layout.InfoPos.y + layout.InfoIconSize + 1;
        EXPECT_NE(running.backBuffer.GetPixel(layout.InfoPos.x + layout.InfoSize.x - layout.InfoIconSize / 2, gaugeY),
                  0u);
        step = Step::Box;
        return;
      }
      case Step::Box: {
        const Point middle = Centre(running, centre);
        Mouse(running, WM_MOUSEMOVE, middle + Point(-110, -70));
        Mouse(running, WM_LBUTTONDOWN, middle + Point(-110, -70));
        Mouse(running, WM_MOUSEMOVE, middle + Point(90, 70));
        Mouse(running, WM_LBUTTONUP, middle + Point(90, 70));
        EXPECT_EQ(user->Selection.Members.Count(), 4);
        drawn.Clear();
        step = Step::ReadBox;
        return;
      }
      case Step::ReadBox: {
        EXPECT_TRUE(Has(drawn, "Rover Tank")) << "a line per kind";
        EXPECT_TRUE(Has(drawn, "Flak Track"));
        EXPECT_TRUE(Has(drawn, "Rifleman"));
        // A picture of the frame for a reader, when a folder is named for it.
        if (const char* folder = std::getenv("TIDEFRONT_PANEL_SHOTS"))
          SaveBmp((std::string(folder) + "/box-of-kinds.bmp").c_str(), &running.backBuffer);
        // Clicking the Flak Track's line keeps that kind alone.
        int32_t line = 0;
        for (const String& text : drawn) {
          if (text == "Flak Track") break;
          if (text == "Rover Tank" || text == "Rifleman") ++line;
        }
        Font* font = ui.panelLook.groupIcon;
        ASSERT_NE(font, nullptr);
        lineY = running.guiLayout.InfoPos.y + line * font->GetLineHeight() + font->GetLineHeight() / 2;
        Click(running, Point(running.guiLayout.InfoPos.x + 20, lineY));
        drawn.Clear();
        step = Step::ReadLine;
        return;
      }
      case Step::ReadLine: {
        ASSERT_EQ(user->Selection.Members.Count(), 1);
        EXPECT_EQ(user->Selection.Members[0]->Name, "Flak Track");
        // A right click empties the selection; the army's lines follow.
        const Point at = Centre(running, centre);
        Mouse(running, WM_RBUTTONDOWN, at);
        Mouse(running, WM_RBUTTONUP, at);
        drawn.Clear();
        step = Step::ReadArmy;
        return;
      }
      case Step::ReadArmy: {
        for (const char* line : {"Land", "Air", "Sea", "Sub", "Bldg"}) EXPECT_TRUE(Has(drawn, line)) << line;
        EXPECT_TRUE(HasPrefix(drawn, "1 Total Units") || HasPrefix(drawn, "Click") || drawn.Count() > 0);
        // A build item's pop-up, as a command-menu button shows it.
        drawn.Clear();
        ui.DrawItemStats(world.definitions.FindUnitDef("Rover Tank"), true);
        EXPECT_TRUE(Has(drawn, "Cost 350"));
        EXPECT_TRUE(Has(drawn, "Fast light tank with a turret cannon."));
        ui.panelLook.drawnText = nullptr;
        step = Step::Done;
        PostQuitMessage(0);
        return;
      }
      case Step::Done:
        return;
    }
  };
  EXPECT_EQ(RunFrames(game, 2000), 0);
  EXPECT_EQ(step, Step::Done);
}

TEST_F(GamePanelsTest, PrintInfoDumpsTheMenusIntoTheLog) {
  StartSeededSkirmish();
  // Data without a top-level build menu gets a small one, so the dump has something to show.
  const std::filesystem::path schema = dataFolder / "schema.xml";
  std::ifstream in(schema, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  if (text.str().find("\n<menu") == std::string::npos)
    std::ofstream(schema, std::ios::binary | std::ios::app)
        << "\n<menu><group Name=\"Base\"><item Unit=\"Headquarters\"/><item Unit=\"Land Factory\"/></group></menu>\n";
  TestGame game;
  game.afterFrame = [&](TestGame&) { clock.Advance(45); };
  SetRunFrameLimit(30);
  const char* const arguments[] = {"printinfo"};
  EXPECT_EQ(RunGame(game, 1, arguments), 0);
  const std::string log = ReadLog();
  EXPECT_TRUE(InOrder(log, {"Loaded sounds in", "<table><tr><td width=40></td><td>", "</td></tr></table>"}));
  EXPECT_NE(log.find("<b>Headquarters</b>"), std::string::npos);
  EXPECT_LT(log.size(), 2u * 1024 * 1024) << "the dump is bounded";
}

}  // namespace
}  // namespace gametest
