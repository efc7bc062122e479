// Whole-number helpers of the world's tile arithmetic: division toward minus infinity, and positions truncated to
// whole pixels with their range held, so a stray position never overflows a tile computation.
#pragma once

#include <cstdint>

// The side in tiles of the largest map a game makes; distances in unit data are held within its diagonal.
inline constexpr int32_t kLargestMapSide = 200;

// Integer division rounded toward minus infinity, so a point just left of or above the map lies on tile -1, not 0.
inline int32_t FloorDiv(int32_t value, int32_t divisor) {
  const int32_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// A position truncated toward zero and held to a billion either way; a value that is not a number lies far
// before the map, so it never names a tile on it.
inline int32_t TruncatePixel(float value) {
  if (!(value > -1.0e9f)) return -1000000000;
  if (value > 1.0e9f) return 1000000000;
  return static_cast<int32_t>(value);
}

// A value truncated toward zero and held to a billion either way; a value that is not a number gives 0.
inline int32_t TruncToInt(float value) {
  if (!(value == value)) return 0;
  if (value > 1e9f) return 1000000000;
  if (value < -1e9f) return -1000000000;
  return static_cast<int32_t>(value);
}
