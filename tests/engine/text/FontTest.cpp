// Glyph-strip fonts: the glyph table, measuring, alignment, the drawing styles, glyph objects and the printf forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/Blend.h"
#include "engine/text/Font.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {

using texttest::InkBox;

constexpr uint32_t kKey = 0xFF00FF;

// Widths of a block strip: every code 4 wide except the ones given.
std::vector<int> Widths(std::initializer_list<std::pair<char, int>> overrides) {
  // One width for each code from 32 to 255, so 'a' (97) sits at index 65. The cast to uint8_t
  // comes first because char may be signed and codes above 127 would turn negative. Codes below 32
  // must not be passed: their index would wrap.
  std::vector<int> widths(224, 4);
  for (auto [code, width] : overrides) widths[size_t(uint8_t(code)) - 32] = width;
  return widths;
}

TEST(FontTest, TheMarkerRowGivesTheGlyphTable) {
  Font font;
  EXPECT_FALSE(font.BuildGlyphsFromStrip());
  Bitmap& strip = font.GetStrip();
  ASSERT_TRUE(strip.Create(14, 5));
  strip.Fill(kKey);
  // Row 0 holds the glyph table: each unbroken run of markers is one glyph. Columns 0 to 4 give
  // the space 5 columns and 7 to 13 give '!' 7, with codes counted up from 32. The other four rows
  // are the line height.
  for (int x : {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13}) strip.PutPixel(x, 0, texttest::kMarker);
  ASSERT_TRUE(font.BuildGlyphsFromStrip());
  EXPECT_EQ(font.GetGlyphCount(), 2);
  font.SetSpacing(3);
  EXPECT_EQ(font.GetCharAdvance(' '), 5 + 3);
  EXPECT_EQ(font.GetTextWidth("!"), 7 + 3);
  EXPECT_EQ(font.GetTextWidth("A"), 0);
  EXPECT_EQ(font.GetLineHeight(), 4);

  // Non-marker columns after the last run give one more glyph of advance 0.
  strip.PutPixel(13, 0, 0);
  // Column 13 no longer marks, so '!' shrinks to 6 columns and the column left over becomes the
  // glyph for '"'. That glyph exists, so it does get the spacing, unlike 'A', which lies past the
  // table.
  ASSERT_TRUE(font.BuildGlyphsFromStrip());
  EXPECT_EQ(font.GetGlyphCount(), 3);
  EXPECT_EQ(font.GetCharAdvance('"'), 0 + 3);

  Bitmap target;
  ASSERT_TRUE(target.Create(30, 10));
  target.Fill(0);
  EXPECT_EQ(font.DrawString(&target, 0, 0, 0, "A"), 0);
  EXPECT_EQ(target.CountPixelsNot(0), 0);
}

TEST(FontTest, MeasuresWithSpacingAndLeading) {
  Font font;
  texttest::MakeBlockStrip(font, Widths({{'a', 6}, {'b', 7}}), 9);
  font.SetSpacing(2);
  // Spacing follows each glyph, the last too: 6 + 2 + 7 + 2 = 17. The word width below is the same
  // because it stops at the space.
  EXPECT_EQ(font.GetTextWidth("ab"), 17);
  EXPECT_EQ(font.GetWordWidth("ab cd"), 17);
  EXPECT_EQ(font.GetTextWidth(nullptr), 0);
  EXPECT_EQ(font.GetLineHeight(), 9);
  font.SetLeading(-2);
  EXPECT_EQ(font.GetLineHeight(), 7);
  EXPECT_EQ(font.DrawString(nullptr, 0, 0, TextMeasureOnly, "ab"), 17);
  // The space width comes from the mean column count per code, not from the space glyph's own
  // advance.
  EXPECT_EQ(font.GetSpaceWidth(), font.GetStrip().width / 224 + 2);
}

TEST(FontTest, SpacingAndLeadingFromDataAreHeld) {
  // A language's Kerning1 of INT_MAX would overflow every advance; it is held to what a font can use.
  Font font;
  texttest::MakeBlockStrip(font, Widths({{'a', 6}, {'b', 7}}), 9);
  font.SetSpacing(2147483647);
  font.SetLeading(-2147483647 - 1);
  EXPECT_EQ(font.GetSpacing(), Font::kMaxSpacing);
  EXPECT_EQ(font.GetLeading(), -Font::kMaxSpacing);
  EXPECT_EQ(font.GetTextWidth("abab"), 6 + 7 + 6 + 7 + 4 * Font::kMaxSpacing);
  // Ten thousand glyphs at the largest spacing must still sum without overflow; the call only has
  // to finish, and its result is not compared.
  font.DrawString(nullptr, 0, 0, TextMeasureOnly, std::string(10000, 'a').c_str());
  font.SetSpacing(-2147483647 - 1);
  EXPECT_EQ(font.GetSpacing(), -Font::kMaxSpacing);
  EXPECT_LT(font.GetTextWidth("abab"), 0);
}

TEST(FontTest, AlignmentShiftsTheLine) {
  struct Case {
    int flags;
    int left;
  } cases[] = {
      {0, 50},
      {TextCentre, 50 - 12},
      {TextRight, 50 - 25},
      {TextCentre | TextRight, 50 - 37},
  };
  // The given x is the line's left edge by default, its middle with TextCentre (25 / 2 = 12) and
  // its right end with TextRight. The two flags do not exclude each other: their shifts add up to
  // 37. The returned width stays 25 in each case.
  for (const Case& c : cases) {
    Font font;
    texttest::MakeMonospaceFont(font, 4, 3);
    font.SetSpacing(1);  // "xxxxx" is 5 x (4 + 1) = 25 wide
    Bitmap target;
    ASSERT_TRUE(target.Create(100, 5));
    target.Fill(0);
    EXPECT_EQ(font.DrawString(&target, 50, 0, c.flags, "xxxxx"), 25);
    EXPECT_EQ(InkBox(target, 0).left, c.left) << c.flags;
  }
}

TEST(FontTest, Utf8TextDrawsThroughTheStripCodePage) {
  Font font;
  texttest::MakeMonospaceFont(font, 4, 3);
  font.SetSpacing(1);
  EXPECT_EQ(font.GetTextWidth("\xC3\xA9"), font.GetCharAdvance(0xE9));      // é
  EXPECT_EQ(font.GetTextWidth("\xE2\x82\xAC"), font.GetCharAdvance(0x80));  // €
  EXPECT_EQ(font.GetTextWidth("\xE4\xB8\xAD"), 0);                          // not in the page: skipped
  Bitmap target;
  ASSERT_TRUE(target.Create(40, 3));
  target.Fill(0);
  EXPECT_EQ(font.DrawString(&target, 0, 0, 0, "\xC3\xA9\xE4\xB8\xAD\xE2\x82\xAC"), 10);
  // Glyphs of this font are painted in a colour whose low byte is their code, so a pixel tells
  // which glyph was drawn. The Euro sign starts at column 5, directly after the first glyph's 4 +
  // 1, because the skipped character takes no room.
  EXPECT_EQ(target.GetPixel(0, 0), 0x0100E9u);
  EXPECT_EQ(target.GetPixel(5, 0), 0x010080u);
  EXPECT_EQ(target.GetPixel(10, 0), 0u);
}

// The two strips the glyph-strip maker built for the default data.
class ToolStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target.Create(200, 60);
    target.Fill(0x000040);
  }
  Bitmap target;
};

TEST_F(ToolStripTest, ColorizedStripMeasuresAndDrawsInItsColour) {
  Font font;
  texttest::LoadToolStrip(font, "fonts/sans12.bmp");
  EXPECT_EQ(font.GetGlyphCount(), 224);
  EXPECT_GT(font.GetCharAdvance('W'), font.GetCharAdvance('i'));
  EXPECT_GT(font.GetCharAdvance(' '), 0);
  EXPECT_GT(font.GetCharAdvance(0xE9), 0);
  int sum = 0;
  for (char c : std::string("Hello")) sum += font.GetCharAdvance(uint8_t(c));
  EXPECT_EQ(font.GetTextWidth("Hello"), sum);
  font.SetSpacing(2);
  EXPECT_EQ(font.GetTextWidth("Hello"), sum + 5 * 2);
  font.SetSpacing(0);

  FontAppearance look;
  look.style = FontStyleColorized;
  look.colour = 0x00FF00;
  font.SetAppearance(look);
  const int width = font.DrawString(&target, 10, 5, 0, "Hello");
  EXPECT_EQ(width, sum);
  const texttest::Box ink = InkBox(target, 0x000040);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + width);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + font.GetLineHeight());
  EXPECT_GT(ink.bottom - ink.top, font.GetLineHeight() / 2);
  // Coverage blends the colour over the target: no red ever appears, full coverage is the colour.
  bool solid = false;
  for (int y = 0; y < target.height; ++y)
    for (int x = 0; x < target.width; ++x) {
      const uint32_t pixel = target.GetPixel(x, y);
      EXPECT_EQ(pixel & 0xFF0000, 0u);
      solid = solid || pixel == StandardBlend(0x00FF00, 0x000040, 255);
    }
  EXPECT_TRUE(solid);
}

TEST_F(ToolStripTest, ShadowFollowsTheOffsetsAndTheOutlineFlag) {
  Font font;
  texttest::LoadToolStrip(font, "fonts/sansbold20.bmp");
  FontAppearance look;
  look.style = FontStyleColorized;
  look.colour = 0x00FF00;
  look.shadow = true;
  look.shadowX = 2;
  look.shadowY = 3;
  look.shadowColour = 0xFF0000;
  font.SetAppearance(look);

  struct Case {
    int flags;
    int dx, dy;  // where the shadow's box lies against the glyph's
  } cases[] = {{0, 2, 3}, {TextOutline, -2, -3}};
  for (const Case& c : cases) {
    Font plain;
    texttest::LoadToolStrip(plain, "fonts/sansbold20.bmp");
    FontAppearance noShadow = look;
    noShadow.shadow = false;
    plain.SetAppearance(noShadow);
    Bitmap glyphOnly;
    ASSERT_TRUE(glyphOnly.Create(200, 60));
    glyphOnly.Fill(0);
    plain.DrawString(&glyphOnly, 20, 10, c.flags, "Tide");
    const texttest::Box glyphBox = InkBox(glyphOnly, 0);

    target.Fill(0);
    font.DrawString(&target, 20, 10, c.flags, "Tide");
    Bitmap redOnly;
    ASSERT_TRUE(redOnly.Create(200, 60));
    // The text is green and the shadow red, so keeping the red channel alone separates the shadow
    // from the glyphs drawn with it.
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x) redOnly.PutPixel(x, y, target.GetPixel(x, y) & 0xFF0000);
    const texttest::Box shadowBox = InkBox(redOnly, 0);
    // An outline throws the shadow to both sides, so its box grows by 2 and 3 in each direction.
    // Without it the shadow's left and top edges can lie under the glyphs, so just the right and
    // bottom edges are compared.
    if (c.flags & TextOutline) {
      EXPECT_EQ(shadowBox.left, glyphBox.left - 2);
      EXPECT_EQ(shadowBox.top, glyphBox.top - 3);
    }
    EXPECT_EQ(shadowBox.right, glyphBox.right + 2) << c.flags;
    EXPECT_EQ(shadowBox.bottom, glyphBox.bottom + 3) << c.flags;
  }
}

TEST_F(ToolStripTest, KeyedStripDrawsItsOwnColoursAndGlyphObjectsDrawTheSame) {
  Font font;
  texttest::LoadToolStrip(font, "fonts/white14.bmp");
  const char* text = "Ore 42\xC3\xA9";
  const int width = font.DrawString(&target, 3, 4, 0, text);
  EXPECT_EQ(width, font.GetTextWidth(text));
  EXPECT_EQ(target.CountPixelsNot(kKey), target.width * target.height) << "the key colour never reaches the target";
  // The strip's light fill and dark rim arrive as they are.
  int light = 0, rim = 0;
  for (int y = 0; y < target.height; ++y)
    for (int x = 0; x < target.width; ++x) {
      const uint32_t pixel = target.GetPixel(x, y);
      light += (pixel & 0xC0C0C0) == 0xC0C0C0;
      rim += pixel == 0x101010;
    }
  EXPECT_GT(light, 20);
  EXPECT_GT(rim, 20);
  const texttest::Box ink = InkBox(target, 0x000040);
  EXPECT_GE(ink.left, 3);
  EXPECT_LE(ink.right, 3 + width);

  // The image drawn straight from the strip is the reference: each kind of glyph object has to
  // give the same width and the same pixels.
  for (int kind : {GlyphKindMasked, GlyphKindRunList, GlyphKindBitmap}) {
    Font objects;
    texttest::LoadToolStrip(objects, "fonts/white14.bmp");
    ASSERT_TRUE(objects.CreateGlyphs(kind)) << kind;
    Bitmap again;
    ASSERT_TRUE(again.Create(200, 60));
    again.Fill(0x000040);
    EXPECT_EQ(objects.DrawString(&again, 3, 4, 0, text), width);
    EXPECT_TRUE(again.Equals(target)) << "glyph kind " << kind;
  }
  Font objects;
  EXPECT_FALSE(objects.CreateGlyphs(GlyphKindNone));
  EXPECT_FALSE(objects.CreateGlyphs(7));
}

TEST(FontTest, TexturedAndPlainStyles) {
  Font font;
  texttest::MakeMonospaceFont(font, 4, 3);
  font.SetSpacing(2);
  Bitmap target;
  ASSERT_TRUE(target.Create(20, 4));

  // Textured: the fill shows through the glyph (white copies it), and only a fill of the strip's size.
  Bitmap& strip = font.GetStrip();
  // Each code takes 4 columns and one gap column, so 'a' starts at 65 * 5 = 325. Painting starts
  // in row 1 because row 0 holds the markers the table is built from.
  const int column = ('a' - 32) * 5;
  for (int y = 1; y < strip.height; ++y)
    for (int x = column; x < column + 4; ++x) strip.PutPixel(x, y, 0xFFFFFF);
  Bitmap fill;
  ASSERT_TRUE(fill.Create(strip.width, strip.height));
  fill.Fill(0x3366CC);
  FontAppearance look;
  look.style = FontStyleTextured;
  look.fill = &fill;
  font.SetAppearance(look);
  target.Fill(0);
  font.DrawString(&target, 2, 0, 0, "ab");
  EXPECT_EQ(target.GetPixel(2, 0), 0x3366CCu);
  EXPECT_EQ(target.GetPixel(5, 2), 0x3366CCu);
  EXPECT_EQ(target.CountPixelsNot(0), 4 * 3) << "b's glyph carries no green coverage, so nothing of it shows";
  // Large enough for one glyph but not the strip's size, so nothing is drawn.
  Bitmap small;
  ASSERT_TRUE(small.Create(4, 3));
  look.fill = &small;
  font.SetAppearance(look);
  target.Fill(0);
  font.DrawString(&target, 0, 0, 0, "a");
  EXPECT_EQ(target.CountPixelsNot(0), 0);

  // Plain with shadow: the spacing gap after each glyph is filled over the line height.
  look = FontAppearance();
  look.style = FontStylePlain;
  look.shadow = true;
  look.shadowColour = 0xAA0000;
  font.SetAppearance(look);
  target.Fill(0);
  // Each glyph advances 4 + 2 columns, 12 in all. From x = 1 that puts glyphs at 1 to 4 and 7 to
  // 10 and shadow colour at 5 to 6 and 11 to 12, the gap after the last glyph included.
  EXPECT_EQ(font.DrawString(&target, 1, 0, 0, "ab"), 12);
  std::string row;
  for (int x = 0; x < 14; ++x) {
    const uint32_t pixel = target.GetPixel(x, 2);
    row += pixel == 0 ? '.' : pixel == 0xAA0000 ? 's' : 'g';
  }
  EXPECT_EQ(row, ".ggggssggggss.");
  EXPECT_EQ(target.GetPixel(5, 3), 0u) << "the gap stops at the glyph height";
}

TEST(FontTest, PrintfFormsAreBoundedAndRefuseLongFormats) {
  Font font;
  // Glyphs one pixel wide make the returned width the number of characters drawn.
  texttest::MakeMonospaceFont(font, 1, 1);
  Bitmap target;
  ASSERT_TRUE(target.Create(4000, 4000));
  font.SetTarget(&target);

  EXPECT_EQ(font.Printf(0, 0, 0, "%d-%s", 42, "ab"), 5);
  EXPECT_EQ(font.PrintfTo(&target, 0, 0, 0, "%s", "xyz"), 3);
  // A format of 1,024 characters is refused outright, while a result of that size would only be
  // cut.
  const std::string longFormat(1024, 'f');
  EXPECT_EQ(font.Printf(0, 0, 0, longFormat.c_str(), 0), 0);
  EXPECT_EQ(font.PrintfBox(0, 0, 100, -1, longFormat.c_str(), 0), 0);
  EXPECT_EQ(font.Printf(0, 0, 0, nullptr), 0);
  EXPECT_EQ(font.PrintfBoxTo(&target, 0, 0, 100, -1, 0, nullptr), 0);

  // A result beyond the buffer is cut: 1023 bytes for lines, and never in the middle of a character.
  const std::string huge(5000, 'w');
  EXPECT_EQ(font.Printf(0, 0, 0, "%s", huge.c_str()), 1023);
  std::string accents;
  // Each é is two bytes, so 1,023 bytes hold 511 of them and one stray byte, which is dropped.
  for (int i = 0; i < 600; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(font.Printf(0, 0, 0, "%s", accents.c_str()), 511);

  // A box gets its format's length plus 1024 bytes: "%s" leaves room for 1025 characters.
  EXPECT_EQ(font.PrintfBoxTo(&target, 0, 0, 1000, -1, 0, "%s", huge.c_str()), 2);
  EXPECT_EQ(font.PrintfBoxTo(&target, 0, 0, 1025, -1, 0, "%s", huge.c_str()), 1);
  // PrintfBox uses the shorter limit: the same text fits one line of 1,023, so it was cut to at
  // most that.
  EXPECT_EQ(font.PrintfBox(0, 0, 1023, -1, "%s", huge.c_str()), 1);

  // An unready font draws nothing.
  Font unready;
  // A target is set, so the zeros below come from the missing strip alone.
  unready.SetTarget(&target);
  EXPECT_EQ(unready.Printf(0, 0, 0, "%s", "x"), 0);
  EXPECT_EQ(unready.DrawText(0, 0, 0, "x"), 0);
  EXPECT_EQ(unready.DrawTextBox(&target, 0, 0, 10, 10, 0, "x", nullptr, nullptr, -1), 0);
}

}  // namespace
