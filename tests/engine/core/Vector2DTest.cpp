// Vector2D: normalisation, normals, rotation, angles between vectors and the componentwise comparisons.
#include "engine/core/Vector2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(Vector2DTest, NormalizeGivesUnitLengthWithinTheFastRootsError) {
  Vector2D v(3.0f, 4.0f);
  v.Normalize();
  // The exact result is 3/5 and 4/5; the tolerance of 0.2 percent covers the approximate root.
  EXPECT_NEAR(v.x, 0.6f, 0.6f * 0.002f);
  EXPECT_NEAR(v.y, 0.8f, 0.8f * 0.002f);

  for (float length : {1e-3f, 0.5f, 1.0f, 7.0f, 1234.5f, 1e6f}) {
    for (int degrees = 0; degrees < 360; degrees += 7) {
      const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
      Vector2D u(length * std::cos(radians), length * std::sin(radians));
      u.Normalize();
      EXPECT_NEAR(std::sqrt(u.LengthSquared()), 1.0f, 0.002f) << length << " at " << degrees;
    }
  }

  Vector2D zero(0.0f, 0.0f);
  // A vector without length has no direction and must stay zero rather than turn into NaN.
  zero.Normalize();
  EXPECT_EQ(zero, Vector2D(0.0f, 0.0f));
}

TEST(Vector2DTest, SegmentNormalPointsRightOfTheSegment) {
  Vector2D normal(9.0f, 9.0f);
  normal.SetSegmentNormal({0.0f, 0.0f}, {10.0f, 0.0f});
  // The segment runs along +x, and its right side, with y pointing up, is -y. A segment of no
  // length overwrites the old value with zero.
  EXPECT_TRUE(normal.IsNear({0.0f, -1.0f}, 0.002f));
  normal.SetSegmentNormal({1.0f, 1.0f}, {1.0f, 1.0f});
  EXPECT_EQ(normal, Vector2D(0.0f, 0.0f));
}

TEST(Vector2DTest, RotatedAndAngleTo) {
  // Rotated takes degrees and turns +x towards +y, while AngleTo below returns radians.
  EXPECT_TRUE(Vector2D(1.0f, 0.0f).Rotated(90.0f).IsNear({0.0f, 1.0f}, 1e-6f));
  EXPECT_TRUE(Vector2D(2.0f, 1.0f).Rotated(-180.0f).IsNear({-2.0f, -1.0f}, 1e-6f));

  EXPECT_NEAR(Vector2D(1.0f, 0.0f).AngleTo({0.0f, 2.0f}), 1.5708f, 1e-4f);
  EXPECT_NEAR(Vector2D(1.0f, 0.0f).AngleTo({-3.0f, 0.0f}), std::numbers::pi_v<float>, 1e-6f);
  // With a zero vector on either side the angle is undefined, and NaN reports that to the caller.
  EXPECT_TRUE(std::isnan(Vector2D(0.0f, 0.0f).AngleTo({1.0f, 0.0f})));
  EXPECT_TRUE(std::isnan(Vector2D(1.0f, 1.0f).AngleTo({0.0f, 0.0f})));
  // Parallel and opposite vectors whose cosine rounds past 1 still have an angle.
  EXPECT_EQ(Vector2D(1.0f, 1.0f).AngleTo({1.0f, 1.0f}), 0.0f);
  for (float k : {0.1f, 0.3f, 3.0f, 17.0f, -0.7f, -5.0f}) {
    for (const Vector2D& v : {Vector2D(1.0f, 1.0f), Vector2D(-3.3f, 7.1f), Vector2D(123.4f, -0.01f)}) {
      const float angle = v.AngleTo(v * k);
      ASSERT_FALSE(std::isnan(angle)) << v.x << ", " << v.y << " times " << k;
      // Near a cosine of 1 the arc cosine magnifies rounding: an error of 1.2e-7 becomes an angle
      // of about 5e-4, hence the wide tolerance. A negative k turns the vector round, which gives
      // pi.
      EXPECT_NEAR(angle, k > 0 ? 0.0f : std::numbers::pi_v<float>, 1e-3f);
    }
  }
}

TEST(Vector2DTest, ComparisonsAreComponentwise) {
  EXPECT_FALSE(Vector2D(1.0f, 5.0f) < Vector2D(2.0f, 5.0f));
  EXPECT_TRUE(Vector2D(1.0f, 4.0f) < Vector2D(2.0f, 5.0f));
  EXPECT_FALSE(Vector2D(0.0f, 0.0f).IsNear({0.5f, 3.0f}, 1.0f));
  // The tolerance is inclusive and applies to each component, not to the distance, which is about
  // 1.41 here.
  EXPECT_TRUE(Vector2D(0.0f, 0.0f).IsNear({1.0f, -1.0f}, 1.0f));
}

TEST(Vector2DTest, DivisionInPlaceUsesOneReciprocal) {
  Vector2D v(3.0f, 6.0f);
  v /= 3.0f;
  // Multiplying by a rounded reciprocal can differ from a true division in the last bit, so the
  // expected value is worked out the same way.
  EXPECT_EQ(v, Vector2D(3.0f * (1.0f / 3.0f), 6.0f * (1.0f / 3.0f)));
  EXPECT_EQ(Vector2D(3.0f, 6.0f) / 3.0f, Vector2D(1.0f, 2.0f));
  Vector2D w(6.0f, 8.0f);
  w /= Vector2D(2.0f, 4.0f);
  w *= Vector2D(0.5f, 3.0f);
  // By component, 6 / 2 * 0.5 is 1.5 and 8 / 4 * 3 is 6.
  EXPECT_EQ(w, Vector2D(1.5f, 6.0f));
  EXPECT_EQ(2.0f * Vector2D(1.0f, -2.0f) - Vector2D(1.0f, 1.0f), Vector2D(1.0f, -5.0f));
  EXPECT_FLOAT_EQ(Vector2D(1.0f, 1.0f).Distance({4.0f, 5.0f}), 5.0f);
  EXPECT_FLOAT_EQ(Vector2D(1.0f, 1.0f).DistanceSquared({4.0f, 5.0f}), 25.0f);
}

}  // namespace
