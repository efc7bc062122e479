// GameSound: the game's sound cues and the sound upkeep of each frame.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"
#include "engine/platform/Stopwatch.h"
#include "game/services/SoundCues.h"
#include "game/services/SoundEvents.h"
#include "game/view/UnitSounds.h"

class Game;

// Plays the numbered sound events for every game folder, and keeps the playlist, the playing copies' ducking,
// the music's attenuation and the delayed unloads in step each frame.
class GameSound final : public SoundCues, public ObjectSoundPlayer {
 public:
  explicit GameSound(Game& owner) : game(owner) {}
  GameSound(const GameSound&) = delete;
  GameSound& operator=(const GameSound&) = delete;

  int32_t PlaySoundEvent(int32_t event, const Vector2D* position) override;
  int32_t PlaySoundEvent(const char* name) override;
  void StartLoop(const char* file) override;
  void StopLoop(const char* file) override;
  void StopAllSounds() override;
  // The world objects' sounds through the sound manager, each copy tagged with its object.
  bool IsPlaying(int32_t event, const Obj* object) const override;
  int32_t CountPlaying(int32_t event, const char* name) const override;
  int32_t CountPlayingWithValue(int32_t event, int32_t value) const override;
  int32_t Play(int32_t event, const SoundObject* object, const SoundObject* emitter, const Vector2D* position) override;
  void Stop(int32_t event, const Obj* object) override;
  void Adjust(const Obj* object, int32_t volume, int32_t pan) override;
  int32_t PlayingCount() const override;
  const Obj* PlayingOwner(int32_t index) const override;
  bool Preload(const char* file) override;
  // What the sound rules read of the game now.
  SoundEventState CurrentState() const;
  // The sound upkeep of a frame: music, playing copies, ducking, attenuation, unloads, the effects gain.
  void Update();

  // The numbered sound events with the count of sound files of each.
  SoundEvents soundEvents;
  float playlistDelay = 0.0f;
  float trackTitleTime = 0.0f;  // how long the new track's title still shows
  Vector2D listeningPoint{0.0f, 0.0f};
  float effectsGain = 1.0f;  // applied to new effects while many sounds play
  int32_t busySounds = 0;
  uint8_t soundPurge = 0;
  Array<String> pendingUnloads;  // sounds to unload once the unload stopwatch passes 5 s
  Stopwatch soundUnloadWatch;
  // The screen as the sound events see it.
  float screenRadius = 0.0f;
  float screenRadiusSquared = 0.0f;
  Vector2D screenCentre{0.0f, 0.0f};

 private:
  Game& game;
};

// The volume a playing copy of that sound-event group gets while `busy` effects play: its base volume, lowered
// for moving, idle and turret sounds when the battle is loud.
int32_t DuckedVolume(int32_t group, int32_t busy, int32_t baseVolume);
// The music volume while `busy` effects play, when attenuation is on.
int32_t AttenuatedMusicVolume(int32_t musicVolume, int32_t busy);
// The gain new effects get while `busy` effects play.
float EffectsGainFor(int32_t busy);
