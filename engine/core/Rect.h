// Rect and RectF: half-open rectangles, integer for the screen, GUI and tile map, float for the world.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/Point.h"
#include "engine/core/Vector2D.h"

// An integer rectangle whose right and bottom edges lie outside it; default construction leaves it unset.
struct Rect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  Rect() = default;
  // The rectangle moved by dx, dy.
  constexpr Rect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dx = 0, int32_t dy = 0)
      : left(left + dx), top(top + dy), right(right + dx), bottom(bottom + dy) {}
  // A copy of r moved by dx, dy.
  constexpr Rect(const Rect& r, int32_t dx, int32_t dy) : Rect(r.left, r.top, r.right, r.bottom, dx, dy) {}

  constexpr void Set(int32_t newLeft, int32_t newTop, int32_t newRight, int32_t newBottom) {
    left = newLeft;
    top = newTop;
    right = newRight;
    bottom = newBottom;
  }
  constexpr void Offset(int32_t dx, int32_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  constexpr Rect& operator+=(const Point& p) {
    Offset(p.x, p.y);
    return *this;
  }
  constexpr bool operator==(const Rect&) const = default;

  constexpr int32_t Width() const { return right - left; }
  constexpr int32_t Height() const { return bottom - top; }

  constexpr bool Contains(const Point& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
  // Rectangles that only touch along an edge count as intersecting; callers rely on it when they test
  // neighbouring tiles and panels.
  constexpr bool Intersects(const Rect& r) const {
    return std::max(left, r.left) <= std::min(right, r.right) && std::max(top, r.top) <= std::min(bottom, r.bottom);
  }
  // Integer division truncating toward zero, so the centre of (-5, -5, 0, 0) is (-2, -2).
  constexpr Point Center() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

// A float rectangle in world pixels, half-open like Rect; default construction leaves it unset.
struct RectF {
  float left;
  float top;
  float right;
  float bottom;

  RectF() = default;
  constexpr RectF(float left, float top, float right, float bottom, float dx = 0.0f, float dy = 0.0f)
      : left(left + dx), top(top + dy), right(right + dx), bottom(bottom + dy) {}

  constexpr bool operator==(const RectF&) const = default;

  constexpr float Width() const { return right - left; }
  constexpr float Height() const { return bottom - top; }

  constexpr bool Contains(const Vector2D& v) const { return left <= v.x && v.x < right && top <= v.y && v.y < bottom; }
};
