// Fuzz target: DecodeOggVorbis over any bytes, as an Ogg Vorbis sound effect loaded into memory.
#include <cstddef>
#include <cstdint>

#include "fuzz/SoundFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzSoundDecoder(DecodeOggVorbis, data, size);
}
