// Sound benchmarks: mixer time per second of output by voice count, and decoding a 2 s Ogg Vorbis effect.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/os/SoundEncoders.h"
#include "engine/os/SoundLibrary.h"

namespace {

constexpr int kOutputRate = 44100;
// The device asks for buffers of this many frames; the benchmark renders the same way.
constexpr int kBufferFrames = 1024;

std::vector<int16_t> Tone(size_t frames, int rate, float hz) {
  std::vector<int16_t> pcm(frames);
  for (size_t i = 0; i < frames; ++i) {
    pcm[i] =
        static_cast<int16_t>(8000.0f * std::sin(6.2831853f * hz * static_cast<float>(i) / static_cast<float>(rate)));
  }
  return pcm;
}

void StartWithoutDevice() {
  SetSoundOutput(SoundOutput::None);
  StartSoundLibrary(kOutputRate, kDefaultSoundChannels);
}

// One second of output with N looping voices: effects at 22,050 Hz mono (resampled), spread over the pans.
void MixOneSecond(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  StartWithoutDevice();
  std::vector<uint8_t> wav;
  const std::vector<int16_t> pcm = Tone(22050, 22050, 330.0f);
  EncodeWav(pcm.data(), pcm.size(), 1, 22050, wav);
  SoundSample* sample = LoadSoundSample(SoundFormat::Wav, wav.data(), wav.size());
  SetSampleLoopMode(sample, SoundLoopMode::Normal);
  for (int i = 0; i < voices; ++i) {
    const int channel = PlaySample(sample);
    SetChannelPan(channel, (i * 37) % 256);
    SetChannelVolume(channel, 128 + i);
  }
  std::vector<float> out(static_cast<size_t>(kBufferFrames) * 2);
  for (auto _ : state) {
    for (int done = 0; done < kOutputRate; done += kBufferFrames) RenderSoundOutput(out.data(), kBufferFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = voices;
  FreeSoundSample(sample);
  CloseSoundLibrary();
}
BENCHMARK(MixOneSecond)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// Decoding a 2 s Ogg Vorbis effect (mono, 44,100 Hz) into a sample, as the effect cache does on first use.
void DecodeTwoSecondOgg(benchmark::State& state) {
  StartWithoutDevice();
  const std::vector<int16_t> pcm = Tone(2 * 44100, 44100, 440.0f);
  std::vector<uint8_t> ogg;
  EncodeOggVorbis(pcm.data(), pcm.size(), 1, 44100, 0.4f, ogg);
  for (auto _ : state) {
    SoundSample* sample = LoadSoundSample(SoundFormat::OggVorbis, ogg.data(), ogg.size());
    benchmark::DoNotOptimize(sample);
    FreeSoundSample(sample);
  }
  state.counters["bytes"] = static_cast<double>(ogg.size());
  CloseSoundLibrary();
}
BENCHMARK(DecodeTwoSecondOgg)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace
