// The application layer's own rules: error texts with their real codes, the splash name, Unicode font stand-ins,
// the package name built once, sound start-up from the settings, and pausing.
#include "game/shell/GameApplication.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Result.h"
#include "engine/os/SoundLibrary.h"
#include "game/shell/Game.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

// Checks rules of the application layer on TestGame objects by setting the fields a rule reads,
// calling one method and reading the result, with no frame loop run. The error text, splash name
// and pausing tests build a new game for each table row, so nothing carries over between rows. The
// sound tests share one game through a fixture, start it with InitSound on an output without a
// device, and shut its sound manager down before the next rate is tried.
TEST(GameApplicationTest, ErrorTextKeepsTheRealCodeAndItsDescription) {
  struct Case {
    uint32_t code;
    const char* errorText;
  };
  const Case cases[] = {
      {0x8007000Eu, "test\r\nOut of memory.\nError code: 0x8007000e."},
      {0x80004005u, "test\r\nUnspecified failure\nError code: 0x80004005."},
      {0x800401EAu, "test\r\nCannot open file\nError code: 0x800401ea."},
      {0x80070005u, "test\r\nGeneral access denied error\nError code: 0x80070005."},
      // A code without a description still names itself.
      {0x80001234u, "test\r\n\nError code: 0x80001234."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TestGame game;
    // The table holds the codes unsigned so that they read as in the text; HResultText takes the
    // same bits as a signed number. The formatted text comes first, then the description and the
    // code.
    game.HResultText(static_cast<int32_t>(c.code), "%s", "test");
    EXPECT_STREQ(game.GetErrorText(), c.errorText);
  }
  TestGame game;
  // Without a format the whole text is a fixed sentence, and the code is not shown.
  game.HResultText(E_FAIL, nullptr);
  EXPECT_STREQ(game.GetErrorText(), "Invalid error code description.");
}

TEST(GameApplicationTest, SplashNameFollowsTheDisplayWidth) {
  struct Case {
    int32_t width;
    const char* name;
  };
  // Before the display opens the width is 480.
  const Case cases[] = {{480, "splash 480.bmp"}, {640, "splash.bmp"}, {320, "splash sm.bmp"}, {479, "splash sm.bmp"}};
  for (const Case& c : cases) {
    TestGame game;
    // The 480 row leaves the field alone and so tests its starting value. 479, one less, already
    // takes the small picture.
    if (c.width != 480) game.displayWidth = c.width;
    EXPECT_STREQ(game.GetSplashName(), c.name) << c.width;
  }
}

using GameFontTest = GameTest;

TEST_F(GameFontTest, UnicodeLanguagesDrawBitmapFontsWithTheUnicodeFontOfTheirSize) {
  LooseFiles loose;
  TestGame game;
  struct Case {
    int32_t lineHeight;
    int32_t unicodeFont;  // index among the three
  };
  // The rows meet at the limits: 23 takes the first font and 24 the second, 35 still the second
  // and 36 the third.
  const Case cases[] = {{12, 0}, {23, 0}, {24, 1}, {30, 1}, {35, 1}, {36, 2}, {50, 2}};
  for (const Case& c : cases) {
    const std::string name = "strip" + std::to_string(c.lineHeight) + ".bmp";
    WriteStrip(dataFolder, name, 3, c.lineHeight);
    // Fonts are added in table order, so list index i is the font of row i in the loops below.
    ASSERT_EQ(game.fontRegistry.AddFont(name.c_str(), name.c_str(), 0, 0xFFFFFF, 1), S_OK);
  }
  for (int32_t i = 0; i < game.fontRegistry.Count(); ++i) EXPECT_EQ(game.GetFont(i), game.fontRegistry.GetListFont(i));
  game.fontRegistry.SetUnicodeLanguage(true);
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i)
    EXPECT_EQ(game.GetFont(i), game.fontRegistry.GetUnicodeFont(cases[i].unicodeFont)) << cases[i].lineHeight;
}

TEST(GameApplicationTest, PackageNameIsAskedForOnce) {
  TestGame game;
  const String first = game.GetDataPath();
  const String second = game.GetDataPath();
  EXPECT_TRUE(first == "data.pak");
  EXPECT_TRUE(first == second);
  // Equal texts would also come from building the name twice; the count shows that the second call
  // reused the first result.
  EXPECT_EQ(game.packageNameCalls, 1);
}

class GameSoundStartTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SetSoundOutput(SoundOutput::None)); }
  // Runs even when an ASSERT ended the test early. Sound stops first, while the output it was
  // started on is still chosen; then the setting, which outlives this fixture, goes back for later
  // tests.
  void TearDown() override {
    game.soundManager.Shutdown();
    SetSoundOutput(SoundOutput::Device);
  }
  TestGame game;
};

TEST_F(GameSoundStartTest, SampleRateComesFromTheFrequencySetting) {
  struct Case {
    int32_t soundFreqEnum;
    int32_t rate;
  };
  // Indices 0 to 5 each have their own rate; 7 lies outside them and falls back to 16000, the rate
  // of index 2.
  const Case cases[] = {{0, 8000}, {1, 11025}, {2, 16000}, {3, 22050}, {4, 32000}, {5, 44100}, {7, 16000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soundFreqEnum);
    game.settings.SoundFreqEnum = c.soundFreqEnum;
    game.InitSound();
    ASSERT_TRUE(game.soundManager.IsInitialized());
    EXPECT_EQ(GetSoundOutputRate(), c.rate);
    // Stops sound so that the next row starts it anew at its own rate.
    game.soundManager.Shutdown();
  }
}

TEST_F(GameSoundStartTest, BothVolumesOffStopsSoundAndRaisingOneStartsIt) {
  game.InitSound();
  ASSERT_TRUE(game.soundManager.IsInitialized());
  game.settings.SoundVolume = 0;
  game.settings.MusicVolume = 0;
  // InitSound also serves a running manager: with both volumes at 0 it shuts sound down, and one
  // volume above 0 is enough to start it again.
  game.InitSound();
  EXPECT_FALSE(game.soundManager.IsInitialized());
  game.settings.SoundVolume = 50;
  game.InitSound();
  EXPECT_TRUE(game.soundManager.IsInitialized());
  EXPECT_EQ(game.soundManager.GetSfxVolume(), 50);
  EXPECT_EQ(game.soundManager.GetMusicVolume(), 0);
}

TEST(GameApplicationTest, PausingTellsThePlayersUnlessGodModeIsOn) {
  struct Case {
    int32_t godMode;
    int32_t messages;
  };
  // God mode silences the two messages, but the clock must pause and resume in both rows.
  const Case cases[] = {{0, 2}, {1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.godMode);
    TestGame game;
    game.settings.GodMode = c.godMode;
    // A period other than zero lets the check below tell a filled timer from an untouched one.
    game.clocks.interfaceRefreshPeriod = 0.25f;
    game.SetPaused(true);
    EXPECT_EQ(game.clocks.paused, 1);
    game.SetPaused(false);
    EXPECT_EQ(game.clocks.paused, 0);
    // The interface refreshes on the very next frame.
    EXPECT_FLOAT_EQ(game.clocks.interfaceRefreshTimer, 0.25f);
    // Must stop the test on a wrong count, since the texts are then read by index.
    ASSERT_EQ(game.messages.Count(), c.messages);
    if (c.messages == 2) {
      EXPECT_STREQ(game.messages.Get(0)->text.Text(), "Game paused.");
      EXPECT_STREQ(game.messages.Get(1)->text.Text(), "Game resumed.");
    }
  }
}

}  // namespace
}  // namespace gametest
