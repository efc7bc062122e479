// WorldHost: what the world asks of the layers above it (sounds, messages, settings) and what it reports upward.
#pragma once

#include <cstdint>

class Obj;
class Player;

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
  // The local player's selection changed: the command menu is to be built again.
  virtual void RebuildCommandMenu() {}

 protected:
  ~WorldHost() = default;
};
