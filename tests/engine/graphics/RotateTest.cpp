// Rotated blits and quadrilaterals: exact right-angle turns, the draw modes, clipping and fetches kept inside.
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/SpanKernels.h"

#include "tests/engine/graphics/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

using drawtest::At;
using drawtest::ChangedPixels;
using drawtest::MakeCoordinatePicture;
using drawtest::MakeFilled;
using drawtest::ReferenceBlend;

namespace {

constexpr uint32_t Background = 0x00ABCDEF;
constexpr uint32_t UnusedKey = 0x00FEDCBA;

// A right-angle turn: its exact cosine and sine.
struct Turn {
  int degrees;
  float cosine;
  float sine;
};
constexpr Turn RightAngles[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}};

// Where the picture lands when turned: each source pixel's centre is moved about the pivot, and the
// destination pixel under it receives that source pixel.
void ExpectExactTurn(const Bitmap& destination, const Bitmap& source, int x, int y, float pivotX, float pivotY,
                     const Turn& turn, const char* draw) {
  Bitmap expected;
  MakeFilled(expected, destination.width, destination.height, Background);
  for (int j = 0; j < source.height; ++j) {
    for (int i = 0; i < source.width; ++i) {
      const float a = float(i) + 0.5f - pivotX;
      const float b = float(j) + 0.5f - pivotY;
      const int column = int(std::floor(float(x) + turn.cosine * a - turn.sine * b));
      const int row = int(std::floor(float(y) + turn.sine * a + turn.cosine * b));
      expected.pixels[size_t(row) * expected.width + column] = At(source, i, j);
    }
  }
  EXPECT_EQ(drawtest::PixelsOf(destination), drawtest::PixelsOf(expected))
      << draw << " at " << turn.degrees << " degrees, pivot " << pivotX << "," << pivotY;
}

}  // namespace

TEST(Rotate, RightAnglesAtScaleOneAreExactTurnsOfThePicture) {
  Bitmap source;
  MakeCoordinatePicture(source, 5, 3);
  // Whole-pixel pivots keep the corners on pixel boundaries, where a turn maps pixels onto pixels.
  const std::pair<float, float> pivots[] = {{0.0f, 0.0f}, {3.0f, 1.0f}, {1.0f, 2.0f}};
  for (const Turn& turn : RightAngles) {
    for (const auto& [pivotX, pivotY] : pivots) {
      Bitmap nearest;
      MakeFilled(nearest, 16, 16, Background);
      nearest.BlitRotated(source, 8, 8, pivotX, pivotY, turn.cosine, turn.sine, 1.0f, 255, UnusedKey, 0);
      ExpectExactTurn(nearest, source, 8, 8, pivotX, pivotY, turn, "nearest");

      Bitmap filtered;
      MakeFilled(filtered, 16, 16, Background);
      filtered.BlitRotatedScaled(source, 8, 8, pivotX, pivotY, turn.cosine, turn.sine, 1.0f, 0, UnusedKey);
      ExpectExactTurn(filtered, source, 8, 8, pivotX, pivotY, turn, "bilinear");
    }
  }
}

TEST(Rotate, ScaleTwoAtZeroDegreesDoublesEveryTexel) {
  Bitmap source;
  MakeCoordinatePicture(source, 3, 2);
  Bitmap destination;
  MakeFilled(destination, 8, 6, Background);
  destination.BlitRotated(source, 1, 1, 0.0f, 0.0f, 1.0f, 0.0f, 2.0f, 255, UnusedKey, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x < 7 && y >= 1 && y < 5;
      EXPECT_EQ(At(destination, x, y), inside ? At(source, (x - 1) / 2, (y - 1) / 2) : Background) << x << "," << y;
    }
}

TEST(Rotate, KeyOpacityAndShadowModes) {
  const uint32_t key = 0xFF00FF;
  Bitmap source;
  drawtest::MakeFromRows(source, {{0xAA102030, key}, {0, 0x00405060}});
  const uint32_t d = 0x77808080;
  struct Case {
    Opacity opacity;
    int mode;
    std::vector<uint32_t> expected;  // the 2 x 2 pixels drawn at (1, 1)
  };
  const uint32_t shadow = (d & 0xFEFEFEu) >> 1;
  const Case cases[] = {
      {255, 0, {0xAA102030, d, 0, 0x00405060}},
      {100, 0, {ReferenceBlend(0xAA102030, d, 100), d, ReferenceBlend(0, d, 100), ReferenceBlend(0x00405060, d, 100)}},
      // The shadow darkens under every non-zero texel, the key colour included, and ignores the opacity.
      {100, 2, {shadow, shadow, d, shadow}},
      {0, 2, {d, d, d, d}},
  };
  for (const Case& c : cases) {
    Bitmap destination;
    MakeFilled(destination, 4, 4, d);
    destination.BlitRotated(source, 1, 1, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, c.opacity, key, c.mode);
    const std::vector<uint32_t> drawn = {At(destination, 1, 1), At(destination, 2, 1), At(destination, 1, 2),
                                         At(destination, 2, 2)};
    EXPECT_EQ(drawn, c.expected) << int(c.opacity) << " mode " << c.mode;
    EXPECT_EQ(ChangedPixels(destination, d).size(),
              size_t(std::count_if(c.expected.begin(), c.expected.end(), [](uint32_t pixel) { return pixel != d; })));
  }
  // Every channel halved: a neutral shadow.
  EXPECT_EQ(shadow, 0x00404040u);
}

TEST(Rotate, BothDrawsKeepToTheClipRectangle) {
  Bitmap source;
  MakeCoordinatePicture(source, 9, 7);
  const float cosine = std::cos(0.6f);
  const float sine = std::sin(0.6f);
  for (const bool filtered : {false, true}) {
    Bitmap whole;
    MakeFilled(whole, 20, 20, Background);
    Bitmap clipped;
    MakeFilled(clipped, 20, 20, Background);
    clipped.SetClip(6, 5, 13, 11);
    for (Bitmap* destination : {&whole, &clipped}) {
      if (filtered)
        destination->BlitRotatedScaled(source, 10, 8, 4.5f, 3.5f, cosine, sine, 1.3f, 0, UnusedKey);
      else
        destination->BlitRotated(source, 10, 8, 4.5f, 3.5f, cosine, sine, 1.3f, 255, UnusedKey, 0);
    }
    // Inside the clip rectangle both agree; outside it the clipped picture is untouched.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool inside = x >= 6 && x < 13 && y >= 5 && y < 11;
        ASSERT_EQ(At(clipped, x, y), inside ? At(whole, x, y) : Background)
            << (filtered ? "bilinear " : "nearest ") << x << "," << y;
      }
    EXPECT_GT(ChangedPixels(clipped, Background).size(), 30u);
  }
}

TEST(Rotate, PicturesWithoutPixelsAndDegenerateTurnsDrawNothing) {
  Bitmap runListPicture;
  MakeFilled(runListPicture, 4, 4, 0x00112233);
  ASSERT_TRUE(runListPicture.BuildRunList(0xFF00FF, 0));
  ASSERT_EQ(runListPicture.pixels, nullptr);
  Bitmap empty;
  Bitmap source;
  MakeCoordinatePicture(source, 4, 4);

  Bitmap destination;
  MakeFilled(destination, 10, 10, Background);
  for (const Bitmap* picture : {&runListPicture, &empty}) {
    destination.BlitRotated(*picture, 5, 5, 2.0f, 2.0f, 0.8f, 0.6f, 1.0f, 255, UnusedKey, 0);
    destination.BlitRotatedScaled(*picture, 5, 5, 2.0f, 2.0f, 0.8f, 0.6f, 1.0f, 0, UnusedKey);
  }
  destination.BlitRotated(source, 5, 5, 2.0f, 2.0f, 0.8f, 0.6f, 0.0f, 255, UnusedKey, 0);
  destination.BlitRotatedScaled(source, 5, 5, 2.0f, 2.0f, 0.8f, 0.6f, 0.0f, 0, UnusedKey);
  destination.BlitRotated(source, 5, 5, 2.0f, 2.0f, 0.8f, 0.6f, 1.0f, 0, UnusedKey, 0);
  destination.BlitRotated(source, 5, 5, 2.0f, 2.0f, std::nanf(""), 0.6f, 1.0f, 255, UnusedKey, 0);
  destination.BlitRotatedScaled(source, 5, 5, 2.0f, 2.0f, 0.8f, 0.6f, INFINITY, 0, UnusedKey);
  EXPECT_TRUE(ChangedPixels(destination, Background).empty());

  empty.BlitRotated(source, 0, 0, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 255, UnusedKey, 0);
  empty.BlitRotatedScaled(source, 0, 0, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0, UnusedKey);
  EXPECT_EQ(empty.pixels, nullptr);
}

TEST(Rotate, SpanKernelWeighsCountingSamplesAndClampsEveryFetch) {
  const uint32_t key = 0xFF00FF;
  // A texel alone among key texels: one counting sample, so coverage 64.
  Bitmap lonely;
  drawtest::MakeFromRows(lonely, {{key, key, key}, {key, 0x00808080, key}, {key, key, key}});
  uint32_t out = 0;
  RotatedSpanKernel(lonely.pixels, 3, 3, &out, 1, 1.0f, 1.0f, 1.0f, 0.0f, key);
  EXPECT_EQ(out, ReferenceBlend(0x00808080, 0, 64));

  // Halfway between two texels, and past the texture on both sides: the last column's missing
  // neighbours count as covered, positions before the texture sit on its first column.
  const uint32_t a = 0x00204060;
  const uint32_t b = 0x00406080;
  Bitmap pair;
  drawtest::MakeFromRows(pair, {{a, b}, {a, b}});
  uint32_t span[6] = {};
  RotatedSpanKernel(pair.pixels, 2, 2, span, 5, -5.0f, 0.0f, 3.0f, 0.0f, key);
  RotatedSpanKernel(pair.pixels, 2, 2, span + 5, 1, 0.5f, 1.0f, 0.0f, 0.0f, key);
  EXPECT_EQ(std::vector<uint32_t>(span, span + 6), (std::vector<uint32_t>{a, a, b, b, b, 0x00305070}));

  // Far outside in every direction, with steps that cross the whole texture.
  uint32_t wide[64] = {};
  for (const float start : {-1e9f, -3.5f, 0.0f, 1.99f, 7.0f, 1e9f, std::nanf("")})
    for (const float step : {-1e9f, -0.7f, 0.0f, 0.3f, 2.0f, 1e9f, INFINITY})
      RotatedSpanKernel(pair.pixels, 2, 2, wide, 64, start, -start, step, -step, key);
  for (const uint32_t pixel : wide) {
    for (int shift = 0; shift < 24; shift += 8) {
      EXPECT_GE((pixel >> shift) & 0xFF, (a >> shift) & 0xFF);
      EXPECT_LE((pixel >> shift) & 0xFF, (b >> shift) & 0xFF);
    }
    EXPECT_EQ(pixel >> 24, 0u);
  }
}

// Every angle, scale and pivot with sources in exactly-sized heap blocks: AddressSanitizer fails the test
// on any fetch before or after the source, and nothing outside the clip rectangle may change.
TEST(Rotate, SweepOfAnglesAndScalesStaysInBounds) {
  const int sizes[][2] = {{1, 1}, {2, 9}, {16, 16}, {7, 5}, {33, 1}};
  const float scales[] = {0.01f, 0.4f, 1.0f, 1.3f, 2.7f};
  Bitmap destination;
  MakeFilled(destination, 40, 30, Background);
  destination.SetClip(4, 3, 36, 27);
  for (const auto& size : sizes) {
    Bitmap source;
    MakeCoordinatePicture(source, size[0], size[1]);
    const float pivots[][2] = {{0, 0}, {size[0] / 2.0f, size[1] / 2.0f}, {-10, 50}};
    for (int step = 0; step < 96; ++step) {
      // Whole degrees and the values just beside them, where edges fall on pixel boundaries.
      const float radians = float(step * 3.75) * 3.14159265f / 180.0f + float(step % 3 - 1) * 1e-6f;
      const float cosine = std::cos(radians);
      const float sine = std::sin(radians);
      for (const float scale : scales)
        for (const auto& pivot : pivots)
          for (const int x : {-20, 4, 19, 35, 60}) {
            const int y = (x + step) % 37 - 3;
            destination.BlitRotated(source, x, y, pivot[0], pivot[1], cosine, sine, scale, 255, UnusedKey, 0);
            destination.BlitRotated(source, x, y, pivot[0], pivot[1], cosine, sine, scale, 90, 0x00010000, step % 3);
            destination.BlitRotatedScaled(source, x, y, pivot[0], pivot[1], cosine, sine, scale, 0, 0x00010101);
          }
    }
  }
  for (int y = 0; y < destination.height; ++y)
    for (int x = 0; x < destination.width; ++x) {
      if (x < 4 || x >= 36 || y < 3 || y >= 27) {
        ASSERT_EQ(At(destination, x, y), Background) << x << "," << y;
      }
    }
}

TEST(Rotate, FillQuadScansClockwiseQuadrilaterals) {
  struct Case {
    int corners[8];
    size_t filled;
  };
  const Case cases[] = {
      {{1, 1, 4, 1, 4, 3, 1, 3}, 6},     // rows 1-2, columns 1-3
      {{1, 1, 1, 3, 4, 3, 4, 1}, 0},     // counter-clockwise
      {{0, 0, 4, 0, 0, 4, 0, 4}, 10},    // a triangle: 4 + 3 + 2 + 1
      {{2, -1, 5, 2, 2, 5, -1, 2}, 17},  // a diamond cut at column 0: 2 + 4 + 5 + 4 + 2
      {{3, 3, 3, 3, 3, 3, 3, 3}, 0},     // a point
  };
  for (const Case& c : cases) {
    Bitmap picture;
    MakeFilled(picture, 6, 6, 0);
    const int* v = c.corners;
    picture.FillQuad(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], 0xFF, 255);
    EXPECT_EQ(ChangedPixels(picture, 0).size(), c.filled) << v[0] << "," << v[1] << " " << v[2] << "," << v[3];
  }
  Bitmap picture;
  MakeFilled(picture, 6, 6, 0);
  picture.SetClip(2, 0, 6, 2);
  picture.FillQuad(1, 1, 4, 1, 4, 3, 1, 3, 0x00FFFFFF, 128);
  picture.FillQuad(1, 1, 4, 1, 4, 3, 1, 3, 0x00FFFFFF, 0);
  EXPECT_EQ(ChangedPixels(picture, 0), (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}}));
  EXPECT_EQ(At(picture, 2, 1), ReferenceBlend(0xFFFFFF, 0, 128));
}

TEST(Rotate, Log2OfPowerOfTwo) {
  const std::pair<int, int> cases[] = {{2, 1}, {4, 2}, {64, 6}, {4096, 12}, {1, 0}, {0, 0}, {3, 0}, {8192, 0}, {-4, 0}};
  for (const auto& [n, expected] : cases) EXPECT_EQ(Log2OfPowerOfTwo(n), expected) << n;
}

TEST(Rotate, OtherSpanKernelsSampleAndStayInside) {
  const uint32_t a = 0x00000000;
  const uint32_t b = 0x00FF0080;
  const uint32_t key = 0xFF00FF;
  Bitmap texture;
  drawtest::MakeFromRows(texture, {{a, b}, {b, key}});
  uint32_t span[4] = {};
  // Plain bilinear: halfway along the top row, then a quarter into the middle of all four.
  BilinearSpanKernel(texture.pixels, 2, 2, span, 2, 0.5f, 0.0f, 0.0f, 0.5f);
  EXPECT_EQ(span[0], 0x007F0040u);
  EXPECT_EQ(span[1], uint32_t(0.25f * 255 * 3) << 16 | uint32_t(0.25f * 128 + 0.25f * 128 + 0.25f * 255));
  // Centred: texel centres sit half a texel in, so (0.5, 0.5) is texel (0, 0) itself.
  BilinearCentredSpanKernel(texture.pixels, 2, 2, span, 1, 0.5f, 0.5f, 0.0f, 0.0f);
  EXPECT_EQ(span[0], a);
  // Nearest keeps the destination under the fixed key.
  uint32_t nearest[4] = {7, 7, 7, 7};
  NearestKeyedSpanKernel(texture.pixels, 2, 2, nearest, 4, 0.0f, 1.0f, 0.6f, 0.0f);
  EXPECT_EQ(std::vector<uint32_t>(nearest, nearest + 4), (std::vector<uint32_t>{b, b, 7, 7}));

  // Positions far outside, or not numbers at all, are held inside the exactly-sized texture.
  Bitmap tall;
  MakeCoordinatePicture(tall, 1, 3);
  uint32_t wide[16] = {};
  for (const float start : {-1e9f, -2.0f, 0.7f, 5.0f, 1e9f, std::nanf("")})
    for (const float step : {-1e9f, -0.5f, 0.0f, 0.9f, INFINITY}) {
      BilinearSpanKernel(tall.pixels, 1, 3, wide, 16, start, start, step, step);
      BilinearCentredSpanKernel(tall.pixels, 1, 3, wide, 16, start, -start, step, -step);
      NearestKeyedSpanKernel(tall.pixels, 1, 3, wide, 16, start, start, step, step);
    }
}
