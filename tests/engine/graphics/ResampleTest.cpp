// Resizing whole pictures: box halving, both bilinear filters, nearest, and pictures that wrap outside memory.
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/ResampleRows.h"

#include "tests/engine/graphics/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using drawtest::At;
using drawtest::MakeCoordinatePicture;
using drawtest::MakeFilled;
using drawtest::MakeFromRows;
using drawtest::PixelsOf;

namespace {

constexpr uint32_t Key = 0xFF00FF;

std::vector<uint32_t> Resampled(const std::vector<std::vector<uint32_t>>& rows, int w, int h, int flags) {
  Bitmap source;
  MakeFromRows(source, rows);
  Bitmap destination;
  EXPECT_TRUE(source.ResampleInto(destination, w, h, flags, Key));
  return PixelsOf(destination);
}

}  // namespace

TEST(Resample, SameSizeCopiesOrDoesNothing) {
  Bitmap picture;
  MakeCoordinatePicture(picture, 5, 4);
  picture.SetClip(1, 1, 3, 3);
  const std::vector<uint32_t> before = PixelsOf(picture);
  EXPECT_TRUE(picture.Resize(5, 4, 0, Key));
  EXPECT_EQ(PixelsOf(picture), before);

  Bitmap copy;
  MakeFilled(copy, 2, 2, 0);
  EXPECT_TRUE(picture.ResampleInto(copy, 5, 4, ResampleFloatBilinear, Key));
  EXPECT_EQ(PixelsOf(copy), before);
  EXPECT_TRUE(picture.ResampleInto(picture, 5, 4, 0, Key));
  EXPECT_EQ(PixelsOf(picture), before);
}

TEST(Resample, ExactHalvingAveragesEveryByteOfEachBlock) {
  struct Case {
    int flags;
    std::vector<uint32_t> block;  // (0, 0), (1, 0), (0, 1), (1, 1)
    uint32_t expected;
  };
  const uint32_t red = 0x00FF0000;
  const uint32_t grey = 0x00606060;
  const Case cases[] = {
      {0, {0, 1, 2, 3}, 1},
      {0, {0xFF000000, 0x01000000, 0x02000000, 0x03000000}, 0x41000000},  // the top byte too
      {0, {Key, Key, Key, red}, 0x00FF00BF},
      {ResampleKeyedHalving, {Key, Key, Key, red}, Key},
      {ResampleKeyedHalving, {Key, grey, grey, grey}, grey},
      {ResampleKeyedHalving, {red, Key, Key, 0x00000080}, 0x007F0040},  // no trace of the key
      {ResampleKeyedHalving, {red, grey, 0x00202020, 0}, 0x005F2020},
      {ResampleKeyedHalving, {Key, Key, Key, Key}, Key},
  };
  for (const Case& c : cases) {
    const std::vector<uint32_t> result =
        Resampled({{c.block[0], c.block[1], 7}, {c.block[2], c.block[3], 7}, {7, 7, 7}}, 1, 1, c.flags);
    EXPECT_EQ(result, std::vector<uint32_t>{c.expected}) << std::hex << c.block[0] << " " << c.block[3];
  }
}

TEST(Resample, BilinearFiltersStartAtTheTopLeftPixel) {
  // Doubling samples at 0 and one half of each column; the last column's neighbour is itself.
  EXPECT_EQ(Resampled({{0x00000000, 0xFFFFFFFF}}, 4, 1, 0),
            (std::vector<uint32_t>{0x00000000, 0x80808080, 0xFFFFFFFF, 0xFFFFFFFF}));
  EXPECT_EQ(Resampled({{0x00000000, 0xFFFFFFFF}}, 4, 1, ResampleFloatBilinear),
            (std::vector<uint32_t>{0x00000000, 0x00808080, 0x00FFFFFF, 0x00FFFFFF}));
  // Two thirds across and down a 2 x 2 picture (step 2730 / 4096): each channel weighs one corner.
  const std::vector<std::vector<uint32_t>> corners = {{0x00000000, 0x00000040}, {0x00004000, 0x00400000}};
  EXPECT_EQ(Resampled(corners, 3, 3, 0)[4], 0x001C0E0Eu);
  EXPECT_EQ(Resampled(corners, 3, 3, ResampleFloatBilinear)[4], 0x001C0E0Eu);
}

TEST(Resample, NearestFlagWinsOverHalving) {
  Bitmap source;
  MakeCoordinatePicture(source, 6, 4);
  Bitmap destination;
  ASSERT_TRUE(source.ResampleInto(destination, 3, 2, ResampleNearest | ResampleKeyedHalving, Key));
  EXPECT_EQ(PixelsOf(destination), (std::vector<uint32_t>{At(source, 0, 0), At(source, 2, 0), At(source, 4, 0),
                                                          At(source, 0, 2), At(source, 2, 2), At(source, 4, 2)}));
}

TEST(Resample, ResizeOfWrappedPixelsTakesItsOwnCopy) {
  std::vector<uint32_t> outside(16);
  for (size_t index = 0; index < outside.size(); ++index) outside[index] = uint32_t(index) * 0x00010101;
  const std::vector<uint32_t> original = outside;
  Bitmap picture;
  picture.Attach(outside.data(), 4, 4);
  ASSERT_TRUE(picture.Resize(2, 2, 0, Key));
  EXPECT_EQ(outside, original);
  EXPECT_NE(picture.pixels, outside.data());
  EXPECT_EQ(At(picture, 1, 1), (uint32_t(10 + 11 + 14 + 15) / 4) * 0x00010101);

  // Resampling a picture into itself at a new size reads the old pixels, not freed ones.
  Bitmap same;
  MakeCoordinatePicture(same, 4, 4);
  ASSERT_TRUE(same.ResampleInto(same, 8, 2, ResampleNearest, Key));
  EXPECT_EQ(same.width, 8);
  EXPECT_EQ(At(same, 7, 1), 0x00010203u);
}

TEST(Resample, EmptyResultsAndPicturesWithoutPixels) {
  Bitmap source;
  MakeCoordinatePicture(source, 4, 4);
  Bitmap destination;
  EXPECT_TRUE(source.ResampleInto(destination, 0, 3, 0, Key));
  EXPECT_EQ(destination.pixels, nullptr);
  EXPECT_FALSE(source.ResampleInto(destination, -1, 3, 0, Key));

  // A run-list picture has no pixels to filter: it stays as it is and reports failure.
  Bitmap runListPicture;
  MakeFilled(runListPicture, 4, 4, 0x00112233);
  ASSERT_TRUE(runListPicture.BuildRunList(Key, 0));
  EXPECT_FALSE(runListPicture.Resize(2, 2, 0, Key));
  EXPECT_NE(runListPicture.runs, nullptr);
  EXPECT_EQ(runListPicture.width, 4);
  Bitmap empty;
  MakeFilled(destination, 3, 3, 9);
  EXPECT_FALSE(empty.ResampleInto(destination, 3, 3, 0, Key));
  EXPECT_EQ(PixelsOf(destination), std::vector<uint32_t>(9, 9));
}

// A one-pixel picture stretched to 8194 columns or rows reaches position 1.0 through accumulated float
// steps; each filter must stay inside the exactly-sized source.
TEST(Resample, EveryFilterStaysInsideTheSource) {
  Bitmap one;
  MakeFilled(one, 1, 1, 0x00123456);
  for (const int flags : {0, int(ResampleNearest), int(ResampleFloatBilinear)})
    for (const bool vertical : {false, true}) {
      Bitmap destination;
      ASSERT_TRUE(one.ResampleInto(destination, vertical ? 1 : 8194, vertical ? 8194 : 1, flags, Key));
      EXPECT_EQ(PixelsOf(destination), std::vector<uint32_t>(8194, 0x00123456)) << flags << " " << vertical;
    }
  const int sizes[][2] = {{1, 1}, {2, 3}, {5, 5}, {7, 2}, {16, 9}};
  for (const auto& from : sizes) {
    Bitmap source;
    MakeCoordinatePicture(source, from[0], from[1]);
    for (const auto& to : sizes)
      for (const int flags : {0, 1, 2, 4, 6})
        for (const int scale : {1, 3}) {
          Bitmap destination;
          ASSERT_TRUE(source.ResampleInto(destination, to[0] * scale, to[1], flags, 0x00010000));
        }
  }
}

TEST(Resample, ResizeInStepsHalvesBeforeTheLastStep) {
  Bitmap stepped;
  MakeCoordinatePicture(stepped, 64, 40);
  Bitmap direct;
  ASSERT_TRUE(direct.Copy(stepped));
  ASSERT_TRUE(stepped.ResizeInSteps(5, 4, 0, Key));
  // 64 x 40 passes through 32 x 20 and 16 x 10, then is filtered down to 5 x 4.
  ASSERT_TRUE(direct.Resize(32, 20, 0, Key));
  ASSERT_TRUE(direct.Resize(16, 10, 0, Key));
  ASSERT_TRUE(direct.Resize(5, 4, 0, Key));
  EXPECT_EQ(PixelsOf(stepped), PixelsOf(direct));

  Bitmap grown;
  MakeCoordinatePicture(grown, 3, 3);
  ASSERT_TRUE(grown.ResizeInSteps(7, 9, 0, Key));
  EXPECT_EQ(grown.width, 7);
  EXPECT_EQ(grown.height, 9);
}

TEST(Resample, DitherTowardFiveSixFive) {
  struct Case {
    int red, green, blue, x, y;
    uint32_t expected;
  };
  const Case cases[] = {
      {8, 4, 16, 0, 0, 0x00080410},                                 // multiples of the step pass unchanged
      {31, 63, 31, 3, 5, 0x001F3F1F},                               // never past the top
      {7, 0, 0, 0, 0, 0x00080000},                                  // 7 of 8 bits set: bit 1 of 0xEF
      {1, 0, 0, 3, 0, 0x00020000},                                  // bit 4 of 0x10 is set: o = 3 + 1
      {1, 0, 0, 4, 0, 0x00010000},    {0, 1, 0, 0, 0, 0x00000100},  // bit 3 of 0x44 is clear
      {0, 3, 0, 5, 1, 0x00000400},                                  // bit 4 of 0xBB is set: o = 5 + 5 + 2
  };
  for (const Case& c : cases)
    EXPECT_EQ(DitherComponent(c.red, c.green, c.blue, c.x, c.y), c.expected)
        << c.red << "," << c.green << "," << c.blue << " at " << c.x << "," << c.y;
}

// The 12-bit filter works on whole rows four bytes at a time; it must match the per-byte formula exactly
// for enlargements, reductions, odd widths and every byte value.
TEST(Resample, FixedPointFilterMatchesThePerByteFormula) {
  const auto reference = [](const Bitmap& source, int w, int h, int x, int y) {
    const uint32_t stepX = uint32_t(float(source.width) / float(w) * 4096.0f);
    const uint32_t stepY = uint32_t(float(source.height) / float(h) * 4096.0f);
    const uint32_t px = stepX * uint32_t(x);
    const uint32_t py = stepY * uint32_t(y);
    const int column = std::min(int(px >> 12), source.width - 1);
    const int row = std::min(int(py >> 12), source.height - 1);
    const int nextColumn = std::min(column + 1, source.width - 1);
    const int nextRow = std::min(row + 1, source.height - 1);
    const uint32_t tx = px & 0xFFF;
    const uint32_t ty = py & 0xFFF;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const auto byte = [&](int i, int j) { return (At(source, i, j) >> shift) & 0xFFu; };
      const uint32_t top = (byte(column, row) * (4096 - tx) + byte(nextColumn, row) * tx) * (4096 - ty);
      const uint32_t bottom = (byte(column, nextRow) * (4096 - tx) + byte(nextColumn, nextRow) * tx) * ty;
      result |= (((top >> 12) + (bottom >> 12) + 2048) >> 12) << shift;
    }
    return result;
  };
  const int sizes[][4] = {{7, 5, 3, 9}, {16, 16, 11, 13}, {5, 3, 17, 8}, {64, 48, 48, 36},
                          {1, 9, 4, 2}, {9, 1, 2, 5},     {6, 6, 5, 7},  {13, 4, 6, 3}};
  uint32_t seed = 12345;
  for (const auto& size : sizes) {
    Bitmap source;
    ASSERT_TRUE(source.Create(size[0], size[1]));
    for (int index = 0; index < size[0] * size[1]; ++index) {
      seed = seed * 1664525u + 1013904223u;
      // Extremes as well as noise, so that the largest products are met.
      source.pixels[index] = index % 5 == 0 ? 0xFFFFFFFFu : index % 7 == 0 ? 0 : seed;
    }
    Bitmap destination;
    ASSERT_TRUE(source.ResampleInto(destination, size[2], size[3], 0, Key));
    std::vector<std::pair<const char*, std::vector<uint32_t>>> results = {{"chosen", PixelsOf(destination)}};
    // Every row-pass set this processor can run, not only the one the filter picks.
    for (const BilinearRowKernels* kernels : {Sse2BilinearRowKernels(), Avx2BilinearRowKernels()}) {
      if (kernels == nullptr) continue;
      ASSERT_TRUE(FixedBilinearWithRows(source, destination, *kernels));
      results.emplace_back(kernels->name, PixelsOf(destination));
    }
    for (const auto& [name, pixels] : results)
      for (int y = 0; y < size[3]; ++y)
        for (int x = 0; x < size[2]; ++x)
          ASSERT_EQ(pixels[size_t(y) * size[2] + x], reference(source, size[2], size[3], x, y))
              << name << " " << size[0] << "x" << size[1] << " to " << size[2] << "x" << size[3] << " at " << x << ","
              << y;
  }
}

// The floating-point filter works on four bytes at once; it must match the per-channel formula, with the
// positions stepped in 32-bit floats from the top-left pixel.
TEST(Resample, FloatFilterMatchesThePerChannelFormula) {
  const int sizes[][4] = {{7, 5, 3, 9}, {16, 16, 11, 13}, {5, 3, 17, 8}, {1, 9, 4, 2}, {13, 4, 6, 3}};
  uint32_t seed = 777;
  for (const auto& size : sizes) {
    Bitmap source;
    ASSERT_TRUE(source.Create(size[0], size[1]));
    for (int index = 0; index < size[0] * size[1]; ++index) {
      seed = seed * 1664525u + 1013904223u;
      source.pixels[index] = index % 5 == 0 ? 0xFFFFFFFFu : seed;
    }
    Bitmap destination;
    ASSERT_TRUE(source.ResampleInto(destination, size[2], size[3], ResampleFloatBilinear, Key));
    const float stepX = float(size[0]) / float(size[2]);
    const float stepY = float(size[1]) / float(size[3]);
    float fy = 0.0f;
    for (int y = 0; y < size[3]; ++y, fy += stepY) {
      float fx = 0.0f;
      for (int x = 0; x < size[2]; ++x, fx += stepX) {
        const int column = std::min(int(std::floor(fx)), size[0] - 1);
        const int row = std::min(int(std::floor(fy)), size[1] - 1);
        const int nextColumn = std::min(column + 1, size[0] - 1);
        const int nextRow = std::min(row + 1, size[1] - 1);
        const float tx = fx - std::floor(fx);
        const float ty = fy - std::floor(fy);
        uint32_t expected = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const auto byte = [&](int i, int j) { return float((At(source, i, j) >> shift) & 0xFFu); };
          const float value = (1.0f - ty) * ((1.0f - tx) * byte(column, row) + tx * byte(nextColumn, row)) +
                              ty * ((1.0f - tx) * byte(column, nextRow) + tx * byte(nextColumn, nextRow)) + 0.5f;
          expected |= uint32_t(value) << shift;
        }
        ASSERT_EQ(At(destination, x, y), expected) << size[0] << "x" << size[1] << " at " << x << "," << y;
      }
    }
  }
}
