// SoundManager: the game's one entry to sound: start, stop, effect and music caches, playing copies, playlist.
// volumes.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/files/ResourceCache.h"
#include "engine/files/SoundLoader.h"
#include "engine/sound/Sound.h"

// The program's one SoundLoader, shared by the sound caches.
SoundLoader& TheSoundLoader();

// Per-user key whose values replace the game's own sound settings at start.
constexpr const char* kSoundOverrideKey = "Software\\Velmarn Graphics\\fmod";
// Library version below which sound stays off.
constexpr float kMinimumSoundLibraryVersion = 1.0f;
// A non-looping play of an effect whose copy started at most this long ago only adjusts that copy.
constexpr float kEffectMergeSeconds = 0.019f;
// A listed copy that no longer plays is dropped once it is older than this.
constexpr float kFinishedCopySeconds = 0.1f;

// Starts the library, keeps loaded effects and music, plays effects as short-lived borrowed copies tagged
// with owner and group, and runs the music playlist. Main thread only; volumes are percentages 0 to 100
// and pans -100 to 100.
class SoundManager {
 public:
  SoundManager();
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Start and stop. The stereo flag has no effect.
  int32_t Init(bool useHardware, int rate, bool stereo);
  int32_t Shutdown();
  bool IsInitialized() const { return initialised != 0; }

  // Effects.
  int32_t Preload(const String& name, const char* package);
  int32_t Play(const String& name, const char* package, bool loop, int pan, int volume, int* channel, uintptr_t owner,
               int group, int userValue);
  int32_t PlayCached(const String& name, const char* package, bool loop, int pan, int volume);
  // -1 channel, 0 owner and 0 group match any copy.
  void Adjust(int channel, uintptr_t owner, int group, int volume, int pan);
  void Stop(int channel, uintptr_t owner, int group);
  int32_t StopCached(const String& name);
  int32_t StopAllCached();
  int32_t Unload(const String& name);
  int32_t PurgeIdle(float seconds, float limit);
  bool IsPlaying(const String& name);
  // The frame's upkeep of the playing list: finished copies older than 0.1 s go, the others age.
  void UpdatePlaying(float frameSeconds);

  // Music and playlist. A null or empty package means a file on disk, streamed while it plays.
  int32_t PlayMusic(const String& name, const char* package, bool loop, bool force);
  int32_t StopMusic(const String* name);
  int32_t AddTrack(const String& file, const char* package, bool loop);
  int32_t SelectTrack(int index);
  int32_t NextTrack();
  int32_t StopTrack();
  int32_t UpdateMusic(bool force);
  bool IsMusicStopped();
  int32_t GetTrackIndex(int* index) const;
  int32_t GetTrackCount(int* count) const;
  int32_t GetTrackName(String* name) const;
  int32_t SetMusicPosition(float fraction, int index);
  // Switches the output spectrum on and hands out its values (count 512, scale 1.0, top frequency half the
  // output rate); called with no outputs it switches the spectrum off (1 when it was off already).
  int32_t GetSpectrum(const float** values, int* count, float* scale, float* topFrequency);

  // Pause and volume.
  int32_t PauseAll();
  int32_t ResumeAll();
  int32_t SetSfxVolume(int percent);
  int32_t SetMusicVolume(int percent);
  int GetSfxVolume() const { return effectsVolume; }
  int GetMusicVolume() const { return musicVolume; }

  // Read access for the game's status displays and for tests.
  int32_t PlayingCount() const { return playing.Count(); }
  Sound* PlayingCopy(int32_t index) const { return playing[index]; }
  ResourceCache<Sound>& Effects() { return effects; }
  ResourceCache<Sound>& Music() { return music; }
  Sound* DiskMusic() const { return diskMusic; }
  const String& MusicName() const { return musicName; }

 private:
  Sound* FindCachedEffect(const String& name);
  void DropCopiesSharing(const Sound& effect);
  bool IsSharedByCopy(const Sound& effect) const;
  int32_t PlayTrack(int index, bool force);
  void FreeDiskMusic();

  ResourceCache<Sound> effects;
  ResourceCache<Sound> music;
  Array<String> trackFiles;
  // Package of each track; empty for a file on disk.
  Array<String> trackPackages;
  uint8_t playlistActive = 0;
  int trackIndex = 0;
  uint8_t initialised = 0;
  int effectsVolume = 100;
  int musicVolume = 100;
  String musicName;
  uint8_t paused = 0;
  Sound* diskMusic = nullptr;
  uint8_t trackFinished = 0;
  uint8_t playlistLoop = 0;
  // Borrowed copies of cached effects that were started; owned.
  Array<Sound*> playing;
};
