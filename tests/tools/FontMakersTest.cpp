// The font makers' output: glyph strips in both styles and the Unicode font files, as the build made them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/text/UnicodeFontFile.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {

TEST(FontMakersTest, StripsHoldOneMarkedRunPerCodeInTheirStyle) {
  struct Case {
    const char* name;
    bool keyed;
  } cases[] = {{"fonts/sans12.bmp", false},
               {"fonts/sansbold20.bmp", false},
               {"fonts/white14.bmp", true},
               {"fonts/gold24.bmp", true}};
  for (const Case& c : cases) {
    Font font;
    texttest::LoadToolStrip(font, c.name);
    const Bitmap& strip = font.GetStrip();
    // 224 runs separated by single unmarked columns, the last run ending the strip.
    EXPECT_EQ(font.GetGlyphCount(), 224) << c.name;
    EXPECT_EQ(strip.GetPixel(strip.width - 1, 0), texttest::kMarker) << c.name;
    int keyPixels = 0;
    // Row 0 holds the run markers, so the scan starts at row 1; marker pixels would otherwise fail
    // the grey check below.
    for (int y = 1; y < strip.height; ++y)
      for (int x = 0; x < strip.width; ++x) {
        const uint32_t pixel = strip.GetPixel(x, y);
        // The comparison adds 1 for a pixel of exactly the key colour and 0 for any other.
        keyPixels += pixel == 0xFF00FF;
        if (!c.keyed) {
          // Grey means the low byte repeated in all three channels: 0x7F * 0x010101 is 0x7F7F7F. A
          // tinted pixel fails, and so does one with bits set above the low 24. The assert ends
          // the test at the first bad pixel instead of reporting thousands.
          ASSERT_EQ(pixel, (pixel & 0xFF) * 0x010101u) << c.name << " is grey coverage at " << x << "," << y;
        }
      }
    if (c.keyed) {
      // More than half of the pixels below the marker row must be background, so glyphs drawn over
      // some other colour fail here.
      EXPECT_GT(keyPixels, strip.width * (strip.height - 1) / 2) << c.name << " stands on the key colour";
    } else {
      EXPECT_EQ(keyPixels, 0) << c.name;
    }
    // Unequal advances show that the run widths follow the glyphs and are not one fixed cell.
    EXPECT_GT(font.GetCharAdvance('M'), font.GetCharAdvance('.')) << c.name;
  }
}

TEST(FontMakersTest, UnicodeFilesCarryTheirHeaderAndPassTheCheck) {
  for (int size : {16, 24, 30}) {
    const std::string name = "f" + std::to_string(size) + ".dat";
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadWholeFile(texttest::BuiltFile(name.c_str()).c_str(), bytes), 0) << name;
    int32_t header[4] = {};
    // The fields are copied out of the byte buffer, which avoids reading integers through a cast
    // pointer.
    std::memcpy(&header[0], bytes.data(), 4);
    std::memcpy(&header[1], bytes.data() + kUnicodeFontPixelSizeOffset, 4);
    std::memcpy(&header[2], bytes.data() + kUnicodeFontGlyphCountOffset, 4);
    std::memcpy(&header[3], bytes.data() + kUnicodeFontMaxHeightOffset, 4);
    EXPECT_EQ(header[0], 1) << name;
    EXPECT_EQ(header[1], size) << name;
    EXPECT_EQ(header[2], 65536) << name;
    // The tallest glyph may exceed the nominal pixel size, so only a lower bound holds.
    EXPECT_GE(header[3], size) << name;
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + kUnicodeFontFaceNameOffset), "DejaVu Sans");
    UnicodeFontInfo info;
    const char* problem = nullptr;
    EXPECT_TRUE(ValidateUnicodeFontFile(bytes.data(), bytes.size(), &info, &problem)) << name << ": " << problem;
  }
}

// A bitmap typeface whose only glyph, 'A', is a 32 x 16 frame two pixels thick.
constexpr char kFrameTypeface[] =
    "STARTFONT 2.1\nFONT -test-frame-medium-r-normal--16-160-75-75-c-320-iso10646-1\nSIZE 16 75 75\n"
    "FONTBOUNDINGBOX 32 16 0 -2\nSTARTPROPERTIES 4\nPIXEL_SIZE 16\nFONT_ASCENT 14\nFONT_DESCENT 2\n"
    "DEFAULT_CHAR 65\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 32 0\n"
    "BBX 32 16 0 -2\nBITMAP\nFFFFFFFF\nFFFFFFFF\nC0000003\nC0000003\nC0000003\nC0000003\nC0000003\n"
    "C0000003\nC0000003\nC0000003\nC0000003\nC0000003\nC0000003\nC0000003\nFFFFFFFF\nFFFFFFFF\nENDCHAR\n"
    "ENDFONT\n";

TEST(FontMakersTest, StripsOfBitmapTypefacesReadOneBitAPixel) {
  filetest::ScratchFolder folder;
  const std::string typeface = folder / "frame.bdf";
  const std::string output = folder / "frame.bmp";
  // The temporary stream closes at the end of this statement, so the typeface is fully written
  // before the tool opens it.
  std::ofstream(typeface) << kFrameTypeface;
  const std::string command =
      std::string(TIDEFRONT_BINARY_DIR) + "/tools/fontstrip '" + typeface + "' 16 colorized '" + output + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile(output.c_str(), bytes), 0);
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  ASSERT_EQ(LoadBmp(bytes.data(), bytes.size(), &pixels, &width, &height), 0);
  // 16 glyph rows plus the marker row on top.
  ASSERT_EQ(height, 17);
  // The 33 codes before 'A' have no glyph and take one column and a gap each.
  const int32_t left = 33 * 2;
  // 'A' is code 65 and the strip begins at code 32, which gives the 33 codes before it and left =
  // 66. The width must reach 98, or the reads below would run into the next row.
  ASSERT_GE(width, left + 32);
  // Takes coordinates within the glyph: y + 1 steps over the marker row, so at(0, 5) reads column
  // 66 of strip row 6.
  auto at = [&](int x, int y) { return pixels[size_t(y + 1) * size_t(width) + size_t(left + x)]; };
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(at(x, 0), 0xFFFFFFu) << x;
    // Glyph row 5 is C0000003: bits set in columns 0, 1, 30 and 31, and clear in the 28 between.
    EXPECT_EQ(at(x, 5), x < 2 || x >= 30 ? 0xFFFFFFu : 0u) << x;
  }
  FreePixels(pixels);
}

}  // namespace
