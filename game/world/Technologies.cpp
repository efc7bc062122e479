// Production: what technologies and completed objects give their player: research points, abilities, the
// technology level, and the percentages technologies add to the player's objects.
#include <tinyxml.h>

#include <cmath>

#include "game/services/XmlValues.h"
#include "game/world/Production.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMessage.h"

namespace {

// The number and the English text of a message are handed to WorldMessage as a pair, so they must
// be changed together.
constexpr int32_t kTextPointsResearched = 23;
constexpr const char* kEnglishPointsResearched = "You earned %d research points for researching %s.";
constexpr int32_t kTextPointsBuilt = 92;
constexpr const char* kEnglishPointsBuilt = "You earned %d research points for building %s.";

constexpr int32_t kVictoryScientistsDomain = 6;
constexpr int32_t kDefeatedByResearch = 12;

// The fields a technology changes, in the order they are changed.
float Unit::*const kPercentFields[] = {
    &Unit::PowerUsage,   &Unit::PowerStorage, &Unit::MetalStorage, &Unit::ViewRad,       &Unit::RadarRad,
    &Unit::DisruptorRad, &Unit::Health,       &Unit::MaxHealth,    &Unit::RegenRate,     &Unit::Armor,
    &Unit::ShieldRad,    &Unit::Speed,        &Unit::Variance,     &Unit::Range,         &Unit::MinRange,
    &Unit::AmmoSpeed,    &Unit::RepeatRate,   &Unit::ScavengeTime, &Unit::ScavengeRange, &Unit::CoolingPerSecond,
    &Unit::Attack,       &Unit::PowerReserve,
};

// A 16-bit count raised by a percentage is rounded up.
int16_t RaisedCount(int16_t value, int16_t percent) {
  // Rounding up works against small reductions: 5 raised by 10 percent is 5.5 and gives 6, but 5
  // lowered by 10 percent is 4.5 and gives 5 again.
  const float raised = std::ceil(float(value) * (1.0f + float(percent) * 0.01f));
  // Held to the 16-bit range before the cast: 30000 raised by 50 percent is 45000 and gives 32767.
  if (raised > 32767.0f) return 32767;
  if (raised < -32768.0f) return -32768;
  return int16_t(raised);
}

const char* Attribute(const Unit* object, const char* name) {
  return object && object->Element ? GetXmlProperty(object->Element, name) : nullptr;
}

}  // namespace

// The technology's own fields are read as percentages: an Attack of 25 turns a target's 80 into
// 100, and a field of 0 changes nothing. Each call multiplies again, so 10 percent applied twice
// makes 1.21; a technology must reach a target once only.
void Production::ApplyPercentages(Unit* target, const Unit* technology) {
  for (float Unit::*field : kPercentFields) target->*field *= 1.0f + technology->*field * 0.01f;
  target->ScavengeAmount = RaisedCount(target->ScavengeAmount, technology->ScavengeAmount);
  target->ScavengeLimit = RaisedCount(target->ScavengeLimit, technology->ScavengeLimit);
}

// Gives the owner what the object brings. The counters go up on each call, so an object should be
// handed in once.
void Production::ApplyTechnology(Unit* object) {
  if (!object || !object->Owner) return;
  Player* owner = object->Owner;
  if ((object->ClassFlags3 & ClassFlag3::PointUpgrade) != 0) {
    const char* classText = Attribute(object, "PointClass");
    const String pointClass(classText ? classText : "");
    // Points are paid once per point class and player; a second object of the same class brings
    // neither points nor a message.
    if (owner->PointClasses.Find(pointClass) < 0) {
      int32_t points = 0;
      // A missing or unreadable number counts as 0 points, yet the class is still recorded below,
      // so later objects of that class pay nothing either.
      if (!ScanInt(Attribute(object, "PointAdd"), points)) points = 0;
      owner->ResearchPoints += points;
      const bool technology = object->HasClassFlags(ClassFlag::Stat);
      // Without a host only the message is skipped; the points are already added.
      if (world.host)
        world.host->ShowMessage(WorldMessage(owner, technology ? kTextPointsResearched : kTextPointsBuilt,
                                             technology ? kEnglishPointsResearched : kEnglishPointsBuilt)
                                    .Number(points)
                                    .Name(object));
      owner->PointClasses.Add(pointClass);
    }
  }
  PlayerAIState& ai = owner->ai;
  if (object->HasClass("Radar")) ++ai.RadarCount;
  if (object->HasClass("EnableFullView")) ++ai.FullViewCount;
  if (object->HasClass("Agents")) ++ai.AgentsCount;
  if (object->HasClass("Intel")) ++ai.IntelCount;
  if (object->HasClass("DetailedRadar")) ++ai.DetailedRadarCount;
  if (object->HasClass("SetTechLevel")) {
    int32_t level = owner->TechLevel;
    // The level starts from the current one, so a failed scan changes nothing. A lower number is
    // taken as well.
    if (ScanInt(Attribute(object, "NewTechLevel"), level)) owner->TechLevel = level;
    // Tested after each SetTechLevel object, even when the level was 3 before.
    if (owner->TechLevel == 3 && world.rules.VictoryType == kVictoryScientistsDomain)
      world.SetOtherPlayersDefeated(owner, kDefeatedByResearch);
  }
  if (object->HasClassFlags2(ClassFlag2::Transport)) ++ai.TransportCount;
}

// Brings a technology to the objects its owner already has, while ApplyOwnedTechnologies brings
// the technologies already there to one object. Using both for the same pair would apply the
// percentages twice.
void Production::ApplyTechnologyToOwned(Unit* technology) {
  if (!technology || !technology->HasClassFlags(ClassFlag::Stat)) return;
  const char* include = Attribute(technology, "StatInclude");
  if (!include) return;
  for (Unit* object : world.playerObjects) {
    if (object && object != technology && object->Owner == technology->Owner && object->HasClass(include))
      ApplyPercentages(object, technology);
  }
}

void Production::ApplyOwnedTechnologies(Unit* object) {
  if (!object) return;
  const Player* owner = object->Owner;
  if (owner && owner->Type != PlayerHuman) {
    float factor = 1.0f;
    // With EnemyStatMult at 20 the factor is 0.8 here and 1.2 for PlayerRobotic, so 500 health
    // becomes 400 or 600. Other computer types keep 1.
    if (owner->Type == PlayerNewbie) factor = 1.0f - float(world.rules.EnemyStatMult) * 0.01f;
    if (owner->Type == PlayerRobotic) factor = 1.0f + float(world.rules.EnemyStatMult) * 0.01f;
    // Health and MaxHealth take the same factor, so the object's share of health stays as it was.
    object->Health *= factor;
    object->MaxHealth *= factor;
    object->Attack *= factor;
  }
  // The technologies multiply on top of the factor above, each matching one in turn. The object
  // itself is passed over, so a technology never raises its own percentages.
  for (const Unit* technology : world.playerObjects) {
    if (!technology || technology == object || technology->Owner != owner ||
        !technology->HasClassFlags(ClassFlag::Stat))
      continue;
    const char* include = Attribute(technology, "StatInclude");
    if (include && object->HasClass(include)) ApplyPercentages(object, technology);
  }
}
