// The frame's sound upkeep: ducking of unit sounds under a loud battle, music attenuation and the effects gain.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/core/Result.h"
#include "engine/files/LoadFile.h"
#include "engine/os/SoundLibrary.h"
#include "tests/game/shell/GameTestSupport.h"
#include "tests/support/SoundFixtures.h"

using gametest::TestGame;

namespace {

TEST(GameSoundTest, DuckingScalesTheBaseVolumeByGroupAndDin) {
  struct Case {
    int32_t group;
    int32_t busy;
    int32_t base;
    int32_t volume;
  };
  const Case cases[] = {
      {2, 20, 80, 80},
      {2, 21, 80, 76},
      {2, 30, 80, 40},
      {2, 31, 80, 40},
      {2, 60, 80, 40},
      {3, 20, 90, 90},
      {3, 21, 90, 73},
      {3, 25, 90, 9},
      {3, 26, 90, 9},
      {4, 23, 100, 46},
      // Other groups never duck.
      {1, 60, 70, 70},
      {5, 60, 70, 70},
  };
  for (const Case& c : cases) EXPECT_EQ(DuckedVolume(c.group, c.busy, c.base), c.volume) << c.group << " " << c.busy;
}

TEST(GameSoundTest, MusicAndNewEffectsQuietenAsTheDinGrows) {
  struct Case {
    int32_t busy;
    int32_t music;
    float gain;
  };
  const Case cases[] = {{0, 60, 1.0f},  {20, 60, 1.0f}, {25, 30, 1.0f}, {30, 0, 0.6f + 0.4f * (10.0f / 15.0f)},
                        {31, 0, 0.84f}, {40, 0, 0.6f},  {41, 0, 0.6f},  {35, 0, 0.6f + 0.4f * (5.0f / 15.0f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.busy);
    EXPECT_EQ(AttenuatedMusicVolume(60, c.busy), c.music);
    EXPECT_NEAR(EffectsGainFor(c.busy), c.gain, 1e-5);
  }
}

// A game whose sound manager mixes into nothing, with effects read as loose files from the build folder.
class GameSoundUpkeepTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(TIDEFRONT_BINARY_DIR), 0);
    ASSERT_TRUE(SetSoundOutput(SoundOutput::None));
    looseFilesBefore = SetUseLooseFiles(true);
    ASSERT_EQ(game.soundManager.Init(false, 44100, true), S_OK);
    soundfixtures::WriteFile("din.wav", soundfixtures::Wav(soundfixtures::Level(44100, 1, 8000), 1));
    game.ChangeState(GameState::Credits);
    game.realFrameTime = 0.02f;
  }
  void TearDown() override {
    game.soundManager.Shutdown();
    SetUseLooseFiles(looseFilesBefore);
    SetSoundOutput(SoundOutput::Device);
  }
  // A looping copy tagged with a sound-event group; looping copies never merge, so each is its own voice.
  Sound* Play(int32_t group, int32_t volume) {
    const String name("test-home\\sound-fixtures\\din.wav");
    EXPECT_EQ(game.soundManager.Play(name, nullptr, true, 0, volume, nullptr, 0, group, 0), S_OK);
    return game.soundManager.PlayingCopy(game.soundManager.PlayingCount() - 1);
  }

  TestGame game;
  bool looseFilesBefore = false;
};

TEST_F(GameSoundUpkeepTest, DuckedSoundsHoldTheirLevelAndComeBackWhenTheBattleQuietens) {
  Sound* engine = Play(2, 80);
  const int undisturbed = GetChannelVolume(engine->Channel());
  for (int i = 0; i < 34; ++i) Play(1, 100);
  game.DrawGame();
  const int ducked = GetChannelVolume(engine->Channel());
  // Half of 80 %, as near as the channel's 0-255 steps allow.
  EXPECT_NEAR(engine->GetVolume(), 40, 1);
  for (int frame = 0; frame < 50; ++frame) {
    game.DrawGame();
    // Half of its base every frame, never half of half of half.
    ASSERT_EQ(GetChannelVolume(engine->Channel()), ducked) << "frame " << frame;
  }
  EXPECT_EQ(game.sound.busySounds, 35);
  EXPECT_EQ(game.soundManager.GetMusicVolume(), 0);
  EXPECT_NEAR(game.sound.effectsGain, 0.6f + 0.4f * (1.0f - 10.0f / 15.0f), 1e-5);

  game.soundManager.Stop(-1, 0, 1);
  game.DrawGame();
  EXPECT_EQ(game.sound.busySounds, 1);
  EXPECT_EQ(GetChannelVolume(engine->Channel()), undisturbed);
  EXPECT_EQ(game.soundManager.GetMusicVolume(), game.settings.MusicVolume);
  EXPECT_FLOAT_EQ(game.sound.effectsGain, 1.0f);

  // A volume the game sets later is the new base: 60 % at a din of 25 gives three quarters of it.
  game.soundManager.Adjust(-1, 0, 2, 60, 0);
  for (int i = 0; i < 24; ++i) Play(1, 100);
  game.DrawGame();
  game.DrawGame();
  EXPECT_EQ(game.sound.busySounds, 25);
  EXPECT_NEAR(engine->GetVolume(), 45, 1);
}

}  // namespace
