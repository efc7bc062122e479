// Tests of the per-user key/value store: typed round trips, missing values, damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/os/KeyValueStore.h"
#include "tests/support/ProcessGuards.h"

namespace {

// Each test gets its own config folder so parallel runs never share a store file.
class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::string(TIDEFRONT_BINARY_DIR) + "/test-home/store-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    environment.Set("XDG_CONFIG_HOME", folder);
  }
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
  const Case words[] = {{"hardware", 0}, {"frequency", 44100}, {"buffer", 200}, {"channels", 0xFFFFFFFFu}};
  for (const Case& c : words) ASSERT_EQ(WriteStoreWord(kSoundKey, c.name, c.word), S_OK);
  ASSERT_EQ(WriteStoreText("Software\\Velmarn\\Tidefront", "OrderURL", awkward), S_OK);
  ASSERT_EQ(WriteStoreWord(kSoundKey, "buffer", 300), S_OK);
  const std::vector<uint8_t> record = {0, 1, 0xFF, '\n', '\t', 0x80, 0};
  ASSERT_EQ(WriteStoreBytes("Software\\Velmarn Graphics\\Config\\TDFT", "Config", record), S_OK);

  EXPECT_TRUE(StoreKeyExists(kSoundKey));
  EXPECT_TRUE(StoreKeyExists("software\\velmarn graphics\\FMOD"));
  for (const Case& c : words) {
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
  EXPECT_EQ(untouched, 5u);
  // No temporary file is left beside the store.
  const std::filesystem::directory_iterator entries(folder + "/Velmarn");
  EXPECT_EQ(std::distance(begin(entries), end(entries)), 1);
}

TEST_F(KeyValueStoreTest, KeysAndValuesAreDeleted) {
  ASSERT_EQ(CreateStoreKey(kSoundKey), S_OK);
  EXPECT_TRUE(StoreKeyExists(kSoundKey));
  uint32_t value = 0;
  EXPECT_FALSE(ReadStoreWord(kSoundKey, "frequency", value));
  WriteStoreWord(kSoundKey, "frequency", 22050);
  WriteStoreWord("Software\\Velmarn Graphics\\Config\\TDFT", "Config", 1);
  EXPECT_EQ(DeleteStoreValue(kSoundKey, "frequency"), S_OK);
  EXPECT_EQ(DeleteStoreValue(kSoundKey, "frequency"), S_FALSE);
  EXPECT_TRUE(StoreKeyExists(kSoundKey));
  EXPECT_EQ(DeleteStoreKey("Software\\Velmarn Graphics"), S_OK);
  EXPECT_FALSE(StoreKeyExists(kSoundKey));
  EXPECT_FALSE(StoreKeyExists("Software\\Velmarn Graphics\\Config\\TDFT"));
  EXPECT_EQ(WriteStoreWord("", "x", 1), E_INVALIDARG);
}

TEST_F(KeyValueStoreTest, DamagedFileIsRefusedKeptAsideAndDefaultsServe) {
  ASSERT_EQ(WriteStoreWord(kSoundKey, "frequency", 22050), S_OK);
  const std::string path = KeyValueStorePath();
  const std::string cases[] = {
      "not a store\n",
      "TidefrontStore 1\nD\tSoftware\\Velmarn Graphics\\fmod\tfrequency\t99999999999\n",
      "TidefrontStore 1\nT\tkey\tname\tbad escape \\q\n",
      "TidefrontStore 1\nX\tkey\n",
      "TidefrontStore 1\nB\tkey\tname\t0g\n",
  };
  int copy = 0;
  for (const std::string& damaged : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    uint32_t value = 44100;
    EXPECT_FALSE(ReadStoreWord(kSoundKey, "frequency", value)) << damaged;
    EXPECT_EQ(value, 44100u);
    const std::string aside = path + ".damaged" + (copy == 0 ? "" : "." + std::to_string(copy));
    EXPECT_EQ(Contents(aside), damaged) << "each damaged file is kept under its own name";
    ++copy;
  }
  // The store works again, fresh.
  ASSERT_EQ(WriteStoreWord(kSoundKey, "channels", 32), S_OK);
  uint32_t channels = 0;
  EXPECT_TRUE(ReadStoreWord(kSoundKey, "channels", channels));
  EXPECT_EQ(channels, 32u);
  EXPECT_FALSE(ReadStoreWord(kSoundKey, "frequency", channels));
}

}  // namespace
