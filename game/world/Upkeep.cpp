// World: the upkeep passes between the big ones: regeneration, looping unit sounds, wall connections and the
// names of unit types as the user sees them.
#include <cstdlib>

#include "engine/core/Random.h"
#include "game/world/FrameContext.h"
#include "game/services/GameTexts.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"

namespace {

// The sound events of this pass, numbered as the shell's event table numbers them.
constexpr int32_t kSoundUnitMoving = 2;
constexpr int32_t kSoundUnitIdle = 3;
constexpr int32_t kSoundUnitTurret = 4;
constexpr int32_t kSoundJetFlyby = 15;

// Seconds after a hit during which nothing heals and no conversion fades.
constexpr float kRecentHit = 4.0f;
constexpr float kMaxFlybyWait = 5.0f;

bool Alive(const Unit* unit) {
  return unit->HasClassFlags(ClassFlag::Connectable | ClassFlag::Built) && !unit->HasClassFlags(ClassFlag::Dead);
}

}  // namespace

void World::RegenerateObjects(float step, float gameTime, bool paused) {
  if (paused) return;
  // The fly-by wait runs on game time, so a paused or slowed game does not hurry the next jet.
  flybyTimer -= step;
  regenTimer += step;
  if (regenTimer < 1.0f) return;
  regenTimer -= 1.0f;
  for (Unit* object : playerObjects) {
    if (!object) continue;
    if (const Obj* target = object->Target.Get(); target && target->HasClassFlags(ClassFlag::Stat))
      object->Target = nullptr;
    const bool disabled = object->DisabledTime > 0;
    const bool recentlyHit = gameTime - object->LastHitTime < kRecentHit;
    if (object->Conversion > 0) {
      if (disabled || recentlyHit) continue;
      object->Conversion -= 100;
      if (object->Conversion < 0) object->Conversion = 0;
    }
    if (object->RegenRate == 0 || object->Health == object->MaxHealth || !object->HasClassFlags(ClassFlag::Built) ||
        object->HasClassFlags(ClassFlag::Dead) || disabled || recentlyHit)
      continue;
    object->Health += object->RegenRate;
    if (object->Health > object->MaxHealth) object->Health = object->MaxHealth;
  }
}

void World::UpdateUnitLoopSounds(Unit* object, bool paused) {
  if (!object || object->HasClassFlags(ClassFlag::Ammo)) return;
  const bool inField = object->HasClassFlags2(ClassFlag2::InSoundField);
  const bool hasIdle = object->SoundIds[1] != 0;
  // Starts a loop unless it already plays for the object or for enough others of the same name.
  auto startLimited = [&](int32_t event) {
    if (!host || !inField || paused) return;
    if (host->IsSoundPlaying(event, object)) return;
    if (host->CountSoundsPlaying(event, object->Name.Text()) >= maxSameLoopSounds) return;
    host->PlaySoundEvent(event, object);
  };
  auto stop = [&](int32_t event) {
    if (host && inField) host->StopSoundEvent(event, object);
  };
  auto playIdle = [&]() {
    if (host && hasIdle && inField && !paused) host->PlayUnitSound(kSoundUnitIdle, object);
  };

  if (object->HasClassFlags2(ClassFlag2::HasTurret)) {
    if (object->HasClassFlags2(ClassFlag2::TurretMoving)) {
      startLimited(kSoundUnitTurret);
      object->ClassFlags2 &= ~ClassFlag2::TurretMoving;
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
          // Sounds draw from the picture-and-sound stream, never the world's, so a fly-by never changes a game.
          flybyTimer = float(Rand()) * RandomScale * kMaxFlybyWait;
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

void World::EnterGroupState(Unit* object, int32_t state, FrameContext* frameContext) {
  object->State = state;
  for (Obj* group : object->Children) {
    if (!group || group->StateGroup == 0) continue;
    const bool shown = group->StateGroup == state;
    group->DrawLayer = shown ? 1 : 0;
    if (!shown) continue;
    for (Obj* part : group->Children) {
      if (part && part->HasClassFlags2(ClassFlag2::Params) && part->Element)
        object->LoadXml(frameContext, part->Element);
    }
  }
}

void World::UpdateWallConnections(FrameContext* frameContext) {
  for (Unit* piece : playerObjects) {
    if (!piece || !Alive(piece)) continue;
    int32_t column = 0, row = 0;
    if (!CenterTile(piece, column, row)) continue;
    bool right = false, left = false, below = false, above = false;
    for (Unit* other : objects) {
      if (!other || other == piece || !Alive(other)) continue;
      int32_t otherColumn = 0, otherRow = 0;
      if (!CenterTile(other, otherColumn, otherRow)) continue;
      right = right || (otherRow == row && otherColumn == column + 1);
      left = left || (otherRow == row && otherColumn == column - 1);
      below = below || (otherColumn == column && otherRow == row + 1);
      above = above || (otherColumn == column && otherRow == row - 1);
    }
    int32_t state = StateCorner;
    if (right && left && !above && !below) {
      state = StateSpan;
      piece->Rot = 0;
    } else if (!right && !left && above && below) {
      state = StateSpan;
      piece->Rot = 90;
    } else {
      // Later pairs win over earlier ones.
      if (below && left) piece->Rot = 0;
      if (left && above) piece->Rot = 90;
      if (above && right) piece->Rot = 180;
      if (right && below) piece->Rot = 270;
    }
    EnterGroupState(piece, state, frameContext);
  }
}

const char* World::GetUnitDisplayName(const Unit* object, const GameTexts* texts) {
  if (!object) return "";
  const char* name = object->Name.Text() ? object->Name.Text() : "";
  if (!texts) return name;
  const char* text = texts->GetText(1000 + 2 * int32_t(object->Id), name);
  return text && *text ? text : name;
}
