// The world's per-game reset, its object list with the per-frame pass and the removal of objects, the map's size,
// the advance of the objects' animations, the players' recount and relinking, and the world digest.
#include "game/world/World.h"

#include <tinyxml.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "game/world/Ani.h"
#include "game/world/AniInst.h"
#include "game/world/FrameContext.h"
#include "game/world/PathRequest.h"
#include "game/world/SortOrders.h"
#include "game/world/TileMaths.h"
#include "game/world/TransportJob.h"
#include "game/world/WorldHost.h"

namespace {

// Coordinates and radii beyond this are treated as off the map or held to it, so no integer sum of the two can
// overflow.
constexpr float kLargestCoordinate = 1.0e9f;

// Add 0.5 and truncate: the rounding of positions to pixels.
int32_t RoundPixel(float value) { return static_cast<int32_t>(value + 0.5f); }

// A float truncated to an integer, held within the int32 range (a value that is not a number gives 0).
int32_t TruncateHeld(float value) {
  if (!(value > -2.0e9f)) return value < 0 ? INT32_MIN : 0;
  if (value >= 2.0e9f) return INT32_MAX;
  return static_cast<int32_t>(value);
}

bool OnMapCoordinate(float value) { return value > -kLargestCoordinate && value < kLargestCoordinate; }

// Removes the first occurrence, the last item moving into its slot.
template <typename T>
bool RemoveFirstUnordered(Array<T>& list, const T& item) {
  int32_t found = list.Find(item);
  if (found < 0) return false;
  list.RemoveAt(found);
  return true;
}

// A sorted set of the objects being destroyed, asked for each entry of the object list and the derived lists.
class DoomedSet {
 public:
  explicit DoomedSet(Array<Obj*>& sorted) : items(sorted) {}
  bool Holds(const Obj* object) const {
    if (!object) return false;
    int32_t low = 0;
    int32_t high = items.Count() - 1;
    while (low <= high) {
      const int32_t middle = low + (high - low) / 2;
      const Obj* probe = items[middle];
      if (probe == object) return true;
      if (std::less<const Obj*>()(probe, object)) {
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    return false;
  }

 private:
  Array<Obj*>& items;
};

// Appends the object's parts, depth first, and then the object, so parts are unlinked and destroyed first.
void CollectTree(Obj* object, Array<Obj*>& out) {
  for (Obj* part : object->Children) {
    if (part) CollectTree(part, out);
  }
  out.Add(object);
}

Unit* AsUnit(Obj* object) {
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<Unit*>(object) : nullptr;
}

// 64-bit FNV-1a.
class Fnv1a {
 public:
  void Bytes(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
      hash ^= bytes[i];
      hash *= 0x100000001B3ull;
    }
  }
  // Numbers go in little-endian whatever the machine.
  void Word(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Bytes(bytes, sizeof(bytes));
  }
  void Int(int32_t value) { Word(static_cast<uint32_t>(value)); }
  void Float(float value) { Word(std::bit_cast<uint32_t>(value)); }
  void Text(const String& text) {
    Int(text.length);
    if (text.length > 0) Bytes(text.Text(), static_cast<size_t>(text.length));
  }
  uint64_t Value() const { return hash; }

 private:
  uint64_t hash = 0xCBF29CE484222325ull;
};

// The identity a reference has in the digest: a unit's serial number, 0 for none or a plain part.
uint32_t DigestId(const Obj* object) {
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<const Unit*>(object)->UnitId : 0;
}

// The headings of the Barrel parts of a part tree, in tree order.
void DigestBarrels(Fnv1a& digest, const Obj* part) {
  for (const Obj* child : part->Children) {
    if (!child) continue;
    if (child->HasClassFlags(ClassFlag::Barrel)) digest.Float(child->Rot);
    DigestBarrels(digest, child);
  }
}

// Advances the instances of a part tree; the parts are the object's own, so the tree is walked once.
// The type number of an animation instance; the flag test comes first, so most parts cost no virtual call.
constexpr int32_t kAniInstTypeId = 42;

// Whether the instance's frame can still move on. A picture of one frame that loops for ever never shows another
// frame, however its position runs, so it counts as standing still (trees, rocks and ore fields are such).
bool CanAdvance(const AniInst& instance) {
  if (!instance.Ani || !instance.Playing || !(instance.FPS > 0)) return false;
  const int32_t loopFor = instance.Ani->LoopFor;
  if (loopFor == 0) return instance.Ani->NumFrames > 1;
  return instance.Plays < loopFor;
}

// Sets the playing byte of the animations of the part's default and idle groups, recursively.
void SetPartAnimationsRunning(Obj* part, bool running) {
  for (Obj* child : part->Children) {
    if (!child || child->StateGroup > 1) continue;
    SetPartAnimationsRunning(child, running);
    if (!child->HasClassFlags(ClassFlag::Animation) || child->GetTypeId() != kAniInstTypeId) continue;
    auto* animation = static_cast<AniInst*>(child);
    if (animation->FPS != 0) animation->Playing = running ? 1 : 0;
  }
}

// True when an instance of the tree can still move on after this step.
bool AdvancePartTree(Obj* part, float step) {
  bool moving = false;
  for (Obj* child : part->Children) {
    if (!child) continue;
    if (child->HasClassFlags(ClassFlag::Animation) && child->GetTypeId() == kAniInstTypeId) {
      auto* instance = static_cast<AniInst*>(child);
      if (CanAdvance(*instance)) {
        instance->Advance(step);
        moving = moving || CanAdvance(*instance);
      }
    }
    if (AdvancePartTree(child, step)) moving = true;
  }
  return moving;
}

}  // namespace

World::World() {
  pools.ids = &ids;
  if (!CurrentObjectPools()) SetCurrentObjectPools(&pools);
  objects.SetGrowBy(128);
  playerObjects.SetGrowBy(64);
  projectiles.SetGrowBy(32);
  obstacles.SetGrowBy(32);
  debrisObjects.SetGrowBy(32);
  gates.SetGrowBy(16);
  statsSampleTimes.SetGrowBy(32);
  doomed.SetGrowBy(64);
}

World::~World() {
  // The layers above may already be going; nothing is reported to them any more.
  host = nullptr;
  ResetWorld();
  definitions.Release();
  if (CurrentObjectPools() == &pools) SetCurrentObjectPools(nullptr);
}

void World::ResetWorld() {
  DeleteAllObjects();
  for (TransportJob* job : transportJobs) delete job;
  transportJobs.Clear();
  paths.Clear();
  DeletePlayers();
  placementObject = nullptr;
  objectsDeleted = 0;
  commandMenuDirty = 0;
  buildingLossAnnounced = 0;
  // The timers and counters of the passes start again, as in a world just made.
  regenTimer = 0;
  crowdCellIndex = 0;
  objectUpdateCount = 0;
  // The next world's clock and step count start from nothing.
  gameTime = 0;
  passFrames = 0;
  placement.Reset();
  production.Reset();
  buildSites.siteSearchRadius = 0;
  // The first visibility pass of the next world is player 0's and runs at once.
  visibility.Reset();
  // No object of the last game is left, so the next game's ids start where a fresh world's do.
  ids = ObjectIds{};
}

void World::NewGame(uint32_t seed) {
  ResetWorld();
  random.Seed(seed);
}

int32_t World::ResetPools(int32_t memoryPoolSize, const ObjectPoolSizes& mapShare) {
  // The players' groups lie in the "Part" pool, so they go with it.
  ResetWorld();
  // Pools of the same size keep the unit types and animations, the title's idle frames among them: only the
  // world's own objects went. A new size drops every slot, so the loading screen loads the types again.
  if (pools.SizedFor(memoryPoolSize, mapShare)) return S_OK;
  definitions.Release();
  return pools.Size(memoryPoolSize, mapShare);
}

void World::AdvanceAnimations(float step) {
  if (!(step > 0)) return;
  for (Unit* object : objects) {
    // A disabled object's animations stand still, on screen or off; trees, rocks and ore whose pictures never
    // move are passed over until something starts one of their animations.
    if (!object || object->DisabledTime > 0 || object->AnimationsAsleep) continue;
    if (!AdvancePartTree(object, step)) object->AnimationsAsleep = 1;
  }
}

void World::SetAnimationsRunning(Obj* object, bool running) {
  if (!object) return;
  SetPartAnimationsRunning(object, running);
  // A started animation wakes its unit, so the next step advances it again.
  if (running && object->HasClassFlags(ClassFlag::Unit)) static_cast<Unit*>(object)->AnimationsAsleep = 0;
}

// Object list.

int32_t World::AddObject(Unit* object) {
  if (!object) return E_POINTER;
  ClampToMap(object->Pos);
  if (!objects.Add(object)) return E_OUTOFMEMORY;
  if (object->HasClassFlags2(ClassFlag2::Tree)) {
    // A batch of placements sorts once at its end.
    if (placement.placementBatchDepth > 0) {
      placement.placementBatchHasTrees = 1;
    } else {
      SortObjectList();
    }
    objectListChanged = 1;
  }
  return S_OK;
}

bool World::CenterTile(const Unit* object, int32_t& tileX, int32_t& tileY) const {
  if (!OnMapCoordinate(object->Pos.x) || !OnMapCoordinate(object->Pos.y) || tileWidth <= 0 || tileHeight <= 0) {
    return false;
  }
  tileX = (RoundPixel(object->Pos.x) + tileWidth / 2) / tileWidth;
  tileY = (RoundPixel(object->Pos.y) + tileHeight / 2) / tileHeight;
  if (object->Width % 2 == 0) --tileX;
  if (object->Height % 2 == 0) --tileY;
  return true;
}

void World::UpdateObjectList() {
  objectsDeleted = 0;
  playerObjects.Clear();
  obstacles.Clear();
  projectiles.Clear();
  debrisObjects.Clear();
  const bool haveCells = spatial.CellsMatchMap();

  const bool rebuild = objectListChanged != 0;
  spatial.BeginRefill(rebuild);

  doomed.Clear();
  for (int32_t index = 0; index < objects.Count(); ++index) {
    Unit* object = objects[index];
    if (object->HasClassFlags2(ClassFlag2::Remove)) {
      // The last object moves into this slot and is examined next.
      objects.RemoveAt(index);
      if (!rebuild && object->HasClassFlags2(ClassFlag2::Tree)) spatial.RemoveTreeFromCells(object);
      CollectTree(object, doomed);
      ++objectsDeleted;
      continue;
    }
    if (!rebuild && object->HasClassFlags2(ClassFlag2::Tree)) {
      ++spatial.treesKept;
      continue;
    }
    // The scavengers' search walks these alone, whatever the trees and the rest of the list do.
    if (object->Debris != 0 && !object->HasClassFlags2(ClassFlag2::Tree)) debrisObjects.Add(object);
    if (!object->HasClassFlags(ClassFlag::Stat)) {
      int32_t tileX = 0;
      int32_t tileY = 0;
      bool onMap =
          CenterTile(object, tileX, tileY) && tileX >= 0 && tileX < mapWidth && tileY >= 0 && tileY < mapHeight;
      if (!onMap) {
        // An object whose centre tile is off the map is pulled to the nearest place with its centre tile on
        // it; an even footprint needs half a tile more room at the low edges than the clamp gives.
        ClampToMap(object->Pos);
        if (object->Width % 2 == 0) object->Pos.x = std::min(std::max(object->Pos.x, tileWidth / 2.0f), worldWidth);
        if (object->Height % 2 == 0) {
          object->Pos.y = std::min(std::max(object->Pos.y, tileHeight / 2.0f), worldHeight);
        }
        onMap = CenterTile(object, tileX, tileY) && tileX >= 0 && tileX < mapWidth && tileY >= 0 && tileY < mapHeight;
      }
      if (onMap && haveCells) spatial.InsertIntoCells(object);
    }
    if (object->Owner) {
      if (object->HasClassFlags(ClassFlag::Ammo)) {
        projectiles.Add(object);
      } else {
        playerObjects.Add(object);
      }
    } else if (object->Occupy != 0 && object->MaxHealth == 0) {
      obstacles.Add(object);
    }
  }

  spatial.EndRefill(rebuild);
  if (rebuild) objectListChanged = 0;

  if (doomed.Count() > 0) UnlinkAndDestroy(doomed, false);

  if (commandMenuDirty) {
    commandMenuDirty = 0;
    if (host) host->RebuildCommandMenu();
  }
}

int32_t World::UnlinkObject(Obj* object) {
  if (!object) return 1;
  doomedSingle.Clear();
  CollectTree(object, doomedSingle);
  UnlinkAndDestroy(doomedSingle, true);
  return 0;
}

void World::UnlinkAndDestroy(Array<Obj*>& batch, bool fromDerivedLists) {
  // The steps that concern each object alone, parts before their object.
  for (Obj* object : batch) {
    if (host) host->ObjectDestroyed(object);
    Unit* unit = AsUnit(object);
    if (!unit) continue;
    if (unit->HasClassFlags(ClassFlag::Gate)) {
      for (int32_t i = 0; i < gates.Count(); ++i) {
        if (gates[i] == unit) gates.RemoveAt(i);
      }
    }
    if (unit->HasClassFlags2(ClassFlag2::OnScreen)) RemoveFirstUnordered(drawList, unit);
    // References by handle (targets, links, orders' targets, the players' and groups' objects) read as none
    // once the object is destroyed; what remains is membership, which has to end here.
    if (unit->HasClassFlags(ClassFlag::Ammo)) continue;
    RemoveFromSelections(unit);
    RemoveFromTransports(unit);
    production.RemoveInfiniteBuilds(unit);
    paths.RemovePathRequests(unit, 1);
    if (placementObject == unit) placementObject = nullptr;
  }

  // One scan of the object list for any of them, however many go this frame.
  sortedDoomed.Copy(batch);
  std::sort(sortedDoomed.begin(), sortedDoomed.end(), std::less<Obj*>());
  const DoomedSet set(sortedDoomed);
  for (int32_t index = 0; index < objects.Count(); ++index) {
    Unit* other = objects[index];
    if (set.Holds(other)) {
      // Whoever destroys an object that is still listed would leave the list pointing at a free slot.
      EngineLog("World: object %u was destroyed while still in the object list\n", other->UnitId);
      objects.RemoveAt(index);
    }
  }
  // Objects destroyed outside the pass may have been appended to a derived list by their maker.
  for (Array<Unit*>* list : {&playerObjects, &projectiles, &obstacles, &debrisObjects}) {
    if (!fromDerivedLists) break;
    for (int32_t i = 0; i < list->Count(); ++i) {
      if (set.Holds((*list)[i])) list->RemoveRange(i--, 1);
    }
  }

  for (Obj* object : batch) delete object;
  batch.Clear();
  sortedDoomed.Clear();
}

int32_t World::DeleteAllObjects() {
  // Last object first, each with its parts before it.
  doomed.Clear();
  for (int32_t i = objects.Count() - 1; i >= 0; --i) CollectTree(objects[i], doomed);
  objects.Clear();
  if (doomed.Count() > 0) UnlinkAndDestroy(doomed, false);
  gates.Clear();
  playerObjects.Clear();
  obstacles.Clear();
  projectiles.Clear();
  debrisObjects.Clear();
  drawList.Clear();
  // The cells would otherwise point at free slots until the next world is built.
  spatial.Clear();
  objectListChanged = 1;
  firstTreeIndex = 0;
  lastTreeIndex = 0;
  return S_OK;
}

void World::RemoveFromSelections(Unit* object) {
  if (!object) return;
  object->ClassFlags3 &= ~ClassFlag3::Grouped;
  for (Player* player : players) {
    if (RemoveFirstUnordered(player->Selection.Members, object) && player == localPlayer) commandMenuDirty = 1;
  }
  if (Player* owner = object->Owner) {
    for (AIGroup* group : owner->Groups) RemoveFirstUnordered(group->Members, object);
  }
}

void World::RemoveFromTransports(Unit* object) {
  for (int32_t i = 0; i < transportJobs.Count(); ++i) {
    TransportJob* job = transportJobs[i];
    job->transports.Remove(object);
    job->units.Remove(object);
    if (job->transports.Count() == 0 || job->units.Count() == 0) {
      delete job;
      transportJobs.RemoveAt(i);
    }
  }
}

Unit* World::FindUnit(uint32_t objectId) const {
  Obj* object = FindLiveObject(objectId);
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<Unit*>(object) : nullptr;
}

Unit* World::FindObjectById(uint32_t id) const {
  for (Unit* object : playerObjects) {
    if (object->UnitId == id) return object;
  }
  return nullptr;
}

int32_t World::SortObjectList() {
  SortArray(objects, CompareObjectDrawOrder);
  firstTreeIndex = 0;
  lastTreeIndex = 0;
  bool found = false;
  for (int32_t i = 0; i < objects.Count(); ++i) {
    if (!objects[i]->HasClassFlags2(ClassFlag2::Tree)) continue;
    if (!found) firstTreeIndex = i;
    found = true;
    lastTreeIndex = i;
  }
  return objects.Count();
}

// The map.

bool World::SetMapSize(int32_t newMapWidth, int32_t newMapHeight, int32_t newTileWidth, int32_t newTileHeight) {
  mapWidth = std::max(newMapWidth, 0);
  mapHeight = std::max(newMapHeight, 0);
  tileWidth = newTileWidth > 0 ? newTileWidth : 48;
  tileHeight = newTileHeight > 0 ? newTileHeight : 48;
  worldWidth = static_cast<float>((mapWidth - 1) * tileWidth - 1);
  worldHeight = static_cast<float>((mapHeight - 1) * tileHeight - 1);
  if (worldWidth < 0) worldWidth = 0;
  if (worldHeight < 0) worldHeight = 0;
  objectListChanged = 1;
  return spatial.MakeCells();
}

void World::ClampToMap(Vector2D& point) const {
  if (!(point.x >= 0)) point.x = 0;
  if (point.x > worldWidth) point.x = worldWidth;
  if (!(point.y >= 0)) point.y = 0;
  if (point.y > worldHeight) point.y = worldHeight;
}

uint8_t World::AreAllied(const Unit* a, const Unit* b) {
  if (!a || !b || !a->Owner || !b->Owner) return 0;
  return a->Owner == b->Owner || a->Owner->Ally == b->Owner ? 1 : 0;
}

// Players.

int32_t World::UpdatePlayerStats(float step, float gameTime) {
  for (Player* player : players) {
    PlayerCounts& counts = player->counts;
    counts.PowerUsage = 0;
    counts.PowerOutput = 0;
    counts.NumUnits = 0;
    counts.Population = 0;
    counts.Scavengers = 0;
    counts.Offensive = 0;
    counts.Defensive = 0;
    counts.Buildings = 0;
    counts.Queued = 0;
    counts.AirUnits = 0;
    counts.GroundUnits = 0;
    counts.SurfaceUnits = 0;
    counts.SubUnits = 0;
    counts.MegaUnits = 0;
    if (counts.Credits < 0) counts.Credits = 0;
    player->stats.NumTechs = 0;
    player->ai.BuildFirstCount = 0;
    player->ai.UnderConstruction = 0;
    player->ai.OffensiveStrength = 0;
    player->ai.DefensiveStrength = 0;
    player->PowerStorageTotal = 0;
    player->MetalStorageTotal = 0;
  }

  const bool powerByHealth = rules.PowerOutputBasedOnHealth != 0;
  for (const Unit* object : playerObjects) {
    Player* owner = object->Owner;
    if (!owner || object->HasClassFlags(ClassFlag::Dead) || object->HasClassFlags(ClassFlag::Wall)) continue;
    PlayerCounts& counts = owner->counts;
    if (object->HasClassFlags(ClassFlag::Stat)) {
      ++owner->stats.NumTechs;
      continue;
    }
    const bool gun = object->HasClassFlags(ClassFlag::Gun);
    const bool mobile = object->HasClassFlags(ClassFlag::Mobile);
    ++counts.NumUnits;
    if (gun || mobile) ++counts.Population;
    if (object->HasClassFlags2(ClassFlag2::BuildFirst)) ++owner->ai.BuildFirstCount;
    if (!object->HasClassFlags(ClassFlag::Built)) {
      ++owner->ai.UnderConstruction;
      counts.PowerUsage += object->PowerUsage;
      continue;
    }
    if (gun && mobile) {
      // The first domain the unit has decides, so an aircraft that can also land counts as airborne only.
      if (object->HasClassFlags(ClassFlag::Airborne)) {
        ++counts.AirUnits;
      } else if (object->HasClassFlags(ClassFlag::Ground)) {
        ++counts.GroundUnits;
      } else if (object->HasClassFlags(ClassFlag::Surface)) {
        ++counts.SurfaceUnits;
      } else if (object->HasClassFlags(ClassFlag::Sub)) {
        ++counts.SubUnits;
      }
      ++counts.Offensive;
      owner->ai.OffensiveStrength = TruncateHeld(static_cast<float>(owner->ai.OffensiveStrength) + object->Health);
    }
    if (gun && object->HasClassFlags(ClassFlag::Static)) {
      ++counts.Defensive;
      owner->ai.DefensiveStrength = TruncateHeld(static_cast<float>(owner->ai.DefensiveStrength) + object->Health);
    }
    if (object->HasClassFlags(ClassFlag::Scavenge)) ++counts.Scavengers;
    if (object->HasClassFlags(ClassFlag::Building)) ++counts.Buildings;
    if (object->HasClassFlags(ClassFlag::MegaUnit)) ++counts.MegaUnits;
    counts.Queued += object->BuildQueue.Count();
    owner->MetalStorageTotal += object->MetalStorage;
    if (object->DisabledTime > 0) continue;
    counts.PowerUsage += object->PowerUsage;
    float output = object->PowerReserve;
    if (powerByHealth && object->MaxHealth > 0 && object->Health < object->MaxHealth) {
      output *= object->Health / object->MaxHealth;
    }
    counts.PowerOutput += output;
    owner->PowerStorageTotal += object->PowerStorage;
  }

  if (placementObject && placementObject->Owner) {
    PlayerCounts& counts = placementObject->Owner->counts;
    if (placementObject->HasClassFlags(ClassFlag::Gun) || placementObject->HasClassFlags(ClassFlag::Mobile)) {
      ++counts.Population;
    }
    counts.PowerUsage += placementObject->PowerUsage;
  }

  statsTimer += step;
  if (statsTimer >= 5.0f) {
    statsTimer = 0;
    statsSampleTimes.Add(gameTime);
    for (Player* player : players) player->History.Add(player->counts);
  }
  return 0;
}

void World::SetOtherPlayersDefeated(const Player* player, int32_t value) {
  for (Player* other : players) {
    if (other != player) other->ai.Defeated = value;
  }
}

void World::DeletePlayers() {
  for (Player* player : players) delete player;
  players.Clear();
  localPlayer = nullptr;
  statsTimer = 0;
  statsSampleTimes.Clear();
}

uint32_t World::PlayerIndex(const Player* player) const {
  if (!player) return 0;
  const int32_t found = players.Find(const_cast<Player*>(player));
  return found < 0 ? 0 : static_cast<uint32_t>(found + 1);
}

void World::RelinkPlayers() {
  // Objects by the identity they were saved under: a loaded object's saved id, else its own.
  struct Entry {
    uint32_t id;
    Unit* object;
  };
  Array<Entry> byId;
  byId.Resize(objects.Count(), false);
  for (Unit* object : objects) byId.Add({object->SavedAddress ? object->SavedAddress : object->ObjectId, object});
  std::sort(byId.begin(), byId.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
  auto find = [&byId](uint32_t id, const char* what) -> Unit* {
    if (id == 0) return nullptr;
    const Entry* found =
        std::lower_bound(byId.begin(), byId.end(), id, [](const Entry& entry, uint32_t key) { return entry.id < key; });
    if (found != byId.end() && found->id == id) return found->object;
    EngineLog("World: a saved %s names object %u, which is not in the world\n", what, id);
    return nullptr;
  };
  auto relinkGroup = [&find](AIGroup& group) {
    group.Leader = find(group.SavedLeader, "group leader");
    group.Members.Clear();
    for (uint32_t id : group.SavedMembers) {
      if (Unit* member = find(id, "group member")) group.Members.Add(member);
    }
    group.SavedLeader = 0;
    group.SavedMembers.Clear();
  };

  for (Player* player : players) {
    player->Ally = nullptr;
    if (player->SavedAlly > 0 && player->SavedAlly <= static_cast<uint32_t>(players.Count())) {
      player->Ally = players[static_cast<int32_t>(player->SavedAlly) - 1];
    } else if (player->SavedAlly != 0) {
      EngineLog("World: player %d names player %u as ally, who is not in the game\n", player->Number,
                player->SavedAlly);
    }
    player->ai.WallUnderConstruction = find(player->SavedWallUnderConstruction, "wall under construction");
    player->SavedAlly = 0;
    player->SavedWallUnderConstruction = 0;
    relinkGroup(player->Selection);
    for (AIGroup* group : player->Groups) relinkGroup(*group);
  }
}

// Determinism.

uint64_t World::Digest() const {
  Fnv1a digest;
  Array<Unit*> ordered;
  ordered.Copy(objects);
  std::sort(ordered.begin(), ordered.end(), [](const Unit* a, const Unit* b) { return a->UnitId < b->UnitId; });
  // What the view and the sound field mark is no part of the world's state, nor is the turret's turning mark,
  // which only the sounds read.
  constexpr uint32_t kViewFlags2 = ClassFlag2::OnScreen | ClassFlag2::InSoundField | ClassFlag2::TurretMoving;
  constexpr uint32_t kViewFlags3 = ClassFlag3::DiscoveredByPlayer;
  digest.Int(ordered.Count());
  for (const Unit* object : ordered) {
    digest.Text(object->Name);
    digest.Word(object->UnitId);
    digest.Word(PlayerIndex(object->Owner));
    digest.Float(object->Pos.x);
    digest.Float(object->Pos.y);
    digest.Float(object->Health);
    digest.Word(object->ClassFlags);
    digest.Word(object->ClassFlags2 & ~kViewFlags2);
    digest.Word(object->ClassFlags3 & ~kViewFlags3);
    digest.Int(object->Orders.Count());
    for (const Order& order : object->Orders) {
      digest.Word(order.Tag);
      digest.Word(order.Flags);
      digest.Word(order.Kind);
      digest.Float(order.X);
      digest.Float(order.Y);
      digest.Word(DigestId(order.Target.Get()));
      digest.Float(order.Elapsed);
      digest.Float(order.Limit);
    }
    // What the combat decides: the target, the aim of the body and every barrel, the reload and the fall.
    digest.Word(object->Target.LiveId());
    digest.Float(object->Rot);
    DigestBarrels(digest, object);
    digest.Float(object->FireTimer);
    digest.Float(object->Altitude);
    // What the damage decides: the kills, the armour's wear, the stun, the state and the last answer to a hit.
    digest.Int(object->Kills);
    digest.Float(object->Armor);
    digest.Float(object->DisabledTime);
    digest.Int(object->State);
    digest.Float(object->LastAlarmTime);
    // What production and ore decide.
    digest.Int(object->BuildQueue.Count());
    for (const String& item : object->BuildQueue) digest.Text(item);
    digest.Float(object->ProductionTime);
    digest.Int(object->OreCarried);
    digest.Int(object->Debris);
    digest.Float(object->Conversion);
  }
  digest.Int(production.infiniteBuilds.Count());
  for (const InfiniteBuildEntry& entry : production.infiniteBuilds) {
    digest.Word(entry.factory ? entry.factory->UnitId : 0);
    digest.Text(entry.itemType ? entry.itemType->Name : String());
  }
  digest.Int(players.Count());
  for (const Player* player : players) {
    const PlayerCounts& counts = player->counts;
    for (int32_t value : {counts.Credits, counts.NumUnits, counts.Population, counts.Scavengers, counts.Offensive,
                          counts.Defensive, counts.Buildings, counts.Queued, counts.AirUnits, counts.GroundUnits,
                          counts.SurfaceUnits, counts.SubUnits, counts.MegaUnits, counts.Word52}) {
      digest.Int(value);
    }
    digest.Float(counts.PowerUsage);
    digest.Float(counts.PowerOutput);
    digest.Int(player->TechLevel);
    digest.Int(player->ai.Defeated);
    digest.Int(player->ResearchPoints);
    const PlayerStatistics& stats = player->stats;
    digest.Float(stats.DamageDone);
    digest.Float(stats.DamageTaken);
    for (int32_t value : {stats.CreditsSpent, stats.BuildingsCreated, stats.BuildingsDestroyed, stats.BuildingsLost,
                          stats.ShotsFired, stats.ShotsHit, stats.NumTechs, stats.NumKilled, stats.NumDeaths,
                          stats.NumCreated, stats.CreditsGathered, stats.CreditsExtracted, stats.MegaUnitsBuilt,
                          stats.MissilesBuilt, stats.RequirementsBuilt, stats.MegaUnitsKilled}) {
      digest.Int(value);
    }
  }
  // The path requests in queue order.
  for (const PathRequest* request = paths.pathRequests; request; request = request->next) {
    digest.Word(DigestId(request->unit));
    digest.Word(request->order.Flags);
    digest.Float(request->order.X);
    digest.Float(request->order.Y);
    digest.Word(DigestId(request->order.Target.Get()));
  }
  // The tile flags without the search state, which is the latest search's scratch.
  digest.Int(pathGrid.gridWidth);
  digest.Int(pathGrid.gridHeight);
  for (const TileCell& cell : pathGrid.TileCells) digest.Word(cell.flags & ~TileFlag::SearchMask);
  digest.Word(random.State());
  digest.Float(gameTime);
  digest.Word(passFrames);
  return digest.Value();
}
