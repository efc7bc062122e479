// Fuzz target: DecodeMp3 over any bytes, as an MP3 sound effect loaded into memory.
#include <cstddef>
#include <cstdint>

#include "fuzz/SoundFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzSoundDecoder(DecodeMp3, data, size);
}
