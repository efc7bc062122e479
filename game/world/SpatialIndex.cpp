// The spatial cells and their refill by the object pass, the cell queries, and the object queries.
#include "game/world/SpatialIndex.h"

#include <tinyxml.h>

#include <algorithm>

#include "engine/core/EngineLog.h"
#include "game/world/TileMaths.h"
#include "game/world/World.h"

namespace {

// Coordinates and radii beyond this are treated as off the map or held to it, so no integer sum of the two can
// overflow.
constexpr float kLargestCoordinate = 1.0e9f;

// Add 0.5 and truncate: the rounding of positions to pixels.
int32_t RoundPixel(float value) { return static_cast<int32_t>(value + 0.5f); }

// A float truncated to an integer, held within the int32 range (a value that is not a number gives 0).
int32_t TruncateHeld(float value) {
  // The negated test also catches a value that is not a number, since each comparison with one is
  // false; the inner test then fails too and gives 0. Casting such a value, or one outside the
  // integer range, would be undefined.
  if (!(value > -2.0e9f)) return value < 0 ? INT32_MIN : 0;
  // The limit lies below INT32_MAX (2147483647), so whatever reaches the cast fits; 2.1e9 gives
  // INT32_MAX.
  if (value >= 2.0e9f) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// Both comparisons fail for a value that is not a number, so it counts as off the map.
bool OnMapCoordinate(float value) { return value > -kLargestCoordinate && value < kLargestCoordinate; }

// A radius in whole pixels, held to a sane size.
int32_t CellRadius(float radius) {
  // A negative radius stays negative and shrinks the square past nothing. With cells 128 pixels
  // wide, a radius of -100 at x 128 gives first column 1 and last column 0, an empty range.
  if (!(radius > 0)) return radius < 0 ? TruncateHeld(std::max(radius, -kLargestCoordinate)) : 0;
  return TruncateHeld(std::min(radius, kLargestCoordinate));
}

// The first column and row are held to the grid on both sides, the last ones only from above. With
// 8 columns of 128 pixels and radius 50, x -200 gives first 0 and a negative last, so the range is
// empty; x 2000 gives 7 for both, so a square past the right or bottom edge falls into the last
// column or row.
CellRange SquareCells(int32_t px, int32_t py, int32_t radius, int32_t cellWidth, int32_t cellHeight, int32_t across,
                      int32_t down) {
  // Positions and radii are held far inside the int32 range, so the bounds cannot overflow.
  CellRange range;
  range.firstColumn = std::clamp(FloorDiv(px - radius, cellWidth), 0, across - 1);
  range.lastColumn = std::min(across - 1, FloorDiv(px + radius, cellWidth));
  range.firstRow = std::clamp(FloorDiv(py - radius, cellHeight), 0, down - 1);
  range.lastRow = std::min(down - 1, FloorDiv(py + radius, cellHeight));
  return range;
}

// Where each kind's owner bits stand in a summary.
constexpr uint32_t kOwnedShift = 0;
// Each kind takes eight bits, one per owner bit: owner bit 0x02 becomes 0x0200 here, 0x020000 for
// armed and 0x02000000 for standing.
constexpr uint32_t kAttackableShift = 8;
constexpr uint32_t kArmedShift = 16;
constexpr uint32_t kStandingShift = 24;
constexpr uint32_t kArmed = ClassFlag::Attackable | ClassFlag::Commandable | ClassFlag::Gun;
constexpr uint32_t kStanding = ClassFlag::Attackable | ClassFlag::Static;

}  // namespace

uint32_t SpatialIndex::OwnerBit(const Player* owner) const {
  if (!owner) return 0;
  // Player numbers start at 1 and list positions at 0. The position counts only if the list really
  // holds this player there: number 3 found at position 2 gives 0x04, while number 9, or a player
  // who is not at his place in the list, gets the shared 0x80.
  const int32_t index = owner->Number - 1;
  const bool listed = index >= 0 && index < 7 && index < world.players.Count() && world.players[index] == owner;
  return listed ? 1u << index : 0x80u;
}

uint32_t SpatialIndex::OwnBit(const Player* owner) const {
  const uint32_t bit = OwnerBit(owner);
  return bit == 0x80u ? 0 : bit;
}

uint32_t SpatialIndex::SummaryOf(const Unit* object) const {
  const uint32_t bit = OwnerBit(object->Owner);
  // An object without an owner leaves no trace in the summary, so a cell that holds only such
  // objects reads the same as an empty one.
  if (bit == 0) return 0;
  // The kinds add up: an attackable, static object that is not armed, owned by the listed player
  // number 2, gives 0x02000202.
  uint32_t bits = bit << kOwnedShift;
  if (object->HasClassFlags(ClassFlag::Attackable)) bits |= bit << kAttackableShift;
  if (object->HasClassFlags(kArmed)) bits |= bit << kArmedShift;
  if (object->HasClassFlags(kStanding)) bits |= bit << kStandingShift;
  return bits;
}

// Picks the narrowest kind that the required flags imply, so armed and standing are tried before
// plain attackable. Any candidate with those flags has set its bit in that kind, hence a cell
// without the bit cannot hold one. Owners 0x05 with the armed flags give 0x00050000.
uint32_t SpatialIndex::WantedSummary(uint32_t requiredFlags, uint32_t owners) {
  // Bits above the eighth would spill into the next kind once shifted.
  owners &= kAllOwners;
  if ((requiredFlags & kArmed) == kArmed) return owners << kArmedShift;
  if ((requiredFlags & kStanding) == kStanding) return owners << kStandingShift;
  if ((requiredFlags & ClassFlag::Attackable) != 0) return owners << kAttackableShift;
  return owners << kOwnedShift;
}

SpatialIndex::SpatialIndex(World& owner) : world(owner) {
  scratchCells.SetGrowBy(32);
  scratchSelection.SetGrowBy(128);
  scratchNearby.SetGrowBy(128);
}

// The division drops a partial cell: 130 tiles at 4 per cell make 32 cells, covering 128 tiles.
// Positions in the last 2 tiles are still served, because SquareCells holds them to the last
// column.
int32_t SpatialIndex::CellsAcross() const { return cellTilesX > 0 ? world.mapWidth / cellTilesX : 0; }

int32_t SpatialIndex::CellsDown() const { return cellTilesY > 0 ? world.mapHeight / cellTilesY : 0; }

bool SpatialIndex::MakeCells() {
  // The old cells go first, so a map without room for a cell and a failed allocation both end with
  // no cells and no counts.
  cells.Free();
  cellTreeCounts.Free();
  cellSummaries.Free();
  maxCellCount = 0;
  treesKept = 0;
  const int32_t count = CellsAcross() * CellsDown();
  // A map smaller than one cell is not a failure; it simply has no cells, and CellsMatchMap then
  // answers false.
  if (count <= 0) return true;
  if (!cells.SetSize(count, false) || !cellTreeCounts.SetSize(count, false) || !cellSummaries.SetSize(count, false)) {
    EngineLog("World: no memory for %d spatial cells\n", count);
    // The three arrays are freed together because they are read with the same index; cells without
    // their tree counts would break BeginRefill.
    cells.Free();
    cellTreeCounts.Free();
    cellSummaries.Free();
    return false;
  }
  // BeginRefill reads the counts before the first EndRefill has set them, so they must start at
  // zero.
  for (int32_t& run : cellTreeCounts) run = 0;
  for (uint32_t& summary : cellSummaries) summary = 0;
  return true;
}

void SpatialIndex::Clear() {
  for (SpatialCell& cell : cells) cell.Clear();
  for (int32_t& run : cellTreeCounts) run = 0;
  for (uint32_t& summary : cellSummaries) summary = 0;
}

void SpatialIndex::OwnersChanged() {
  // With all bits set, any wanted summary with an owner in it finds a match, so searches look into
  // the cells instead of trusting outdated owners. The next BeginRefill works the summaries out
  // anew.
  for (uint32_t& summary : cellSummaries) summary = ~uint32_t(0);
}

bool SpatialIndex::CellsMatchMap() const {
  const int32_t across = CellsAcross();
  const int32_t down = CellsDown();
  // InsertIntoCells divides by the cell's pixel size and indexes the cells without testing either,
  // so this must hold before objects are entered.
  return across > 0 && down > 0 && cells.Count() == across * down && cellTilesX * world.tileWidth > 0 &&
         cellTilesY * world.tileHeight > 0;
}

// A refill runs in order: BeginRefill, InsertIntoCells for the objects, EndRefill with the same
// rebuild value. Without a rebuild the trees of the kept runs are still in their cells, so
// entering them again would list them twice.
void SpatialIndex::BeginRefill(bool rebuild) {
  treesKept = 0;
  const bool summarised = cellSummaries.Count() == cells.Count();
  for (int32_t i = 0; i < cells.Count(); ++i) {
    SpatialCell& cell = cells[i];
    if (rebuild) {
      cell.Clear();
    } else if (cellTreeCounts[i] < cell.Count()) {
      // Trees stand at the front, so cutting the count drops just the objects behind them: a cell
      // of 9 with a run of 4 keeps its first 4. The test before lets the count only shrink, never
      // grow over stale slots.
      cell.SetCount(cellTreeCounts[i]);
    }
    if (!summarised) continue;
    // The trees that stay keep their part of the summary.
    uint32_t summary = 0;
    // Owners are read afresh here, which also ends the effect of OwnersChanged. After a rebuild
    // the cell is empty and its summary becomes 0.
    for (const Unit* tree : cell) summary |= SummaryOf(tree);
    cellSummaries[i] = summary;
  }
}

void SpatialIndex::EndRefill(bool rebuild) {
  // Without a rebuild the runs are still valid, as new objects were added behind them.
  if (rebuild) {
    for (int32_t i = 0; i < cells.Count(); ++i) {
      // Trees go to the front of their cell, in list order, so the run kept from frame to frame holds trees
      // only: an object between them would otherwise stay behind in its old cells after it moved or died.
      SpatialCell& cell = cells[i];
      Unit** begin = cell.begin();
      Unit** end = cell.end();
      Unit** firstOther =
          std::stable_partition(begin, end, [](const Unit* o) { return o->HasClassFlags2(ClassFlag2::Tree); });
      cellTreeCounts[i] = static_cast<int32_t>(firstOther - begin);
    }
  }
  // The fullest cell is measured after either kind of refill, since the moving objects change the
  // counts even when the trees stay.
  maxCellCount = 0;
  for (const SpatialCell& cell : cells) maxCellCount = std::max(maxCellCount, cell.Count());
}

// Closes the gap with two moves instead of shifting the cell, so the order within it changes but
// the trees stay in front. With a run of 3 in T1 T2 T3 A B, removing T1 gives T3 T2 B A and a run
// of 2.
void SpatialIndex::RemoveTreeFromCells(const Unit* tree) {
  for (int32_t i = 0; i < cells.Count(); ++i) {
    SpatialCell& cell = cells[i];
    int32_t& run = cellTreeCounts[i];
    if (run <= 0) continue;
    // The run is held to the cell's count, because it is used as an index below.
    if (run > cell.Count()) run = cell.Count();
    const int32_t found = cell.Find(const_cast<Unit*>(tree));
    if (found < 0) continue;
    // The run's last tree fills the gap, the cell's last object fills the run's last slot.
    cell[found] = cell[run - 1];
    cell[run - 1] = cell[cell.Count() - 1];
    // The summary keeps the removed tree's bits until the next refill; at worst a search looks
    // into this cell for nothing.
    cell.SetCount(cell.Count() - 1);
    --run;
  }
}

// Enters the object by its square, not its circle. With cells of 128 x 128 pixels, an object at
// 250, 250 with radius 20 spans 230 to 270 on both axes, so it goes into columns 1 and 2 of rows 1
// and 2, four cells.
void SpatialIndex::InsertIntoCells(Unit* object) {
  const int32_t cellWidth = cellTilesX * world.tileWidth;
  const int32_t cellHeight = cellTilesY * world.tileHeight;
  // A shield, when there is one, replaces the collision radius, so the object can be found from
  // the cells its shield reaches.
  const int32_t radius = CellRadius(object->ShieldRad > 0 ? object->ShieldRad : object->CollisionRad);
  const CellRange range = SquareCells(RoundPixel(object->Pos.x), RoundPixel(object->Pos.y), radius, cellWidth,
                                      cellHeight, CellsAcross(), CellsDown());
  const int32_t across = CellsAcross();
  const uint32_t summary = SummaryOf(object);
  const bool summarised = cellSummaries.Count() == cells.Count();
  for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
      cells[row * across + column].Add(object);
      // Bits are only added here; BeginRefill has cleared those of the objects that left.
      if (summarised) cellSummaries[row * across + column] |= summary;
    }
  }
}

void SpatialIndex::QueryCellsInRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    Array<int32_t>& out) const {
  out.Clear();
  const int32_t across = CellsAcross();
  const int32_t down = CellsDown();
  const int32_t cellWidth = cellTilesX * world.tileWidth;
  const int32_t cellHeight = cellTilesY * world.tileHeight;
  // The sizes are tested before FloorDiv divides by them, and the count shows whether the cells
  // were made for this map size; otherwise the result stays empty.
  if (cells.Count() != across * down || across <= 0 || down <= 0 || cellWidth <= 0 || cellHeight <= 0) return;
  // Columns and rows are held to the grid, so a rectangle reaching past an edge never yields cells of the
  // next row.
  const int32_t firstColumn = std::clamp(FloorDiv(left, cellWidth), 0, across - 1);
  // The right and bottom edges are included: with cells 128 pixels wide, a right edge of 128
  // already takes in column 1.
  const int32_t lastColumn = std::min(across - 1, FloorDiv(right, cellWidth));
  const int32_t firstRow = std::clamp(FloorDiv(top, cellHeight), 0, down - 1);
  const int32_t lastRow = std::min(down - 1, FloorDiv(bottom, cellHeight));
  if (lastColumn < firstColumn || lastRow < firstRow) return;
  // Room for the whole block is made at once, and never less than out already has, so a reused
  // list keeps its capacity.
  out.Resize(std::max(out.Capacity(), (lastRow - firstRow + 1) * (lastColumn - firstColumn + 1)), false);
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    // Cells are numbered row by row: with 10 columns, row 2 and column 3 give 23.
    for (int32_t column = firstColumn; column <= lastColumn; ++column) out.Add(column + row * across);
  }
}

bool SpatialIndex::CellsNearPoint(Vector2D point, float radius, CellRange& range) const {
  const int32_t across = CellsAcross();
  const int32_t down = CellsDown();
  const int32_t cellWidth = cellTilesX * world.tileWidth;
  const int32_t cellHeight = cellTilesY * world.tileHeight;
  if (cells.Count() != across * down || across <= 0 || cellWidth <= 0 || cellHeight <= 0) return false;
  // Tested before the rounding, whose cast would be undefined for a huge value. A coordinate and a
  // radius of at most 1e9 each sum to 2e9, which still fits an int32.
  if (!OnMapCoordinate(point.x) || !OnMapCoordinate(point.y)) return false;
  range =
      SquareCells(RoundPixel(point.x), RoundPixel(point.y), CellRadius(radius), cellWidth, cellHeight, across, down);
  return !range.Empty();
}

void SpatialIndex::QueryCellsNearPoint(Vector2D point, float radius, Array<int32_t>& out) const {
  // Emptied before the test, so a failed query leaves no cells of an earlier one.
  out.Clear();
  CellRange range;
  if (!CellsNearPoint(point, radius, range)) return;
  const int32_t across = CellsAcross();
  for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) out.Add(row * across + column);
  }
}

// Takes whole cells without testing distance, flags or death, so objects outside the radius come
// along. A caller that needs the exact circle, or each object once, has to sort that out itself.
void SpatialIndex::CollectObjectsNearPoint(Vector2D point, float radius, Array<Unit*>& out) const {
  CellRange range;
  if (!CellsNearPoint(point, radius, range)) return;
  const int32_t across = CellsAcross();
  for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
      for (Unit* object : cells[row * across + column]) out.Add(object);
    }
  }
}

// Walks the XML list and compares texts on each call, so it costs far more than a flag test. A
// unit without a schema element or a list has no classes, and an entry without a name is passed
// over.
bool SpatialIndex::HasClass(const Unit* unit, const String& className) {
  if (!unit || !unit->Element) return false;
  const TiXmlElement* classes = unit->Element->FirstChildElement("classes");
  if (!classes) return false;
  for (const TiXmlElement* entry = classes->FirstChildElement("class"); entry;
       entry = entry->NextSiblingElement("class")) {
    const char* name = entry->Attribute("Name");
    if (name && className == name) return true;
  }
  return false;
}

// The tests run from cheap to dear: flags and owner, then distance, then the abilities, whose
// class lookups walk the XML. An object is dropped at the first test it fails.
int32_t SpatialIndex::SelectObjects(const Array<Unit*>& source, Array<Unit*>& out, const Player* owner,
                                    uint32_t classFlags, uint32_t classFlags2, uint32_t excludedFlags,
                                    uint32_t attackMask, uint32_t abilities, float x, float y,
                                    float radiusSquared) const {
  // Made once, on the first call, and reused, so the class names are not built again for each
  // selection.
  static const String radar("Radar");
  static const String fullView("EnableFullView");
  static const String missileDefense("MissileDefense");
  static const String buildsMissile("BuildsMissile");
  // The source may be the out list itself: only the objects it held at the start are examined.
  const int32_t count = source.Count();
  // Goes by index, as adding to out may move the elements when source and out are the same list.
  for (int32_t i = 0; i < count; ++i) {
    Unit* object = source[i];
    if (classFlags && !object->HasClassFlags(classFlags)) continue;
    if (classFlags2 && !object->HasClassFlags2(classFlags2)) continue;
    if (owner && object->Owner != owner) continue;
    if (excludedFlags && object->HasClassFlags(excludedFlags)) continue;
    // One shared bit is enough here: a mask of 0x3 takes an object with 0x1. Ability bit 0x1000
    // below asks for the very same mask and would refuse it.
    if (attackMask && (object->AttackMask & attackMask) == 0) continue;
    if (object->HasClassFlags(ClassFlag::Dead)) continue;
    if (radiusSquared != 0) {
      const float dx = x - object->Pos.x;
      const float dy = y - object->Pos.y;
      // Squares are compared to save the root, and the rim counts as inside: with 10000 given, an
      // object 60 and 80 away gives exactly 10000 and stays.
      if (dx * dx + dy * dy > radiusSquared) continue;
    }
    // Each set bit adds one more condition and all of them must hold. Most ask for a value other
    // than zero; 0x100 asks for at least 10 kills, and 0x800 for a DisabledTime of zero.
    if (abilities) {
      if ((abilities & 0x1) && object->PowerReserve == 0) continue;
      if ((abilities & 0x2) && object->MetalStorage == 0) continue;
      if ((abilities & 0x4) && object->ShieldRad == 0) continue;
      if ((abilities & 0x8) && object->DisruptorRad == 0) continue;
      if ((abilities & 0x80) && object->RadarRad == 0) continue;
      if ((abilities & 0x100) && object->Kills < 10) continue;
      if ((abilities & 0x200) && !HasClass(object, radar)) continue;
      if ((abilities & 0x400) && !HasClass(object, fullView)) continue;
      if ((abilities & 0x800) && object->DisabledTime != 0) continue;
      if ((abilities & 0x1000) && object->AttackMask != attackMask) continue;
      if ((abilities & 0x4000) && !HasClass(object, missileDefense)) continue;
      if ((abilities & 0x8000) && !HasClass(object, buildsMissile)) continue;
    }
    out.Add(object);
  }
  return 0;
}

// Unlike SelectObjects this does not test for Dead, so a caller that wants living objects must
// check that itself.
uint8_t SpatialIndex::ObjectMatchesClassList(const Unit* object, const String& typeName, const Player* owner,
                                             uint32_t classFlags, uint32_t classFlags2, Vector2D point,
                                             float radiusSquared, const String& className) {
  if (!object) return 0;
  if (owner && object->Owner != owner) return 0;
  if (classFlags && !object->HasClassFlags(classFlags)) return 0;
  if (classFlags2 && !object->HasClassFlags2(classFlags2)) return 0;
  // Whatever else is asked, an object that is neither Stat nor Attackable never matches.
  if (!object->HasClassFlags(ClassFlag::Stat) && !object->HasClassFlags(ClassFlag::Attackable)) return 0;
  if (radiusSquared != 0 && point.DistanceSquared(object->Pos) > radiusSquared) return 0;
  if (!typeName.IsEmpty() && !(object->Name == typeName)) return 0;
  if (className.IsEmpty()) return 1;
  return HasClass(object, className) ? 1 : 0;
}

int32_t SpatialIndex::CountPlayerObjects(const Player* owner, const String& typeName, uint32_t classFlags,
                                         uint32_t classFlags2, uint32_t excludedFlags) const {
  int32_t count = 0;
  for (const Unit* object : world.playerObjects) {
    // The owner is compared even when null, so a null owner counts the objects without one; in
    // SelectObjects it means any owner.
    if (object->Owner != owner) continue;
    if (classFlags && !object->HasClassFlags(classFlags)) continue;
    if (classFlags2 && !object->HasClassFlags2(classFlags2)) continue;
    if (excludedFlags && object->HasClassFlags(excludedFlags)) continue;
    if (object->HasClassFlags(ClassFlag::Dead)) continue;
    if (!typeName.IsEmpty() && !(object->Name == typeName)) continue;
    ++count;
  }
  return count;
}

int32_t SpatialIndex::CountQueued(const Player* owner, const String& itemName, uint32_t classFlags) const {
  int32_t count = 0;
  for (const Unit* object : world.playerObjects) {
    if (object->Owner != owner) continue;
    if (classFlags && !object->HasClassFlags(classFlags)) continue;
    // Required on top of the caller's flags, so a zero mask still reads the queues of factories
    // only.
    if (!object->HasClassFlags2(ClassFlag2::Factory)) continue;
    count += CountQueuedInFactory(object, itemName);
  }
  return count;
}

int32_t SpatialIndex::CountQueuedInFactory(const Unit* factory, const String& itemName) {
  if (!factory) return 0;
  int32_t count = 0;
  for (const String& entry : factory->BuildQueue) {
    // Repeated entries count each time: a queue of Tank, Truck, Tank gives 2 for Tank.
    if (entry == itemName) ++count;
  }
  return count;
}
