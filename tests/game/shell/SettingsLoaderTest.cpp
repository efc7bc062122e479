// Start-up's settings load: display mode, pools, the news week, first runs with and without reports, test mode.
#include "game/shell/SettingsLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/os/KeyValueStore.h"
#include "engine/os/Web.h"
#include "engine/platform/SystemHelpers.h"
#include "game/services/GameSettings.h"
#include "game/shell/ProfileTable.h"
#include "game/services/UtcDate.h"
#include "game/shell/WebServices.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ProcessGuards.h"

namespace {

// Start-up's settings load is driven here without a window or a real web host. The choice of
// display mode, the pool sizes and the news week are checked directly from tables of values. The
// remaining tests fill in a settings file and an input, call LoadSettings, and look at the
// settings, profile, parameters and result it leaves, at the steps recorded by RecordingHooks and
// at the requests that reached a loopback server. Several loads within one test stand for
// successive or overlapping runs, with Exit doing the saving that ends a run.
std::string Text(const String& text) { return text.Text() ? text.Text() : ""; }

// 14 July 2024 18:03:07 UTC.
constexpr int64_t kNow = 1720980187;
// Three days into 1970: the weekly news check is not due yet, so only reports reach the server.
constexpr int64_t kBeforeNewsIsDue = 3 * 86400;

// An empty megahertz text stands for a processor of unknown speed. The machine counts as having a
// desktop, so a case without one uses a plain MachineFacts instead.
MachineFacts Machine(DisplayMode desktop, std::vector<DisplayMode> modes, const char* megahertz) {
  MachineFacts machine;
  machine.hasDesktop = true;
  machine.desktop = desktop;
  for (const DisplayMode& mode : modes) machine.modes.Add(mode);
  machine.megahertz = megahertz;
  return machine;
}

// A 1920 x 1080 desktop at 60 Hz with the usual modes.
MachineFacts WideMachine(const char* megahertz) {
  return Machine({1920, 1080, 32, 60},
                 {{640, 480, 32, 60},
                  {800, 600, 32, 60},
                  {800, 600, 16, 75},
                  {1024, 576, 32, 60},
                  {1024, 768, 32, 60},
                  {1280, 720, 32, 60},
                  {1920, 1080, 32, 60},
                  {1920, 1080, 32, 144}},
                 megahertz);
}

// ChooseDisplayMode can also write to the settings, so each case checks the stored text along with
// the mode. An empty or unreadable resolution is replaced by the mode chosen, and so is one too
// large for a known display: "2560x720" on the wide machine becomes 1920 by 720 and is stored as
// "1920x720x32 60Hz". Other texts stay as written, even where the numbers used differ from them.
TEST(DisplayModeTest, TheModeComesFromTheSettingOrTheMachine) {
  struct Case {
    const char* name;
    const char* resolution;
    MachineFacts machine;
    // The refresh asked for can differ from the stored one: a desktop at 1 Hz is stored as "1Hz"
    // while 60 is asked for.
    int32_t width, height, refresh;
    const char* stored;  // ResolutionString afterwards
  };
  // Both limits appear in the table. With no display known, 99999 by 70000 is cut to 16384 by
  // 16384, and 0 by -5 is raised to 320 by 240. The width 4294967296 is 2 to the power 32, which
  // would turn into 0 if it were cut to 32 bits; the case expects the desktop's mode instead of
  // the smallest one.
  const Case cases[] = {
      {"wide desktop, fast processor", "", WideMachine("2000"), 1920, 1080, 60, "1920x1080x32 60Hz"},
      {"wide desktop, slow processor", "", WideMachine("700"), 640, 480, 60, "640x480x32 60Hz"},
      {"wide desktop, middling processor", "", WideMachine("1000"), 800, 600, 60, "800x600x32 60Hz"},
      {"wide desktop, unknown processor", "", WideMachine(""), 1024, 576, 60, "1024x576x32 60Hz"},
      {"desktop refresh below 60", "", Machine({1280, 1024, 32, 1}, {{1024, 768, 32, 1}}, ""), 640, 480, 60,
       "640x480x32 1Hz"},
      {"no desktop facts", "", MachineFacts(), 640, 480, 60, "640x480x32 60Hz"},
      // A virtual screen reports no refresh rate: none is stored, and none of 0 Hz is asked for.
      {"desktop without a refresh rate", "", Machine({1024, 768, 32, 0}, {{1024, 768, 32, 0}}, "2000"), 1024, 768, 60,
       "1024x768x32"},
      {"0 Hz stored by an earlier run", "1024x768x32 0Hz", WideMachine("2000"), 1024, 768, 60, "1024x768x32 0Hz"},
      {"size only", "800x600", WideMachine("2000"), 800, 600, 60, "800x600"},
      {"size and refresh", "800x600x32 75Hz", WideMachine("2000"), 800, 600, 75, "800x600x32 75Hz"},
      {"three numbers", "800x600x32", WideMachine("2000"), 800, 600, 60, "800x600x32"},
      {"no two numbers", "big", WideMachine("2000"), 1920, 1080, 60, "1920x1080x32 60Hz"},
      {"larger than the display", "16384x16384x32 60Hz", WideMachine("2000"), 1920, 1080, 60, "1920x1080x32 60Hz"},
      {"wider than the display", "2560x720", WideMachine("2000"), 1920, 720, 60, "1920x720x32 60Hz"},
      {"larger than a picture", "99999x70000x32 60Hz", WideMachine("2000"), 1920, 1080, 60, "1920x1080x32 60Hz"},
      {"larger, display unknown", "99999x70000x32 60Hz", MachineFacts(), 16384, 16384, 60, "99999x70000x32 60Hz"},
      {"zero and negative", "0x-5x32 -60Hz", WideMachine("2000"), 320, 240, 60, "0x-5x32 -60Hz"},
      {"beyond 32 bits", "4294967296x600", WideMachine("2000"), 1920, 1080, 60, "1920x1080x32 60Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameSettings settings;
    settings.ResolutionString = c.resolution;
    const DisplayChoice choice = ChooseDisplayMode(settings, c.machine);
    EXPECT_EQ(choice.width, c.width);
    EXPECT_EQ(choice.height, c.height);
    EXPECT_EQ(choice.refresh, c.refresh);
    EXPECT_EQ(Text(settings.ResolutionString), c.stored);
  }

  // The best refresh up to the desktop's is taken, never one above it.
  int32_t refresh = 0;
  // The machine lists 1920 by 1080 at 60 and at 144 Hz. With the desktop at 60 the first is taken,
  // and raising the desktop to 144 below makes the second one available.
  EXPECT_TRUE(FindDisplayMode(WideMachine(""), 1920, 1080, refresh));
  EXPECT_EQ(refresh, 60);
  MachineFacts fast = WideMachine("");
  fast.desktop.refreshRate = 144;
  EXPECT_TRUE(FindDisplayMode(fast, 1920, 1080, refresh));
  EXPECT_EQ(refresh, 144);
  // A size that is not in the list gives false and also sets the refresh back to 60, overwriting
  // the 144 left by the call before.
  EXPECT_FALSE(FindDisplayMode(fast, 1600, 900, refresh));
  EXPECT_EQ(refresh, 60);
}

TEST(PoolSizeTest, EveryPoolStaysWithinWhatAPoolHolds) {
  // For 4000 the three large pools are multiples of the size: 5 times for unitSlots, 10 times for
  // objSlots and 7 times for aniInstSlots.
  const ObjectPoolSizes standard = PoolSizesFor(4000);
  EXPECT_EQ(standard.unitSlots, 20000u);
  EXPECT_EQ(standard.objSlots, 40000u);
  EXPECT_EQ(standard.aniInstSlots, 28000u);
  EXPECT_EQ(standard.aniSlots, 550u);
  EXPECT_EQ(standard.partSlots, 2000u);
  // The object pool grows tenfold, so 6553 is the last size that fits without a limit: it gives
  // 65530, while 6554 would give 65540. For 13108 the product is 131080, which would wrap to 8 in
  // 16 bits, and for the largest size it no longer fits in 32 bits.
  for (int32_t size : {6553, 6554, 13108, 2147483647}) {
    SCOPED_TRACE(size);
    EXPECT_LE(PoolSizesFor(size).objSlots, 65535u);
  }
  EXPECT_GT(PoolSizesFor(-1).partSlots, 0u);
}

// Day numbers count from 1970, so 28 December 2024 is 20085 and 4 January is 20092, a difference
// of 7. Days of the year would go from 362 to 3 and make the difference negative.
TEST(NewsCheckTest, TheWeekCountsAcrossTheNewYear) {
  const int32_t december28 = UtcDayNumber(1735344000);  // 28 December 2024
  const int32_t january4 = december28 + 7;
  EXPECT_EQ(UtcDateOf(static_cast<int64_t>(january4) * 86400).dayOfYear, 3);
  EXPECT_TRUE(IsNewsCheckDue(january4, december28, december28));
  // Six days are too few. In the next line the week has passed, but a last argument equal to today
  // still holds the check back.
  EXPECT_FALSE(IsNewsCheckDue(january4 - 1, december28, december28));
  EXPECT_FALSE(IsNewsCheckDue(january4, december28, january4));
  // Day numbers of files written before this form (days of the year) just count as long ago.
  EXPECT_TRUE(IsNewsCheckDue(january4, 360, 360));
  // A stored day far in the future is not due. Subtracting it from today stays within 32 bits,
  // whereas adding a week to it would overflow.
  EXPECT_FALSE(IsNewsCheckDue(january4, 2147483647, 0));
}

// Stands in for the Game's own engine parts and records what start-up asks of them.
class RecordingHooks : public SettingsLoadHooks {
 public:
  void RestartStartClock() override { calls.push_back("clock"); }
  void ReserveCacheRoom() override { calls.push_back("caches"); }
  void ApplyTileSize(const TileSetup& setup) override {
    calls.push_back("tiles");
    tiles = setup;
  }
  int32_t CreatePools(const ObjectPoolSizes& sizes, uint64_t& allocatedBytes) override {
    calls.push_back("pools");
    // The sizes are widened before they are multiplied, so the sum is worked out in 64 bits.
    allocatedBytes = uint64_t{sizes.unitSlots} * 456 + uint64_t{sizes.objSlots} * 64;
    return poolResult;
  }
  bool CreateTilePicture(int32_t width, int32_t height) override {
    // The size becomes part of the recorded text, so one comparison covers both the order of the
    // steps and the tile size.
    calls.push_back("tile picture " + std::to_string(width) + "x" + std::to_string(height));
    return tilePictureMade;
  }

  std::vector<std::string> calls;
  TileSetup tiles;
  // Both results report success until a test changes them.
  int32_t poolResult = 0;
  bool tilePictureMade = true;
};

// A fresh user folder and store, a loopback server for the maker's host, and the Game's parts.
class SettingsLoaderTest : public ::testing::Test {
 protected:
  // The data, configuration and temporary folders are redirected before any load, so the tests
  // neither read nor change the settings and profile of the person running them. Downloads get a
  // folder of their own, apart from the settings.
  void SetUp() override {
    environment.Set("XDG_DATA_HOME", scratch / "data");
    environment.Set("XDG_CONFIG_HOME", scratch / "config");
    environment.Set("TMPDIR", downloads.Path().string());
    input.machine = WideMachine("2000");
    input.seed = 1234;
    input.nowSeconds = kNow;
  }
  // The server is released first, because an answer it still holds would keep the waits below from
  // finishing. Text already fetched and the web host are reached through free functions rather
  // than the fixture, so they are cleared here and cannot carry over into the next test.
  void TearDown() override {
    server.Release();
    EXPECT_TRUE(web.Finish(15000));
    EXPECT_TRUE(FinishWebFetches(15000));
    std::string stale;
    TakeWebText(stale);
    SetWebHost("");
  }

  // Only the result and the hooks start afresh. Settings, profile and parameters keep what the
  // last load left, so a test that wants a newly started program has to reset them itself.
  // Failures set on the hooks beforehand would be lost here.
  int32_t Load() {
    result = SettingsLoadResult();
    hooks = RecordingHooks();
    return LoadSettings(settings, profile, web, input, params, hooks, result);
  }
  // What the Game does at exit: the settings file and the profile.
  void Exit() {
    ASSERT_EQ(ExchangeSettings(settings, SettingsFilePath().Text(), false), 0);
    ProfileUpdate update;
    update.SessionCount = result.SessionCount;
    UpdateProfile(profile, update, input.nowSeconds);
  }
  void WriteUserSettings(const std::string& text) {
    const std::filesystem::path path = SettingsFilePath().Text();
    // Opening the stream empties the file, so each call replaces the earlier settings completely.
    std::ofstream(path, std::ios::binary) << text;
  }
  // A null version leaves the Version property out. The load then still counts as a first run
  // although the file supplies a host and a consent, which is how the report tests get both at
  // once.
  std::string HostSettings(const char* version, int sendReports) {
    std::string text = "<settings>";
    if (version) text += std::string("<property name=\"Version\" value=\"") + version + "\"/>";
    return text + "<property name=\"WebHost\" value=\"" + server.Base() +
           "\"/><property name=\"SendReports\" value=\"" + std::to_string(sendReports) + "\"/></settings>";
  }
  // Requests run in two places, the shared web fetches and the WebServices object, and both must
  // be idle before a request count is final. Finish(0) asks without waiting; the repeated polling
  // is left to WaitFor.
  bool AllFetchesDone() {
    return loopback::WaitFor([&] { return RunningWebFetches() == 0 && web.Finish(0); });
  }

  loopback::NoProxy noProxy;
  filetest::ScratchFolder scratch;
  filetest::ScratchFolder downloads;
  testsupport::ScopedEnvironment environment;
  loopback::Server server;
  GameSettings settings;
  ProfileTable profile;
  WebServices web;
  SettingsLoadInput input;
  StartupParams params;
  RecordingHooks hooks;
  SettingsLoadResult result;
};

TEST_F(SettingsLoaderTest, AFirstRunInAnEmptyFolderSendsNothingAndCountsSessions) {
  ASSERT_EQ(Load(), 0);
  EXPECT_TRUE(result.FirstRun);
  EXPECT_EQ(result.SessionCount, 1);
  // The order matters as well as the set of calls: the tile size is applied before the pools are
  // made, and the tile picture comes last.
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"clock", "caches", "tiles", "pools", "tile picture 48x48"}));
  EXPECT_EQ(WebHost(), "");
  EXPECT_EQ(settings.NotifyLastChecked, 0);

  // A new profile: the first-run keys in order, the system facts after them; the game speed stays normal.
  const char* firstKeys[] = {"Id",       "Version",     "Platform",    "ProgAb",     "ProgId",
                             "Climate",  "Landscape",   "UpdateScale", "Difficulty", "RevealMap",
                             "GamesWon", "GamesLost",   "MusicTrack",  "MapSize",    "PlayerPop",
                             "EnemyPop", "GameElapsed", "Language",    "Rand50",     "OEM"};
  ASSERT_GE(profile.Count(), 20);
  // The first nineteen keys belong to the new profile; the twentieth, OEM, is the first of the
  // system facts.
  for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(Text(profile.KeyAt(i)), firstKeys[i]);
  EXPECT_EQ(Text(profile.Get("Version")), "2.2");
  EXPECT_EQ(Text(profile.Get("UpdateScale")), "10");
  EXPECT_EQ(settings.UpdateScale, 1.0f);
  EXPECT_EQ(settings.Difficulty, 2);
  EXPECT_EQ(Text(profile.Get("Climate")), std::to_string(settings.Climate));
  EXPECT_EQ(Text(profile.Get("Screen")), "1920x1080");
  EXPECT_EQ(Text(profile.Get("Id")).size(), 38u);

  // The profile is stored as the run is counted, so the next start is no first run even if this one never ends.
  ProfileTable stored;
  ASSERT_TRUE(stored.Load(kProfileProductCode));
  EXPECT_EQ(Text(stored.Get("Id")), Text(profile.Get("Id")));
  EXPECT_EQ(Text(stored.Get("Sessions")), "1");

  // The same seed draws the same first game.
  const GameSettings first = settings;
  settings = GameSettings();
  profile = ProfileTable();
  // With the stored profile gone and both objects reset, the next load makes a new profile again,
  // drawing from the same input.seed of 1234.
  std::filesystem::remove(KeyValueStorePath());
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(settings.MapSize, first.MapSize);
  EXPECT_EQ(settings.Landscape, first.Landscape);
  EXPECT_EQ(settings.Climate, first.Climate);

  Exit();
  const std::string id = Text(profile.Get("Id"));
  GameSettings fresh;
  // Emptying both objects makes sure that the id and the count checked below come from disk and
  // not from memory.
  settings = fresh;
  profile = ProfileTable();
  ASSERT_EQ(Load(), 0);
  EXPECT_FALSE(result.FirstRun);
  EXPECT_EQ(result.SessionCount, 2);
  EXPECT_EQ(Text(profile.Get("Id")), id);
  Exit();
  profile = ProfileTable();
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(result.SessionCount, 3);

  // No run of the game left a temporary file beside its settings, and no request went out.
  const std::filesystem::path folder = std::filesystem::path(SettingsFilePath().Text()).parent_path();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"settings.xml"});
  // A request could still be under way, so a count of zero means something only once all fetches
  // have ended.
  EXPECT_TRUE(AllFetchesDone());
  EXPECT_EQ(server.Requests(), 0);
}

// A given seed restarts the shared stream once the settings are read, so a first run's draws do not move it;
// without one nothing is marked repeatable.
TEST_F(SettingsLoaderTest, AGivenSeedMakesTheRunRepeatableFromTheSettingsOn) {
  input.seed = 77;
  input.repeatable = true;
  ASSERT_EQ(Load(), 0);
  ASSERT_TRUE(result.FirstRun) << "a first run draws its new profile from the stream";
  EXPECT_EQ(result.repeatable, 1);
  // If the load left the stream at its start, this draw equals the first one after seeding with 77
  // again. Any draw made after the restart would shift it and the two would differ.
  const int32_t first = Rand();
  SeedRand(77);
  EXPECT_EQ(Rand(), first);
  input.repeatable = false;
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(result.repeatable, 0);
}

TEST_F(SettingsLoaderTest, TwoCopiesRunningAtOnceCountTwoSessions) {
  ASSERT_EQ(Load(), 0);
  // This first run leaves a stored count of 1. The first round below then counts 2 and 3 for its
  // two copies and 4 for the start after them.
  Exit();
  // Both start before either ends; whichever ends last, both starts are counted.
  for (bool firstEndsFirst : {true, false}) {
    SCOPED_TRACE(firstEndsFirst ? "first ends first" : "second ends first");
    profile = ProfileTable();
    ASSERT_EQ(Load(), 0);
    // The profile and the count are copied aside after each load, because the fixture has room for
    // only one running copy at a time.
    const ProfileTable firstProfile = profile;
    const int32_t firstCount = result.SessionCount;
    profile = ProfileTable();
    ASSERT_EQ(Load(), 0);
    const ProfileTable secondProfile = profile;
    const int32_t secondCount = result.SessionCount;
    EXPECT_EQ(secondCount, firstCount + 1);
    for (int copy = 0; copy < 2; ++copy) {
      // Works out whose turn it is to end: with firstEndsFirst true, copy 0 is the first run and
      // copy 1 the second; with false it is the other way round.
      const bool first = (copy == 0) == firstEndsFirst;
      profile = first ? firstProfile : secondProfile;
      result.SessionCount = first ? firstCount : secondCount;
      Exit();
    }
    profile = ProfileTable();
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(result.SessionCount, secondCount + 1);
  }
}

TEST_F(SettingsLoaderTest, TheInstallReportNeedsTheHostAndTheConsent) {
  // On day 3 the news check is not due, so each request counted here is an install report.
  input.nowSeconds = kBeforeNewsIsDue;
  WriteUserSettings(HostSettings(nullptr, 0));
  ASSERT_EQ(Load(), 0);
  EXPECT_TRUE(result.FirstRun);
  EXPECT_EQ(WebHost(), server.Base());
  ASSERT_TRUE(AllFetchesDone());
  EXPECT_EQ(server.Requests(), 0);

  // This file differs from the one before only in the consent, which is now 1.
  WriteUserSettings(HostSettings(nullptr, 1));
  ASSERT_EQ(Load(), 0);
  // The request is sent in the background and may arrive after Load has returned, so the test
  // waits for it before reading its line.
  ASSERT_TRUE(loopback::WaitFor([&] { return server.Requests() == 1; }));
  EXPECT_EQ(server.LastRequestLine(), "GET /list.html?install=true&product=32&source=vlmn HTTP/1.1");

  // Settings that loaded mean this is no first run: no report, whatever the consent.
  WriteUserSettings(HostSettings("2", 1));
  ASSERT_EQ(Load(), 0);
  EXPECT_FALSE(result.FirstRun);
  ASSERT_TRUE(AllFetchesDone());
  // The server's count is never reset, so 1 means that nothing was added to the report from
  // before.
  EXPECT_EQ(server.Requests(), 1);
}

TEST_F(SettingsLoaderTest, TheNewsCheckNeedsOnlyTheHostAndRunsOncePerDay) {
  // The consent is 0 and the version is present, so no install report can mix with the news
  // request.
  WriteUserSettings(HostSettings("2", 0));
  server.SetAnswer(loopback::Answer::Text, "NOTIFY 1.0\nNew maps\nhttp://example/");
  ASSERT_EQ(Load(), 0);
  ASSERT_TRUE(loopback::WaitFor([&] { return server.Requests() == 1; }));
  EXPECT_EQ(server.LastRequestLine(), "GET /external/notify-tdft.txt HTTP/1.1");
  EXPECT_EQ(settings.NotifyLastChecked, UtcDayNumber(kNow));
  String news;
  ASSERT_TRUE(loopback::WaitFor([&] { return TakeFetchedText(news); }));
  EXPECT_EQ(Text(news), "NOTIFY 1.0\nNew maps\nhttp://example/");

  // The time has not moved, so the day recorded by the first load holds back a second check.
  ASSERT_EQ(Load(), 0);
  ASSERT_TRUE(AllFetchesDone());
  EXPECT_EQ(server.Requests(), 1);
}

TEST_F(SettingsLoaderTest, AHeldRequestDoesNotHoldUpStartUp) {
  input.nowSeconds = kBeforeNewsIsDue;
  server.SetAnswer(loopback::Answer::Hold, "late");
  WriteUserSettings(HostSettings(nullptr, 1));
  ASSERT_EQ(Load(), 0);
  // Waiting for the request to arrive first makes the next check meaningful: the request is then
  // known to be open and not merely unsent.
  ASSERT_TRUE(loopback::WaitFor([&] { return server.Requests() == 1; }));
  // Start-up is over while the server still holds its answer.
  EXPECT_FALSE(web.Finish(0));
  server.Release();
  EXPECT_TRUE(web.Finish(15000));
}

TEST_F(SettingsLoaderTest, TestModeNeedsTheWholeWord) {
  struct Case {
    std::vector<const char*> arguments;
    bool testMode;
  };
  // The refused arguments hold the word as a folder in a path, as the end of a longer word and
  // with a capital letter.
  const Case cases[] = {
      {{"test"}, true},     {{"-w", "test"}, true}, {{"/work/build/test/tidefront"}, false},
      {{"contest"}, false}, {{"Test"}, false},      {{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.back());
    // Without a reset, AutoPlay and AutoSave from a test-mode case would still be 1 in the cases
    // that expect 0.
    settings = GameSettings();
    input.arguments = Array<String>();
    for (const char* argument : c.arguments) input.arguments.Add(String(argument));
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(result.testMode, c.testMode);
    EXPECT_EQ(settings.AutoPlay, c.testMode ? 1 : 0);
    EXPECT_EQ(settings.AutoSave, c.testMode ? 1 : 0);
  }
}

TEST_F(SettingsLoaderTest, TheWindowParametersFollowTheSettings) {
  struct Case {
    int32_t rotation;
    uint32_t bits;
  };
  // The bits do not rise with the rotation: 2 gives 0x80 and 3 gives 0x40, so they cannot be
  // worked out by shifting 0x10.
  const Case cases[] = {{0, 0x10}, {1, 0x20}, {2, 0x80}, {3, 0x40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    WriteUserSettings("<settings><property name=\"Version\" value=\"2\"/><property name=\"ScreenRotation\" value=\"" +
                      std::to_string(c.rotation) +
                      "\"/><property name=\"Fullscreen\" value=\"0\"/><property name=\"Hires\" value=\"1\"/>"
                      "<property name=\"ResolutionString\" value=\"800x600x32 75Hz\"/></settings>");
    params = StartupParams();
    // The full-screen flag is set beforehand, so the check below shows that a Fullscreen setting
    // of 0 takes it away while the other flag stays.
    params.displayFlags = kDisplayBuffer | kDisplayFullScreen;
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(params.windowStateFlags & 0xF0u, c.bits);
    EXPECT_EQ(params.displayFlags, kDisplayBuffer);
    EXPECT_EQ(params.width, 800);
    EXPECT_EQ(params.height, 600);
    EXPECT_EQ(params.refreshRate, 75);
    EXPECT_EQ(params.spare, 1);
  }

  // A first run on a small screen leaves the tactical help off; low-resolution pictures get smaller tiles.
  std::filesystem::remove(SettingsFilePath().Text());
  settings = GameSettings();
  input.machine = Machine({800, 600, 32, 60}, {{800, 600, 32, 60}}, "");
  input.hiresPictures = false;
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(settings.ShowTacticalHelp, 0);
  EXPECT_TRUE(hooks.tiles.scaling);
  EXPECT_EQ(hooks.tiles.TileWidth, 32);
  // The tiles are 32 wide here where high-resolution pictures give 48, and 32 / 48 is 2 / 3.
  EXPECT_FLOAT_EQ(hooks.tiles.scaleX, 2.0f / 3.0f);
  // The range is 25 tiles, kept squared: 25 times 32 is 800, and 800 squared is 640000, the same
  // as 32 * 32 * 625.
  EXPECT_FLOAT_EQ(result.tileRangeSquared, 32.0f * 32.0f * 625.0f);
  EXPECT_EQ(hooks.calls.back(), "tile picture 32x32");
}

TEST_F(SettingsLoaderTest, AFailedPoolOrTilePictureStopsStartUp) {
  WriteUserSettings(
      "<settings><property name=\"Version\" value=\"2\"/>"
      "<property name=\"MemoryPoolSize\" value=\"20000\"/></settings>");
  hooks.poolResult = E_FAIL;
  result = SettingsLoadResult();
  // LoadSettings is called directly, since the fixture's Load would replace the hooks and with
  // them the failure just set.
  EXPECT_EQ(LoadSettings(settings, profile, web, input, params, hooks, result), E_FAIL);
  EXPECT_EQ(hooks.calls.back(), "pools");
  // A size of 20000 would ask for 200000 object slots, so the limit has to apply to sizes read
  // from the settings file too.
  EXPECT_LE(result.pools.objSlots, 65535u);

  // New hooks drop the earlier pool failure, so the load gets past the pools and stops at the tile
  // picture with a different error code.
  hooks = RecordingHooks();
  hooks.tilePictureMade = false;
  EXPECT_EQ(LoadSettings(settings, profile, web, input, params, hooks, result), E_OUTOFMEMORY);
}

}  // namespace
