// Fuzz target: module songs loaded from memory into the sound library, asked for their shape, then played
// through the mixer with no device; the mixed frames stay finite and within full scale.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/os/SoundLibrary.h"
#include "engine/core/EngineLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetEngineLogSink([](const char*) {});
  if (!SetSoundOutput(SoundOutput::None) || !StartSoundLibrary(44100, 16)) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ModuleSong* song = LoadModuleSong(data, size);
  if (song == nullptr) return 0;
  const int orders = GetModuleSongOrderCount(song);
  for (int order = -1; order <= orders && order < 256; ++order) GetModuleSongPatternLength(song, order);
  GetModuleSongChannelCount(song);
  GetModuleSongSpeed(song);
  GetModuleSongBpm(song);
  PlayModuleSong(song);
  SetModuleSongVolume(song, 255);
  std::vector<float> frames(2 * 512);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) SetModuleSongOrder(song, orders / 2);
    if (RenderSoundOutput(frames.data(), 512) != 512) __builtin_trap();
    for (float value : frames) {
      if (!std::isfinite(value) || value < -1.0f || value > 1.0f) __builtin_trap();
    }
  }
  GetModuleSongTime(song);
  IsModuleSongFinished(song);
  if (!FreeModuleSong(song)) __builtin_trap();
  return 0;
}
