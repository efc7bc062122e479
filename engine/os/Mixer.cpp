// The software mixer: resampling voices, balance and volume, module songs, clipping.
#include "engine/os/Mixer.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace {

// Output frames mixed per pass; stream windows are sized so one pass never runs dry.
constexpr int kBlockFrames = 1024;
constexpr size_t kMinStreamWindowFrames = 16384;
// One whole source frame in 32.32 fixed point: the high 32 bits of a position are the frame index,
// the low 32 bits the way toward the next frame.
constexpr uint64_t kOne = uint64_t{1} << 32;
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// Source frames to advance per output frame, so 22050 Hz into 44100 Hz gives 0x80000000, half a
// frame. The output rate must not be 0; Configure keeps it at 1 or more.
uint64_t StepFor(int sourceRate, int outputRate) {
  return (static_cast<uint64_t>(sourceRate) << 32) / static_cast<uint64_t>(outputRate);
}

// Balance law: the centre plays both sides at full level and each side fades only as the pan moves away from it.
void PanGains(int pan, float volume, float& left, float& right) {
  // At pan 255 the left side reaches 0 and at pan 0 the right side does.
  left = pan <= kCentreSoundPan ? volume : volume * static_cast<float>(255 - pan) / (255 - kCentreSoundPan);
  right = pan >= kCentreSoundPan ? volume : volume * static_cast<float>(pan) / kCentreSoundPan;
}

// Mixes one voice of `Width` source channels into the block; gives the frames it produced (fewer when its
// data ran out). The width is a template argument so the per-frame loop carries no channel test.
template <int Width>
int MixVoiceOf(MixerChannel& channel, float* out, int frameCount, float leftGain, float rightGain) {
  const int16_t* pcm = channel.pcm;
  const size_t frames = channel.frameCount;
  // A stream never wraps here, because its window is only a part of the sound; TopUpStream loops
  // it by rewinding the decoder.
  const bool loops = channel.loopMode == SoundLoopMode::Normal && channel.stream == nullptr;
  // Needs at least one frame, which MixVoice checks: with none, `safeEnd` would wrap below zero
  // and the modulo would divide by 0.
  const uint64_t end = static_cast<uint64_t>(frames) << 32;
  const uint64_t step = channel.step;
  // Gains take the 16-bit scale so each frame needs one multiply per side.
  const float left = leftGain * (1.0f / 32768.0f);
  const float right = rightGain * (1.0f / 32768.0f);
  uint64_t position = channel.position;
  int produced = 0;
  // While the next frame exists inside the data, frames run without end or wrap tests.
  const uint64_t safeEnd = end - kOne;
  while (produced < frameCount) {
    if (position >= end) {
      if (!loops) break;
      // The modulo keeps the overshoot, so the loop stays in time: with 100 frames, position
      // 100.25 goes on at 0.25.
      position %= end;
    }
    int run = 1;
    if (position < safeEnd) {
      // Rounded up to count every step that begins before `safeEnd`. With 100 frames, step 1 and
      // position 97.5 the distance to 99 is 1.5, giving 2 frames, at 97.5 and 98.5; the second
      // still reads frames 98 and 99.
      const uint64_t framesLeft = (safeEnd - position + step - 1) / step;
      // The smaller count is chosen in 64 bits, before the cast, since a tiny step can give more
      // frames than an int holds.
      run = static_cast<int>(std::min<uint64_t>(framesLeft, static_cast<uint64_t>(frameCount - produced)));
      for (int i = 0; i < run; ++i) {
        const size_t index = static_cast<size_t>(position >> 32);
        const float fraction = static_cast<float>(position & (kOne - 1)) * kFractionScale;
        const float a = pcm[index * Width];
        const float valueLeft = a + (static_cast<float>(pcm[(index + 1) * Width]) - a) * fraction;
        float valueRight = valueLeft;
        if constexpr (Width == 2) {
          const float b = pcm[index * 2 + 1];
          valueRight = b + (static_cast<float>(pcm[index * 2 + 3]) - b) * fraction;
        }
        // Adds to what earlier voices left in the block, so the block has to be zeroed once before
        // the first voice.
        out[(produced + i) * 2] += valueLeft * left;
        out[(produced + i) * 2 + 1] += valueRight * right;
        position += step;
      }
      produced += run;
      continue;
    }
    // The last frame interpolates toward the start when looping, else holds its value.
    const size_t index = static_cast<size_t>(position >> 32);
    const size_t next = index + 1 < frames ? index + 1 : (loops ? 0 : index);
    const float fraction = static_cast<float>(position & (kOne - 1)) * kFractionScale;
    const float a = pcm[index * Width];
    const float valueLeft = a + (static_cast<float>(pcm[next * Width]) - a) * fraction;
    float valueRight = valueLeft;
    if constexpr (Width == 2) {
      const float b = pcm[index * 2 + 1];
      valueRight = b + (static_cast<float>(pcm[next * 2 + 1]) - b) * fraction;
    }
    out[produced * 2] += valueLeft * left;
    out[produced * 2 + 1] += valueRight * right;
    position += step;
    ++produced;
  }
  // The saved position may lie at or past the end. A looping sample wraps it on the next pass, and
  // a stream carries the excess into its next window.
  channel.position = position;
  return produced;
}

// Picks the loop for the voice's width; any channel count other than 1 is read as interleaved
// pairs. A stream whose window is still empty gives 0 frames here.
int MixVoice(MixerChannel& channel, float* out, int frameCount, float leftGain, float rightGain) {
  if (channel.frameCount == 0) return 0;
  return channel.sourceChannels == 1 ? MixVoiceOf<1>(channel, out, frameCount, leftGain, rightGain)
                                     : MixVoiceOf<2>(channel, out, frameCount, leftGain, rightGain);
}

}  // namespace

void Mixer::Configure(int outputRate, int channelCount) {
  rate = std::max(outputRate, 1);
  channels.assign(static_cast<size_t>(std::clamp(channelCount, 1, kMaxSoundChannels)), MixerChannel{});
  // Holds one stereo block, so MixBlock must not be asked for more than `kBlockFrames` frames.
  songScratch.assign(static_cast<size_t>(kBlockFrames) * 2, 0.0f);
  songs.reserve(16);
  spectrumActive = false;
  recent.fill(0.0f);
  recentNext = 0;
}

// The pointer leads into the channel list and holds only until Configure builds that list anew.
MixerChannel* Mixer::Channel(int index) {
  if (index < 0 || index >= ChannelCount()) return nullptr;
  return &channels[static_cast<size_t>(index)];
}

// The channel borrows the sample's frames without copying them, so ForgetSample must run before
// they are freed or moved.
int Mixer::PlaySample(SoundSample* sample) {
  if (!sample || sample->sound.FrameCount() == 0) return -1;
  for (size_t i = 0; i < channels.size(); ++i) {
    MixerChannel& channel = channels[i];
    if (channel.active) continue;
    // A stream still tied to this idle slot is detached, or a later StopStream on it would end the
    // new sample.
    if (channel.stream) channel.stream->channel = -1;
    // The reset also returns volume, pan and position to their defaults, so settings for this
    // voice have to follow the start.
    channel = MixerChannel{};
    channel.sample = sample;
    channel.pcm = sample->sound.pcm.data();
    channel.frameCount = sample->sound.FrameCount();
    channel.sourceChannels = sample->sound.channelCount;
    channel.step = StepFor(sample->sound.rate, rate);
    channel.loopMode = sample->loopMode;
    channel.active = true;
    return static_cast<int>(i);
  }
  return -1;
}

// A stream has one window and one decoder, so it can feed only one channel. It is stopped before
// the search, which also frees its old slot for reuse. A failed rewind gives -1 as well and leaves
// the stream stopped.
int Mixer::PlayStream(SoundStream* stream) {
  if (!stream || !stream->decoder) return -1;
  StopStream(stream);
  for (size_t i = 0; i < channels.size(); ++i) {
    MixerChannel& channel = channels[i];
    if (channel.active) continue;
    if (!stream->decoder->Rewind()) return -1;
    const int sourceChannels = stream->decoder->ChannelCount();
    // The step also sizes the window: at 1 the formula gives 2056 frames and the minimum wins,
    // while at 8 it gives 16392 and exceeds the minimum.
    const uint64_t step = StepFor(stream->decoder->Rate(), rate);
    // The window holds at least one pass of the mixer plus room to read ahead.
    stream->capacityFrames = std::max<size_t>(kMinStreamWindowFrames, ((step * kBlockFrames) >> 32) * 2 + 8);
    stream->window.assign(stream->capacityFrames * static_cast<size_t>(sourceChannels), 0);
    stream->windowFrames = 0;
    stream->windowStart = 0;
    stream->decodedFrames = 0;
    stream->passStartCount = 0;
    stream->currentPassStart = 0;
    stream->playedFrames = 0;
    stream->decoderDone = false;
    stream->finished = false;
    stream->channel = static_cast<int>(i);
    channel = MixerChannel{};
    channel.stream = stream;
    // Taken after the window got its size, since assigning may move the storage. The frame count
    // stays 0 until the first TopUpStream decodes something.
    channel.pcm = stream->window.data();
    channel.sourceChannels = sourceChannels;
    channel.step = step;
    channel.active = true;
    return static_cast<int>(i);
  }
  return -1;
}

// Frees the slot and cuts the link between channel and stream on both sides. A sample's pointers
// stay behind in the idle channel, which is why ForgetSample looks at idle channels too.
void Mixer::EndChannel(MixerChannel& channel) {
  channel.active = false;
  channel.paused = false;
  if (SoundStream* stream = channel.stream) {
    stream->finished = true;
    stream->channel = -1;
    channel.stream = nullptr;
    channel.pcm = nullptr;
    channel.frameCount = 0;
  }
}

void Mixer::StopChannel(int index) {
  if (MixerChannel* channel = Channel(index)) EndChannel(*channel);
}

// A stream without a channel is marked finished too. Its decoder and window are kept for the next
// start.
void Mixer::StopStream(SoundStream* stream) {
  if (stream && stream->channel >= 0) StopChannel(stream->channel);
  if (stream) {
    stream->channel = -1;
    stream->finished = true;
  }
}

void Mixer::ForgetSample(SoundSample* sample) {
  for (MixerChannel& channel : channels) {
    if (channel.sample != sample) continue;
    EndChannel(channel);
    channel = MixerChannel{};
  }
}

void Mixer::ForgetStream(SoundStream* stream) {
  for (MixerChannel& channel : channels) {
    if (channel.stream == stream) EndChannel(channel);
  }
}

// A song listed twice would be read twice per block and run at double speed, so duplicates are
// ignored.
void Mixer::AddSong(ModuleSong* song) {
  if (song && std::find(songs.begin(), songs.end(), song) == songs.end()) songs.push_back(song);
}

void Mixer::RemoveSong(ModuleSong* song) { songs.erase(std::remove(songs.begin(), songs.end(), song), songs.end()); }

void Mixer::StopAll() {
  for (MixerChannel& channel : channels) EndChannel(channel);
  for (ModuleSong* song : songs) song->playing = false;
}

// Pass starts are in rising order, so the reached ones form the front of the list. With starts
// 1000 and 2000 and 1500 frames played, the current pass start becomes 1000 and only 2000 stays
// listed.
void Mixer::UpdateStreamPass(SoundStream& stream) {
  size_t reached = 0;
  while (reached < stream.passStartCount && stream.passStarts[reached] <= stream.playedFrames) {
    stream.currentPassStart = stream.passStarts[reached];
    ++reached;
  }
  if (reached == 0) return;
  std::copy(stream.passStarts.begin() + static_cast<std::ptrdiff_t>(reached),
            stream.passStarts.begin() + static_cast<std::ptrdiff_t>(stream.passStartCount), stream.passStarts.begin());
  stream.passStartCount -= reached;
}

// Refills the window when the coming pass needs more than it holds. The channel's position counts
// from the window's first frame, so dropping frames has to move `windowStart` and the position
// together.
void Mixer::TopUpStream(MixerChannel& channel, int frameCount) {
  SoundStream& stream = *channel.stream;
  const size_t width = static_cast<size_t>(channel.sourceChannels);
  // The 2 covers the frame under the last position and its neighbour for interpolation: from 10.5
  // at step 0.5, 1024 output frames need 522 + 2 = 524 source frames.
  const uint64_t needed = ((channel.position + channel.step * static_cast<uint64_t>(frameCount)) >> 32) + 2;
  if (needed <= stream.windowFrames || stream.decoderDone) return;
  // Frames the mixer has passed are dropped so the window can read further ahead.
  const size_t passed = std::min(static_cast<size_t>(channel.position >> 32), stream.windowFrames);
  if (passed > 0) {
    // The kept frames may overlap their new place, which rules out memcpy.
    std::memmove(stream.window.data(), stream.window.data() + passed * width,
                 (stream.windowFrames - passed) * width * sizeof(int16_t));
    stream.windowFrames -= passed;
    stream.windowStart += passed;
    channel.position -= static_cast<uint64_t>(passed) << 32;
  }
  uint64_t lastWrap =
      stream.passStartCount > 0 ? stream.passStarts[stream.passStartCount - 1] : stream.currentPassStart;
  while (stream.windowFrames < stream.capacityFrames && !stream.decoderDone) {
    const size_t got = stream.decoder->Read(stream.window.data() + stream.windowFrames * width,
                                            stream.capacityFrames - stream.windowFrames);
    if (got > 0) {
      stream.windowFrames += got;
      stream.decodedFrames += got;
      continue;
    }
    // A negative loop count repeats without end and a positive one counts the repeats left, so 2
    // plays the sound three times.
    const bool wantsLoop = stream.loopMode == SoundLoopMode::Normal && stream.loopCount != 0;
    if (!wantsLoop) {
      stream.decoderDone = true;
      break;
    }
    // A full list of pass starts waits for the mixer to catch up; an empty pass would loop for ever.
    if (stream.passStartCount == stream.passStarts.size()) break;
    if (stream.decodedFrames == lastWrap || !stream.decoder->Rewind()) {
      stream.decoderDone = true;
      break;
    }
    if (stream.loopCount > 0) --stream.loopCount;
    // `decodedFrames` runs on across rewinds, so a sound of 1000 frames records 1000, then 2000.
    stream.passStarts[stream.passStartCount++] = stream.decodedFrames;
    lastWrap = stream.decodedFrames;
  }
  channel.pcm = stream.window.data();
  channel.frameCount = stream.windowFrames;
}

// Adds one block of all voices and songs to `out`. Paused ones are skipped and keep their place.
void Mixer::MixBlock(float* out, int frameCount) {
  const float effectsGain = static_cast<float>(effectsVolume) / kFullSoundVolume;
  for (MixerChannel& channel : channels) {
    if (!channel.active || channel.paused) continue;
    if (channel.stream) TopUpStream(channel, frameCount);
    // The effects master volume scales samples only: music streams keep their own volume.
    float volume = static_cast<float>(channel.volume) / kFullSoundVolume;
    if (channel.sample) volume *= effectsGain;
    float leftGain = 0.0f;
    float rightGain = 0.0f;
    PanGains(channel.pan, volume, leftGain, rightGain);
    const int produced = MixVoice(channel, out, frameCount, leftGain, rightGain);
    if (SoundStream* stream = channel.stream) {
      // Counted from the stream's start across all passes, the same scale as `passStarts`, so
      // UpdateStreamPass can compare the two.
      stream->playedFrames = stream->windowStart + (channel.position >> 32);
      UpdateStreamPass(*stream);
      // Running out before the decoder is done is an underrun: silence, but the stream plays on.
      if (produced < frameCount && stream->decoderDone) EndChannel(channel);
    } else if (produced < frameCount) {
      EndChannel(channel);
    }
  }
  for (ModuleSong* song : songs) {
    if (!song->playing || song->paused || !song->module) continue;
    const size_t got = openmpt_module_read_interleaved_float_stereo(song->module, rate, static_cast<size_t>(frameCount),
                                                                    songScratch.data());
    const float gain = static_cast<float>(song->volume) / kFullSoundVolume;
    // Only the frames just read are added; past them the scratch still holds older audio.
    for (size_t i = 0; i < got * 2; ++i) out[i] += songScratch[i] * gain;
    if (got < static_cast<size_t>(frameCount)) song->playing = false;
  }
}

void Mixer::Render(float* out, int frameCount) {
  if (!out || frameCount <= 0) return;
  std::fill(out, out + static_cast<size_t>(frameCount) * 2, 0.0f);
  // Splits any request to fit the scratch and stream windows: 2500 frames run as 1024, 1024 and
  // 452.
  for (int done = 0; done < frameCount; done += kBlockFrames) {
    MixBlock(out + static_cast<size_t>(done) * 2, std::min(kBlockFrames, frameCount - done));
  }
  // Clipping waits until everything is summed, so loud voices that partly cancel are not cut one
  // by one.
  for (float* value = out; value < out + static_cast<size_t>(frameCount) * 2; ++value) {
    *value = std::clamp(*value, -1.0f, 1.0f);
  }
  if (!spectrumActive) return;
  for (int i = 0; i < frameCount; ++i) {
    recent[recentNext] = (out[i * 2] + out[i * 2 + 1]) * 0.5f;
    recentNext = (recentNext + 1) % recent.size();
  }
}

void Mixer::ComputeSpectrum(float* magnitudes) const {
  constexpr size_t kPoints = kSpectrumBins * 2;
  std::array<std::complex<float>, kPoints> values;
  // Oldest frame first, under a Hann window so a tone between bins does not smear over the whole range.
  for (size_t i = 0; i < kPoints; ++i) {
    const float window = 0.5f - 0.5f * std::cos(6.2831853f * static_cast<float>(i) / static_cast<float>(kPoints - 1));
    // `recentNext` is the slot to be overwritten next, hence the oldest frame.
    values[i] = spectrumActive ? recent[(recentNext + i) % kPoints] * window : 0.0f;
  }
  // In-place radix-2 transform: bit-reversed order, then butterflies of growing span.
  for (size_t i = 1, j = 0; i < kPoints; ++i) {
    // Counts `j` upward with its bits mirrored, the carry running down from the top bit: for 8
    // points, i = 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j moves each pair once.
    size_t bit = kPoints >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(values[i], values[j]);
  }
  for (size_t span = 2; span <= kPoints; span <<= 1) {
    const float angle = -6.2831853f / static_cast<float>(span);
    const std::complex<float> turn(std::cos(angle), std::sin(angle));
    for (size_t start = 0; start < kPoints; start += span) {
      std::complex<float> twiddle(1.0f, 0.0f);
      for (size_t k = 0; k < span / 2; ++k) {
        const std::complex<float> even = values[start + k];
        // Both halves are read before either is written, because the results replace them in
        // place.
        const std::complex<float> odd = values[start + k + span / 2] * twiddle;
        values[start + k] = even + odd;
        values[start + k + span / 2] = even - odd;
        twiddle *= turn;
      }
    }
  }
  // A full-scale sine gives about 1 in its bin: the Hann window halves the amplitude, hence 4 / N.
  for (size_t i = 0; i < static_cast<size_t>(kSpectrumBins); ++i) {
    // Only the lower half is reported, as the upper half mirrors it for real input.
    magnitudes[i] = std::min(1.0f, std::abs(values[i]) * 4.0f / static_cast<float>(kPoints));
  }
}
