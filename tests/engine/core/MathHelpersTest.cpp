// Maths helpers against the C library, the table sines' quadrant rules, and angles that never end.
#include "engine/core/MathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Vector2D.h"

namespace {

constexpr double Pi = std::numbers::pi;

class MathHelpersTest : public testing::Test {
 protected:
  void SetUp() override { InitTrigTables(); }
};

// Difference of two directions in degrees, folded into -180 to 180.
double AngleError(double got, double want) {
  double difference = std::fmod(got - want, 360.0);
  if (difference > 180.0) difference -= 360.0;
  if (difference < -180.0) difference += 360.0;
  return difference;
}

// A helper swept over an input range and compared with the C library: error is absolute, relative or a
// difference of directions, and must stay within the bound the helper promises.
enum class ErrorKind { Absolute, Relative, Angle };

struct Sweep {
  const char* name;
  double from;
  double to;
  double step;
  bool logarithmic;  // step multiplies instead of adds
  double (*got)(double);
  double (*want)(double);
  ErrorKind kind;
  double maxError;
};

// Directions are swept around circles of a few radii, so both tiny and long vectors are covered.
template <float (*Angle)(float, float)>
double AngleOnCircles(double degrees) {
  double worst = 0.0;
  double result = 0.0;
  for (double radius : {0.01, 1.0, 37.5, 4000.0}) {
    const double got = Angle(static_cast<float>(radius * std::cos(degrees * Pi / 180.0)),
                             static_cast<float>(radius * std::sin(degrees * Pi / 180.0)));
    const double error = std::abs(AngleError(got, degrees));
    if (error >= worst) {
      worst = error;
      result = got;
    }
  }
  return result;
}

const Sweep sweeps[] = {
    {"Sqrt", 0.0, 1.0e6, 7.77, false, [](double x) { return double{Sqrt(static_cast<float>(x))}; },
     [](double x) { return std::sqrt(x); }, ErrorKind::Relative, 1.0e-7},
    {"FastInvSqrt", 1.0e-6, 1.0e9, 1.001, true, [](double x) { return double{FastInvSqrt(static_cast<float>(x))}; },
     [](double x) { return 1.0 / std::sqrt(x); }, ErrorKind::Relative, 0.0018},
    {"Hypot", -3000.0, 3000.0, 0.37, false,
     [](double x) { return double{Hypot(static_cast<float>(x), static_cast<float>(0.7 * x + 5.0))}; },
     [](double x) { return std::hypot(x, 0.7 * x + 5.0); }, ErrorKind::Relative, 3.0e-7},
    {"SinDeg", -1080.0, 1080.0, 1.0, false, [](double d) { return double{SinDeg(static_cast<int32_t>(d))}; },
     [](double d) { return std::sin(d * Pi / 180.0); }, ErrorKind::Absolute, 1.0e-7},
    {"CosDeg", -1080.0, 1080.0, 1.0, false, [](double d) { return double{CosDeg(static_cast<int32_t>(d))}; },
     [](double d) { return std::cos(d * Pi / 180.0); }, ErrorKind::Absolute, 1.0e-7},
    // Without interpolation a fractional angle reads the entry up to a quarter degree nearer to 0 or 180.
    {"SinDegF", -1080.0, 1080.0, 0.0173, false, [](double d) { return double{SinDegF(static_cast<float>(d))}; },
     [](double d) { return std::sin(static_cast<float>(d) * Pi / 180.0); }, ErrorKind::Absolute, 0.25 * Pi / 180.0},
    {"CosDegF", -1080.0, 1080.0, 0.0173, false, [](double d) { return double{CosDegF(static_cast<float>(d))}; },
     [](double d) { return std::cos(static_cast<float>(d) * Pi / 180.0); }, ErrorKind::Absolute,
     0.25 * Pi / 180.0 + 1.0e-5},
    {"SinDegJitter", -360.0, 360.0, 1.0, false, [](double d) { return double{SinDegJitter(static_cast<int32_t>(d))}; },
     [](double d) { return std::sin(d * Pi / 180.0); }, ErrorKind::Absolute, 0.01 + 1.0e-6},
    {"CosDegJitter", -360.0, 360.0, 1.0, false, [](double d) { return double{CosDegJitter(static_cast<int32_t>(d))}; },
     [](double d) { return std::cos(d * Pi / 180.0); }, ErrorKind::Absolute, 0.01 + 1.0e-6},
    // Vectors with |x| below 0.00001 count as vertical: up to 0.057 degrees off on the circle of radius 0.01.
    {"AngleDeg", -720.0, 720.0, 0.0311, false, AngleOnCircles<AngleDeg>, [](double d) { return d; }, ErrorKind::Angle,
     0.058},
    // The quadratic in place of the arc tangent is off by up to 0.215 degrees within an octant.
    {"FastAngleDeg", -720.0, 720.0, 0.0311, false, AngleOnCircles<FastAngleDeg>, [](double d) { return d; },
     ErrorKind::Angle, 0.22},
};

TEST_F(MathHelpersTest, EachHelperStaysWithinItsErrorOfTheCLibrary) {
  for (const Sweep& sweep : sweeps) {
    double worst = 0.0;
    double worstAt = sweep.from;
    for (double x = sweep.from; x <= sweep.to; x = sweep.logarithmic ? x * sweep.step : x + sweep.step) {
      const double got = sweep.got(x);
      const double want = sweep.want(x);
      double error = 0.0;
      switch (sweep.kind) {
        case ErrorKind::Absolute:
          error = std::abs(got - want);
          break;
        case ErrorKind::Relative:
          error = want == 0.0 ? std::abs(got) : std::abs(got - want) / std::abs(want);
          break;
        case ErrorKind::Angle:
          error = std::abs(AngleError(got, want));
          break;
      }
      ASSERT_FALSE(std::isnan(error)) << sweep.name << " at " << x;
      if (error > worst) {
        worst = error;
        worstAt = x;
      }
    }
    EXPECT_LE(worst, sweep.maxError) << sweep.name << " worst at " << worstAt;
  }
}

TEST_F(MathHelpersTest, FastAngleDegKeepsItsRangeAndOctantSeams) {
  struct Case {
    float x, y, want, tolerance;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.0f, 0.0f},      {0.0f, 1.0f, 90.0f, 0.0f},   {0.000001f, 5.0f, 90.0f, 0.0f},
      {0.0f, -1.0f, 270.0f, 0.0f},   {-1.0f, 0.0f, 180.0f, 0.0f}, {1.0f, 1.0f, 44.8025f, 0.001f},
      {1.0f, 0.999f, 45.17f, 0.01f}, {1.0f, -1e-20f, 0.0f, 0.0f}, {-1.0f, -1e-20f, 180.0f, 0.001f},
  };
  // Just below the x axis the angle rounds up to a full turn, which reads as 0 to stay below 360.
  for (const Case& c : cases) {
    const float got = FastAngleDeg(c.x, c.y);
    EXPECT_NEAR(got, c.want, c.tolerance) << c.x << ", " << c.y;
    EXPECT_GE(got, 0.0f);
    EXPECT_LT(got, 360.0f);
  }
  // Upper right: AngleDeg keeps its own range, -90 to 270.
  EXPECT_NEAR(AngleDeg(1.0f, -1.0f), -45.0f, 1e-4f);
  EXPECT_NEAR(AngleDeg(-1.0f, -1.0f), 225.0f, 1e-4f);
}

TEST_F(MathHelpersTest, TableSinesFollowTheQuadrantRules) {
  const float t120 = SinDeg(30);
  EXPECT_NEAR(t120, 0.5f, 1e-6f);
  EXPECT_EQ(SinDeg(150), t120);
  EXPECT_EQ(SinDeg(210), -t120);
  EXPECT_EQ(SinDeg(-30), SinDeg(330));
  EXPECT_EQ(SinDeg(450), 1.0f);
  EXPECT_EQ(SinDeg(-360), 0.0f);
  EXPECT_EQ(CosDeg(0), 1.0f);
  EXPECT_EQ(CosDeg(90), 0.0f);
  // The quarter-turn shift of the cosine must not overflow at the ends of the int range.
  EXPECT_EQ(CosDeg(std::numeric_limits<int32_t>::max()), CosDeg(std::numeric_limits<int32_t>::max() % 360));
  EXPECT_EQ(SinDeg(std::numeric_limits<int32_t>::min()), SinDeg(std::numeric_limits<int32_t>::min() % 360 + 360));

  // 30.3 degrees reads entry 121 (30.25 degrees) with no interpolation.
  EXPECT_EQ(SinDegF(30.3f), static_cast<float>(std::sin(30.25f * 0.017453292f)));
  const float justBelowZero = SinDegF(-0.1f);
  EXPECT_EQ(justBelowZero, 0.0f);
  EXPECT_TRUE(std::signbit(justBelowZero));
  EXPECT_EQ(SinDegF(-720.0f), 0.0f);
  EXPECT_EQ(SinDegF(450.0f), 1.0f);
  EXPECT_EQ(SinDegF(-90.0f), -1.0f);
  // A tiny negative angle rounds up to a full turn when 360 is added; it must read as 0, not past the table.
  EXPECT_EQ(SinDegF(-1e-6f), 0.0f);
}

TEST_F(MathHelpersTest, SinDegFEndsForHugeAndNonFiniteAngles) {
  // Far angles are reduced exactly: 3600.25 is ten turns and a quarter degree, 1e9 is 280 degrees past a
  // whole number of turns.
  EXPECT_EQ(SinDegF(3600.25f), SinDegF(0.25f));
  EXPECT_EQ(SinDegF(-3600.25f), SinDegF(359.75f));
  EXPECT_EQ(SinDegF(1.0e9f), SinDegF(280.0f));
  EXPECT_EQ(SinDegF(-1.0e9f), SinDegF(80.0f));
  EXPECT_EQ(SinDegF(std::numeric_limits<float>::max()), SinDegF(std::fmod(std::numeric_limits<float>::max(), 360.0f)));
  for (float angle : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(SinDegF(angle), 0.0f) << angle;
    EXPECT_EQ(CosDegF(angle), 0.0f) << angle;
  }
}

TEST_F(MathHelpersTest, RotateVectorTurnsByWholeDegreesTowardZero) {
  struct Case {
    float degrees;
    int32_t wholeDegrees;
  };
  const Case cases[] = {{89.9f, 89},
                        {-0.5f, 0},
                        {-90.7f, -90},
                        {450.2f, 90},
                        {2.0e9f, 200},
                        {-2.0e9f, -200},
                        {std::numeric_limits<float>::infinity(), 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    Vector2D v(3.0f, 4.0f);
    RotateVector(v, c.degrees);
    const double radians = c.wholeDegrees * Pi / 180.0;
    EXPECT_NEAR(v.x, 3.0 * std::cos(radians) - 4.0 * std::sin(radians), 2e-6) << c.degrees;
    EXPECT_NEAR(v.y, 3.0 * std::sin(radians) + 4.0 * std::cos(radians), 2e-6) << c.degrees;
  }
}

TEST_F(MathHelpersTest, FastInvSqrtOfZeroIsLargeButFinite) {
  const float zeroScale = FastInvSqrt(0.0f);
  EXPECT_TRUE(std::isfinite(zeroScale));
  EXPECT_GT(zeroScale, 1.0e18f);
  EXPECT_EQ(0.0f * zeroScale, 0.0f);
}

TEST_F(MathHelpersTest, PointSegmentDistanceSqNeedsTheFootOnTheSegment) {
  struct Case {
    Vector2D p, a, b;
    bool found;
    float distanceSq;
  };
  const Case cases[] = {
      {{5, 3}, {0, 0}, {10, 0}, true, 9.0f},   {{-1, 0}, {0, 0}, {10, 0}, false, 0.0f},
      {{11, 1}, {0, 0}, {10, 0}, false, 0.0f}, {{10, 2}, {0, 0}, {10, 0}, true, 4.0f},
      {{1, 1}, {2, 2}, {2, 2}, false, 0.0f},   {{1, 1}, {0, 0}, {0.05f, 0.05f}, false, 0.0f},
      {{0, 4}, {-3, 0}, {3, 0}, true, 16.0f},  {{2, 0}, {0, 0}, {4, 4}, true, 2.0f},
  };
  for (const Case& c : cases) {
    float out = -1.0f;
    EXPECT_EQ(PointSegmentDistanceSq(c.p, c.a, c.b, out), c.found) << c.p.x << ", " << c.p.y;
    if (c.found) {
      EXPECT_NEAR(out, c.distanceSq, 1e-4f);
    }
  }
}

TEST_F(MathHelpersTest, SecondInitChangesNothing) {
  const float before = SinDegF(12.34f);
  int16_t* left = nullptr;
  int16_t* right = nullptr;
  ASSERT_TRUE(GetDiscSpans(10, left, right));
  int16_t* const rowsBefore = left;
  InitTrigTables();
  EXPECT_EQ(SinDegF(12.34f), before);
  ASSERT_TRUE(GetDiscSpans(10, left, right));
  EXPECT_EQ(left, rowsBefore);
}
TEST_F(MathHelpersTest, DiscSpansAreTheWidestRowsInsideTheCircle) {
  {
    int16_t left[4], right[4];
    BuildDiscSpans(2, left, right);
    EXPECT_EQ(std::vector<int16_t>(right, right + 4), (std::vector<int16_t>{0, 1, 1, 0}));
    EXPECT_EQ(std::vector<int16_t>(left, left + 4), (std::vector<int16_t>{0, -1, -1, 0}));
    BuildDiscSpans(1, left, right);
    EXPECT_EQ(std::vector<int16_t>(right, right + 2), (std::vector<int16_t>{0, 0}));
    EXPECT_EQ(std::vector<int16_t>(left, left + 2), (std::vector<int16_t>{0, 0}));
  }
  // Every row's half width w is the largest with w^2 + dy^2 <= r^2, checked on integers; the table's rows and
  // the rows made on demand above radius 63 alike, both ends of the 16-bit range included.
  for (int32_t r : {1, 2, 3, 17, 62, 63, 64, 65, 200, 1000, 32767}) {
    int16_t* left = nullptr;
    int16_t* right = nullptr;
    ASSERT_TRUE(GetDiscSpans(r, left, right)) << r;
    for (int32_t k = 0; k < 2 * r; ++k) {
      const int64_t dy = k < r ? k - r : k - r + 1;
      const int64_t w = right[k];
      ASSERT_LE(w * w + dy * dy, int64_t{r} * r) << r << " row " << k;
      ASSERT_GT((w + 1) * (w + 1) + dy * dy, int64_t{r} * r) << r << " row " << k;
      ASSERT_EQ(left[k], -right[k]) << r << " row " << k;
    }
    EXPECT_TRUE(ReleaseDiscSpans(r, left, right));
    EXPECT_EQ(left == nullptr, r > 63) << r;
  }
}

TEST_F(MathHelpersTest, DiscSpansUpToRadius63ComeFromTheTable) {
  int16_t* left = nullptr;
  int16_t* right = nullptr;
  ASSERT_TRUE(GetDiscSpans(63, left, right));
  int16_t* const tableLeft = left;
  ASSERT_TRUE(ReleaseDiscSpans(63, left, right));
  EXPECT_EQ(left, tableLeft);
  ASSERT_TRUE(GetDiscSpans(63, left, right));
  EXPECT_EQ(left, tableLeft);
}

TEST_F(MathHelpersTest, EmptyAndImpossibleDiscsHaveNoRows) {
  // A negative radius is an empty disc; it must not index the table.
  for (int32_t r : {0, -1, -63, -64, std::numeric_limits<int32_t>::min(), 32768, std::numeric_limits<int32_t>::max()}) {
    int16_t stale[1];
    int16_t* left = stale;
    int16_t* right = stale;
    EXPECT_FALSE(GetDiscSpans(r, left, right)) << r;
    EXPECT_EQ(left, nullptr) << r;
    EXPECT_EQ(right, nullptr) << r;
    EXPECT_TRUE(ReleaseDiscSpans(r, left, right));
  }
}

}  // namespace
