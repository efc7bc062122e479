// Vector2D: a float position, velocity or direction in world pixels.
#pragma once

#include <cmath>

#include "engine/core/MathHelpers.h"

// Two single-precision components, copied by value; default construction leaves them unset.
struct Vector2D {
  float x;
  float y;

  Vector2D() = default;
  constexpr Vector2D(float x, float y) : x(x), y(y) {}

  constexpr void Set(float newX, float newY) {
    x = newX;
    y = newY;
  }

  constexpr Vector2D operator+(const Vector2D& v) const { return {x + v.x, y + v.y}; }
  constexpr Vector2D operator-(const Vector2D& v) const { return {x - v.x, y - v.y}; }
  constexpr Vector2D operator-() const { return {-x, -y}; }
  constexpr Vector2D operator*(float f) const { return {x * f, y * f}; }
  constexpr Vector2D operator/(float f) const { return {x / f, y / f}; }

  constexpr Vector2D& operator+=(const Vector2D& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  constexpr Vector2D& operator-=(const Vector2D& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  // Componentwise product and quotient with another vector.
  constexpr Vector2D& operator*=(const Vector2D& v) {
    x *= v.x;
    y *= v.y;
    return *this;
  }
  constexpr Vector2D& operator/=(const Vector2D& v) {
    x /= v.x;
    y /= v.y;
    return *this;
  }
  constexpr Vector2D& operator*=(float f) {
    x *= f;
    y *= f;
    return *this;
  }
  // One division and two multiplications: callers divide by the same length many times per frame.
  constexpr Vector2D& operator/=(float f) {
    const float reciprocal = 1.0f / f;
    x *= reciprocal;
    y *= reciprocal;
    return *this;
  }

  constexpr bool operator==(const Vector2D& v) const { return x == v.x && y == v.y; }
  // True only when both components are strictly smaller; not an ordering.
  constexpr bool operator<(const Vector2D& v) const { return x < v.x && y < v.y; }

  constexpr float LengthSquared() const { return x * x + y * y; }
  constexpr float DistanceSquared(const Vector2D& v) const { return (x - v.x) * (x - v.x) + (y - v.y) * (y - v.y); }
  float Distance(const Vector2D& v) const { return Hypot(x - v.x, y - v.y); }

  // Scales to length 1 within 0.2 percent; a zero vector stays zero.
  void Normalize() { *this *= FastInvSqrt(x * x + y * y); }

  // The unit normal of the segment p1-p2, pointing to its right in screen coordinates.
  void SetSegmentNormal(const Vector2D& p1, const Vector2D& p2) {
    Set(p2.y - p1.y, -(p2.x - p1.x));
    Normalize();
  }

  // Rotated by an angle in degrees with the processor's sine and cosine, not the tables.
  Vector2D Rotated(float degrees) const {
    const float radians = degrees * 0.017453292f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {c * x - s * y, s * x + c * y};
  }

  // Angle between the two vectors in radians, 0 to pi; not a number when either has length 0.
  float AngleTo(const Vector2D& v) const;

  constexpr bool IsNear(const Vector2D& v, float eps) const {
    return std::abs(x - v.x) <= eps && std::abs(y - v.y) <= eps;
  }
};

constexpr Vector2D operator*(float f, const Vector2D& v) { return v * f; }
