// World's tile coordinates, footprint tests and occupancy marks on the tile grid, and the terrain rule of units.
#include <algorithm>
#include <cmath>

#include "game/world/ClassFlags.h"
#include "game/world/Player.h"
#include "game/world/TileMaths.h"
#include "game/world/World.h"

namespace {

// At most this many collision circles of a unit mark tiles; more are left out.
constexpr int32_t kMaxMarkedSpheres = 16;

// A footprint rectangle in tiles: first column and row, and the exclusive ends.
struct TileRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// The footprint of the object centred on its object tile.
TileRect Footprint(const Unit* object, int32_t tileX, int32_t tileY) {
  // The half is taken of the size less one, so an odd footprint is centred and an even one reaches
  // one tile further right and down. At tile 5, width 3 gives columns 4 to 6 (left 4, right 7),
  // and width 2 gives 5 and 6.
  const int32_t left = tileX - (object->Width - 1) / 2;
  const int32_t top = tileY - (object->Height - 1) / 2;
  return {left, top, left + object->Width, top + object->Height};
}

// A rectangle wholly off the grid comes out with an end at or before its start, so the callers'
// loops run zero times.
TileRect ClampRect(TileRect rect, int32_t width, int32_t height) {
  return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width), std::min(rect.bottom, height)};
}

// Each axis is tested alone against 0.1, so a slow drift does not count here, while
// MarkObjectTiles takes any nonzero velocity as moving.
bool IsMovingFast(const Unit* object) {
  return object->HasClassFlags(ClassFlag::Mobile) &&
         (std::fabs(object->Velocity.x) > 0.1f || std::fabs(object->Velocity.y) > 0.1f);
}

}  // namespace

// The tests run in order and the first matching class decides, so a unit that is both Surface and
// Sub follows the Surface rule.
bool Unit::CanOccupyTerrain(const Unit* unit, TerrainKind kind) {
  const uint32_t flags = unit->ClassFlags;
  const bool deepsea = unit->HasClassFlags2(ClassFlag2::Deepsea);
  if (flags & ClassFlag::Airborne) return true;
  if (flags & ClassFlag::Ground) {
    // Ground together with Surface or Sub makes an amphibious unit, which no terrain stops.
    if (flags & (ClassFlag::Surface | ClassFlag::Sub)) return true;
    return kind == TerrainKind::Land || kind == TerrainKind::Marsh;
  }
  // Without Deepsea, marsh is open to a Surface unit but closed to a Sub one.
  if (flags & ClassFlag::Surface) return deepsea ? kind == TerrainKind::Deep : kind != TerrainKind::Land;
  if (flags & ClassFlag::Sub)
    return deepsea ? kind == TerrainKind::Deep : (kind == TerrainKind::Water || kind == TerrainKind::Deep);
  return true;
}

// Tile centres lie on multiples of the tile size, hence the added half tile. With 48-pixel tiles,
// x = 100 gives (100 + 24) / 48 = 2. A two-wide object at x = 72 gives 2, stepped back to 1, and
// Footprint then covers columns 1 and 2.
void World::GetObjectTile(const Unit* object, int32_t& outX, int32_t& outY) const {
  outX = (TruncToInt(object->Pos.x + 0.5f) + tileWidth / 2) / tileWidth;
  outY = (TruncToInt(object->Pos.y + 0.5f) + tileHeight / 2) / tileHeight;
  // An even footprint has two middle tiles; the left and upper one is the object's.
  if (object->Width % 2 == 0) --outX;
  if (object->Height % 2 == 0) --outY;
}

// Unlike GetObjectTile, this neither rounds to the nearest pixel nor steps back for an even size,
// so the two can differ for the same position.
void World::PointToTile(Vector2D point, int32_t& outX, int32_t& outY) const {
  outX = (TruncToInt(point.x) + tileWidth / 2) / tileWidth;
  outY = (TruncToInt(point.y) + tileHeight / 2) / tileHeight;
}

void World::ClampTile(int32_t& x, int32_t& y) const {
  // The inner max keeps the upper limit from falling below 0 on an empty map, since std::clamp
  // needs ordered limits; the result is then tile 0.
  x = std::clamp(x, 0, std::max(mapWidth - 1, 0));
  y = std::clamp(y, 0, std::max(mapHeight - 1, 0));
}

// Single-tile objects in columns 5 and 6 of one row overlap here (6 <= 6), those in columns 5 and
// 7 do not (7 <= 6 fails).
bool World::FootprintsOverlap(const Unit* a, const Unit* b) const {
  int32_t ax = 0;
  int32_t ay = 0;
  int32_t bx = 0;
  int32_t by = 0;
  GetObjectTile(a, ax, ay);
  GetObjectTile(b, bx, by);
  const TileRect first = Footprint(a, ax, ay);
  const TileRect second = Footprint(b, bx, by);
  // Ends are exclusive, so rectangles that only share an edge still count as overlapping.
  return std::max(first.left, second.left) <= std::min(first.right, second.right) &&
         std::max(first.top, second.top) <= std::min(first.bottom, second.bottom);
}

bool World::FootprintContainsTile(const Unit* object, int32_t x, int32_t y) const {
  int32_t tileX = 0;
  int32_t tileY = 0;
  GetObjectTile(object, tileX, tileY);
  if (object->Width == 1 && object->Height == 1) return x == tileX && y == tileY;
  const TileRect rect = Footprint(object, tileX, tileY);
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// A null object or one without an owner gets index 0, the same bits as player 1. The mask holds
// the index to two bits, so player 5 also gives 0.
uint32_t World::OccupancyOwnerBits(const Unit* object) {
  const Player* owner = object ? object->Owner : nullptr;
  // The owner's index in the player list (its Number less one), as the visible and explored bits use it.
  const uint32_t index = owner && owner->Number > 0 ? static_cast<uint32_t>(owner->Number - 1) & 3u : 0u;
  return index << TileFlag::OwnerShift;
}

// Rewrites the 16-bit cells of VisibilityArray: bits in keep survive, the others are replaced by
// word. Only one domain is marked, the first that matches, and an object of no domain leaves the
// grid untouched.
void World::MarkObjectTiles(const Unit* object, int32_t tileX, int32_t tileY) {
  PathGrid& grid = pathGrid;
  uint32_t word = 0;
  uint32_t keep = 0;
  if (object->ClassFlags & (ClassFlag::Ground | ClassFlag::Surface)) {
    word = TileFlag::GroundOccupied;
    keep = 0x48FF;
  } else if (object->ClassFlags & ClassFlag::Airborne) {
    word = TileFlag::AirborneOccupied;
    keep = 0x44FF;
  } else if (object->ClassFlags & ClassFlag::Sub) {
    word = TileFlag::SubmergedOccupied;
    keep = 0x0CFF;
  } else {
    return;
  }
  word |= OccupancyOwnerBits(object);
  // A unit still standing with a path order at the head of its queue already counts as moving.
  const bool moving = object->Velocity.x != 0 || object->Velocity.y != 0 ||
                      (object->Orders.Count() > 0 && object->Orders[0].Kind == OrderFindPath);
  if (moving) word |= TileFlag::Moving;
  if (object->HasClassFlags(ClassFlag::Wall)) word |= TileFlag::Wall;
  // The lambda checks no bounds, so each path below must limit its tiles to the grid first.
  auto mark = [&grid, word, keep](int32_t x, int32_t y) {
    uint16_t& cell = grid.VisibilityArray[grid.TileIndex(x, y)];
    cell = static_cast<uint16_t>((cell & keep) | word);
  };

  if (object->Width == 1 && object->Height == 1) {
    if (grid.InGrid(tileX, tileY)) mark(tileX, tileY);
    return;
  }
  // This path works from Pos and the circles and ignores tileX and tileY.
  if (object->Spheres.Count() > 0) {
    const float x = object->Pos.x;
    const float y = object->Pos.y;
    const float radius = object->CollisionRad;
    const int32_t left = std::max(TruncToInt((x - radius) / tileWidth + 0.5f), 0);
    // The end is exclusive. With 48-pixel tiles, x = 96 and radius 48 give left 1 and right 4, so
    // columns 1 to 3. Adding 1.49 instead of 1.5 keeps out a column that the edge just touches: an
    // edge at 120 gives 3, not 4.
    const int32_t right = std::min(TruncToInt((x + radius) / tileWidth + 1.49f), grid.gridWidth);
    const int32_t top = std::max(TruncToInt((y - radius) / tileHeight + 0.5f), 0);
    const int32_t bottom = std::min(TruncToInt((y + radius) / tileHeight + 1.49f), grid.gridHeight);
    const int32_t spheres = std::min(object->Spheres.Count(), kMaxMarkedSpheres);
    for (int32_t row = top; row < bottom; ++row) {
      for (int32_t column = left; column < right; ++column) {
        // Positions may be as large as a billion after TruncToInt, so the squares below need 64
        // bits.
        const int64_t centreX = int64_t(column) * tileWidth;
        const int64_t centreY = int64_t(row) * tileHeight;
        for (int32_t s = 0; s < spheres; ++s) {
          const Sphere& sphere = object->Spheres[s];
          // The tile is treated as a disc of half its width. A circle of radius 20 on 48-pixel
          // tiles reaches 44, so a centre 40 pixels away is marked and one exactly 44 away is not.
          const int64_t reach = TruncToInt(static_cast<float>(tileWidth / 2) + sphere.radius);
          const int64_t dx = centreX - TruncToInt(sphere.x);
          const int64_t dy = centreY - TruncToInt(sphere.y);
          if (dx * dx + dy * dy < reach * reach) {
            mark(column, row);
            // One circle in reach is enough; the rest could only write the same value again.
            break;
          }
        }
      }
    }
    return;
  }
  const TileRect rect = ClampRect(Footprint(object, tileX, tileY), grid.gridWidth, grid.gridHeight);
  for (int32_t row = rect.top; row < rect.bottom; ++row) {
    for (int32_t column = rect.left; column < rect.right; ++column) mark(column, row);
  }
}

// Works on the flags of TileCells, not on VisibilityArray. A nonzero set adds the object's marks
// and zero removes them; removal must be given the tile used for marking, because the footprint is
// laid from the arguments and not from Pos.
void World::MarkObjectTileFlags(const Unit* object, int32_t tileX, int32_t tileY, int32_t set, bool asForeignGate) {
  PathGrid& grid = pathGrid;
  uint32_t domains = 0;
  // All the object's domains are gathered here, where MarkObjectTiles picks just one.
  if (object->ClassFlags & ClassFlag::Airborne) domains |= TileFlag::AirborneOccupied;
  if (object->ClassFlags & ClassFlag::Sub) domains |= TileFlag::SubmergedOccupied;
  if (object->ClassFlags & (ClassFlag::Ground | ClassFlag::Surface)) domains |= TileFlag::GroundOccupied;
  const bool foreignGate = asForeignGate && object->HasClassFlags(ClassFlag::Gate);
  uint32_t rewritten = 0;
  if (set) {
    rewritten |= OccupancyOwnerBits(object);
    if (IsMovingFast(object)) rewritten |= TileFlag::Moving;
    // A gate marked as foreign carries ForeignGate in place of Wall.
    if (object->HasClassFlags(ClassFlag::Wall) && !foreignGate) rewritten |= TileFlag::Wall;
  }
  // This stands outside the set test, so a removing call with asForeignGate writes the flag too.
  if (foreignGate) rewritten |= TileFlag::ForeignGate;
  constexpr uint32_t kRewrittenBits = TileFlag::OwnerMask | TileFlag::Moving | TileFlag::Wall | TileFlag::ForeignGate;
  // Owner, Moving, Wall and ForeignGate are replaced on each call, so they describe the latest
  // caller. Domain bits are cleared only on removal, and only the object's own, so a submarine
  // leaving keeps an aircraft's mark on the tile.
  const uint32_t clearMask = kRewrittenBits | (set ? 0u : domains);
  const uint32_t setMask = rewritten | (set ? domains : 0u);

  TileRect rect{tileX, tileY, tileX + 1, tileY + 1};
  if (object->Width != 1 || object->Height != 1) rect = Footprint(object, tileX, tileY);
  rect = ClampRect(rect, grid.gridWidth, grid.gridHeight);
  for (int32_t row = rect.top; row < rect.bottom; ++row) {
    for (int32_t column = rect.left; column < rect.right; ++column) {
      uint32_t& flags = grid.TileCells[grid.TileIndex(column, row)].flags;
      // Clearing comes first because the two masks share bits; the other way round would wipe what
      // was just set.
      flags = (flags & ~clearMask) | setMask;
    }
  }
}
