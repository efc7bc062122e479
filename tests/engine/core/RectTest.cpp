// Rect and RectF: half-open containment, edge-touching intersection, truncated centres, moving.
#include "engine/core/Rect.h"

#include <gtest/gtest.h>

namespace {

TEST(RectTest, ContainsExcludesRightAndBottomEdges) {
  struct Case {
    Point p;
    bool inside;
  };
  const Rect r(0, 0, 10, 10);
  // For a range of 0 to 10 the last contained coordinate is 9. Adjoining rectangles therefore
  // never both claim a point on the edge they share.
  const Case cases[] = {{{0, 0}, true},   {{9, 9}, true},   {{10, 5}, false},
                        {{5, 10}, false}, {{-1, 5}, false}, {{5, -1}, false}};
  for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << ", " << c.p.y;

  const RectF f(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_TRUE(f.Contains({0.0f, 0.5f}));
  EXPECT_FALSE(f.Contains({1.0f, 0.5f}));
  EXPECT_FALSE(f.Contains({0.5f, 1.0f}));
  EXPECT_TRUE(f.Contains({0.999f, 0.999f}));
}

TEST(RectTest, RectanglesTouchingAlongAnEdgeIntersect) {
  struct Case {
    Rect a, b;
    bool intersect;
  };
  // Intersection is looser than containment: the point (10, 0) lies outside the first rectangle,
  // yet a rectangle starting there intersects it. A gap of one unit, 10 against 11, is enough to
  // separate them.
  const Case cases[] = {
      {{0, 0, 10, 10}, {10, 0, 20, 10}, true},                                            // shared vertical edge
      {{0, 0, 10, 10}, {0, 10, 10, 20}, true},                                            // shared horizontal edge
      {{0, 0, 10, 10}, {10, 10, 20, 20}, true},                                           // shared corner
      {{0, 0, 10, 10}, {11, 0, 20, 10}, false},                                           // a one-pixel gap
      {{0, 0, 10, 10}, {0, 11, 10, 20}, false},    {{0, 0, 10, 10}, {2, 2, 4, 4}, true},  // one inside the other
      {{-5, -5, 5, 5}, {-20, -1, 20, 1}, true},                                           // a cross
      {{0, 0, 10, 10}, {-10, -10, -1, -1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Intersects(c.b), c.intersect) << c.b.left << ", " << c.b.top;
    // The test must be symmetric, so each pair is also asked the other way round.
    EXPECT_EQ(c.b.Intersects(c.a), c.intersect) << "swapped " << c.b.left << ", " << c.b.top;
  }
}

TEST(RectTest, CenterTruncatesTowardZero) {
  EXPECT_EQ(Rect(0, 0, 5, 5).Center(), Point(2, 2));
  // The sum -5 + 0 halves to -2.5 and is cut to -2; rounding down would give -3.
  EXPECT_EQ(Rect(-5, -5, 0, 0).Center(), Point(-2, -2));
  EXPECT_EQ(Rect(-3, 4, 4, 9).Center(), Point(0, 6));
}

TEST(RectTest, MovingKeepsTheSize) {
  // The last two arguments shift the four edges: 1 + 5 and 11 + 5 for x, 2 - 2 and 22 - 2 for y.
  Rect r(1, 2, 11, 22, 5, -2);
  EXPECT_EQ(r, Rect(6, 0, 16, 20));
  EXPECT_EQ(Rect(r, -6, 0), Rect(0, 0, 10, 20));
  r.Offset(-6, 0);
  r += Point(1, 1);
  EXPECT_EQ(r, Rect(1, 1, 11, 21));
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.Height(), 20);
  EXPECT_EQ(RectF(0.5f, 0.5f, 2.0f, 3.0f, 1.0f, 1.0f), RectF(1.5f, 1.5f, 3.0f, 4.0f));
}

}  // namespace
