// The harness the sound decoders' fuzz targets share: one decoder over any bytes, read only within them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/os/SoundDecoders.h"
#include "engine/core/EngineLog.h"

using SoundDecoder = bool (*)(const uint8_t* bytes, size_t count, DecodedSound& out);

// A refused sound hands out nothing; an accepted one has a usable shape and stays within the length limit.
inline int FuzzSoundDecoder(SoundDecoder decode, const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  // A block of exactly the input's size, so any read past it is caught.
  const std::vector<uint8_t> copy(data, data + size);
  DecodedSound sound;
  if (!decode(copy.data(), copy.size(), sound)) {
    if (!sound.pcm.empty() || sound.channelCount != 0) __builtin_trap();
    return 0;
  }
  if (sound.channelCount < 1 || sound.channelCount > 2 || sound.rate < 1000 || sound.rate > 384000) __builtin_trap();
  if (sound.pcm.size() % static_cast<size_t>(sound.channelCount) != 0 || sound.FrameCount() == 0 ||
      sound.FrameCount() > MaxDecodedFrames(sound.rate)) {
    __builtin_trap();
  }
  return 0;
}
