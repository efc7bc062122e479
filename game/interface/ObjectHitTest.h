// The hit test of a world object under a point.
#pragma once

class Unit;

// True when the point lies within the object's collision circle (radius at least minimumRadius) and, when it has
// collision spheres, within one of them (each raised to the minimum when one is given); edges count as inside.
bool ObjectContainsPoint(const Unit* object, float x, float y, float minimumRadius);
