// The computer players' scheduler: at most one step per frame once a tenth of a second has gathered, none while
// paused, turns taken player by player, and a side that lost its last unit declared defeated and announced once.
#include "game/ai/ComputerPlayers.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/gui/MessageList.h"
#include "game/services/SoundCues.h"
#include "tests/game/world/PlacementTestSupport.h"

namespace {

// Sound cues that count the numbered events.
class CountingSounds : public SoundCues {
 public:
  int32_t PlaySoundEvent(int32_t event, const Vector2D*) override {
    if (event == 51) ++defeatSounds;
    return 0;
  }
  int32_t PlaySoundEvent(const char*) override { return 0; }
  void StartLoop(const char*) override {}
  void StopLoop(const char*) override {}
  int32_t defeatSounds = 0;
};

class ComputerPlayersTest : public placementtest::PlacementTest {
 protected:
  ComputerPlayers players;
  CountingSounds sounds;
  MessageList messages;
  ComputerPlayers::Announcer Announcer() {
    ComputerPlayers::Announcer announcer;
    announcer.sounds = &sounds;
    announcer.messages = &messages;
    return announcer;
  }
};

TEST_F(ComputerPlayersTest, AFrameTakesAtMostOneStepAndAPausedGameNone) {
  struct Case {
    const char* name;
    float step;
    int32_t steps;
  };
  const Case cases[] = {{"a long frame", 0.35f, 1}, {"paused", 0.0f, 0}, {"a short frame", 0.05f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    players.ResetScheduler();
    players.UpdateAI(world, c.step, Announcer());
    EXPECT_EQ(players.aiStepCounter, c.steps);
    EXPECT_FLOAT_EQ(players.aiTaskPeriod, 2 * 11 * 0.1f);
  }
  // Two short frames make up a step; the part beyond it is dropped.
  players.ResetScheduler();
  players.UpdateAI(world, 0.06f, Announcer());
  players.UpdateAI(world, 0.06f, Announcer());
  EXPECT_EQ(players.aiStepCounter, 1);
  EXPECT_EQ(players.aiStepTimer, 0.0f);
  // The counter wraps after every task slot of every player.
  players.aiStepCounter = 2 * ComputerPlayers::kTaskCount - 1;
  players.UpdateAI(world, 0.2f, Announcer());
  EXPECT_EQ(players.aiStepCounter, 0);
}

TEST_F(ComputerPlayersTest, APlayerThatLostItsLastUnitIsDeclaredDefeatedOnce) {
  human->counts.NumUnits = 0;
  computer->counts.NumUnits = 3;
  for (int32_t frame = 0; frame < 8; ++frame) players.UpdateAI(world, 0.2f, Announcer());
  EXPECT_EQ(human->ai.Defeated, DefeatedNoUnits);
  EXPECT_EQ(computer->ai.Defeated, DefeatedPlaying);
  EXPECT_EQ(sounds.defeatSounds, 1);
  ASSERT_EQ(messages.Count(), 1);
  EXPECT_EQ(std::string(messages.Get(0)->text.Text()), "Ann has been defeated.");
  // A side already out for another reason is not announced again.
  computer->ai.Defeated = DefeatedResigned;
  computer->counts.NumUnits = 0;
  for (int32_t frame = 0; frame < 8; ++frame) players.UpdateAI(world, 0.2f, Announcer());
  EXPECT_EQ(computer->ai.Defeated, DefeatedResigned);
  EXPECT_EQ(messages.Count(), 1);
}

}  // namespace
