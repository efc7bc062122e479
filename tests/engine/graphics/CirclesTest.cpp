// Circles, discs, polygon fills and outline passes drawn into small pictures and compared with plain references.
#include "engine/core/MathHelpers.h"
#include "engine/graphics/Bitmap.h"

#include "tests/engine/graphics/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using drawtest::At;
using drawtest::ChangedPixels;
using drawtest::MakeFilled;
using drawtest::ReferenceBlend;
using Points = std::vector<std::pair<int, int>>;

namespace {

constexpr uint32_t Background = 0x00102030;
constexpr uint32_t Ink = 0x00F0A050;

// The ideal circle of radius r: in the first octant, row y takes the column nearest to sqrt(r^2 - y^2);
// the other seven octants mirror it.
std::set<std::pair<int, int>> ReferenceCircle(int r) {
  std::set<std::pair<int, int>> points;
  for (int y = 0;; ++y) {
    const int x = int(std::lround(std::sqrt(double(r * r - y * y))));
    if (r * r - y * y < 0 || x < y) break;
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        points.insert({sx * x, sy * y});
        points.insert({sx * y, sy * x});
      }
  }
  return points;
}

// Each row of the reference circle filled from its leftmost to its rightmost pixel.
std::map<int, std::pair<int, int>> ReferenceDiscRows(int r) {
  std::map<int, std::pair<int, int>> rows;
  for (const auto& [x, y] : ReferenceCircle(r)) {
    auto found = rows.find(y);
    if (found == rows.end())
      rows[y] = {x, x};
    else
      found->second = {std::min(found->second.first, x), std::max(found->second.second, x)};
  }
  return rows;
}

std::set<std::pair<int, int>> Offsets(const Points& points, int cx, int cy) {
  std::set<std::pair<int, int>> offsets;
  for (const auto& [x, y] : points) offsets.insert({x - cx, y - cy});
  return offsets;
}

// Scan-line reference for polygons whose edges move at most one pixel per row: on row r the edge crossings
// at y = r (each edge covering top <= r < bottom) are paired, and a pixel is filled when its centre lies
// between a pair.
std::set<std::pair<int, int>> ReferencePolygon(const std::vector<int>& points) {
  std::set<std::pair<int, int>> filled;
  const int count = int(points.size() / 2);
  for (int row = -50; row < 100; ++row) {
    std::vector<double> crossings;
    for (int k = 0; k < count; ++k) {
      const int next = (k + 1) % count;
      double xa = points[2 * k], ya = points[2 * k + 1], xb = points[2 * next], yb = points[2 * next + 1];
      if (ya == yb) continue;
      if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
      }
      if (row >= ya && row < yb) crossings.push_back(xa + (xb - xa) * (row - ya) / (yb - ya));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2)
      for (int column = -50; column < 100; ++column)
        if (column + 0.5 > crossings[k] && column + 0.5 < crossings[k + 1]) filled.insert({column, row});
  }
  return filled;
}

std::set<std::pair<int, int>> ChangedSet(const Bitmap& picture, uint32_t background) {
  const Points changed = ChangedPixels(picture, background);
  return {changed.begin(), changed.end()};
}

class Circles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitTrigTables(); }
};

}  // namespace

TEST_F(Circles, OutlinesMatchTheIdealCircleAndPlotEachPixelOnce) {
  for (int r = 0; r <= 40; ++r) {
    SCOPED_TRACE("radius " + std::to_string(r));
    const int centre = 45;
    const auto expected = ReferenceCircle(r);
    // At opacity 128 a pixel plotted twice would come out darker than the others.
    const uint32_t once = ReferenceBlend(Ink, Background, 128);
    for (const Opacity opacity : {Opacity(255), Opacity(128)}) {
      Bitmap picture;
      MakeFilled(picture, 91, 91, Background);
      picture.DrawCircle(centre, centre, r, Ink, opacity);
      EXPECT_EQ(Offsets(ChangedPixels(picture, Background), centre, centre), expected);
      for (const auto& [x, y] : ChangedPixels(picture, Background))
        ASSERT_EQ(At(picture, x, y), opacity == 255 ? Ink : once);
    }
    Bitmap blended;
    MakeFilled(blended, 91, 91, Background);
    blended.DrawCircleBlended(centre, centre, r, Ink, 128);
    const std::set<std::pair<int, int>> expectedBlended = r == 0 ? std::set<std::pair<int, int>>() : expected;
    EXPECT_EQ(Offsets(ChangedPixels(blended, Background), centre, centre), expectedBlended);
    for (const auto& [x, y] : ChangedPixels(blended, Background)) ASSERT_EQ(At(blended, x, y), once);
  }
}

TEST_F(Circles, SmallOutlinesAreTheKnownShapes) {
  Bitmap picture;
  MakeFilled(picture, 7, 7, 0);
  picture.DrawCircle(3, 3, 2, Ink, 255);
  EXPECT_EQ(ChangedPixels(picture, 0),
            (Points{{2, 1}, {3, 1}, {4, 1}, {1, 2}, {5, 2}, {1, 3}, {5, 3}, {1, 4}, {5, 4}, {2, 5}, {3, 5}, {4, 5}}));
  MakeFilled(picture, 7, 7, 0);
  picture.DrawCircle(3, 3, 1, Ink, 255);
  EXPECT_EQ(ChangedPixels(picture, 0), (Points{{3, 2}, {2, 3}, {4, 3}, {3, 4}}));
  MakeFilled(picture, 7, 7, 0);
  picture.DrawCircle(3, 3, 0, Ink, 255);
  EXPECT_EQ(ChangedPixels(picture, 0), (Points{{3, 3}}));
  // At opacity 255 the blended outline still blends: white over black gives 0xFE.
  MakeFilled(picture, 7, 7, 0);
  picture.DrawCircleBlended(3, 3, 2, 0x00FFFFFF, 255);
  EXPECT_EQ(At(picture, 1, 3), 0x00FEFEFEu);
}

TEST_F(Circles, DiscsFillEachReferenceRowOnce) {
  for (int r = 0; r <= 40; ++r) {
    SCOPED_TRACE("radius " + std::to_string(r));
    const int centre = 45;
    Bitmap picture;
    MakeFilled(picture, 91, 91, Background);
    picture.FillCircle(centre, centre, r, Ink, 128);
    std::set<std::pair<int, int>> expected;
    for (const auto& [row, span] : ReferenceDiscRows(r))
      for (int x = span.first; x <= span.second; ++x) expected.insert({x, row});
    EXPECT_EQ(Offsets(ChangedPixels(picture, Background), centre, centre), expected);
    const uint32_t once = ReferenceBlend(Ink, Background, 128);
    for (const auto& [x, y] : ChangedPixels(picture, Background)) ASSERT_EQ(At(picture, x, y), once);
  }
}

TEST_F(Circles, SmallDiscsAreTheKnownShapes) {
  Bitmap picture;
  MakeFilled(picture, 7, 7, 0);
  picture.FillCircle(3, 3, 1, Ink, 255);
  EXPECT_EQ(ChangedPixels(picture, 0), (Points{{3, 2}, {2, 3}, {3, 3}, {4, 3}, {3, 4}}));
  MakeFilled(picture, 7, 7, 0);
  picture.FillCircle(3, 3, 2, Ink, 255);
  std::vector<int> rowLengths;
  for (int y = 0; y < 7; ++y) {
    int length = 0;
    for (int x = 0; x < 7; ++x) length += At(picture, x, y) == Ink;
    if (length > 0) rowLengths.push_back(length);
  }
  EXPECT_EQ(rowLengths, (std::vector<int>{3, 5, 5, 5, 3}));
}

TEST_F(Circles, TableDiscsStippleTheSpanRows) {
  // Radius 2 spans rows cy-2 .. cy+1 with first and last pixels 0..0, -1..1, -1..1, 0..0.
  Bitmap picture;
  MakeFilled(picture, 8, 8, 0);
  picture.FillCircleFromTable(4, 4, 2, 0x00FFFFFF, 64);
  const uint32_t tint = ReferenceBlend(0x00FFFFFF, 0, 128);
  EXPECT_EQ(ChangedPixels(picture, 0), (Points{{4, 2}, {3, 3}, {5, 3}, {4, 4}}));
  for (const auto& [x, y] : ChangedPixels(picture, 0)) EXPECT_EQ(At(picture, x, y), tint);

  // 127 stipples at the full amount; 128 and above draw the midpoint disc.
  MakeFilled(picture, 8, 8, 0);
  picture.FillCircleFromTable(4, 4, 1, 0x00FFFFFF, 127);
  EXPECT_EQ(ChangedPixels(picture, 0), (Points{{4, 4}}));
  EXPECT_EQ(At(picture, 4, 4), ReferenceBlend(0x00FFFFFF, 0, 255));
  Bitmap disc, reference;
  MakeFilled(disc, 8, 8, 0);
  MakeFilled(reference, 8, 8, 0);
  disc.FillCircleFromTable(4, 4, 2, Ink, 200);
  reference.FillCircle(4, 4, 2, Ink, 200);
  EXPECT_TRUE(disc.Equals(reference));
}

TEST_F(Circles, TableDiscsAboveTheBuiltRadiiWork) {
  // Radius 70 has rows built on demand and handed back; the disc stays inside its square.
  Bitmap picture;
  MakeFilled(picture, 160, 160, 0);
  picture.FillCircleFromTable(80, 80, 70, 0x00FFFFFF, 100);
  for (const auto& [x, y] : ChangedPixels(picture, 0)) {
    ASSERT_GE(x, 10);
    ASSERT_LE(x, 150);
    ASSERT_GE(y, 10);
    ASSERT_LT(y, 150);
    ASSERT_EQ((x + y) % 2, 0);
  }
  EXPECT_FALSE(ChangedPixels(picture, 0).empty());
}

TEST_F(Circles, DiscOutlinesAndSourceDiscs) {
  Bitmap picture;
  MakeFilled(picture, 8, 8, 0x00100000);
  picture.AddCircleOutline(4, 4, 2, 0x00F00000);
  EXPECT_EQ(ChangedPixels(picture, 0x00100000), (Points{{4, 2}, {3, 3}, {5, 3}, {3, 4}, {5, 4}, {4, 5}}));
  EXPECT_EQ(At(picture, 3, 3), 0x00FF0000u);  // the add saturates

  // Even pixels take the colour, odd ones the source laid from the row's first pixel in the picture.
  Bitmap source;
  drawtest::MakeCoordinatePicture(source, 4, 4, 0x00800000);
  MakeFilled(picture, 8, 8, 0);
  picture.BlitDisc(source, 4, 4, 2, 0x00FFFFFF, 255);
  const uint32_t white = ReferenceBlend(0x00FFFFFF, 0, 255);
  EXPECT_EQ(At(picture, 4, 2), white);
  EXPECT_EQ(At(picture, 3, 3), white);
  EXPECT_EQ(At(picture, 4, 3), ReferenceBlend(At(source, 1, 1), 0, 255));
  EXPECT_EQ(At(picture, 5, 3), white);
  EXPECT_EQ(At(picture, 3, 4), ReferenceBlend(At(source, 0, 2), 0, 255));
  EXPECT_EQ(At(picture, 4, 4), white);
  EXPECT_EQ(At(picture, 5, 4), ReferenceBlend(At(source, 2, 2), 0, 255));
  EXPECT_EQ(At(picture, 4, 5), ReferenceBlend(At(source, 0, 3), 0, 255));
  EXPECT_EQ(ChangedPixels(picture, 0).size(), 8u);
}

TEST_F(Circles, EllipsesAndHyperbolasAreSymmetric) {
  struct Case {
    int a;
    int b;
    bool ellipse;
  };
  for (const Case& c : {Case{6, 6, true}, Case{9, 4, true}, Case{3, 8, true}, Case{5, 0, true}, Case{0, 5, true},
                        Case{4, 6, false}, Case{2, 9, false}}) {
    SCOPED_TRACE(std::to_string(c.a) + " x " + std::to_string(c.b));
    Bitmap picture;
    MakeFilled(picture, 41, 41, 0);
    if (c.ellipse)
      picture.DrawEllipse(20, 20, c.a, c.b, Ink);
    else
      picture.DrawHyperbola(20, 20, c.a, c.b, Ink);
    const auto changed = ChangedSet(picture, 0);
    ASSERT_FALSE(changed.empty());
    for (const auto& [x, y] : changed) {
      EXPECT_TRUE(changed.count({40 - x, y})) << x << "," << y;
      EXPECT_TRUE(changed.count({x, 40 - y})) << x << "," << y;
    }
    // The curve passes through its vertices and, for an ellipse, stays within its box.
    EXPECT_TRUE(changed.count({20 + c.a, 20}));
    if (c.ellipse) {
      EXPECT_TRUE(changed.count({20, 20 + c.b}));
      for (const auto& [x, y] : changed) {
        EXPECT_LE(std::abs(x - 20), c.a);
        EXPECT_LE(std::abs(y - 20), c.b);
      }
    }
  }
}

TEST_F(Circles, EllipseOutlinesAreClosedRings) {
  // Steep and flat ellipses alike: every drawn pixel is reached from any other through touching pixels.
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{15, 6}, {4, 18}, {18, 2}, {1, 12}, {10, 10}}) {
    SCOPED_TRACE(std::to_string(a) + " x " + std::to_string(b));
    Bitmap picture;
    MakeFilled(picture, 41, 41, 0);
    picture.DrawEllipse(20, 20, a, b, Ink);
    auto remaining = ChangedSet(picture, 0);
    std::vector<std::pair<int, int>> pending{*remaining.begin()};
    remaining.erase(remaining.begin());
    while (!pending.empty()) {
      const auto [x, y] = pending.back();
      pending.pop_back();
      for (int ny = y - 1; ny <= y + 1; ++ny)
        for (int nx = x - 1; nx <= x + 1; ++nx)
          if (remaining.erase({nx, ny}) != 0) pending.push_back({nx, ny});
    }
    EXPECT_TRUE(remaining.empty());
  }
}

TEST_F(Circles, PolygonsFillConvexAndConcaveShapes) {
  struct Case {
    const char* name;
    std::vector<int> points;
  };
  const Case cases[] = {
      {"square", {0, 0, 10, 0, 10, 10, 0, 10}},
      {"diamond", {10, 0, 20, 10, 10, 20, 0, 10}},
      {"diamond counter-clockwise", {10, 0, 0, 10, 10, 20, 20, 10}},
      {"trapezoid", {5, 2, 15, 2, 20, 7, 0, 7}},
      {"arrow, concave", {0, 0, 10, 10, 20, 0, 20, 20, 0, 20}},
      {"U, concave", {0, 0, 5, 0, 5, 10, 10, 10, 10, 0, 15, 0, 15, 15, 0, 15}},
      {"crossing bow tie", {0, 0, 10, 10, 10, 0, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap picture;
    MakeFilled(picture, 30, 30, 0);
    picture.FillPolygon(c.points.data(), int(c.points.size() / 2), Ink, 255);
    EXPECT_EQ(ChangedSet(picture, 0), ReferencePolygon(c.points));
  }
  // The square fills exactly rows 0 to 9 and columns 0 to 9.
  Bitmap square;
  MakeFilled(square, 12, 12, 0);
  const int points[] = {0, 0, 10, 0, 10, 10, 0, 10};
  square.FillPolygon(points, 4, Ink, 255);
  EXPECT_EQ(ChangedPixels(square, 0).size(), 100u);
  EXPECT_EQ(At(square, 9, 9), Ink);
  EXPECT_EQ(At(square, 10, 9), 0u);
  EXPECT_EQ(At(square, 9, 10), 0u);
}

TEST_F(Circles, SteepAndFlatPolygonEdges) {
  // A flat triangle: each row covers the whole horizontal run of its sloping edges, and no row is empty.
  Bitmap picture;
  MakeFilled(picture, 40, 10, 0);
  const int flat[] = {0, 0, 30, 0, 0, 5};
  picture.FillPolygon(flat, 3, Ink, 255);
  for (int y = 0; y < 5; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < 40; ++x)
      if (At(picture, x, y) == Ink) {
        if (first < 0) first = x;
        last = x;
      }
    EXPECT_EQ(first, 0) << "row " << y;
    // The right edge runs 6 columns per row, from 30 at row 0 to 0 at row 5.
    EXPECT_GE(last, 30 - 6 * (y + 1)) << "row " << y;
    EXPECT_LE(last, 30 - 6 * y) << "row " << y;
  }
  EXPECT_TRUE(ChangedPixels(picture, 0).back().second == 4);
  // Translucent fills blend every pixel once.
  MakeFilled(picture, 40, 10, Background);
  picture.FillPolygon(flat, 3, Ink, 100);
  for (const auto& [x, y] : ChangedPixels(picture, Background))
    ASSERT_EQ(At(picture, x, y), ReferenceBlend(Ink, Background, 100));
}

TEST_F(Circles, OutlinePassesEdgeShapes) {
  const uint32_t centre = 0x00C0C0C0, edge = 0x00E0E000;
  Bitmap picture;
  MakeFilled(picture, 7, 7, 0);
  picture.pixels[3 * 7 + 3] = centre;
  picture.Outline(centre, 0, edge);
  Points ring;
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 4; ++x)
      if (x != 3 || y != 3) ring.push_back({x, y});
  Points changed;
  for (const auto& p : ChangedPixels(picture, 0))
    if (At(picture, p.first, p.second) == edge) changed.push_back(p);
  EXPECT_EQ(changed, ring);
  EXPECT_EQ(ChangedPixels(picture, 0).size(), 9u);

  // Shapes on the clip rectangle's border are outlined too, without writing outside it.
  MakeFilled(picture, 7, 7, 0);
  picture.SetClip(1, 1, 6, 6);
  picture.pixels[1 * 7 + 1] = centre;
  picture.pixels[5 * 7 + 5] = centre;
  picture.Outline(centre, 0, edge);
  EXPECT_EQ(ChangedPixels(picture, 0), (Points{{1, 1}, {2, 1}, {1, 2}, {2, 2}, {4, 4}, {5, 4}, {4, 5}, {5, 5}}));

  // OutlineAt on the clip rectangle's top row leaves the row above alone.
  MakeFilled(picture, 7, 7, 0);
  picture.SetClip(0, 2, 7, 7);
  picture.pixels[2 * 7 + 3] = centre;
  picture.OutlineAt(3, 2, centre, 0, edge);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(At(picture, x, 1), 0u);
  EXPECT_EQ(At(picture, 3, 3), edge);
}

TEST_F(Circles, RecolourEdgesMarksTheBorderOfAShape) {
  const uint32_t a = 0x00AA0000, b = 0x0000BB00;
  Bitmap picture;
  MakeFilled(picture, 7, 7, 0);
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 5; ++x) picture.pixels[y * 7 + x] = a;
  picture.RecolourEdges(a, b);
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 5; ++x) {
      const bool border = x == 1 || x == 5 || y == 1 || y == 5;
      EXPECT_EQ(At(picture, x, y), border ? b : a) << x << "," << y;
    }
}

// Every drawing operation, drawn once with the whole picture as clip rectangle and once with a narrow one:
// inside the narrow rectangle both agree, outside it nothing changes. A picture without pixels draws nothing.
TEST_F(Circles, EveryOperationKeepsToTheClipRectangle) {
  Bitmap source;
  drawtest::MakeCoordinatePicture(source, 16, 16);
  const int triangle[] = {-5, 3, 30, 12, 4, 35};
  const int concave[] = {2, 2, 12, 20, 22, 2, 22, 28, 2, 28};
  const std::vector<std::pair<const char*, std::function<void(Bitmap&)>>> operations = {
      {"circle", [](Bitmap& p) { p.DrawCircle(8, 9, 9, Ink, 255); }},
      {"circle translucent", [](Bitmap& p) { p.DrawCircle(20, 20, 13, Ink, 90); }},
      {"circle mixed", [](Bitmap& p) { p.DrawCircleBlended(22, 6, 11, Ink, 255); }},
      {"disc", [](Bitmap& p) { p.FillCircle(6, 20, 12, Ink, 255); }},
      {"disc translucent", [](Bitmap& p) { p.FillCircle(25, 25, 10, Ink, 77); }},
      {"table disc", [](Bitmap& p) { p.FillCircleFromTable(10, 10, 12, Ink, 60); }},
      {"source disc", [&](Bitmap& p) { p.BlitDisc(source, 18, 12, 11, Ink, 200); }},
      {"disc outline", [](Bitmap& p) { p.AddCircleOutline(15, 15, 14, Ink); }},
      {"ellipse", [](Bitmap& p) { p.DrawEllipse(15, 12, 14, 9, Ink); }},
      {"hyperbola", [](Bitmap& p) { p.DrawHyperbola(15, 15, 3, 12, Ink); }},
      {"triangle", [&](Bitmap& p) { p.FillPolygon(triangle, 3, Ink, 255); }},
      {"concave", [&](Bitmap& p) { p.FillPolygon(concave, 5, Ink, 140); }},
  };
  for (const auto& [name, draw] : operations) {
    SCOPED_TRACE(name);
    Bitmap whole, clipped;
    MakeFilled(whole, 32, 32, Background);
    MakeFilled(clipped, 32, 32, Background);
    clipped.SetClip(7, 5, 23, 19);
    draw(whole);
    draw(clipped);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool inside = x >= 7 && x < 23 && y >= 5 && y < 19;
        ASSERT_EQ(At(clipped, x, y), inside ? At(whole, x, y) : Background) << x << "," << y;
      }
    Bitmap empty;
    draw(empty);
    EXPECT_EQ(empty.pixels, nullptr);
  }
}

TEST_F(Circles, ExtremeCoordinatesDrawOnlyWhatIsVisible) {
  Bitmap picture;
  MakeFilled(picture, 16, 16, 0);
  picture.DrawCircle(INT_MAX - 2, INT_MIN + 2, 1000, Ink, 255);
  picture.FillCircle(INT_MIN, 8, INT_MAX, Ink, 255);
  picture.DrawEllipse(INT_MAX, INT_MAX, 50, 50, Ink);
  picture.DrawHyperbola(8, 8, 100000, 3, Ink);
  const int far[] = {INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MAX, -100};
  picture.FillPolygon(far, 3, Ink, 255);
  EXPECT_TRUE(ChangedPixels(picture, 0).empty());
  // A polygon far wider than the picture still fills the part that shows.
  const int huge[] = {-1000000000, -5, 1000000000, -5, 1000000000, 40, -1000000000, 40};
  picture.FillPolygon(huge, 4, Ink, 255);
  EXPECT_EQ(ChangedPixels(picture, 0).size(), 256u);
}
