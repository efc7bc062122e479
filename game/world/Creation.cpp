// World: making objects by type name, headquarters placement, map objects, the placement object's cancel, and
// the build rules, technologies, ore and kills that making objects meets.
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "game/world/ObjectPools.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMessage.h"

namespace {

// Language texts of making objects, with their English defaults.
constexpr int32_t kTextMegaUnitIntel = 40;
constexpr const char* kEnglishMegaUnitIntel = "Intel detected %s has started building mega unit %s";
constexpr int32_t kTextMegaUnitStarted = 41;
constexpr const char* kEnglishMegaUnitStarted = "%s has started building a mega unit!";
constexpr int32_t kTextMissileIntel = 42;
constexpr const char* kEnglishMissileIntel = "Intel detected %s has started building %s";
constexpr int32_t kTextResearchComplete = 43;
constexpr const char* kEnglishResearchComplete = "%s research complete.";
constexpr int32_t kTextAgentsResearch = 44;
constexpr const char* kEnglishAgentsResearch = "Agents report enemy %s has researched %s.";
constexpr int32_t kTextCancelledUnit = 65;
constexpr const char* kEnglishCancelledUnit = "Cancelled unit %s.";

const char* PlayerName(const Player* player) { return player && player->Name.Text() ? player->Name.Text() : ""; }

// What an object means to a headquarters site.
constexpr uint8_t kScoreNothing = 0;
constexpr uint8_t kScoreResource = 1;
constexpr uint8_t kScoreObstacle = 2;
constexpr uint8_t kScoreHeadquarters = 3;

// A headquarters candidate: a tile of the start area and how good it is.
struct SiteScore {
  float score;
  int32_t tileX;
  int32_t tileY;
};

}  // namespace

void World::Tell(const WorldMessage& message) {
  if (host) host->ShowMessage(message);
}

Unit* World::StartBuilding(const char* name, Player* player, bool checkRequirements) {
  TiXmlElement* element = ObjBase::FindChildWithAttribute(definitions.schemaDocument, "schema", "unit", "Name", name);
  if (!name || !element) return nullptr;
  Unit* unit = new Unit();
  if (!unit) return nullptr;
  if (CreateUnitByName(name, unit) < 0) {
    UnlinkObject(unit);
    return nullptr;
  }
  if ((unit->ClassFlags3 & ClassFlag3::NotPlayerOwned) == 0) unit->Owner = player;
  if (checkRequirements && unit->Owner && production.CheckBuildRequirements(unit, unit->Owner, true) != 0) {
    UnlinkObject(unit);
    return nullptr;
  }
  PrepareNewObject(unit, player);
  if (!unit->HasClassFlags(ClassFlag::Stat)) return unit;
  CompleteTechnology(unit, player);
  return nullptr;
}

void World::PrepareNewObject(Unit* unit, Player* player) {
  if (unit->HasClassFlags(ClassFlag::Gun)) unit->FireTimer = unit->RepeatRate;
  if (player && player->Type > PlayerHuman) unit->Stance = StanceDefend;
  if (!player || player == localPlayer || !localPlayer) return;
  const bool intel = localPlayer->ai.IntelCount > 0;
  if (unit->HasClassFlags(ClassFlag::MegaUnit)) {
    if (intel) {
      Tell(WorldMessage(localPlayer, kTextMegaUnitIntel, kEnglishMegaUnitIntel).Text(PlayerName(player)).Name(unit));
    } else {
      Tell(WorldMessage(localPlayer, kTextMegaUnitStarted, kEnglishMegaUnitStarted).Text(PlayerName(player)));
    }
  } else if (unit->HasClassFlags(ClassFlag::Missile) && intel) {
    Tell(WorldMessage(localPlayer, kTextMissileIntel, kEnglishMissileIntel).Text(PlayerName(player)).Name(unit));
  }
}

void World::CompleteTechnology(Unit* unit, Player* player) {
  production.ApplyTechnologyToOwned(unit);
  production.ApplyTechnology(unit);
  unit->ClassFlags |= ClassFlag::Built;
  // A technology that cannot join the world is no use to anyone; its slot goes back.
  if (AddObject(unit) < 0) {
    EngineLog("StartBuilding: no room in the object list for %s\n", unit->Name.Text() ? unit->Name.Text() : "");
    UnlinkObject(unit);
    return;
  }
  if (unit->Owner) playerObjects.Add(unit);
  if (!player) return;
  ++player->stats.NumTechs;
  if (player == localPlayer) commandMenuDirty = 1;
  Tell(WorldMessage(player, kTextResearchComplete, kEnglishResearchComplete).Name(unit));
  if (localPlayer && player != localPlayer && localPlayer->ai.AgentsCount > 0)
    Tell(WorldMessage(localPlayer, kTextAgentsResearch, kEnglishAgentsResearch).Text(PlayerName(player)).Name(unit));
  if (player == localPlayer && host) host->OnObjectEvent(ObjectEvent::Researched, unit);
}

int32_t World::CreateUnitByName(const char* name, Unit* target) {
  if (!name || !target) return E_INVALIDARG;
  // A type with the Unit flag is copied into the target itself; any other kind of type becomes its first part.
  if (const Unit* type = definitions.FindUnitDef(name)) return definitions.CloneUnitDefinition(target, type, target);
  TiXmlElement* element = ObjBase::FindChildWithAttribute(definitions.schemaDocument, "schema", "unit", "Name", name);
  if (!element) return E_FAIL;
  int32_t result = target->LoadXml(frameContext, element);
  EngineLog("LoadUnit %s\n", target->Name.Text() ? target->Name.Text() : "");
  if (result >= 0) result = definitions.LoadUnit(frameContext, element, target);
  if (result < 0) {
    EngineLog("FAILED to load unit.\n");
    return result;
  }
  target->Element = element;
  target->ClassFlags |= ClassFlag::Transform;
  definitions.CheckUnitEffects(target);
  definitions.LoadUnitClasses(target, frameContext);
  Unit* type = new Unit();
  if (!type) return E_OUTOFMEMORY;
  result = definitions.CloneUnitDefinition(nullptr, target, type);
  if (result < 0 || !definitions.unitTypes.Add(type)) {
    UnlinkObject(type);
    return result < 0 ? result : E_OUTOFMEMORY;
  }
  // The first instance belongs to the type it made, like every later one.
  type->TypeIndex = definitions.unitTypes.Count() - 1;
  target->TypeIndex = type->TypeIndex;
  return 0;
}

int32_t World::PlaceHeadquarters(Player* player, Unit** placed) {
  static const char* const kHeadquarters = "Headquarters";
  if (placed) *placed = nullptr;
  if (!ObjBase::FindChildWithAttribute(definitions.schemaDocument, "schema", "unit", "Name", kHeadquarters))
    return E_FAIL;
  Unit* unit = new Unit();
  if (!unit) return E_FAIL;
  if (CreateUnitByName(kHeadquarters, unit) < 0) {
    UnlinkObject(unit);
    return E_FAIL;
  }
  if ((unit->ClassFlags3 & ClassFlag3::NotPlayerOwned) == 0) unit->Owner = player;
  if (unit->Owner && production.CheckBuildRequirements(unit, unit->Owner, true) != 0) {
    UnlinkObject(unit);
    return E_FAIL;
  }
  PrepareNewObject(unit, player);
  if (unit->HasClassFlags(ClassFlag::Stat)) {
    CompleteTechnology(unit, player);
    return E_FAIL;
  }
  const Rect area = player ? player->StartArea : Rect{0, 0, 0, 0};
  Array<SiteScore> sites;
  const int32_t across = std::max(0, area.right - area.left), down = std::max(0, area.bottom - area.top);
  if (across > 0 && down > 0 && !sites.Resize(across * down, false)) {
    UnlinkObject(unit);
    return E_OUTOFMEMORY;
  }
  // Every object adds weight / d to a tile at distance d, its weight set by what it is and how near it is. The
  // objects are walked in list order for a whole row of tiles at a time, so each tile sums in the same order
  // as one tile at a time would, and the row loop runs over plain arrays.
  const float nearResource = 3.0f * unit->CollisionRad;
  Array<float> objectX, objectY, rowScores;
  Array<uint8_t> objectKinds;
  const int32_t count = objects.Count();
  if (!objectX.Resize(count, false) || !objectY.Resize(count, false) || !objectKinds.Resize(count, false) ||
      !rowScores.Resize(across, false)) {
    UnlinkObject(unit);
    return E_OUTOFMEMORY;
  }
  for (const Unit* object : objects) {
    uint8_t kind = kScoreNothing;
    if (!object) {
    } else if (object->HasClassFlags(ClassFlag::Resource)) {
      kind = kScoreResource;
    } else if (object->Traversable == 0) {
      kind = kScoreObstacle;
    } else if (object->Owner == player && object->Name == kHeadquarters) {
      kind = kScoreHeadquarters;
    }
    if (kind == kScoreNothing) continue;
    objectX.Add(object->Pos.x);
    objectY.Add(object->Pos.y);
    objectKinds.Add(kind);
  }
  float* scores = rowScores.Data();
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const float py = float(y * tileHeight);
    for (int32_t i = 0; i < across; ++i) scores[i] = 0;
    for (int32_t k = 0; k < objectX.Count(); ++k) {
      const float dy = objectY[k] - py, dy2 = dy * dy, ox = objectX[k];
      const float firstX = float(area.left * tileWidth), stepX = float(tileWidth);
      switch (objectKinds[k]) {
        case kScoreResource:
          for (int32_t i = 0; i < across; ++i) {
            const float dx = ox - (firstX + float(i) * stepX);
            const float d = std::sqrt(dx * dx + dy2);
            const float weight = d > nearResource ? 1.0f : -2.0f;
            const float share = weight / (d > 0 ? d : 1.0f);
            scores[i] += d > nearResource || d > 1.0f ? share : -1.0f;
          }
          break;
        case kScoreObstacle:
          for (int32_t i = 0; i < across; ++i) {
            const float dx = ox - (firstX + float(i) * stepX);
            const float d = std::sqrt(dx * dx + dy2);
            // Divided by a safe distance first, so the loop has no branch and vectorises.
            const float share = -3.0f / (d > 1.0f ? d : 1.0f);
            scores[i] += d > 1.0f ? share : 0.0f;
          }
          break;
        default:
          for (int32_t i = 0; i < across; ++i) {
            const float dx = ox - (firstX + float(i) * stepX);
            const float d = std::sqrt(dx * dx + dy2);
            const float share = -10.0f / (d > 1.0f ? d : 1.0f);
            scores[i] += d > 1.0f ? share : 0.0f;
          }
          break;
      }
    }
    for (int32_t i = 0; i < across; ++i) sites.Add(SiteScore{scores[i], area.left + i, y});
  }
  // Equal scores keep the tiles' row order, so one map always gives one headquarters site.
  std::sort(sites.begin(), sites.end(), [](const SiteScore& a, const SiteScore& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.tileY != b.tileY) return a.tileY < b.tileY;
    return a.tileX < b.tileX;
  });
  for (const SiteScore& site : sites) {
    const int32_t result = placement.PlaceBuilding(unit, site.tileX, site.tileY, 1, 1);
    if (result < 0) {
      UnlinkObject(unit);
      return result;
    }
    if (result == 0) {
      if (placed) *placed = unit;
      return 0;
    }
  }
  UnlinkObject(unit);
  return 1;
}

void World::CancelUnit(bool announce) {
  Unit* object = placementObject;
  if (!object) return;
  // The object was charged (credits, research points and the spending statistic) when it was started.
  if (!rules.EditMode && object->Owner) Production::Refund(object->Owner, object);
  if (announce) Tell(WorldMessage(nullptr, kTextCancelledUnit, kEnglishCancelledUnit).Name(object));
  placementObject = nullptr;
  UnlinkObject(object);
}

int32_t World::CreateMapObject(const char* name, int32_t tileX, int32_t tileY, int32_t jitter, Unit** out) {
  if (out) *out = nullptr;
  Unit* object = new Unit();
  if (!object) return E_OUTOFMEMORY;
  const int32_t created = CreateUnitByName(name, object);
  if (created < 0) {
    UnlinkObject(object);
    return created;
  }
  const int32_t result = placement.PlaceBuilding(object, tileX, tileY, 1, 1);
  // A refused site leaves the object outside the world, where nothing would ever free it.
  if (result != 0) {
    UnlinkObject(object);
    return result;
  }
  if (jitter != 0) {
    const float reach = float(jitter);
    object->Pos.x += -reach + random.Fraction() * 2.0f * reach;
    object->Pos.y += -reach + random.Fraction() * 2.0f * reach;
    object->Pos.x = std::min(std::max(object->Pos.x, 0.0f), worldWidth);
    object->Pos.y = std::min(std::max(object->Pos.y, 0.0f), worldHeight);
  }
  if (out) *out = object;
  return 0;
}
