// The quarter-degree sine table and the helpers that read it, directions of vectors and segment distances.
#include "engine/core/MathHelpers.h"

#include <cmath>
#include <new>

#include "engine/core/Array.h"
#include "engine/core/EngineLog.h"
#include "engine/core/Random.h"
#include "engine/core/Vector2D.h"

namespace {

// Single-precision pi / 180 and 180 / pi, as the game has always used them.
constexpr float DegreesToRadians = 0.017453292f;
constexpr float RadiansToDegrees = 57.29578f;

// Below this |x| a vector counts as vertical.
constexpr float VerticalLimit = 0.00001f;

// sin(k / 4 degrees) for k = 0 to 359; zeros until InitTrigTables fills it.
float sineTable[360];
bool tablesBuilt = false;

// Radii 0 to TableRadii - 1 have prebuilt spans.
constexpr int32_t TableRadii = 64;
// Spans are 16-bit offsets, so no wider disc can be described.
constexpr int32_t MaxDiscRadius = 32767;

// The spans of one disc, row by row from the top.
struct DiscSpans {
  Array<int16_t> left;
  Array<int16_t> right;
};

// Entry r holds the disc of radius r; empty until InitDiscSpanTables, freed at exit.
Array<DiscSpans> discSpanTable;

void BuildSineTable() {
  // The angle steps by exact quarters, so every entry is the sine of the same float angle on every run.
  float angle = 0.0f;
  for (float& entry : sineTable) {
    entry = static_cast<float>(std::sin(static_cast<double>(angle * DegreesToRadians)));
    angle += 0.25f;
  }
}

// A whole number of degrees from a float angle, truncated toward zero; angles too large for an int are
// first brought below 360 (which truncates to the same angle modulo 360) and non-finite ones count as 0.
int32_t WholeDegrees(float degrees) {
  if (std::abs(degrees) < 1.0e9f) return static_cast<int32_t>(degrees);
  if (!std::isfinite(degrees)) return 0;
  return static_cast<int32_t>(std::fmod(degrees, 360.0f));
}

}  // namespace

float AngleDeg(float x, float y) {
  if (std::abs(x) < VerticalLimit) return y < 0.0f ? 270.0f : 90.0f;
  if (x > 0.0f) return std::atan(y / x) * RadiansToDegrees;
  return 180.0f - std::atan(-y / x) * RadiansToDegrees;
}

float FastAngleDeg(float x, float y) {
  if (std::abs(x) < VerticalLimit) return y < 0.0f ? 270.0f : 90.0f;
  const float absX = std::abs(x);
  const float absY = std::abs(y);
  // t is the tangent within the octant, 0 to 1; h approximates atan(t) in degrees.
  const bool flat = absX > absY;
  const float t = flat ? absY / absX : absX / absY;
  const float h = t * (60.618835f - t * 15.421307f);
  if (x >= 0.0f) {
    if (y >= 0.0f) return flat ? h : 45.0f + (45.0f - h);
    if (!flat) return 270.0f + h;
    // Just below the x axis the sum rounds up to a full turn, which must read as 0 to stay below 360.
    const float angle = 315.0f + (45.0f - h);
    return angle < 360.0f ? angle : 0.0f;
  }
  if (y >= 0.0f) return flat ? 135.0f + (45.0f - h) : 90.0f + h;
  return flat ? 180.0f + h : 225.0f + (45.0f - h);
}

void RotateVector(Vector2D& v, float degrees) {
  const int32_t whole = WholeDegrees(degrees);
  const float c = CosDeg(whole);
  const float s = SinDeg(whole);
  v.Set(c * v.x - s * v.y, s * v.x + c * v.y);
}

void InitTrigTables() {
  if (tablesBuilt) return;
  BuildSineTable();
  InitDiscSpanTables();
  tablesBuilt = true;
}

float SinDeg(int32_t degrees) {
  int32_t a = degrees;
  if (a < 0) a = a % 360 + 360;
  if (a >= 360) a %= 360;
  if (a == 0) return 0.0f;
  if (a < 90) return sineTable[4 * a];
  if (a == 90) return 1.0f;
  if (a < 180) return sineTable[4 * (180 - a)];
  if (a == 180) return 0.0f;
  if (a < 270) return -sineTable[4 * (a - 180)];
  if (a == 270) return -1.0f;
  return -sineTable[4 * (360 - a)];
}

// Reduced first so that the added quarter turn cannot overflow.
float CosDeg(int32_t degrees) { return SinDeg(degrees % 360 + 90); }

float SinDegF(float degrees) {
  float a = degrees;
  if (!(a >= 0.0f && a < 360.0f)) {
    if (std::abs(a) < 3600.0f) {
      // Nearby angles take a few whole turns, each step exact (a tiny negative angle rounds up to 360 and
      // comes back to 0).
      while (a < 0.0f) a += 360.0f;
      while (a >= 360.0f) a -= 360.0f;
    } else if (std::isfinite(a)) {
      // Far angles would take too many steps; fmod is exact, so they land where the steps would.
      a = std::fmod(a, 360.0f);
      if (a < 0.0f) a += 360.0f;
      if (a >= 360.0f) a = 0.0f;
    } else {
      // Infinite and not-a-number angles have no place on the circle.
      return 0.0f;
    }
  }
  // Each difference below is exact in float, so every index stays within 0 to 359.
  if (a == 0.0f) return 0.0f;
  if (a < 90.0f) return sineTable[static_cast<int32_t>(4.0f * a)];
  if (a == 90.0f) return 1.0f;
  if (a < 180.0f) return sineTable[static_cast<int32_t>(4.0f * (180.0f - a))];
  if (a == 180.0f) return 0.0f;
  if (a < 270.0f) return -sineTable[static_cast<int32_t>(4.0f * (a - 180.0f))];
  if (a == 270.0f) return -1.0f;
  return -sineTable[static_cast<int32_t>(4.0f * (360.0f - a))];
}

float CosDegF(float degrees) { return SinDegF(degrees + 90.0f); }

float SinDegJitter(int32_t degrees) { return SinDeg(degrees) + Rand() * RandomScale * 0.02f - 0.01f; }

float CosDegJitter(int32_t degrees) { return CosDeg(degrees) + Rand() * RandomScale * 0.02f - 0.01f; }

bool PointSegmentDistanceSq(const Vector2D& p, const Vector2D& a, const Vector2D& b, float& out) {
  const Vector2D d = b - a;
  const float lengthSquared = d.x * d.x + d.y * d.y;
  if (lengthSquared < 0.01f) return false;
  const float t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / lengthSquared;
  if (t < 0.0f || t > 1.0f) return false;
  const Vector2D foot = a + t * d;
  out = (foot.x - p.x) * (foot.x - p.x) + (foot.y - p.y) * (foot.y - p.y);
  return true;
}

void BuildDiscSpans(int32_t r, int16_t* left, int16_t* right) {
  if (r < 1 || r > MaxDiscRadius) return;
  const int32_t radiusSquared = r * r;
  for (int32_t k = 0; k < r; ++k) {
    const int32_t dy = k - r;
    // The square root of an integer is correctly rounded in double, so truncation never overshoots.
    const auto halfWidth = static_cast<int16_t>(std::sqrt(static_cast<double>(radiusSquared - dy * dy)));
    right[k] = halfWidth;
    left[k] = static_cast<int16_t>(-halfWidth);
  }
  for (int32_t k = r; k < 2 * r; ++k) {
    right[k] = right[2 * r - 1 - k];
    left[k] = static_cast<int16_t>(-right[2 * r - 1 - k]);
  }
}

void InitDiscSpanTables() {
  if (!discSpanTable.SetSize(TableRadii, false)) {
    EngineLog("Disc span table: out of memory, filled circles will not be drawn\n");
    return;
  }
  for (int32_t r = 0; r < TableRadii; ++r) {
    DiscSpans& spans = *discSpanTable.Get(r);
    // A radius whose rows cannot be allocated is left without rows rather than with half of them.
    if (!spans.left.SetSize(2 * r, false) || !spans.right.SetSize(2 * r, false)) {
      spans.left.Free();
      spans.right.Free();
      continue;
    }
    BuildDiscSpans(r, spans.left.Data(), spans.right.Data());
  }
}

bool GetDiscSpans(int32_t r, int16_t*& left, int16_t*& right) {
  left = nullptr;
  right = nullptr;
  // A negative radius is an empty disc, like radius 0, and never indexes the table.
  if (r < TableRadii) {
    if (r < 0 || r >= discSpanTable.Count()) return false;
    DiscSpans& spans = *discSpanTable.Get(r);
    left = spans.left.Data();
    right = spans.right.Data();
    return left && right;
  }
  if (r > MaxDiscRadius) {
    EngineLog("Disc spans: radius %d is too large for 16-bit spans\n", r);
    return false;
  }
  left = new (std::nothrow) int16_t[2 * static_cast<size_t>(r)];
  right = new (std::nothrow) int16_t[2 * static_cast<size_t>(r)];
  if (!left || !right) {
    ReleaseDiscSpans(r, left, right);
    return false;
  }
  BuildDiscSpans(r, left, right);
  return true;
}

bool ReleaseDiscSpans(int32_t r, int16_t*& left, int16_t*& right) {
  if (r < TableRadii) return true;
  delete[] left;
  delete[] right;
  left = nullptr;
  right = nullptr;
  return true;
}
