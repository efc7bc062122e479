// The frame's game step: how the frame time becomes game time, and the test loop that chains games.
#include <gtest/gtest.h>

#include "engine/core/Result.h"
#include "tests/game/shell/GameTestSupport.h"

using gametest::TestGame;

namespace {

TEST(GameFrameTest, FrameTimeBecomesTheGameStep) {
  struct Case {
    const char* name;
    float frameTime;
    float updateScale;
    uint8_t paused;
    uint8_t singleStep;
    uint8_t testMode;
    int32_t mouseMode;
    int32_t editMode;
    float step;
    float updateScaleAfter;
  };
  const Case cases[] = {
      {"plain", 0.02f, 1.0f, 0, 0, 0, 0, 0, 0.02f, 1.0f},
      {"faster", 0.02f, 2.0f, 0, 0, 0, 0, 0, 0.04f, 2.0f},
      {"longest frame still counts", 0.5f, 2.0f, 0, 0, 0, 0, 0, 1.0f, 2.0f},
      {"a stall advances nothing", 0.6f, 1.0f, 0, 0, 0, 0, 0, 0.0f, 1.0f},
      {"paused", 0.02f, 1.0f, 1, 0, 0, 0, 0, 0.0f, 1.0f},
      {"single step while paused", 0.02f, 1.0f, 1, 1, 0, 0, 0, 0.02f, 1.0f},
      {"research screen", 0.02f, 1.0f, 0, 0, 0, 3, 0, 0.0f, 1.0f},
      {"other mouse mode", 0.02f, 1.0f, 0, 0, 0, 2, 0, 0.02f, 1.0f},
      {"edit mode", 0.02f, 1.0f, 0, 0, 0, 0, 1, 0.0f, 1.0f},
      {"test mode: 1/22 s a frame", 0.01f, 1.0f, 0, 0, 1, 0, 0, 1.0f / 22.0f, 100.0f / 22.0f},
      {"test mode, stall", 0.6f, 1.0f, 0, 0, 1, 0, 0, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame game;
    // The credits without data draw nothing, so only the clocks move.
    game.ChangeState(GameState::Credits);
    game.gameFrameTime = c.frameTime;
    game.realFrameTime = c.frameTime;
    game.settings.UpdateScale = c.updateScale;
    game.clocks.paused = c.paused;
    game.clocks.singleStepRequest = c.singleStep;
    game.clocks.testMode = c.testMode;
    game.gameInterface.mouseDispatch.mouseMode = c.mouseMode;
    game.settings.EditMode = c.editMode;
    EXPECT_EQ(game.DrawGame(), S_OK);
    EXPECT_NEAR(game.clocks.timeStep, c.step, 1e-6);
    EXPECT_NEAR(game.settings.UpdateScale, c.updateScaleAfter, 1e-4);
    EXPECT_EQ(game.clocks.frameOpacity, 255);
    // Real time runs on whatever the game step is.
    EXPECT_FLOAT_EQ(game.clocks.runningClock, c.frameTime);
  }
}

TEST(GameFrameTest, ShadowTypeChoosesTheShadowBlend) {
  const int32_t expected[] = {0, 2, 11, 10, 0};
  for (int32_t type = 0; type < 5; ++type) {
    TestGame game;
    game.ChangeState(GameState::Credits);
    game.settings.ShadowType = type;
    game.DrawGame();
    EXPECT_EQ(game.clocks.shadowBlendOperation, expected[type]) << type;
  }
}

TEST(GameFrameTest, TestModeShowsAFinishedGameFiveSecondsThenStartsTheNext) {
  TestGame game;
  game.clocks.testMode = 1;
  game.ChangeState(GameState::Playing);
  game.clocks.gameOver = 1;
  game.realFrameTime = 2.0f;
  game.DrawGame();
  EXPECT_EQ(game.State(), GameState::Playing);
  EXPECT_EQ(game.gameInterface.statisticsShown, 1);
  game.DrawGame();
  game.DrawGame();
  // Past five seconds the game goes, and the title turns straight into a new game; this Game has loaded no
  // schema, so it finds no mutators to choose from and returns to the title with a pop-up that says so; nothing
  // is left for the program's exit to report.
  EXPECT_EQ(game.clocks.statisticsChart, 3);
  EXPECT_FLOAT_EQ(game.clocks.testWaitTime, 0.0f);
  EXPECT_EQ(game.State(), GameState::Title);
  EXPECT_STREQ(game.GetErrorText(), "");
  ASSERT_EQ(game.frontEnd.dialog.GetPendingCount(), 1);
  EXPECT_STREQ(game.frontEnd.dialog.GetCurrentText().Text(),
               "Error creating game.  The data lists no mutators.\r\nUnspecified failure\r\nError code: 0x80004005.");
}

TEST(GameFrameTest, AFailedGameStartIsShownAtOnceInOnePopUp) {
  TestGame game;
  game.ChangeState(GameState::InitGame);
  game.DrawGame();
  EXPECT_EQ(game.State(), GameState::Title);
  // The title frames after it add nothing: the pop-up is there once, until the player closes it.
  game.DrawGame();
  game.DrawGame();
  EXPECT_EQ(game.frontEnd.dialog.GetPendingCount(), 1);
  EXPECT_NE(game.frontEnd.dialog.GetCurrentText().Find("The data lists no mutators.", 0), -1);
  EXPECT_STREQ(game.GetErrorText(), "");
}

}  // namespace
