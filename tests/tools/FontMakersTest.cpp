// The font makers' output: glyph strips in both styles and the Unicode font files, as the build made them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/text/UnicodeFontFile.h"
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
    for (int y = 1; y < strip.height; ++y)
      for (int x = 0; x < strip.width; ++x) {
        const uint32_t pixel = strip.GetPixel(x, y);
        keyPixels += pixel == 0xFF00FF;
        if (!c.keyed) {
          ASSERT_EQ(pixel, (pixel & 0xFF) * 0x010101u) << c.name << " is grey coverage at " << x << "," << y;
        }
      }
    if (c.keyed) {
      EXPECT_GT(keyPixels, strip.width * (strip.height - 1) / 2) << c.name << " stands on the key colour";
    } else {
      EXPECT_EQ(keyPixels, 0) << c.name;
    }
    EXPECT_GT(font.GetCharAdvance('M'), font.GetCharAdvance('.')) << c.name;
  }
}

TEST(FontMakersTest, UnicodeFilesCarryTheirHeaderAndPassTheCheck) {
  for (int size : {16, 24, 30}) {
    const std::string name = "f" + std::to_string(size) + ".dat";
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadWholeFile(texttest::BuiltFile(name.c_str()).c_str(), bytes), 0) << name;
    int32_t header[4] = {};
    std::memcpy(&header[0], bytes.data(), 4);
    std::memcpy(&header[1], bytes.data() + kUnicodeFontPixelSizeOffset, 4);
    std::memcpy(&header[2], bytes.data() + kUnicodeFontGlyphCountOffset, 4);
    std::memcpy(&header[3], bytes.data() + kUnicodeFontMaxHeightOffset, 4);
    EXPECT_EQ(header[0], 1) << name;
    EXPECT_EQ(header[1], size) << name;
    EXPECT_EQ(header[2], 65536) << name;
    EXPECT_GE(header[3], size) << name;
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + kUnicodeFontFaceNameOffset), "DejaVu Sans");
    UnicodeFontInfo info;
    const char* problem = nullptr;
    EXPECT_TRUE(ValidateUnicodeFontFile(bytes.data(), bytes.size(), &info, &problem)) << name << ": " << problem;
  }
}

}  // namespace
