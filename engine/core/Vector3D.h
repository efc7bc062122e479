// Vector3D: three single-precision components.
#pragma once

// A plain record of three floats; default construction leaves them unset.
struct Vector3D {
  float x;
  float y;
  float z;

  Vector3D() = default;
  constexpr Vector3D(float x, float y, float z) : x(x), y(y), z(z) {}

  constexpr void Set(float newX, float newY, float newZ) {
    x = newX;
    y = newY;
    z = newZ;
  }

  constexpr Vector3D& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
  }
};
