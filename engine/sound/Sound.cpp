// Sound: starts, stops, volume and pan conversions, progress and end detection over the sound library.
#include "engine/sound/Sound.h"

#include <string>

#include "engine/os/Paths.h"

namespace {

// Percent to the library's 0-255 with the single-precision factor, truncated: 100 gives 254, as the game
// always had (the product is kept wider than a float, or it would round up to 255 first).
int LibraryVolume(int percent) { return static_cast<int>(static_cast<double>(percent) * static_cast<double>(2.55f)); }

SoundLoopMode LoopModeFor(bool loop) { return loop ? SoundLoopMode::Normal : SoundLoopMode::Off; }

}  // namespace

Sound::~Sound() { Unload(); }

void Sound::BorrowFrom(const Sound& original) {
  module = original.module;
  sample = original.sample;
  stream = original.stream;
  channel = original.channel;
  streamEnded = original.streamEnded;
  age = original.age;
  owner = 0;
  group = 0;
  userValue = 0;
  borrowed = 1;
}

bool Sound::LoadSample(const void* bytes, size_t count, SoundFormat format) {
  Unload();
  borrowed = 0;
  sample = LoadSoundSample(format, bytes, count);
  return sample != nullptr;
}

bool Sound::LoadModule(const void* bytes, size_t count) {
  Unload();
  borrowed = 0;
  module = LoadModuleSong(bytes, count);
  return module != nullptr;
}

bool Sound::OpenFile(const char* path) {
  Unload();
  borrowed = 0;
  std::string hostPath;
  // Music names come from data, so they may not leave the game's folder.
  if (!path || !ResolvePath(path, PathSource::Data, hostPath)) return false;
  const SoundFormat format = SoundFormatFromName(path);
  if (format == SoundFormat::OggVorbis || format == SoundFormat::Mp3 || format == SoundFormat::Wma) {
    stream = OpenSoundStream(hostPath.c_str());
    return stream != nullptr;
  }
  module = LoadModuleSongFile(hostPath.c_str());
  return module != nullptr;
}

void Sound::Unload() {
  // A borrowed copy frees nothing, but still forgets: a later load would otherwise free the original's objects.
  if (!borrowed) {
    if (module) {
      StopModuleSong(module);
      FreeModuleSong(module);
    }
    if (sample) FreeSoundSample(sample);
    if (stream) CloseSoundStream(stream);
  }
  module = nullptr;
  sample = nullptr;
  stream = nullptr;
  channel = -1;
}

bool Sound::Play(bool loop) {
  if (sample) {
    channel = PlaySample(sample);
    if (channel < 0) return false;
    SetChannelLoopMode(channel, LoopModeFor(loop));
    return true;
  }
  if (module) {
    const bool started = PlayModuleSong(module);
    SetModuleSongLooping(module, loop);
    return started;
  }
  if (stream) {
    age = 0.0f;
    streamEnded = 0;
    channel = PlaySoundStream(stream);
    if (!loop) SetStreamLoopCount(stream, 0);
    return channel >= 0;
  }
  return false;
}

void Sound::Stop() {
  if (module)
    StopModuleSong(module);
  else if (sample) {
    if (OwnsChannel()) StopChannel(channel);
  } else if (stream) {
    StopSoundStream(stream);
  }
}

void Sound::SetPaused(bool paused) {
  if (module)
    SetModuleSongPaused(module, paused);
  else if (sample) {
    if (OwnsChannel()) SetChannelPaused(channel, paused);
  } else if (StreamHoldsChannel()) {
    SetChannelPaused(channel, paused);
  }
}

void Sound::Pause() { SetPaused(true); }

void Sound::Resume() { SetPaused(false); }

void Sound::SetLooping(bool loop) {
  if (sample) {
    SetSampleLoopMode(sample, LoopModeFor(loop));
  } else if (module) {
    SetModuleSongLooping(module, loop);
  } else if (stream) {
    if (loop) {
      SetStreamLoopCount(stream, -1);
      SetStreamLoopMode(stream, SoundLoopMode::Normal);
    } else {
      SetStreamLoopCount(stream, 0);
    }
  }
}

void Sound::SetVolume(int percent, bool master) {
  const int volume = LibraryVolume(percent);
  if (master) {
    SetEffectsMasterVolume(volume);
    return;
  }
  if (sample && channel >= 0) {
    // A channel taken over by another sound is left alone.
    if (!OwnsChannel()) return;
    if (IsChannelPlaying(channel)) SetChannelVolume(channel, volume);
  }
  if (module) SetModuleSongVolume(module, volume);
  if (StreamHoldsChannel()) SetChannelVolume(channel, volume);
}

int Sound::GetVolume() {
  if (!sample || !OwnsChannel()) return 0;
  return static_cast<int>(static_cast<float>(GetChannelVolume(channel)) * 0.39215687f);
}

void Sound::SetPan(int pan) {
  if (!sample || !OwnsChannel()) return;
  // As with the volume, the product stays wide so 100 gives 254.
  SetChannelPan(channel, static_cast<int>(static_cast<double>(pan + 100) * static_cast<double>(1.275f)));
}

int Sound::GetPan() {
  if (!sample || !OwnsChannel()) return 0;
  return static_cast<int>(static_cast<float>(GetChannelPan(channel) - kCentreSoundPan) * 0.784f);
}

bool Sound::IsPlaying() {
  if (sample && channel >= 0) return OwnsChannel() && IsChannelPlaying(channel);
  if (module) return !IsModuleSongFinished(module);
  if (stream) return streamEnded == 0;
  return false;
}

bool Sound::IsLooping() {
  if (sample && channel >= 0) return GetChannelLoopMode(channel) == SoundLoopMode::Normal;
  return false;
}

bool Sound::StreamHoldsChannel() { return stream && channel >= 0 && IsSoundStreamPlaying(stream); }

bool Sound::OwnsChannel() { return sample && channel >= 0 && GetChannelSample(channel) == sample; }

float Sound::GetProgress() {
  if (sample && channel >= 0) {
    if (!OwnsChannel() || GetSampleRate(sample) <= 0) return 0.0f;
    const uint32_t length = GetSampleLength(sample);
    if (length == 0) return 0.0f;
    return static_cast<float>(GetChannelPosition(channel)) / static_cast<float>(length);
  }
  if (module) {
    if (IsModuleSongFinished(module)) return 1.0f;
    int rows = 0;
    const int orders = GetModuleSongOrderCount(module);
    for (int order = 0; order < orders; ++order) rows += GetModuleSongPatternLength(module, order);
    const int speed = GetModuleSongSpeed(module);
    const int bpm = GetModuleSongBpm(module);
    if (bpm <= 0) return 0.0f;
    const float millisecondsPerRow = 1000.0f * static_cast<float>(speed) / (static_cast<float>(bpm) * 2.0f * 0.2f);
    const float length = static_cast<float>(rows) * millisecondsPerRow;
    const int time = GetModuleSongTime(module);
    return time >= 0 && length > 0.0f ? static_cast<float>(time) / length : 0.0f;
  }
  if (stream) {
    const int length = GetStreamLengthMs(stream);
    const int time = GetStreamTime(stream);
    // The play time falls back when the stream ended or wrapped around to its start. A stream that lost
    // its channel unseen (shorter than a frame, or never given one) has ended too.
    if (static_cast<float>(time) < age || !IsSoundStreamPlaying(stream)) streamEnded = 1;
    age = static_cast<float>(time);
    return length > 0 ? static_cast<float>(time) / static_cast<float>(length) : 0.0f;
  }
  return 0.0f;
}

void Sound::SetModulePosition(float fraction) {
  if (!module) return;
  const int orders = GetModuleSongOrderCount(module);
  if (orders > 0) SetModuleSongOrder(module, static_cast<int>(static_cast<float>(orders) * fraction));
}
