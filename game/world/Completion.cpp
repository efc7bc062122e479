// World: construction of unbuilt objects, their completion with the owner's counts and veterans, wall shapes from
// the neighbour table, and a factory's exit point.
#include <algorithm>

#include "engine/core/MathHelpers.h"
#include "engine/core/Result.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMessage.h"

namespace {

constexpr int32_t kTextVeteran = 21;
constexpr const char* kEnglishVeteran = "You created a level %d %s.";
constexpr int32_t kTextBuilt = 22;
constexpr const char* kEnglishBuilt = "%s built.";

// A veteran starts with the kills of level 5.
constexpr int16_t kVeteranKills = 11;
constexpr int32_t kVeteranLevel = 5;
constexpr int32_t kVictoryMegaProject = 5;

// Neighbour slots of the 3 x 3 table: (1 - dy) x 3 + (1 - dx).
constexpr int32_t kSlotSouth = 1;
constexpr int32_t kSlotEast = 3;
constexpr int32_t kSlotWest = 5;
constexpr int32_t kSlotNorth = 7;

int32_t NeighbourSlot(int32_t dx, int32_t dy) { return (1 - dy) * 3 + (1 - dx); }

// Whether every member of the group carries one of the flags.
bool AllMembersHaveAnyOf(const AIGroup* group, uint32_t flags) {
  for (const Unit* member : group->Members) {
    if (member && (member->ClassFlags & flags) == 0) return false;
  }
  return true;
}

// A built piece that takes part in wall shapes, by its tile, in list order.
struct PieceAtTile {
  int32_t tile;
  int32_t order;
  Unit* piece;
};

}  // namespace

void World::UpdateConstruction(Unit* object, float step) {
  if (!object || object->HasClassFlags(ClassFlag::Built)) return;
  Player* owner = object->Owner;
  // A player's walls are built one at a time.
  if (object->HasClassFlags(ClassFlag::Wall) && owner) {
    if (owner->ai.WallUnderConstruction && owner->ai.WallUnderConstruction != object) return;
    owner->ai.WallUnderConstruction = object;
  }
  if (object->HasClassFlags(ClassFlag::MegaUnit) && production.CheckPrecedences(owner, object) != 0) return;
  if (object->ProductionTime == 0 && object->HasClassFlags(ClassFlag::MegaUnit) && owner && owner != localPlayer &&
      !(localPlayer && owner == localPlayer->Ally) && !rules.EditMode && host)
    host->OnObjectEvent(ObjectEvent::MegaUnitStarted, object);
  const float rate = production.AcceleratedBuildRate(object, object, step, true);
  object->ProductionTime += rate * step;
  // A BuildTime of 0 has nothing to wait for; its health is full at once.
  if (object->BuildTime > 0) {
    object->Health += rate * step / object->BuildTime * object->MaxHealth;
  } else {
    object->Health = object->MaxHealth;
  }
  object->Health = std::min(std::max(object->Health, 0.0f), object->MaxHealth);
  if (rules.InstantBuild) {
    object->ProductionTime = object->BuildTime;
    object->Health = object->MaxHealth;
  }
  if (object->ProductionTime < object->BuildTime) return;
  if (owner) owner->ai.WallUnderConstruction = nullptr;
  CompleteUnit(object);
}

int32_t World::CompleteUnit(Unit* object) {
  if (!object) return E_POINTER;
  EnterGroupState(object, StateIdle, frameContext);
  object->ClassFlags |= ClassFlag::Built;
  object->ProductionTime = 0;
  if (object->HasClassFlags(ClassFlag::Connectable)) ReconnectWalls();
  const bool flies = object->HasClassFlags(ClassFlag::Airborne) && !object->HasClassFlags(ClassFlag::Missile);
  Player* owner = object->Owner;
  // The effects layer starts the trail of a type that names one (when its particle setting shows trails). The
  // object is its trail's source: an emitter without one stays at the point it was made and emits there for good.
  const auto startContrail = [&]() {
    if (host) host->SpawnEffect(EffectContrail, object, object, nullptr);
  };
  if (!owner) {
    if (flies) object->Altitude = 1;
    startContrail();
    return E_FAIL;
  }
  owner->counts.PowerOutput += object->PowerReserve;
  ++owner->counts.NumUnits;
  const bool gun = object->HasClassFlags(ClassFlag::Gun);
  if (gun || object->HasClassFlags(ClassFlag::Mobile)) ++owner->counts.Population;
  if (gun && !object->HasClassFlags(ClassFlag::MegaUnit) && random.Rand() % 500 < owner->stats.NumTechs) {
    while (object->Kills < kVeteranKills) {
      const int16_t before = object->Kills;
      AddKill(object, 0);
      // Kills that did not count would never reach a veteran's total.
      if (object->Kills <= before) object->Kills = int16_t(before + 1);
    }
    if (owner == localPlayer) {
      Tell(WorldMessage(owner, kTextVeteran, kEnglishVeteran).Number(kVeteranLevel).Name(object));
      if (host) host->OnObjectEvent(ObjectEvent::Promoted, object);
    }
  }
  if (object->HasClassFlags(ClassFlag::Building)) {
    ++owner->stats.BuildingsCreated;
    if (host) host->OnObjectEvent(ObjectEvent::Completed, object);
    if (owner == localPlayer) commandMenuDirty = 1;
    if (object->HasClassFlags2(ClassFlag2::Extractor) || object->CoolingPerSecond > 0)
      production.ApplyCoolingTowers(owner);
  } else if (object->HasClassFlags(ClassFlag::Wall)) {
    if (host) host->OnObjectEvent(ObjectEvent::Completed, object);
  } else {
    ++owner->stats.NumCreated;
    object->Health = object->MaxHealth;
    if (host) host->OnObjectEvent(ObjectEvent::Completed, object);
  }
  if (flies) object->Altitude = 1;
  startContrail();
  if (object->HasClassFlags(ClassFlag::Static) && !object->HasClassFlags(ClassFlag::Wall))
    --owner->ai.UnderConstruction;
  if (object->HasClassFlags2(ClassFlag2::PlaceRequirements)) placement.ClaimPlaceRequirement(object);
  if (object->HasClassFlags(ClassFlag::MegaUnit)) {
    if (rules.VictoryType == kVictoryMegaProject) SetOtherPlayersDefeated(owner, DefeatedMegaUnitBuilt);
    ++owner->stats.MegaUnitsBuilt;
  }
  if (object->HasClassFlags(ClassFlag::Missile)) ++owner->stats.MissilesBuilt;
  production.ApplyTechnology(object);
  if (owner != localPlayer) return 1;
  if (owner->Selection.Members.Count() > 0) commandMenuDirty = 1;
  if (!object->HasClassFlags(ClassFlag::Wall)) {
    WorldMessage built(owner, kTextBuilt, kEnglishBuilt);
    built.Name(object);
    // A detail the player may turn off.
    built.verbose = true;
    Tell(built);
  }
  if (rules.AutoCreateGroups && gun && object->HasClassFlags(ClassFlag::Mobile) && owner->Groups.Count() > 2) {
    int32_t groupIndex = -1;
    uint32_t groupFlags = 0;
    if (object->HasClassFlags(ClassFlag::Airborne)) {
      groupIndex = 1;
      groupFlags = ClassFlag::Airborne;
    } else if (object->HasClassFlags(ClassFlag::Ground)) {
      groupIndex = 0;
      groupFlags = ClassFlag::Ground;
    } else if (object->ClassFlags & (ClassFlag::Surface | ClassFlag::Sub)) {
      groupIndex = 2;
      groupFlags = ClassFlag::Surface | ClassFlag::Sub;
    }
    AIGroup* group = groupIndex >= 0 ? owner->Groups[groupIndex] : nullptr;
    if (group && AllMembersHaveAnyOf(group, groupFlags) && group->Members.Find(object) < 0) group->Members.Add(object);
  }
  return 0;
}

int32_t World::FindAdjacentObjects(Unit* table[9], int32_t tileX, int32_t tileY, uint32_t mask) const {
  int32_t filled = 0;
  for (Unit* object : objects) {
    if (!object || (object->ClassFlags & mask) != mask || object->HasClassFlags(ClassFlag::Dead)) continue;
    int32_t column = 0, row = 0;
    if (!CenterTile(object, column, row)) continue;
    const int32_t dx = column - tileX, dy = row - tileY;
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0)) continue;
    const int32_t slot = NeighbourSlot(dx, dy);
    if (table[slot]) continue;
    table[slot] = object;
    ++filled;
  }
  return filled;
}

void World::ReconnectWalls() {
  // The pieces are indexed once by tile (first in list order first), so each shape needs four look-ups instead
  // of a scan of the whole list; the neighbours found are those FindAdjacentObjects finds.
  const uint32_t mask = ClassFlag::Unit | ClassFlag::Built | ClassFlag::Connectable;
  Array<PieceAtTile> pieces;
  pieces.SetGrowBy(256);
  for (int32_t i = 0; i < objects.Count(); ++i) {
    Unit* object = objects[i];
    if (!object || (object->ClassFlags & mask) != mask || object->HasClassFlags(ClassFlag::Dead)) continue;
    int32_t column = 0, row = 0;
    if (!CenterTile(object, column, row) || column < -1 || row < -1 || column > mapWidth || row > mapHeight) continue;
    pieces.Add(PieceAtTile{(row + 1) * (mapWidth + 2) + column + 1, i, object});
  }
  std::sort(pieces.begin(), pieces.end(), [](const PieceAtTile& a, const PieceAtTile& b) {
    return a.tile != b.tile ? a.tile < b.tile : a.order < b.order;
  });
  const auto pieceAt = [&](int32_t column, int32_t row) -> Unit* {
    if (column < -1 || row < -1 || column > mapWidth || row > mapHeight) return nullptr;
    const int32_t tile = (row + 1) * (mapWidth + 2) + column + 1;
    const PieceAtTile* found = std::lower_bound(pieces.begin(), pieces.end(), tile,
                                                [](const PieceAtTile& entry, int32_t key) { return entry.tile < key; });
    return found != pieces.end() && found->tile == tile ? found->piece : nullptr;
  };
  for (Unit* piece : playerObjects) {
    if (!piece || !piece->HasClassFlags(ClassFlag::Connectable | ClassFlag::Built) ||
        piece->HasClassFlags(ClassFlag::Dead))
      continue;
    int32_t column = 0, row = 0;
    if (!CenterTile(piece, column, row)) continue;
    Unit* table[9] = {};
    table[kSlotEast] = pieceAt(column + 1, row);
    table[kSlotWest] = pieceAt(column - 1, row);
    table[kSlotSouth] = pieceAt(column, row + 1);
    table[kSlotNorth] = pieceAt(column, row - 1);
    ShapeWallPiece(piece, table[kSlotEast], table[kSlotWest], table[kSlotSouth], table[kSlotNorth]);
  }
}

void World::ShapeWallPiece(Unit* piece, bool east, bool west, bool south, bool north) {
  int32_t state = StateCorner;
  if (east && west && !south && !north) {
    state = StateSpan;
    piece->Rot = 0;
  } else if (south && north && !east && !west) {
    state = StateSpan;
    piece->Rot = 90;
  } else {
    // The last pair the piece has sets its rotation.
    if (south && west) piece->Rot = 0;
    if (west && north) piece->Rot = 90;
    if (north && east) piece->Rot = 180;
    if (east && south) piece->Rot = 270;
  }
  EnterGroupState(piece, state, frameContext);
}

void World::ReconnectWallsAround(const Unit* fallen) {
  int32_t column = 0, row = 0;
  if (!fallen || !CenterTile(fallen, column, row)) return;
  // Only the pieces beside the fallen one lose a neighbour, and each one's shape depends on its four direct
  // neighbours alone, so the pieces within two tiles decide everything that changes.
  constexpr int32_t kReach = 2;
  constexpr int32_t kSide = 2 * kReach + 1;
  const uint32_t mask = ClassFlag::Unit | ClassFlag::Built | ClassFlag::Connectable;
  bool occupied[kSide][kSide] = {};
  // Pieces seldom stack; more than this many beside one tile are left as they are.
  Unit* beside[16] = {};
  int32_t besideCount = 0;
  for (Unit* object : objects) {
    if (!object || (object->ClassFlags & mask) != mask || object->HasClassFlags(ClassFlag::Dead)) continue;
    int32_t x = 0, y = 0;
    if (!CenterTile(object, x, y)) continue;
    const int32_t dx = x - column, dy = y - row;
    if (dx < -kReach || dx > kReach || dy < -kReach || dy > kReach) continue;
    occupied[dy + kReach][dx + kReach] = true;
    // The pieces to re-shape are the owned ones on the four tiles beside the fallen piece.
    if (object->Owner && (dx == 0) != (dy == 0) && (dx == 1 || dx == -1 || dy == 1 || dy == -1) &&
        besideCount < int32_t(sizeof beside / sizeof beside[0]))
      beside[besideCount++] = object;
  }
  for (int32_t i = 0; i < besideCount; ++i) {
    Unit* piece = beside[i];
    int32_t x = 0, y = 0;
    CenterTile(piece, x, y);
    const int32_t gx = x - column + kReach, gy = y - row + kReach;
    ShapeWallPiece(piece, occupied[gy][gx + 1], occupied[gy][gx - 1], occupied[gy + 1][gx], occupied[gy - 1][gx]);
  }
}

void World::FindFactoryExitPoint(Unit* factory) {
  if (!factory) return;
  InitTrigTables();
  float radius = float((factory->Width / 2 + 2) * tileWidth);
  for (int32_t ring = 0; ring < 3; ++ring, radius += float(tileWidth)) {
    for (int32_t angle = 0; angle < 360; angle += 5) {
      Vector2D offset(radius, 0);
      RotateVector(offset, float(angle));
      factory->BuildRally = Vector2D(factory->Pos.x + offset.x, factory->Pos.y + offset.y);
      const int32_t tileX = int32_t(factory->BuildRally.x + float(tileWidth / 2)) / tileWidth;
      const int32_t tileY = int32_t(factory->BuildRally.y + float(tileHeight / 2)) / tileHeight;
      if (factory->BuildRally.x + float(tileWidth / 2) < 0 || factory->BuildRally.y + float(tileHeight / 2) < 0)
        continue;
      if (tileX < 0 || tileY < 0 || tileX >= mapWidth || tileY >= mapHeight) continue;
      if (pathGrid.InGrid(tileX, tileY) &&
          (pathGrid.TileCells[pathGrid.TileIndex(tileX, tileY)].flags & TileFlag::GroundOccupied))
        continue;
      factory->BuildRally = Vector2D(float(tileX * tileWidth), float(tileY * tileHeight));
      return;
    }
  }
  factory->BuildRally = factory->Pos;
}
