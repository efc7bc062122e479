// BuildSites: the ring search for build sites, placing a new unit near a point or near the owner's buildings, and the
// computer players' wall runs around their bases.
#include <algorithm>
#include <cmath>

#include "engine/core/EngineLog.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "game/world/TileMaths.h"
#include "game/world/BuildSites.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"

namespace {

// Finds places for new objects by trying tiles on widening rings around a point, and draws wall
// runs on a picture with one pixel per map tile. BeginRings sets the first radius and arc, and
// SearchRings walks them for both FindBuildSite and ChooseAiBuildSite; PlaceUnitNear first picks
// an anchor object and then uses FindBuildSite. An object from StartBuilding must end up either
// placed or unlinked, so the failure paths after it unlink it. The selections go through the
// world's shared scratch lists, which are cleared before and after use.
constexpr int32_t kRings = 30;
// A directional search turns into a full circle after this many rings.
constexpr int32_t kDirectionalRings = 15;
// Measured in the units of the world's gameTime.
constexpr float kRecentHit = 30.0f;

// Pixels of the wall run's work picture.
constexpr uint32_t kEmpty = 0x000000;
constexpr uint32_t kZone = 0xFF0000;
constexpr uint32_t kLine = 0xFFFFFF;
constexpr uint32_t kGateHorizontal = 0x0000FF;
constexpr uint32_t kGateVertical = 0x00FF00;

// The step shrinks as the rings grow, to limit the spacing between candidates: a full circle has
// 24 of them up to ring 10, 36 up to ring 20 and 72 beyond.
int32_t AngleStep(int32_t ring) { return ring <= 10 ? 15 : ring <= 20 ? 10 : 5; }

// The rings of one search: where they start, how far each goes round, and when a directional one widens.
struct RingSearch {
  // The radius is in pixels and the angles are in degrees. The end angle is exclusive, and both
  // may exceed 360.
  float radius;
  int32_t start;
  int32_t end;
  bool directional;
};

}  // namespace

// The start of a search around centre for the object: its first radius and its arc.
static RingSearch BeginRings(World& world, const Player* owner, const Unit* object, Vector2D centre) {
  InitTrigTables();
  RingSearch rings{};
  rings.radius = float(world.buildSites.siteSearchRadius + object->Width * world.tileWidth);
  // Buildings flagged Sub or Airborne start three tiles further out.
  if (object->HasClassFlags(ClassFlag::Building) && (object->ClassFlags & (ClassFlag::Sub | ClassFlag::Airborne)))
    rings.radius += float(3 * world.tileWidth);
  // A random first angle keeps repeated searches from favouring the same side of the centre.
  rings.start = world.random.Range(0, 360);
  rings.end = rings.start + 360;
  // The arc is narrowed only for owners whose Type is above PlayerNormal and whose enemy has a
  // headquarters; others search full circles.
  const Obj* enemyBase =
      owner && owner->Type > PlayerNormal && owner->Enemy ? owner->Enemy->Headquarters.Get() : nullptr;
  if (!enemyBase) return rings;
  Vector2D away(centre.x - enemyBase->Pos.x, centre.y - enemyBase->Pos.y);
  away.Normalize();
  // This is the ring angle that points at the enemy base. With the base straight above the centre,
  // away is (0, 1), atan2 gives 90 and direction is 360, which leaves the upward start offset of
  // SearchRings unturned. Adding 360 keeps the result positive, between 90 and 450.
  const int32_t direction = int32_t(std::atan2(away.y, away.x) * 57.29578f - 90.0f + 360.0f);
  if (object->HasClass("AI_BuildAway")) {
    // A quarter circle centred on direction + 180, the side facing away from the enemy base.
    rings.start = direction + 135;
    rings.end = direction + 225;
    rings.directional = true;
  } else if (object->HasClass("AI_BuildTowards")) {
    rings.start = direction - 45;
    rings.end = direction + 45;
    rings.directional = true;
  }
  return rings;
}

// Runs the rings, calling tryCandidate with each candidate tile on the map until it accepts one: 0, else 1.
template <typename TryCandidate>
static int32_t SearchRings(World& world, const Unit* object, Vector2D centre, RingSearch rings,
                           TryCandidate tryCandidate) {
  // The ring index sets the angle step and can restart, while total counts every ring walked. A
  // full-circle search ends after 30 rings, a directional one after 15 + 30 = 45.
  for (int32_t ring = 0, total = 0; ring < kRings && total < kRings + kDirectionalRings; ++ring, ++total) {
    if (rings.directional && ring == kDirectionalRings) {
      rings.end = rings.start + 360;
      rings.directional = false;
      // The radius is not reset, so the full circles carry on outward from where the arcs stopped,
      // with the coarse angle step again.
      ring = 0;
    }
    const int32_t step = AngleStep(ring);
    for (int32_t angle = rings.start; angle < rings.end; angle += step) {
      Vector2D offset(0, -rings.radius);
      RotateVector(offset, float(angle));
      const Vector2D candidate(centre.x + offset.x, centre.y + offset.y);
      // Half a tile is added to round to the nearest tile. With 32-pixel tiles, 47 gives tile 1
      // and 48 gives tile 2. Flooring matters left of the map: -20 becomes tile -1 and is
      // rejected, where plain division would yield 0.
      const int32_t tileX = FloorDiv(TruncatePixel(candidate.x) + world.tileWidth / 2, world.tileWidth);
      const int32_t tileY = FloorDiv(TruncatePixel(candidate.y) + world.tileHeight / 2, world.tileHeight);
      if (tileX < 0 || tileY < 0 || tileX >= world.mapWidth || tileY >= world.mapHeight) continue;
      if (tryCandidate(tileX, tileY)) return 0;
    }
    // The next ring lies further out by the mean of the object's width and height: a 3 x 2 object
    // with 32-pixel tiles adds 80 pixels.
    rings.radius += float((object->Width + object->Height) * world.tileWidth / 2);
  }
  return 1;
}

int32_t BuildSites::FindBuildSite(Player* owner, Unit* object, Vector2D centre, uint8_t noBuffer) {
  // Tile sizes must be positive because SearchRings divides by them. Bad input gives the same
  // result, 1, as a search without success.
  if (!object || world.tileWidth <= 0 || world.tileHeight <= 0) return 1;
  const RingSearch rings = BeginRings(world, owner, object, centre);
  return SearchRings(world, object, centre, rings, [&](int32_t tileX, int32_t tileY) {
    // The position is written before the checks because they are given only the object. An
    // accepted candidate stays in Pos, which is how the caller gets the site; after a failed
    // search Pos holds the last tile tried. Even sizes are shifted by half a tile so that their
    // edges fall on the same lines as those of odd sizes.
    object->Pos.x = float(tileX * world.tileWidth + (object->Width % 2 == 0 ? world.tileWidth / 2 : 0));
    object->Pos.y = float(tileY * world.tileHeight + (object->Height % 2 == 0 ? world.tileHeight / 2 : 0));
    const bool isStatic = object->HasClassFlags(ClassFlag::Static);
    if (isStatic && object->Owner && world.placement.IsNearDangerousLocation(object)) return false;
    if (!world.placement.CheckPlaceRequirements(object, noBuffer ? 0 : 1)) return false;
    return !(isStatic && world.placement.IsOnResource(object));
  });
}

bool BuildSites::TerrainClassAllows(const Unit* object, int32_t tileX, int32_t tileY) const {
  // A tile outside the grid counts as having no flags, so each mark required below fails there.
  const uint32_t tile =
      world.pathGrid.InGrid(tileX, tileY) ? world.pathGrid.TileCells[world.pathGrid.TileIndex(tileX, tileY)].flags : 0;
  if (object->HasClass("BuildOnBigWater") && !(tile & TileFlag::BodyMark23)) return false;
  // The remaining terrain rules apply to MegaUnit objects only.
  if (!object->HasClassFlags(ClassFlag::MegaUnit)) return true;
  if (object->HasClassFlags(ClassFlag::Surface) && !(tile & TileFlag::BodyMark23)) return false;
  if (object->HasClassFlags(ClassFlag::Sub) && !(tile & TileFlag::BodyMark28)) return false;
  if (object->HasClassFlags(ClassFlag::Ground | ClassFlag::Mobile) && !(tile & TileFlag::BodyMark29)) return false;
  return true;
}

int32_t BuildSites::ChooseAiBuildSite(Player* owner, const char* typeName, Vector2D centre, Unit** out,
                                      bool checkRequirements, uint8_t pay, uint8_t noBuffer) {
  if (out) *out = nullptr;
  // The object has to exist before the search, since its size and class decide the rings and the
  // checks.
  Unit* object = world.StartBuilding(typeName, owner, checkRequirements);
  if (!object) return E_FAIL;
  const RingSearch rings = BeginRings(world, owner, object, centre);
  const int32_t found = SearchRings(world, object, centre, rings, [&](int32_t tileX, int32_t tileY) {
    object->Pos.x = float(tileX * world.tileWidth + (object->Width % 2 == 0 ? world.tileWidth / 2 : 0));
    object->Pos.y = float(tileY * world.tileHeight + (object->Height % 2 == 0 ? world.tileHeight / 2 : 0));
    const bool isStatic = object->HasClassFlags(ClassFlag::Static);
    if (isStatic && world.placement.IsNearDangerousLocation(object)) return false;
    if (!world.placement.CheckPlaceRequirements(object, noBuffer ? 0 : 1)) return false;
    return !(isStatic && world.placement.IsOnResource(object));
  });
  // No site gives 1, while a refused start or unsuitable terrain gives E_FAIL, so callers can tell
  // the cases apart.
  if (found != 0) {
    world.UnlinkObject(object);
    return 1;
  }
  int32_t tileX = 0, tileY = 0;
  // The search leaves only a pixel position, so the tile is read back from it for the terrain
  // check and the placement.
  world.GetObjectTile(object, tileX, tileY);
  // Terrain is tested once, on the site found; a refusal ends the attempt and does not resume the
  // search.
  if (!TerrainClassAllows(object, tileX, tileY)) {
    world.UnlinkObject(object);
    return E_FAIL;
  }
  const int32_t result = world.placement.PlaceBuilding(object, tileX, tileY, pay, noBuffer ? 0 : 1);
  if (result != 0) {
    world.UnlinkObject(object);
    return result;
  }
  if (out) *out = object;
  return 0;
}

int32_t BuildSites::PlaceUnitNear(Player* owner, const char* typeName, uint8_t preferSameType, Unit** out) {
  if (out) *out = nullptr;
  // Without an owner the whole object list is scanned, and the owner comparison then matches
  // objects that have none.
  const Array<Unit*>& source = owner ? world.playerObjects : world.objects;
  const auto collect = [&](const char* name) {
    for (Unit* object : source) {
      if (!object || !object->HasClassFlags(ClassFlag::Unit | ClassFlag::Built) ||
          object->HasClassFlags(ClassFlag::Dead) || object->Owner != owner)
        continue;
      if (name && *name && !(object->Name == name)) continue;
      world.spatial.scratchNearby.Add(object);
    }
  };
  world.spatial.scratchNearby.Clear();
  if (preferSameType) collect(typeName);
  // Each wider choice is tried only while the list is still empty: the same type if preferred,
  // headquarters, factory buildings, other buildings, then whatever the owner has.
  if (world.spatial.scratchNearby.Count() == 0) collect("Headquarters");
  if (world.spatial.scratchNearby.Count() == 0) {
    world.spatial.SelectObjects(world.playerObjects, world.spatial.scratchNearby, owner, ClassFlag::Building,
                                ClassFlag2::Factory, 0, 0, 0, 0, 0, 0);
    if (world.spatial.scratchNearby.Count() == 0)
      world.spatial.SelectObjects(world.playerObjects, world.spatial.scratchNearby, owner, ClassFlag::Building, 0, 0, 0,
                                  0, 0, 0, 0);
    if (world.spatial.scratchNearby.Count() == 0)
      world.spatial.SelectObjects(world.playerObjects, world.spatial.scratchNearby, owner, 0, 0, 0, 0, 0, 0, 0, 0);
    if (world.spatial.scratchNearby.Count() == 0) return 1;
  }
  const Unit* anchor = world.spatial.scratchNearby[world.random.Rand() % world.spatial.scratchNearby.Count()];
  // Only the anchor's position is needed from here on, so the shared list can be emptied before
  // the new object is started.
  const Vector2D anchorPoint = anchor->Pos;
  world.spatial.scratchNearby.Clear();
  Unit* object = world.StartBuilding(typeName, owner, true);
  if (!object) return E_FAIL;
  int32_t result = FindBuildSite(owner, object, anchorPoint, 0);
  if (result == 0) {
    int32_t tileX = 0, tileY = 0;
    world.GetObjectTile(object, tileX, tileY);
    if (!TerrainClassAllows(object, tileX, tileY)) {
      world.UnlinkObject(object);
      return E_FAIL;
    }
    result = world.placement.PlaceBuilding(object, tileX, tileY, 1, 1);
    if (result == 0) {
      if (out) *out = object;
      return 0;
    }
  }
  world.UnlinkObject(object);
  return result;
}

void BuildSites::BuildWallRun(Player* owner, int32_t margin, const char* wallTypeName, Bitmap& picture) {
  if (!owner || !wallTypeName || world.mapWidth <= 0 || world.mapHeight <= 0) return;
  // The caller's picture is reused while it matches the map size, and recreated otherwise.
  if ((picture.width != world.mapWidth || picture.height != world.mapHeight || !picture.pixels) &&
      !picture.Create(world.mapWidth, world.mapHeight)) {
    EngineLog("BuildWallRun: no work picture of %d x %d\n", world.mapWidth, world.mapHeight);
    return;
  }
  picture.SetClip(0, 0, world.mapWidth, world.mapHeight);
  picture.Fill(kEmpty);
  const int32_t across = world.mapWidth, down = world.mapHeight;
  uint32_t* pixels = picture.pixels;
  // Coordinates are not checked here, so callers must stay within the map.
  const auto at = [pixels, across](int32_t x, int32_t y) -> uint32_t& {
    return pixels[size_t(y) * size_t(across) + size_t(x)];
  };
  // Both corners are inclusive. Clipping leaves an empty range for a rectangle wholly outside the
  // map, so nothing is painted.
  const auto fill = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, across - 1);
    bottom = std::min(bottom, down - 1);
    for (int32_t y = top; y <= bottom; ++y)
      for (int32_t x = left; x <= right; ++x) at(x, y) = kZone;
  };

  // The base zone: each building with its margin, reaching to the map edges on the sides no enemy holds.
  world.spatial.scratchSelection.Clear();
  // Without an enemy the selection stays empty, no side counts as held, and a single qualifying
  // building extends the zone over the whole map.
  if (owner->Enemy) {
    world.spatial.SelectObjects(world.playerObjects, world.spatial.scratchSelection, owner->Enemy, ClassFlag::Static, 0,
                                ClassFlag::Stat, 0, 0, 0, 0, 0);
  }
  for (const Unit* building : world.playerObjects) {
    if (!building || building->Owner != owner || !building->HasClassFlags(ClassFlag::Building)) continue;
    if (building->ClassFlags &
        (ClassFlag::Mobile | ClassFlag::Wall | ClassFlag::Dead | ClassFlag::Stat | ClassFlag::Recycler))
      continue;
    if (building->Name == wallTypeName) continue;
    int32_t tileX = 0, tileY = 0;
    world.GetObjectTile(building, tileX, tileY);
    // A building 3 wide on tile 10 with margin 2 gives left = 10 - 1 - 2 = 7 and right = 7 + 2 + 4
    // = 13, which is tiles 9 to 11 plus two on either side.
    int32_t left = tileX - (building->Width - 1) / 2 - margin;
    int32_t top = tileY - (building->Height - 1) / 2 - margin;
    int32_t right = left + building->Width - 1 + 2 * margin;
    int32_t bottom = top + building->Height - 1 + 2 * margin;
    bool enemyLeft = false, enemyRight = false, enemyAbove = false, enemyBelow = false;
    for (const Unit* enemy : world.spatial.scratchSelection) {
      if (enemy->HasClassFlags(ClassFlag::Wall)) continue;
      // Sides are judged by position alone, at whatever distance, and one enemy can hold two of
      // them, such as left and above.
      enemyLeft = enemyLeft || enemy->Pos.x < building->Pos.x;
      enemyRight = enemyRight || enemy->Pos.x > building->Pos.x;
      enemyAbove = enemyAbove || enemy->Pos.y < building->Pos.y;
      enemyBelow = enemyBelow || enemy->Pos.y > building->Pos.y;
    }
    if (!enemyLeft) left = 0;
    if (!enemyRight) right = across - 1;
    if (!enemyAbove) top = 0;
    if (!enemyBelow) bottom = down - 1;
    fill(left, top, right, bottom);
  }
  world.spatial.scratchSelection.Clear();

  // The zone is closed toward a map edge it comes within 2m tiles of.
  const int32_t reach = 2 * margin;
  for (int32_t x = 0; x < across; ++x) {
    // Only the row exactly reach tiles in is probed. With margin 3, a zone tile in row 6 fills
    // rows 0 to 6 of that column.
    if (reach < down && at(x, reach) == kZone) fill(x, 0, x, reach);
    if (down - 1 - reach >= 0 && at(x, down - 1 - reach) == kZone) fill(x, down - 1 - reach, x, down - 1);
  }
  for (int32_t y = 0; y < down; ++y) {
    if (reach < across && at(reach, y) == kZone) fill(0, y, reach, y);
    if (across - 1 - reach >= 0 && at(across - 1 - reach, y) == kZone) fill(across - 1 - reach, y, across - 1, y);
  }
  // Gaps narrower than 2m tiles are closed, across and down.
  for (int32_t y = 0; y < down; ++y) {
    for (int32_t x = 0; x < across; ++x) {
      if (at(x, y) != kZone) continue;
      // The nearest zone tile to the right ends the search, so a direct neighbour stops it at
      // once. With margin 3, k runs to 5: zone tiles at 10 and 15 are joined by filling 11 to 14.
      // Tiles filled here are visited later in the same scan and can close further gaps.
      for (int32_t k = 1; k < reach && x + k < across; ++k) {
        if (at(x + k, y) != kZone) continue;
        fill(x, y, x + k, y);
        break;
      }
      for (int32_t k = 1; k < reach && y + k < down; ++k) {
        if (at(x, y + k) != kZone) continue;
        fill(x, y, x, y + k);
        break;
      }
    }
  }

  // The owner's walls inside the new zone go, salvaged unless hit lately.
  const float now = world.gameTime;
  for (Unit* wall : world.playerObjects) {
    if (!wall || wall->Owner != owner || !wall->HasClassFlags(ClassFlag::Wall) || wall->HasClassFlags(ClassFlag::Dead))
      continue;
    int32_t tileX = 0, tileY = 0;
    world.GetObjectTile(wall, tileX, tileY);
    if (tileX < 0 || tileY < 0 || tileX >= across || tileY >= down || at(tileX, tileY) != kZone) continue;
    // The first test also protects the division below. While gameTime is under 30 the time of the
    // last hit is ignored.
    if (wall->MaxHealth != 0 && (now - wall->LastHitTime > kRecentHit || now < kRecentHit) &&
        !wall->HasClass("NotSalvagable")) {
      // A built wall returns half its cost scaled by health: cost 100 at 50 of 100 health gives
      // 25. An unfinished one returns its full cost.
      const float fraction = wall->HasClassFlags(ClassFlag::Built) ? wall->Health / wall->MaxHealth * 0.5f : 1.0f;
      world.production.AddOre(owner, int32_t(wall->Cost * fraction), false);
    }
    wall->Kill(world.frameContext, world.random);
    world.OnObjectDestroyed(wall, 0);
  }

  // The wall line around the zone, with gate openings in its long straight runs.
  picture.Outline(kZone, kEmpty, kLine);
  const auto isLine = [&](int32_t x, int32_t y) { return at(x, y) == kLine; };
  // The outermost rows are left out because the crossing test reads the rows above and below.
  for (int32_t y = 1; y + 1 < down; ++y) {
    // Counts tiles since the row's start or the last opening, not the length of the wall. It
    // begins at 2 for the two tiles before j, so the first opening can cover tiles 7 to 9, and at
    // least seven tiles separate one opening from the next.
    int32_t count = 2;
    for (int32_t j = 2; j < across; ++j) {
      ++count;
      if (count <= 9 || !isLine(j - 2, y) || !isLine(j - 1, y) || !isLine(j, y)) continue;
      bool crossed = false;
      // A line tile directly above or below means a corner or a junction, which must stay whole.
      // The count is kept, so the next tile is tried straight away.
      for (int32_t k = j - 2; k <= j; ++k) crossed = crossed || isLine(k, y - 1) || isLine(k, y + 1);
      if (crossed) continue;
      // None of the three tiles remains a line tile, so the wall pass leaves them free; only the
      // middle one carries the marker for the gate pass.
      at(j - 2, y) = kEmpty;
      at(j - 1, y) = kGateHorizontal;
      at(j, y) = kEmpty;
      count = 0;
    }
  }
  // Columns follow the same rule after the rows. Tiles already opened no longer count as line, so
  // the two kinds of opening cannot overlap.
  for (int32_t x = 1; x + 1 < across; ++x) {
    int32_t count = 2;
    for (int32_t j = 2; j < down; ++j) {
      ++count;
      if (count <= 9 || !isLine(x, j - 2) || !isLine(x, j - 1) || !isLine(x, j)) continue;
      bool crossed = false;
      for (int32_t k = j - 2; k <= j; ++k) crossed = crossed || isLine(x - 1, k) || isLine(x + 1, k);
      if (crossed) continue;
      at(x, j - 2) = kEmpty;
      at(x, j - 1) = kGateVertical;
      at(x, j) = kEmpty;
      count = 0;
    }
  }

  // The pieces, each made before it is tried, so the last one made is never placed and goes again.
  Unit* piece = world.StartBuilding(wallTypeName, owner, true);
  for (int32_t y = 0; y < down && piece; ++y) {
    for (int32_t x = 0; x < across && piece; ++x) {
      // The same piece is offered to tile after tile until one takes it. Once StartBuilding
      // returns null, both loops end and the rest of the line stays unbuilt.
      if (!isLine(x, y) || !world.placement.CheckPlaceRequirementsAt(piece, x, y)) continue;
      if (world.placement.PlaceBuilding(piece, x, y, 1, 1) != 0) continue;
      piece = world.StartBuilding(wallTypeName, owner, true);
    }
  }
  if (piece) world.UnlinkObject(piece);

  // With gates turned off the openings stay as gaps in the wall.
  if (!world.rules.AIBuildGates) return;
  for (int32_t y = 0; y < down; ++y) {
    for (int32_t x = 0; x < across; ++x) {
      const uint32_t marker = at(x, y);
      if (marker != kGateHorizontal && marker != kGateVertical) continue;
      Unit* gate = world.StartBuilding(marker == kGateHorizontal ? "Gate Horz" : "Gate Vert", owner, true);
      // A gate that cannot be started ends the whole pass, whereas one that cannot be placed is
      // unlinked and the scan goes on.
      if (!gate) return;
      if (world.placement.PlaceBuilding(gate, x, y, 1, 1) != 0) world.UnlinkObject(gate);
    }
  }
}
