// Tests of the per-user key/value store: typed round trips, missing values, damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Result.h"
#include "engine/os/KeyValueStore.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessGuards.h"

namespace {

// Each test gets its own config folder so parallel runs never share a store file.
class KeyValueStoreTest : public ::testing::Test {
 protected:
  // The folder is emptied first, so values left by an earlier run of the same test cannot satisfy
  // or break this one. XDG_CONFIG_HOME has to be set before the first store call, because the
  // store's path is built from it.
  void SetUp() override {
    folder = std::string(TIDEFRONT_BINARY_DIR) + "/test-home/store-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    environment.Set("XDG_CONFIG_HOME", folder);
  }
  // Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
  // string, so a missing copy shows up as a failed comparison.
  static std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::string folder;
  testsupport::ScopedEnvironment environment;
};

constexpr const char* kSoundKey = "Software\\Velmarn Graphics\\fmod";

TEST_F(KeyValueStoreTest, TextAndWordsRoundTripUnderTheirKey) {
  EXPECT_EQ(KeyValueStorePath(), folder + "/Velmarn/registry.txt");
  EXPECT_FALSE(StoreKeyExists(kSoundKey));
  const std::string awkward = std::string("line\none\ttab \\ back\x01 \xE9t\xE9", 20);
  struct Case {
    const char* name;
    uint32_t word;
  };
  // 0 and 0xFFFFFFFF are the two ends of the 32-bit range; "buffer" is written a second time
  // further down.
  const Case words[] = {{"hardware", 0}, {"frequency", 44100}, {"buffer", 200}, {"channels", 0xFFFFFFFFu}};
  for (const Case& c : words) ASSERT_EQ(WriteStoreWord(kSoundKey, c.name, c.word), S_OK);
  ASSERT_EQ(WriteStoreText("Software\\Velmarn\\Tidefront", "OrderURL", awkward), S_OK);
  // A second write to the same name replaces the value: "buffer" must read back as 300, and its
  // neighbours must keep their first values.
  ASSERT_EQ(WriteStoreWord(kSoundKey, "buffer", 300), S_OK);
  // The store file separates fields with tabs and records with newlines, so these bytes would
  // break a record if written raw. The zeros at both ends show that the length survives too.
  const std::vector<uint8_t> record = {0, 1, 0xFF, '\n', '\t', 0x80, 0};
  ASSERT_EQ(WriteStoreBytes("Software\\Velmarn Graphics\\Config\\TDFT", "Config", record), S_OK);

  EXPECT_TRUE(StoreKeyExists(kSoundKey));
  // Key names match in any letter case, and so do value names, as the "orderurl" read below shows.
  EXPECT_TRUE(StoreKeyExists("software\\velmarn graphics\\FMOD"));
  for (const Case& c : words) {
    // 7 is none of the expected values, so a read that reports success without filling the word
    // still fails.
    uint32_t value = 7;
    ASSERT_TRUE(ReadStoreWord(kSoundKey, c.name, value)) << c.name;
    EXPECT_EQ(value, std::string(c.name) == "buffer" ? 300u : c.word) << c.name;
  }
  std::string text;
  ASSERT_TRUE(ReadStoreText("Software\\Velmarn\\Tidefront", "orderurl", text));
  EXPECT_EQ(text, awkward);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadStoreBytes("Software\\Velmarn Graphics\\Config\\TDFT", "Config", bytes));
  EXPECT_EQ(bytes, record);
  EXPECT_FALSE(ReadStoreBytes("Software\\Velmarn Graphics\\Config\\TDFT", "Other", bytes));
  // A value of the other type, or another key's value, is missing.
  uint32_t untouched = 5;
  EXPECT_FALSE(ReadStoreWord("Software\\Velmarn\\Tidefront", "OrderURL", untouched));
  EXPECT_FALSE(ReadStoreText(kSoundKey, "buffer", text));
  EXPECT_FALSE(ReadStoreWord(kSoundKey, "volume", untouched));
  // A failed read leaves the caller's variable alone, which lets callers put their default in it
  // beforehand.
  EXPECT_EQ(untouched, 5u);
  // No temporary file is left beside the store; the lock file stays for the next writer.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/Velmarn"))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"registry.txt", "registry.txt.lock"}));
}

TEST_F(KeyValueStoreTest, KeysAndValuesAreDeleted) {
  ASSERT_EQ(CreateStoreKey(kSoundKey), S_OK);
  EXPECT_TRUE(StoreKeyExists(kSoundKey));
  uint32_t value = 0;
  // A created key exists without holding any value, so key existence and value look-up are
  // separate questions.
  EXPECT_FALSE(ReadStoreWord(kSoundKey, "frequency", value));
  WriteStoreWord(kSoundKey, "frequency", 22050);
  WriteStoreWord("Software\\Velmarn Graphics\\Config\\TDFT", "Config", 1);
  EXPECT_EQ(DeleteStoreValue(kSoundKey, "frequency"), S_OK);
  // S_FALSE tells "nothing was there to delete" apart from S_OK. The key itself outlives its last
  // value.
  EXPECT_EQ(DeleteStoreValue(kSoundKey, "frequency"), S_FALSE);
  EXPECT_TRUE(StoreKeyExists(kSoundKey));
  // Deleting a key takes everything below it: both the fmod key and Config\TDFT lie under this
  // one.
  EXPECT_EQ(DeleteStoreKey("Software\\Velmarn Graphics"), S_OK);
  EXPECT_FALSE(StoreKeyExists(kSoundKey));
  EXPECT_FALSE(StoreKeyExists("Software\\Velmarn Graphics\\Config\\TDFT"));
  EXPECT_EQ(WriteStoreWord("", "x", 1), E_INVALIDARG);
}

TEST_F(KeyValueStoreTest, DamagedFileIsRefusedKeptAsideAndDefaultsServe) {
  // This first write also makes the store's folder, which the plain file streams below could not
  // do themselves.
  ASSERT_EQ(WriteStoreWord(kSoundKey, "frequency", 22050), S_OK);
  const std::string path = KeyValueStorePath();
  // Each file with the reason its log line gives.
  const std::pair<std::string, const char*> cases[] = {
      {"not a store\n", "are damaged (line 1)"},
      {"TidefrontStore 1\nD\tSoftware\\Velmarn Graphics\\fmod\tfrequency\t99999999999\n", "are damaged (line 2)"},
      {"TidefrontStore 1\nT\tkey\tname\tbad escape \\q\n", "are damaged (line 2)"},
      {"TidefrontStore 1\n\nX\tkey\n", "are damaged (line 3)"},
      {"TidefrontStore 1\nB\tkey\tname\t0g\n", "are damaged (line 2)"},
      // Far larger than its values ever make: refused rather than read whole at every look-up, and named so.
      {"TidefrontStore 1\nT\tkey\tname\t" + std::string(9 << 20, 'x') + "\n", "are too large (over 8 MB)"},
  };
  int copy = 0;
  for (const auto& [damaged, said] : cases) {
    testsupport::LogCapture log;
    // The temporary stream closes at the end of this statement, so the whole text is in the file
    // before the read below.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    uint32_t value = 44100;
    // The read alone must move the damaged text aside, as no write happens before the copy is
    // checked.
    EXPECT_FALSE(ReadStoreWord(kSoundKey, "frequency", value)) << damaged.substr(0, 40);
    EXPECT_EQ(value, 44100u);
    // The first copy has no number and later ones count up: ".damaged", ".damaged.1", and so on to
    // ".damaged.5" for the sixth text.
    const std::string aside = path + ".damaged" + (copy == 0 ? "" : "." + std::to_string(copy));
    EXPECT_EQ(Contents(aside), damaged) << "each damaged file is kept under its own name: " << damaged.substr(0, 40);
    EXPECT_TRUE(log.Contains(said)) << log.Text();
    ++copy;
  }
  // The store works again, fresh.
  ASSERT_EQ(WriteStoreWord(kSoundKey, "channels", 32), S_OK);
  uint32_t channels = 0;
  EXPECT_TRUE(ReadStoreWord(kSoundKey, "channels", channels));
  EXPECT_EQ(channels, 32u);
  // The value stored at the start went aside with the damaged file, so the fresh store knows only
  // "channels".
  EXPECT_FALSE(ReadStoreWord(kSoundKey, "frequency", channels));
}

TEST_F(KeyValueStoreTest, TwoProcessesWritingAtOnceLoseNoValue) {
  constexpr int kValuesEach = 40;
  // Two copies of the game (or the game and the install helper) each store their own values.
  pid_t writers[2];
  for (int writer = 0; writer < 2; ++writer) {
    // The child hands back its count of failed writes, because a failed EXPECT in another process
    // would not reach this test's result.
    writers[writer] = childprocess::Start(
        [writer] {
          int failures = 0;
          for (int i = 0; i < kValuesEach; ++i) {
            // The names run from "w0-0" to "w1-39" without overlap, so a missing one is a lost
            // write and not an overwritten value.
            const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
            failures += WriteStoreWord(kSoundKey, name.c_str(), static_cast<uint32_t>(i)) != S_OK;
          }
          return failures;
        },
        120);
  }
  // Both writers must have ended before the values are counted.
  for (pid_t writer : writers) EXPECT_EQ(childprocess::Wait(writer), 0) << "every write reports success";
  int missing = 0;
  for (int writer = 0; writer < 2; ++writer) {
    for (int i = 0; i < kValuesEach; ++i) {
      const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
      // 9999 lies outside the stored 0 to 39, so a word left unfilled cannot pass for a stored
      // one.
      uint32_t value = 9999;
      missing += !ReadStoreWord(kSoundKey, name.c_str(), value) || value != static_cast<uint32_t>(i);
    }
  }
  EXPECT_EQ(missing, 0);
}

TEST_F(KeyValueStoreTest, OnlyTheNewestDamagedCopiesAreKept) {
  ASSERT_EQ(WriteStoreWord(kSoundKey, "frequency", 22050), S_OK);
  const std::string path = KeyValueStorePath();
  // A hundred copies set aside by earlier runs.
  std::ofstream(path + ".damaged") << "old";
  for (int copy = 1; copy < 100; ++copy) std::ofstream(path + ".damaged." + std::to_string(copy)) << "old";
  // Each round's text carries its number, so the surviving copies can be told apart. The write has
  // to set the damaged file aside and then succeed in a new store.
  for (int round = 0; round < 8; ++round) {
    std::ofstream(path, std::ios::trunc) << "damaged " << round << "\n";
    ASSERT_EQ(WriteStoreWord(kSoundKey, "channels", 32), S_OK) << "round " << round;
    uint32_t channels = 0;
    EXPECT_TRUE(ReadStoreWord(kSoundKey, "channels", channels));
  }
  // A multiset counts copies with equal text separately, so the size is the number of files.
  std::multiset<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/Velmarn")) {
    if (entry.path().filename().string().rfind("registry.txt.damaged", 0) == 0) copies.insert(Contents(entry.path()));
  }
  EXPECT_GE(copies.size(), 3u);
  EXPECT_LE(copies.size(), 10u);
  // With three or more copies left the loop starts at 8 - 3 = 5, so rounds 5, 6 and 7 must each be
  // there exactly once.
  for (int round = 8 - static_cast<int>(std::min<size_t>(copies.size(), 3)); round < 8; ++round)
    EXPECT_EQ(copies.count("damaged " + std::to_string(round) + "\n"), 1u) << "the newest copies stay";
  EXPECT_EQ(copies.count("old"), 0u) << "the oldest copies go";
}

// Opening a FIFO for reading normally waits for a writer, and reading /dev/zero never reaches an
// end, so the store has to look at what the path is before reading it.
TEST_F(KeyValueStoreTest, AStoreThatIsNoFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(CreateStoreKey(kSoundKey), S_OK);
  const std::string path = KeyValueStorePath();
  for (int kind = 0; kind < 2; ++kind) {
    std::filesystem::remove(path);
    if (kind == 0) {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", path);
    }
    // The calls run in a child process, so a hang or runaway memory use ends there and not in the
    // test program.
    const int code = childprocess::Run(
        [] {
          uint32_t value = 0;
          // Bit 1 marks a read that succeeded and bit 2 a write that did, so 0 means both were
          // refused and 3 that both went through.
          return (ReadStoreWord(kSoundKey, "frequency", value) ? 1 : 0) |
                 (WriteStoreWord(kSoundKey, "frequency", 1) == S_OK ? 2 : 0);
        },
        10);
    EXPECT_EQ(code, 0) << (kind == 0 ? "FIFO" : "link to /dev/zero") << " (-1: hung or ran out of memory)";
  }
}

}  // namespace
