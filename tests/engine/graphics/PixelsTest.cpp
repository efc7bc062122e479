// Pixels, lines, rectangles and fills: the colour rules, the line walk and clipping to the clip rectangle.
#include "engine/graphics/Bitmap.h"

#include "tests/engine/graphics/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using drawtest::At;
using drawtest::ChangedPixels;
using drawtest::MakeFilled;
using drawtest::ReferenceBlend;
using Points = std::vector<std::pair<int, int>>;

// The clip is half-open: SetClip(1, 1, 3, 3) leaves columns and rows 1 and 2 writable. The first
// four calls each miss it by one pixel on a different side, all at positions inside the 4 x 4
// picture, so a check against the picture size alone would fail here.
TEST(Pixels, SinglePixelsKeepToTheClipRectangle) {
  Bitmap picture;
  MakeFilled(picture, 4, 4, 0);
  picture.SetClip(1, 1, 3, 3);
  picture.BlendPixel(0, 1, 0xFFFFFF, 255);
  picture.MixPixel(3, 1, 0xFFFFFF, 255);
  picture.AddPixel(1, 0, 0x010101);
  picture.InvertPixel(1, 3);
  EXPECT_EQ(ChangedPixels(picture, 0), Points{});

  picture.BlendPixel(1, 1, 0xFFFFFFFF, 255);  // the plain form writes all 32 bits
  picture.MixPixel(2, 1, 0x00FFFFFF, 255);    // the blend at 255 stops one short of white
  // AddPixel saturates each colour byte and clears the top one. Over black, the two adds give 0x80
  // + 0x90 and 0x80 + 0x80, both held at 0xFF, and 0x80 + 0x70 = 0xF0.
  picture.AddPixel(1, 2, 0xFF808080);
  picture.AddPixel(1, 2, 0x00908070);
  // Inverting flips the top byte as well, so 0 becomes 0xFFFFFFFF.
  picture.InvertPixel(2, 2);
  EXPECT_EQ(At(picture, 1, 1), 0xFFFFFFFFu);
  // 255 * 255 / 256 truncates to 254, which is 0xFE.
  EXPECT_EQ(At(picture, 2, 1), 0x00FEFEFEu);
  EXPECT_EQ(At(picture, 1, 2), 0x00FFFFF0u);
  EXPECT_EQ(At(picture, 2, 2), 0xFFFFFFFFu);
}

TEST(Pixels, SubpixelPointSpreadsOverFourPixels) {
  Bitmap picture;
  MakeFilled(picture, 3, 3, 0);
  // A position without fractions gives its own pixel the full weight, and the colour must arrive
  // exactly, not one short as with MixPixel at 255.
  picture.PlotSubpixel(1.0f, 1.0f, 0x123456);
  EXPECT_EQ(ChangedPixels(picture, 0), (Points{{1, 1}}));
  EXPECT_EQ(At(picture, 1, 1), 0x123456u);

  MakeFilled(picture, 3, 3, 0);
  // The weights are products of the fractions: 0.5 * 0.75 = 0.375 for each upper pixel and 0.5 *
  // 0.25 = 0.125 for each lower one. Scaled by 255 and truncated, they become opacities 95 and 31.
  picture.PlotSubpixel(0.5f, 0.25f, 0xFFFFFF);
  EXPECT_EQ(At(picture, 0, 0), ReferenceBlend(0xFFFFFF, 0, int(255 * 0.375f)));
  EXPECT_EQ(At(picture, 1, 0), ReferenceBlend(0xFFFFFF, 0, int(255 * 0.375f)));
  EXPECT_EQ(At(picture, 0, 1), ReferenceBlend(0xFFFFFF, 0, int(255 * 0.125f)));
  EXPECT_EQ(At(picture, 1, 1), ReferenceBlend(0xFFFFFF, 0, int(255 * 0.125f)));

  // In the last column the right neighbour is the column itself, so it is blended twice.
  MakeFilled(picture, 3, 3, 0);
  // The row fraction is 0, so only the horizontal pair has weight: 0.5 each, or opacity 127.
  picture.PlotSubpixel(2.5f, 2.0f, 0xFFFFFF);
  EXPECT_EQ(ChangedPixels(picture, 0), (Points{{2, 2}}));
  EXPECT_EQ(At(picture, 2, 2), ReferenceBlend(0xFFFFFF, ReferenceBlend(0xFFFFFF, 0, 127), 127));

  MakeFilled(picture, 3, 3, 0);
  // Rejection has to happen on the float. Converted to int first, -0.5 would become 0 and land in
  // the picture, and 1e30 does not fit an int at all.
  for (const auto& [x, y] : std::vector<std::pair<float, float>>{{-0.5f, 1}, {3.0f, 1}, {1, 3.5f}, {1e30f, 1}})
    picture.PlotSubpixel(x, y, 0xFFFFFF);
  // NaN compares false with everything, so a test that only looks for "too small" or "too large"
  // would let it through.
  picture.PlotSubpixel(std::nanf(""), 1.0f, 0xFFFFFF);
  EXPECT_EQ(ChangedPixels(picture, 0), Points{});
}

TEST(Lines, BresenhamWalkLeavesOutTheEndPoint) {
  struct Case {
    int x0, y0, x1, y1;
    Points expected;
  };
  // A tie moves toward the end point, so direction matters: from (0, 0) to (4, 2) column 1 lies at
  // row 0.5 and takes row 1, while the walk back takes row 0 there. A line of zero length draws
  // nothing, since its start is also the end left out. The last case is a hundred million steps
  // long, entirely left of the picture.
  const Case cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {0, 0, 2, 2, {{0, 0}, {1, 1}}},
      {0, 0, 0, 0, {}},
      {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
      {1, 0, 2, 4, {{1, 0}, {1, 1}, {2, 2}, {2, 3}}},
      {5, 5, 5, 1, {{5, 4}, {5, 3}, {5, 2}, {5, 5}}},
      // Points outside the picture are clipped away, the rest of the walk is unchanged.
      {-2, 1, 2, 1, {{0, 1}, {1, 1}}},
      {7, 7, 9, 9, {{7, 7}}},
      {-1000000000, 3, -900000000, 3, {}},
  };
  for (const Case& c : cases) {
    Bitmap picture;
    MakeFilled(picture, 8, 8, 0);
    picture.DrawLine(c.x0, c.y0, c.x1, c.y1, 0xFFFFFF);
    Points expected = c.expected;
    // The cases list points in walk order, but ChangedPixels reports them row by row, so a sorted
    // copy is compared.
    std::sort(expected.begin(), expected.end(),
              [](auto& a, auto& b) { return std::make_pair(a.second, a.first) < std::make_pair(b.second, b.first); });
    EXPECT_EQ(ChangedPixels(picture, 0), expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
  }
}

TEST(Lines, AddBlendThickAndPolylineForms) {
  Bitmap picture;
  MakeFilled(picture, 8, 8, 0x00101010);
  // Red saturates at 0x10 + 0xF0, while green and blue keep their 0x10.
  picture.DrawLineAdd(0, 0, 4, 2, 0x00F00000);
  picture.DrawLineBlended(0, 4, 4, 6, 0x00FFFFFF, 128);
  EXPECT_EQ(At(picture, 2, 1), 0x00FF1010u);
  EXPECT_EQ(At(picture, 2, 5), ReferenceBlend(0xFFFFFF, 0x101010, 128));
  // Each line covers four points without its end, and the two share no pixel.
  EXPECT_EQ(ChangedPixels(picture, 0x00101010).size(), 8u);

  MakeFilled(picture, 8, 8, 0);
  picture.DrawThickLine(2, 2, 4, 2, 0, 0xFF);
  // The blocks overlap in six pixels: 9 + 9 - 6 = 12, columns 1 to 4 of rows 1 to 3.
  EXPECT_EQ(ChangedPixels(picture, 0).size(), 12u);  // points (2,2) and (3,2), each a 3 x 3 block

  // Only whole x, y pairs are points: an odd count must not read its stray int's partner.
  MakeFilled(picture, 8, 8, 0);
  // The array is allocated at exactly five ints, so reading a sixth leaves the allocation and a
  // memory checker can report it.
  std::unique_ptr<int[]> points(new int[5]{1, 1, 5, 1, 7});
  picture.DrawPolyline(points.get(), 5, 0xFF, true);
  // The end point (5, 1) is drawn here, although a single DrawLine to it would leave it out.
  EXPECT_EQ(ChangedPixels(picture, 0), (Points{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
}

TEST(Lines, HorizontalAndVerticalSpansClip) {
  struct Case {
    bool vertical;
    // The fixed coordinate is "at"; the span includes "from" and excludes "to". So 3 to 4 is one
    // pixel, and -9 to 1 stops just before the clip's first column.
    int at, from, to;
    Points expected;
  };
  // The clip rectangle is columns 1..4 and rows 1..4.
  const Case cases[] = {
      {false, 2, 2, 2, {}},
      {false, 2, 4, 2, {}},  // no swapping
      {false, 2, 0, 9, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
      {false, 0, 0, 9, {}},
      {false, 2, 5, 9, {}},
      {false, 2, -9, 1, {}},
      {false, 2, 3, 4, {{3, 2}}},
      {true, 3, 3, 3, {}},
      {true, 3, -5, 3, {{3, 1}, {3, 2}}},
      {true, 5, 0, 9, {}},
  };
  for (const Case& c : cases) {
    Bitmap picture;
    MakeFilled(picture, 6, 6, 0);
    picture.SetClip(1, 1, 5, 5);
    if (c.vertical)
      picture.DrawVLine(c.at, c.from, c.to, 0xFF, 255);
    else
      picture.DrawHLine(c.at, c.from, c.to, 0xFF, 255);
    EXPECT_EQ(ChangedPixels(picture, 0), c.expected) << c.vertical << " " << c.at << " " << c.from << " " << c.to;
  }
  Bitmap picture;
  MakeFilled(picture, 4, 1, 0x00200000);
  picture.DrawHLine(0, 0, 4, 0x00A00000, 128);
  // Half of 0xA0 plus half of 0x20 is 0x60. The last column is read to show that the blend reaches
  // the end of the span.
  EXPECT_EQ(At(picture, 3, 0), 0x00600000u);
}

TEST(Rectangles, OutlineFollowsTheClipEdge) {
  Bitmap picture;
  MakeFilled(picture, 6, 6, 0);
  picture.SetClip(1, 0, 6, 6);
  // The rectangle is clipped first and then outlined, so its left side appears at column 1, the
  // clip edge, instead of vanishing at column -3. Only (2, 2) inside stays untouched.
  picture.DrawRect(-3, 1, 4, 4, 0xFF, 255);
  EXPECT_EQ(ChangedPixels(picture, 0), (Points{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));

  // A rectangle one row tall draws its row twice.
  MakeFilled(picture, 6, 6, 0);
  picture.DrawRect(0, 2, 3, 3, 0xFFFFFF, 128);
  // Column 1 lies between the two sides, so only the top and bottom passes touch it. At opacity
  // 255 the second pass would not show.
  EXPECT_EQ(At(picture, 1, 2), ReferenceBlend(0xFFFFFF, ReferenceBlend(0xFFFFFF, 0, 128), 128));

  // A rectangle whose bottom lies above its top has no rows to outline.
  MakeFilled(picture, 6, 6, 0);
  picture.DrawRect(0, 4, 3, 2, 0xFF, 255);
  EXPECT_EQ(ChangedPixels(picture, 0), Points{});
}

TEST(Rectangles, FillRules) {
  struct Case {
    uint32_t before, colour;
    int opacity;
    uint32_t after;
  };
  // Black at 96 and 128 has results of its own, which clear the top byte: 0x9E is 127 + 31, a half
  // plus an eighth of 255, each truncated. Colour 1 at 128 must follow the ordinary blend instead.
  // Opacity 0 preserves even the top byte, and 255 writes all 32 bits.
  const Case cases[] = {
      {0xAAFFFFFF, 0, 96, 0x009E9E9E},
      {0xAAFFFFFF, 0, 128, 0x007F7F7F},
      {0xAAFFFFFF, 1, 128, ReferenceBlend(1, 0xAAFFFFFF, 128)},
      {0xAA123456, 0x00FFFFFF, 96, ReferenceBlend(0xFFFFFF, 0xAA123456, 96)},
      {0xAA123456, 0x00FFFFFF, 0, 0xAA123456},
      {0xAA123456, 0x11223344, 255, 0x11223344},
      {0xAA123456, 0, 255, 0},
  };
  for (const Case& c : cases) {
    Bitmap picture;
    MakeFilled(picture, 5, 4, c.before);
    picture.SetClip(1, 1, 4, 3);
    picture.FillRect(-10, 2, 10, 10, c.colour, Opacity(c.opacity));
    // Only the part inside the clip rectangle changes: columns 1..3 of row 2.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x)
        ASSERT_EQ(At(picture, x, y), y == 2 && x >= 1 && x <= 3 ? c.after : c.before)
            << std::hex << c.colour << " at " << std::dec << c.opacity << ", pixel " << x << "," << y;
  }
  // Whole rows of an unclipped picture, and fills that miss the clip rectangle.
  Bitmap picture;
  MakeFilled(picture, 4, 4, 7);
  picture.FillRect(-1, 1, 9, 3, 0, 255);
  picture.FillRect(0, 3, 4, 3, 0, 255);
  picture.FillRect(4, 0, 8, 4, 0, 255);
  // Rows 1 and 2 give four pixels each. The second fill has equal top and bottom, and the third
  // starts at column 4, just past the right edge.
  EXPECT_EQ(ChangedPixels(picture, 7).size(), 8u);
  EXPECT_EQ(At(picture, 3, 2), 0u);
}

TEST(Rectangles, FillModes) {
  struct Case {
    int x0, y0, x1, y1;
    FillMode mode;
    Points expected;
  };
  // Checker colours pixels whose x + y is odd in picture coordinates: the one-pixel rectangle at
  // (1, 0) is drawn, though it would not be if counted from its own corner. AlternateRows starts
  // with row 1, the top of its rectangle. Mode value 1 must leave the picture alone.
  const Case cases[] = {
      {0, 0, 3, 2, FillMode::Checker, {{1, 0}, {0, 1}, {2, 1}}},
      {1, 0, 2, 1, FillMode::Checker, {{1, 0}}},
      {0, 1, 2, 5, FillMode::AlternateRows, {{0, 1}, {1, 1}, {0, 3}, {1, 3}}},
      {-5, -5, 1, 1, FillMode::Add, {{0, 0}}},
      {0, 0, 4, 4, FillMode(1), {}},
  };
  for (const Case& c : cases) {
    Bitmap picture;
    MakeFilled(picture, 4, 4, 0);
    picture.FillRectMode(c.x0, c.y0, c.x1, c.y1, 0x00102030, c.mode);
    EXPECT_EQ(ChangedPixels(picture, 0), c.expected) << int(c.mode);
  }
  Bitmap picture;
  MakeFilled(picture, 2, 3, 0x55F0F0F0);
  picture.FillRectMode(0, 0, 2, 3, 0x00204060, FillMode::Add);
  // All three sums pass 0xFF and are held there without carrying into the next byte; the old top
  // byte 0x55 is cleared.
  EXPECT_EQ(At(picture, 1, 1), 0x00FFFFFFu);
  MakeFilled(picture, 2, 3, 0x55000000);
  picture.FillRectMode(0, 0, 2, 3, 0x00FFFFFF, FillMode::AlternateRowsTint);
  EXPECT_EQ(At(picture, 1, 0), ReferenceBlend(0xFFFFFF, 0x55000000, 50));
  // A skipped row keeps its top byte too.
  EXPECT_EQ(At(picture, 1, 1), 0x55000000u);
  EXPECT_EQ(At(picture, 1, 2), ReferenceBlend(0xFFFFFF, 0x55000000, 50));
}

TEST(Rectangles, ProtectedColourAndKernelFills) {
  Bitmap picture;
  MakeFilled(picture, 4, 4, 0);
  picture.pixels[5] = 9;  // (1, 1)
  // With the last argument 11, the whole rectangle is filled except pixels that already hold the
  // protected colour 9.
  picture.FillRectSpecial(0, 0, 4, 4, 0xFF, 9, 11);
  EXPECT_EQ(ChangedPixels(picture, 0xFF), (Points{{1, 1}}));

  MakeFilled(picture, 4, 4, 0);
  picture.pixels[0] = 9;
  picture.FillRectSpecial(0, 0, 4, 4, 0xFF, 9, 12);
  // With 12, only the border is filled: the inner 2 x 2 block stays, and so does the protected
  // corner.
  EXPECT_EQ(ChangedPixels(picture, 0xFF), (Points{{0, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}));
  EXPECT_EQ(At(picture, 0, 0), 9u);
  picture.FillRectSpecial(0, 0, 4, 4, 0xEE, 9, 3);
  // With 3, nothing is drawn. The same five pixels still differ from 0xFF; a fill with 0xEE would
  // have raised the count.
  EXPECT_EQ(ChangedPixels(picture, 0xFF).size(), 5u);

  // The kernel skips clipping but still keeps inside the pixel array.
  MakeFilled(picture, 4, 4, 0);
  picture.SetClip(2, 2, 3, 3);
  picture.FillRectKernel(-5, -5, 50, 1, 0xFF, 255);
  // Row 0 lies wholly outside the clip rectangle, yet its four pixels are written.
  EXPECT_EQ(ChangedPixels(picture, 0).size(), 4u);
}

TEST(Rectangles, WholePicturePasses) {
  Bitmap picture;
  MakeFilled(picture, 3, 3, 0xFF806040);
  picture.SetClip(1, 1, 2, 2);
  picture.HalveBrightness();  // ignores the clip rectangle, halves the top byte too
  // Each byte is halved separately. Shifting the whole word would push the low bit of 0xFF into
  // red and give 0xC0 instead of 0x40.
  EXPECT_EQ(ChangedPixels(picture, 0x7F403020).size(), 0u);

  picture.ReplaceColour(0x7F403020, 0x01);
  // Unlike the halving, ReplaceColour keeps to the clip rectangle, which is the single pixel (1,
  // 1).
  EXPECT_EQ(ChangedPixels(picture, 0x7F403020), (Points{{1, 1}}));
  picture.AddColour(0x00FF0000);
  EXPECT_EQ(At(picture, 1, 1), 0x00FF0001u);
  picture.SetClip(0, 0, 3, 3);
  picture.AddColour(0x00000010);
  // Red is still 0x40, so the earlier red add did not reach this pixel. AddColour clears the top
  // byte, 0x7F before.
  EXPECT_EQ(At(picture, 0, 0), 0x00403030u);

  MakeFilled(picture, 3, 3, 0xFF204080);
  picture.ToGrey(1, 1, 5, 5);
  // The weights add up to 32, hence the shift by 5: (352 + 1024 + 640) / 32 = 63.
  const uint32_t grey = (11 * 0x20 + 16 * 0x40 + 5 * 0x80) >> 5;
  EXPECT_EQ(At(picture, 2, 2), grey * 0x010101u);
  EXPECT_EQ(At(picture, 0, 2), 0xFF204080u);
  picture.InvertRect(-1, -1, 2, 2);
  // The last two arguments of InvertRect are a width and a height: 2 x 2 from (-1, -1) covers only
  // (0, 0). With the four grey pixels that makes five; read as a corner, they would give seven.
  EXPECT_EQ(ChangedPixels(picture, 0xFF204080).size(), 5u);
  EXPECT_EQ(At(picture, 0, 0), 0x00DFBF7Fu);
  // The limit is 64. Grey and original pixels both have brightness 63 and are replaced, while the
  // inverted one, at 192, is kept.
  picture.ThresholdToColour(int(grey) + 1, 0x00ABCDEF);
  EXPECT_EQ(ChangedPixels(picture, 0x00ABCDEF), (Points{{0, 0}}));  // the inverted pixel is bright
  picture.ToGreyAll();
  // (11 * 0xDF + 16 * 0xBF + 5 * 0x7F) / 32 = 192, or 0xC0.
  EXPECT_EQ(At(picture, 0, 0), 0x00C0C0C0u);
}

TEST(Rectangles, PictureWithoutPixelsDrawsNothing) {
  // A default Bitmap has a null pixel pointer, so every call below must return before it touches
  // memory, even for coordinates such as (0, 0).
  Bitmap empty;
  const int polyline[4] = {0, 0, 5, 5};
  empty.PutPixel(0, 0, 1);
  empty.BlendPixel(0, 0, 1, 128);
  empty.PlotSubpixel(0.5f, 0.5f, 1);
  empty.DrawLine(0, 0, 5, 5, 1);
  empty.DrawThickLine(0, 0, 5, 5, 0, 1);
  empty.DrawPolyline(polyline, 4, 1, true);
  empty.DrawRect(0, 0, 5, 5, 1, 255);
  empty.FillRect(0, 0, 5, 5, 1, 96);
  empty.FillRectMode(0, 0, 5, 5, 1, FillMode::Checker);
  empty.FillRectKernel(0, 0, 5, 5, 1, 255);
  empty.AddColour(1);
  empty.HalveBrightness();
  empty.ReplaceColour(0, 1);
  empty.ToGreyAll();
  empty.ThresholdToColour(10, 1);
  // None of the calls may allocate pixels on demand either.
  EXPECT_EQ(empty.pixels, nullptr);
}
