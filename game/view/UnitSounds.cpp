// UnitSounds: the sound field near the view with the looping sounds of units, the jet fly-by, chatter, factory
// noise, the sounds of the world's events, and the loading of the unit types' sounds.
#include "game/view/UnitSounds.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/core/Random.h"
#include "engine/platform/Stopwatch.h"
#include "game/services/GameSettings.h"
#include "game/world/ObjBase.h"
#include "game/world/Unit.h"
#include "game/world/World.h"

namespace {

// The sound events of the announcements the event table has no name for.
constexpr int32_t kSoundBuiltBuilding = 30;
constexpr int32_t kSoundBuiltBuildingBig = 31;
constexpr int32_t kSoundBuiltBuildingSmall = 32;
constexpr int32_t kSoundBuiltWall = 33;
constexpr int32_t kSoundResearchComplete = 58;
constexpr int32_t kSoundMegaUnitStarted = 100;

constexpr float kMaxFlybyWait = 5.0f;
// The limit is compared with "not above", so a new shot may start while three copies play, which
// makes four at most.
constexpr int32_t kLaserSoundLimit = 3;
// The unit-sound names a byte can point at.
constexpr int32_t kMaxUnitSoundNames = 256;

// The events that have no files of their own (a unit type's sounds or another event play for them), and the repair
// loop, which is loaded with its first use.
bool NotPreloaded(int32_t event) {
  // The first test takes a whole range of event numbers, so an event placed between its two ends
  // is left out of the preload as well.
  return (event >= kSoundUnitFire && event <= kSoundBulletStream) || event == kSoundBuildingUnit ||
         event == kSoundExplode || event == kSoundUnitBuilt || event == kSoundRepairUnit;
}

// The conversion gives the address of the Obj part. The owner tag must be made from this pointer,
// because the player is asked about sounds by Obj pointer, and the two addresses have to match.
const Obj* Identity(const Unit* object) { return object; }

}  // namespace

// Null gives a default record. PlaySoundEvent therefore decides by the original pointer, not by
// the record, whether the player gets an object at all.
SoundObject UnitSounds::Describe(const Unit* object) {
  SoundObject record;
  if (!object) return record;
  record.owner = reinterpret_cast<uintptr_t>(Identity(object));
  record.position = object->Pos;
  record.name = object->Name.Text();
  // World flags and sound flags are separate sets of bits, so they are paired here by name. A
  // class the sound rules should know needs a row in this table.
  static constexpr struct {
    uint32_t classFlag;
    uint32_t soundFlag;
  } kFlags[] = {
      {ClassFlag::Airborne, SoundObject::Airborne}, {ClassFlag::Sub, SoundObject::Sub},
      {ClassFlag::Surface, SoundObject::Surface},   {ClassFlag::Ground, SoundObject::Ground},
      {ClassFlag::Infantry, SoundObject::Infantry}, {ClassFlag::MegaUnit, SoundObject::MegaUnit},
      {ClassFlag::Static, SoundObject::Static},     {ClassFlag::Gun, SoundObject::Gun},
      {ClassFlag::Mobile, SoundObject::Mobile},
  };
  for (const auto& flag : kFlags)
    if (object->HasClassFlags(flag.classFlag)) record.flags |= flag.soundFlag;
  if (object->HasClassFlags2(ClassFlag2::InSoundField)) record.flags |= SoundObject::InSoundField;
  // The length comes from the record, so the object's array must be at least as long and in the
  // same order.
  std::memcpy(record.soundIds, object->SoundIds, sizeof(record.soundIds));
  record.sinceFired = object->FireTimer;
  return record;
}

// Without a player the result is 1, the code of a refused sound. The records live on this call's
// stack, so the pointers handed to Play hold only until it returns.
int32_t UnitSounds::PlaySoundEvent(int32_t event, const Unit* object, const Unit* emitter, const Vector2D* position) {
  if (!player) return 1;
  const SoundObject objectRecord = Describe(object);
  const SoundObject emitterRecord = Describe(emitter);
  return player->Play(event, object ? &objectRecord : nullptr, emitter ? &emitterRecord : nullptr, position);
}

void UnitSounds::PlayWorldSound(int32_t event, const Unit* object, const Unit* emitter, const Vector2D* position) {
  if (!player) return;
  // A laser's shot is heard from its muzzle whether it stands in the field or not, as a few at most.
  if (event == kSoundUnitFire && !emitter && object && object->HasClassFlags2(ClassFlag2::Laser)) {
    // A sound number of 0 means the type has no fire sound, and the shot stays silent. Otherwise
    // the copies are counted per sound number, so types that share a fire sound also share the
    // limit.
    const int32_t id = object->SoundIds[kUnitSoundFire];
    if (id == 0 || !CanStartSound(event, id, kLaserSoundLimit)) return;
  }
  PlaySoundEvent(event, object, emitter, position);
}

bool UnitSounds::CanStartSound(int32_t event, int32_t soundId, int32_t limit) const {
  return player && player->CountPlayingWithValue(event, soundId) <= limit;
}

// Asking every frame is harmless: the call does nothing for an object outside the field, while
// paused, or when the event already plays for it. UpdateUnitSoundField relies on this to keep
// loops going without remembering what it started.
void UnitSounds::PlayUnitSound(const Unit* object, int32_t event) {
  if (!player || !object || !object->HasClassFlags2(ClassFlag2::InSoundField) || paused) return;
  if (player->IsPlaying(event, object)) return;
  // Here the limit itself refuses, unlike in CanStartSound: with maxSameLoops at 3, the fourth
  // object of the same name stays silent.
  if (player->CountPlaying(event, object->Name.Text()) >= maxSameLoops) return;
  // The object is its own emitter, so the copy belongs to it and can later be found by IsPlaying,
  // Stop and Adjust.
  PlaySoundEvent(event, object, object, nullptr);
}

void UnitSounds::StopUnitSound(const Unit* object, int32_t event) {
  if (player && object && object->HasClassFlags2(ClassFlag2::InSoundField)) player->Stop(event, object);
}

// One timer serves all factories, so a noise from one silences the others for the wait. The timer
// must fall below zero, so at its starting value of 0 nothing sounds until Update has taken off a
// step.
void UnitSounds::PlayFactoryBuildSound(const Unit* object) {
  if (!player || !object || !object->HasClassFlags2(ClassFlag2::InSoundField) || factoryTimer >= 0) return;
  if (!object->HasClass("FactoryBuildSound")) return;
  // The wait is 2 seconds stretched by the random fraction: 0.5 gives 3 seconds.
  factoryTimer = 2.0f * (1.0f + SharedRandom().Fraction());
  PlaySoundEvent(kSoundBuild, object, nullptr, &object->Pos);
}

// The InSoundField mark remembers the result of the last pass. Comparing it with the new result
// tells entering from staying and leaving, and the play and stop helpers act only on marked
// objects.
void UnitSounds::UpdateUnitSoundField(const World& world, Unit* object) {
  if (!object || titleDemo) return;
  // Squares are compared to spare a root for objects that are out of range. The test is strict, so
  // a radius of 0 puts nothing in the field.
  bool inside = object->Pos.DistanceSquared(centre) < radius * radius;
  if (inside && fogOfWar && world.localPlayer) {
    const int32_t tileWidth = world.tileWidth > 0 ? world.tileWidth : 1;
    const int32_t tileHeight = world.tileHeight > 0 ? world.tileHeight : 1;
    // Half a tile is added because tile centres lie at multiples of the tile size: with 32-pixel
    // tiles, x 40 gives (40 + 16) / 32 = column 1.
    int32_t column = (static_cast<int32_t>(object->Pos.x + 0.5f) + tileWidth / 2) / tileWidth;
    int32_t row = (static_cast<int32_t>(object->Pos.y + 0.5f) + tileHeight / 2) / tileHeight;
    // An object an even number of tiles wide is centred on a tile edge, which rounds up. At x 48
    // with 32-pixel tiles the result is 2, and stepping back gives 1, the left of its two middle
    // tiles.
    if (object->Width % 2 == 0) --column;
    if (object->Height % 2 == 0) --row;
    const Array<uint16_t>& words = world.pathGrid.VisibilityArray;
    const int64_t index = int64_t(row) * world.mapWidth + column;
    // The column is tested by itself because a column past the map's edge would still give a valid
    // index, in the next row. A tile without a visibility word counts as unseen, so its object is
    // silent.
    inside = column >= 0 && column < world.mapWidth && index >= 0 && index < words.Count() &&
             (words[int32_t(index)] & world.localPlayer->VisionMask) != 0;
  }
  const bool wasInside = object->HasClassFlags2(ClassFlag2::InSoundField);
  if (!inside) {
    if (wasInside) {
      // The mark is already gone when the sounds are stopped, so the player is called directly:
      // StopUnitSound would ignore an unmarked object. Event 0 stops all of the object's copies.
      object->ClassFlags2 &= ~ClassFlag2::InSoundField;
      if (player) player->Stop(0, object);
    }
    return;
  }
  const bool airborne = object->HasClassFlags(ClassFlag::Airborne);
  // Only a jet at exactly full altitude flies by; one still climbing or descending has just its
  // moving loop.
  const bool flyby = airborne && object->Altitude == 1.0f && object->HasClassFlags2(ClassFlag2::SoundJetFlyby);
  if (!wasInside) {
    // The mark has to be set before the loops below, since PlayUnitSound refuses an object without
    // it.
    object->ClassFlags2 |= ClassFlag2::InSoundField;
    if (flyby) {
      if (!paused && player && !player->IsPlaying(kSoundJetFlyby, object) &&
          player->CountPlaying(kSoundJetFlyby, object->Name.Text()) < maxSameLoops)
        PlaySoundEvent(kSoundJetFlyby, object, object, nullptr);
      // Entering the field ignores the running wait but starts a new one, even if the sound was
      // refused. The timer is shared, so this also delays the repeated fly-by of other jets.
      flybyTimer = SharedRandom().Fraction() * kMaxFlybyWait;
    }
  }
  if (!object->HasClassFlags(ClassFlag::Ammo)) {
    const bool hasIdle = object->SoundIds[kUnitSoundIdle] != 0;
    if (object->HasClassFlags2(ClassFlag2::HasTurret)) {
      // The world marks a turret that turned during its last step; the mark is only read here.
      if (object->HasClassFlags2(ClassFlag2::TurretMoving))
        PlayUnitSound(object, kSoundUnitTurret);
      else
        StopUnitSound(object, kSoundUnitTurret);
    }
    if (object->HasClassFlags(ClassFlag::Mobile)) {
      // An aircraft above the ground counts as moving even without orders, so a hovering one keeps
      // its moving loop.
      const bool moving =
          (object->Orders.Count() > 0 && object->Orders[0].Kind == OrderMove) || (airborne && object->Altitude > 0);
      if (moving) {
        if (hasIdle) StopUnitSound(object, kSoundUnitIdle);
        PlayUnitSound(object, kSoundUnitMoving);
        if (flyby && flybyTimer < 0) {
          PlayUnitSound(object, kSoundJetFlyby);
          flybyTimer = SharedRandom().Fraction() * kMaxFlybyWait;
        }
      } else {
        StopUnitSound(object, kSoundUnitMoving);
        if (hasIdle) PlayUnitSound(object, kSoundUnitIdle);
      }
    } else if (object->BuildQueue.Count() > 0 || object->ProductionTime == 0) {
      if (hasIdle) PlayUnitSound(object, kSoundUnitIdle);
    } else {
      StopUnitSound(object, kSoundUnitIdle);
    }
  }
  if (player && radius > 0) {
    const float distance = std::sqrt(object->Pos.DistanceSquared(centre));
    // Loudness falls in a straight line from the centre to the edge: with radius 400, distance 100
    // and a crowdFactor of 1 it is 75. Pan uses the horizontal offset alone, so 100 pixels right
    // of the centre gives 25.
    const int32_t volume = static_cast<int32_t>((1.0f - distance / radius) * crowdFactor * 100.0f);
    const int32_t pan = static_cast<int32_t>((object->Pos.x - centre.x) / radius * 100.0f);
    player->Adjust(object, volume, pan);
  }
}

void UnitSounds::Update(World& world, float gameStep, float realStep, int32_t chatterTime) {
  if (!player) return;
  // The fly-by and factory waits run on game time, so a paused or slowed game does not hurry them.
  if (!paused) {
    flybyTimer -= gameStep;
    factoryTimer -= gameStep;
  }
  chatterTimer -= realStep;
  const Array<Unit*>& drawList = world.drawList;
  if (chatterTimer <= 0 && drawList.Count() > 0) {
    // Only one random entry is tried per frame. If it is unsuitable the timer stays run out and
    // the next frame tries again, so chatter comes sooner when many of the player's armed units
    // are on the move.
    const Unit* pick = drawList[RandomRange(0, drawList.Count())];
    if (pick && world.localPlayer && pick->Owner == world.localPlayer && pick->HasClassFlags(ClassFlag::Mobile) &&
        pick->HasClassFlags(ClassFlag::Gun) && !(pick->Velocity == Vector2D(0, 0))) {
      // The wait lies between 10 seconds and chatterTime: with 30 and a fraction of 0.5 it is 20
      // seconds.
      chatterTimer = 10.0f + SharedRandom().Fraction() * static_cast<float>(chatterTime - 10);
      PlaySoundEvent(kSoundUnitChatter, pick, pick, nullptr);
    }
  }
  for (Unit* object : world.objects) {
    if (!object || !object->HasClassFlags2(ClassFlag2::OnScreen) || !object->HasClassFlags(ClassFlag::Unit) ||
        object->HasClassFlags(ClassFlag::Stat) || !object->Owner)
      continue;
    if (object->HasClassFlags(ClassFlag::Wall) && object->SoundIds[kUnitSoundIdle] == 0) continue;
    UpdateUnitSoundField(world, object);
  }
  // Owners of playing copies that left the screen leave the field by the same rule. The list may shrink as
  // their sounds stop, so it is walked from its end.
  for (int32_t i = player->PlayingCount() - 1; i >= 0; --i) {
    // Stopping one owner can remove several copies at once. If five copies play and the last one's
    // owner had three, two remain, and indexes 3 and 2 must be skipped.
    if (i >= player->PlayingCount()) continue;
    const Obj* owner = player->PlayingOwner(i);
    if (!owner || !owner->HasClassFlags(ClassFlag::Unit) || owner->HasClassFlags2(ClassFlag2::OnScreen)) continue;
    // The downcast is valid only because the Unit flag was tested above. The const is cast away so
    // that the field mark can be cleared.
    UpdateUnitSoundField(world, const_cast<Unit*>(static_cast<const Unit*>(owner)));
  }
}

void UnitSounds::Announce(ObjectEvent event, const Unit* object) {
  if (!player || !object) return;
  int32_t sound = kSoundNone;
  switch (event) {
    case ObjectEvent::MegaUnitStarted:
      sound = kSoundMegaUnitStarted;
      break;
    case ObjectEvent::Promoted:
      sound = kSoundLevelUp;
      break;
    case ObjectEvent::Researched:
      sound = kSoundResearchComplete;
      break;
    case ObjectEvent::Completed:
      if (object->HasClassFlags(ClassFlag::Building)) {
        sound = kSoundBuiltBuildingSmall;
        // Both sides must pass the size: 3 x 3 is big, 2 x 3 takes the middle sound, and 1 x 4 is
        // still small.
        if (object->Width > 2 && object->Height > 2) {
          sound = kSoundBuiltBuildingBig;
        } else if (object->Width > 1 && object->Height > 1) {
          sound = kSoundBuiltBuilding;
        }
      } else if (object->HasClassFlags(ClassFlag::Wall)) {
        sound = kSoundBuiltWall;
      } else {
        sound = kSoundUnitBuilt;
      }
      break;
  }
  if (sound == kSoundNone) return;
  // Completions are heard where they happen; the announcements of the player's side are heard everywhere.
  if (event == ObjectEvent::Completed)
    PlaySoundEvent(sound, object, nullptr, &object->Pos);
  else
    PlaySoundEvent(sound, object, nullptr, nullptr);
}

int32_t UnitSounds::LoadSounds(World& world, const SoundEvents& events, const GameSettings& settings, bool titleDemo,
                               bool soundRunning) {
  // This return leaves soundsLoaded unset, so a later call can still load once the volume is above
  // 0.
  if (settings.SoundVolume == 0) return 1;
  if (!soundRunning || soundsLoaded || !player) return 0;
  Stopwatch watch;
  double voices = 0.0, others = 0.0;
  const bool voicesPlay = settings.EnableVoiceSounds != 0 && settings.PercChanceVoice != 0 && !titleDemo;
  for (int32_t event = 1; event <= kSoundLastEvent; ++event) {
    if (NotPreloaded(event)) continue;
    if (IsVoiceSoundEvent(event) && !voicesPlay) continue;
    const int32_t variants = events.GetVariantCount(event);
    for (int32_t variant = 0; variant < variants; ++variant) {
      const String file = SoundEventFileName(event, variants, variant);
      if (!player->Preload(file.Text())) EngineLog("FAILED to load sound %s\n", file.Text());
    }
    (IsVoiceSoundEvent(event) ? voices : others) += watch.Elapsed();
    watch.Restart();
  }
  EngineLog("Voices %.2f Other %.2f ", voices, others);

  // The first two names must take positions 0 and 1, because LoadUnitSound assigns those positions
  // without loading a file.
  world.unitSounds.Clear();
  world.unitSounds.Add(String("temp"));
  world.unitSounds.Add(String("SmallArms"));
  const bool idleSounds = settings.EnableIdleSounds != 0 && !titleDemo;
  for (Unit* type : world.definitions.unitTypes) {
    if (!type) continue;
    LoadUnitSound(world, type, "SoundMove", type->SoundIds[kUnitSoundMove]);
    // When idle sounds are off the type's idle number is left as it was, and UpdateUnitSoundField
    // starts no idle loop for a number of 0.
    if (idleSounds) LoadUnitSound(world, type, "SoundIdle", type->SoundIds[kUnitSoundIdle]);
    LoadUnitSound(world, type, "SoundFire", type->SoundIds[kUnitSoundFire]);
    LoadUnitSound(world, type, "SoundHit", type->SoundIds[kUnitSoundHit]);
    LoadUnitSound(world, type, "SoundTurret", type->SoundIds[kUnitSoundTurret]);
  }
  EngineLog("Unit %.2f\n", static_cast<double>(watch.Elapsed()));
  soundsLoaded = 1;
  return 0;
}

// The index is written only on success. With no attribute, a full list or a file that fails to
// load, the type keeps the number it had.
void UnitSounds::LoadUnitSound(World& world, Unit* unit, const char* attribute, uint8_t& index) {
  if (!unit || !attribute) return;
  const char* name = ObjBase::GetProperty(unit->Element, attribute);
  if (!name) return;
  Array<String>& names = world.unitSounds;
  int32_t position = -1;
  // A name used by several types is stored once, so they share one number, and with it the count
  // CanStartSound checks.
  for (int32_t i = 0; i < names.Count(); ++i) {
    if (names[i] == name) {
      position = i;
      break;
    }
  }
  if (position < 0) {
    // A byte holds the position, so the names stop at 256 rather than wrap onto another sound.
    if (names.Count() >= kMaxUnitSoundNames) {
      if (!namesFullLogged) EngineLog("Too many unit sounds: %s and later ones are not loaded\n", name);
      namesFullLogged = 1;
      return;
    }
    if (!names.Add(String(name))) return;
    position = names.Count() - 1;
  }
  if (position < 2) {
    index = static_cast<uint8_t>(position);
    return;
  }
  if (player && player->Preload(name)) {
    index = static_cast<uint8_t>(position);
  } else {
    // The failed name stays in the list, since taking it out would shift the positions already
    // stored in other types.
    EngineLog("FAILED to load sound %s\n", name);
  }
}
