// WorldHost: what the world asks of the layers above it (sounds, messages, settings) and what it reports upward.
#pragma once

#include <cstdint>

class Obj;
class Player;
class Unit;
struct Vector2D;

// The one connection from the world to the game around it; the shell implements it and hands it to the world.
// A world without a host runs on its own, and each call does nothing until the layer that answers it exists.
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
  // An effect of a kind (EffectIndex order) for the object, following source, at position (null: none): 0 made,
  // 1 nothing to do, negative when it could not be made. No world decision may wait on it.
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

 protected:
  ~WorldHost() = default;
};
