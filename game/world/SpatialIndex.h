// SpatialIndex: the world's spatial cells with their tree runs, the cell queries, and the object queries that
// select and count objects by their flags, owner and distance.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"

class Player;
class Unit;
class World;

// The objects of one spatial cell, not owned; an object is in every cell its square meets.
class SpatialCell : public Array<Unit*> {
 public:
  SpatialCell() { SetGrowBy(16); }
};

// The cells of the map, each cellTilesX x cellTilesY tiles, refilled by the object list pass; a cell's leading
// run of trees stays from pass to pass while the object list is unchanged.
class SpatialIndex {
 public:
  explicit SpatialIndex(World& owner);
  SpatialIndex(const SpatialIndex&) = delete;
  SpatialIndex& operator=(const SpatialIndex&) = delete;

  // Makes the empty cells of the world's map: (mapWidth / cellTilesX) x (mapHeight / cellTilesY); false when
  // memory runs out (no cells then).
  bool MakeCells();
  // Empties every cell and its tree run; the cells stay.
  void Clear();
  int32_t CellsAcross() const;
  int32_t CellsDown() const;

  // The object pass's refill: with rebuild every cell is emptied, else each is cut back to its tree run.
  void BeginRefill(bool rebuild);
  // Enters the object into the cells its square meets; the cells must match the map.
  void InsertIntoCells(Unit* object);
  // Removes a tree from the leading tree runs of the cells that hold it.
  void RemoveTreeFromCells(const Unit* tree);
  // Ends the refill: after a rebuild, each cell's trees move to its front and form its run; the fullest cell
  // is measured.
  void EndRefill(bool rebuild);
  // Whether the cells match the map's size, so objects may be entered.
  bool CellsMatchMap() const;

  // Indices of the cells a rectangle of world pixels meets, held to the grid; out is emptied first.
  void QueryCellsInRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Array<int32_t>& out) const;
  // Indices of the cells of the square of half-side radius around the point; out is emptied first.
  void QueryCellsNearPoint(Vector2D point, float radius, Array<int32_t>& out) const;
  // Appends the objects of those cells to out (an object once per cell it is in); out is not emptied.
  void CollectObjectsNearPoint(Vector2D point, float radius, Array<Unit*>& out) const;

  // Appends the objects of source that pass every given test to out (not emptied); a zero mask, null owner or
  // zero squared radius tests nothing. Always 0.
  int32_t SelectObjects(const Array<Unit*>& source, Array<Unit*>& out, const Player* owner, uint32_t classFlags,
                        uint32_t classFlags2, uint32_t excludedFlags, uint32_t attackMask, uint32_t abilities, float x,
                        float y, float radiusSquared) const;
  // Whether the object passes every given test, the class name looked up in its schema element.
  static uint8_t ObjectMatchesClassList(const Unit* object, const String& typeName, const Player* owner,
                                        uint32_t classFlags, uint32_t classFlags2, Vector2D point, float radiusSquared,
                                        const String& className);
  // Live player objects of the owner with all required and not all excluded flags (and the name, when given).
  int32_t CountPlayerObjects(const Player* owner, const String& typeName, uint32_t classFlags, uint32_t classFlags2,
                             uint32_t excludedFlags) const;
  // Entries equal to the name in the build queues of the owner's factories with the required flags.
  int32_t CountQueued(const Player* owner, const String& itemName, uint32_t classFlags) const;
  static int32_t CountQueuedInFactory(const Unit* factory, const String& itemName);
  // Whether the unit names the class in its schema element's "classes" list.
  static bool HasClass(const Unit* unit, const String& className);

  int32_t cellTilesX = 4;
  int32_t cellTilesY = 4;
  Array<SpatialCell> cells;       // row-major
  Array<int32_t> cellTreeCounts;  // per cell, the length of its leading run of trees
  int32_t maxCellCount = 0;
  int32_t treesKept = 0;  // trees the last pass left in their cells
  // Scratch lists the queries' callers share; each use empties them first.
  Array<int32_t> scratchCells;
  Array<Unit*> scratchSelection;
  Array<Unit*> scratchNearby;

 private:
  World& world;
};
