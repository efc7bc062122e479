// Placement: whether an object may stand on its tiles, putting it down charged and marked, the resource claim of
// a requirement building, the site tests of the computer players, and batches of placements.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"

class Unit;
class World;

// Puts objects on the map for the player, the computer players and the map generator.
class Placement {
 public:
  explicit Placement(World& owner) : world(owner) {}
  Placement(const Placement&) = delete;
  Placement& operator=(const Placement&) = delete;

  // Whether the object may stand where it is; placeFailStage tells how far the check got.
  uint8_t CheckPlaceRequirements(Unit* object, uint8_t withBuffer);
  // The same check with the object moved to the tile's plain position and back.
  uint8_t CheckPlaceRequirementsAt(Unit* object, int32_t tileX, int32_t tileY);
  // The same check with the tiles of the objects it replaces counted free (a gate in place of walls).
  uint8_t CheckPlaceRequirementsReplacing(Unit* object, const Array<Unit*>& replaced, uint8_t withBuffer);
  // Puts the object on the tile, charged and marked: 0 placed, 1 refused (only its position changed), E_FAIL.
  // In edit mode the object is finished at once unless the hand that places it asks to keep it unbuilt.
  int32_t PlaceBuilding(Unit* object, int32_t tileX, int32_t tileY, uint8_t pay, uint8_t withBuffer,
                        uint8_t keepUnbuilt = 0);
  // Hands the resource under a completed requirement building to its owner: 1 without a requirement, else 0.
  int32_t ClaimPlaceRequirement(Unit* object);
  uint8_t IsOnResource(const Unit* object) const;
  // Forgets the owner's dangerous locations older than 30 s; whether one is within five tiles of the object.
  uint8_t IsNearDangerousLocation(Unit* object);
  // Between these, placed trees do not sort the object list; the end sorts it once. Batches nest.
  void BeginPlacementBatch();
  void EndPlacementBatch();
  // Forgets the batches and the last check's stage, for a new game.
  void Reset();

  int32_t placeFailStage = 0;  // 1 bounds, 2 tiles, 3 objects, 4 requirement
  // While set, the place checks count these objects and their tiles as free.
  const Array<Unit*>* replacedObjects = nullptr;
  int32_t placementBatchDepth = 0;
  uint8_t placementBatchHasTrees = 0;

 private:
  // Whether a replaced object stands on the tile.
  bool ReplacedCovers(int32_t column, int32_t row) const;
  // Kills an object that a new building stands over and handles its destruction.
  void KillBuiltOver(Unit* object);

  World& world;
};
