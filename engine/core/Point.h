// Point: an integer pixel or tile position.
#pragma once

#include <cstdint>
#include <cstdlib>

// Two 32-bit coordinates; default construction leaves them unset, so large blocks of points cost nothing to create.
struct Point {
  int32_t x;
  int32_t y;

  Point() = default;
  constexpr Point(int32_t x, int32_t y) : x(x), y(y) {}

  constexpr void Set(int32_t newX, int32_t newY) {
    x = newX;
    y = newY;
  }

  constexpr Point operator+(const Point& p) const { return {x + p.x, y + p.y}; }
  constexpr Point operator-(const Point& p) const { return {x - p.x, y - p.y}; }
  // Integer division truncating toward zero: (7, -7) / 2 is (3, -3).
  constexpr Point operator/(int32_t d) const { return {x / d, y / d}; }

  constexpr bool operator==(const Point& p) const { return x == p.x && y == p.y; }
  // Both coordinates compared; neither is an ordering.
  constexpr bool operator<(const Point& p) const { return x < p.x && y < p.y; }
  constexpr bool operator<=(const Point& p) const { return x <= p.x && y <= p.y; }

  constexpr bool IsNear(const Point& p, int32_t tolerance) const {
    return std::abs(x - p.x) <= tolerance && std::abs(y - p.y) <= tolerance;
  }
};
