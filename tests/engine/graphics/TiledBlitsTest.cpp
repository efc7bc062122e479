// Tiled, checkered, halved, wrapped, interlaced and mirrored blits and the nine-piece frame, drawn into small
// pictures and compared with pixel-by-pixel references.
#include "engine/graphics/Bitmap.h"

#include "tests/engine/graphics/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using drawtest::At;
using drawtest::ChangedPixels;
using drawtest::MakeCoordinatePicture;
using drawtest::MakeFilled;

namespace {

constexpr uint32_t Background = 0x00ABCDEF;

int Wrap(int64_t value, int size) { return int(((value % size) + size) % size); }

// One tiled rectangle, with the destination's clip rectangle.
struct TileCase {
  int sx, sy, w, h, dx, dy;
  int clipLeft, clipTop, clipRight, clipBottom;
};

std::string Describe(const TileCase& c) {
  return "sx " + std::to_string(c.sx) + " sy " + std::to_string(c.sy) + " w " + std::to_string(c.w) + " h " +
         std::to_string(c.h) + " dx " + std::to_string(c.dx) + " dy " + std::to_string(c.dy);
}

const std::vector<TileCase>& TileCases() {
  static const std::vector<TileCase> cases = {
      {0, 0, 24, 20, 0, 0, 0, 0, 24, 20},                      // whole picture, several repeats
      {3, 2, 17, 11, 4, 5, 0, 0, 24, 20},                      // inner rectangle, odd start
      {-1, -3, 10, 9, 2, 2, 0, 0, 24, 20},                     // negative offsets count from the far edges
      {50, 41, 9, 9, 1, 1, 0, 0, 24, 20},                      // offsets beyond the source wrap
      {0, 0, 30, 30, -6, -4, 0, 0, 24, 20},                    // cut at the left and top of the picture
      {2, 1, 30, 30, 10, 8, 0, 0, 24, 20},                     // cut at the right and bottom
      {1, 1, 20, 16, 0, 0, 5, 3, 19, 14},                      // narrowed clip rectangle on every side
      {0, 0, 8, 8, -8, 0, 0, 0, 24, 20},                       // wholly left of the picture
      {0, 0, 5, 5, 30, 0, 0, 0, 24, 20},                       // wholly right of it
      {INT_MAX - 3, INT_MIN + 2, 12, 9, -3, 2, 0, 0, 24, 20},  // extreme offsets
  };
  return cases;
}

// The destination pixel (x, y) of a tiled draw takes source pixel ((sx + x - dx) mod W, (sy + y - dy) mod H).
template <typename Rule>
void ReferenceTiled(Bitmap& destination, const Bitmap& source, const TileCase& c, Rule rule) {
  for (int y = std::max(c.dy, c.clipTop); y < std::min<int64_t>(int64_t(c.dy) + c.h, c.clipBottom); ++y)
    for (int x = std::max(c.dx, c.clipLeft); x < std::min<int64_t>(int64_t(c.dx) + c.w, c.clipRight); ++x) {
      const int u = Wrap(int64_t(c.sx) + x - c.dx, source.width);
      const int v = Wrap(int64_t(c.sy) + y - c.dy, source.height);
      uint32_t& d = destination.pixels[size_t(y) * destination.width + x];
      d = rule(d, At(source, u, v), x, y, u);
    }
}

void Prepare(Bitmap& picture, const TileCase& c) {
  MakeFilled(picture, 24, 20, Background);
  picture.SetClip(c.clipLeft, c.clipTop, c.clipRight, c.clipBottom);
}

}  // namespace

TEST(TiledBlits, TiledAndWrappedCopiesRepeatTheSource) {
  Bitmap source;
  MakeCoordinatePicture(source, 7, 5);
  for (const TileCase& c : TileCases()) {
    SCOPED_TRACE(Describe(c));
    Bitmap expected, tiled, wrapped;
    Prepare(expected, c);
    Prepare(tiled, c);
    Prepare(wrapped, c);
    ReferenceTiled(expected, source, c, [](uint32_t, uint32_t s, int, int, int) { return s; });
    tiled.BlitTiled(source, c.sx, c.sy, c.w, c.h, c.dx, c.dy);
    wrapped.BlitWrapped(source, c.sx, c.sy, c.w, c.h, c.dx, c.dy);
    EXPECT_EQ(drawtest::PixelsOf(tiled), drawtest::PixelsOf(expected));
    EXPECT_EQ(drawtest::PixelsOf(wrapped), drawtest::PixelsOf(expected));
  }
}

TEST(TiledBlits, KnownRowsOfATiledCopy) {
  Bitmap source;
  MakeCoordinatePicture(source, 8, 1, 0);
  Bitmap fromLast, fromSeven;
  MakeFilled(fromLast, 12, 1, 0xFFFFFFFF);
  MakeFilled(fromSeven, 12, 1, 0xFFFFFFFF);
  fromLast.BlitTiled(source, -1, 0, 12, 1, 0, 0);
  fromSeven.BlitTiled(source, 7, 0, 12, 1, 0, 0);
  EXPECT_EQ(drawtest::PixelsOf(fromLast), (std::vector<uint32_t>{7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2}));
  EXPECT_EQ(drawtest::PixelsOf(fromSeven), drawtest::PixelsOf(fromLast));

  Bitmap narrow, row;
  MakeCoordinatePicture(narrow, 4, 4, 0);
  MakeFilled(row, 10, 1, 0xFFFFFFFF);
  row.BlitTiled(narrow, 2, 0, 10, 1, 0, 0);
  EXPECT_EQ(drawtest::PixelsOf(row), (std::vector<uint32_t>{2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST(TiledBlits, HalvedCopyDimsTheDestinationAndAdds) {
  Bitmap source;
  MakeCoordinatePicture(source, 5, 6, 0x00101010);
  for (const TileCase& c : TileCases()) {
    SCOPED_TRACE(Describe(c));
    Bitmap expected, halved;
    Prepare(expected, c);
    Prepare(halved, c);
    ReferenceTiled(expected, source, c,
                   [](uint32_t d, uint32_t s, int, int, int) { return ((d >> 1) & 0x7F7F7F7Fu) + s; });
    halved.BlitOverHalved(source, c.sx, c.sy, c.w, c.h, c.dx, c.dy);
    EXPECT_EQ(drawtest::PixelsOf(halved), drawtest::PixelsOf(expected));
  }
  Bitmap pixel, texture;
  MakeFilled(pixel, 1, 1, 0x00808080);
  MakeFilled(texture, 1, 1, 0x00101010);
  pixel.BlitOverHalved(texture, 0, 0, 1, 1, 0, 0);
  EXPECT_EQ(At(pixel, 0, 0), 0x00505050u);
}

TEST(TiledBlits, CheckeredCopyWritesEveryOtherPixelOfEachPiece) {
  Bitmap source;
  MakeCoordinatePicture(source, 7, 5);
  for (const TileCase& c : TileCases())
    for (const auto& [phaseX, phaseY] : std::vector<std::pair<int, int>>{{0, 0}, {-1, 0}, {3, 8}, {INT_MIN, 1}}) {
      SCOPED_TRACE(Describe(c) + " phase " + std::to_string(phaseX) + "," + std::to_string(phaseY));
      Bitmap expected, checkered;
      Prepare(expected, c);
      Prepare(checkered, c);
      // Each row is laid in pieces that end at the source's right edge; within a piece the pixels at
      // offsets B, B + 2, ... are written, B being the parity of the row's first pixel and the phases.
      const int firstX = std::max(c.dx, c.clipLeft), firstY = std::max(c.dy, c.clipTop);
      ReferenceTiled(expected, source, c,
                     [&, phaseX = phaseX, phaseY = phaseY](uint32_t d, uint32_t s, int x, int y, int u) {
                       const int64_t b = (int64_t(firstX) + phaseX + firstY + phaseY + (y - firstY)) & 1;
                       const int startU = Wrap(int64_t(c.sx) + firstX - c.dx, source.width);
                       // Offset within the piece: the first piece starts at startU, later ones at column 0.
                       const int64_t offset = (x - firstX) < source.width - startU ? x - firstX : u;
                       return (offset & 1) == b ? s : d;
                     });
      checkered.BlitTiledCheckered(source, c.sx, c.sy, c.w, c.h, c.dx, c.dy, phaseX, phaseY);
      EXPECT_EQ(drawtest::PixelsOf(checkered), drawtest::PixelsOf(expected));
    }

  Bitmap wide, picture;
  MakeFilled(wide, 8, 2, 0x00FFFFFF);
  MakeFilled(picture, 8, 2, 0);
  picture.BlitTiledCheckered(wide, 0, 0, 8, 2, 0, 0, 0, 0);
  EXPECT_EQ(ChangedPixels(picture, 0),
            (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {1, 1}, {3, 1}, {5, 1}, {7, 1}}));
  MakeFilled(picture, 8, 1, 0);
  picture.BlitTiledCheckered(wide, 0, 0, 8, 1, 0, 0, -1, 0);
  EXPECT_EQ(ChangedPixels(picture, 0), (std::vector<std::pair<int, int>>{{1, 0}, {3, 0}, {5, 0}, {7, 0}}));
}

TEST(TiledBlits, CopyAlternatePixelsStaysWithinItsCount) {
  for (int n = 0; n <= 9; ++n) {
    std::vector<uint32_t> to(12, 0), from(12, 7);
    CopyAlternatePixels(to.data(), from.data(), n);
    for (int k = 0; k < 12; ++k)
      EXPECT_EQ(to[size_t(k)], (k % 2 == 0 && k < (n >> 1) * 2) ? 7u : 0u) << "n " << n << " at " << k;
  }
}

TEST(TiledBlits, SourcesWithoutPixelsDrawNothing) {
  Bitmap empty, picture, runListOnly;
  MakeFilled(picture, 8, 8, Background);
  MakeFilled(runListOnly, 4, 4, 0x00112233);
  ASSERT_TRUE(runListOnly.BuildRunList(0x00FF00FF, 0));
  for (const Bitmap* source : {&empty, &runListOnly}) {
    picture.BlitTiled(*source, 0, 0, 8, 8, 0, 0);
    picture.BlitTiledCheckered(*source, 0, 0, 8, 8, 0, 0, 0, 0);
    picture.BlitOverHalved(*source, 0, 0, 8, 8, 0, 0);
    picture.BlitWrapped(*source, 0, 0, 8, 8, 0, 0);
    picture.BlitInterlaced(*source, 0, 0, 8, 8, 0, 0, 0, 1);
    picture.BlitMirrored(*source, 0, 0, 8, 8, 0, 0);
    picture.DrawNineSlice(*source, 0, 0, 8, 8, 255, 0, 0, 0, 0);
  }
  EXPECT_TRUE(ChangedPixels(picture, Background).empty());
  Bitmap source;
  MakeCoordinatePicture(source, 4, 4);
  empty.BlitTiled(source, 0, 0, 8, 8, 0, 0);
  empty.BlitMirrored(source, 0, 0, 4, 4, 0, 0);
  empty.DrawNineSlice(source, 0, 0, 8, 8, 255, 0, 0, 0, 0);
  EXPECT_EQ(empty.pixels, nullptr);
}

TEST(TiledBlits, InterlacedCopyTakesEveryStepthRow) {
  Bitmap source;
  MakeCoordinatePicture(source, 6, 12);
  struct Case {
    int sy, dy, rowOffset, step, clipTop;
    std::vector<int> rows;  // destination rows written
  };
  const Case cases[] = {
      {0, 0, 1, 2, 0, {1, 3, 5, 7, 9, 11}},
      {0, 2, 0, 3, 0, {2, 5, 8, 11}},
      {2, 0, 1, 4, 0, {1, 5, 9}},
      // Rows cut away at the top keep the rectangle's phase.
      {0, 0, 1, 2, 4, {5, 7, 9, 11}},
      {0, -3, 0, 2, 0, {1, 3, 5, 7}},
      {0, 0, 0, 0, 0, {}},
      {0, 0, 0, -2, 0, {}},
      {0, 0, 0, INT_MAX, 0, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dy " + std::to_string(c.dy) + " offset " + std::to_string(c.rowOffset) + " step " +
                 std::to_string(c.step));
    Bitmap picture;
    MakeFilled(picture, 6, 12, 0);
    picture.SetClip(0, c.clipTop, 6, 12);
    picture.BlitInterlaced(source, 0, c.sy, 6, 12, 0, c.dy, c.rowOffset, c.step);
    std::vector<int> rows;
    for (int y = 0; y < 12; ++y) {
      if (At(picture, 0, y) == 0) continue;
      rows.push_back(y);
      for (int x = 0; x < 6; ++x) ASSERT_EQ(At(picture, x, y), At(source, x, c.sy + y - c.dy));
    }
    EXPECT_EQ(rows, c.rows);
  }
}

TEST(TiledBlits, MirroredCopyReversesEachRow) {
  Bitmap source;
  MakeCoordinatePicture(source, 10, 6);
  struct Case {
    int sx, sy, w, h, dx, dy;
  };
  for (const Case& c : {Case{0, 0, 10, 6, 2, 1}, Case{0, 0, 10, 6, -3, 0}, Case{-2, 1, 10, 6, 4, -2},
                        Case{3, 0, 20, 4, 15, 3}, Case{0, 0, 10, 6, 30, 0}, Case{INT_MIN, 0, 5, 5, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.sx) + "," + std::to_string(c.dx));
    Bitmap expected, mirrored;
    MakeFilled(expected, 20, 10, Background);
    MakeFilled(mirrored, 20, 10, Background);
    expected.SetClip(0, 0, 18, 9);
    mirrored.SetClip(0, 0, 18, 9);
    for (int j = 0; j < c.h; ++j)
      for (int i = 0; i < c.w; ++i) {
        const int64_t u = int64_t(c.sx) + i, v = int64_t(c.sy) + j;
        const int64_t x = int64_t(c.dx) + c.w - 1 - i, y = int64_t(c.dy) + j;
        if (u >= 0 && u < 10 && v >= 0 && v < 6 && x >= 0 && x < 18 && y >= 0 && y < 9)
          expected.pixels[y * 20 + x] = At(source, int(u), int(v));
      }
    mirrored.BlitMirrored(source, c.sx, c.sy, c.w, c.h, c.dx, c.dy);
    EXPECT_EQ(drawtest::PixelsOf(mirrored), drawtest::PixelsOf(expected));
  }
  // At dx = -3 the columns 0 to 6 show source columns 6 down to 0.
  Bitmap row;
  MakeFilled(row, 10, 6, 0);
  row.BlitMirrored(source, 0, 0, 10, 6, -3, 0);
  for (int x = 0; x <= 6; ++x) EXPECT_EQ(At(row, x, 0), At(source, 6 - x, 0));
}

TEST(TiledBlits, NineSliceLaysCornersEdgesAndRepeatedMiddles) {
  // A 7 x 7 skin: a middle of 3 leaves 2-pixel corners; the default middle of 2 leaves corners of 2 and a
  // right or bottom corner taken from column 4.
  Bitmap skin;
  MakeCoordinatePicture(skin, 7, 7);
  // Which skin column (or row) lands on x of a frame from x0 to x1 with a middle of m pixels.
  auto skinColumn = [](int x, int x0, int x1, int m) {
    const int corner = (7 - m) / 2;
    if (x < x0 + corner) return x - x0;
    if (x >= x1 - corner) return corner + m + x - (x1 - corner);
    return corner + (x - x0 - corner) % m;
  };
  struct Case {
    int x0, y0, x1, y1, middle;  // middle 0 takes a third of the skin
  };
  for (const Case& c : {Case{1, 2, 15, 12, 3}, Case{0, 0, 11, 9, 0}, Case{-4, -5, 20, 14, 3}, Case{3, 3, 7, 7, 3}}) {
    SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + " to " + std::to_string(c.x1) + "," +
                 std::to_string(c.y1));
    Bitmap picture;
    MakeFilled(picture, 16, 14, 0);
    picture.SetClip(0, 0, 16, 13);
    picture.DrawNineSlice(skin, c.x0, c.y0, c.x1, c.y1, 255, 0, 0, c.middle, c.middle);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1 && y < 13;
        const int m = c.middle == 0 ? 7 / 3 : c.middle;
        const uint32_t expected = inside ? At(skin, skinColumn(x, c.x0, c.x1, m), skinColumn(y, c.y0, c.y1, m)) : 0;
        ASSERT_EQ(At(picture, x, y), expected) << x << "," << y;
      }
  }
}

TEST(TiledBlits, NineSliceBlendsOrKeysAndRefusesImpossibleMiddles) {
  Bitmap skin;
  MakeFilled(skin, 3, 3, 0x00FFFFFF);
  skin.pixels[4] = 0x00FF00FF;  // the middle is the key colour
  Bitmap picture;
  MakeFilled(picture, 9, 9, 0);
  picture.DrawNineSlice(skin, 0, 0, 9, 9, 255, 0x00FF00FF, 1, 0, 0);
  EXPECT_EQ(At(picture, 4, 4), 0u);
  EXPECT_EQ(At(picture, 4, 0), 0x00FFFFFFu);
  EXPECT_EQ(At(picture, 0, 4), 0x00FFFFFFu);
  MakeFilled(picture, 9, 9, 0);
  picture.DrawNineSlice(skin, 0, 0, 9, 9, 128, 0, 0, 0, 0);
  EXPECT_EQ(At(picture, 0, 0), 0x007F7F7Fu);

  // A skin too small for a default middle, and middles larger than the skin, draw nothing (and never loop).
  Bitmap tiny;
  MakeFilled(tiny, 2, 2, 0x00FFFFFF);
  MakeFilled(picture, 9, 9, 0);
  picture.DrawNineSlice(tiny, 0, 0, 9, 9, 255, 0, 0, 0, 0);
  picture.DrawNineSlice(skin, 0, 0, 9, 9, 255, 0, 0, 4, 1);
  picture.DrawNineSlice(skin, 0, 0, 9, 9, 255, 0, 0, -1, 1);
  EXPECT_TRUE(ChangedPixels(picture, 0).empty());
  // A frame spanning the whole coordinate range finishes at once: only the visible repeats are drawn.
  picture.DrawNineSlice(skin, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 255, 0, 0, 1, 1);
  EXPECT_EQ(At(picture, 4, 4), 0x00FF00FFu);
}
