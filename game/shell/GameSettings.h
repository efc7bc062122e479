// The user's settings that the start-up, the frame and the sound upkeep read, named after their keys.
#pragma once

#include <cstdint>

// Each member carries its key's name in "settings.xml" and the default the game holds when no file overrides it.
struct GameSettings {
  int32_t SoundVolume = 90;
  int32_t MusicVolume = 60;
  int32_t AutoAttenuateMusic = 1;
  uint8_t SoundStereo = 1;
  int32_t SoundFreqEnum = 5;
  int32_t EnableGameMusic = 1;
  int32_t ShadowType = 2;
  int32_t EditMode = 0;
  int32_t AutoStartGame = 0;
  float UpdateScale = 1.0f;
  int32_t GodMode = 0;
};
