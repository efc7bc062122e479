// Vector2D members that call into the C library's inverse trigonometry.
#include "engine/core/Vector2D.h"

#include <cmath>

float Vector2D::AngleTo(const Vector2D& v) const {
  const float cosine = (x * v.x + y * v.y) / (Hypot(x, y) * Hypot(v.x, v.y));
  // Rounding can push the cosine of parallel vectors just past 1, where the arc cosine is not a number;
  // the comparisons leave the not-a-number of a zero-length vector as it is.
  if (cosine > 1.0f) return 0.0f;
  if (cosine < -1.0f) return std::acos(-1.0f);
  return std::acos(cosine);
}
