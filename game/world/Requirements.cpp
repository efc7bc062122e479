// Production: the build rules: resources, precedences, the allowed lists and the computer players' test.
#include <tinyxml.h>

#include <algorithm>

#include "engine/core/Result.h"
#include "game/services/XmlValues.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMessage.h"

namespace {

// The placeholder decides how callers add the value: "%.0f" goes with Amount and "%d" with Number,
// always after the item's name where the text has one.
constexpr int32_t kTextNeedsCredits = 36;
constexpr const char* kEnglishNeedsCredits = "%s requires %.0f credits.";
constexpr int32_t kTextNeedsPoints = 37;
constexpr const char* kEnglishNeedsPoints = "%s requires %d research points.";
constexpr int32_t kTextNeedsPower = 38;
constexpr const char* kEnglishNeedsPower = "%s requires %.0f power.";
constexpr int32_t kTextPopulationLimit = 39;
constexpr const char* kEnglishPopulationLimit = "Population limit of %d reached.";

// This sound goes with every announced refusal; the three below follow it to tell which resource
// or limit was the cause.
constexpr int32_t kSoundCantBuildUnit = 52;
constexpr int32_t kSoundNotifyOre = 92;
constexpr int32_t kSoundNotifyPopulation = 93;
constexpr int32_t kSoundNotifyPower = 94;

// A sorted list of names holds the name (byte order).
bool SortedHolds(const Array<String>& names, const String& name) {
  // The binary search relies on the list being sorted with the same operator<; in an unsorted list
  // a present name could be missed. An empty list simply holds nothing.
  const String* found =
      std::lower_bound(names.begin(), names.end(), name, [](const String& a, const String& b) { return a < b; });
  return found != names.end() && *found == name;
}

// Does not test for null, so callers check the pointer first.
bool Living(const Unit* object) { return !object->HasClassFlags(ClassFlag::Dead); }

}  // namespace

// A true result also proves that world.host is set, which is why callers use it afterwards without
// testing it again.
bool Production::Announces(const Player* player, bool notify) const {
  return notify && player && player->Type == PlayerHuman && world.host;
}

void Production::PlaySound(int32_t soundEvent, const Unit* object) const {
  // With an object the sound gets its position; without one both pointers are null.
  if (world.host) world.host->PlaySound(soundEvent, object, nullptr, object ? &object->Pos : nullptr);
}

// The first failing test decides the result and the only message, so a player short of both
// credits and power hears about credits. Nothing is changed or reserved here; QueueBuildItem
// charges afterwards.
int32_t Production::CheckBuildRequirements(const Unit* item, Player* player, bool notify) {
  if (!item) return E_FAIL;
  if (!player) player = item->Owner;
  if (!player) return E_FAIL;
  if (world.rules.EditMode) return 0;
  const bool tell = Announces(player, notify);
  // The test is "below": exactly the cost passes.
  if (float(player->counts.Credits) < item->Cost) {
    if (tell) {
      world.host->ShowMessage(
          WorldMessage(player, kTextNeedsCredits, kEnglishNeedsCredits).Name(item).Amount(item->Cost));
      PlaySound(kSoundCantBuildUnit, nullptr);
      PlaySound(kSoundNotifyOre, nullptr);
    }
    return 1;
  }
  // Having exactly the points needed is enough, as with credits.
  if (int32_t(item->TechPoints) > player->ResearchPoints) {
    if (tell) {
      world.host->ShowMessage(
          WorldMessage(player, kTextNeedsPoints, kEnglishNeedsPoints).Name(item).Number(item->TechPoints));
      PlaySound(kSoundCantBuildUnit, nullptr);
    }
    return 1;
  }
  // Items that use no power pass even when the player is already short of it. With output 100 and
  // usage 90, an item using 10 passes and one using 11 is refused.
  if (item->PowerUsage > 0 && player->counts.PowerUsage + item->PowerUsage > player->counts.PowerOutput) {
    if (tell) {
      world.host->ShowMessage(
          WorldMessage(player, kTextNeedsPower, kEnglishNeedsPower).Name(item).Amount(item->PowerUsage));
      PlaySound(kSoundCantBuildUnit, nullptr);
      PlaySound(kSoundNotifyPower, nullptr);
    }
    return 1;
  }
  // Only guns and mobile units are held to the limit. Units still waiting in queues are not added
  // in here, so ProductionStep tests the population again when a unit is finished.
  if ((item->ClassFlags & (ClassFlag::Gun | ClassFlag::Mobile)) != 0 &&
      player->counts.Population >= world.rules.Population) {
    if (tell) {
      world.host->ShowMessage(
          WorldMessage(player, kTextPopulationLimit, kEnglishPopulationLimit).Number(world.rules.Population));
      PlaySound(kSoundCantBuildUnit, nullptr);
      PlaySound(kSoundNotifyPopulation, nullptr);
    }
    return 1;
  }
  return 0;
}

// Every precedence in the list must hold; the first that fails ends the search with 1. An entry
// whose Name is none of the three handled below has no effect.
int32_t Production::CheckPrecedences(const Player* player, const Unit* type) const {
  if (!type) return 1;
  // Either rule also skips the allowed lists, since IsUnitAllowed is reached only at the end.
  if (world.rules.IgnorePrecedences || world.rules.EditMode) return 0;
  const TiXmlElement* list = type->Element ? type->Element->FirstChildElement("precedences") : nullptr;
  for (const TiXmlElement* precedence = list ? list->FirstChildElement("precedence") : nullptr; precedence;
       precedence = precedence->NextSiblingElement("precedence")) {
    const char* nameText = precedence->Attribute("Name");
    const char* valueText = precedence->Attribute("Value");
    // A missing attribute becomes an empty string. For "Unit" and "CantHave" an empty Value
    // matches any unit of the player.
    const String name(nameText ? nameText : "");
    const String value(valueText ? valueText : "");
    if (name == "Unit") {
      bool owned = false;
      for (const Unit* object : world.playerObjects) {
        if (object && object->Owner == player && object->HasClassFlags(ClassFlag::Unit | ClassFlag::Built) &&
            Living(object) && (value.length == 0 || object->Name == value)) {
          owned = true;
          break;
        }
      }
      if (!owned) return 1;
    } else if (name == "CantHave") {
      // Unlike "Unit", this does not ask for the Built flag, so an object still under construction
      // already blocks the type.
      for (const Unit* object : world.playerObjects) {
        if (object && object->Owner == player && object->HasClassFlags(ClassFlag::Unit) && Living(object) &&
            (value.length == 0 || object->Name == value))
          return 1;
      }
    } else if (name == "Power") {
      float power = 0;
      // A Value that cannot be read as a number asks for 0 power.
      if (!ScanFloat(value.Text(), power)) power = 0;
      if (!player || player->counts.PowerOutput < power) return 1;
    }
  }
  return IsUnitAllowed(type) ? 0 : 1;
}

bool Production::IsUnitAllowed(const Unit* type) const {
  if (!type) return false;
  const Definitions& definitions = world.definitions;
  // The mutator's ban holds in every game, mission or not.
  if (SortedHolds(definitions.mutatorNotAllowed, type->Name)) return false;
  if (!definitions.missionRunning || world.rules.EditMode) return true;
  // The allowed list is asked before both bans, so it makes exceptions to them: with
  // missionNotAllowedAll set and only "Tank" allowed, "Tank" passes and the rest are refused.
  if (definitions.missionAllowed.Count() > 0 && SortedHolds(definitions.missionAllowed, type->Name)) return true;
  if (SortedHolds(definitions.missionNotAllowed, type->Name)) return false;
  return definitions.missionNotAllowedAll == 0;
}

// Besides answering, this updates the player's plans: CreditsSaveFor when money is short,
// PowerReserve when power is. Asking is therefore not free of effects, even when the answer is 1.
int32_t Production::CheckPlayerCanBuild(Player* player, const char* typeName, bool saveForIt) {
  Unit* type = world.definitions.FindUnitDef(typeName);
  if (!type || !player) return E_FAIL;
  const bool technology = type->HasClassFlags(ClassFlag::Stat);
  // Kept as a function so that the two searches run only where a technology is actually being
  // tested.
  const auto ownedOrQueued = [&]() {
    return world.CollectPlayerObjects(player, type->Name, nullptr, ClassFlag::Stat) > 0 ||
           world.spatial.CountQueued(player, type->Name, ClassFlag::Building) > 0;
  };
  PlayerAIState& ai = player->ai;
  const float credits = float(player->counts.Credits);
  if (saveForIt) {
    if (credits < type->Cost) {
      // A technology already owned or queued is not worth saving for, so the goal stays as it was.
      if (technology && ownedOrQueued()) return 1;
      // The mega-unit planner that may hold a saving back is not there yet: every type is saved for.
      if (float(ai.CreditsSaveFor) < type->Cost) ai.CreditsSaveFor = int32_t(type->Cost);
      return 1;
    }
  } else if (credits < float(ai.CreditsSave) + type->Cost) {
    // Without saving for it, the item may not eat into the money set aside: with 300 saved and a
    // cost of 500, 700 credits are too few and 800 are enough.
    return 1;
  }
  if (world.rules.RestrictUnitsByTechLevel && int32_t(type->Level) > player->TechLevel) return 1;
  if (type->PowerUsage > 0 && player->counts.PowerUsage + type->PowerUsage > player->counts.PowerOutput) {
    // The reserve is raised only for a type that nothing but power holds back at this point, and
    // only upward, so the largest such need remains.
    if (ai.PowerReserve < type->PowerUsage && CheckPrecedences(player, type) == 0) ai.PowerReserve = type->PowerUsage;
    return 1;
  }
  // A player gets each technology once, so one that is finished or waiting in a queue is refused.
  if (technology && ownedOrQueued()) return 1;
  if (!technology && (type->ClassFlags & (ClassFlag::Gun | ClassFlag::Mobile)) != 0 &&
      player->counts.Population >= world.rules.Population)
    return 1;
  return CheckPrecedences(player, type) != 0 ? 1 : 0;
}
