// Word-wrapped boxes: line breaks, long words, paragraphs, height stops, reveal counts and alignment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/Font.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {

// Every glyph of the block font is 4 pixels wide and 3 high, so a box of n cells is 4n pixels wide.
constexpr int kCell = 4;
constexpr int kRows = 3;

struct Laid {
  int lines;
  std::vector<std::string> drawn;
  size_t end;
  int widest;
};

Laid Lay(const char* text, int cells, int heightLines = -1, int flags = 0, int reveal = -1, int x = 0) {
  Font font;
  texttest::MakeMonospaceFont(font, kCell, kRows);
  Bitmap target;
  EXPECT_TRUE(target.Create(kCell * 64, kRows * 16));
  target.Fill(0);
  const char* end = nullptr;
  int widest = -1;
  Laid laid;
  laid.lines = font.DrawTextBox(&target, x, 0, cells < 0 ? -1 : cells * kCell,
                                heightLines < 0 ? -1 : heightLines * kRows, flags, text, &end, &widest, reveal);
  laid.drawn = texttest::ReadLines(target, kRows, kCell);
  laid.end = size_t(end - text);
  laid.widest = widest;
  return laid;
}

TEST(TextBoxTest, BreaksLinesAtBlanksAndCutsLongWords) {
  struct Case {
    const char* text;
    int cells;
    std::vector<std::string> drawn;
    int lines;
  } cases[] = {
      {"", 10, {}, 0},
      {"one", 10, {"one"}, 1},
      {"one\r\n", 10, {"one"}, 1},
      {"one two three", 7, {"one two", "three"}, 2},
      {"one two three", 6, {"one", "two", "three"}, 3},
      {"one two", 3, {"one", "two"}, 2},
      {"a\r\n\r\nb", 10, {"a", "", "b"}, 3},
      {"first para\r\nsecond one here", 10, {"first para", "second one", "here"}, 3},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}, 3},
      {"ab abcdefghij", 6, {"ab abc", "defghi", "j"}, 3},
      {"wide\r\nabcdefgh xy", 3, {"wid", "e", "abc", "def", "gh", "xy"}, 6},
      {"a  b", 10, {"a  b"}, 1},
      {"one two three", -1, {"one two three"}, 1},
      {"abcdefghij", -1, {"abcdefghij"}, 1},
  };
  for (const Case& c : cases) {
    const Laid laid = Lay(c.text, c.cells);
    EXPECT_EQ(laid.drawn, c.drawn) << c.text << " in " << c.cells;
    EXPECT_EQ(laid.lines, c.lines) << c.text << " in " << c.cells;
  }
}

TEST(TextBoxTest, AWordWiderThanTheBoxByItsFirstCharacterStillMovesOn) {
  // One pixel wide box: each character stands alone on its line, none is lost.
  Font font;
  texttest::MakeMonospaceFont(font, kCell, kRows);
  Bitmap target;
  ASSERT_TRUE(target.Create(64, 64));
  target.Fill(0);
  const char* end = nullptr;
  EXPECT_EQ(font.DrawTextBox(&target, 0, 0, 1, -1, 0, "abc", &end, nullptr, -1), 3);
  EXPECT_EQ(texttest::ReadLines(target, kRows, kCell), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_STREQ(end, "");
}

TEST(TextBoxTest, HeightStopsTheLayoutAndTellsWhereToGoOn) {
  struct Case {
    const char* text;
    int cells;
    int heightLines;
    std::vector<std::string> drawn;
    int lines;
    const char* rest;
  } cases[] = {
      // A wrapped line must end strictly above the box's bottom; the refused line is counted.
      {"aaa bbb ccc", 3, 2, {"aaa"}, 2, "bbb ccc"},
      // A line after "\r\n" may end exactly at the bottom.
      {"aa\r\nbb", 10, 2, {"aa", "bb"}, 2, ""},
      {"aa\r\nbb\r\ncc", 10, 2, {"aa", "bb"}, 2, "cc"},
      {"aa bb\r\ncc", 2, 3, {"aa", "bb", "cc"}, 3, ""},
      {"aa bb cc dd", 2, 3, {"aa", "bb"}, 3, "cc dd"},
      {"one two", 10, 1, {"one two"}, 1, ""},
  };
  for (const Case& c : cases) {
    const Laid laid = Lay(c.text, c.cells, c.heightLines);
    EXPECT_EQ(laid.drawn, c.drawn) << c.text;
    EXPECT_EQ(laid.lines, c.lines) << c.text;
    EXPECT_EQ(std::string(c.text + laid.end), c.rest) << c.text;
  }
  // A blank at the end of a paragraph does not shift where the next page starts.
  const char* paragraphs = "aa \r\nbb\r\ncc";
  const Laid trailing = Lay(paragraphs, 10, 2);
  EXPECT_EQ(std::string(paragraphs + trailing.end), "cc");
}

TEST(TextBoxTest, RevealShowsTheFirstBytesOnly) {
  struct Case {
    const char* text;
    int reveal;
    std::vector<std::string> drawn;
  } cases[] = {
      {"hello world", 4, {"hell"}},
      {"hello world", 5, {"hello"}},
      {"hello world", 7, {"hello w"}},
      {"hello world", 0, {}},
      {"ab\r\ncd", 5, {"ab", "c"}},  // the line break counts two
      {"ab\r\ncd", 4, {"ab"}},
      {"x \xC3\xA9"
       "a",
       3,
       {"x"}},  // half a character stays hidden
      {"x \xC3\xA9"
       "a",
       4,
       {"x \xE9"}},
  };
  for (const Case& c : cases) {
    const Laid laid = Lay(c.text, 20, -1, 0, c.reveal);
    EXPECT_EQ(laid.drawn, c.drawn) << c.text << " reveal " << c.reveal;
    EXPECT_EQ(laid.lines, Lay(c.text, 20).lines) << "the layout is the same whatever is revealed";
  }
}

TEST(TextBoxTest, FlagsAlignAndKeepLeadingBlanks) {
  // With flags 0 a paragraph's leading blanks are dropped; any flag keeps them.
  EXPECT_EQ(Lay("  ab", 20, -1, 0).drawn, (std::vector<std::string>{"ab"}));
  EXPECT_EQ(Lay("  ab", 20, -1, TextPrintf).drawn, (std::vector<std::string>{"  ab"}));
  // Centred about x, right-aligned against x, measured without drawing.
  EXPECT_EQ(Lay("ab\r\nabcd", 20, -1, TextCentre, -1, 40).drawn,
            (std::vector<std::string>{"         ab", "        abcd"}));
  EXPECT_EQ(Lay("ab", 20, -1, TextRight, -1, 40).drawn, (std::vector<std::string>{"        ab"}));
  const Laid measured = Lay("one two three", 7, -1, TextMeasureOnly);
  EXPECT_TRUE(measured.drawn.empty());
  EXPECT_EQ(measured.lines, 2);
  EXPECT_EQ(measured.widest, 7 * kCell);
  // A centred paragraph wider than the box makes the box left-aligned from x - width / 2 on.
  EXPECT_EQ(Lay("aaaa bbbb cc\r\ndd", 8, -1, TextCentre, -1, 40).drawn,
            (std::vector<std::string>{"      aaaa", "      bbbb cc", "      dd"}));
}

TEST(TextBoxTest, MeasureAndSplitHelpers) {
  Font font;
  texttest::MakeMonospaceFont(font, kCell, kRows);
  font.SetLeading(2);
  int widest = 0;
  EXPECT_EQ(font.MeasureTextBox("one two three", 7 * kCell, &widest), 2 * (kRows + 2));

  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", {}}, {"a", {"a"}}, {"a\r\n", {"a"}}, {"a\r\n\r\nb", {"a", "", "b"}}, {"\r\nb", {"", "b"}},
  };
  for (const Case& c : cases) {
    std::string copy = c.text;
    Array<char*> pieces;
    SplitTextInPlace(copy.data(), "\r\n", pieces);
    std::vector<std::string> got;
    for (char* piece : pieces) got.push_back(piece);
    EXPECT_EQ(got, c.pieces) << c.text;
  }
}

}  // namespace
