// The in-game keys: Escape opens the in-game menu and pauses, unless the help panel, a waiting pop-up, a placement
// or a hidden interface takes it first; a decided game leaves by the charts to the title; the Pause Game key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "engine/os/KeyCodes.h"
#include "tests/game/interface/ClickTestSupport.h"

namespace {

// The session records leaving the game.
class LeavingRoles : public clicktest::PlayingRoles {
 public:
  void LeaveGame() override { ++leftGames; }
  int32_t leftGames = 0;
};

// Replaces the interface made by ClickTest with one over a session that counts departures. Tests
// must therefore look at session, not at the base's roles, for pause, state, sounds and settings.
class KeyCommandsTest : public clicktest::ClickTest {
 public:
  using ClickTest::Make;
  void SetUp() override {
    ClickTest::SetUp();
    // Eight pages, 0 to 7, because the tests select pages 3 and 7 and expect to be brought back to
    // 0.
    for (int32_t page = 0; page < 8; ++page) menu.AddPage("Page", "");
    frontEnd.menu = &menu;
    frontEnd.dialog = &dialog;
    // Built last, once the front end has its menu and dialog, and with this fixture's session in
    // place of the base's.
    gameInterface = std::make_unique<Interface>(frontEnd, session.Roles(), view, world, application, controls);
  }

  void Press(int32_t key) { gameInterface->OnKeyDown(key, 0); }
  bool Paused() const { return session.IsPaused(); }

  LeavingRoles session;
  OptionMenu menu;
  MessageDialog dialog;
};

TEST_F(KeyCommandsTest, EscapeInARunningGameOpensTheInGameMenuPaused) {
  Press(VK_ESCAPE);
  EXPECT_EQ(frontEnd.inGameMenuShown, 1);
  EXPECT_TRUE(Paused());
  // A key bound elsewhere does the same; the default Escape then does nothing.
  session.SetPaused(false);
  // GetBoundKey returns a reference, so the assignment rebinds the action. The count then stays at
  // 1 for Escape and rises to 2 for the new key.
  controls.GetBoundKey(kActionExit) = 'Q';
  Press(VK_ESCAPE);
  EXPECT_EQ(frontEnd.inGameMenuShown, 1);
  Press('Q');
  EXPECT_EQ(frontEnd.inGameMenuShown, 2);
}

// Every row puts one thing in the way, and one Escape must remove it with one sound, without
// opening the menu or pausing. The rows share the fixture, so a row that failed to clear its
// obstacle would disturb the next.
TEST_F(KeyCommandsTest, WhatLiesOverTheGameTakesEscapeFirst) {
  struct Case {
    const char* name;
    void (*setUp)(KeyCommandsTest& test);
    // True while anything of the obstacle is left. For the pop-up that includes the chosen missile
    // target, which has to go together with the question.
    bool (*stillThere)(KeyCommandsTest& test);
  };
  const Case cases[] = {
      {"help panel", [](KeyCommandsTest& t) { t.session.settingsRecord.ShowHelp = 1; },
       [](KeyCommandsTest& t) { return t.session.settingsRecord.ShowHelp != 0; }},
      {"pop-up",
       [](KeyCommandsTest& t) {
         t.dialog.Add(nullptr, "System Online", -1, -1, DialogYesNo, 1, 640, 480);
         t.gameInterface->missileTarget = Vector2D(50, 60);
       },
       [](KeyCommandsTest& t) { return t.dialog.GetPendingCount() != 0 || t.gameInterface->missileTarget.x != 0; }},
      {"placement", [](KeyCommandsTest& t) { t.world.placementObject = t.Make("Hut", t.human); },
       [](KeyCommandsTest& t) { return t.gameInterface->HasPlacementObject(); }},
      {"hidden interface", [](KeyCommandsTest& t) { t.view.guiHidden = 1; },
       [](KeyCommandsTest& t) { return t.view.guiHidden != 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is compared as a whole below, so sounds of earlier rows must not remain in it.
    session.sounds.clear();
    c.setUp(*this);
    Press(VK_ESCAPE);
    EXPECT_FALSE(c.stillThere(*this));
    EXPECT_EQ(session.sounds, std::vector<std::string>{"MenuChange"});
    EXPECT_EQ(frontEnd.inGameMenuShown, 0) << "one Escape closes one thing";
    EXPECT_FALSE(Paused());
  }
  // With all of them gone, the next Escape opens the menu.
  Press(VK_ESCAPE);
  EXPECT_EQ(frontEnd.inGameMenuShown, 1);
}

// P pauses in a free game, which the last presses prove, so the earlier ones that change nothing
// were swallowed by what lay on top. The pop-up must also survive the foreign key.
TEST_F(KeyCommandsTest, TheHelpPanelAndAPopUpSwallowOtherKeys) {
  session.settingsRecord.ShowHelp = 1;
  Press('P');
  EXPECT_FALSE(Paused());
  Press('H');
  EXPECT_EQ(session.settingsRecord.ShowHelp, 0) << "the Help key closes it too";

  dialog.Add(nullptr, "Hello", -1, -1, 0, 1, 640, 480);
  Press('P');
  EXPECT_FALSE(Paused());
  EXPECT_EQ(dialog.GetPendingCount(), 1);
  Press(' ');
  EXPECT_EQ(dialog.GetPendingCount(), 0) << "Action closes the pop-up";
  Press('P');
  EXPECT_TRUE(Paused());
  Press('P');
  EXPECT_FALSE(Paused());
}

// Leaving takes two presses. The first only opens the charts and keeps the session playing, and
// the second, with the charts open, counts the loss, leaves the game and goes to the title.
TEST_F(KeyCommandsTest, ADecidedGameLeavesByTheChartsToTheTitle) {
  human->ai.Defeated = 5;
  // Any page but 0 will do here, so that the return to page 0 on leaving can be seen.
  menu.SelectPage(3);
  Press(VK_ESCAPE);
  EXPECT_EQ(frontEnd.inGameMenuShown, 0) << "a decided game has no pause menu";
  EXPECT_FALSE(Paused());
  EXPECT_EQ(gameInterface->statisticsShown, 1);
  EXPECT_EQ(session.leftGames, 0);
  EXPECT_EQ(session.State(), GameScreen::Playing);

  Press(VK_ESCAPE);
  EXPECT_EQ(session.leftGames, 1);
  EXPECT_EQ(session.State(), GameScreen::Title);
  EXPECT_EQ(session.settingsRecord.Losses, 1) << "the game went on without the user, who left it lost";
  EXPECT_EQ(menu.GetCurrentPage(), 0);
  EXPECT_EQ(gameInterface->statisticsShown, 0);
}

// A game that is still loading has nothing to pause, so one press is enough and the in-game menu
// stays closed.
TEST_F(KeyCommandsTest, EscapeWhileLoadingGoesBackToTheTitle) {
  session.shownState = GameScreen::InitGame;
  menu.SelectPage(7);
  Press(VK_ESCAPE);
  EXPECT_EQ(session.State(), GameScreen::Title);
  EXPECT_EQ(menu.GetCurrentPage(), 0);
  EXPECT_EQ(frontEnd.inGameMenuShown, 0);
}

}  // namespace
