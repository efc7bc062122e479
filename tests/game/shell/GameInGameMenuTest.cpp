// The in-game menu in the real Game, by the key messages a window sends: a skirmish started by AutoStartGame,
// Escape opens the menu paused and closes it again, Continue resumes, and Resign leads by the charts' Escape back
// to the title with the world emptied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/gui/OptionMenu.h"
#include "engine/os/KeyCodes.h"
#include "engine/os/Window.h"
#include "engine/os/WindowMessages.h"
#include "game/frontend/GameMenus.h"
#include "game/world/World.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

constexpr int32_t kFrameLimit = 400;

class GameInGameMenuTest : public SeededSkirmishTest {
 protected:
  void SetUp() override {
    SeededSkirmishTest::SetUp();
    StartSeededSkirmish();
  }

  // A key pressed and let go as the window sends it.
  static void Press(TestGame& game, uint32_t key) {
    game.WindowProc(game.GetWindow(), WM_KEYDOWN, key, 1);
    game.WindowProc(game.GetWindow(), WM_KEYUP, key, 1);
  }
};

TEST_F(GameInGameMenuTest, EscapePausesInTheMenuContinueResumesAndResigningLeadsBackToTheTitle) {
  TestGame game;
  enum class Step { WaitForGame, Opened, Closed, Continued, Resigned, Charts, Done };
  Step step = Step::WaitForGame;
  game.afterFrame = [&](TestGame& running) {
    clock.Advance(45);
    OptionMenu& menu = running.frontEnd.optionMenu;
    Player* local = running.world.localPlayer;
    switch (step) {
      case Step::WaitForGame:
        if (running.State() != GameState::Playing || !local) return;
        Press(running, VK_ESCAPE);
        EXPECT_EQ(menu.GetCurrentPage(), PageInGameMenu);
        EXPECT_TRUE(running.sessionHost.IsPaused());
        step = Step::Opened;
        return;
      case Step::Opened:
        // Escape on the menu goes back to the game, which runs again.
        Press(running, VK_ESCAPE);
        EXPECT_EQ(menu.GetCurrentPage(), PageMainMenu);
        EXPECT_FALSE(running.sessionHost.IsPaused());
        step = Step::Closed;
        return;
      case Step::Closed:
        // Continue is the menu's first item.
        Press(running, VK_ESCAPE);
        Press(running, VK_DOWN);
        Press(running, VK_RETURN);
        EXPECT_EQ(menu.GetCurrentPage(), PageMainMenu);
        EXPECT_FALSE(running.sessionHost.IsPaused());
        step = Step::Continued;
        return;
      case Step::Continued:
        // Resign is the last item; its page asks, and YES is that page's first item.
        Press(running, VK_ESCAPE);
        Press(running, VK_UP);
        Press(running, VK_RETURN);
        EXPECT_EQ(menu.GetCurrentPage(), PageResignConfirm);
        Press(running, VK_DOWN);
        Press(running, VK_RETURN);
        EXPECT_NE(local->ai.Defeated, 0);
        EXPECT_EQ(menu.GetCurrentPage(), PageMainMenu);
        EXPECT_FALSE(running.sessionHost.IsPaused());
        step = Step::Resigned;
        return;
      case Step::Resigned:
        Press(running, VK_ESCAPE);
        EXPECT_EQ(running.gameInterface.statisticsShown, 1) << "the charts of a decided game";
        EXPECT_EQ(running.State(), GameState::Playing);
        step = Step::Charts;
        return;
      case Step::Charts:
        Press(running, VK_ESCAPE);
        EXPECT_EQ(running.State(), GameState::Title);
        EXPECT_EQ(running.world.objects.Count(), 0) << "the world is emptied";
        EXPECT_EQ(menu.GetCurrentPage(), PageMainMenu);
        step = Step::Done;
        PostQuitMessage(0);
        return;
      case Step::Done:
        return;
    }
  };
  EXPECT_EQ(RunFrames(game, kFrameLimit), 0);
  EXPECT_EQ(step, Step::Done);
}

// Enable Tutorial flips the setting; turned on, it closes the menu and offers "System Online" again.
TEST_F(GameInGameMenuTest, EnablingTheTutorialInAGameShowsSystemOnlineAgain) {
  TestGame game;
  bool done = false;
  game.afterFrame = [&](TestGame& running) {
    clock.Advance(45);
    if (done || running.State() != GameState::Playing || !running.world.localPlayer) return;
    OptionMenu& menu = running.frontEnd.optionMenu;
    const int32_t wasShown = running.settings.ShowTutorial;
    Press(running, VK_ESCAPE);
    Press(running, VK_DOWN);
    Press(running, VK_DOWN);
    Press(running, VK_RETURN);
    if (wasShown != 0) {
      // The first press turned the tutorial off and left the menu open.
      EXPECT_EQ(running.settings.ShowTutorial, 0);
      EXPECT_EQ(menu.GetCurrentPage(), PageInGameMenu);
      Press(running, VK_RETURN);
    }
    EXPECT_EQ(running.settings.ShowTutorial, 1);
    EXPECT_EQ(running.settings.AskTutorial, 1);
    EXPECT_EQ(menu.GetCurrentPage(), PageMainMenu);
    EXPECT_EQ(running.frontEnd.dialog.GetPendingCount(), 1) << "System Online is waiting";
    done = true;
    PostQuitMessage(0);
  };
  EXPECT_EQ(RunFrames(game, kFrameLimit), 0);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace gametest
