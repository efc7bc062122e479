// The player profile: table rules, the stored form, the key/value store with damage, and the statistics update.
#include "game/shell/ProfileTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/os/KeyValueStore.h"
#include "game/shell/MachineFacts.h"
#include "game/services/UtcDate.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace {

constexpr const char* kStoreKey = "Software\\Velmarn Graphics\\Config\\TDFT";

std::string Text(const String& text) { return text.Text() ? text.Text() : ""; }

// The table as "key=value;" pairs, for comparing whole tables at once.
std::string Dump(const ProfileTable& table) {
  std::string text;
  for (int32_t i = 0; i < table.Count(); ++i) text += Text(table.KeyAt(i)) + "=" + Text(table.ValueAt(i)) + ";";
  return text;
}

// Stores a joined text as the profile, in the stored form.
void StoreJoined(const char* joined) {
  String stored;
  ProfileTable::EncodeText(String(joined), stored);
  ASSERT_EQ(WriteStoreText(kStoreKey, "Config", Text(stored)), 0);
}

// 14 July 2024 18:03:07 UTC and one day later.
constexpr int64_t kJuly14 = 1720980187;
constexpr int64_t kJuly15 = kJuly14 + 86400;

// Each test gets its own store file.
class ProfileTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    hadValue = previous != nullptr;
    saved = previous ? previous : "";
    setenv("XDG_CONFIG_HOME", scratch.Path().c_str(), 1);
  }
  void TearDown() override {
    if (hadValue)
      setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  filetest::ScratchFolder scratch;
  std::string saved;
  bool hadValue = false;
};

TEST_F(ProfileTableTest, KeysAreUniqueAndValuesReadAsTheCallerAsks) {
  ProfileTable table;
  EXPECT_FALSE(table.SetString("A", "1"));
  EXPECT_FALSE(table.SetString("B", "x12"));
  EXPECT_TRUE(table.SetString("A", "2"));
  EXPECT_FALSE(table.SetString(nullptr, "3"));
  EXPECT_FALSE(table.SetString("C", nullptr));
  table.SetInt("N", -42);
  table.SetString("E", "");
  EXPECT_EQ(Dump(table), "A=2;B=x12;N=-42;E=;");
  EXPECT_EQ(Text(table.Join()), "A,2,B,x12,N,-42,E,");

  String out = "untouched";
  EXPECT_FALSE(table.Lookup("a", out));
  EXPECT_EQ(Text(out), "untouched");
  EXPECT_EQ(Text(table.Get("missing")), "");

  struct Case {
    const char* key;
    bool present;
    int32_t expected;
  };
  const Case cases[] = {{"N", true, -42}, {"B", true, 7}, {"E", true, 7}, {"missing", false, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    int32_t value = 7;
    EXPECT_EQ(table.GetInt(c.key, &value), c.present);
    EXPECT_EQ(value, c.expected);
  }

  String joined = "X,1";
  table.AppendJoined(joined);
  EXPECT_EQ(Text(joined), "X,1,A,2,B,x12,N,-42,E,");
}

TEST_F(ProfileTableTest, TheStoredFormIsShiftedHexOfTheJoinedText) {
  std::string every;
  for (int byte = 1; byte < 256; ++byte) every += static_cast<char>(byte);
  String stored;
  ProfileTable::EncodeText(String(every.c_str()), stored);
  ASSERT_EQ(stored.length, 2 * 255);
  EXPECT_EQ(std::string(Text(stored)).find_first_not_of("0123456789abcdef"), std::string::npos);
  String decoded;
  ProfileTable::DecodeText(stored, decoded);
  EXPECT_EQ(Text(decoded), every);

  // Pairs that are not two hex digits and an odd last character are passed over.
  String sample;
  ProfileTable::EncodeText(String("AB"), sample);
  const std::string damaged = std::string("zz") + Text(sample).substr(0, 2) + "g1" + Text(sample).substr(2) + "7";
  ProfileTable::DecodeText(String(damaged.c_str()), decoded);
  EXPECT_EQ(Text(decoded), "AB");
}

TEST_F(ProfileTableTest, LoadingTakesTheFirstOfRepeatedKeysAndDropsAnOddPiece) {
  struct Case {
    const char* joined;
    const char* table;
  };
  const Case cases[] = {
      {"A,1,A,2", "A=1;"}, {"A,1,B", "A=1;"}, {"A,,B,2", "A=;B=2;"}, {"A,1,B,2,A,3,C,4,B,5", "A=1;B=2;C=4;"}, {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    StoreJoined(c.joined);
    ProfileTable table;
    table.SetString("Old", "entry");
    ASSERT_TRUE(table.Load("TDFT"));
    EXPECT_EQ(Dump(table), c.table);
  }
}

TEST_F(ProfileTableTest, SavedProfilesComeBackWholeWhateverTheyHold) {
  ProfileTable table;
  table.SetString("Id", "{0A1B}");
  table.SetString("LastClimate", "Arctic, north");
  table.SetString("Note", "100%2C of it, 50%");
  table.SetString("Key,with,commas", "v");
  // Far more than a fixed buffer of 4048 bytes would have held.
  table.SetString("Long", std::string(5000, 'L').c_str());
  table.SetString("After", "last");
  ASSERT_TRUE(table.Save("TDFT"));

  ProfileTable loaded;
  ASSERT_TRUE(loaded.Load("TDFT"));
  EXPECT_EQ(Dump(loaded), Dump(table));
  EXPECT_EQ(Text(loaded.Get("After")), "last");

  std::string stored;
  ASSERT_TRUE(ReadStoreText(kStoreKey, "Config", stored));
  EXPECT_EQ(stored.size(), 2u * static_cast<size_t>(table.Join().length));
}

TEST_F(ProfileTableTest, AHugeStoredProfileLoadsAndSavesInOnePass) {
  // One value of a million characters and a hundred thousand repeats of one key: each character and each entry
  // is handled a bounded number of times, so the start-up that loads it never stalls. The bound is on processor
  // time, which a busy machine does not stretch as it does the wall clock: one pass takes a few seconds of it
  // with the sanitizers, a pass per entry minutes.
  std::string joined = "Id,{0A1B},Long," + std::string(1000000, 'L');
  for (int i = 0; i < 100000; ++i) joined += ",Id,again" + std::to_string(i);
  StoreJoined(joined.c_str());
  const int status = childprocess::RunWithProcessorLimit(
      [] {
        ProfileTable table;
        if (!table.Load("TDFT") || table.Count() != 2 || !(table.Get("Id") == "{0A1B}")) return 2;
        if (table.Get("Long").length != 1000000) return 3;
        table.SetString("Long", "short again");
        return table.Save("TDFT") ? 0 : 4;
      },
      20);
  // Past a failure the load below would be as slow, so the test stops here.
  ASSERT_EQ(status, 0) << "-1: the load and save used more than 20 s of processor time";
  ProfileTable loaded;
  ASSERT_TRUE(loaded.Load("TDFT"));
  EXPECT_EQ(Dump(loaded), "Id={0A1B};Long=short again;");
}

TEST_F(ProfileTableTest, AMissingOrDamagedStoreLeavesTheTable) {
  ProfileTable table;
  table.SetString("Keep", "me");
  EXPECT_FALSE(table.Load("TDFT"));
  EXPECT_FALSE(table.Load(nullptr));
  EXPECT_EQ(Dump(table), "Keep=me;");

  // A store file that is not the store's format is set aside, and readers get nothing.
  const std::filesystem::path storeFile = KeyValueStorePath();
  std::filesystem::create_directories(storeFile.parent_path());
  std::ofstream(storeFile, std::ios::binary) << "\x01\x02 not a store \xff\n[[[";
  EXPECT_FALSE(table.Load("TDFT"));
  EXPECT_EQ(Dump(table), "Keep=me;");
  ASSERT_TRUE(table.Save("TDFT"));
  ProfileTable loaded;
  ASSERT_TRUE(loaded.Load("TDFT"));
  EXPECT_EQ(Dump(loaded), "Keep=me;");

  // A value of garbage loads as an empty profile, which start-up treats as new.
  ASSERT_EQ(WriteStoreText(kStoreKey, "Config", "not hex at all"), 0);
  ASSERT_TRUE(loaded.Load("TDFT"));
  EXPECT_EQ(loaded.Count(), 0);
  EXPECT_FALSE(loaded.Save(nullptr));
}

// Two first runs started together: both find no profile and make one before either is stored. The later count
// goes on from the earlier one, whichever copy saves last, and every later start counts on from both.
TEST_F(ProfileTableTest, FirstRunsStartedTogetherCountEachSession) {
  for (bool firstSavesLast : {false, true}) {
    SCOPED_TRACE(firstSavesLast ? "the first saves last" : "the second saves last");
    std::filesystem::remove(KeyValueStorePath());
    ProfileTable copies[2];
    for (ProfileTable& copy : copies) {
      EXPECT_FALSE(copy.Load("TDFT"));
      copy.SetString("Version", "2.2");
    }
    EXPECT_EQ(copies[0].CountSession("TDFT"), 1);
    EXPECT_EQ(copies[1].CountSession("TDFT"), 2);
    ASSERT_TRUE(copies[firstSavesLast ? 1 : 0].Save("TDFT"));
    ASSERT_TRUE(copies[firstSavesLast ? 0 : 1].Save("TDFT"));
    ProfileTable later;
    ASSERT_TRUE(later.Load("TDFT"));
    EXPECT_EQ(later.CountSession("TDFT"), 3);
  }
}

TEST_F(ProfileTableTest, SystemFactsAreRecordedWhenKnown) {
  ProfileTable table;
  table.SetString("CPUSpeed", "1000");
  MachineFacts machine;
  machine.hasDesktop = true;
  machine.desktop = DisplayMode{1920, 1080, 32, 60};
  machine.osVersion = "6.1";
  table.RecordSystemInfo(machine);
  EXPECT_EQ(Dump(table), "CPUSpeed=1000;OEM=PC;OSVersion=6.1;Screen=1920x1080;");
  machine.megahertz = "3192";
  table.RecordSystemInfo(machine);
  EXPECT_EQ(Text(table.Get("CPUSpeed")), "3192");
}

TEST_F(ProfileTableTest, UpdatesCountDaysAndKeepWhatTheyCannotKnow) {
  ProfileTable profile;
  profile.SetString("PlayerPop", "12");
  profile.SetString("EnemyPop", "34");
  ProfileUpdate update;
  update.SessionCount = 3;
  update.Wins = 5;
  update.Losses = 1;
  update.playerCount = 1;
  update.playerPopulation = 99;
  update.enemyPopulation = 98;
  update.ClimateName = "Desert";
  update.gameTimeSeconds = 59.9f;
  UpdateProfile(profile, update, kJuly14);
  EXPECT_EQ(Text(profile.Get("NumDaysPlayed")), "1");
  EXPECT_EQ(Text(profile.Get("PlayerPop")), "12");
  EXPECT_EQ(Text(profile.Get("EnemyPop")), "34");
  EXPECT_EQ(Text(profile.Get("LastClimate")), "Desert");
  String landscape;
  EXPECT_FALSE(profile.Lookup("LastLandscape", landscape));
  EXPECT_EQ(Text(profile.Get("GameElapsed")), "59");
  EXPECT_EQ(Text(profile.Get("LastPlayed")), "07/14/2024 18:03:07");
  EXPECT_EQ(Text(profile.Get("Sessions")), "3");

  // The same day again counts nothing; the next UTC day counts once.
  UpdateProfile(profile, update, kJuly14 + 3600);
  EXPECT_EQ(Text(profile.Get("NumDaysPlayed")), "1");
  update.playerCount = 2;
  update.gameTimeSeconds = std::numeric_limits<float>::quiet_NaN();
  UpdateProfile(profile, update, kJuly15);
  EXPECT_EQ(Text(profile.Get("NumDaysPlayed")), "2");
  EXPECT_EQ(Text(profile.Get("PlayerPop")), "99");
  EXPECT_EQ(Text(profile.Get("GameElapsed")), "0");
  update.gameTimeSeconds = 1e20f;
  UpdateProfile(profile, update, kJuly15);
  EXPECT_EQ(Text(profile.Get("GameElapsed")), "2147483647");

  // An unreadable date and counter count as a new day from nothing.
  profile.SetString("LastPlayed", "yesterday");
  profile.SetString("NumDaysPlayed", "many");
  UpdateProfile(profile, update, kJuly15);
  EXPECT_EQ(Text(profile.Get("NumDaysPlayed")), "1");

  // Every update is saved.
  ProfileTable loaded;
  ASSERT_TRUE(loaded.Load("TDFT"));
  EXPECT_EQ(Dump(loaded), Dump(profile));
}

TEST(UtcDateTest, CalendarPartsAndDayNumbers) {
  struct Case {
    int64_t seconds;
    int32_t year, month, day, dayOfYear, hour, minute, second;
  };
  const Case cases[] = {
      {0, 1970, 1, 1, 0, 0, 0, 0},           {kJuly14, 2024, 7, 14, 195, 18, 3, 7},
      {951782400, 2000, 2, 29, 59, 0, 0, 0}, {1735689599, 2024, 12, 31, 365, 23, 59, 59},
      {1735689600, 2025, 1, 1, 0, 0, 0, 0},  {-1, 1969, 12, 31, 364, 23, 59, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const UtcDate date = UtcDateOf(c.seconds);
    EXPECT_EQ(date.year, c.year);
    EXPECT_EQ(date.month, c.month);
    EXPECT_EQ(date.day, c.day);
    EXPECT_EQ(date.dayOfYear, c.dayOfYear);
    EXPECT_EQ(date.hour, c.hour);
    EXPECT_EQ(date.minute, c.minute);
    EXPECT_EQ(date.second, c.second);
  }
  EXPECT_EQ(UtcDayNumber(1735689600) - UtcDayNumber(1735689599), 1);
  EXPECT_EQ(UtcDayNumber(-1), -1);
}

}  // namespace
