// Colour-model conversions checked by round trips and known values; colorizing, offset maps and displacement.
#include "engine/graphics/ColourEffects.h"

#include "engine/graphics/Bitmap.h"

#include "tests/engine/graphics/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

using drawtest::At;
using drawtest::MakeCoordinatePicture;
using drawtest::MakeFilled;

namespace {

struct Rgb {
  int red, green, blue;
};

// Primaries, greys, the extremes of each channel and some ordinary picture colours.
const Rgb Colours[] = {
    {0, 0, 0},       {255, 255, 255}, {127, 127, 127}, {1, 1, 1},     {255, 0, 0},    {0, 255, 0},
    {0, 0, 255},     {255, 255, 0},   {0, 255, 255},   {255, 0, 255}, {128, 64, 32},  {12, 200, 99},
    {250, 251, 252}, {3, 2, 1},       {90, 10, 200},   {201, 122, 7}, {64, 128, 192}, {17, 34, 51},
    {255, 128, 0},   {100, 100, 101}, {33, 230, 140},  {240, 16, 80}, {5, 90, 5},     {160, 160, 220},
};

std::string Name(const Rgb& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

}  // namespace

TEST(ColourEffects, HsvRoundTripsEveryColourOfTheTable) {
  for (const Rgb& c : Colours) {
    SCOPED_TRACE(Name(c));
    float hue = -1, saturation = -1, value = -1;
    RgbToHsv(c.red, c.green, c.blue, hue, saturation, value);
    EXPECT_GE(hue, 0.0f);
    EXPECT_LT(hue, 360.0f);
    EXPECT_GE(saturation, 0.0f);
    EXPECT_LE(saturation, 1.0f);
    int red = -1, green = -1, blue = -1;
    HsvToRgb(hue, saturation, value, red, green, blue);
    // The value is truncated on the way back, so a channel may come back one step off.
    EXPECT_LE(std::abs(red - c.red), 1);
    EXPECT_LE(std::abs(green - c.green), 1);
    EXPECT_LE(std::abs(blue - c.blue), 1);
  }
}

TEST(ColourEffects, HlsRoundTripsEveryColourOfTheTable) {
  for (const Rgb& c : Colours) {
    SCOPED_TRACE(Name(c));
    float hue = -1, lightness = -1, saturation = -1;
    RgbToHls(c.red, c.green, c.blue, hue, lightness, saturation);
    EXPECT_GE(hue, 0.0f);
    EXPECT_LT(hue, 360.0f);
    int red = -1, green = -1, blue = -1;
    HlsToRgb(hue, saturation, lightness, red, green, blue);
    // Greys carry no hue and come back within one step. Otherwise the hue is kept in 255 steps of a scale
    // with 42 to each sixth of the circle, up to two degrees off: about nine steps of a channel where it
    // changes fastest.
    const int tolerance = c.red == c.green && c.green == c.blue ? 1 : 10;
    EXPECT_LE(std::abs(red - c.red), tolerance);
    EXPECT_LE(std::abs(green - c.green), tolerance);
    EXPECT_LE(std::abs(blue - c.blue), tolerance);
  }
}

TEST(ColourEffects, KnownConversions) {
  float hue = 0, saturation = 0, value = 0, lightness = 0;
  RgbToHsv(255, 0, 0, hue, saturation, value);
  EXPECT_FLOAT_EQ(hue, 0.0f);
  EXPECT_FLOAT_EQ(saturation, 1.0f);
  EXPECT_NEAR(value, 1.0f, 1e-6f);
  RgbToHsv(0, 0, 255, hue, saturation, value);
  EXPECT_NEAR(hue, 240.0f, 1e-3f);
  RgbToHsv(255, 0, 128, hue, saturation, value);
  EXPECT_GT(hue, 300.0f);  // a negative sector turns into the top of the circle

  int red = 0, green = 0, blue = 0;
  HsvToRgb(0, 0, 0.5f, red, green, blue);
  EXPECT_EQ(red, 127);  // 127.5 is truncated
  EXPECT_EQ(green, 127);
  EXPECT_EQ(blue, 127);
  HsvToRgb(-120.0f, 1.0f, 1.0f, red, green, blue);
  EXPECT_EQ(blue, 255);
  EXPECT_EQ(red, 0);
  HsvToRgb(720.0f + 60.0f, 1.0f, 1.0f, red, green, blue);
  EXPECT_EQ(red, 255);
  EXPECT_EQ(green, 255);

  RgbToHls(255, 255, 255, hue, lightness, saturation);
  EXPECT_NEAR(hue, 170.0f * 360.0f / 255.0f, 1e-3f);
  EXPECT_FLOAT_EQ(saturation, 0.0f);
  EXPECT_FLOAT_EQ(lightness, 1.0f);
  RgbToHls(0, 255, 0, hue, lightness, saturation);
  EXPECT_NEAR(hue, 120.0f, 0.01f);

  EXPECT_FLOAT_EQ(HueToComponent(0.2f, 0.8f, 30.0f), 0.5f);
  EXPECT_FLOAT_EQ(HueToComponent(0.2f, 0.8f, 390.0f), 0.5f);
  EXPECT_FLOAT_EQ(HueToComponent(0.2f, 0.8f, -240.0f), 0.8f);
  EXPECT_FLOAT_EQ(HueToComponent(0.2f, 0.8f, 300.0f), 0.2f);

  EXPECT_EQ(NormalToByte(-1.0f), 0);
  EXPECT_EQ(NormalToByte(1.0f), 255);
  EXPECT_NEAR(ByteToNormal(255), 1.0f, 1e-5f);
  EXPECT_NEAR(ByteToNormal(0), -1.0f, 1e-5f);
}

TEST(ColourEffects, ConversionsOfValuesOutOfRangeStayDefined) {
  // Channels outside 0-255 would divide by zero in the integer HLS formulas; they are clamped.
  float hue = 0, lightness = 0, saturation = 0;
  RgbToHls(-5, 5, 0, hue, lightness, saturation);
  EXPECT_TRUE(std::isfinite(hue));
  RgbToHls(300, 255, 999, hue, lightness, saturation);
  EXPECT_FLOAT_EQ(lightness, 1.0f);
  int red = 0, green = 0, blue = 0;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  HsvToRgb(nan, 1.0f, 1.0f, red, green, blue);
  EXPECT_EQ(red, 255);
  HsvToRgb(1e30f, 1.0f, 1e30f, red, green, blue);
  HlsToRgb(nan, 1.0f, 1e30f, red, green, blue);
  EXPECT_GE(red, 0);
  EXPECT_LE(red, 255);
}

TEST(ColourEffects, ColorizeKeepsLightnessAndBlack) {
  EXPECT_EQ(ColorizePixel(0, 120.0f, 1.0f), 0u);
  // A mid grey coloured pure red at full saturation.
  const uint32_t red = ColorizePixel(0x00808080, 0.0f, 1.0f);
  EXPECT_GE((red >> 16) & 0xFF, 0xFEu);
  EXPECT_LE(red & 0xFFFF, 0x0101u);
  for (const uint32_t pixel : {0x00204060u, 0x00C0A080u, 0x00FFFFFFu, 0x00010203u}) {
    const bool hasHue = pixel != 0x00FFFFFFu && pixel != 0x00010203u;  // white and near black show no hue
    float hue = 0, before = 0, after = 0, saturation = 0;
    RgbToHls(int(pixel >> 16), int((pixel >> 8) & 0xFF), int(pixel & 0xFF), hue, before, saturation);
    const uint32_t coloured = ColorizePixel(pixel | 0xAB000000u, 200.0f, 0.6f);
    EXPECT_EQ(coloured >> 24, 0u);
    RgbToHls(int(coloured >> 16), int((coloured >> 8) & 0xFF), int(coloured & 0xFF), hue, after, saturation);
    EXPECT_NEAR(after, before, 2.5f / 255.0f) << std::hex << pixel;
    if (hasHue) {
      EXPECT_NEAR(hue, 200.0f, 3.0f) << std::hex << pixel;
    }
  }

  Bitmap picture, copy;
  MakeCoordinatePicture(picture, 5, 4, 0x00204000);
  picture.pixels[3] = 0;
  picture.SetClip(1, 1, 2, 2);  // the effects work on the whole picture
  ASSERT_TRUE(copy.Copy(picture));
  ColorizeBitmap(picture, 90.0f, 0.5f);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(picture.pixels[k], ColorizePixel(copy.pixels[k], 90.0f, 0.5f));
  uint32_t single = copy.pixels[7];
  ColorizePixelInPlace(&single, 90.0f, 0.5f);
  EXPECT_EQ(single, picture.pixels[7]);
  ColorizePixelInPlace(nullptr, 90.0f, 0.5f);

  Bitmap grey;
  MakeFilled(grey, 3, 1, 0);
  grey.pixels[0] = 0x00FF00FF;  // green 0: black
  grey.pixels[1] = 0x00808080;
  grey.pixels[2] = 0x00008000;  // only green counts
  ColorizeBitmapByGreen(grey, 30.0f, 0.8f);
  EXPECT_EQ(grey.pixels[0], 0u);
  EXPECT_EQ(grey.pixels[1], ColorizePixel(0x00808080, 30.0f, 0.8f));
  EXPECT_EQ(grey.pixels[2], grey.pixels[1]);

  Bitmap empty;
  ColorizeBitmap(empty, 1, 1);
  ColorizeBitmapByGreen(empty, 1, 1);
  EXPECT_EQ(empty.pixels, nullptr);
}

TEST(ColourEffects, DisplacementMovesPixelsByTheMap) {
  Bitmap source, destination, map;
  MakeCoordinatePicture(source, 8, 8);
  MakeFilled(destination, 8, 8, 0x00EEEEEE);
  MakeFilled(map, 3, 2, 0x007F7F7F);
  map.pixels[0] = 0x00807F00;  // one to the right
  map.pixels[1] = 0x007E8100;  // one to the left, two down
  map.pixels[4] = 0xFF7F7F7F;  // neutral whatever its top byte
  map.pixels[5] = 0x00FF7F00;  // 128 to the right
  DisplaceBitmap(source, destination, map, 5, 2);
  EXPECT_EQ(At(destination, 5, 2), At(source, 6, 2));
  EXPECT_EQ(At(destination, 6, 2), At(source, 5, 4));
  EXPECT_EQ(At(destination, 7, 2), 0x00EEEEEEu);  // neutral
  EXPECT_EQ(At(destination, 6, 3), 0x00EEEEEEu);
  EXPECT_EQ(At(destination, 7, 3), 0u);  // read from far outside the source
  int changed = 0;
  for (int k = 0; k < 64; ++k) changed += destination.pixels[k] != 0x00EEEEEEu;
  EXPECT_EQ(changed, 3);
  // Map pixels that land outside the destination are skipped.
  MakeFilled(map, 4, 4, 0x00807F00);
  DisplaceBitmap(source, destination, map, 6, 6);
  EXPECT_EQ(At(destination, 7, 7), 0u);
  EXPECT_EQ(At(destination, 6, 6), At(source, 7, 6));

  MakeFilled(map, 2, 2, 0x00FE0000);
  DisplaceBitmap(source, destination, map, 0, 0);
  EXPECT_EQ(At(destination, 0, 0), 0u);  // read from outside the source
}

TEST(ColourEffects, OffsetMapsDisplaceWithinTheSource) {
  Bitmap source, destination, offsets;
  MakeCoordinatePicture(source, 6, 4);
  MakeFilled(destination, 6, 4, 0);
  // One offset of +1 stretched over the whole picture: each pixel takes its right neighbour, and the last
  // pixel, whose neighbour would lie past the source, stays.
  MakeFilled(offsets, 1, 1, 1);
  ApplyOffsetMap(source, destination, offsets, 0, 0, 6, 4);
  for (int k = 0; k < 23; ++k) EXPECT_EQ(destination.pixels[k], source.pixels[k + 1]);
  EXPECT_EQ(destination.pixels[23], 0u);

  // A 2 x 1 map over a rectangle partly left of the picture: the left half holds 0 (untouched), the right
  // half an offset of one row up.
  MakeFilled(destination, 6, 4, 0);
  MakeFilled(offsets, 2, 1, 0);
  offsets.pixels[1] = uint32_t(-6);
  ApplyOffsetMap(source, destination, offsets, -2, 0, 8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool moved = x >= 2 && y >= 1;
      EXPECT_EQ(At(destination, x, y), moved ? At(source, x, y - 1) : 0u) << x << "," << y;
    }
  // Clipped to the destination's clip rectangle; nothing for an empty rectangle.
  MakeFilled(destination, 6, 4, 0);
  destination.SetClip(1, 1, 3, 3);
  MakeFilled(offsets, 1, 1, 1);
  ApplyOffsetMap(source, destination, offsets, 0, 0, 6, 4);
  ApplyOffsetMap(source, destination, offsets, 0, 0, 0, 4);
  int changed = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      if (At(destination, x, y) != 0) {
        ++changed;
        EXPECT_TRUE(x >= 1 && x < 3 && y >= 1 && y < 3);
      }
  EXPECT_EQ(changed, 4);
}

TEST(ColourEffects, RefractionOffsetsFromANormalMap) {
  Bitmap picture, normals, offsets;
  MakeFilled(picture, 10, 10, 0);
  MakeFilled(normals, 3, 1, 0x007F7FFF);
  MakeFilled(offsets, 3, 1, 0x12345678);
  normals.pixels[1] = 0x00FF7F7F;  // a normal tilted along the third axis: a column offset only
  normals.pixels[2] = 0x007FFF7F;  // tilted along the second: a row offset only
  BuildRefractionOffsets(picture, normals, offsets, 1.0f, 8.0f);
  EXPECT_EQ(offsets.pixels[0], 0u);  // neutral
  const auto columnShift = int32_t(offsets.pixels[1]);
  const auto rowShift = int32_t(offsets.pixels[2]);
  EXPECT_NE(columnShift, 0);
  EXPECT_LT(std::abs(columnShift), 5);
  EXPECT_NE(rowShift, 0);
  EXPECT_EQ(rowShift % 10, 0);  // whole rows of the picture

  // Maps of different sizes are left alone.
  Bitmap wrongSize;
  MakeFilled(wrongSize, 2, 1, 0x55);
  BuildRefractionOffsets(picture, normals, wrongSize, 1.0f, 8.0f);
  EXPECT_EQ(wrongSize.pixels[0], 0x55u);
}
