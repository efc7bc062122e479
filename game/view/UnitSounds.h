// UnitSounds: the sounds of world objects, read from the world after its step: each unit's looping sounds, the
// jet fly-by, and the announcements of the world's object events.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "game/world/WorldHost.h"

class Obj;
class Unit;

// What the unit sounds ask of the sound system: the sounds of one world object, by sound event number.
class ObjectSoundPlayer {
 public:
  // Whether the event plays for the object; how many objects of that name play it.
  virtual bool IsPlaying(int32_t event, const Obj* object) const = 0;
  virtual int32_t CountPlaying(int32_t event, const char* name) const = 0;
  // Plays the event for the object; stops it for the object.
  virtual void Play(int32_t event, const Obj* object) = 0;
  virtual void Stop(int32_t event, const Obj* object) = 0;
  // Plays the unit's own sound of the event, unless one of its own already plays.
  virtual void PlayUnitSound(int32_t event, const Obj* object) = 0;

 protected:
  ~ObjectSoundPlayer() = default;
};

// Starts and stops the sounds of the world's objects by what they do. It only reads the world, and the fly-by's
// random wait comes from the shared stream, so no sound ever changes a game. Without a sound player nothing
// plays.
class UnitSounds {
 public:
  void SetPlayer(ObjectSoundPlayer* newPlayer) { player = newPlayer; }

  // After a world step of step seconds: the fly-by wait runs down on game time (not while paused), then every
  // object's loops follow what it does.
  void Update(const Array<Unit*>& objects, float step, bool paused);
  // Starts and stops the object's looping sounds by what it is doing.
  void UpdateLoops(const Unit* object, bool paused);
  // Whether one more sound of the event may start for objects of that name: false once more than limit of them
  // play it (a volley of laser shots sounds as a few). Without a player nothing plays, so nothing may start.
  bool CanStartSound(int32_t event, const char* name, int32_t limit) const;
  // The sound of an object event: the mega unit's start, a finished building by its size, a wall or a unit, a
  // veteran, a technology.
  void Announce(ObjectEvent event, const Unit* object);

  float flybyTimer = 0;  // seconds of game time until another jet fly-by may sound
  int32_t maxSameLoops = 3;

 private:
  ObjectSoundPlayer* player = nullptr;
};
