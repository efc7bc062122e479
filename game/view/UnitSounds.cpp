// UnitSounds: the looping sounds of units, the jet fly-by, and the sounds that announce object events.
#include "game/view/UnitSounds.h"

#include "engine/core/Random.h"
#include "game/services/SoundEvents.h"
#include "game/world/Unit.h"

namespace {

// The sound events of the announcements the event table has no name for.
constexpr int32_t kSoundBuiltBuilding = 30;
constexpr int32_t kSoundBuiltBuildingBig = 31;
constexpr int32_t kSoundBuiltBuildingSmall = 32;
constexpr int32_t kSoundBuiltWall = 33;
constexpr int32_t kSoundResearchComplete = 58;
constexpr int32_t kSoundMegaUnitStarted = 100;

constexpr float kMaxFlybyWait = 5.0f;

}  // namespace

void UnitSounds::Update(const Array<Unit*>& objects, float step, bool paused) {
  if (!player) return;
  // The fly-by wait runs on game time, so a paused or slowed game does not hurry the next jet.
  if (!paused) flybyTimer -= step;
  for (const Unit* object : objects) UpdateLoops(object, paused);
}

bool UnitSounds::CanStartSound(int32_t event, const char* name, int32_t limit) const {
  return player && player->CountPlaying(event, name) <= limit;
}

void UnitSounds::UpdateLoops(const Unit* object, bool paused) {
  if (!player || !object || object->HasClassFlags(ClassFlag::Ammo)) return;
  const bool inField = object->HasClassFlags2(ClassFlag2::InSoundField);
  const bool hasIdle = object->SoundIds[1] != 0;
  // Starts a loop unless it already plays for the object or for enough others of the same name.
  auto startLimited = [&](int32_t event) {
    if (!inField || paused) return;
    if (player->IsPlaying(event, object)) return;
    if (player->CountPlaying(event, object->Name.Text()) >= maxSameLoops) return;
    player->Play(event, object);
  };
  auto stop = [&](int32_t event) {
    if (inField) player->Stop(event, object);
  };
  auto playIdle = [&]() {
    if (hasIdle && inField && !paused) player->PlayUnitSound(kSoundUnitIdle, object);
  };

  if (object->HasClassFlags2(ClassFlag2::HasTurret)) {
    // The world marks a turret that turned during its last step.
    if (object->HasClassFlags2(ClassFlag2::TurretMoving)) {
      startLimited(kSoundUnitTurret);
    } else {
      stop(kSoundUnitTurret);
    }
  }
  if (object->HasClassFlags(ClassFlag::Mobile)) {
    const bool airborne = object->HasClassFlags(ClassFlag::Airborne);
    const bool moving =
        (object->Orders.Count() > 0 && object->Orders[0].Kind == OrderMove) || (airborne && object->Altitude > 0);
    if (moving) {
      if (hasIdle) stop(kSoundUnitIdle);
      startLimited(kSoundUnitMoving);
      if (airborne && object->HasClassFlags2(ClassFlag2::SoundJetFlyby) && object->Altitude == 1.0f) {
        if (flybyTimer < 0) {
          startLimited(kSoundJetFlyby);
          // Sounds draw from the shared stream, never the world's, so a fly-by never changes a game.
          flybyTimer = SharedRandom().Fraction() * kMaxFlybyWait;
        }
      }
      return;
    }
    stop(kSoundUnitMoving);
    playIdle();
    return;
  }
  if (object->BuildQueue.Count() > 0) {
    playIdle();
  } else if (object->ProductionTime != 0) {
    if (hasIdle) stop(kSoundUnitIdle);
  } else {
    playIdle();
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
  if (sound != kSoundNone) player->Play(sound, object);
}
