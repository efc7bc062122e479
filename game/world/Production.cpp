// Production: the build queues with their charges and refunds, the infinite builds, the step of a factory or lab,
// and the computer players' choice of a factory.
#include "game/world/Production.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMessage.h"

namespace {

// Each text number is paired with the English format handed to WorldMessage with it. Values are
// appended in placeholder order: kEnglishGlobalResearch takes the player's name first, then the
// item.
constexpr int32_t kTextGlobalResearch = 6;
constexpr const char* kEnglishGlobalResearch = "%s is researching %s.";
constexpr int32_t kTextSubInMarsh = 35;
constexpr const char* kEnglishSubInMarsh = "Can't build sub in marsh.";
constexpr int32_t kTextCantDeploy = 1800;
constexpr const char* kEnglishCantDeploy = "WARNING:  %s can't deploy %s, move to a valid terrain location.";

constexpr int32_t kSoundCantBuildUnit = 52;
constexpr int32_t kSoundMenuChange = 55;
constexpr int32_t kSoundGlobalNotifyOnBuild = 62;
constexpr int32_t kSoundNotifyMissileStarted = 98;

constexpr uint16_t kTagToRallyPoint = 20045;
// Seconds between two warnings that a factory cannot put its unit down.
constexpr float kDeployWarningInterval = 30.0f;

// Body bits of the tile flags that tell a factory's tile reaches open water and deep water.
constexpr uint32_t kBodySurface = TileFlag::BodyMark23;
constexpr uint32_t kBodySub = TileFlag::BodyMark28;

// A String can give a null Text(); the empty string stands in, because the result goes to "%s"
// formats and name lookups.
const char* NameText(const String& name) { return name.Text() ? name.Text() : ""; }

// Technologies take a separate path below: they never repeat, never speed up, need no terrain or
// site, and leave no object behind. A null item is not one.
bool IsTechnology(const Unit* item) { return item && item->HasClassFlags(ClassFlag::Stat); }

}  // namespace

TiXmlElement* FindChildByAttribute(const TiXmlElement* element, const char* listName, const char* itemName,
                                   const char* attribute, const char* value) {
  if (!element || !listName || !itemName || !attribute || !value) return nullptr;
  // Only the first list of that name is searched.
  const TiXmlElement* list = element->FirstChildElement(listName);
  for (const TiXmlElement* item = list ? list->FirstChildElement(itemName) : nullptr; item;
       item = item->NextSiblingElement(itemName)) {
    const char* found = item->Attribute(attribute);
    // The cast lets a const search return a mutable element. The element still belongs to its
    // document, so the pointer is good only while that document lives.
    if (found && String(found) == value) return const_cast<TiXmlElement*>(item);
  }
  return nullptr;
}

// The infinite-build entries hold plain pointers to factories and types, so they must not outlive
// the world they came from. With deployWarningTime at 0, no deploy warning appears while gameTime
// is below 30.
void Production::Reset() {
  infiniteBuilds.Clear();
  deployWarningTime = 0;
  storageWarningTime = 0;
  storageSoundTime = 0;
  storageWarningsOff = 0;
  itemsMade = 0;
}

// Takes the cost without testing whether the player can pay; QueueBuildItem runs
// CheckBuildRequirements first. The sums are made in float and cut to whole credits: 100 credits
// less a cost of 30.5 leaves 69.
void Production::Charge(Player* player, const Unit* item) {
  if (!player || !item) return;
  player->counts.Credits = int32_t(float(player->counts.Credits) - item->Cost);
  player->stats.CreditsSpent = int32_t(float(player->stats.CreditsSpent) + item->Cost);
  player->ResearchPoints -= item->TechPoints;
  // Only the amount saved for is kept, not the item, so buying anything of that same cost ends the
  // saving.
  if (float(player->ai.CreditsSaveFor) == item->Cost) {
    player->ai.CreditsSave = 0;
    player->ai.CreditsSaveFor = 0;
  }
}

// Mirrors Charge for credits, spending and research points, but does not bring back a saving that
// Charge ended. It serves both cancelled entries and items that MakeItem could not deliver.
void Production::Refund(Player* player, const Unit* item) {
  if (!player || !item) return;
  player->counts.Credits = int32_t(float(player->counts.Credits) + item->Cost);
  player->stats.CreditsSpent = int32_t(float(player->stats.CreditsSpent) - item->Cost);
  player->ResearchPoints += item->TechPoints;
}

// Leaves ProducedType null even when entries remain. ProductionStep looks up the new first entry
// right afterwards; without that, UpdateProduction would skip the factory although its queue is
// not empty.
void Production::PopFirstEntry(Unit* factory) {
  factory->ProductionTime = 0;
  factory->ProducedType = nullptr;
  if (factory->BuildQueue.Count() > 0) factory->BuildQueue.RemoveRange(0, 1);
}

// The full price is taken when the entry joins the queue, not when the item is finished, so every
// way an entry can leave unmade has to refund it. Precedences are not tested here; callers that
// need them call CheckPrecedences.
int32_t Production::QueueBuildItem(Unit* factory, const char* itemName, bool notify) {
  if (!factory || !factory->Owner || !itemName) return E_FAIL;
  Player* owner = factory->Owner;
  const String name(itemName);
  if (owner == world.localPlayer) {
    // These words are commands only for the local player. For any other owner they are looked up
    // as item names like the rest.
    if (name == "Cancel" || name == "Dequeue") {
      if (factory->BuildQueue.Count() == 0) {
        world.commandMenuDirty = 1;
        if (world.host) world.host->RefreshPanels();
        return 0;
      }
      // Cancelling works from the back of the queue, so the item in progress is the last to go.
      const int32_t last = factory->BuildQueue.Count() - 1;
      // The repeat entry must go before the queue entry: RemoveInfiniteBuildItem removes nothing
      // once the queue is empty, and the cancelled unit would then be queued again by
      // ProcessInfiniteBuilds.
      if (Unit* type = world.definitions.FindUnitDef(NameText(factory->BuildQueue[last]))) {
        RemoveInfiniteBuildItem(factory, type);
        Refund(owner, type);
      }
      factory->BuildQueue.RemoveRange(last, 1);
      // Index 0 was the item in progress, so its work is dropped. With a higher index the first
      // entry keeps its progress.
      if (last == 0) {
        factory->ProductionTime = 0;
        factory->ProducedType = nullptr;
      }
      PlaySound(kSoundMenuChange, nullptr);
      return 0;
    }
    if (name == "Research") {
      if (world.host) world.host->OpenResearchScreen();
      return 0;
    }
  }
  Unit* type = world.definitions.FindUnitDef(itemName);
  if (!type) return E_FAIL;
  const int32_t allowed = CheckBuildRequirements(type, owner, notify);
  if (allowed != 0) return allowed;
  // The terrain under the factory decides, since that is where the sub would appear. This comes
  // before the charge, so a refusal costs nothing.
  if (type->HasClassFlags(ClassFlag::Sub) && world.ObjectTerrainKind(factory) == TerrainKind::Marsh) {
    if (Announces(owner, notify)) {
      world.host->ShowMessage(WorldMessage(owner, kTextSubInMarsh, kEnglishSubInMarsh));
      PlaySound(kSoundCantBuildUnit, nullptr);
    }
    return E_FAIL;
  }
  // The entry is added before the charge, so a failed allocation takes no credits.
  if (!factory->BuildQueue.Add(name)) return E_OUTOFMEMORY;
  // ProducedType mirrors BuildQueue[0]. An entry that joins behind others leaves it alone and gets
  // its turn when those ahead have gone.
  if (factory->BuildQueue.Count() == 1) factory->ProducedType = type;
  Charge(owner, type);
  return 0;
}

int32_t Production::DequeueItem(Unit* factory, const char* itemName) {
  if (!factory || !itemName) return E_FAIL;
  const String name(itemName);
  // The search runs from the back to spare the work in progress: in a queue of tank, jeep, tank,
  // dequeuing "tank" removes index 2 and the first tank keeps its progress.
  int32_t index = factory->BuildQueue.Count() - 1;
  while (index >= 0 && !(factory->BuildQueue[index] == name)) --index;
  if (index < 0) return 1;
  Unit* type = world.definitions.FindUnitDef(itemName);
  if (!type) return E_FAIL;
  // As with "Cancel", this has to run while the queue still holds the entry.
  RemoveInfiniteBuildItem(factory, type);
  Refund(factory->Owner, type);
  factory->BuildQueue.RemoveRange(index, 1);
  // The item in progress was removed, so the next entry becomes ProducedType and starts from zero
  // instead of inheriting the time already worked.
  if (index == 0) {
    factory->ProductionTime = 0;
    factory->ProducedType = nullptr;
    if (factory->BuildQueue.Count() > 0)
      factory->ProducedType = world.definitions.FindUnitDef(NameText(factory->BuildQueue[0]));
  }
  return 0;
}

// Takes a snapshot of the queue: each queued unit gives one entry, duplicates included, so tank,
// tank, jeep gives three. A factory that already repeats is refused, which keeps its entries from
// being added twice.
bool Production::AddInfiniteBuilds(Unit* factory) {
  if (!factory || factory->HasClassFlags(ClassFlag::Lab) || (factory->ClassFlags3 & ClassFlag3::InfiniteBuild) != 0)
    return false;
  bool added = false;
  for (const String& name : factory->BuildQueue) {
    Unit* type = world.definitions.FindUnitDef(NameText(name));
    if (!type || IsTechnology(type)) continue;
    if (!infiniteBuilds.Add(InfiniteBuildEntry{factory, type})) break;
    added = true;
  }
  // The flag is set only if at least one entry went in. The removal methods return at once when it
  // is clear, so entries without the flag could not be removed through them.
  if (added) factory->ClassFlags3 |= ClassFlag3::InfiniteBuild;
  return added;
}

void Production::RemoveInfiniteBuildItem(Unit* factory, const Unit* itemType) {
  if (!factory || (factory->ClassFlags3 & ClassFlag3::InfiniteBuild) == 0) return;
  for (int32_t i = infiniteBuilds.Count() - 1; i >= 0; --i) {
    const InfiniteBuildEntry& entry = infiniteBuilds[i];
    // An entry is dropped only while the factory has something queued, and at most one per call,
    // so other repeats of the same type stay.
    if (entry.factory == factory && entry.itemType == itemType && factory->BuildQueue.Count() > 0) {
      infiniteBuilds.RemoveRange(i, 1);
      break;
    }
  }
  // The flag may be cleared only when no entry of this factory is left, whatever its type.
  for (const InfiniteBuildEntry& entry : infiniteBuilds) {
    if (entry.factory == factory) return;
  }
  factory->ClassFlags3 &= ~ClassFlag3::InfiniteBuild;
}

void Production::RemoveInfiniteBuilds(Unit* factory) {
  if (!factory || (factory->ClassFlags3 & ClassFlag3::InfiniteBuild) == 0) return;
  for (int32_t i = 0; i < infiniteBuilds.Count(); ++i) {
    // Stepping i back after the removal makes the loop look at the entry that moved into the freed
    // place.
    if (infiniteBuilds[i].factory == factory) infiniteBuilds.RemoveRange(i--, 1);
  }
  factory->ClassFlags3 &= ~ClassFlag3::InfiniteBuild;
}

// Entries take turns by moving to the end of the list. With tank, jeep for one factory, the tank
// is queued and the list becomes jeep, tank; when the queue runs empty again, the jeep is next.
// The index rises on every pass while the list does not grow, so the loop ends even if each
// attempt fails.
void Production::ProcessInfiniteBuilds() {
  for (int32_t index = 0; index < infiniteBuilds.Count(); ++index) {
    // A copy, because the entry is removed from the list and added again below.
    const InfiniteBuildEntry entry = infiniteBuilds[index];
    if (!entry.factory || entry.factory->BuildQueue.Count() != 0 ||
        CheckPrecedences(entry.factory->Owner, entry.itemType) != 0)
      continue;
    // Failures are silent: the credits stay, and the entry is tried again from the end of the list.
    QueueBuildItem(entry.factory, entry.itemType ? NameText(entry.itemType->Name) : "", false);
    infiniteBuilds.RemoveRange(index, 1);
    infiniteBuilds.Add(entry);
  }
}

// Gives the speed of work and, when asked, collects the extra price for this step. If a whole
// build is accelerated, the shares add up to the item's Cost once more: with Cost 100, BuildTime
// 20, BuildScale 1 and multiplier 2, the work takes 10 seconds at 10 credits a second.
float Production::AcceleratedBuildRate(Unit* payer, const Unit* item, float step, bool charge) {
  const GameRules& rules = world.rules;
  float rate = rules.BuildScale;
  // The BuildTime test also guards the division below.
  if (!payer || !item || !payer->HasClassFlags2(ClassFlag2::AccelerateBuild) || !(item->BuildTime > 0) ||
      IsTechnology(item))
    return rate;
  Player* owner = payer->Owner;
  if (!owner) return rate;
  // This step's part of the price. With the numbers above and a step of 0.5 it is 0.5 * 100 * 1 /
  // 20 * 2 = 5, and the owner must have more than 5 credits.
  const float share = step * item->Cost * rules.BuildScale / item->BuildTime * rules.AccelerateBuildMult;
  // Without the credits for this step's share the work goes on at the plain rate, unpaid.
  if (!(float(owner->counts.Credits) > share)) return rate;
  if (charge) {
    // Credits are whole numbers, so fractions gather in AccelerateCharge until they pass 1. Shares
    // of 0.3 take one credit on the fourth step and carry about 0.2 forward.
    owner->ai.AccelerateCharge += share;
    while (owner->counts.Credits > 0 && owner->ai.AccelerateCharge > 1.0f) {
      --owner->counts.Credits;
      owner->ai.AccelerateCharge -= 1.0f;
    }
  }
  return rules.BuildScale * rules.AccelerateBuildMult;
}

// An unfinished object is only constructed; it neither extracts nor produces until it has the
// Built flag.
void Production::UpdateProduction(Unit* object, const StepContext& context) {
  if (!object || !object->Owner || object->HasClassFlags(ClassFlag::Dead)) return;
  if (!object->HasClassFlags(ClassFlag::Built)) {
    world.UpdateConstruction(object, context.TimeStep);
    return;
  }
  if (object->HasClassFlags2(ClassFlag2::Extractor)) ExtractorTick(object, context.TimeStep);
  if (object->BuildQueue.Count() > 0 && object->ProducedType) ProductionStep(object, context.TimeStep);
}

void Production::ProductionStep(Unit* factory, float step) {
  Unit* item = factory->ProducedType;
  Player* owner = factory->Owner;
  const float rate = AcceleratedBuildRate(factory, item, step, true);
  // A ProductionTime of 0 marks the first step of an item, so its announcements come once. A step
  // of zero length is left out, because the time would stay at 0 and the next step would announce
  // again.
  if (factory->ProductionTime == 0 && step > 0) {
    const bool foreign = owner != world.localPlayer;
    if (foreign && item->HasClass("ICBM")) PlaySound(kSoundNotifyMissileStarted, nullptr);
    if (item->HasClass("GlobalNotifyOnBuild")) {
      if (foreign) PlaySound(kSoundGlobalNotifyOnBuild, nullptr);
      if (world.host)
        world.host->ShowMessage(
            WorldMessage(nullptr, kTextGlobalResearch, kEnglishGlobalResearch).Text(NameText(owner->Name)).Name(item));
    }
  }
  factory->ProductionTime += rate * step;
  if (world.host) world.host->PlayFactoryBuildSound(factory);
  if (world.rules.InstantBuild || world.rules.EditMode) factory->ProductionTime = item->BuildTime;
  if (factory->ProductionTime < item->BuildTime) return;
  // Holding the time at BuildTime keeps a blocked item finished, so each later step goes straight
  // to the tests below until it can leave.
  factory->ProductionTime = item->BuildTime;
  // A finished unit waits in the factory while the population is at its limit.
  if ((item->ClassFlags & (ClassFlag::Gun | ClassFlag::Mobile)) != 0 &&
      owner->counts.Population >= world.rules.Population)
    return;
  if (!IsTechnology(item) && !Unit::CanOccupyTerrain(item, world.ObjectTerrainKind(factory))) {
    // One clock serves all factories, so several blocked ones together give at most one warning
    // per interval.
    if (owner == world.localPlayer && world.gameTime - deployWarningTime >= kDeployWarningInterval) {
      deployWarningTime = world.gameTime;
      if (world.host)
        world.host->ShowMessage(WorldMessage(owner, kTextCantDeploy, kEnglishCantDeploy)
                                    .Text(NameText(factory->Name))
                                    .Text(NameText(item->Name)));
    }
    return;
  }
  // MakeItem reads BuildQueue[0], so the entry is popped only afterwards. It is popped on failure
  // too, since MakeItem has then already refunded it. Work beyond BuildTime is not carried to the
  // next item.
  MakeItem(factory);
  PopFirstEntry(factory);
  if (factory->BuildQueue.Count() > 0)
    factory->ProducedType = world.definitions.FindUnitDef(NameText(factory->BuildQueue[0]));
}

bool Production::MakeItem(Unit* factory) {
  Unit* item = factory->ProducedType;
  Player* owner = factory->Owner;
  // A reference into the queue, used up to the last log line, so the queue must not change while
  // this method runs.
  const String& name = factory->BuildQueue[0];
  Unit* object = world.StartBuilding(NameText(name), owner, false);
  // A technology is completed by StartBuilding itself and leaves nothing to place.
  if (IsTechnology(item)) {
    ++itemsMade;
    return true;
  }
  if (!object) {
    // What could not be made is not charged for.
    EngineLog("Production: %s could not make %s; its cost is refunded\n", NameText(factory->Name), NameText(name));
    Refund(owner, item);
    return false;
  }
  // A rally point within 0.1 of the origin counts as not set, and an exit point is looked up
  // before the rally order below uses it.
  if (factory->BuildRally.IsNear(Vector2D(0, 0), 0.1f)) world.FindFactoryExitPoint(factory);
  ApplyOwnedTechnologies(object);
  const bool mobileFactory = factory->HasClassFlags(ClassFlag::Mobile);
  // A mobile factory releases the unit at its own position and gives it no rally order; a fixed
  // one uses its build offset.
  object->Pos = mobileFactory ? factory->Pos : factory->Pos + factory->BuildOffset;
  // Missiles skip the site search, the rally order and the airborne timer, and stay at the
  // position just set.
  if (!object->HasClassFlags(ClassFlag::Missile)) {
    if (!world.placement.CheckPlaceRequirements(object, 0))
      world.buildSites.FindBuildSite(owner, object, factory->Pos, 1);
    if (!mobileFactory) object->InsertOrder(kTagToRallyPoint, OrderFindPath, 0, factory->BuildRally, nullptr, -1, 1);
    if (object->HasClassFlags(ClassFlag::Airborne)) object->StateTimer = 10;
  }
  // A negative result means the object was not taken, so it is unlinked and the price returned.
  // The caller still pops the entry.
  if (world.AddObject(object) < 0) {
    EngineLog("Production: no room in the object list for %s; its cost is refunded\n", NameText(name));
    world.UnlinkObject(object);
    Refund(owner, item);
    return false;
  }
  world.playerObjects.Add(object);
  world.CompleteUnit(object);
  ++itemsMade;
  return true;
}

// Gathers the player's factories that can make the type, then queues it at one with little to do.
// Both outputs are cleared first, so they hold defined values on early returns as well.
int32_t Production::FactoryBuildStep(Player* player, Unit* itemType, int32_t* allBusy, int32_t* unbuiltFactories) {
  if (allBusy) *allBusy = 0;
  if (unbuiltFactories) *unbuiltFactories = 0;
  if (!player || !itemType) return E_FAIL;
  const bool computer = player->Type != PlayerHuman && player->Type != PlayerIdle;
  if (computer && world.gameTime - player->ai.LastBuiltUnit < player->ai.BuildDelayUnit) return 1;
  int32_t able = 0, busy = 0;
  scratch.Clear();
  for (Unit* factory : world.playerObjects) {
    if (!factory || factory->Owner != player || factory->HasClassFlags(ClassFlag::Dead) ||
        !factory->HasClassFlags2(ClassFlag2::Factory) || !MenuHasItem(factory, NameText(itemType->Name)))
      continue;
    if (!factory->HasClassFlags(ClassFlag::Built)) {
      if (unbuiltFactories) ++*unbuiltFactories;
      continue;
    }
    // Counted before the queue and water tests: a factory on the wrong water is able but not busy,
    // so allBusy can be 0 although nothing is queued.
    ++able;
    if (player->Type > PlayerHuman) {
      // The limit itself still passes: with MaxBuildQueueSize 2, a queue of 2 accepts a third
      // entry and a queue of 3 is busy.
      if (factory->BuildQueue.Count() > player->ai.MaxBuildQueueSize) {
        ++busy;
        continue;
      }
      if ((itemType->ClassFlags & (ClassFlag::Ground | ClassFlag::Airborne)) == 0) {
        int32_t tileX = 0, tileY = 0;
        world.GetObjectTile(factory, tileX, tileY);
        // A tile outside the grid counts as having no water marks, which rules the factory out for
        // surface ships and subs alike.
        const uint32_t flags = world.pathGrid.InGrid(tileX, tileY)
                                   ? world.pathGrid.TileCells[world.pathGrid.TileIndex(tileX, tileY)].flags
                                   : 0;
        if (itemType->HasClassFlags(ClassFlag::Surface) && (flags & kBodySurface) == 0) continue;
        if (itemType->HasClassFlags(ClassFlag::Sub) &&
            ((flags & kBodySub) == 0 || world.ObjectTerrainKind(factory) == TerrainKind::Marsh))
          continue;
      }
    }
    scratch.Add(factory);
  }
  // No able factory also reports as all busy. With three able, two busy give 0 and three busy give
  // 1.
  if (allBusy) *allBusy = able == 0 ? 1 : (busy >= able ? 1 : 0);
  if (scratch.Count() == 0) return 1;
  // Shortest queue first; equal queues keep the list order, so one world picks alike.
  std::stable_sort(scratch.begin(), scratch.end(),
                   [](const Unit* a, const Unit* b) { return a->BuildQueue.Count() < b->BuildQueue.Count(); });
  // Counts past the empty queues at the front. Lengths 1, 2, 3 leave last at 0, so the shortest is
  // taken; lengths 0, 0, 2 bring it to 2, and the draw is among all three.
  int32_t last = 0;
  while (last < scratch.Count() - 1 && scratch[last]->BuildQueue.Count() == 0) ++last;
  Unit* chosen = scratch[world.random.Rand() % (last + 1)];
  scratch.Clear();
  const int32_t result = QueueBuildItem(chosen, NameText(itemType->Name), true);
  // A refusal with 1 sets the clock too, so a computer player waits BuildDelayUnit before trying
  // again.
  if (result != E_FAIL) player->ai.LastBuiltUnit = world.gameTime;
  return result;
}

bool Production::MenuHasItem(const Unit* unit, const char* name) {
  if (!unit || !unit->Element || !name) return false;
  const TiXmlElement* menu = unit->Element->FirstChildElement("menu");
  return FindChildByAttribute(menu, "group", "item", "Unit", name) != nullptr;
}
