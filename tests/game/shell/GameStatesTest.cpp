// The one state switch: the leave and enter steps it runs between the screen states.
#include <gtest/gtest.h>

#include "tests/game/shell/GameTestSupport.h"

using gametest::TestGame;

namespace {

// A screen change from every state to every other: entering the demonstration behind the title unpauses the game
// at game speed 1, entering or leaving the credits or the unit index drops the title's pictures from the picture
// cache, and no other change touches them.
TEST(GameStatesTest, EachChangeRunsTheLeaveAndEnterStepsOfItsStates) {
  const GameState states[] = {GameState::Title,    GameState::InitGame,   GameState::Playing,
                              GameState::Credits,  GameState::UnitIndex,  GameState::CampaignChart,
                              GameState::Briefing, GameState::Debriefing, GameState::TitleDemo};
  for (GameState from : states) {
    for (GameState to : states) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(from) << " -> " << static_cast<int>(to));
      TestGame game;
      game.ChangeState(from);
      Bitmap title;
      ASSERT_TRUE(game.pictureCache.Insert(String("lowres\\title.jpg"), &title));
      game.clocks.paused = 1;
      game.settings.UpdateScale = 2.0f;
      game.ChangeState(to);
      EXPECT_EQ(game.State(), to);
      const bool entersDemo = to == GameState::TitleDemo && from != GameState::TitleDemo;
      EXPECT_EQ(game.clocks.paused, entersDemo ? 0 : 1);
      EXPECT_FLOAT_EQ(game.settings.UpdateScale, entersDemo ? 1.0f : 2.0f);
      const auto overTitle = [](GameState state) {
        return state == GameState::Credits || state == GameState::UnitIndex;
      };
      const bool crossesTitlePages = from != to && (overTitle(from) || overTitle(to));
      EXPECT_EQ(game.pictureCache.Count(), crossesTitlePages ? 0 : 1);
      game.pictureCache.Detach(&title);
    }
  }
}

}  // namespace
