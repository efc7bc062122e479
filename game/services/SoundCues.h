// SoundCues: the sound events the game folders ask to hear, by number or by name.
#pragma once

#include <cstdint>

#include "engine/core/Vector2D.h"

// Plays a sound event that needs no object: at a world point, or in the centre when none is given. Both forms
// return 0 when the sound started and 1 when it was refused (muted, paused, too far, or an unknown name).
class SoundCues {
 public:
  virtual int32_t PlaySoundEvent(int32_t event, const Vector2D* position) = 0;
  virtual int32_t PlaySoundEvent(const char* name) = 0;
  // Starts a sound file looping at full loudness (the weather's rain), and stops every copy of it.
  virtual void StartLoop(const char* file) = 0;
  virtual void StopLoop(const char* file) = 0;
  // Every sound playing stops (the game has ended).
  virtual void StopAllSounds() {}

 protected:
  ~SoundCues() = default;
};
