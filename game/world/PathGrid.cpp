// PathGrid: the tile records of the map, their visibility words and the A* grid search over them.
#include "game/world/PathGrid.h"

#include <cstdint>
#include <cstdlib>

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
  heap.SetGrowBy(kOpenListGrowBy);
  heapIndexOfPos.SetGrowBy(kOpenListGrowBy);
  touched.SetGrowBy(1024);
}

bool PathGrid::InitPathGrid(int32_t width, int32_t height) {
  gridWidth = 0;
  gridHeight = 0;
  params = GridSearchParams();
  openList.Clear();
  heap.Clear();
  heapIndexOfPos.Clear();
  touched.Clear();
  touchedLost = false;
  expansions = 0;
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
  if (heap.Capacity() < kOpenListCapacity) heap.Resize(kOpenListCapacity, false);
  if (heapIndexOfPos.Capacity() < kOpenListCapacity) heapIndexOfPos.Resize(kOpenListCapacity, false);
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
  heap.Clear();
  heapIndexOfPos.Clear();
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
}

bool PathGrid::PushOpen(int32_t key, int32_t tileIndex) {
  if (linearScan) return openList.Add({key, tileIndex});
  const int32_t listPos = heap.Count();
  if (!heapIndexOfPos.Add(listPos)) return false;
  if (!heap.Add({key, listPos, tileIndex})) {
    heapIndexOfPos.SetCount(listPos);
    return false;
  }
  SiftUp(listPos);
  return true;
}

void PathGrid::SiftUp(int32_t heapIndex) {
  const HeapNode node = heap[heapIndex];
  while (heapIndex > 0) {
    const int32_t parentIndex = (heapIndex - 1) / 2;
    if (!HeapLess(node, heap[parentIndex])) break;
    HeapPlace(heapIndex, heap[parentIndex]);
    heapIndex = parentIndex;
  }
  HeapPlace(heapIndex, node);
}

void PathGrid::SiftDown(int32_t heapIndex) {
  const int32_t count = heap.Count();
  const HeapNode node = heap[heapIndex];
  for (;;) {
    int32_t child = 2 * heapIndex + 1;
    if (child >= count) break;
    if (child + 1 < count && HeapLess(heap[child + 1], heap[child])) ++child;
    if (!HeapLess(heap[child], node)) break;
    HeapPlace(heapIndex, heap[child]);
    heapIndex = child;
  }
  HeapPlace(heapIndex, node);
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
  const int32_t count = heap.Count();
  if (count == 0) return -1;
  const HeapNode best = heap[0];
  const int32_t lastPos = count - 1;
  // Off the heap's root first.
  const HeapNode last = heap[count - 1];
  heap.SetCount(count - 1);
  if (count > 1) {
    heapIndexOfPos[last.listPos] = 0;
    heap[0] = last;
    SiftDown(0);
  }
  // The unsorted list would now move its last entry into the taken one's place: that entry's tie-break rank
  // drops to that place.
  if (best.listPos != lastPos) {
    const int32_t moved = heapIndexOfPos[lastPos];
    heap[moved].listPos = best.listPos;
    heapIndexOfPos[best.listPos] = moved;
    SiftUp(moved);
  }
  heapIndexOfPos.SetCount(lastPos);
  return best.tileIndex;
}

bool PathGrid::OpenNeighbourTile(int32_t parent, int32_t cell, int32_t x, int32_t y, int32_t stepCost, bool checkOnly) {
  TileCell& tile = TileCells[cell];
  const uint32_t flags = tile.flags;
  if (!checkOnly && (flags & TileFlag::SearchMask) == TileFlag::SearchClosed) return false;
  if (!TilePasses(flags)) return false;
  if (checkOnly) return true;

  const int32_t low = params.clearanceLow;
  if (low > 0) {
    const int32_t high = params.clearanceHigh;
    for (int32_t dy = -low; dy < high; ++dy) {
      const int32_t row = y + dy;
      if (row < 0 || row >= gridHeight) continue;
      for (int32_t dx = -low; dx < high; ++dx) {
        const int32_t column = x + dx;
        if (column < 0 || column >= gridWidth) continue;
        if (!TilePasses(TileCells[TileIndex(column, row)].flags)) return false;
      }
    }
  }

  int32_t newCost = TileCells[parent].cost + stepCost;
  if (flags & TileFlag::ForeignGate) newCost += kForeignGateStepCost;
  if (flags & TileFlag::Wall) newCost += kWallStepCost;
  if ((flags & TileFlag::SearchMask) != TileFlag::SearchOpen) {
    tile.parent = parent;
    tile.cost = newCost;
    tile.estimate = 10 * (std::abs(x - params.goalX) + std::abs(y - params.goalY));
    tile.total = tile.cost + tile.estimate;
    tile.flags = (flags & ~TileFlag::SearchMask) | TileFlag::SearchOpen;
    if (!touched.Add(cell)) touchedLost = true;
    // A tile that cannot be queued stays open but is never expanded; the search goes on without it.
    PushOpen(tile.total, cell);
  } else if (newCost < tile.cost) {
    // Its queued entry keeps the key it was opened with.
    tile.parent = parent;
    tile.cost = newCost;
    tile.total = newCost + tile.estimate;
  }
  return true;
}

int32_t PathGrid::FindGridPath(int32_t limit) {
  PrepareSearchRules();
  const int32_t goalIndex = InGrid(params.goalX, params.goalY) ? TileIndex(params.goalX, params.goalY) : -1;
  for (;;) {
    if (limit != -1) {
      if (limit <= 0) return 3;
      --limit;
    }
    const int32_t current = PopBestOpenTile();
    if (current < 0) return 2;
    TileCell& tile = TileCells[current];
    tile.flags = (tile.flags & ~TileFlag::SearchMask) | TileFlag::SearchClosed;
    ++expansions;
    if (expansionLog) expansionLog->Add(current);
    if (current == goalIndex) return 1;
    const int32_t x = current % gridWidth;
    const int32_t y = current / gridWidth;
    const bool right = x + 1 < gridWidth;
    const bool left = x > 0;
    const bool down = y + 1 < gridHeight;
    const bool up = y > 0;
    if (right) OpenNeighbourTile(current, current + 1, x + 1, y, kStraightStep, false);
    if (left) OpenNeighbourTile(current, current - 1, x - 1, y, kStraightStep, false);
    if (down) OpenNeighbourTile(current, current + gridWidth, x, y + 1, kStraightStep, false);
    if (up) OpenNeighbourTile(current, current - gridWidth, x, y - 1, kStraightStep, false);
    if (down && right) OpenNeighbourTile(current, current + gridWidth + 1, x + 1, y + 1, kDiagonalStep, false);
    if (down && left) OpenNeighbourTile(current, current + gridWidth - 1, x - 1, y + 1, kDiagonalStep, false);
    if (up && right) OpenNeighbourTile(current, current - gridWidth + 1, x + 1, y - 1, kDiagonalStep, false);
    if (up && left) OpenNeighbourTile(current, current - gridWidth - 1, x - 1, y - 1, kDiagonalStep, false);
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
