// Clamp for integers and floats.
#pragma once

#include <cstdint>

// The low bound is tested first, so with low > high a value below low gives low and any other gives high.
constexpr int32_t Clamp(int32_t v, int32_t low, int32_t high) {
  if (v < low) return low;
  if (v > high) return high;
  return v;
}

constexpr float Clamp(float v, float low, float high) {
  if (v < low) return low;
  if (v > high) return high;
  return v;
}
