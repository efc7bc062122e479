// The sound events: the table of names, file names of the variants, loudness and pan, and the rules of the
// events that need no world object.
#include "game/services/SoundEvents.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/sound/SoundManager.h"
#include "game/services/XmlValues.h"

namespace {

// Every event's name by number; 45 and 46 share their name and so their files.
constexpr const char* kEventNames[kSoundEventCount] = {
    "",
    "UnitFire",
    "UnitMoving",
    "UnitIdle",
    "UnitTurret",
    "BulletHit",
    "BulletStream",
    "BulletHitGround",
    "BulletHitWater",
    "BulletHitMetal",
    "BulletHitShield",
    "BulletHitTree",
    "BuildingUnit",
    "Weld",
    "Build",
    "JetFlyby",
    "Explode",
    "ExplodeUnitAir",
    "ExplodeUnitSub",
    "ExplodeUnitSurface",
    "ExplodeUnitGround",
    "ExplodeBuilding",
    "ExplodeMegaUnit",
    "InfantryDied",
    "UnitBuilt",
    "UnitBuiltAir",
    "UnitBuiltSub",
    "UnitBuiltSurface",
    "UnitBuiltGround",
    "UnitBuiltTurret",
    "BuiltBuilding",
    "BuiltBuildingBig",
    "BuiltBuildingSmall",
    "BuiltWall",
    "EnvForest",
    "EnvLake",
    "EnvWind",
    "MineResources",
    "DumpResources",
    "RepairUnit",
    "TreeDestroyed",
    "GateOpen",
    "GateClosed",
    "SelectionChanged",
    "ObjectiveComplete",
    "toinka01",
    "toinka01",
    "Whoosh21",
    "Whoosh20",
    "GameWon",
    "GameLost",
    "PlayerDefeated",
    "CantBuildUnit",
    "Thunder",
    "MenuSelect",
    "MenuChange",
    "NewPopUp",
    "RadarBlip",
    "ResearchComplete",
    "PowerLow",
    "ConfirmMoveOrder",
    "ConfirmAttackOrder",
    "GlobalNotifyOnBuild",
    "LevelUp",
    "UnitSelected",
    "UnitSelectedAir",
    "UnitSelectedSub",
    "UnitSelectedSea",
    "UnitSelectedGnd",
    "UnitMove",
    "UnitMoveAir",
    "UnitMoveSub",
    "UnitMoveSea",
    "UnitMoveGnd",
    "UnitAttack",
    "UnitAttackAir",
    "UnitAttackSub",
    "UnitAttackSea",
    "UnitAttackGnd",
    "UnitDied",
    "UnitDiedAir",
    "UnitDiedSub",
    "UnitDiedSea",
    "UnitDiedGnd",
    "UnitChatter",
    "UnitChatterAir",
    "UnitChatterSub",
    "UnitChatterSea",
    "UnitChatterGnd",
    "UnitChatterAttack",
    "UnitCantAttack",
    "MegaUnitResponse",
    "NotifyOre",
    "NotifyPopulation",
    "NotifyPower",
    "NotifyPosition",
    "NotifyCountdown",
    "NotifyFiringSeq",
    "NotifyMissileStarted",
    "NotifyMissileLaunch",
    "NotifyMegaUnitStarted",
    "NotifyMegaUnitCompleted",
    "NotifyBaseHealthAttack",
    "NotifyBaseHealthLow",
    "NotifyBaseHealthCritical",
    "NotifyBaseDestroyed",
    "NotifyMissileNeutralized",
    "NotifyStorageLow",
    "NotifyBaseNone",
};

// A random number from 0 to 99 for the voice chance.
int32_t Percent() { return Rand() % 100; }

}  // namespace

const char* SoundEventName(int32_t event) {
  return event >= 0 && event < kSoundEventCount ? kEventNames[event] : nullptr;
}

int32_t FindSoundEvent(const char* name) {
  if (!name) return -1;
  for (int32_t event = 0; event < kSoundEventCount; ++event)
    if (std::strcmp(kEventNames[event], name) == 0) return event;
  return -1;
}

String SoundEventFileName(int32_t event, int32_t variantCount, int32_t variant) {
  const char* name = SoundEventName(event);
  if (!name || variantCount < 1) return String();
  const char* folder = IsVoiceSoundEvent(event) ? "voices\\" : "";
  char file[320];
  if (variantCount == 1)
    std::snprintf(file, sizeof(file), "sounds\\%s%s.ogg", folder, name);
  else
    std::snprintf(file, sizeof(file), "sounds\\%s%s %02d.ogg", folder, name, variant);
  return String(file);
}

SoundLevel ComputeSoundLevel(const SoundPlace& place, Vector2D centre, float radius, bool looping) {
  SoundLevel level;
  if (radius > 0.0f) {
    if (place.objectPosition && place.emitterPosition) {
      const float dx = place.emitterPosition->x - centre.x;
      const float dy = place.emitterPosition->y - centre.y;
      level.volume = static_cast<int32_t>((1.0f - std::sqrt(dx * dx + dy * dy) / radius) * 100.0f);
      level.pan = static_cast<int32_t>((place.objectPosition->x - centre.x) / radius * 100.0f);
    }
    if (place.position) {
      const float dx = place.position->x - centre.x;
      const float dy = place.position->y - centre.y;
      const float squared = dx * dx + dy * dy;
      if (squared >= radius * radius) {
        level.refused = true;
        return level;
      }
      level.volume = static_cast<int32_t>((1.0f - std::sqrt(squared) / radius) * 100.0f);
      level.pan = static_cast<int32_t>((place.position->x - centre.x) / radius * 100.0f);
    }
  }
  if (level.volume <= 0 && !looping) {
    level.refused = true;
    return level;
  }
  // An object apart from its emitter (a turret on a moving hull, a shot's target) can lie outside the field
  // while its emitter is inside: the pan would leave the range the mixer takes.
  if (level.pan < -100) level.pan = -100;
  if (level.pan > 100) level.pan = 100;
  if (level.volume < 1) level.volume = 1;
  if (level.volume > 100) level.volume = 100;
  return level;
}

SoundEvents::SoundEvents() {
  for (int32_t& count : variantCounts) count = 1;
}

int32_t SoundEvents::CountSoundVariants(const TiXmlNode* schemaRoot) {
  for (int32_t& count : variantCounts) count = 1;
  const TiXmlElement* soundsElement = schemaRoot ? schemaRoot->FirstChildElement("sounds") : nullptr;
  if (!soundsElement) return 0;
  int32_t applied = 0;
  for (const TiXmlElement* group = soundsElement->FirstChildElement("group"); group;
       group = group->NextSiblingElement("group")) {
    // Schema values may also come as "property" children, as everywhere in the schema.
    const char* name = GetXmlProperty(group, "Name");
    int32_t number = 0;
    if (!name || !ScanInt(GetXmlProperty(group, "Num"), number)) continue;
    // A count from data beyond what a file name can carry (two digits) is no count at all.
    if (number < 0 || number > 100) continue;
    for (int32_t event = 0; event < kSoundEventCount; ++event) {
      if (std::strcmp(kEventNames[event], name) != 0) continue;
      variantCounts[event] = number;
      ++applied;
    }
  }
  return applied;
}

int32_t SoundEvents::GetVariantCount(int32_t event) const {
  return event >= 0 && event < kSoundEventCount ? variantCounts[event] : 0;
}

void SoundEvents::SetVariantCount(int32_t event, int32_t count) {
  if (event >= 0 && event < kSoundEventCount && count >= 0) variantCounts[event] = count;
}

int32_t SoundEvents::CountPlayingSoundEvent(const SoundManager& sounds, int32_t event) {
  int32_t count = 0;
  for (int32_t i = 0; i < sounds.PlayingCount(); ++i)
    if (sounds.PlayingCopy(i)->group == event) ++count;
  return count;
}

int32_t SoundEvents::PlaySoundEvent(SoundManager& sounds, const SoundEventState& state, const char* name) {
  const int32_t event = FindSoundEvent(name);
  if (event < 0) return S_FALSE;
  return PlaySoundEvent(sounds, state, event, nullptr);
}

int32_t SoundEvents::PlaySoundEvent(SoundManager& sounds, const SoundEventState& state, int32_t event,
                                    const Vector2D* position) {
  if (event < 0 || event >= kSoundEventCount) return S_FALSE;
  if (state.soundVolume == 0 || (state.paused && state.playing) || state.silentState) return S_FALSE;
  if (IsVoiceSoundEvent(event) && (voiceClock.Elapsed() < 0.5L || state.enableVoiceSounds == 0)) return S_FALSE;
  if (IsNotifySoundEvent(event) && state.enableNotifyVoices == 0) return S_FALSE;

  bool looping = false;
  switch (event) {
    // A unit's own sounds, deaths and completions by domain, and the selection and chatter voices name the
    // object they belong to.
    case kSoundUnitFire:
    case kSoundUnitMoving:
    case kSoundUnitIdle:
    case kSoundUnitTurret:
    case kSoundBulletHit:
    case kSoundBulletStream:
    case kSoundBuildingUnit:
    case kSoundExplode:
    case kSoundUnitBuilt:
    case kSoundUnitSelected:
    case kSoundUnitChatter:
      return S_FALSE;
    case 7:
    case 10:
    case 11:
    case 13:
    case 14:
      if (sounds.PlayingCount() > 20) return S_FALSE;
      break;
    case kSoundEnvForest:
    case kSoundEnvLake:
    case kSoundEnvWind:
    case kSoundRepairUnit:
      looping = true;
      break;
    case kSoundMineResources:
    case kSoundDumpResources:
      if (sounds.PlayingCount() > 6 || CountPlayingSoundEvent(sounds, event) >= 2) return S_FALSE;
      break;
    case kSoundTreeDestroyed:
      if (sounds.PlayingCount() > 10) return S_FALSE;
      break;
    case kSoundGateOpen:
    case kSoundGateClosed:
      if (sounds.PlayingCount() > 15) return S_FALSE;
      break;
    case kSoundUnitMove:
    case kSoundUnitAttack:
      if (Percent() >= state.percChanceVoice) {
        const int32_t confirmation = event == kSoundUnitMove ? kSoundConfirmMoveOrder : kSoundConfirmAttackOrder;
        return PlaySoundEvent(sounds, state, confirmation, nullptr);
      }
      break;
    case kSoundUnitDied:
      if (Percent() >= state.percChanceVoice) return S_FALSE;
      break;
    case kSoundNotifyCountdown:
      if (state.gameTime < countdownTime + 10.0f) return S_FALSE;
      countdownTime = state.gameTime;
      break;
    default:
      break;
  }

  SoundPlace place;
  place.position = position;
  SoundLevel level = ComputeSoundLevel(place, state.viewCentre, state.radius, looping);
  if (level.refused) return S_FALSE;
  if (!IsFixedVolumeSoundEvent(event)) level.volume = static_cast<int32_t>(level.volume * state.crowdFactor);

  if (IsVoiceSoundEvent(event)) voiceClock.Restart();
  const int32_t variants = variantCounts[event];
  if (variants < 1) return S_FALSE;
  const int32_t variant = variants > 1 ? Rand() % variants : 0;
  const String file = SoundEventFileName(event, variants, variant);
  int channel = 0;
  const int32_t result = sounds.Play(file, state.packageName, looping, level.pan, level.volume, &channel, 0, event, 0);
  return Failed(result) ? result : S_OK;
}
