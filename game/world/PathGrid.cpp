// PathGrid: the tile records of the map, their visibility words and the A* grid search over them.
#include "game/world/PathGrid.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/EngineLog.h"

namespace {

constexpr int32_t kOpenListGrowBy = 128;
constexpr int32_t kOpenListCapacity = 256;
constexpr int32_t kStraightStep = 10;
constexpr int32_t kDiagonalStep = 14;

constexpr uint32_t KindBit(TerrainKind kind) { return 1u << static_cast<uint32_t>(kind); }

}  // namespace

PathGrid::PathGrid() {
  openList.SetGrowBy(kOpenListGrowBy);
  touched.SetGrowBy(1024);
}

bool PathGrid::InitPathGrid(int32_t width, int32_t height) {
  gridWidth = 0;
  gridHeight = 0;
  params = GridSearchParams();
  openList.Clear();
  listCount = 0;
  heapCount = 0;
  touched.Clear();
  touchedLost = false;
  expansions = 0;
  InitBuckets();
  if (width <= 0 || height <= 0 || int64_t(width) * height > INT32_MAX / 2) {
    TileCells.Free();
    VisibilityArray.Free();
    if (width == 0 || height == 0) return true;
    EngineLog("PathGrid: a %d x %d grid is refused\n", width, height);
    return false;
  }
  const int32_t count = width * height;
  if (!TileCells.SetSize(count, false) || !VisibilityArray.SetSize(count, false)) {
    EngineLog("PathGrid: no memory for %d tiles\n", count);
    TileCells.Free();
    VisibilityArray.Free();
    return false;
  }
  for (TileCell& cell : TileCells) cell = TileCell();
  for (uint16_t& word : VisibilityArray) word = 0;
  if (openList.Capacity() < kOpenListCapacity) openList.Resize(kOpenListCapacity, false);
  if (listCapacity < kOpenListCapacity) GrowOpenList();
  gridWidth = width;
  gridHeight = height;
  return true;
}

void PathGrid::CopyVisibilityToTiles() {
  const int32_t count = TileCells.Count() < VisibilityArray.Count() ? TileCells.Count() : VisibilityArray.Count();
  TileCell* cells = TileCells.Data();
  const uint16_t* words = VisibilityArray.Data();
  for (int32_t i = 0; i < count; ++i) cells[i].flags = (cells[i].flags & ~TileFlag::LowHalf) | words[i];
}

void PathGrid::CopyTilesToVisibility() {
  const int32_t count = TileCells.Count() < VisibilityArray.Count() ? TileCells.Count() : VisibilityArray.Count();
  const TileCell* cells = TileCells.Data();
  uint16_t* words = VisibilityArray.Data();
  for (int32_t i = 0; i < count; ++i) words[i] = static_cast<uint16_t>(cells[i].flags & TileFlag::LowHalf);
}

void PathGrid::ClearSearchState() {
  TileCell* cells = TileCells.Data();
  if (touchedLost) {
    for (int32_t i = 0; i < TileCells.Count(); ++i) {
      cells[i].flags &= ~TileFlag::SearchMask;
      cells[i].parent = -1;
    }
  } else {
    // Only the tiles the last search opened carry a search state; clearing them alone leaves the grid as a
    // whole-grid pass would.
    for (int32_t index : touched) {
      cells[index].flags &= ~TileFlag::SearchMask;
      cells[index].parent = -1;
    }
  }
  touched.Clear();
  touchedLost = false;
}

void PathGrid::StartGridSearch(int32_t x, int32_t y) {
  ClearSearchState();
  openList.Clear();
  ClearBuckets();
  listCount = 0;
  heapCount = 0;
  expansions = 0;
  // From off the grid nothing is opened, so the search ends at once with nothing reached.
  if (!InGrid(x, y)) return;
  const int32_t start = TileIndex(x, y);
  TileCell& cell = TileCells[start];
  cell.cost = 0;
  cell.estimate = 0;
  cell.total = 0;
  cell.parent = -1;
  cell.flags = (cell.flags & ~TileFlag::SearchMask) | TileFlag::SearchOpen;
  if (!touched.Add(start)) touchedLost = true;
  PushOpen(0, start);
}

void PathGrid::PrepareSearchRules() {
  constexpr uint32_t kAll = 0xFFu;
  constexpr uint32_t kDeep = KindBit(TerrainKind::Deep);
  const GridSearchParams& p = params;
  if (p.Ground && (p.Surface || p.Sub)) {
    allowedKinds = p.Deepsea ? kDeep : kAll;
    blockedByOccupant = true;
  } else if (p.Ground) {
    allowedKinds = KindBit(TerrainKind::Land) | KindBit(TerrainKind::Marsh);
    blockedByOccupant = true;
  } else if (p.Surface) {
    allowedKinds = p.Deepsea ? kDeep : kAll & ~KindBit(TerrainKind::Land);
    blockedByOccupant = true;
  } else if (p.Sub) {
    allowedKinds = p.Deepsea ? kDeep : KindBit(TerrainKind::Water) | kDeep;
    blockedByOccupant = false;
  } else {
    allowedKinds = kAll;
    blockedByOccupant = false;
  }
  // The occupancy bits that block, and the one pattern of them that means a blocking occupant; with
  // blockMask 0 nothing is blocked by occupants.
  blockMask =
      blockedByOccupant ? (TileFlag::GroundOccupied | TileFlag::GoalMark | TileFlag::OwnMark | TileFlag::Moving) : 0u;
  blockPattern = blockedByOccupant ? TileFlag::GroundOccupied : 1u;
  // Every rule above allows one unbroken run of kinds, so two compares test a kind.
  allowedKindLow = std::countr_zero(allowedKinds);
  allowedKindHigh = 31 - std::countl_zero(allowedKinds);
}

bool PathGrid::GrowOpenList() {
  int32_t step = listCapacity / 2 > kOpenListGrowBy ? listCapacity / 2 : kOpenListGrowBy;
  if (listCapacity < kOpenListCapacity) step = kOpenListCapacity - listCapacity;
  if (listCapacity > INT32_MAX / 2 - step) return false;
  const int32_t capacity = listCapacity + step;
  // A failed resize keeps the old storage, so the usable capacity is the smaller one.
  const bool grown = heap.Resize(capacity, true) && places.Resize(capacity, true);
  listCapacity = grown ? capacity : listCapacity;
  return grown;
}

void PathGrid::InitBuckets() {
  const int32_t keys = bucketKeys > 0 ? (bucketKeys + 63) / 64 * 64 : 0;
  if (keys == bucketCount && keys > 0) {
    ClearBuckets();
    return;
  }
  bucketCount = 0;
  bucketEntries = 0;
  lowestBucket = 0;
  if (keys == 0) return;
  const int32_t words = keys / 64;
  const int32_t summaries = (words + 63) / 64;
  if (!buckets.Resize(keys, false) || !bucketBits.Resize(words, false) || !bucketWords.Resize(summaries, false)) {
    EngineLog("PathGrid: no memory for %d open-list buckets; every key waits in the heap\n", keys);
    return;
  }
  for (int32_t k = 0; k < keys; ++k) buckets.Data()[k] = {-1, -1};
  for (int32_t w = 0; w < words; ++w) bucketBits.Data()[w] = 0;
  for (int32_t w = 0; w < summaries; ++w) bucketWords.Data()[w] = 0;
  bucketCount = keys;
}

void PathGrid::ClearBuckets() {
  // Only the buckets still holding entries are reset, so a search costs what it touched.
  uint64_t* bits = bucketBits.Data();
  uint64_t* words = bucketWords.Data();
  const int32_t summaries = (bucketCount / 64 + 63) / 64;
  for (int32_t s = 0; s < summaries; ++s) {
    for (uint64_t summary = words[s]; summary != 0; summary &= summary - 1) {
      const int32_t w = s * 64 + std::countr_zero(summary);
      for (uint64_t word = bits[w]; word != 0; word &= word - 1)
        buckets.Data()[w * 64 + std::countr_zero(word)] = {-1, -1};
      bits[w] = 0;
    }
    words[s] = 0;
  }
  bucketEntries = 0;
  lowestBucket = 0;
}

inline int32_t PathGrid::FirstBucketFrom(int32_t first) const {
  const uint64_t* bits = bucketBits.Data();
  int32_t w = first >> 6;
  const uint64_t here = bits[w] & (~uint64_t(0) << (first & 63));
  if (here != 0) return (w << 6) + std::countr_zero(here);
  // The summary finds the next word with entries without walking the empty ones; one lies above, so the
  // summary word of the next word exists.
  ++w;
  const uint64_t* words = bucketWords.Data();
  int32_t s = w >> 6;
  uint64_t summary = words[s] & (~uint64_t(0) << (w & 63));
  while (summary == 0) summary = words[++s];
  w = (s << 6) + std::countr_zero(summary);
  return (w << 6) + std::countr_zero(bits[w]);
}

inline bool PathGrid::PushOpen(int32_t key, int32_t tileIndex) {
  if (linearScan) return openList.Add({key, tileIndex});
  if (listCount == listCapacity && !GrowOpenList()) return false;
  const int32_t pos = listCount++;
  OpenPlace* place = places.Data();
  place[pos].tile = tileIndex;
  place[pos].key = key;
  if (uint32_t(key) >= uint32_t(bucketCount)) {
    SiftUp(heapCount++, HeapNode(key, pos));
    return true;
  }
  // A new entry holds the list's largest place, so it goes to the end of its bucket. The links are chosen by
  // address rather than by branch: whether a bucket is empty is a coin toss the processor cannot learn.
  Bucket& bucket = buckets.Data()[key];
  const int32_t last = bucket.tail;
  place[pos].prev = last;
  place[pos].next = -1;
  *(last < 0 ? &bucket.head : &place[last].next) = pos;
  bucket.tail = pos;
  bucketBits.Data()[key >> 6] |= uint64_t(1) << (key & 63);
  bucketWords.Data()[key >> 12] |= uint64_t(1) << ((key >> 6) & 63);
  lowestBucket = key < lowestBucket ? key : lowestBucket;
  ++bucketEntries;
  return true;
}

void PathGrid::SiftUp(int32_t heapIndex, uint64_t node) {
  uint64_t* nodes = heap.Data();
  OpenPlace* place = places.Data();
  while (heapIndex > 0) {
    const int32_t parentIndex = (heapIndex - 1) >> 2;
    const uint64_t parentNode = nodes[parentIndex];
    if (parentNode < node) break;
    nodes[heapIndex] = parentNode;
    place[NodeListPos(parentNode)].next = heapIndex;
    heapIndex = parentIndex;
  }
  nodes[heapIndex] = node;
  place[NodeListPos(node)].next = heapIndex;
}

uint64_t PathGrid::PopHeapRoot() {
  uint64_t* nodes = heap.Data();
  OpenPlace* place = places.Data();
  const uint64_t root = nodes[0];
  const int32_t count = --heapCount;
  if (count == 0) return root;
  // The heap's last node sinks from the root; nodes are unique, so no two compare equal.
  const uint64_t node = nodes[count];
  int32_t hole = 0;
  for (;;) {
    const int32_t first = 4 * hole + 1;
    if (first >= count) break;
    int32_t child = first;
    uint64_t childNode = nodes[first];
    if (first + 3 < count) {
      const uint64_t a = nodes[first];
      const uint64_t b = nodes[first + 1];
      const uint64_t c = nodes[first + 2];
      const uint64_t d = nodes[first + 3];
      const uint64_t ab = a < b ? a : b;
      const uint64_t cd = c < d ? c : d;
      const int32_t abIndex = a < b ? first : first + 1;
      const int32_t cdIndex = c < d ? first + 2 : first + 3;
      childNode = ab < cd ? ab : cd;
      child = ab < cd ? abIndex : cdIndex;
    } else {
      for (int32_t other = first + 1; other < count; ++other) {
        if (nodes[other] < childNode) {
          childNode = nodes[other];
          child = other;
        }
      }
    }
    if (node < childNode) break;
    nodes[hole] = childNode;
    place[NodeListPos(childNode)].next = hole;
    hole = child;
  }
  nodes[hole] = node;
  place[NodeListPos(node)].next = hole;
  return root;
}

inline void PathGrid::MoveLastEntryTo(int32_t pos) {
  OpenPlace* place = places.Data();
  const OpenPlace moved = place[listCount];
  place[pos].tile = moved.tile;
  place[pos].key = moved.key;
  if (uint32_t(moved.key) >= uint32_t(bucketCount)) {
    SiftUp(moved.next, HeapNode(moved.key, pos));
    return;
  }
  // The last place is the largest, so the entry is its bucket's tail: it leaves there and goes in again by its
  // new place, searched from the tail.
  Bucket& bucket = buckets.Data()[moved.key];
  *(moved.prev >= 0 ? &place[moved.prev].next : &bucket.head) = -1;
  bucket.tail = moved.prev;
  int32_t before = moved.prev;
  while (before > pos) before = place[before].prev;
  const int32_t after = before < 0 ? bucket.head : place[before].next;
  place[pos].prev = before;
  place[pos].next = after;
  *(before < 0 ? &bucket.head : &place[before].next) = pos;
  *(after < 0 ? &bucket.tail : &place[after].prev) = pos;
}

int32_t PathGrid::PopBestOpenTile() {
  if (linearScan) {
    const int32_t count = openList.Count();
    if (count == 0) return -1;
    const OpenListEntry* entries = openList.Data();
    int32_t best = 0;
    for (int32_t i = 1; i < count; ++i) {
      if (entries[i].key < entries[best].key) best = i;
    }
    const int32_t tileIndex = entries[best].tileIndex;
    openList.RemoveAt(best);
    return tileIndex;
  }
  return PopBestPlace();
}

inline int32_t PathGrid::PopBestPlace() {
  if (listCount == 0) return -1;
  OpenPlace* place = places.Data();
  int32_t bestPos;
  if (bucketEntries > 0) {
    const int32_t key = FirstBucketFrom(lowestBucket);
    lowestBucket = key;
    Bucket& bucket = buckets.Data()[key];
    bestPos = bucket.head;
    const int32_t next = place[bestPos].next;
    bucket.head = next;
    *(next < 0 ? &bucket.tail : &place[next].prev) = -1;
    uint64_t& word = bucketBits.Data()[key >> 6];
    word &= ~(uint64_t(next < 0) << (key & 63));
    bucketWords.Data()[key >> 12] &= ~(uint64_t(word == 0) << ((key >> 6) & 63));
    --bucketEntries;
  } else {
    bestPos = NodeListPos(PopHeapRoot());
  }
  const int32_t tileIndex = place[bestPos].tile;
  // The unsorted list would now move its last entry into the taken one's place: that entry's tie-break rank
  // drops to that place.
  --listCount;
  if (bestPos != listCount) MoveLastEntryTo(bestPos);
  return tileIndex;
}

bool PathGrid::ClearancePasses(int32_t x, int32_t y) const {
  const int32_t low = params.clearanceLow;
  const int32_t high = params.clearanceHigh;
  const TileCell* cells = TileCells.Data();
  for (int32_t dy = -low; dy < high; ++dy) {
    const int32_t row = y + dy;
    if (row < 0 || row >= gridHeight) continue;
    for (int32_t dx = -low; dx < high; ++dx) {
      const int32_t column = x + dx;
      if (column < 0 || column >= gridWidth) continue;
      if (!TilePasses(cells[column + row * gridWidth].flags)) return false;
    }
  }
  return true;
}

inline void PathGrid::OpenTile(TileCell& tile, int32_t parent, int32_t cost, int32_t cell, int32_t x, int32_t y) {
  // The key is kept at hand: read back from the tile it would wait on the stores just made.
  const int32_t estimate = 10 * (std::abs(x - params.goalX) + std::abs(y - params.goalY));
  const int32_t total = cost + estimate;
  tile.parent = parent;
  tile.cost = cost;
  tile.estimate = estimate;
  tile.total = total;
  tile.flags = (tile.flags & ~TileFlag::SearchMask) | TileFlag::SearchOpen;
  if (!touched.Add(cell)) touchedLost = true;
  // A tile that cannot be queued stays open but is never expanded; the search goes on without it.
  PushOpen(total, cell);
}

inline bool PathGrid::OfferTile(TileCell* cells, int32_t parent, int32_t parentCost, int32_t cell, int32_t x, int32_t y,
                                int32_t stepCost) {
  TileCell& tile = cells[cell];
  const uint32_t flags = tile.flags;
  const uint32_t state = flags & TileFlag::SearchMask;
  if (state == TileFlag::SearchClosed || !TilePasses(flags)) return false;
  if (params.clearanceLow > 0 && !ClearancePasses(x, y)) return false;
  int32_t newCost = parentCost + stepCost;
  if (flags & TileFlag::ForeignGate) newCost += kForeignGateStepCost;
  if (flags & TileFlag::Wall) newCost += kWallStepCost;
  if (state != TileFlag::SearchOpen) {
    OpenTile(tile, parent, newCost, cell, x, y);
  } else if (newCost < tile.cost) {
    // Its queued entry keeps the key it was opened with.
    tile.parent = parent;
    tile.cost = newCost;
    tile.total = newCost + tile.estimate;
  }
  return true;
}

bool PathGrid::OpenNeighbourTile(int32_t parent, int32_t cell, int32_t x, int32_t y, int32_t stepCost, bool checkOnly) {
  if (checkOnly) return TilePasses(TileCells[cell].flags);
  return OfferTile(TileCells.Data(), parent, TileCells[parent].cost, cell, x, y, stepCost);
}

inline uint32_t PathGrid::JudgeNeighboursPlain(const TileCell* center, const ptrdiff_t* offsets, int32_t cost,
                                               int32_t* newCosts, uint32_t& improved) const {
  uint32_t fresh = 0;
  improved = 0;
#pragma GCC unroll 8
  for (int32_t k = 0; k < 8; ++k) {
    const TileCell& neighbour = center[offsets[k]];
    const uint32_t flags = neighbour.flags;
    const uint32_t state = flags & TileFlag::SearchMask;
    const uint32_t passes = ((allowedKinds >> TileTerrain(flags)) & 1u) &
                            uint32_t((flags & blockMask) != blockPattern) & uint32_t(state != TileFlag::SearchClosed);
    const int32_t newCost = cost + (k < 4 ? kStraightStep : kDiagonalStep) +
                            (-int32_t((flags & TileFlag::ForeignGate) != 0) & kForeignGateStepCost) +
                            (-int32_t((flags & TileFlag::Wall) != 0) & kWallStepCost);
    newCosts[k] = newCost;
    const uint32_t open = uint32_t(state == TileFlag::SearchOpen);
    // Plain arithmetic, not a comparison the compiler would turn into a branch on whether the tile is open: a
    // coin toss the processor keeps losing.
    improved |= (passes & open & (uint32_t(newCost - neighbour.cost) >> 31)) << k;
    fresh |= (passes & (open ^ 1u)) << k;
  }
  return fresh;
}

inline uint32_t PathGrid::JudgeNeighbours(const TileCell* center, const ptrdiff_t* offsets, int32_t cost,
                                          int32_t* newCosts, uint32_t& improved) const {
#if defined(__SSE2__)
  // Four neighbours to a vector: their flags and costs are gathered, and every test is a lane-wise compare
  // whose sign bits become the masks of tiles to improve and to open.
  const __m128i kindLow = _mm_set1_epi32(allowedKindLow);
  const __m128i kindHigh = _mm_set1_epi32(allowedKindHigh);
  uint32_t fresh = 0;
  improved = 0;
  for (int32_t half = 0; half < 2; ++half) {
    const TileCell& n0 = center[offsets[4 * half]];
    const TileCell& n1 = center[offsets[4 * half + 1]];
    const TileCell& n2 = center[offsets[4 * half + 2]];
    const TileCell& n3 = center[offsets[4 * half + 3]];
    const __m128i flags = _mm_setr_epi32(int32_t(n0.flags), int32_t(n1.flags), int32_t(n2.flags), int32_t(n3.flags));
    const __m128i oldCosts = _mm_setr_epi32(n0.cost, n1.cost, n2.cost, n3.cost);
    const __m128i state = _mm_and_si128(flags, _mm_set1_epi32(int32_t(TileFlag::SearchMask)));
    const __m128i closed = _mm_cmpeq_epi32(state, _mm_set1_epi32(int32_t(TileFlag::SearchClosed)));
    const __m128i open = _mm_cmpeq_epi32(state, _mm_set1_epi32(int32_t(TileFlag::SearchOpen)));
    const __m128i terrain = _mm_and_si128(_mm_srli_epi32(flags, TileFlag::TerrainShift), _mm_set1_epi32(7));
    const __m128i wrongKind = _mm_or_si128(_mm_cmplt_epi32(terrain, kindLow), _mm_cmpgt_epi32(terrain, kindHigh));
    const __m128i blocked = _mm_cmpeq_epi32(_mm_and_si128(flags, _mm_set1_epi32(int32_t(blockMask))),
                                            _mm_set1_epi32(int32_t(blockPattern)));
    const __m128i refused = _mm_or_si128(_mm_or_si128(closed, wrongKind), blocked);
    // The gate and wall bits, shifted up to the sign, widen to all-ones lanes that select their extra costs.
    static_assert(TileFlag::ForeignGate == 1u << 30 && TileFlag::Wall == 1u << 13);
    const __m128i gate = _mm_srai_epi32(_mm_slli_epi32(flags, 1), 31);
    const __m128i wall = _mm_srai_epi32(_mm_slli_epi32(flags, 18), 31);
    const __m128i costs =
        _mm_add_epi32(_mm_add_epi32(_mm_set1_epi32(cost), _mm_set1_epi32(half == 0 ? kStraightStep : kDiagonalStep)),
                      _mm_add_epi32(_mm_and_si128(gate, _mm_set1_epi32(kForeignGateStepCost)),
                                    _mm_and_si128(wall, _mm_set1_epi32(kWallStepCost))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(newCosts + 4 * half), costs);
    const __m128i improves = _mm_andnot_si128(refused, _mm_and_si128(open, _mm_cmplt_epi32(costs, oldCosts)));
    const __m128i opens = _mm_andnot_si128(_mm_or_si128(refused, open), _mm_set1_epi32(-1));
    improved |= uint32_t(_mm_movemask_ps(_mm_castsi128_ps(improves))) << (4 * half);
    fresh |= uint32_t(_mm_movemask_ps(_mm_castsi128_ps(opens))) << (4 * half);
  }
  return fresh;
#else
  return JudgeNeighboursPlain(center, offsets, cost, newCosts, improved);
#endif
}

int32_t PathGrid::FindGridPath(int32_t limit) {
  PrepareSearchRules();
  const int32_t goalIndex = InGrid(params.goalX, params.goalY) ? TileIndex(params.goalX, params.goalY) : -1;
  const int32_t width = gridWidth;
  const int32_t height = gridHeight;
  // The neighbours in the order they are offered: right, left, down, up, then down-right, down-left, up-right,
  // up-left. The bits name the neighbours that leave the grid past each border.
  // Pointer-sized, the offsets address a neighbour from the tile with no widening.
  const ptrdiff_t offsets[8] = {1, -1, width, -width, width + 1, width - 1, -width + 1, -width - 1};
  static constexpr int32_t kDx[8] = {1, -1, 0, 0, 1, -1, 1, -1};
  static constexpr int32_t kDy[8] = {0, 0, 1, -1, 1, 1, -1, -1};
  static constexpr int32_t kSteps[8] = {kStraightStep, kStraightStep, kStraightStep, kStraightStep,
                                        kDiagonalStep, kDiagonalStep, kDiagonalStep, kDiagonalStep};
  constexpr uint32_t kPastRight = 0x01u | 0x10u | 0x40u;
  constexpr uint32_t kPastLeft = 0x02u | 0x20u | 0x80u;
  constexpr uint32_t kPastBottom = 0x04u | 0x10u | 0x20u;
  constexpr uint32_t kPastTop = 0x08u | 0x40u | 0x80u;
  const bool clearance = params.clearanceLow > 0;
  TileCell* cells = TileCells.Data();
  for (;;) {
    if (limit != -1) {
      if (limit <= 0) return 3;
      --limit;
    }
    const int32_t current = linearScan ? PopBestOpenTile() : PopBestPlace();
    if (current < 0) return 2;
    TileCell& tile = cells[current];
    tile.flags = (tile.flags & ~TileFlag::SearchMask) | TileFlag::SearchClosed;
    ++expansions;
    if (expansionLog) expansionLog->Add(current);
    if (current == goalIndex) return 1;
    const int32_t x = current % width;
    const int32_t y = current / width;
    const int32_t cost = tile.cost;
    if (clearance || x == 0 || y == 0 || x + 1 >= width || y + 1 >= height) {
      uint32_t inside = 0xFFu;
      if (x + 1 >= width) inside &= ~kPastRight;
      if (x == 0) inside &= ~kPastLeft;
      if (y + 1 >= height) inside &= ~kPastBottom;
      if (y == 0) inside &= ~kPastTop;
      for (int32_t k = 0; k < 8; ++k) {
        if (inside & (1u << k))
          OfferTile(cells, current, cost, current + int32_t(offsets[k]), x + kDx[k], y + kDy[k], kSteps[k]);
      }
      continue;
    }
    // Inside the grid without clearance: all eight are judged without branching, improvements made, and the
    // tiles to open then opened in offer order.
    int32_t newCosts[8];
    uint32_t improved = 0;
    uint32_t fresh = plainNeighbourTest ? JudgeNeighboursPlain(cells + current, offsets, cost, newCosts, improved)
                                        : JudgeNeighbours(cells + current, offsets, cost, newCosts, improved);
    while (improved != 0) {
      const int32_t k = std::countr_zero(improved);
      improved &= improved - 1;
      // Its queued entry keeps the key it was opened with.
      TileCell& neighbour = cells[current + int32_t(offsets[k])];
      neighbour.parent = current;
      neighbour.cost = newCosts[k];
      neighbour.total = newCosts[k] + neighbour.estimate;
    }
    while (fresh != 0) {
      const int32_t k = std::countr_zero(fresh);
      fresh &= fresh - 1;
      const int32_t cell = current + int32_t(offsets[k]);
      OpenTile(cells[cell], current, newCosts[k], cell, x + kDx[k], y + kDy[k]);
    }
  }
}

void PathGrid::CollectGridPath(int32_t startX, int32_t startY, int32_t goalX, int32_t goalY, Array<Point>& list) const {
  if (startX < 0 || startY < 0) return;
  list.Clear();
  if (!InGrid(goalX, goalY)) return;
  int32_t index = TileIndex(goalX, goalY);
  // A chain of parents is a tree of this search; the bound only guards against a damaged grid.
  for (int32_t steps = 0; steps < TileCells.Count(); ++steps) {
    const TileCell& tile = TileCells[index];
    if (tile.parent < 0) break;
    const int32_t x = index % gridWidth;
    const int32_t y = index / gridWidth;
    if ((TileCells[tile.parent].flags & TileFlag::GoalMark) == 0) list.Add(Point(x, y));
    if (x == startX && y == startY) break;
    index = tile.parent;
  }
}

void PathGrid::FindNearestClosedTile(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const {
  if (touchedLost) {
    FindNearestClosedTileByScan(x, y, outX, outY);
    return;
  }
  // Only opened tiles can be closed, so the touched list holds every candidate; the lowest index wins ties
  // as in a scan of the grid.
  int64_t best = int64_t(gridWidth) * gridWidth + int64_t(gridHeight) * gridHeight;
  int32_t bestIndex = -1;
  for (int32_t index : touched) {
    if ((TileCells[index].flags & TileFlag::SearchMask) != TileFlag::SearchClosed) continue;
    const int64_t dx = int64_t(x) - index % gridWidth;
    const int64_t dy = int64_t(y) - index / gridWidth;
    const int64_t d = dx * dx + dy * dy;
    if (d < best || (d == best && bestIndex >= 0 && index < bestIndex)) {
      best = d;
      bestIndex = index;
    }
  }
  if (bestIndex < 0) return;
  outX = bestIndex % gridWidth;
  outY = bestIndex / gridWidth;
}

void PathGrid::FindNearestClosedTileByScan(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const {
  int64_t best = int64_t(gridWidth) * gridWidth + int64_t(gridHeight) * gridHeight;
  for (int32_t index = 0; index < TileCells.Count(); ++index) {
    if ((TileCells[index].flags & TileFlag::SearchMask) != TileFlag::SearchClosed) continue;
    const int32_t column = index % gridWidth;
    const int32_t row = index / gridWidth;
    const int64_t d = (int64_t(x) - column) * (int64_t(x) - column) + (int64_t(y) - row) * (int64_t(y) - row);
    if (d < best) {
      outX = column;
      outY = row;
      best = d;
    }
  }
}
