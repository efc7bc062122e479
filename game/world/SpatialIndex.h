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

// A block of cells, held to the grid: the columns and rows from first to last, both included.
struct CellRange {
  int32_t firstColumn = 0;
  int32_t lastColumn = -1;
  int32_t firstRow = 0;
  int32_t lastRow = -1;
  bool Empty() const { return lastColumn < firstColumn || lastRow < firstRow; }
};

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
  // A cell's summary tells, for each of four kinds of object (any owned object, attackable, armed, attackable and
  // standing), which owners have one in the cell: one bit for each of the first seven players of the world's list
  // (by their number), one bit shared by every other owner, which no search may leave out. A search passes over a
  // cell whose summary lacks the kind it requires for every owner it may take.
  static constexpr uint32_t kAllOwners = 0xFF;
  // The owner's bit (the shared one for an owner beyond the first seven); 0 for none.
  uint32_t OwnerBit(const Player* owner) const;
  // The owner's bit when no other owner shares it, else 0: only such a bit may be left out of a search.
  uint32_t OwnBit(const Player* owner) const;
  // The summary bits of one object: its owner's bit in every kind the object is of; 0 without an owner.
  uint32_t SummaryOf(const Unit* object) const;
  // The summary bits a cell needs to hold a candidate with every required class flag and one of these owners.
  static uint32_t WantedSummary(uint32_t requiredFlags, uint32_t owners);
  // The summary of the cell (all bits when there is none), as of the last refill.
  uint32_t Summary(int32_t cell) const {
    return cell >= 0 && cell < cellSummaries.Count() ? cellSummaries[cell] : ~uint32_t(0);
  }
  // Whoever gives an object to another owner between two refills calls this: until the next refill every cell
  // reads as holding every owner.
  void OwnersChanged();

  // Indices of the cells a rectangle of world pixels meets, held to the grid; out is emptied first.
  void QueryCellsInRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Array<int32_t>& out) const;
  // The block of cells the square of half-side radius around the point meets; false when it meets none (no
  // cells, or a point far off the map).
  bool CellsNearPoint(Vector2D point, float radius, CellRange& range) const;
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
  Array<uint32_t> cellSummaries;  // per cell, its summary (see Summary)
  int32_t maxCellCount = 0;
  int32_t treesKept = 0;  // trees the last pass left in their cells
  // Scratch lists the queries' callers share; each use empties them first.
  Array<int32_t> scratchCells;
  Array<Unit*> scratchSelection;
  Array<Unit*> scratchNearby;

 private:
  World& world;
};
