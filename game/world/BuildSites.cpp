// World: the ring search for build sites, placing a new unit near a point or near the owner's buildings, and the
// computer players' wall runs around their bases.
#include <algorithm>
#include <cmath>

#include "engine/core/EngineLog.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "game/services/GameSettings.h"
#include "game/world/TileMaths.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"

namespace {

constexpr int32_t kRings = 30;
// A directional search turns into a full circle after this many rings.
constexpr int32_t kDirectionalRings = 15;
constexpr float kRecentHit = 30.0f;

// Pixels of the wall run's work picture.
constexpr uint32_t kEmpty = 0x000000;
constexpr uint32_t kZone = 0xFF0000;
constexpr uint32_t kLine = 0xFFFFFF;
constexpr uint32_t kGateHorizontal = 0x0000FF;
constexpr uint32_t kGateVertical = 0x00FF00;

int32_t AngleStep(int32_t ring) { return ring <= 10 ? 15 : ring <= 20 ? 10 : 5; }

// The rings of one search: where they start, how far each goes round, and when a directional one widens.
struct RingSearch {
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
  rings.radius = float(world.siteSearchRadius + object->Width * world.tileWidth);
  if (object->HasClassFlags(ClassFlag::Building) && (object->ClassFlags & (ClassFlag::Sub | ClassFlag::Airborne)))
    rings.radius += float(3 * world.tileWidth);
  rings.start = world.random.Range(0, 360);
  rings.end = rings.start + 360;
  const Obj* enemyBase = owner && owner->Type > PlayerNormal && owner->Enemy ? owner->Enemy->Headquarters : nullptr;
  if (!enemyBase) return rings;
  Vector2D away(centre.x - enemyBase->Pos.x, centre.y - enemyBase->Pos.y);
  away.Normalize();
  const int32_t direction = int32_t(std::atan2(away.y, away.x) * 57.29578f - 90.0f + 360.0f);
  if (object->HasClass("AI_BuildAway")) {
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
  for (int32_t ring = 0, total = 0; ring < kRings && total < kRings + kDirectionalRings; ++ring, ++total) {
    if (rings.directional && ring == kDirectionalRings) {
      rings.end = rings.start + 360;
      rings.directional = false;
      ring = 0;
    }
    const int32_t step = AngleStep(ring);
    for (int32_t angle = rings.start; angle < rings.end; angle += step) {
      Vector2D offset(0, -rings.radius);
      RotateVector(offset, float(angle));
      const Vector2D candidate(centre.x + offset.x, centre.y + offset.y);
      const int32_t tileX = FloorDiv(TruncatePixel(candidate.x) + world.tileWidth / 2, world.tileWidth);
      const int32_t tileY = FloorDiv(TruncatePixel(candidate.y) + world.tileHeight / 2, world.tileHeight);
      if (tileX < 0 || tileY < 0 || tileX >= world.mapWidth || tileY >= world.mapHeight) continue;
      if (tryCandidate(tileX, tileY)) return 0;
    }
    rings.radius += float((object->Width + object->Height) * world.tileWidth / 2);
  }
  return 1;
}

int32_t World::FindBuildSite(Player* owner, Unit* object, Vector2D centre, uint8_t noBuffer) {
  if (!object || tileWidth <= 0 || tileHeight <= 0) return 1;
  const RingSearch rings = BeginRings(*this, owner, object, centre);
  return SearchRings(*this, object, centre, rings, [&](int32_t tileX, int32_t tileY) {
    object->Pos.x = float(tileX * tileWidth + (object->Width % 2 == 0 ? tileWidth / 2 : 0));
    object->Pos.y = float(tileY * tileHeight + (object->Height % 2 == 0 ? tileHeight / 2 : 0));
    const bool isStatic = object->HasClassFlags(ClassFlag::Static);
    if (isStatic && object->Owner && IsNearDangerousLocation(object)) return false;
    if (!CheckPlaceRequirements(object, noBuffer ? 0 : 1)) return false;
    return !(isStatic && IsOnResource(object));
  });
}

bool World::TerrainClassAllows(const Unit* object, int32_t tileX, int32_t tileY) const {
  const uint32_t tile = pathGrid.InGrid(tileX, tileY) ? pathGrid.TileCells[pathGrid.TileIndex(tileX, tileY)].flags : 0;
  if (object->HasClass("BuildOnBigWater") && !(tile & TileFlag::BodyMark23)) return false;
  if (!object->HasClassFlags(ClassFlag::MegaUnit)) return true;
  if (object->HasClassFlags(ClassFlag::Surface) && !(tile & TileFlag::BodyMark23)) return false;
  if (object->HasClassFlags(ClassFlag::Sub) && !(tile & TileFlag::BodyMark28)) return false;
  if (object->HasClassFlags(ClassFlag::Ground | ClassFlag::Mobile) && !(tile & TileFlag::BodyMark29)) return false;
  return true;
}

int32_t World::ChooseAiBuildSite(Player* owner, const char* typeName, Vector2D centre, Unit** out,
                                 bool checkRequirements, uint8_t pay, uint8_t noBuffer) {
  if (out) *out = nullptr;
  Unit* object = StartBuilding(typeName, owner, checkRequirements);
  if (!object) return E_FAIL;
  const RingSearch rings = BeginRings(*this, owner, object, centre);
  const int32_t found = SearchRings(*this, object, centre, rings, [&](int32_t tileX, int32_t tileY) {
    object->Pos.x = float(tileX * tileWidth + (object->Width % 2 == 0 ? tileWidth / 2 : 0));
    object->Pos.y = float(tileY * tileHeight + (object->Height % 2 == 0 ? tileHeight / 2 : 0));
    const bool isStatic = object->HasClassFlags(ClassFlag::Static);
    if (isStatic && IsNearDangerousLocation(object)) return false;
    if (!CheckPlaceRequirements(object, noBuffer ? 0 : 1)) return false;
    return !(isStatic && IsOnResource(object));
  });
  if (found != 0) {
    UnlinkObject(object);
    return 1;
  }
  int32_t tileX = 0, tileY = 0;
  GetObjectTile(object, tileX, tileY);
  if (!TerrainClassAllows(object, tileX, tileY)) {
    UnlinkObject(object);
    return E_FAIL;
  }
  const int32_t result = PlaceBuilding(object, tileX, tileY, pay, noBuffer ? 0 : 1);
  if (result != 0) {
    UnlinkObject(object);
    return result;
  }
  if (out) *out = object;
  return 0;
}

int32_t World::PlaceUnitNear(Player* owner, const char* typeName, uint8_t preferSameType, Unit** out) {
  if (out) *out = nullptr;
  const Array<Unit*>& source = owner ? playerObjects : objects;
  const auto collect = [&](const char* name) {
    for (Unit* object : source) {
      if (!object || !object->HasClassFlags(ClassFlag::Unit | ClassFlag::Built) ||
          object->HasClassFlags(ClassFlag::Dead) || object->Owner != owner)
        continue;
      if (name && *name && !(object->Name == name)) continue;
      scratchNearby.Add(object);
    }
  };
  scratchNearby.Clear();
  if (preferSameType) collect(typeName);
  if (scratchNearby.Count() == 0) collect("Headquarters");
  if (scratchNearby.Count() == 0) {
    SelectObjects(playerObjects, scratchNearby, owner, ClassFlag::Building, ClassFlag2::Factory, 0, 0, 0, 0, 0, 0);
    if (scratchNearby.Count() == 0)
      SelectObjects(playerObjects, scratchNearby, owner, ClassFlag::Building, 0, 0, 0, 0, 0, 0, 0);
    if (scratchNearby.Count() == 0) SelectObjects(playerObjects, scratchNearby, owner, 0, 0, 0, 0, 0, 0, 0, 0);
    if (scratchNearby.Count() == 0) return 1;
  }
  const Unit* anchor = scratchNearby[random.Rand() % scratchNearby.Count()];
  const Vector2D anchorPoint = anchor->Pos;
  scratchNearby.Clear();
  Unit* object = StartBuilding(typeName, owner, true);
  if (!object) return E_FAIL;
  int32_t result = FindBuildSite(owner, object, anchorPoint, 0);
  if (result == 0) {
    int32_t tileX = 0, tileY = 0;
    GetObjectTile(object, tileX, tileY);
    if (!TerrainClassAllows(object, tileX, tileY)) {
      UnlinkObject(object);
      return E_FAIL;
    }
    result = PlaceBuilding(object, tileX, tileY, 1, 1);
    if (result == 0) {
      if (out) *out = object;
      return 0;
    }
  }
  UnlinkObject(object);
  return result;
}

void World::BuildWallRun(Player* owner, int32_t margin, const char* wallTypeName, Bitmap& picture) {
  if (!owner || !wallTypeName || mapWidth <= 0 || mapHeight <= 0) return;
  if ((picture.width != mapWidth || picture.height != mapHeight || !picture.pixels) &&
      !picture.Create(mapWidth, mapHeight)) {
    EngineLog("BuildWallRun: no work picture of %d x %d\n", mapWidth, mapHeight);
    return;
  }
  picture.SetClip(0, 0, mapWidth, mapHeight);
  picture.Fill(kEmpty);
  const int32_t across = mapWidth, down = mapHeight;
  uint32_t* pixels = picture.pixels;
  const auto at = [pixels, across](int32_t x, int32_t y) -> uint32_t& {
    return pixels[size_t(y) * size_t(across) + size_t(x)];
  };
  const auto fill = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, across - 1);
    bottom = std::min(bottom, down - 1);
    for (int32_t y = top; y <= bottom; ++y)
      for (int32_t x = left; x <= right; ++x) at(x, y) = kZone;
  };

  // The base zone: each building with its margin, reaching to the map edges on the sides no enemy holds.
  scratchSelection.Clear();
  if (owner->Enemy) {
    SelectObjects(playerObjects, scratchSelection, owner->Enemy, ClassFlag::Static, 0, ClassFlag::Stat, 0, 0, 0, 0, 0);
  }
  for (const Unit* building : playerObjects) {
    if (!building || building->Owner != owner || !building->HasClassFlags(ClassFlag::Building)) continue;
    if (building->ClassFlags &
        (ClassFlag::Mobile | ClassFlag::Wall | ClassFlag::Dead | ClassFlag::Stat | ClassFlag::Recycler))
      continue;
    if (building->Name == wallTypeName) continue;
    int32_t tileX = 0, tileY = 0;
    GetObjectTile(building, tileX, tileY);
    int32_t left = tileX - (building->Width - 1) / 2 - margin;
    int32_t top = tileY - (building->Height - 1) / 2 - margin;
    int32_t right = left + building->Width - 1 + 2 * margin;
    int32_t bottom = top + building->Height - 1 + 2 * margin;
    bool enemyLeft = false, enemyRight = false, enemyAbove = false, enemyBelow = false;
    for (const Unit* enemy : scratchSelection) {
      if (enemy->HasClassFlags(ClassFlag::Wall)) continue;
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
  scratchSelection.Clear();

  // The zone is closed toward a map edge it comes within 2m tiles of.
  const int32_t reach = 2 * margin;
  for (int32_t x = 0; x < across; ++x) {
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
  const float now = host ? host->GameTime() : 0.0f;
  for (Unit* wall : playerObjects) {
    if (!wall || wall->Owner != owner || !wall->HasClassFlags(ClassFlag::Wall) || wall->HasClassFlags(ClassFlag::Dead))
      continue;
    int32_t tileX = 0, tileY = 0;
    GetObjectTile(wall, tileX, tileY);
    if (tileX < 0 || tileY < 0 || tileX >= across || tileY >= down || at(tileX, tileY) != kZone) continue;
    if (wall->MaxHealth != 0 && (now - wall->LastHitTime > kRecentHit || now < kRecentHit) &&
        !wall->HasClass("NotSalvagable")) {
      const float fraction = wall->HasClassFlags(ClassFlag::Built) ? wall->Health / wall->MaxHealth * 0.5f : 1.0f;
      AddOre(owner, int32_t(wall->Cost * fraction), false);
    }
    wall->Kill(frameContext, random);
    OnObjectDestroyed(wall, 0);
  }

  // The wall line around the zone, with gate openings in its long straight runs.
  picture.Outline(kZone, kEmpty, kLine);
  const auto isLine = [&](int32_t x, int32_t y) { return at(x, y) == kLine; };
  for (int32_t y = 1; y + 1 < down; ++y) {
    int32_t count = 2;
    for (int32_t j = 2; j < across; ++j) {
      ++count;
      if (count <= 9 || !isLine(j - 2, y) || !isLine(j - 1, y) || !isLine(j, y)) continue;
      bool crossed = false;
      for (int32_t k = j - 2; k <= j; ++k) crossed = crossed || isLine(k, y - 1) || isLine(k, y + 1);
      if (crossed) continue;
      at(j - 2, y) = kEmpty;
      at(j - 1, y) = kGateHorizontal;
      at(j, y) = kEmpty;
      count = 0;
    }
  }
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
  Unit* piece = StartBuilding(wallTypeName, owner, true);
  for (int32_t y = 0; y < down && piece; ++y) {
    for (int32_t x = 0; x < across && piece; ++x) {
      if (!isLine(x, y) || !CheckPlaceRequirementsAt(piece, x, y)) continue;
      if (PlaceBuilding(piece, x, y, 1, 1) != 0) continue;
      piece = StartBuilding(wallTypeName, owner, true);
    }
  }
  if (piece) UnlinkObject(piece);

  if (!Settings().AIBuildGates) return;
  for (int32_t y = 0; y < down; ++y) {
    for (int32_t x = 0; x < across; ++x) {
      const uint32_t marker = at(x, y);
      if (marker != kGateHorizontal && marker != kGateVertical) continue;
      Unit* gate = StartBuilding(marker == kGateHorizontal ? "Gate Horz" : "Gate Vert", owner, true);
      if (!gate) return;
      if (PlaceBuilding(gate, x, y, 1, 1) != 0) UnlinkObject(gate);
    }
  }
}
