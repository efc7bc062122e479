// Decoders of the sound library: whole sounds from memory (WAV, Ogg Vorbis, MP3), streams from files, module songs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// 16-bit frames of one or two interleaved channels at their own rate.
struct DecodedSound {
  std::vector<int16_t> pcm;
  int channelCount = 0;
  int rate = 0;
  size_t FrameCount() const { return channelCount > 0 ? pcm.size() / static_cast<size_t>(channelCount) : 0; }
};

// Longest sound decoded into memory: three minutes, counted at no more than 48 kHz. Effects last
// seconds, while a few kilobytes of compressed silence can decode to hundreds of megabytes; longer
// sounds are refused with a log line as soon as decoding passes the limit.
constexpr int kMaxDecodedSeconds = 180;
constexpr size_t kMaxDecodedFrames = size_t{48000} * kMaxDecodedSeconds;
// The most frames a sound of this rate may decode to.
constexpr size_t MaxDecodedFrames(int rate) {
  return rate <= 0 ? 0 : std::min(kMaxDecodedFrames, static_cast<size_t>(rate) * kMaxDecodedSeconds);
}

// Each gives false, with a log line, for bytes it cannot decode; `out` is then empty.
bool DecodeWav(const uint8_t* bytes, size_t count, DecodedSound& out);
bool DecodeOggVorbis(const uint8_t* bytes, size_t count, DecodedSound& out);
bool DecodeMp3(const uint8_t* bytes, size_t count, DecodedSound& out);

// Reads a file's sound piece by piece while it plays.
class StreamDecoder {
 public:
  virtual ~StreamDecoder() = default;
  int ChannelCount() const { return channelCount; }
  int Rate() const { return rate; }
  // Whole length in frames (0 when unknown).
  uint64_t LengthFrames() const { return lengthFrames; }
  // Decodes up to `frames` frames; 0 at the end or on an error that ends the stream.
  virtual size_t Read(int16_t* out, size_t frames) = 0;
  // Goes back to the first frame; false when the file cannot seek.
  virtual bool Rewind() = 0;

 protected:
  int channelCount = 0;
  int rate = 0;
  uint64_t lengthFrames = 0;
};

// Null, with a log line, when the file cannot be opened (it must be a regular file) or decoded.
std::unique_ptr<StreamDecoder> OpenOggVorbisStream(const char* path);
std::unique_ptr<StreamDecoder> OpenMp3Stream(const char* path);
