// Placement: whether an object may stand on its tiles, putting it down charged and marked, the resource claim of a
// requirement building, and the site tests of the computer players.
#include <tinyxml.h>

#include <algorithm>

#include "engine/core/Result.h"
#include "game/world/TileMaths.h"
#include "game/world/Placement.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"

namespace {

// Compared with world.gameTime; IsNearDangerousLocation drops an entry once it is older than this.
constexpr float kDangerousAge = 30.0f;
// Multiplied by the tile width and height to give squared pixels: with 32 by 32 tiles the limit is
// 25 * 1024 = 25600, a radius of 160 pixels.
constexpr float kDangerousTiles = 25.0f;  // squared: five tiles

// Tiles left, top, right and bottom (inclusive).
struct TileBox {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  // Edges are inclusive, so a shared column or row counts: 0..2 overlaps 2..4 but not 3..5.
  bool Overlaps(const TileBox& other) const {
    return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
  }
  bool Contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Whether an existing static object of these flags stands in the way of the new one's domain.
bool DomainsConflict(uint32_t placed, uint32_t other) {
  using namespace ClassFlag;
  // The order of the tests matters: the two-domain Sub cases must come before plain Sub, which
  // would otherwise catch them and compare with submerged objects alone.
  if (placed & Airborne) return (other & Airborne) != 0;
  if ((placed & Sub) && (placed & Ground)) return (other & (Airborne | Surface)) == 0;
  if ((placed & Sub) && (placed & Surface)) return (other & (Airborne | Ground)) == 0;
  if (placed & Sub) return (other & Sub) != 0;
  if (placed & (Ground | Surface)) return (other & (Airborne | Sub)) == 0;
  // An object with no domain flag conflicts with everything.
  return true;
}

bool IsLandOrMarsh(uint32_t flags) {
  const uint32_t kind = TileTerrain(flags);
  return kind == uint32_t(TerrainKind::Land) || kind == uint32_t(TerrainKind::Marsh);
}

// The centre tile and footprint of an object where it stands; floor division keeps off-map points off the map.
TileBox FootprintOf(const Unit* object, int32_t tileWidth, int32_t tileHeight) {
  // Adding half a tile picks the tile the position is nearest to. An even size sits half a tile
  // further on, which the decrement below takes back: with 32-pixel tiles and Width 2, x = 112
  // gives (112 + 16) / 32 = 4, then 3, so the box covers columns 3 and 4. Width 3 at x = 96 gives
  // centre 3 and columns 2 to 4.
  int32_t centreX = FloorDiv(TruncatePixel(object->Pos.x + 0.5f) + tileWidth / 2, tileWidth);
  int32_t centreY = FloorDiv(TruncatePixel(object->Pos.y + 0.5f) + tileHeight / 2, tileHeight);
  if (object->Width % 2 == 0) --centreX;
  if (object->Height % 2 == 0) --centreY;
  const int32_t left = centreX - (object->Width - 1) / 2;
  const int32_t top = centreY - (object->Height - 1) / 2;
  // A width or height of 0 still covers one tile, so the box is never empty.
  return TileBox{left, top, left + std::max<int32_t>(object->Width, 1) - 1,
                 top + std::max<int32_t>(object->Height, 1) - 1};
}

}  // namespace

// Returns 1 when the object may stand where its Pos puts it, 0 when not. After a refusal
// placeFailStage names the stage that refused; it also stays at 4 after a success, so it means
// something only together with a 0. Nothing is marked or charged here.
uint8_t Placement::CheckPlaceRequirements(Unit* object, uint8_t withBuffer) {
  placeFailStage = 1;
  if (!object || world.tileWidth <= 0 || world.tileHeight <= 0) return 0;
  const TileBox footprint = FootprintOf(object, world.tileWidth, world.tileHeight);
  // The buffer widens the tested area on all four sides. Owners with a Type above PlayerHuman use
  // their own size, an object without an owner uses BufferSize, and edit mode drops the buffer
  // altogether.
  int32_t buffer = object->Owner && object->Owner->Type > PlayerHuman ? object->BufferSizeAI : object->BufferSize;
  if (!withBuffer || world.rules.EditMode) buffer = 0;
  const TileBox area{footprint.left - buffer, footprint.top - buffer, footprint.right + buffer,
                     footprint.bottom + buffer};
  // With this flag, ground and submerged occupancy tested through blocking counts only under the
  // footprint itself, not in the buffer ring, and stage 3 passes over objects of the same Name.
  const bool ignoreSame = object->HasClassFlags2(ClassFlag2::PlaceIgnoreSame);
  const uint32_t flags = object->ClassFlags;

  // Stage 1: the map bounds, the free border included.
  if (area.left < 0 || area.top < 0 || area.right >= world.mapWidth || area.bottom >= world.mapHeight) return 0;

  // Stage 2: terrain and occupants of every tile of the area.
  placeFailStage = 2;
  const bool groundSub = (flags & ClassFlag::Sub) && (flags & ClassFlag::Ground);
  for (int32_t row = area.top; row <= area.bottom; ++row) {
    for (int32_t column = area.left; column <= area.right; ++column) {
      // A tile outside the path grid reads as flags 0, so no occupied bit can refuse it.
      const uint32_t tile = world.pathGrid.InGrid(column, row)
                                ? world.pathGrid.TileCells[world.pathGrid.TileIndex(column, row)].flags
                                : 0;
      const bool own = footprint.Contains(column, row);
      // Tiles under an object about to be replaced still carry its marks; this lets blocking
      // disregard them.
      const bool freed = ReplacedCovers(column, row);
      const auto blocking = [tile, own, ignoreSame, freed](uint32_t bit) {
        return (tile & bit) && (!ignoreSame || own) && !freed;
      };
      const uint32_t kind = TileTerrain(tile);
      if (flags & ClassFlag::Airborne) {
        if (tile & TileFlag::AirborneOccupied) return 0;
      } else if (groundSub) {
        // An object for both ground and sub is tested against the layer it would use on this tile:
        // ground on land or marsh, submerged elsewhere.
        if (IsLandOrMarsh(tile) ? blocking(TileFlag::GroundOccupied) : blocking(TileFlag::SubmergedOccupied)) return 0;
      } else if (flags & ClassFlag::Sub) {
        if (IsLandOrMarsh(tile) || (tile & TileFlag::SubmergedOccupied)) return 0;
        if (object->HasClassFlags2(ClassFlag2::Deepsea) && kind != uint32_t(TerrainKind::Deep)) return 0;
      } else {
        if (blocking(TileFlag::GroundOccupied)) return 0;
        // Surface is tested before Ground so that an object with both flags passes on land and on
        // water alike. Surface alone is refused on land, Ground alone on water and deep; marsh
        // takes either.
        if (flags & ClassFlag::Surface) {
          if (kind == uint32_t(TerrainKind::Land) && !(flags & ClassFlag::Ground)) return 0;
          if (object->HasClassFlags2(ClassFlag2::Deepsea) && kind != uint32_t(TerrainKind::Deep)) return 0;
        } else if ((flags & ClassFlag::Ground) &&
                   (kind == uint32_t(TerrainKind::Water) || kind == uint32_t(TerrainKind::Deep))) {
          return 0;
        }
      }
    }
  }

  // Stage 3: the footprints of the static objects of a conflicting domain.
  placeFailStage = 3;
  // Compares footprints rather than tile marks, so an owned static object that PlaceBuilding left
  // unmarked because its Occupy is off still blocks. The buffer counts as part of the new object's
  // area.
  for (const Unit* other : world.playerObjects) {
    if (!other || other == object) continue;
    if (other->ClassFlags & (ClassFlag::Mobile | ClassFlag::Dead | ClassFlag::Stat)) continue;
    if (replacedObjects && replacedObjects->Find(const_cast<Unit*>(other)) >= 0) continue;
    if (other->HasClassFlags2(ClassFlag2::CanBuildOn)) continue;
    if (ignoreSame && other->Name == object->Name) continue;
    if (!DomainsConflict(flags, other->ClassFlags)) continue;
    if (FootprintOf(other, world.tileWidth, world.tileHeight).Overlaps(area)) return 0;
  }

  // Stage 4: the resource the object must stand over.
  placeFailStage = 4;
  // No flag or no requirement element means nothing is needed and the site is accepted; an element
  // without a Class attribute refuses every site.
  if (!object->HasClassFlags2(ClassFlag2::PlaceRequirements)) return 1;
  TiXmlElement* requirement = nullptr;
  if (!object->HasClass("PlaceRequirements", &requirement) || !requirement) return 1;
  const char* resourceClass = requirement->Attribute("Class");
  if (!resourceClass) return 0;
  for (const Unit* resource : world.objects) {
    if (!resource || !resource->HasClassFlags(ClassFlag::Resource) || resource->HasClassFlags(ClassFlag::Dead))
      continue;
    if (!resource->HasClass(resourceClass)) continue;
    // One shared tile is enough, and it may lie in the buffer.
    if (FootprintOf(resource, world.tileWidth, world.tileHeight).Overlaps(area)) return 1;
  }
  return 0;
}

// The list is set only while CheckPlaceRequirementsReplacing runs; for a plain check nothing is
// covered.
bool Placement::ReplacedCovers(int32_t column, int32_t row) const {
  if (!replacedObjects) return false;
  for (const Unit* replaced : *replacedObjects)
    if (replaced && FootprintOf(replaced, world.tileWidth, world.tileHeight).Contains(column, row)) return true;
  return false;
}

uint8_t Placement::CheckPlaceRequirementsReplacing(Unit* object, const Array<Unit*>& replaced, uint8_t withBuffer) {
  // Borrowed for this one call. It must be null again afterwards, or later checks would read the
  // caller's list after its lifetime.
  replacedObjects = &replaced;
  const uint8_t accepted = CheckPlaceRequirements(object, withBuffer);
  replacedObjects = nullptr;
  return accepted;
}

uint8_t Placement::CheckPlaceRequirementsAt(Unit* object, int32_t tileX, int32_t tileY) {
  if (!object) return 0;
  const Vector2D kept = object->Pos;
  // The check reads the position from the object, so Pos is moved for the test and put back
  // whatever the answer.
  object->Pos = Vector2D(float(tileX * world.tileWidth), float(tileY * world.tileHeight));
  const uint8_t accepted = CheckPlaceRequirements(object, 1);
  object->Pos = kept;
  return accepted;
}

// Returns 0 when placed, 1 when the site is refused, E_FAIL for a null object and E_OUTOFMEMORY
// when the object list is full. The object keeps its new Pos even when the site is refused.
int32_t Placement::PlaceBuilding(Unit* object, int32_t tileX, int32_t tileY, uint8_t pay, uint8_t withBuffer,
                                 uint8_t keepUnbuilt) {
  if (!object) return E_FAIL;
  // Even sizes are centred on a tile edge, which FootprintOf undoes: tile 3 with Width 2 and
  // 32-pixel tiles gives 96 + 16 = 112, and the footprint starts at column 3 again.
  object->Pos.x = float(tileX * world.tileWidth + (object->Width % 2 == 0 ? world.tileWidth / 2 : 0));
  object->Pos.y = float(tileY * world.tileHeight + (object->Height % 2 == 0 ? world.tileHeight / 2 : 0));
  if (!CheckPlaceRequirements(object, withBuffer)) return 1;
  // Joining the list comes first so that a full list leaves the owner uncharged.
  if (world.AddObject(object) < 0) return E_OUTOFMEMORY;
  if (Player* owner = object->Owner) {
    if (pay && !world.rules.EditMode) {
      // The balance is not compared with Cost here, so Credits can go below zero.
      owner->counts.Credits = int32_t(float(owner->counts.Credits) - object->Cost);
      owner->stats.CreditsSpent += int32_t(object->Cost);
    }
    owner->counts.PowerUsage += object->PowerUsage;
    // A purchase that costs exactly the amount being saved for ends the saving, whether or not
    // this call charged for it.
    if (float(owner->ai.CreditsSaveFor) == object->Cost) {
      owner->ai.CreditsSaveFor = 0;
      owner->ai.CreditsSave = 0;
    }
    if (object->HasClassFlags(ClassFlag::Static) && !object->HasClassFlags(ClassFlag::Wall))
      ++owner->ai.UnderConstruction;
  }
  world.production.ApplyOwnedTechnologies(object);

  const TileBox footprint = FootprintOf(object, world.tileWidth, world.tileHeight);
  if ((object->HasClassFlags(ClassFlag::Building) || object->HasClassFlags2(ClassFlag2::RemoveBuildOn)) &&
      !object->HasClass("DontDestroyBuildOn")) {
    // The clearing reaches one tile beyond the footprint on every side, and an object counts by
    // its single tile from GetObjectTile, not by its own footprint.
    const TileBox reach{footprint.left - 1, footprint.top - 1, footprint.right + 1, footprint.bottom + 1};
    // Count() is read again on each pass, so the index stays in bounds if a kill changes the list.
    for (int32_t i = 0; i < world.objects.Count(); ++i) {
      Unit* other = world.objects[i];
      if (!other || other == object || (other->ClassFlags & (ClassFlag::Ammo | ClassFlag::Dead))) continue;
      int32_t column = 0, row = 0;
      world.GetObjectTile(other, column, row);
      if (!reach.Contains(column, row) || !other->HasClass("DestroyBuildOn")) continue;
      KillBuiltOver(other);
    }
  }

  const uint32_t tile =
      world.pathGrid.InGrid(tileX, tileY) ? world.pathGrid.TileCells[world.pathGrid.TileIndex(tileX, tileY)].flags : 0;
  // An object of two domains settles on one by the terrain at tileX, tileY, so later checks
  // compare it by that domain alone. Marsh counts as water for Ground with Surface, but as land
  // for Ground with Sub.
  if (object->HasClassFlags(ClassFlag::Static | ClassFlag::Ground | ClassFlag::Surface)) {
    if (TileTerrain(tile) == uint32_t(TerrainKind::Land)) {
      object->ClassFlags &= ~ClassFlag::Surface;
    } else {
      object->ClassFlags &= ~ClassFlag::Ground;
    }
  } else if (object->HasClassFlags(ClassFlag::Static | ClassFlag::Ground | ClassFlag::Sub)) {
    if (IsLandOrMarsh(tile)) {
      object->ClassFlags &= ~ClassFlag::Sub;
    } else {
      object->ClassFlags &= ~ClassFlag::Ground;
      object->DrawLayer = 1;
    }
  }
  // Stage 3 of the placement check scans this list.
  if (object->Owner) world.playerObjects.Add(object);
  if (object->BuildTime == 0) world.CompleteUnit(object);
  if (object->HasClassFlags(ClassFlag::Gate)) {
    object->State = 1;
    world.gates.Add(object);
  }
  // The tiles are marked only now, after the domain flags are settled.
  if (object->Occupy) {
    int32_t column = 0, row = 0;
    world.GetObjectTile(object, column, row);
    if (world.pathGrid.InGrid(column, row)) {
      world.MarkObjectTileFlags(object, column, row, 1, false);
      world.MarkObjectTiles(object, column, row);
    }
  }
  if (world.rules.EditMode && !keepUnbuilt) {
    // An object completed on placement is not completed twice.
    if (!object->HasClassFlags(ClassFlag::Built)) world.CompleteUnit(object);
    object->Health = object->MaxHealth;
  }
  return 0;
}

// Returns 1 when the object has no requirement, otherwise 0, even if no resource lies under it.
// RequirementsBuilt rises before the search, so it does not depend on a match.
int32_t Placement::ClaimPlaceRequirement(Unit* object) {
  TiXmlElement* requirement = nullptr;
  if (!object || !object->HasClass("PlaceRequirements", &requirement) || !requirement) return 1;
  if (object->Owner) ++object->Owner->stats.RequirementsBuilt;
  const char* resourceClass = requirement->Attribute("Class");
  if (!resourceClass) return 0;
  const TileBox footprint = FootprintOf(object, world.tileWidth, world.tileHeight);
  // There is no early exit: every matching object that overlaps the footprint is linked and takes
  // the new owner.
  for (Unit* other : world.objects) {
    if (!other || other == object || !other->HasClass(resourceClass)) continue;
    if (!FootprintOf(other, world.tileWidth, world.tileHeight).Overlaps(footprint)) continue;
    other->Link = object;
    // The cells' summaries name the owners of the last refill.
    if (other->Owner != object->Owner) world.spatial.OwnersChanged();
    other->Owner = object->Owner;
  }
  return 0;
}

uint8_t Placement::IsOnResource(const Unit* object) const {
  if (!object || world.tileWidth <= 0 || world.tileHeight <= 0) return 0;
  const TileBox footprint = FootprintOf(object, world.tileWidth, world.tileHeight);
  // One column and one row beyond the footprint count too.
  const TileBox reach{footprint.left, footprint.top, footprint.right + 1, footprint.bottom + 1};
  for (const Unit* other : world.objects) {
    if (!other || !other->HasClassFlags(ClassFlag::Resource)) continue;
    int32_t column = 0, row = 0;
    // The resource counts by its one tile: a footprint over columns 3 and 4 accepts columns 3 to
    // 5.
    world.GetObjectTile(other, column, row);
    if (reach.Contains(column, row)) return 1;
  }
  return 0;
}

// Prunes expired entries while it searches. It stops at the first near one, so expired entries
// behind that stay until a later call.
uint8_t Placement::IsNearDangerousLocation(Unit* object) {
  Player* owner = object ? object->Owner : nullptr;
  if (!owner) return 0;
  const float now = world.gameTime;
  const float limit = kDangerousTiles * float(world.tileWidth) * float(world.tileHeight);
  Array<DangerousLocation>& places = owner->DangerousLocations;
  for (int32_t i = 0; i < places.Count();) {
    if (now - places[i].time > kDangerousAge) {
      // The last entry fills the gap and the index stays put, so the moved entry is tested next;
      // the list keeps no order.
      places[i] = places[places.Count() - 1];
      places.SetCount(places.Count() - 1);
      continue;
    }
    const float dx = places[i].x - object->Pos.x, dy = places[i].y - object->Pos.y;
    if (dx * dx + dy * dy < limit) return 1;
    ++i;
  }
  return 0;
}

void Placement::KillBuiltOver(Unit* object) {
  object->Kill(world.frameContext, world.random);
  world.OnObjectDestroyed(object, 0);
}

// Also abandons an open batch: a later EndPlacementBatch finds depth 0 and returns without
// sorting.
void Placement::Reset() {
  placeFailStage = 0;
  placementBatchDepth = 0;
  placementBatchHasTrees = 0;
}

// Batches nest; each call needs its own EndPlacementBatch.
void Placement::BeginPlacementBatch() { ++placementBatchDepth; }

void Placement::EndPlacementBatch() {
  // An end without a begin is ignored, which keeps the depth from going negative.
  if (placementBatchDepth <= 0) return;
  // Only the outermost end goes on: two begins and two ends run the depth 1, 2, 1, 0, and the list
  // is sorted once, at 0.
  if (--placementBatchDepth > 0) return;
  if (placementBatchHasTrees) {
    placementBatchHasTrees = 0;
    world.SortObjectList();
    world.objectListChanged = 1;
  }
}
