// The hit test of a world object under a point.
#include "game/interface/ObjectHitTest.h"

#include <cmath>

#include "game/world/Unit.h"

// Refuses a null object or a point outside the collision circle first, then lets the spheres
// decide, so a sphere reaching beyond that circle adds nothing out there; distances stay squared,
// which spares the square root.
bool ObjectContainsPoint(const Unit* object, float x, float y, float minimumRadius) {
  if (!object) return false;
  const float radius = std::fmax(object->CollisionRad, minimumRadius);
  const float dx = x - object->Pos.x;
  const float dy = y - object->Pos.y;
  if (dx * dx + dy * dy > radius * radius) return false;
  if (object->Spheres.Count() == 0) return true;
  for (const Sphere& sphere : object->Spheres) {
    const float sphereRadius = minimumRadius != 0.0f ? std::fmax(sphere.radius, minimumRadius) : sphere.radius;
    const float sx = x - sphere.x;
    const float sy = y - sphere.y;
    if (sx * sx + sy * sy <= sphereRadius * sphereRadius) return true;
  }
  return false;
}
