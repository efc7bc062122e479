// Point: truncating division and the tolerance test.
#include "engine/core/Point.h"

#include <gtest/gtest.h>

namespace {

TEST(PointTest, DivisionTruncatesTowardZero) {
  EXPECT_EQ(Point(7, -7) / 2, Point(3, -3));
  EXPECT_EQ(Point(-1, 1) / 2, Point(0, 0));
}

TEST(PointTest, ComparisonsAreComponentwise) {
  EXPECT_TRUE(Point(0, 0).IsNear({2, -2}, 2));
  EXPECT_FALSE(Point(0, 0).IsNear({3, 0}, 2));
  // Less-than needs both components smaller: 1 < 2 holds but 5 < 5 fails, so the result is false,
  // where an ordering by x first would give true.
  EXPECT_FALSE(Point(1, 5) < Point(2, 5));
  EXPECT_TRUE(Point(1, 5) <= Point(2, 5));
  EXPECT_TRUE(Point(1, 5) != Point(1, 6));
}

}  // namespace
