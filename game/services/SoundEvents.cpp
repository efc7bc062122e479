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

// Null for a number outside the table; SoundEventFileName relies on this as its range check.
const char* SoundEventName(int32_t event) {
  return event >= 0 && event < kSoundEventCount ? kEventNames[event] : nullptr;
}

// The lowest number wins, so "toinka01" gives 45 and not 46. Null and unknown names give -1, which
// the caller must test before using it as an index.
int32_t FindSoundEvent(const char* name) {
  if (!name) return -1;
  for (int32_t event = 0; event < kSoundEventCount; ++event)
    if (std::strcmp(kEventNames[event], name) == 0) return event;
  return -1;
}

// The number is left out when there is one variant: event 1 gives "UnitFire.ogg" with a count of
// 1, but "UnitFire 02.ogg" for variant 2 of 3. Variants count from 0. An unknown event or a count
// below 1 gives an empty name.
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

// Volume falls linearly from 100 at the centre to 0 at the radius, and pan follows the x distance
// alone. With a radius of 400, a point 100 away has volume 75, and a point 200 to the left has pan
// -50.
SoundLevel ComputeSoundLevel(const SoundPlace& place, Vector2D centre, float radius, bool looping) {
  SoundLevel level;
  // Without a radius the level keeps its defaults, which also avoids dividing by zero.
  if (radius > 0.0f) {
    // The emitter decides how loud the sound is, the object from which side it comes.
    if (place.objectPosition && place.emitterPosition) {
      const float dx = place.emitterPosition->x - centre.x;
      const float dy = place.emitterPosition->y - centre.y;
      level.volume = static_cast<int32_t>((1.0f - std::sqrt(dx * dx + dy * dy) / radius) * 100.0f);
      level.pan = static_cast<int32_t>((place.objectPosition->x - centre.x) / radius * 100.0f);
    }
    // An explicit position comes second and so replaces the values taken from the objects.
    if (place.position) {
      const float dx = place.position->x - centre.x;
      const float dy = place.position->y - centre.y;
      const float squared = dx * dx + dy * dy;
      // Comparing squares saves the root for points out of hearing. The edge itself counts as
      // outside, and this refusal holds for looping sounds too.
      if (squared >= radius * radius) {
        level.refused = true;
        return level;
      }
      level.volume = static_cast<int32_t>((1.0f - std::sqrt(squared) / radius) * 100.0f);
      level.pan = static_cast<int32_t>((place.position->x - centre.x) / radius * 100.0f);
    }
  }
  // A looping sound is let through at any distance from its emitter and raised to volume 1 below,
  // so an emitter at 1.5 times the radius gives -50 and then 1. Other sounds are refused once the
  // truncated volume reaches 0.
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

// One variant each until the schema is read, which means one file without a number in its name.
SoundEvents::SoundEvents() {
  for (int32_t& count : variantCounts) count = 1;
}

// Resets the counts first, so a second schema leaves nothing of the first. The result counts
// events set, not groups: one group named "toinka01" adds 2.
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
    // The search does not stop at the first hit because two events can share a name. A count of 0
    // is stored as well and silences the event, since PlaySoundEvent then finds no file to choose.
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

// Copies are counted under the event number they were started with, which is the number after
// PlaySoundEvent has replaced a general event by a special one.
int32_t SoundEvents::CountPlayingSoundEvent(const SoundManager& sounds, int32_t event) {
  int32_t count = 0;
  for (int32_t i = 0; i < sounds.PlayingCount(); ++i)
    if (sounds.PlayingCopy(i)->group == event) ++count;
  return count;
}

// Plays without object or position, so the level keeps its default place. An unknown name is
// refused like any muted sound.
int32_t SoundEvents::PlaySoundEvent(SoundManager& sounds, const SoundEventState& state, const char* name) {
  const int32_t event = FindSoundEvent(name);
  if (event < 0) return S_FALSE;
  return PlaySoundEvent(sounds, state, event, nullptr);
}

int32_t SoundEvents::PlaySoundEvent(SoundManager& sounds, const SoundEventState& state, int32_t event,
                                    const Vector2D* position) {
  return PlaySoundEvent(sounds, state, event, nullptr, nullptr, position);
}

// The result doubles as the offset inside a voice family: UnitSelected is 64, so 1 leads to
// UnitSelectedAir (65) and 4 to UnitSelectedGnd (68). The name table must keep this order. An
// object with both Surface and Ground, or with none of the flags, gives 0 and keeps the plain
// form.
int32_t SoundDomain(const SoundObject& object) {
  if (object.Has(SoundObject::Airborne)) return 1;
  if (object.Has(SoundObject::Sub)) return 2;
  if (object.Has(SoundObject::Surface) && !object.Has(SoundObject::Ground)) return 3;
  if (object.Has(SoundObject::Ground) && !object.Has(SoundObject::Surface)) return 4;
  return 0;
}

// Changes the event in place, and only for the five voice families that have domain forms. Other
// events, a null object and domain 0 leave it as it was.
void SoundEvents::PickSoundVariant(int32_t& event, const SoundObject* object, bool force) const {
  if (!object) return;
  if (event != kSoundUnitSelected && event != kSoundUnitMove && event != kSoundUnitAttack && event != kSoundUnitDied &&
      event != kSoundUnitChatter)
    return;
  const int32_t domain = SoundDomain(*object);
  if (domain == 0) return;
  if (force) {
    event += domain;
    return;
  }
  // Every file of the family is equally likely: the plain form's and the domain form's together.
  const int32_t plain = variantCounts[event];
  // With 2 plain and 3 domain files, picks 0 to 2 take the domain form and 3 and 4 the plain one.
  // The caller then draws evenly inside the chosen form, so each file has a chance of one in five.
  // With no files at all the event stays plain.
  const int32_t specific = variantCounts[event + domain];
  const int32_t total = plain + specific;
  const int32_t pick = total > 0 ? Rand() % total : 0;
  if (pick < specific) event += domain;
}

namespace {

// How many playing copies carry the event and the user value.
int32_t CountPlayingWithValue(const SoundManager& sounds, int32_t event, int32_t value) {
  // The user value is the type's sound id, so the limit built on this applies to each type sound
  // separately and not to the event as a whole.
  int32_t count = 0;
  for (int32_t i = 0; i < sounds.PlayingCount(); ++i) {
    const Sound* copy = sounds.PlayingCopy(i);
    if (copy->group == event && copy->userValue == value) ++count;
  }
  return count;
}

}  // namespace

// Works in stages: general refusals, then the rules of the event, which may replace it or pick a
// type's own file, then the level, then the file and the start. Each refusal returns S_FALSE, so
// callers can tell it from a failure of the sound manager.
int32_t SoundEvents::PlaySoundEvent(SoundManager& sounds, const SoundEventState& state, int32_t event,
                                    const SoundObject* object, const SoundObject* emitter, const Vector2D* position) {
  // Must come first, as the number indexes the variant counts further down.
  if (event < 0 || event >= kSoundEventCount) return S_FALSE;
  if (emitter && !emitter->Has(SoundObject::InSoundField)) return S_FALSE;
  // A pause silences events only while a game is being played; outside of play the paused flag has
  // no effect here.
  if (state.soundVolume == 0 || (state.paused && state.playing) || state.silentState) return S_FALSE;
  // Half a second must pass after one voice before the next, so quick orders do not make voices
  // talk over each other.
  if (IsVoiceSoundEvent(event) && (voiceClock.Elapsed() < 0.5L || state.enableVoiceSounds == 0)) return S_FALSE;
  if (IsNotifySoundEvent(event) && state.enableNotifyVoices == 0) return S_FALSE;

  bool looping = false;
  int32_t userValue = 0;
  const char* typeFile = nullptr;
  // The type's own sound of a slot: its file and number, or nothing when the type has none.
  auto typeSound = [&](int32_t slot) -> bool {
    // On success this also sets typeFile and userValue, so it must run before anything that reads
    // them. Sound id 0 means the type has no sound in the slot.
    if (!object) return false;
    const int32_t id = object->soundIds[slot];
    if (id == 0 || !state.unitSoundNames || id >= state.unitSoundNames->Count()) return false;
    const String& name = (*state.unitSoundNames)[id];
    if (name.IsEmpty() || name.length > 259) return false;
    typeFile = name.Text();
    userValue = id;
    return true;
  };
  switch (event) {
    case kSoundUnitFire:
      if (!typeSound(kUnitSoundFire)) return S_FALSE;
      // At most four copies of the same fire sound play at once; the fifth is refused. Other fire
      // sounds have their own four.
      if (CountPlayingWithValue(sounds, event, userValue) >= 4) return S_FALSE;
      break;
    case kSoundUnitMoving:
      if (!typeSound(kUnitSoundMove)) return S_FALSE;
      looping = true;
      break;
    case kSoundUnitIdle:
      if (state.enableIdleSounds == 0 || !typeSound(kUnitSoundIdle)) return S_FALSE;
      looping = true;
      break;
    case kSoundUnitTurret:
      // The limit looks at everything playing: with 16 sounds running, no turret sound is added.
      if (!typeSound(kUnitSoundTurret) || sounds.PlayingCount() > 15) return S_FALSE;
      looping = true;
      break;
    case kSoundBulletHit:
      if (!object || object->soundIds[kUnitSoundHit] == 0) return S_FALSE;
      // Hit sound 1 is the common metal hit, with its own files.
      if (object->soundIds[kUnitSoundHit] == 1) {
        // typeFile stays null here, so the file comes from the variants of the new event and not
        // from the type's list.
        event = kSoundBulletHitMetal;
      } else if (!typeSound(kUnitSoundHit)) {
        return S_FALSE;
      }
      break;
    case kSoundBulletStream:
      if (!typeSound(kUnitSoundFire)) return S_FALSE;
      looping = true;
      break;
    case kSoundBuildingUnit:
      if (!object || object->Has(SoundObject::Gun) || !typeSound(kUnitSoundFire)) return S_FALSE;
      looping = true;
      break;
    case kSoundExplode:
      if (!object) return S_FALSE;
      // The order of the tests decides: infantry and mega units have their own sound whatever
      // their domain. An object with both Surface and Ground, or with no flag at all, falls to the
      // surface sound.
      if (object->Has(SoundObject::Infantry))
        event = kSoundInfantryDied;
      else if (object->Has(SoundObject::MegaUnit))
        event = 22;
      else if (object->Has(SoundObject::Airborne))
        event = 17;
      else if (object->Has(SoundObject::Sub))
        event = 18;
      else if (object->Has(SoundObject::Surface) && !object->Has(SoundObject::Ground))
        event = 19;
      else if (object->Has(SoundObject::Ground) && !object->Has(SoundObject::Surface))
        event = 20;
      else
        event = 19;
      break;
    case kSoundUnitBuilt:
      if (!object) return S_FALSE;
      // Static is tested first, so a static object gets the turret sound (29) even when it also
      // has a domain flag.
      if (object->Has(SoundObject::Static))
        event = 29;
      else if (object->Has(SoundObject::Airborne))
        event = 25;
      else if (object->Has(SoundObject::Sub))
        event = 26;
      else if (object->Has(SoundObject::Surface) && !object->Has(SoundObject::Ground))
        event = 27;
      else if (object->Has(SoundObject::Ground) && !object->Has(SoundObject::Surface))
        event = 28;
      else
        event = 27;
      break;
    case 7:
    case 10:
    case 11:
    case 13:
    case 14:
      // These frequent effects are the first to give way in a crowd: they are refused once 21
      // sounds are playing.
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
      // Two limits apply, a general one of seven sounds playing and one of two copies of this same
      // event.
      if (sounds.PlayingCount() > 6 || CountPlayingSoundEvent(sounds, event) >= 2) return S_FALSE;
      break;
    case kSoundTreeDestroyed:
      if (sounds.PlayingCount() > 10) return S_FALSE;
      break;
    case kSoundGateOpen:
    case kSoundGateClosed:
      if (sounds.PlayingCount() > 15) return S_FALSE;
      break;
    case kSoundUnitSelected:
      if (!object) return S_FALSE;
      // Percent gives 0 to 99, so a chance of 100 always passes and 0 never does. When the voice
      // loses, the plain selection sound plays instead; that event has no case of its own here, so
      // the call goes only one level deep.
      if (!state.selectionAllMobileGuns || Percent() >= state.percChanceVoice)
        return PlaySoundEvent(sounds, state, kSoundSelectionChanged, nullptr, nullptr, nullptr);
      PickSoundVariant(event, object, false);
      break;
    case kSoundUnitMove:
    case kSoundUnitAttack:
      if (Percent() >= state.percChanceVoice) {
        // An order is still acknowledged when no voice is chosen. The confirmation drops object
        // and position, so it sounds the same wherever the order was given.
        const int32_t confirmation = event == kSoundUnitMove ? kSoundConfirmMoveOrder : kSoundConfirmAttackOrder;
        return PlaySoundEvent(sounds, state, confirmation, nullptr, nullptr, nullptr);
      }
      PickSoundVariant(event, object, false);
      break;
    case kSoundUnitDied:
      if (Percent() >= state.percChanceVoice) return S_FALSE;
      PickSoundVariant(event, object, false);
      break;
    case kSoundUnitChatter:
      if (!object || Percent() >= state.percChanceVoice) return S_FALSE;
      // An object that fired less than 5 ago uses UnitChatterAttack (89) in one case out of five,
      // and its normal chatter otherwise.
      if (object->sinceFired < 5.0f && Percent() < 20)
        event = 89;
      else
        PickSoundVariant(event, object, false);
      break;
    case kSoundNotifyCountdown:
      // Keeps two countdown notices at least 10 apart in game time. The time is stored as soon as
      // this rule passes, before the level is computed.
      if (state.gameTime < countdownTime + 10.0f) return S_FALSE;
      countdownTime = state.gameTime;
      break;
    default:
      break;
  }

  SoundPlace place;
  // Both are needed, since one gives the pan and the other the volume. An object without an
  // emitter is heard as if it had no place.
  if (object && emitter) {
    place.objectPosition = &object->position;
    place.emitterPosition = &emitter->position;
  }
  place.position = position;
  SoundLevel level = ComputeSoundLevel(place, state.viewCentre, state.radius, looping);
  if (level.refused) return S_FALSE;
  // Applied after the refusal test, so a crowd makes a sound quieter but does not refuse it:
  // volume 80 with a factor of 0.5 becomes 40.
  if (!IsFixedVolumeSoundEvent(event)) level.volume = static_cast<int32_t>(level.volume * state.crowdFactor);

  String file;
  if (typeFile) {
    file = String(typeFile);
  } else {
    // Restarted only here, after the rules and the level have let the voice through, so a voice
    // refused by them does not hold back the next one.
    if (IsVoiceSoundEvent(event)) voiceClock.Restart();
    const int32_t variants = variantCounts[event];
    // A count of 0 means the event has no files; this test also keeps the remainder below from
    // dividing by zero.
    if (variants < 1) return S_FALSE;
    const int32_t variant = variants > 1 ? Rand() % variants : 0;
    file = SoundEventFileName(event, variants, variant);
  }
  int channel = 0;
  // The event and the user value go along with the copy, so that the counting methods can find it
  // again for the limits above.
  const int32_t result = sounds.Play(file, state.packageName, looping, level.pan, level.volume, &channel,
                                     emitter ? emitter->owner : 0, event, userValue);
  // A success code of the sound manager becomes plain S_OK, which leaves S_FALSE to mean refused;
  // failures are passed on unchanged.
  return Failed(result) ? result : S_OK;
}
