// The game started and ended in-process and headless: the log of a normal run, failing start steps, the splash and
// its hold, the title's first frame, the settings written at exit, and the figures of the start-up header.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/platform/SystemHelpers.h"
#include "game/services/GameSettings.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

using GameStartupTest = GameTest;

// A picture of one colour written into the data folder under the name the game asks for.
void WriteBmp(const std::filesystem::path& path, int width, int height, uint32_t colour) {
  std::filesystem::create_directories(path.parent_path());
  Bitmap picture;
  ASSERT_TRUE(picture.Create(width, height));
  picture.Fill(colour);
  ASSERT_TRUE(SaveBmp(path.c_str(), &picture));
}

TEST_F(GameStartupTest, ReachesTheFirstTitleFrameAndEndsThroughTheNormalExit) {
  UseBuiltData();
  TestGame game;
  GameState stateAtThirdFrame = GameState::InitGame;
  uint32_t titlePixel = 0;
  game.afterFrame = [&](TestGame& running) {
    if (running.passCount != 3) return;
    stateAtThirdFrame = running.State();
    titlePixel = running.backBuffer.GetPixel(running.backBuffer.width / 2, running.backBuffer.height / 2);
  };
  EXPECT_EQ(RunFrames(game, 3), 0);

  EXPECT_EQ(stateAtThirdFrame, GameState::Title);
  // The first Title frame keeps the splash on the screen while the title fades in behind it.
  EXPECT_NE(titlePixel, 0u);
  EXPECT_EQ(game.passCount, 3);
  EXPECT_EQ(game.GetErrorText()[0], 0);
  const std::string log = ReadLog();
  EXPECT_TRUE(InOrder(log, {"Tidefront",
                            " v",
                            "2.2",
                            "\nBuild ",
                            "sizeof pixel 4 int 4 char 1 float 4 bool 1\n",
                            "Free memory ",
                            " MB\n",
                            "Date ",
                            "Timestamp ",
                            "Version: ",
                            "Seed ",
                            "Locale ",
                            "Setting resolution ",
                            "Tile 48x48",
                            "Allocated ",
                            "Window ",
                            "OSRC ",
                            "FMOD 1.00 inited\nDriver ",
                            "Loaded schema in ",
                            "First file open took ",
                            "Loaded fonts in ",
                            "Loaded gui config in ",
                            "InitializeGame in ",
                            "Settings written\n"}));
  EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
  // The run limit ended the game through ExitInstance, which wrote the settings.
  EXPECT_TRUE(std::filesystem::is_regular_file(UserFolder() / "settings.xml"));
}

TEST_F(GameStartupTest, SplashFillsTheScreenKeepingItsShapeOnBlack) {
  // Twice as wide as high: on a screen of any other shape it spans the width, with black above and below.
  WriteBmp(dataFolder / "splash.bmp", 64, 32, 0x00336699);
  TestGame game;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> seen;
  game.afterFrame = [&](TestGame& running) {
    if (running.passCount != 1) return;
    width = running.backBuffer.width;
    height = running.backBuffer.height;
    const int32_t band = (height - width / 2) / 2;
    const Bitmap& shown = running.backBuffer;
    seen = {shown.GetPixel(width / 2, height / 2), shown.GetPixel(1, height / 2), shown.GetPixel(width - 2, height / 2),
            shown.GetPixel(width / 2, band + 2), shown.GetPixel(width / 2, band - 2)};
  };
  EXPECT_EQ(RunFrames(game, 1), 0);
  ASSERT_GT(height * 2, width) << "the screen is not wider than the picture";
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x00336699u, 0x00336699u, 0x00336699u, 0x00336699u, 0u}));
  // Shown once and let go of at once.
  EXPECT_EQ(game.pictureCache.Count(), 0);
  EXPECT_EQ(ReadLog().find("No splash picture"), std::string::npos);
}

TEST_F(GameStartupTest, SplashHoldsUntilTwoSecondsAfterTheSettingsWereRead) {
  UseBuiltData();
  // Time spent between reading the settings and the data start-up; the hold makes up the rest of two seconds.
  for (const uint32_t alreadyRunMs : {0u, 1500u, 2500u}) {
    SCOPED_TRACE(alreadyRunMs);
    TestGame game;
    int64_t sinceSettings = -1;  // on the program-start stopwatch when the data start-up returns
    int64_t spent = -1;          // clock time the data start-up took, hold included
    game.initializeGame = [&] {
      clock.Advance(alreadyRunMs);
      const uint32_t before = clock.tickMilliseconds;
      const int32_t result = game.Game::InitializeGame();
      spent = clock.tickMilliseconds - before;
      sinceSettings = static_cast<int64_t>(game.clocks.programStartWatch.TickMilliseconds());
      return result;
    };
    EXPECT_EQ(RunFrames(game, 3), 0);
    if (alreadyRunMs < 2000) {
      // The hold ends as soon as two seconds have passed, not later.
      EXPECT_GE(sinceSettings, 2000);
      EXPECT_LE(sinceSettings, 2010);
    } else {
      // Already past: no hold, only the loading's own clock readings.
      EXPECT_LT(spent, 100);
    }
  }
}

TEST_F(GameStartupTest, AFailingStepEndsTheStartWithItsTagAndText) {
  struct Case {
    const char* name;
    std::function<void(TestGame&)> arrange;
    const char* tag;  // the framework's line, or null when the step has none
    const char* errorText;
    bool exitRan;  // ExitInstance wrote the settings
  };
  const std::vector<Case> cases = {
      {"settings", [](TestGame& g) { g.loadSettings = [] { return E_FAIL; }; }, "PCW FAILED\n",
       "Failed to load settings.\r\nUnspecified failure\nError code: 0x80004005.", false},
      {"display", [](TestGame& g) { g.adjustParams = [](StartupParams& p) { p.bitsPerPixel = 16; }; }, "OD FAILED\n",
       "Could not create GDI buffer.\n\nError code: 0x80004005.", false},
      {"icons", [](TestGame& g) { g.initInstanceResult = E_OUTOFMEMORY; }, "II FAILED\n", "", true},
      {"data", [](TestGame& g) { g.initializeGame = [] { return E_OUTOFMEMORY; }; }, nullptr,
       "Initialize game failed\r\nOut of memory.\nError code: 0x8007000e.", true},
      {"frame", [](TestGame& g) { g.drawGame = [] { return E_INVALIDARG; }; }, nullptr,
       "DrawGame() FAILED.\r\nOne or more arguments are invalid\nError code: 0x80070057.", true},
  };
  UseBuiltData();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root / "user");
    TestGame game;
    c.arrange(game);
    EXPECT_EQ(RunFrames(game, 10), 1);
    EXPECT_STREQ(game.GetErrorText(), c.errorText);
    // Read while the game still exists: what was collected reached the file when the failure ended the start.
    const std::string log = ReadLog();
    if (c.tag) {
      EXPECT_NE(log.find(c.tag), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("Settings written") != std::string::npos, c.exitRan) << log;
    // The header collected before the failure is never lost.
    EXPECT_NE(log.find("sizeof pixel"), std::string::npos) << log;
  }
}

TEST_F(GameStartupTest, LowMemoryAsksThePlayerAndHonoursBothAnswers) {
  struct Case {
    uint64_t availableBytes;
    int32_t answer;  // 0: the box's default button (No)
    int32_t result;
    bool continuedLine;
  };
  const Case cases[] = {
      {300ull << 20, 0, S_OK, false},
      // Above 4 GB a 32-bit figure would wrap to almost nothing and ask for no reason.
      {(4ull << 30) + (100ull << 20), 0, S_OK, false},
      {200ull << 20, 0, E_OUTOFMEMORY, false},
      {200ull << 20, IDNO, E_OUTOFMEMORY, false},
      {200ull << 20, IDYES, S_OK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.availableBytes);
    SCOPED_TRACE(c.answer);
    Game game;
    const String logPath = game.GetLogPath();
    std::remove(logPath.Text());
    game.gameLog.SetPath(logPath.Text());
    SetHeadlessMessageBoxAnswer(c.answer);
    EXPECT_EQ(game.CheckFreeMemory(c.availableBytes), c.result);
    EXPECT_EQ(ReadLog().find("Continuing with low memory.\n") != std::string::npos, c.continuedLine);
  }
}

TEST_F(GameStartupTest, HeaderPrintsTheFreeMemoryInFull) {
  TestGame game;
  EXPECT_EQ(RunFrames(game, 1), 0);
  uint64_t totalKB = 0;
  uint64_t availableKB = 0;
  ASSERT_GT(GetMemoryKB(totalKB, availableKB), 0u);
  const std::string log = ReadLog();
  const size_t at = log.find("Free memory ");
  ASSERT_NE(at, std::string::npos);
  uint64_t megabytes = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "Free memory %" SCNu64 " MB", &megabytes), 1);
  // Memory moves while the test runs; the figure must still be the machine's, not a wrapped 32-bit one.
  const double expected = static_cast<double>(availableKB) / 1024.0;
  EXPECT_NEAR(static_cast<double>(megabytes), expected, expected * 0.2 + 64.0);
}

TEST_F(GameStartupTest, SettingsWrittenAtExitAreCheckedAndAFailureLogged) {
  // A folder where the file belongs makes the write fail; the log says so instead of reporting success.
  std::filesystem::create_directories(UserFolder() / "settings.xml");
  {
    TestGame game;
    EXPECT_EQ(RunFrames(game, 1), 0);
  }
  std::string log = ReadLog();
  EXPECT_NE(log.find("FAILED to write settings"), std::string::npos) << log;
  EXPECT_EQ(log.find("Settings written"), std::string::npos) << log;

  // Written normally, the file reads back into the next run.
  std::filesystem::remove_all(UserFolder() / "settings.xml");
  {
    TestGame game;
    game.settings.MusicVolume = 33;
    game.settings.UpdateScale = 1.5f;
    EXPECT_EQ(RunFrames(game, 1), 0);
  }
  log = ReadLog();
  EXPECT_NE(log.find("Settings written"), std::string::npos) << log;
  TestGame next;
  EXPECT_EQ(RunFrames(next, 1), 0);
  EXPECT_EQ(next.settings.MusicVolume, 33);
  EXPECT_FLOAT_EQ(next.settings.UpdateScale, 1.5f);
}

TEST_F(GameStartupTest, TheTestArgumentHoldsForItsRunOnly) {
  {
    TestGame first;
    EXPECT_EQ(RunFrames(first, 1), 0);
  }
  // The player's own game speed, and no automatic saving or playing.
  const std::string path = (UserFolder() / "settings.xml").string();
  GameSettings player;
  ASSERT_EQ(ExchangeSettings(player, path.c_str(), true), 0);
  player.UpdateScale = 1.5f;
  ASSERT_EQ(ExchangeSettings(player, path.c_str(), false), 0);

  const char* test[] = {"test"};
  {
    TestGame game;
    SetRunFrameLimit(2);
    EXPECT_EQ(RunGame(game, 1, test), 0);
    EXPECT_EQ(game.settings.AutoSave, 1);
    EXPECT_EQ(game.settings.AutoPlay, 1);
  }
  GameSettings kept;
  ASSERT_EQ(ExchangeSettings(kept, path.c_str(), true), 0);
  EXPECT_EQ(kept.AutoSave, 0);
  EXPECT_EQ(kept.AutoPlay, 0);
  EXPECT_FLOAT_EQ(kept.UpdateScale, 1.5f);
}

TEST_F(GameStartupTest, AReadOnlyUserFolderIsToldOnStandardError) {
  // The failure is also in the log, but the log lies in the folder that refused the write.
  std::filesystem::create_directories(UserFolder());
  {
    TestGame game;
    EXPECT_EQ(RunFrames(game, 1), 0);
  }
  std::filesystem::permissions(UserFolder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // As root the folder stays writable; a folder in the settings' place refuses every user alike.
  std::filesystem::remove(UserFolder() / "settings.xml");
  const bool rootIgnoresModes = ::access(UserFolder().c_str(), W_OK) == 0;
  if (rootIgnoresModes) {
    std::filesystem::permissions(UserFolder(), std::filesystem::perms::owner_all);
    std::filesystem::create_directories(UserFolder() / "settings.xml" / "inside");
  }
  testing::internal::CaptureStderr();
  {
    TestGame game;
    EXPECT_EQ(RunFrames(game, 1), 0);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  std::filesystem::permissions(UserFolder(), std::filesystem::perms::owner_all);
  EXPECT_NE(said.find("the settings could not be written to " + (UserFolder() / "settings.xml").string()),
            std::string::npos)
      << said;
}

TEST_F(GameStartupTest, UnfinishedFilesOfEndedRunsAreRemovedAtStart) {
  const pid_t ended = fork();
  if (ended == 0) std::_Exit(0);
  int status = 0;
  waitpid(ended, &status, 0);
  std::filesystem::create_directories(UserFolder());
  const std::filesystem::path left = UserFolder() / ("settings.xml.tmp." + std::to_string(ended) + ".0");
  std::ofstream(left) << "<settings>";
  TestGame game;
  EXPECT_EQ(RunFrames(game, 1), 0);
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_NE(ReadLog().find("Removed 1 unfinished files of ended runs in "), std::string::npos) << ReadLog();
}

TEST_F(GameStartupTest, DisplaySetsTheScreenCentreAndRadius) {
  struct Case {
    int32_t width;
    int32_t height;
    float radius;
    float centreX;
    float centreY;
  };
  const Case cases[] = {{640, 480, 320.0f, 320.0f, 240.0f}, {800, 600, 400.0f, 400.0f, 300.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    TestGame game;
    game.adjustParams = [&](StartupParams& p) {
      p.width = c.width;
      p.height = c.height;
    };
    float radius = 0;
    float radiusSquared = 0;
    Vector2D centre{0, 0};
    Rect view{0, 0, 0, 0};
    game.afterFrame = [&](TestGame& running) {
      radius = running.sound.screenRadius;
      radiusSquared = running.sound.screenRadiusSquared;
      centre = running.sound.screenCentre;
      view = running.worldView.viewRect;
    };
    EXPECT_EQ(RunFrames(game, 1), 0);
    EXPECT_FLOAT_EQ(radius, c.radius);
    EXPECT_FLOAT_EQ(radiusSquared, c.radius * c.radius);
    EXPECT_FLOAT_EQ(centre.x, c.centreX);
    EXPECT_FLOAT_EQ(centre.y, c.centreY);
    EXPECT_EQ(view.right, c.width);
    EXPECT_EQ(view.bottom, c.height);
  }
}

}  // namespace
}  // namespace gametest
