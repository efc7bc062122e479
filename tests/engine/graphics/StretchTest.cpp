// Stretched blits: which source pixel each destination pixel takes, the combining modes, and fetches kept inside.
#include "engine/graphics/Bitmap.h"

#include "tests/engine/graphics/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using drawtest::At;
using drawtest::ChangedPixels;
using drawtest::MakeCoordinatePicture;
using drawtest::MakeFilled;
using drawtest::ReferenceBlend;

namespace {

// The source column and row a coordinate-picture pixel came from.
int SourceColumn(uint32_t pixel) { return int(pixel & 0xFF); }
int SourceRow(uint32_t pixel) { return int((pixel >> 8) & 0xFF); }

std::vector<int> ColumnsOfRow(const Bitmap& picture, int row) {
  std::vector<int> columns;
  for (int x = 0; x < picture.width; ++x) columns.push_back(SourceColumn(At(picture, x, row)));
  return columns;
}

}  // namespace

TEST(Stretch, NearestSourcePixelForEveryDestinationPixel) {
  Bitmap source;
  MakeCoordinatePicture(source, 10, 10);
  struct Case {
    int size;
    std::vector<int> columns;
  };
  const Case cases[] = {
      {20, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}},
      {5, {0, 2, 4, 6, 8}},
      {3, {0, 3, 6}},
  };
  for (const Case& c : cases) {
    // The plain copy runs in fixed point, the keyed copy in floating point: both sample alike here.
    for (const bool keyed : {false, true}) {
      Bitmap destination;
      MakeFilled(destination, c.size, c.size, 0);
      destination.StretchBlit(source, 0, 0, c.size, c.size, 0xFF00FF, 255, keyed, StretchMode::Copy);
      EXPECT_EQ(ColumnsOfRow(destination, 0), c.columns) << c.size << " keyed " << keyed;
      for (int y = 0; y < c.size; ++y)
        EXPECT_EQ(SourceRow(At(destination, 0, y)), c.columns[size_t(y)]) << c.size << " row " << y;
    }
  }
}

TEST(Stretch, ClippedStartSamplesFromTheCutOffPosition) {
  Bitmap source;
  MakeCoordinatePicture(source, 9, 4);
  Bitmap destination;
  MakeFilled(destination, 12, 4, 0);
  destination.SetClip(0, 1, 12, 4);
  // Step 0.75: the five columns cut off on the left start sampling at 3.75; the three rows cut off at
  // the top (step 0.8) at 2.4.
  destination.StretchCopy(source, -5, -2, 12, 5, 255);
  EXPECT_EQ(ColumnsOfRow(destination, 1), (std::vector<int>{3, 4, 5, 6, 6, 7, 8, 0, 0, 0, 0, 0}));
  EXPECT_EQ(SourceRow(At(destination, 0, 1)), 2);
  EXPECT_EQ(SourceRow(At(destination, 0, 2)), 3);
  EXPECT_EQ(At(destination, 0, 0), 0u);
  EXPECT_EQ(At(destination, 0, 3), 0u);
}

TEST(Stretch, ModesOpacityAndKey) {
  const uint32_t key = 0xFF00FF;
  Bitmap source;
  drawtest::MakeFromRows(source, {{0x00102030, 0, key, 0x01000000}});
  const uint32_t d = 0x55203040;
  struct Case {
    Opacity opacity;
    bool useKey;
    StretchMode mode;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {255, false, StretchMode::Copy, {0x00102030, 0, key, 0x01000000}},
      {255, true, StretchMode::Add, {0x00102030, 0, d, 0x01000000}},  // the key wins over the mode
      {255, false, StretchMode::Add, {0x00305070, d, 0x00FF30FF, 0x00203040}},
      {255, false, StretchMode::Subtract, {0x00101010, d, 0x00003000, 0x00203040}},
      {255, false, StretchMode(3), {d, d, d, d}},
      {128,
       false,
       StretchMode::Add,
       {ReferenceBlend(0x00102030, d, 128), ReferenceBlend(0, d, 128), ReferenceBlend(key, d, 128),
        ReferenceBlend(0x01000000, d, 128)}},
      {128,
       true,
       StretchMode::Copy,
       {ReferenceBlend(0x00102030, d, 128), ReferenceBlend(0, d, 128), d, ReferenceBlend(0x01000000, d, 128)}},
      {0, false, StretchMode::Copy, {d, d, d, d}},
  };
  for (const Case& c : cases) {
    Bitmap destination;
    MakeFilled(destination, 4, 1, d);
    destination.StretchBlit(source, 0, 0, 4, 1, key, c.opacity, c.useKey, c.mode);
    EXPECT_EQ(drawtest::PixelsOf(destination), c.expected) << int(c.opacity) << " " << c.useKey << " " << int(c.mode);
  }
  // The saturating add does not skip zero source pixels, and clears the top byte.
  Bitmap destination;
  MakeFilled(destination, 8, 2, d);
  destination.StretchAdd(source, 0, 0, 8, 2);
  EXPECT_EQ(At(destination, 2, 1), 0x00203040u);
  EXPECT_EQ(At(destination, 1, 0), 0x00305070u);
}

TEST(Stretch, EmptyRectanglesAndPicturesDrawNothing) {
  Bitmap source;
  MakeCoordinatePicture(source, 4, 4);
  Bitmap empty;
  Bitmap destination;
  MakeFilled(destination, 8, 8, 0);
  destination.StretchCopy(source, 0, 0, 0, 8, 255);
  destination.StretchCopy(source, 0, 0, 8, -3, 255);
  destination.StretchCopy(empty, 0, 0, 8, 8, 255);
  destination.StretchAdd(empty, 0, 0, 8, 8);
  destination.StretchCopy(source, 8, 0, 8, 8, 255);
  destination.StretchCopy(source, -8, 0, 8, 8, 255);
  destination.StretchBlit(source, -2000000000, -2000000000, 2000000000, 2000000000, 0, 128, 1, StretchMode::Copy);
  EXPECT_TRUE(ChangedPixels(destination, 0).empty());
  empty.StretchCopy(source, 0, 0, 8, 8, 255);
  EXPECT_EQ(empty.pixels, nullptr);
}

// Float positions accumulated over many columns can land on the source's width itself: a one-pixel
// source stretched to 8194 columns reaches 1.0 at the last one. Every path must hold it to the last column.
TEST(Stretch, AccumulatedSteppingStaysInsideTheSource) {
  Bitmap source;
  MakeFilled(source, 1, 1, 0x00123456);
  const int length = 8194;
  struct Case {
    Opacity opacity;
    bool useKey;
    StretchMode mode;
    uint32_t expected;
  };
  const Case cases[] = {
      {255, true, StretchMode::Copy, 0x00123456},  {255, false, StretchMode::Add, 0x00123456},
      {255, false, StretchMode::Subtract, 0},      {128, false, StretchMode::Copy, ReferenceBlend(0x00123456, 0, 128)},
      {255, false, StretchMode::Copy, 0x00123456},
  };
  for (const Case& c : cases) {
    for (const bool vertical : {false, true}) {
      Bitmap destination;
      MakeFilled(destination, vertical ? 1 : length, vertical ? length : 1, 0);
      destination.StretchBlit(source, 0, 0, destination.width, destination.height, 0xFF00FF, c.opacity, c.useKey,
                              c.mode);
      EXPECT_EQ(drawtest::PixelsOf(destination), std::vector<uint32_t>(length, c.expected))
          << int(c.opacity) << " " << int(c.mode) << " vertical " << vertical;
    }
  }
}

TEST(Stretch, RowKernelHoldsPositionsPastTheEndToTheLastPixel) {
  Bitmap source;
  MakeCoordinatePicture(source, 3, 2);
  std::vector<uint32_t> out(12, 0);
  // Starts at column 1.5 and row 1 and steps one column per pixel: from the third pixel on, past the end.
  StretchRowKernel(out.data(), 6, source.pixels, 3, 3, 2, 6, 2, 0x10000, 0x10000, 0x18000, 0x10000);
  const std::vector<uint32_t> lastRow = {At(source, 1, 1), At(source, 2, 1), At(source, 2, 1),
                                         At(source, 2, 1), At(source, 2, 1), At(source, 2, 1)};
  EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.begin() + 6), lastRow);
  EXPECT_EQ(std::vector<uint32_t>(out.begin() + 6, out.end()), lastRow);
}

// Every size and placement of every path, sources in exactly-sized heap blocks: AddressSanitizer fails the
// test on any read outside the source or write outside the destination.
TEST(Stretch, SweepOfScalesAndPlacementsStaysInBounds) {
  Bitmap destination;
  MakeFilled(destination, 37, 29, 0);
  destination.SetClip(3, 2, 33, 27);
  const int sourceSizes[][2] = {{1, 1}, {1, 7}, {5, 3}, {16, 16}, {31, 9}, {64, 2}};
  for (const auto& size : sourceSizes) {
    Bitmap source;
    MakeCoordinatePicture(source, size[0], size[1]);
    for (int w = 1; w <= 90; w += 7)
      for (int h = 1; h <= 70; h += 9)
        for (int x = -w - 1; x <= 40; x += 6)
          for (const int y : {-h, -3, 0, 5, 28}) {
            destination.StretchCopy(source, x, y, w, h, 255);
            destination.StretchBlit(source, x, y, w, h, 0x10001, 255, 1, StretchMode::Copy);
            destination.StretchBlit(source, x, y, w, h, 0, 255, 0, StretchMode::Add);
            destination.StretchBlit(source, x, y, w, h, 0, 77, 0, StretchMode::Copy);
            destination.StretchAdd(source, x, y, w, h);
          }
  }
  // Nothing outside the clip rectangle was touched.
  for (int y = 0; y < destination.height; ++y) {
    for (int x = 0; x < destination.width; ++x) {
      if (x < 3 || x >= 33 || y < 2 || y >= 27) {
        ASSERT_EQ(At(destination, x, y), 0u) << x << "," << y;
      }
    }
  }
}
