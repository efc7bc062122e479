// The sound library's software mixer: channels over 16-bit frames, summed in float, clipped to stereo output.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/os/SoundDecoders.h"
#include "engine/os/SoundLibrary.h"

struct openmpt_module;

struct SoundSample {
  DecodedSound sound;
  // Loop mode that later starts of the sample take.
  SoundLoopMode loopMode = SoundLoopMode::Off;
};

struct SoundStream {
  std::unique_ptr<StreamDecoder> decoder;
  // Decoded frames ahead of the mixer; `windowFrames` of them are held, the first is frame `windowStart`.
  std::vector<int16_t> window;
  size_t windowFrames = 0;
  size_t capacityFrames = 0;
  uint64_t windowStart = 0;
  uint64_t decodedFrames = 0;
  // Absolute frame numbers where a pass starts, decoded but not yet reached by the mixer.
  std::array<uint64_t, 32> passStarts{};
  size_t passStartCount = 0;
  uint64_t currentPassStart = 0;
  uint64_t playedFrames = 0;
  int loopCount = -1;
  SoundLoopMode loopMode = SoundLoopMode::Off;
  bool decoderDone = false;
  // Stopped or played to its end: the time reads 0 until the next start.
  bool finished = true;
  int channel = -1;
};

struct ModuleSong {
  openmpt_module* module = nullptr;
  bool playing = false;
  bool paused = false;
  bool looping = true;
  int volume = kFullSoundVolume;
};

// One voice of the mixer: a sample or a stream window read at a fixed-point step.
struct MixerChannel {
  SoundSample* sample = nullptr;
  SoundStream* stream = nullptr;
  const int16_t* pcm = nullptr;
  size_t frameCount = 0;
  int sourceChannels = 1;
  // Source frame position and step per output frame, 32.32 fixed point.
  uint64_t position = 0;
  uint64_t step = 0;
  int volume = kFullSoundVolume;
  int pan = kCentreSoundPan;
  SoundLoopMode loopMode = SoundLoopMode::Off;
  bool active = false;
  bool paused = false;
};

// Mixes every active channel and playing song into interleaved stereo floats.
class Mixer {
 public:
  // Sizes the channel list and the scratch space; called before any rendering.
  void Configure(int outputRate, int channelCount);
  int Rate() const { return rate; }
  int ChannelCount() const { return static_cast<int>(channels.size()); }
  MixerChannel* Channel(int index);

  // Starts a sample on the first free channel; -1 when none is free.
  int PlaySample(SoundSample* sample);
  // Starts a stream from its first frame on the first free channel; -1 when none is free.
  int PlayStream(SoundStream* stream);
  void StopChannel(int index);
  void StopStream(SoundStream* stream);
  // Forgets a sample or stream about to be freed so no channel keeps pointing at it.
  void ForgetSample(SoundSample* sample);
  void ForgetStream(SoundStream* stream);
  void AddSong(ModuleSong* song);
  void RemoveSong(ModuleSong* song);
  void StopAll();
  // Brings the stream's pass start up to the frames played so far.
  static void UpdateStreamPass(SoundStream& stream);

  // Fills `frameCount` stereo frames; the output is always written, silent where nothing plays.
  void Render(float* out, int frameCount);

  // Magnitudes 0..1 of the last `kSpectrumBins * 2` output frames (both sides averaged), bin i at
  // i * rate / (kSpectrumBins * 2) Hz; all 0 while the spectrum is off.
  void ComputeSpectrum(float* magnitudes) const;

  int effectsVolume = kFullSoundVolume;
  // The last output frames are kept for the spectrum only while it is on.
  bool spectrumActive = false;

 private:
  void MixBlock(float* out, int frameCount);
  void TopUpStream(MixerChannel& channel, int frameCount);
  void EndChannel(MixerChannel& channel);

  int rate = 44100;
  std::vector<MixerChannel> channels;
  std::vector<ModuleSong*> songs;
  std::vector<float> songScratch;
  std::array<float, kSpectrumBins * 2> recent{};
  size_t recentNext = 0;
};
