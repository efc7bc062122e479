// WorldHost: what the world asks of the layers above it (sounds, messages, settings) and what it reports upward.
#pragma once

#include <cstdint>

#include "engine/core/Vector2D.h"

struct FrameContext;
class GameTexts;
struct GameSettings;
class Obj;
class Player;
class Unit;

// The kinds of effect a unit type names a particle controller for (a unit's EffectIndex is indexed by them).
enum EffectKind : int32_t {
  EffectProjectile = 0,
  EffectTrail = 1,
  EffectScorch = 2,
  EffectTracks = 3,
  EffectMuzzle = 4,
  EffectAttackHit = 5,
  EffectExplosion = 6,
  EffectSparks = 7,
  EffectSmoke = 8,
  EffectContrail = 9,
};

// The one connection from the world to the game around it; the shell implements it and hands it to the world.
// A world without a host runs on its own: each call's default does nothing or gives the setting's default.
class WorldHost {
 public:
  // Stops every sound that plays for the object.
  virtual void StopObjectSounds(const Obj* /*object*/) {}
  // Shows a message to one player (null: to every player).
  virtual void ShowMessage(const Player* /*player*/, const char* /*text*/) {}
  // The PowerOutputBasedOnHealth setting: a damaged unit gives power by its share of health.
  virtual bool PowerOutputBasedOnHealth() const { return true; }

  // The object is leaving the world. When the view is locked on it, the lock, the mission's focus and the pause
  // that focus set are released, so a focus on a dying object does not leave the game paused.
  virtual void ReleaseViewLock(const Obj* /*object*/) {}
  // The particle emitters whose source is the object are removed with their tracked particles.
  virtual void RemoveEmittersOf(const Obj* /*object*/) {}
  // The particle emitter that the object's type names for the effect kind (EffectKind) starts, following source,
  // at position (null: the object's): 0 made, 1 nothing to do, negative when it could not be made. No world
  // decision may wait on it.
  virtual int32_t SpawnEffect(int32_t /*kind*/, Unit* /*object*/, Unit* /*source*/, const Vector2D* /*position*/) {
    return 1;
  }
  // The local player's selection changed: the command menu is to be built again.
  virtual void RebuildCommandMenu() {}

  // The unit types load in full: the loading bar (and the plain progress line) stand at fraction 0-1.
  virtual void ShowUnitLoadProgress(float) {}
  // Sounds of world objects, by sound event number: whether the event plays for the object; how many objects
  // of that name play it; play it for the object; stop it for the object; play a unit's own sound (which skips
  // a sound already playing). Without a sound system nothing plays.
  virtual bool IsSoundPlaying(int32_t, const Obj*) const { return false; }
  virtual int32_t CountSoundsPlaying(int32_t, const char*) const { return 0; }
  virtual void PlaySoundEvent(int32_t, const Obj*) {}
  virtual void StopSoundEvent(int32_t, const Obj*) {}
  virtual void PlayUnitSound(int32_t, const Obj*) {}

  // The settings the world's passes read (EditMode, EbbUnits, DrawTracks, VictoryType); null: the defaults.
  virtual const GameSettings* Settings() const { return nullptr; }
  // View work the world's passes ask for. The object is drawn once into the terrain picture as it looks now,
  // in its owner's colour, so that it stays on the ground (a wreck, a crushed tree).
  virtual void DrawIntoTerrain(Unit* /*object*/, const FrameContext* /*frameContext*/) {}
  // A scorch mark of the object's size is burnt into the terrain picture at its position.
  virtual void AddScorchMark(const Unit* /*object*/) {}
  // The moving ground object lays its track marks.
  virtual void UpdateTracks(Unit* /*object*/) {}
  // Making and completing objects: the language texts (null: the English ones), the game time in seconds, and
  // whether the key bound to "Set Selection" is held.
  virtual const GameTexts* Texts() const { return nullptr; }
  virtual float GameTime() const { return 0.0f; }
  virtual bool IsSetSelectionHeld() const { return false; }

 protected:
  ~WorldHost() = default;
};
