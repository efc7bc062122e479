// Square roots, directions, table sines and cosines, and the disc span tables that filled circles are drawn from.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

struct Vector2D;

// Square root in single precision.
inline float Sqrt(float x) { return std::sqrt(x); }

// Approximate 1 / sqrt(x), within 0.18 percent for positive x; FastInvSqrt(0) is large but finite,
// so a zero vector scaled by it stays zero.
inline float FastInvSqrt(float x) {
  const int32_t bits = std::bit_cast<int32_t>(x);
  // Unsigned arithmetic keeps a stray negative input from overflowing; positive inputs give the classic bits.
  const uint32_t guess = 0x5F3759DFu - static_cast<uint32_t>(bits >> 1);
  const float y = std::bit_cast<float>(guess);
  return y * (1.5f - 0.5f * x * y * y);
}

// Length of (x, y).
inline float Hypot(float x, float y) { return std::sqrt(x * x + y * y); }

// Direction of (x, y) in degrees from the arc tangent: -90 to 90 for x > 0, 90 to 270 for x < 0.
float AngleDeg(float x, float y);

// Direction of (x, y) in degrees from 0 to below 360, by octants and a quadratic in place of the arc tangent.
float FastAngleDeg(float x, float y);

// Rotates v in place by the angle truncated toward zero to whole degrees, using the sine table.
void RotateVector(Vector2D& v, float degrees);

// Builds the sine table and the disc span tables; later calls do nothing.
void InitTrigTables();

// Sine of a whole number of degrees from the quarter-degree table.
float SinDeg(int32_t degrees);
float CosDeg(int32_t degrees);

// Sine of a fractional angle read from the same table without interpolation (error up to a quarter degree).
float SinDegF(float degrees);
float CosDegF(float degrees);

// Table sine or cosine plus a random offset from -0.01 to +0.01.
float SinDegJitter(int32_t degrees);
float CosDegJitter(int32_t degrees);

// Squared distance from p to the segment a-b; false when the segment is degenerate or the foot of the
// perpendicular from p lies outside it.
bool PointSegmentDistanceSq(const Vector2D& p, const Vector2D& a, const Vector2D& b, float& out);

// Fills the 2r rows of a disc of radius r (r >= 1): for each row from the top, the offsets of its first
// and last pixel from the centre column.
void BuildDiscSpans(int32_t r, int16_t* left, int16_t* right);

// Builds the span rows of the radii 0 to 63 once, so that filled circles take no square root per row.
void InitDiscSpanTables();

// The span rows of radius r: the table's own rows up to radius 63, newly allocated rows above it. False
// (with null rows) when there are none: a radius of 0 or below, a table not built, memory run out, or a
// radius beyond 16-bit spans. Pair every call with ReleaseDiscSpans.
bool GetDiscSpans(int32_t r, int16_t*& left, int16_t*& right);

// Frees rows that GetDiscSpans allocated for a radius above 63 and nulls both pointers; leaves the table alone.
bool ReleaseDiscSpans(int32_t r, int16_t*& left, int16_t*& right);
