// Key/value texts, blocks, line helpers, initials and the whole-file helpers.
#include "engine/platform/TextFileHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/engine/files/FileTestSupport.h"

namespace {

// Checks helpers that read and edit zero-terminated texts, along with those that move whole files.
// The parts build on one another: FindBlock ends a block's body with a terminator, so the key
// readers can then search that body alone. Result numbers differ between helpers, as do the rules
// for counting the terminator in a size, so the tables pin down each one separately.
TEST(TextFileHelpersTest, ReadKeyValueFindsWholeKeysFollowedByBlanks) {
  struct Case {
    const char* text;
    const char* key;
    int32_t size;
    int32_t result;
    const char* value;
  };
  // A key must be a whole word, so speedy, maxspeed and speed12 do not match speed. A key without
  // a value gives 0, a missing key -1. The size includes the terminator: Ironclad has 8 characters
  // and fits in 9, while 8 gives -2.
  const Case cases[] = {
      {"speedy 3\r\nspeed  12  \r\n", "speed", 256, 2, "12"},
      {"maxspeed 30\nspeed 7\n", "speed", 256, 1, "7"},
      {"maxspeed 30\n", "speed", 256, -1, ""},
      {"name\tRed Wolf Clan\t \nhp 5", "name", 256, 13, "Red Wolf Clan"},
      {"a 1\nhp 5", "hp", 256, 1, "5"},
      {"hp 5\r\nmp 6", "hp", 256, 1, "5"},
      {"title   ", "title", 256, 0, ""},
      {"speed12 4", "speed", 256, -1, ""},
      {"name Ironclad", "name", 9, 8, "Ironclad"},
      {"name Ironclad", "name", 8, -2, ""},
      {"", "name", 256, -1, ""},
      {"name x", "", 256, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.key);
    char buffer[256];
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(ReadKeyValue(c.text, c.key, buffer, c.size), c.result);
    // A failure leaves the buffer as it was, so callers can fill in a default beforehand.
    EXPECT_STREQ(buffer, c.result >= 0 ? c.value : "untouched");
  }
}

TEST(TextFileHelpersTest, NumbersAndTextsFromKeys) {
  const char* text = "hp 25\nrate -0.5 \nname Red Wolf\nbad zz\nhuge 99999999999\n";
  struct IntCase {
    const char* key;
    int32_t result;
    int32_t value;
  };
  // A value that is no number and one beyond the 32-bit range both give -3 and leave the variable
  // alone; 99999999999 is above 2147483647.
  const IntCase ints[] = {{"hp", 1, 25}, {"bad", -3, -1}, {"huge", -3, -1}, {"missing", -1, -1}};
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.key);
    int32_t value = -1;
    EXPECT_EQ(ReadKeyInt(text, c.key, value), c.result);
    EXPECT_EQ(value, c.value);
  }
  float rate = 0.0f;
  EXPECT_EQ(ReadKeyFloat(text, "rate", rate), 1);
  EXPECT_FLOAT_EQ(rate, -0.5f);
  EXPECT_EQ(ReadKeyFloat(text, "bad", rate), -3);

  String name("stale");
  EXPECT_EQ(ReadKeyString(text, "name", name), 8);
  EXPECT_TRUE(name == "Red Wolf");
  // Unlike the number readers, ReadKeyString empties its output on failure.
  EXPECT_EQ(ReadKeyString(text, "missing", name), -1);
  EXPECT_TRUE(name.IsEmpty());
  const std::string longValue = "v " + std::string(300, 'x');
  EXPECT_EQ(ReadKeyString(longValue.c_str(), "v", name), -2);
  EXPECT_TRUE(name.IsEmpty());

  int32_t parsed = 0;
  // Returns 1 or 0 instead of a length, skips leading blanks and ignores what follows the digits.
  EXPECT_EQ(ParseInt("  42 units", parsed), 1);
  EXPECT_EQ(parsed, 42);
  EXPECT_EQ(ParseInt("units", parsed), 0);
  EXPECT_EQ(parsed, 42);
}

TEST(TextFileHelpersTest, FindBlockCutsTheBodyAtItsClosingBrace) {
  struct Case {
    const char* text;
    const char* name;
    int32_t result;
    const char* body;
  };
  // An end without an opening brace counts as not found, -1; an opened block that is never closed
  // gives -2.
  const Case cases[] = {
      {"unit { hp 5 }", "unit", 0, " hp 5 "}, {"weapon{}\nunit\n{\nhp 5\n}\ntail", "unit", 0, "\nhp 5\n"},
      {"unit { hp 5 ", "unit", -2, nullptr},  {"unit hp 5 }", "unit", -1, nullptr},
      {"{ hp 5 }", "unit", -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // FindBlock writes into the text, putting a terminator over the closing brace, so it needs a
    // writable copy.
    std::string text = c.text;
    char* start = nullptr;
    char* end = nullptr;
    EXPECT_EQ(FindBlock(text.data(), c.name, &start, &end), c.result);
    if (c.result != 0) continue;
    EXPECT_EQ(std::string(start, end), c.body);
    EXPECT_STREQ(start, c.body);
    EXPECT_EQ(*end, '\0');
    // Keys inside the body are read from the body alone.
    int32_t hp = 0;
    EXPECT_EQ(ReadKeyInt(start, "hp", hp), 1);
    EXPECT_EQ(hp, 5);
  }
  char closing = 0;
  EXPECT_EQ(BlockEndChar(closing), 0);
  EXPECT_EQ(closing, '}');
}

TEST(TextFileHelpersTest, LineAndCharacterHelpers) {
  // Here the size leaves out the terminator: with a size of 5, alpha takes all 6 bytes.
  char buffer[6];
  EXPECT_EQ(ReadLine("alpha\r\nbeta", buffer, 5), 5);
  EXPECT_STREQ(buffer, "alpha");
  EXPECT_EQ(ReadLine("alphabet", buffer, 5), -1);
  EXPECT_EQ(ReadLine("", buffer, 5), 0);

  const char* text = "key \t value\r\n\r\nnext";
  EXPECT_STREQ(FindKey(text, "key"), " \t value\r\n\r\nnext");
  EXPECT_EQ(FindKey(text, "none"), nullptr);
  const char* cursor = FindKey(text, "key");
  SkipBlanks(cursor);
  EXPECT_EQ(*cursor, 'v');
  // Passes the empty line as well and returns the character it stops at, which is zero at the end
  // of the text.
  EXPECT_EQ(SkipToNextLine(cursor), 'n');
  EXPECT_STREQ(cursor, "next");
  EXPECT_EQ(SkipToNextLine(cursor), '\0');

  char trimmed[] = "  \t";
  TrimTrailingBlanks(trimmed);
  EXPECT_STREQ(trimmed, "");
  char replaced[] = "a_b_c";
  EXPECT_EQ(ReplaceCharInText(replaced, '_', ' '), 2);
  EXPECT_STREQ(replaced, "a b c");
  EXPECT_EQ(ReplaceCharInText(nullptr, '_', ' '), 0);
}

TEST(TextFileHelpersTest, MakeInitialsStaysInsideItsBuffer) {
  struct Case {
    const char* source;
    int32_t size;
    const char* initials;
  };
  // The size counts the terminator, so 3 leaves room for two initials. A run of blanks is one gap,
  // but the first character is taken even when it is a blank.
  const Case cases[] = {
      {"Red  Wolf\tClan", 16, "RWC"}, {" leading blank", 16, " lb"}, {"Red Wolf Clan", 3, "RW"},
      {"Red Wolf Clan", 1, ""},       {"", 16, "untouched"},         {nullptr, 16, "untouched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[16];
    std::strcpy(buffer, "untouched");
    char guard = '#';
    // The text and its terminator fill the first 10 bytes; the other 6 are marked to reveal writes
    // past the initials.
    std::memset(buffer + 10, '#', 6);
    MakeInitials(c.source, buffer, c.size);
    EXPECT_STREQ(buffer, c.initials);
    EXPECT_EQ(buffer[15], guard);
  }
}

TEST(TextFileHelpersTest, WholeFilesRoundTripAndReportFailures) {
  filetest::ScratchFolder folder;
  const std::string path = folder / "units.txt";
  const char content[] = "hp 5\nname Ironclad\n";
  ASSERT_EQ(WriteWholeFile(content, sizeof(content) - 1, path.c_str()), 0);
  EXPECT_EQ(GetFileSizeByName(path.c_str()), static_cast<int64_t>(sizeof(content) - 1));

  char* text = nullptr;
  ASSERT_EQ(ReadWholeFile(path.c_str(), &text), static_cast<int64_t>(sizeof(content) - 1));
  EXPECT_STREQ(text, content);
  delete[] text;

  // Has no room for a terminator, so success shows that ReadFileIntoBuffer adds none, while
  // ReadWholeFile does.
  char exact[sizeof(content) - 1];
  EXPECT_EQ(ReadFileIntoBuffer(path.c_str(), exact, sizeof(exact)), static_cast<int64_t>(sizeof(exact)));
  char tooSmall[4];
  EXPECT_EQ(ReadFileIntoBuffer(path.c_str(), tooSmall, sizeof(tooSmall)), -1);

  const std::string missing = folder / "missing.txt";
  EXPECT_EQ(GetFileSizeByName(missing.c_str()), -1);
  EXPECT_EQ(ReadWholeFile(missing.c_str(), &text), -1);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(GetFileSizeByName(folder.Path().c_str()), -1);
  // WriteWholeFile does not create missing folders.
  const std::string inMissingFolder = folder / "none/units.txt";
  EXPECT_EQ(WriteWholeFile(content, 4, inMissingFolder.c_str()), -1);
  EXPECT_EQ(GetFileSizeByName(path.c_str()), static_cast<int64_t>(sizeof(content) - 1));
}

}  // namespace
