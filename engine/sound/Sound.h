// Sound: one playable sample, stream or module song behind one set of operations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/os/SoundLibrary.h"

// A sample (an effect decoded into memory), a stream (music read from a file while it plays) or a module
// song. Volumes are percentages 0 to 100 and pans -100 to 100 here; the library's 0 to 255 stay inside.
// Used on the main thread only.
class Sound {
 public:
  Sound() = default;
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Makes this a borrowed copy of `original`: the same library objects, channel, stream-ended flag and
  // age, tags cleared. A borrowed copy never frees what it shares and must not outlive the original.
  void BorrowFrom(const Sound& original);

  // Each unloads first; true when the library gave back an object.
  bool LoadSample(const void* bytes, size_t count, SoundFormat format);
  bool LoadModule(const void* bytes, size_t count);
  // A name ending in .ogg, .mp3 or .wma (any case) opens as a stream, any other as a module song file.
  bool OpenFile(const char* path);
  // Stops and frees what this sound owns (nothing for a borrowed copy) and forgets the handles.
  void Unload();

  // Starts the sound; false when the library did not start it (no free channel, no song, no stream).
  bool Play(bool loop);
  void Stop();
  void Pause();
  void Resume();
  void SetLooping(bool loop);
  // With `master` the percentage sets the library's effects master volume and nothing else.
  void SetVolume(int percent, bool master);
  int GetVolume();
  void SetPan(int pan);
  int GetPan();
  bool IsPlaying();
  bool IsLooping();
  // The sample's channel still plays this sound's sample (no other sound has taken it over).
  bool OwnsChannel();
  // Played fraction 0..1; for a stream this is also where its end is noticed (its time falling back).
  float GetProgress();
  void SetModulePosition(float fraction);

  SoundSample* Sample() const { return sample; }
  ModuleSong* Module() const { return module; }
  SoundStream* Stream() const { return stream; }
  int Channel() const { return channel; }
  bool IsBorrowed() const { return borrowed != 0; }
  bool HasEnded() const { return streamEnded != 0; }

  // Tags of the manager's playing list: the game object the sound belongs to, the caller's class of
  // sound (the game's sound-event number) and a value free for the caller.
  uintptr_t owner = 0;
  int group = 0;
  int userValue = 0;
  // The volume the game last asked for (Play, Adjust); per-frame ducking scales from it, never from the channel's
  // current volume, so it cannot compound toward silence.
  int baseVolume = 100;
  // In a cache: seconds since the last start. In the playing list: seconds listed. For a stream: the
  // last play time seen, in milliseconds.
  float age = 0.0f;

 private:
  // The stream still plays on the channel it was given: once it ends, that channel may carry another sound.
  bool StreamHoldsChannel();
  // Pause and Resume: pauses or resumes whatever this sound plays, where it still plays.
  void SetPaused(bool paused);

  ModuleSong* module = nullptr;
  SoundSample* sample = nullptr;
  SoundStream* stream = nullptr;
  int channel = -1;
  uint8_t streamEnded = 0;
  uint8_t borrowed = 0;
};
