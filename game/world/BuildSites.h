// BuildSites: the ring search for build sites, placing a new unit near a point or near the owner's buildings, and
// the computer players' wall runs around their bases.
#pragma once

#include <cstdint>

#include "engine/core/Vector2D.h"

class Bitmap;
class Player;
class Unit;
class World;

// Finds where the computer players and the starting objects go, and places them through the world's Placement.
class BuildSites {
 public:
  explicit BuildSites(World& owner) : world(owner) {}
  BuildSites(const BuildSites&) = delete;
  BuildSites& operator=(const BuildSites&) = delete;

  // Moves the object to the first site on rings around centre that takes it: 0 found, 1 none in 30 rings.
  int32_t FindBuildSite(Player* owner, Unit* object, Vector2D centre, uint8_t noBuffer);
  // Makes the type and places it on the first site around centre: 0, 1 no site, E_FAIL, or the refusal.
  int32_t ChooseAiBuildSite(Player* owner, const char* typeName, Vector2D centre, Unit** out, bool checkRequirements,
                            uint8_t pay, uint8_t noBuffer);
  // Makes the type and places it near one of the owner's buildings: 0, 1 no anchor, E_FAIL, or the refusal.
  int32_t PlaceUnitNear(Player* owner, const char* typeName, uint8_t preferSameType, Unit** out);
  // Surrounds the owner's base with walls and gates, drawn on workBitmap (map-sized scratch, cleared first).
  void BuildWallRun(Player* owner, int32_t margin, const char* wallTypeName, Bitmap& workBitmap);

  int32_t siteSearchRadius = 0;  // pixels added to the next site search's first ring

 private:
  // Whether the site's terrain takes an object that needs the big water or a mega unit's tiles.
  bool TerrainClassAllows(const Unit* object, int32_t tileX, int32_t tileY) const;

  World& world;
};
