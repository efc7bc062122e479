// PathGrid: the tile records of the map, their visibility words and the A* grid search over them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Point.h"

// What the ground of a tile is; bits 18-20 of the tile flags.
enum class TerrainKind : uint8_t {
  Land = 0,
  Marsh = 1,
  Water = 2,
  Deep = 3,
};

// Bits of a tile's flags. The low 16 bits are also the tile's VisibilityArray word.
namespace TileFlag {
inline constexpr uint32_t VisibleMask = 0x0000000Fu;   // bit p: visible now to the player of index p
inline constexpr uint32_t ExploredMask = 0x000000F0u;  // bit 4 + p: ever seen by the player of index p
inline constexpr int32_t OwnerShift = 8;
inline constexpr uint32_t OwnerMask = 0x00000300u;          // index (0-3) of the occupant's owner
inline constexpr uint32_t GroundOccupied = 0x00000400u;     // a ground or surface object stands here
inline constexpr uint32_t AirborneOccupied = 0x00000800u;   // an airborne object is here
inline constexpr uint32_t Moving = 0x00001000u;             // the occupant moves; it never blocks a search
inline constexpr uint32_t Wall = 0x00002000u;               // entering costs 1000 more
inline constexpr uint32_t SubmergedOccupied = 0x00004000u;  // a submerged object is here
inline constexpr uint32_t OwnMark = 0x00008000u;            // under the unit being searched for
inline constexpr uint32_t LowHalf = 0x0000FFFFu;            // the part kept equal to the VisibilityArray word
inline constexpr uint32_t SearchMask = 0x00030000u;
inline constexpr uint32_t SearchOpen = 0x00010000u;
inline constexpr uint32_t SearchClosed = 0x00020000u;
inline constexpr int32_t TerrainShift = 18;
inline constexpr uint32_t TerrainMask = 0x001C0000u;
inline constexpr uint32_t GoalMark = 0x00400000u;  // in the goal area of the current search
inline constexpr uint32_t BodyMark23 = 0x00800000u;
inline constexpr int32_t WearShift = 24;
inline constexpr uint32_t WearMask = 0x0F000000u;  // how often ground units entered the tile, 0-15
inline constexpr uint32_t BodyMark28 = 0x10000000u;
inline constexpr uint32_t BodyMark29 = 0x20000000u;
inline constexpr uint32_t ForeignGate = 0x40000000u;  // entering costs 400 more
inline constexpr uint32_t FloodMark = 0x80000000u;
}  // namespace TileFlag

// Extra search cost of entering a wall tile and a tile of another side's gate.
inline constexpr int32_t kWallStepCost = 1000;
inline constexpr int32_t kForeignGateStepCost = 400;

// The terrain kind held in a tile's flags (0-7; only 0-3 are named).
inline uint32_t TileTerrain(uint32_t flags) { return (flags & TileFlag::TerrainMask) >> TileFlag::TerrainShift; }
// The flags with their terrain kind replaced.
inline uint32_t WithTileTerrain(uint32_t flags, TerrainKind kind) {
  return (flags & ~TileFlag::TerrainMask) | (static_cast<uint32_t>(kind) << TileFlag::TerrainShift);
}

// One tile of the map: its flags and the working state of the latest search.
struct TileCell {
  int32_t parent = -1;   // index of the tile the search reached this one from; -1 for none
  int32_t cost = 0;      // search cost from the start tile
  int32_t total = 0;     // cost + estimate
  int32_t estimate = 0;  // 10 x the Manhattan distance to the goal
  uint32_t flags = 0;    // TileFlag bits
};

// An entry of the open list: the tile's total when it was opened, and the tile.
struct OpenListEntry {
  int32_t key = 0;
  int32_t tileIndex = 0;
};

// Keys of open-list entries below this wait in buckets: more than any search across a 200 x 200 map with a few
// dozen walls on its way can reach.
inline constexpr int32_t kBucketKeys = 1 << 16;

// The parameters of the current search, filled by its caller after StartGridSearch.
struct GridSearchParams {
  int32_t goalX = 0;  // goal column and row
  int32_t goalY = 0;
  int32_t clearanceLow = 0;  // a neighbour also needs tiles -low .. high - 1 around it passable; 0 tests none
  int32_t clearanceHigh = 0;
  bool Ground = false;  // the searching unit's class flags
  bool Surface = false;
  bool Sub = false;
  bool Deepsea = false;
};

// The tile grid of the map, its visibility words, the open list and the search parameters. One search at a
// time; its state stays readable in the tiles until the next StartGridSearch.
class PathGrid {
 public:
  PathGrid();

  // Sizes both arrays to width x height zeroed tiles (Land, nothing seen or occupied) and empties the search;
  // false when memory runs out (the grid is then empty).
  bool InitPathGrid(int32_t width, int32_t height);
  // Low 16 bits of every tile's flags from its VisibilityArray word.
  void CopyVisibilityToTiles();
  // Every VisibilityArray word from the low 16 bits of its tile's flags.
  void CopyTilesToVisibility();

  bool InGrid(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < gridWidth && y < gridHeight; }
  int32_t TileIndex(int32_t x, int32_t y) const { return x + y * gridWidth; }

  // Prepares a search from tile (x, y); from a tile off the grid the open list stays empty, so the search
  // finds nothing.
  void StartGridSearch(int32_t x, int32_t y);
  // Runs the search, expanding at most limit tiles (-1 for no limit): 1 goal reached, 2 unreachable (the open
  // list ran empty), 3 the limit came first.
  int32_t FindGridPath(int32_t limit);
  // The path found, goal end first, as (column, row); the start tile is never in it, nor a tile whose parent
  // lies in the goal area. Nothing happens for a negative start.
  void CollectGridPath(int32_t startX, int32_t startY, int32_t goalX, int32_t goalY, Array<Point>& list) const;
  // The closed tile nearest to (x, y), the first in index order among equals; outputs untouched when none.
  void FindNearestClosedTile(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const;
  // The same answer found by scanning the whole grid, kept as the reference for tests.
  void FindNearestClosedTileByScan(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const;
  // Takes the open tile with the smallest key, the earliest opened among equals as the unsorted list with
  // swap-removal orders them; -1 when none is open.
  int32_t PopBestOpenTile();
  // Offers tile cell at (x, y) as a step from parent: true when it may be entered (opened or improved or
  // neither). checkOnly tests passability alone and changes nothing.
  bool OpenNeighbourTile(int32_t parent, int32_t cell, int32_t x, int32_t y, int32_t stepCost, bool checkOnly);

  Array<TileCell> TileCells;        // row-major, gridWidth x gridHeight
  Array<uint16_t> VisibilityArray;  // one word per tile, same order
  int32_t gridWidth = 0;
  int32_t gridHeight = 0;
  GridSearchParams params;
  // The reference open list: unsorted, swap-removal, scanned for the best key. Used only with linearScan.
  Array<OpenListEntry> openList;
  // Searches with the linear-scan open list instead of the buckets and heap; all expand tiles in the same order.
  bool linearScan = false;
  // Judges neighbours one at a time instead of four to a vector; tests compare the two.
  bool plainNeighbourTest = false;
  // Keys below this wait in buckets, the rest in the heap; tests lower it so that both hold entries at once.
  // Takes effect at the next InitPathGrid.
  int32_t bucketKeys = kBucketKeys;
  // Tiles expanded since the last StartGridSearch.
  int32_t expansions = 0;
  // When set, each expanded tile's index is appended here (tests compare expansion orders).
  Array<int32_t>* expansionLog = nullptr;

 private:
  // Whether tile flags let the current search in (terrain and occupancy only).
  bool TilePasses(uint32_t flags) const {
    if ((allowedKinds & (1u << TileTerrain(flags))) == 0) return false;
    return !blockedByOccupant || (flags & (TileFlag::GroundOccupied | TileFlag::GoalMark | TileFlag::OwnMark |
                                           TileFlag::Moving)) != TileFlag::GroundOccupied;
  }
  // Whether every tile of the clearance square around (x, y) that lies on the grid passes.
  bool ClearancePasses(int32_t x, int32_t y) const;
  // Opens a tile not open before: parent, cost, estimate, total, state, and its open-list entry.
  void OpenTile(TileCell& tile, int32_t parent, int32_t cost, int32_t cell, int32_t x, int32_t y);
  // The search step of OpenNeighbourTile for a tile not known to be closed, with the parent's cost at hand.
  bool OfferTile(TileCell* cells, int32_t parent, int32_t parentCost, int32_t cell, int32_t x, int32_t y,
                 int32_t stepCost);
  // Derives the rules below (allowedKinds .. blockPattern) from params.
  void PrepareSearchRules();
  // Judges the eight neighbours of the tile at center, which lies inside the grid, for a search without
  // clearance: their new costs, the mask of open tiles the step improves and, returned, the mask of tiles to
  // open (bit k for neighbour k in offer order). One form works four neighbours to a vector, the other one at a
  // time; they give the same answers.
  uint32_t JudgeNeighbours(const TileCell* center, const ptrdiff_t* offsets, int32_t cost, int32_t* newCosts,
                           uint32_t& improved) const;
  uint32_t JudgeNeighboursPlain(const TileCell* center, const ptrdiff_t* offsets, int32_t cost, int32_t* newCosts,
                                uint32_t& improved) const;
  // Appends an open-list entry; false when the list cannot grow.
  bool PushOpen(int32_t key, int32_t tileIndex);
  // Makes room for one more open-list entry; false when memory runs out.
  bool GrowOpenList();
  // Sizes the buckets to bucketKeys, all empty; without memory every key goes to the heap.
  void InitBuckets();
  // Empties every bucket that still holds entries of the last search.
  void ClearBuckets();
  // The lowest non-empty bucket at or above first; there must be one.
  int32_t FirstBucketFrom(int32_t first) const;
  // The entry at the list's last place takes place pos, as the unsorted list's swap-removal does.
  void MoveLastEntryTo(int32_t pos);
  // PopBestOpenTile for the buckets and heap.
  int32_t PopBestPlace();
  // Takes the heap's root node and refills the heap; there must be one.
  uint64_t PopHeapRoot();
  // A heap node packs the key (high half, sign flipped so unsigned order is signed order) over the place the
  // entry holds in the unsorted list the heap stands for (low half): one compare orders by both.
  static uint64_t HeapNode(int32_t key, int32_t listPos) {
    return (uint64_t(uint32_t(key) ^ 0x80000000u) << 32) | uint32_t(listPos);
  }
  static int32_t NodeListPos(uint64_t node) { return static_cast<int32_t>(static_cast<uint32_t>(node)); }
  // Moves node up from heapIndex to its place.
  void SiftUp(int32_t heapIndex, uint64_t node);
  // Clears the search state of every tile the last search touched (all tiles when that list was lost).
  void ClearSearchState();

  // The open list stands for the linear scan's unsorted list: each entry keeps the place it would hold there
  // (swap-removal included), and the best entry is the smallest key, the smallest place among equal keys.
  // Keys in 0 .. bucketCount - 1 wait in buckets, one per key, each a list linked in ascending place order;
  // larger keys (long walls of rock) wait in a 4-ary heap (children of i are 4i + 1 .. 4i + 4). Every bucket
  // key is below every heap key, so the heap is taken from only when the buckets are empty.
  struct OpenPlace {
    int32_t tile;  // the tile of the entry at this place of the list
    int32_t key;
    int32_t next;  // in a bucket, the next place there (-1 at the end); in the heap, the entry's heap index
    int32_t prev;  // in a bucket, the previous place (-1 at the start)
  };
  struct Bucket {
    int32_t head;  // the first (smallest) place in the bucket, -1 when empty
    int32_t tail;  // the last
  };
  // Raw buffers of listCapacity entries each; their own counts stay 0.
  Array<OpenPlace> places;
  Array<uint64_t> heap;
  int32_t listCount = 0;  // entries in the list, so places 0 .. listCount - 1 are taken
  int32_t listCapacity = 0;
  int32_t heapCount = 0;        // entries in the heap
  Array<Bucket> buckets;        // by key
  Array<uint64_t> bucketBits;   // bit k of word k / 64: bucket k holds entries
  Array<uint64_t> bucketWords;  // bit w of word w / 64: bucketBits word w is not zero
  int32_t bucketCount = 0;      // buckets in use (bucketKeys rounded up to whole words, or 0 without memory)
  int32_t bucketEntries = 0;    // entries waiting in buckets
  int32_t lowestBucket = 0;     // no bucket below this holds entries
  Array<int32_t> touched;       // tiles given a search state since the last start
  bool touchedLost = false;     // a touched tile could not be listed: the next start clears every tile
  uint32_t allowedKinds = 0;    // bit k: terrain kind k may be entered
  int32_t allowedKindLow = 0;   // the lowest and highest allowed kind
  int32_t allowedKindHigh = 0;
  bool blockedByOccupant = false;
  uint32_t blockMask = 0;     // the occupancy bits that decide whether an occupant blocks
  uint32_t blockPattern = 1;  // their value when it does
};
