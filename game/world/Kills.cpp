// Kills and levels: the veteran level table and its bonuses, the counting of a kill on the unit that made it, and
// the crediting of a destroyed object to its killer and the killer's player.
#include <cstdint>

#include "game/services/SoundEvents.h"
#include "game/world/AIGroup.h"
#include "game/world/Combat.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMessage.h"

namespace {

// The Kills total at which each level from 2 to 10 starts; level 1 starts at 0.
constexpr int32_t kLevelKills[] = {2, 4, 7, 11, 17, 25, 35, 48, 64};
constexpr int32_t kTopLevel = 10;
// From this level on the user hears of each level gained.
constexpr int32_t kAnnouncedLevel = 5;
// The research points of a player's first destroyed enemy mega unit.
constexpr int32_t kMegaUnitResearchPoints = 2;

constexpr int32_t kTextLevelGained = 45;
constexpr const char* kEnglishLevelGained = "%s is now level %d.";
constexpr int32_t kTextMegaUnitDestroyed = 46;
constexpr const char* kEnglishMegaUnitDestroyed = "You earned 2 research points for destroying %s's %s mega unit.";

// The boost of one level gained, by the first line that fits the unit; 1 leaves a statistic as it is.
struct LevelBonus {
  float maxHealth;
  float attack;
  float speed;
  float range;
};
constexpr LevelBonus kStaticBonus{1.04f, 1.0f, 1.0f, 1.01f};
constexpr LevelBonus kAirBonus{1.15f, 1.05f, 1.0f, 1.0f};
constexpr LevelBonus kGroundBonus{1.1f, 1.1f, 1.02f, 1.0f};
constexpr LevelBonus kSurfaceBonus{1.1f, 1.1f, 1.0f, 1.0f};
constexpr LevelBonus kSubBonus{1.0f, 1.1f, 1.05f, 1.03f};

// The unit's line of the bonus table; null for a mobile unit of no domain.
const LevelBonus* BonusFor(const Unit* unit) {
  if (!unit->HasClassFlags(ClassFlag::Mobile)) return &kStaticBonus;
  if (unit->HasClassFlags(ClassFlag::Airborne)) return &kAirBonus;
  if (unit->HasClassFlags(ClassFlag::Ground)) return &kGroundBonus;
  if (unit->HasClassFlags(ClassFlag::Surface)) return &kSurfaceBonus;
  if (unit->HasClassFlags(ClassFlag::Sub)) return &kSubBonus;
  return nullptr;
}

Unit* AsUnit(Obj* object) {
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<Unit*>(object) : nullptr;
}

}  // namespace

int32_t Unit::GetLevel() const {
  int32_t level = 1;
  for (int32_t kills : kLevelKills) {
    if (Kills < kills) break;
    ++level;
  }
  return level;
}

int32_t Unit::KillsForNextLevel() const {
  const int32_t level = GetLevel();
  return level < kTopLevel ? kLevelKills[level - 1] : 0;
}

bool Unit::IsArmedNonMega() const { return HasClassFlags(ClassFlag::Gun) && !HasClassFlags(ClassFlag::MegaUnit); }

bool AIGroup::AllMembersHaveFlags(uint32_t a, uint32_t b) const {
  for (const Unit* member : Members) {
    if (!member) continue;
    const bool hasA = (member->ClassFlags & a) == a;
    const bool hasB = b != 0 && (member->ClassFlags & b) == b;
    if (!hasA && !hasB) return false;
  }
  return true;
}

void World::AddKill(Unit* unit, uint8_t announce) {
  if (!unit) return;
  const int32_t next = unit->KillsForNextLevel();
  // The count stops at the largest the record holds rather than turning negative.
  if (unit->Kills < INT16_MAX) ++unit->Kills;
  // A level is gained exactly when the total reaches a threshold; level 10 has none to reach.
  if (!unit->IsArmedNonMega() || unit->Kills != next) return;
  const int32_t level = unit->GetLevel();
  if (level >= kAnnouncedLevel && unit->Owner && unit->Owner == localPlayer && announce) {
    Tell(WorldMessage(unit->Owner, kTextLevelGained, kEnglishLevelGained).Name(unit).Number(level));
    if (host) host->PlaySound(kSoundLevelUp, nullptr, nullptr);
  }
  const LevelBonus* bonus = BonusFor(unit);
  if (!bonus) return;
  unit->MaxHealth *= bonus->maxHealth;
  unit->Attack *= bonus->attack;
  unit->Speed *= bonus->speed;
  unit->Range *= bonus->range;
}

void Combat::CreditKill(Unit* killer, Unit* victim) {
  if (!killer || !victim) return;
  // A shot's kill is its launcher's; a felled tree is the shot's own, which earns nobody a level.
  Unit* credited = killer;
  if (killer->HasClassFlags(ClassFlag::Ammo) && !victim->HasClassFlags2(ClassFlag2::Tree)) {
    if (Unit* launcher = AsUnit(killer->Link.Get())) credited = launcher;
  }
  Player* player = credited->Owner;
  if (!player || !victim->Owner) return;
  ++player->stats.NumKilled;
  world.AddKill(credited, 1);
  if (victim->HasClassFlags(ClassFlag::Building)) ++player->stats.BuildingsDestroyed;
  if (victim->HasClassFlags(ClassFlag::MegaUnit)) {
    // Only the first enemy mega unit a player destroys earns the points.
    if (player->stats.MegaUnitsKilled == 0) {
      player->ResearchPoints += kMegaUnitResearchPoints;
      if (world.host) {
        world.host->ShowMessage(WorldMessage(player, kTextMegaUnitDestroyed, kEnglishMegaUnitDestroyed)
                                    .Text(victim->Owner->Name.Text())
                                    .Name(victim));
      }
    }
    ++player->stats.MegaUnitsKilled;
  }
}
