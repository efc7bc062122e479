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
class GameSound final : public SoundCues {
 public:
  explicit GameSound(Game& owner) : game(owner) {}
  GameSound(const GameSound&) = delete;
  GameSound& operator=(const GameSound&) = delete;

  int32_t PlaySoundEvent(int32_t event, const Vector2D* position) override;
  int32_t PlaySoundEvent(const char* name) override;
  // The sound upkeep of a frame: music, playing copies, ducking, attenuation, unloads, the effects gain.
  void Update();

  // The numbered sound events with the count of sound files of each.
  SoundEvents soundEvents;
  // The world objects' sounds, read from the world after each step; silent until a player of object sounds is
  // connected.
  UnitSounds unitSounds;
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
