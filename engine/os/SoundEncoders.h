// Encoders for the sounds our tools, tests and benchmarks make: WAV and Ogg Vorbis from 16-bit frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Interleaved 16-bit frames of `channelCount` channels; each gives false and leaves `out` empty on failure.
bool EncodeWav(const int16_t* pcm, size_t frameCount, int channelCount, int rate, std::vector<uint8_t>& out);
// Variable bit rate at `quality` (-0.1 to 1.0, 0.4 is a good effect).
bool EncodeOggVorbis(const int16_t* pcm, size_t frameCount, int channelCount, int rate, float quality,
                     std::vector<uint8_t>& out);
