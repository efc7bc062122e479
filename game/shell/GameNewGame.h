// What a new game's set-up offers beside the Game's own members.
#pragma once

#include "engine/core/Vector2D.h"

class Unit;

// How much one resource counts for a start at the world point (pixels): 0 within 64 pixels, else the distance
// times half the resource's Debris (halved towards zero).
float StartDistanceScore(const Unit* object, Vector2D point);
