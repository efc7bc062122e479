// The language file parser over good and damaged files, and the printf-form check of translations.
#include "game/services/TextTable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/GameTestSupport.h"

namespace {

// Reads the file text into a table that hands out translations.
void Read(TextTable& table, const std::string& file, const TextTable* reference = nullptr) {
  ASSERT_TRUE(table.ReadText(file.data(), static_cast<int32_t>(file.size()), reference));
  table.SetTranslating(true);
}

TEST(TextTableTest, ParserReadsGoodAndDamagedFiles) {
  struct Case {
    const char* name;
    std::string file;
    // Expected texts by number; null means the English text is used.
    std::vector<std::pair<int, const char*>> texts;
    bool logsSkippedLine;
  };
  const Case cases[] = {
      {"CRLF lines and a comment",
       "0010 Hallo\r\n/ a comment\r\n0042 Ready\r\n",
       {{10, "Hallo"}, {11, nullptr}, {42, "Ready"}},
       false},
      {"LF lines", "0001 one\n0002 two\n", {{1, "one"}, {2, "two"}}, false},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "0005 five\r\n",
       {{5, "five"}},
       false},
      {"empty lines between", "\r\n\r\n0003 three\r\n\r\n\r\n0004 four\r\n", {{3, "three"}, {4, "four"}}, false},
      {"later line replaces earlier", "0007 old\r\n0007 new\r\n", {{7, "new"}}, false},
      {"text starts five characters in", "42    x\r\n7 abcdef\r\n", {{42, " x"}, {7, "def"}}, false},
      {"last line without line end is kept (CRLF)", "0001 a\r\n0002 b", {{1, "a"}, {2, "b"}}, false},
      {"last line without line end is kept (LF)", "0001 a\n0002 b", {{1, "a"}, {2, "b"}}, false},
      {"highest number", "2199 last\r\n", {{2199, "last"}}, false},
      {"lone carriage return at the very end", "0001 a\r", {{1, "a"}}, false},
      {"lone carriage returns as line ends", "0001 a\r0002 b\r0003 c", {{1, "a"}, {2, "b"}, {3, "c"}}, false},
      {"a line feed inside a CR-ended line stays in its text",
       "0001 a\nb\r\n0002 c\r\n",
       {{1, "a\nb"}, {2, "c"}},
       false},
      {"number beyond the table is passed over", "2200 beyond\r\n0001 next\r\n", {{1, "next"}}, true},
      {"negative number is passed over", "-1 minus\r\n0002 next\r\n", {{2, "next"}}, true},
      {"huge number is passed over", "99999999999999999999 x\r\n0003 next\r\n", {{3, "next"}}, true},
      {"line without a number is skipped", "Hello world\r\n0004 next\r\n", {{0, nullptr}, {4, "next"}}, true},
      {"short line is skipped", "0001\r\n0002 b\r\n12\r\n", {{1, nullptr}, {2, "b"}, {12, nullptr}}, true},
      {"exactly five characters gives an empty text", "0009 \r\n", {{9, ""}}, false},
      {"empty file", "", {{0, nullptr}, {1, nullptr}}, false},
      {"only line ends", "\r\n\n\r", {{0, nullptr}}, false},
      {"comment without line end", "/ only a comment", {{0, nullptr}}, false},
      {"byte order mark alone", "\xEF\xBB\xBF", {{0, nullptr}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gametest::LogCapture log;
    TextTable table;
    Read(table, c.file);
    EXPECT_EQ(table.Count(), TextTable::kLines);
    for (const auto& [number, expected] : c.texts) {
      EXPECT_STREQ(table.GetText(number, "english"), expected != nullptr ? expected : "english") << number;
    }
    EXPECT_EQ(log.Contains("skipped"), c.logsSkippedLine);
  }
}

TEST(TextTableTest, EveryPrefixOfADamagedFileParsesSafely) {
  // Truncations land inside numbers, inside "\r\n" pairs and inside the mark; AddressSanitizer watches the reads.
  const std::string file =
      "\xEF\xBB\xBF"
      "0001 one\r\n/ c\r\n0002 two\r\n2200 x\r\n12\r\n0003 three";
  for (size_t length = 0; length <= file.size(); ++length) {
    TextTable table;
    gametest::LogCapture log;
    Read(table, file.substr(0, length));
    if (length >= 3 + 9) {
      EXPECT_STREQ(table.GetText(1, "e"), "one") << length;
    }
  }
}

TEST(TextTableTest, TheFirstLanguageAndAFreedTableGiveEnglish) {
  TextTable table;
  Read(table, "0010 Hallo\r\n");
  table.SetTranslating(false);
  EXPECT_STREQ(table.GetText(10, "Hello"), "Hello");
  table.SetTranslating(true);
  EXPECT_STREQ(table.GetText(10, "Hello"), "Hallo");
  EXPECT_STREQ(table.GetText(-1, "Hello"), "Hello");
  EXPECT_STREQ(table.GetText(TextTable::kLines, "Hello"), "Hello");
  table.FreeTextTable();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_STREQ(table.GetText(10, "Hello"), "Hello");
}

TEST(TextTableTest, ConversionSequencesDecideWhetherATranslationMayStandIn) {
  struct Case {
    const char* translation;
    const char* english;
    bool same;
  };
  const Case cases[] = {
      {"Gruppe %d gesetzt.", "Group %d set.", true},
      {"%-5d von %5.2f", "%d of %.1f", true},  // flags, widths and precisions may differ
      {"100%% fertig", "Done", true},
      {"Seite %d", "Page %s", false},
      {"%s und %d", "%d and %s", false},  // order matters
      {"Gruppe gesetzt.", "Group %d set.", false},
      {"Gruppe %d %d", "Group %d", false},
      {"%ld", "%d", false},         // the length modifier changes the argument
      {"%*d", "%d", false},         // a star takes an argument of its own
      {"%n", "%n", false},          // writing conversions never pass
      {"%1$s", "%s", false},        // positional arguments never pass
      {"50%", "Half", false},       // a stray percent is no valid format
      {"50 Prozent", "50%", true},  // English that is no format may be replaced by plain text
      {"50%", "50%", false},
      {"%u", "%x", true},  // both take an unsigned int
      {"%i", "%d", true},
      {"plain", nullptr, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameConversions(c.translation, c.english), c.same)
        << c.translation << " / " << (c.english ? c.english : "null");
  }
}

TEST(TextTableTest, ATranslationWithOtherConversionsGivesTheEnglishText) {
  gametest::LogCapture log;
  TextTable english;
  Read(english, "0047 Group %d set.\r\n0090 Page %d of %d\r\n0091 Credits %d\r\n");
  TextTable table;
  Read(table, "0047 Gruppe %s gesetzt.\r\n0090 Seite %d von %d\r\n0091 %n\r\n0092 Ohne Vorlage %d\r\n", &english);
  // Refused at load against the English line, and so also for a caller that passes another English text.
  EXPECT_EQ(table.GetEntry(47), nullptr);
  EXPECT_TRUE(log.Contains("Text 47 refused"));
  EXPECT_STREQ(table.GetText(47, "Group %d set."), "Group %d set.");
  EXPECT_STREQ(table.GetText(90, "Page %d of %d"), "Seite %d von %d");
  EXPECT_EQ(table.GetEntry(91), nullptr);
  // Without an English line the translation is checked against the caller's English text at each use.
  EXPECT_STREQ(table.GetText(92, "No template %d"), "Ohne Vorlage %d");
  EXPECT_STREQ(table.GetText(92, "No template %s"), "No template %s");

  // Without any reference only well-formed translations are kept.
  TextTable unchecked;
  Read(unchecked, "0001 %n\r\n0002 %d\r\n");
  EXPECT_EQ(unchecked.GetEntry(1), nullptr);
  EXPECT_STREQ(unchecked.GetEntry(2), "%d");
}

TEST(TextTableTest, LoadsThroughTheFileLayerAndKeepsItsOwnCopy) {
  gametest::ScratchFolder folder;
  gametest::WriteText(folder.Path(), "languages\\qrd de.txt", "0227 JA\r\n0229 NEIN\r\n");
  gametest::CurrentFolder current(folder.Path());
  gametest::LooseFiles loose;
  TextTable table;
  table.SetTranslating(true);
  ASSERT_TRUE(table.LoadTextTable("languages\\qrd de.txt", nullptr));
  // Another load reuses the shared load buffer; the table's texts must not live in it.
  TextTable other;
  EXPECT_FALSE(other.LoadTextTable("languages\\qrd xx.txt", nullptr));
  EXPECT_EQ(other.Count(), 0);
  EXPECT_STREQ(table.GetText(227, "YES"), "JA");
  EXPECT_STREQ(table.GetText(229, "NO"), "NEIN");

  // A language file that is there but no file says so, where a missing one says nothing here.
  std::filesystem::create_directories(folder.Path() / "languages" / "qrd fr.txt");
  const std::string fifo = (folder.Path() / "languages" / "qrd it.txt").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  gametest::LogCapture log;
  EXPECT_FALSE(other.LoadTextTable("languages\\qrd xx.txt", nullptr));
  EXPECT_FALSE(log.Contains("cannot be read")) << log.Text();
  for (const char* name : {"languages\\qrd fr.txt", "languages\\qrd it.txt"}) {
    log.Clear();
    EXPECT_FALSE(other.LoadTextTable(name, nullptr));
    // The log shows the name with slashes.
    std::string shown = name;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    EXPECT_TRUE(log.Contains("Text file " + shown + " cannot be read: ")) << log.Text();
    EXPECT_TRUE(log.Contains("not a regular file")) << log.Text();
  }
}

}  // namespace
