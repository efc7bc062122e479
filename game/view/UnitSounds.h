// UnitSounds: the sounds of world objects, read from the world after its step: the sound field near the view with
// each unit's looping sounds, the jet fly-by, chatter, factory noise, the sounds of the world's outward events, and
// the loading of the unit types' sounds.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"
#include "game/services/SoundEvents.h"
#include "game/world/WorldHost.h"

class Obj;
class Unit;
class World;
struct GameSettings;

// What the unit sounds ask of the sound system: the playing copies of world objects, tagged with their owner
// (the object's identity) and their group (the sound event).
class ObjectSoundPlayer {
 public:
  // Whether the event plays for the object; how many objects of that name play it; how many copies carry the
  // event and the user value (a type sound's number).
  virtual bool IsPlaying(int32_t event, const Obj* object) const = 0;
  virtual int32_t CountPlaying(int32_t event, const char* name) const = 0;
  virtual int32_t CountPlayingWithValue(int32_t event, int32_t value) const = 0;
  // Plays the event by the sound rules: 0 started, 1 refused, negative failure.
  virtual int32_t Play(int32_t event, const SoundObject* object, const SoundObject* emitter,
                       const Vector2D* position) = 0;
  // Stops the object's copies of the event (0: all of them).
  virtual void Stop(int32_t event, const Obj* object) = 0;
  // Sets loudness and pan of all the object's copies.
  virtual void Adjust(const Obj* object, int32_t volume, int32_t pan) = 0;
  // The owners of the playing copies, for the field pass over those off screen.
  virtual int32_t PlayingCount() const = 0;
  virtual const Obj* PlayingOwner(int32_t index) const = 0;
  // Preloads a sound file: false when it cannot be loaded.
  virtual bool Preload(const char* file) = 0;

 protected:
  ~ObjectSoundPlayer() = default;
};

// Starts and stops the sounds of the world's objects by what they do. It only reads the world (the view's
// InSoundField mark aside, which no world decision reads), and every random choice comes from the shared stream,
// so no sound ever changes a game. Without a sound player nothing plays.
class UnitSounds {
 public:
  void SetPlayer(ObjectSoundPlayer* newPlayer) { player = newPlayer; }

  // The view as the field sees it, handed in each frame by the shell.
  Vector2D centre{0.0f, 0.0f};
  float radius = 0.0f;
  uint8_t fogOfWar = 0;
  uint8_t paused = 0;
  uint8_t titleDemo = 0;
  float crowdFactor = 1.0f;

  // The frame's pass after the world's step: the timers (the fly-by's and the factory's on game time, the
  // chatter's on real time), one chatter voice now and then, the field of every object on screen, and the owners
  // of playing copies that left the screen.
  void Update(World& world, float gameStep, float realStep, int32_t chatterTime);
  // Marks the object inside or outside the sound field and starts, stops and places its looping sounds.
  void UpdateUnitSoundField(const World& world, Unit* object);
  // One looping or fly-by event for an object of the field, unless it plays it already or three of its type do.
  void PlayUnitSound(const Unit* object, int32_t event);
  void StopUnitSound(const Unit* object, int32_t event);
  // The occasional building noise of a factory in the field.
  void PlayFactoryBuildSound(const Unit* object);
  // An event for an object (its type's sounds and domain), an emitter (in the field: it owns the copy) and a
  // point; any may be null.
  int32_t PlaySoundEvent(int32_t event, const Unit* object, const Unit* emitter, const Vector2D* position);
  // The sound of one of the world's outward sound events; a laser's fire sound needs no field but is limited per
  // sound.
  void PlayWorldSound(int32_t event, const Unit* object, const Unit* emitter, const Vector2D* position);
  // Whether one more sound of the event and type sound may start: false once more than limit play it.
  bool CanStartSound(int32_t event, int32_t soundId, int32_t limit) const;
  // The sound of an object event: the mega unit's start, a finished building by its size, a wall or a unit, a
  // veteran, a technology.
  void Announce(ObjectEvent event, const Unit* object);
  // The plain record of an object the sound rules read.
  static SoundObject Describe(const Unit* object);

  // Loading: once per run after the unit types. Preloads every event's files but those played from a type's
  // sounds (voices only when they may play), then gives each unit type the positions of its five sounds in the
  // world's unit-sound names. 1 with SoundVolume 0 (nothing done), 0 otherwise; a file that does not load is
  // logged and left out.
  int32_t LoadSounds(World& world, const SoundEvents& events, const GameSettings& settings, bool titleDemo,
                     bool soundRunning);
  // One attribute of a unit type: its name found in or added to the names, preloaded, and its position stored.
  // Past 255 names nothing more is added (logged once).
  void LoadUnitSound(World& world, Unit* unit, const char* attribute, uint8_t& index);
  uint8_t soundsLoaded = 0;
  uint8_t namesFullLogged = 0;

  float flybyTimer = 0;    // seconds of game time until another jet fly-by may sound
  float chatterTimer = 0;  // real seconds until the next chatter
  float factoryTimer = 0;  // seconds of game time until a factory may sound again
  int32_t maxSameLoops = 3;

 private:
  ObjectSoundPlayer* player = nullptr;
};
