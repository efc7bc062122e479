// Fuzz target: DecodeWav over any bytes, as a WAV sound effect loaded into memory.
#include <cstddef>
#include <cstdint>

#include "fuzz/SoundFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzSoundDecoder(DecodeWav, data, size);
}
