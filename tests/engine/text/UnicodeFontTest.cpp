// Unicode font files: glyph records round-trip through the writer and the maker, damaged files are refused, glyphs
// draw.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/Blend.h"
#include "engine/text/Font.h"
#include "engine/text/UnicodeFontFile.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {

using filetest::ScratchFolder;

// DecodeUnicodeGlyph gives this colour to a set bit and the key to a clear one.
constexpr uint32_t kInk = 0xFFFFFF;
constexpr uint32_t kKey = 0xFF00FF;

// A small file: 'A' is the 3 x 2 record {3, 2, 4, 1, 0x2D}; maxWidth 8 and maxHeight 10.
std::vector<uint8_t> SmallFontBytes() {
  UnicodeFontWriter writer;
  EXPECT_TRUE(writer.Begin("Test Face", 16, 8, 10));
  // Bits are read lowest first and rows follow each other without padding. 0x2D is 101101 in
  // binary, so both rows of three come out as ink, key, ink.
  const uint8_t bits[] = {0x2D};
  EXPECT_TRUE(writer.AddGlyph('A', 3, 2, 4, 1, bits));
  // A 0 x 0 glyph has no bits to read; the blank contributes only its advance of 5.
  const uint8_t blank[] = {0};
  EXPECT_TRUE(writer.AddGlyph(' ', 0, 0, 5, 0, blank));
  return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
}

// Stores the value low byte first, overwriting four existing bytes, so offset + 4 must not pass
// the end. The cast to unsigned gives negative values their two's complement bytes: -1 becomes
// four bytes of 0xFF.
void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(uint32_t(value) >> (8 * i));
}

// The table holds one 4-byte entry per code point, so the entry of 'A' (65) lies 260 bytes into
// it. The value is the record's byte offset from the start of the file. The memcpy avoids any
// alignment demand but reads in the machine's own byte order.
int32_t TableEntry(const std::vector<uint8_t>& bytes, int codePoint) {
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + kUnicodeFontTableOffset + 4 * size_t(codePoint), 4);
  return value;
}

// Calls that leave out the name share one path in the folder, so a test that needs two files side
// by side must name them.
std::string WriteFont(const ScratchFolder& folder, const std::vector<uint8_t>& bytes, const char* name = "f.dat") {
  const std::string path = folder / name;
  EXPECT_EQ(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()), 0);
  return path;
}

// Copies the picture as one flat run, row after row, so element y * width + x is pixel (x, y).
std::vector<uint32_t> Pixels(const Bitmap& picture) {
  return std::vector<uint32_t>(picture.pixels, picture.pixels + size_t(picture.width) * picture.height);
}

TEST(UnicodeFontTest, MapsAndDecodesAGlyphRecord) {
  ScratchFolder folder;
  Font font;
  EXPECT_FALSE(font.UnmapUnicodeFont());
  // The temporary path string lives until the end of the full expression, so its c_str() stays
  // valid during the call.
  ASSERT_TRUE(font.MapUnicodeFont(WriteFont(folder, SmallFontBytes()).c_str()));
  EXPECT_TRUE(font.IsUnicodeMapped());
  EXPECT_EQ(font.GetFirstChar(), 0);
  EXPECT_EQ(font.GetSpacing(), 2);
  EXPECT_EQ(font.GetGlyphCount(), 65536);
  EXPECT_EQ(font.GetLineHeight(), 10);
  // The record's advance of 4 plus the spacing of 2. The blank likewise takes 5 + 2 = 7 in the
  // width below.
  EXPECT_EQ(font.GetCharAdvance('A'), 6);
  EXPECT_EQ(font.GetCharAdvance('B'), 2);  // no glyph: advance 0 plus the spacing
  EXPECT_EQ(font.GetTextWidth("A A"), 6 + 7 + 6);

  Bitmap picture;
  int yOffset = -1;
  ASSERT_TRUE(font.DecodeUnicodeGlyph('A', picture, yOffset));
  EXPECT_EQ(yOffset, 1);
  ASSERT_EQ(picture.width, 3);
  ASSERT_EQ(picture.height, 2);
  EXPECT_EQ(Pixels(picture), (std::vector<uint32_t>{kInk, kKey, kInk, kInk, kKey, kInk}));
  // A code point without a record decodes to a white box of half the widest advance by the cell height.
  ASSERT_TRUE(font.DecodeUnicodeGlyph('B', picture, yOffset));
  EXPECT_EQ(picture.width, 4);
  EXPECT_EQ(picture.height, 10);
  EXPECT_EQ(picture.CountPixelsNot(kInk), 0);
  // 65535 is the last code point the table can hold, so this is the first one refused.
  EXPECT_FALSE(font.DecodeUnicodeGlyph(65536, picture, yOffset));

  // Drawn one row below the line's top plus the leading, in the colorized style's colour.
  Bitmap target;
  ASSERT_TRUE(target.Create(40, 30));
  target.Fill(0);
  font.SetLeading(3);
  FontAppearance look;
  look.style = FontStyleColorized;
  look.colour = 0x123456;
  font.SetAppearance(look);
  // The y of 16 plus the leading of 3 plus the glyph's own offset of 1 puts its top row at 20. The
  // result is the advance with spacing, 6, not the 3 columns of ink.
  EXPECT_EQ(font.DrawString(&target, 10, 20 - 4, 0, "A"), 6);
  // Full coverage is the standard blend at 255 over the black target.
  const uint32_t ink = StandardBlend(0x123456, 0, 255);
  const uint32_t expected[2][3] = {{ink, 0, ink}, {ink, 0, ink}};
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(target.GetPixel(10 + column, 20 + row), expected[row][column]) << column << "," << row;
  EXPECT_EQ(target.CountPixelsNot(0), 4);

  // A single malformed byte hides the whole line.
  target.Fill(0);
  // 0xFF never occurs in UTF-8, and the next text ends inside a three-byte sequence. Both return
  // 0, even though 'A' has a glyph; the strip fonts' reader instead falls back byte by byte.
  EXPECT_EQ(font.DrawString(&target, 0, 0, 0, "a\xFF"), 0);
  EXPECT_EQ(font.DrawString(&target, 0, 0, 0, "A\xE2\x82"), 0);
  EXPECT_EQ(target.CountPixelsNot(0), 0);

  // The first unmapping succeeds and a second has nothing left to release. Drawing afterwards
  // yields width 0.
  EXPECT_TRUE(font.UnmapUnicodeFont());
  EXPECT_FALSE(font.IsUnicodeMapped());
  EXPECT_FALSE(font.UnmapUnicodeFont());
  EXPECT_EQ(font.DrawString(&target, 0, 0, 0, "A"), 0);
}

TEST(UnicodeFontTest, WrittenGlyphsRoundTripMetricsAndBits) {
  struct Written {
    int codePoint, width, height, advance, yOffset;
    std::vector<uint8_t> bits;
  };
  // The fixed seed makes mt19937 give the same numbers on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<Written> glyphs;
  // The code points are deliberately not in ascending order, so records are added in another order
  // than their table entries.
  for (int codePoint : {0x20AC, 0x4E2D, 0x0416, 0xFFFD, 0x00E9, 0x0001}) {
    // Braced initialisers are evaluated left to right, which fixes which random number goes to
    // which field. Width is 1 to 40 and height 1 to 30, never 0 and within the 60 x 40 passed to
    // Begin; the advance covers the whole range of a byte.
    Written glyph{codePoint,           int(random() % 40) + 1, int(random() % 30) + 1,
                  int(random() % 256), int(random() % 20),     {}};
    // The size is rounded up to whole bytes for the glyph as a whole, not per row: a 3 x 3 glyph
    // has 9 bits and takes 2 bytes. Bits left over in the last byte are random too, and the
    // comparison below does not look at them.
    glyph.bits.resize(size_t(BitsToBytes(glyph.width * glyph.height)));
    for (uint8_t& byte : glyph.bits) byte = uint8_t(random());
    glyphs.push_back(glyph);
  }
  UnicodeFontWriter writer;
  ASSERT_TRUE(writer.Begin("Round Trip", 20, 60, 40));
  for (const Written& glyph : glyphs)
    ASSERT_TRUE(
        writer.AddGlyph(glyph.codePoint, glyph.width, glyph.height, glyph.advance, glyph.yOffset, glyph.bits.data()));
  ScratchFolder folder;
  Font font;
  ASSERT_TRUE(font.MapUnicodeFont(
      WriteFont(folder, std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size())).c_str()));
  for (const Written& glyph : glyphs) {
    Bitmap picture;
    int yOffset = -1;
    ASSERT_TRUE(font.DecodeUnicodeGlyph(glyph.codePoint, picture, yOffset));
    EXPECT_EQ(picture.width, glyph.width);
    EXPECT_EQ(picture.height, glyph.height);
    EXPECT_EQ(yOffset, glyph.yOffset);
    // The 2 is the spacing of a mapped font, which comes on top of the stored advance.
    EXPECT_EQ(font.GetCharAdvance(uint16_t(glyph.codePoint)), glyph.advance + 2);
    for (int i = 0; i < glyph.width * glyph.height; ++i) {
      // Pixel i is bit i % 8 of byte i / 8, counted across row ends: pixel 10 is bit 2 of byte 1.
      const bool ink = (glyph.bits[size_t(i / 8)] >> (i % 8)) & 1;
      // ASSERT rather than EXPECT ends the test at the first wrong pixel instead of reporting up
      // to 1200 of them for one glyph.
      ASSERT_EQ(picture.pixels[i], ink ? kInk : kKey) << std::hex << glyph.codePoint << " pixel " << std::dec << i;
    }
  }
}

TEST(UnicodeFontTest, FilesFromTheFontMakerMapAndDraw) {
  for (const char* name : {"f16.dat", "f24.dat", "f30.dat"}) {
    const std::string path = texttest::BuiltFile(name);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadWholeFile(path.c_str(), bytes), 0) << name;
    int32_t maxHeight = 0;
    // Taken straight from the header bytes, so the line height is checked against the file and not
    // against the font's own reading of it.
    std::memcpy(&maxHeight, bytes.data() + kUnicodeFontMaxHeightOffset, 4);
    Font font;
    ASSERT_TRUE(font.MapUnicodeFont(path.c_str())) << name;
    EXPECT_EQ(font.GetLineHeight(), maxHeight);
    EXPECT_GT(font.GetCharAdvance('m'), font.GetCharAdvance('i'));
    // An advance of 0 plus the spacing of 2.
    EXPECT_EQ(font.GetCharAdvance(0xD800), 2) << "surrogates have no glyph";
    // Latin, Cyrillic, Greek and the euro sign all have ink; the blank has an advance and none.
    for (uint16_t code : {uint16_t('A'), uint16_t(0x0416), uint16_t(0x03A9), uint16_t(0x20AC)}) {
      Bitmap picture;
      int yOffset = 0;
      ASSERT_TRUE(font.DecodeUnicodeGlyph(code, picture, yOffset));
      EXPECT_GT(picture.CountPixelsNot(kKey), 0) << std::hex << code;
      // The lowest row of a glyph may pass the file's maximum height by up to 2 rows.
      EXPECT_LE(yOffset + picture.height, maxHeight + 2) << std::hex << code;
    }
    Bitmap blank;
    int yOffset = 0;
    ASSERT_TRUE(font.DecodeUnicodeGlyph(' ', blank, yOffset));
    // A glyph without area decodes successfully but leaves the picture without pixels, so callers
    // must check before reading them.
    EXPECT_EQ(blank.pixels, nullptr);
    // More than the spacing alone, so the blank's own advance is above 0.
    EXPECT_GT(font.GetCharAdvance(' '), 2);

    const char* text = "\xD0\x96 \xE2\x82\xAC 42";  // Ж € 42
    Bitmap target;
    ASSERT_TRUE(target.Create(200, 60));
    target.Fill(0);
    FontAppearance look;
    look.style = FontStyleColorized;
    font.SetAppearance(look);
    // The text starts at (1, 1), hence the 1 in each bound below. The box's right and bottom are
    // exclusive, so they may equal 1 + width and 1 + line height.
    const int width = font.DrawString(&target, 1, 1, 0, text);
    EXPECT_EQ(width, font.GetTextWidth(text));
    const texttest::Box ink = texttest::InkBox(target, 0);
    EXPECT_GE(ink.left, 1);
    EXPECT_LE(ink.right, 1 + width);
    EXPECT_GT(ink.bottom, ink.top);
    EXPECT_LE(ink.bottom, 1 + font.GetLineHeight());
  }
}

TEST(UnicodeFontTest, DamagedFilesAreRefusedWithALogLineAndDrawNothing) {
  const std::vector<uint8_t> good = SmallFontBytes();
  // Found before any damage is done, since the oversize case needs the place of the record's width
  // and height bytes.
  const int32_t recordOfA = TableEntry(good, 'A');
  // Each entry spoils a single property of a good file. Cutting it 4000 bytes into the table, for
  // example, leaves 1000 entries for 65536 code points. One lambda captures the record offset,
  // which a plain function pointer could not hold, hence std::function.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"header cut short", [](std::vector<uint8_t>& b) { b.resize(60); }},
      {"glyph count 0", [](std::vector<uint8_t>& b) { PutInt32(b, kUnicodeFontGlyphCountOffset, 0); }},
      {"glyph count past the plane", [](std::vector<uint8_t>& b) { PutInt32(b, kUnicodeFontGlyphCountOffset, 70000); }},
      {"negative glyph count", [](std::vector<uint8_t>& b) { PutInt32(b, kUnicodeFontGlyphCountOffset, -1); }},
      {"table past the end", [](std::vector<uint8_t>& b) { b.resize(kUnicodeFontTableOffset + 4000); }},
      {"offset past the end",
       [](std::vector<uint8_t>& b) { PutInt32(b, kUnicodeFontTableOffset + 4 * 'A', int32_t(b.size()) + 100); }},
      {"offset at the last byte",
       [](std::vector<uint8_t>& b) { PutInt32(b, kUnicodeFontTableOffset + 4 * 'A', int32_t(b.size()) - 1); }},
      {"offset inside the table", [](std::vector<uint8_t>& b) { PutInt32(b, kUnicodeFontTableOffset + 4 * 'A', 90); }},
      {"negative offset", [](std::vector<uint8_t>& b) { PutInt32(b, kUnicodeFontTableOffset + 4 * 'A', -8); }},
      {"oversize record",
       [recordOfA](std::vector<uint8_t>& b) {
         // A 255 x 255 glyph claims 65025 bits, or 8129 bytes, where the record of 'A' has a
         // single byte of bits.
         b[size_t(recordOfA)] = 255;
         b[size_t(recordOfA) + 1] = 255;
       }},
      {"negative height", [](std::vector<uint8_t>& b) { PutInt32(b, kUnicodeFontMaxHeightOffset, -5); }},
      {"huge width", [](std::vector<uint8_t>& b) { PutInt32(b, kUnicodeFontMaxWidthOffset, 1 << 30); }},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one damage from carrying over into the next.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    const std::string path = WriteFont(folder, bytes);
    // Created anew for each case, just before the mapping, so the single line expected below
    // belongs to this file.
    texttest::LogCapture log;
    Font font;
    EXPECT_FALSE(font.MapUnicodeFont(path.c_str())) << c.what;
    EXPECT_FALSE(font.IsUnicodeMapped()) << c.what;
    // This must be an ASSERT, because the next line reads element 0.
    ASSERT_EQ(log.Lines().size(), 1u) << c.what;
    EXPECT_NE(log.Lines()[0].find("refused"), std::string::npos) << log.Lines()[0];
    Bitmap target;
    ASSERT_TRUE(target.Create(20, 20));
    target.Fill(0);
    EXPECT_EQ(font.DrawString(&target, 0, 0, 0, "A"), 0) << c.what;
    EXPECT_EQ(target.CountPixelsNot(0), 0) << c.what;
  }
  // The undamaged file maps, and a missing one is simply not mapped.
  Font font;
  EXPECT_TRUE(font.MapUnicodeFont(WriteFont(folder, good, "good.dat").c_str()));
  Font missing;
  EXPECT_FALSE(missing.MapUnicodeFont((folder / "none.dat").c_str()));
}

TEST(UnicodeFontTest, CachedGlyphsThatShareASlotDrawTheirOwnPictures) {
  // 'A' (0x41) and 0x141 fall into the same slot of the glyph cache.
  UnicodeFontWriter writer;
  ASSERT_TRUE(writer.Begin("Cache", 16, 8, 6));
  const uint8_t barA[] = {0x0F};  // 4 x 1, all ink
  const uint8_t dots[] = {0x05};  // 3 x 1, ink key ink
  // The two records differ in width, advance and vertical offset, so a picture or metrics taken
  // from the wrong one show up in the rows compared below.
  ASSERT_TRUE(writer.AddGlyph(0x41, 4, 1, 4, 0, barA));
  ASSERT_TRUE(writer.AddGlyph(0x141, 3, 1, 3, 2, dots));
  ScratchFolder folder;
  Font font;
  ASSERT_TRUE(font.MapUnicodeFont(
      WriteFont(folder, std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size())).c_str()));
  FontAppearance look;
  look.style = FontStyleKeyed;
  font.SetAppearance(look);
  Bitmap target;
  ASSERT_TRUE(target.Create(40, 8));
  target.Fill(0);
  // The bytes C5 81 are 0x141, which takes over the slot of 'A'; the second 'A' must then get its
  // own picture back. The literal is split because \x81A would be read as one longer hex escape.
  // The advances with spacing are 6, 5 and 6.
  EXPECT_EQ(font.DrawString(&target, 0, 0, 0,
                            "A\xC5\x81"
                            "A"),
            6 + 5 + 6);
  std::string row0, row2;
  // The 17 columns are the full width drawn. The glyphs start at 0, 6 and 11: the bars show in row
  // 0, the dots at columns 6 and 8 of row 2, because 0x141 has an offset of 2.
  for (int x = 0; x < 17; ++x) {
    row0 += target.GetPixel(x, 0) == kInk ? '#' : '.';
    row2 += target.GetPixel(x, 2) == kInk ? '#' : '.';
  }
  EXPECT_EQ(row0, "####.......####..");
  EXPECT_EQ(row2, "......#.#........");
}

TEST(UnicodeFontTest, WriteBytesToFileReportsAMissingFolder) {
  ScratchFolder folder;
  const uint8_t bytes[] = {1, 2, 3};
  // The missing folder is not created; the write fails with -1, while success is 0.
  EXPECT_EQ(WriteBytesToFile(bytes, sizeof bytes, (folder / "no such folder/f.dat").c_str()), -1);
  EXPECT_EQ(WriteBytesToFile(bytes, sizeof bytes, (folder / "f.dat").c_str()), 0);
  EXPECT_EQ(BitsToBytes(0), 0);
  // Rounds up: the ninth bit needs a second byte.
  EXPECT_EQ(BitsToBytes(9), 2);
}

}  // namespace
