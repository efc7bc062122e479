// Tests of the sound library: decoding, mixing levels, channels, loops, pause, streams and module songs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/os/SoundDecoders.h"
#include "engine/os/SoundLibrary.h"
#include "engine/core/EngineLog.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/SoundFixtures.h"

using namespace soundfixtures;

namespace {

// Checks the decoders, the mixer, streams and module songs on sounds generated by the fixtures.
// Most tests start the library without a device and pull frames through Render, so time moves only
// as far as a test asks and positions can be checked exactly. Output is interleaved stereo: frame
// n has its left value at 2n and its right value at 2n + 1. Peak scales the loudest 16-bit value
// to about 0 to 1, widening to int first because -32768 has no positive 16-bit counterpart.
float Peak(const std::vector<int16_t>& pcm) {
  int peak = 0;
  for (int16_t value : pcm) peak = std::max(peak, std::abs(static_cast<int>(value)));
  return static_cast<float>(peak) / 32767.0f;
}

// The library without a device: the test pulls every frame itself.
class SoundLibraryTest : public ::testing::Test {
 protected:
  // The output kind is chosen before the start, so no device is opened that would pull frames on
  // its own.
  void SetUp() override {
    ASSERT_TRUE(SetSoundOutput(SoundOutput::None));
    ASSERT_TRUE(StartSoundLibrary(44100, kDefaultSoundChannels));
  }
  void TearDown() override { CloseSoundLibrary(); }

  std::vector<float> Render(int frames) {
    // -9 is far outside the clipped range of the mix, so a frame the library failed to write
    // stands out.
    std::vector<float> out(static_cast<size_t>(frames) * 2, -9.0f);
    EXPECT_EQ(RenderSoundOutput(out.data(), frames), frames);
    return out;
  }

  // A constant level makes the expected output plain arithmetic: 16384 / 32768 = 0.5 at full
  // volume. The caller frees the sample.
  SoundSample* LevelSample(size_t frames, int16_t value, int rate = 44100) {
    const std::vector<uint8_t> wav = Wav(Level(frames, 1, value), 1, rate);
    SoundSample* sample = LoadSoundSample(SoundFormat::Wav, wav.data(), wav.size());
    EXPECT_NE(sample, nullptr);
    return sample;
  }
};

TEST(SoundFormatTest, ExtensionDecidesIgnoringCase) {
  struct Case {
    const char* name;
    SoundFormat format;
  };
  // Only the last extension counts, so "x.ogg.xm" is no Ogg file, and a bare "ogg" without a dot
  // has no extension at all.
  const Case cases[] = {{"sounds\\fire.wav", SoundFormat::Wav},
                        {"FIRE.WAV", SoundFormat::Wav},
                        {"music\\title.OGG", SoundFormat::OggVorbis},
                        {"a.Mp3", SoundFormat::Mp3},
                        {"old.wma", SoundFormat::Wma},
                        {"song.xm", SoundFormat::Unknown},
                        {"ogg", SoundFormat::Unknown},
                        {"x.ogg.xm", SoundFormat::Unknown}};
  for (const Case& c : cases) EXPECT_EQ(SoundFormatFromName(c.name), c.format) << c.name;
}

TEST(SoundDecodeTest, DecodesEachFormatToItsLengthAndLevel) {
  const std::vector<int16_t> mono = Tone(22050, 1, 0.5f);
  const std::vector<int16_t> stereo = Tone(44100, 2, 0.25f);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool (*decode)(const uint8_t*, size_t, DecodedSound&);
    int channels;
    size_t frames;
    size_t slack;  // encoders may pad or trim a little
    float peak;
  };
  const std::vector<uint8_t> mp3 = Mp3(mono, 1, "decode-tone");
  std::vector<Case> cases = {
      {"wav mono", Wav(mono, 1), DecodeWav, 1, 22050, 0, 0.5f},
      {"wav stereo", Wav(stereo, 2), DecodeWav, 2, 44100, 0, 0.25f},
      {"ogg mono", Ogg(mono, 1), DecodeOggVorbis, 1, 22050, 0, 0.5f},
      {"ogg stereo", Ogg(stereo, 2), DecodeOggVorbis, 2, 44100, 0, 0.25f},
  };
  // Mp3 gives no bytes when the encoder is missing. That is reported as a failure here, so the gap
  // in coverage is seen.
  if (!mp3.empty())
    cases.push_back({"mp3 mono", mp3, DecodeMp3, 1, 22050, 1152 * 2, 0.5f});
  else
    ADD_FAILURE() << "lame is missing: MP3 decoding was not tested";
  for (const Case& c : cases) {
    DecodedSound sound;
    ASSERT_TRUE(c.decode(c.bytes.data(), c.bytes.size(), sound)) << c.what;
    EXPECT_EQ(sound.channelCount, c.channels) << c.what;
    EXPECT_EQ(sound.rate, 44100) << c.what;
    EXPECT_LE(sound.FrameCount(), c.frames + c.slack) << c.what;
    // The slack is added on the left because subtracting it from an unsigned count could wrap. For
    // the MP3 case the two checks allow 22050 plus or minus 2304 frames.
    EXPECT_GE(sound.FrameCount() + c.slack, c.frames) << c.what;
    EXPECT_NEAR(Peak(sound.pcm), c.peak, 0.05f) << c.what;
  }
}

TEST(SoundDecodeTest, WavVariantsConvertToSixteenBits) {
  // An 8-bit stereo file and a float mono file, written by hand.
  auto header = [](uint16_t tag, int channels, int bits, uint32_t dataBytes) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0};
    // WAV numbers are stored low byte first: 8000 is 0x1F40 and goes out as 40 1F 00 00.
    auto put16 = [&](uint32_t v) {
      b.push_back(uint8_t(v));
      b.push_back(uint8_t(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
      put16(v & 0xFFFF);
      put16(v >> 16);
    };
    put16(tag);
    put16(channels);
    put32(8000);
    put32(8000 * channels * bits / 8);
    put16(channels * bits / 8);
    put16(bits);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(dataBytes);
    return b;
  };
  std::vector<uint8_t> eightBit = header(1, 2, 8, 4);
  // 8-bit WAV samples are unsigned with 128 as silence, so 128 is taken off before scaling: 255
  // becomes 127 << 8, 0 becomes -128 << 8 and 192 becomes 64 << 8.
  eightBit.insert(eightBit.end(), {255, 0, 128, 192});
  DecodedSound sound;
  ASSERT_TRUE(DecodeWav(eightBit.data(), eightBit.size(), sound));
  EXPECT_EQ(sound.FrameCount(), 2u);
  EXPECT_EQ(sound.pcm, (std::vector<int16_t>{127 << 8, -128 << 8, 0, 64 << 8}));

  std::vector<uint8_t> floats = header(3, 1, 32, 8);
  const float values[2] = {0.5f, -2.0f};
  const auto* raw = reinterpret_cast<const uint8_t*>(values);
  floats.insert(floats.end(), raw, raw + 8);
  ASSERT_TRUE(DecodeWav(floats.data(), floats.size(), sound));
  // 0.5 * 32767 = 16383.5 loses its fraction, and -2.0 is clipped to -1 before scaling, which
  // gives -32767.
  EXPECT_EQ(sound.pcm, (std::vector<int16_t>{16383, -32767}));

  // A data chunk claiming more than the file holds is cut to the bytes that are there.
  std::vector<uint8_t> cut = header(1, 1, 16, 1000);
  // Five bytes follow a header that promises 1000. They make two whole 16-bit samples, low byte
  // first, and the odd fifth byte is dropped.
  cut.insert(cut.end(), {1, 0, 2, 0, 3});
  ASSERT_TRUE(DecodeWav(cut.data(), cut.size(), sound));
  EXPECT_EQ(sound.pcm, (std::vector<int16_t>{1, 2}));
}

TEST(SoundDecodeTest, DamagedBytesFailCleanly) {
  const std::vector<int16_t> tone = Tone(44100, 1, 0.5f);
  const std::vector<uint8_t> wav = Wav(tone, 1);
  const std::vector<uint8_t> ogg = Ogg(tone, 1);
  const std::vector<uint8_t> mp3 = Mp3(tone, 1, "damaged-tone");
  std::vector<uint8_t> garbage(5000);
  // The bytes come from a fixed formula, so each run sees the same garbage.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7919 + (i >> 3));
  DecodedSound sound;
  EXPECT_FALSE(DecodeWav(garbage.data(), garbage.size(), sound));
  EXPECT_FALSE(DecodeOggVorbis(garbage.data(), garbage.size(), sound));
  EXPECT_FALSE(DecodeMp3(garbage.data(), 0, sound));
  // 30 bytes end before even the shortest plain WAV header is complete.
  EXPECT_FALSE(DecodeWav(wav.data(), 30, sound));
  EXPECT_TRUE(sound.pcm.empty());
  // Cut inside the headers: refused. Cut inside the audio: what is there decodes, never more.
  struct Cut {
    const std::vector<uint8_t>* bytes;
    bool (*decode)(const uint8_t*, size_t, DecodedSound&);
  };
  for (const Cut& cut : {Cut{&ogg, DecodeOggVorbis}, Cut{&mp3, DecodeMp3}}) {
    if (cut.bytes->empty()) continue;
    EXPECT_FALSE(cut.decode(cut.bytes->data(), 40, sound));
    EXPECT_TRUE(sound.pcm.empty());
    for (size_t size : {cut.bytes->size() / 3, cut.bytes->size() - 7}) {
      // A cut inside the audio may be refused or decoded, so only the upper bound is checked. The
      // extra 2400 frames leave room for two MP3 frames of 1152 samples of encoder padding.
      if (cut.decode(cut.bytes->data(), size, sound)) {
        EXPECT_LT(sound.FrameCount(), 44100u + 2400u);
      }
    }
  }
}

TEST(SoundDecodeTest, SoundsLongerThanAnyEffectAreRefused) {
  // Four minutes of silence: as Ogg Vorbis a few kilobytes, which would decode to megabytes on the caller's thread.
  const int rate = 8000;
  const std::vector<int16_t> silence = Level(static_cast<size_t>(rate) * 240, 1, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool (*decode)(const uint8_t*, size_t, DecodedSound&);
  };
  std::vector<Case> cases = {{"ogg", Ogg(silence, 1, rate), DecodeOggVorbis}};
  const std::vector<uint8_t> mp3 = Mp3(silence, 1, "long-silence", rate);
  if (!mp3.empty()) cases.push_back({"mp3", mp3, DecodeMp3});
  // The sink is a lambda without captures, which can reach only a static string. It is cleared for
  // each case so a message cannot count for the next format.
  static std::string log;
  SetEngineLogSink([](const char* text) { log += text; });
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.what;
    log.clear();
    DecodedSound sound;
    EXPECT_FALSE(c.decode(c.bytes.data(), c.bytes.size(), sound)) << c.what;
    EXPECT_TRUE(sound.pcm.empty()) << c.what;
    EXPECT_NE(log.find("longer than"), std::string::npos) << c.what << ": " << log;
  }
  SetEngineLogSink(nullptr);
}

TEST_F(SoundLibraryTest, ScrambledBytesNeverCrashALoad) {
  // Seeded damage of every kind of input: overwritten bytes at spread positions and cut ends.
  const std::vector<int16_t> tone = Tone(4410, 2, 0.5f);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    SoundFormat format;
    bool module;
  };
  std::vector<Case> cases = {{"wav", Wav(tone, 2), SoundFormat::Wav, false},
                             {"ogg", Ogg(tone, 2), SoundFormat::OggVorbis, false},
                             {"mod", Module(2), SoundFormat::Unknown, true}};
  const std::vector<uint8_t> mp3 = Mp3(tone, 2, "scrambled-tone");
  if (!mp3.empty()) cases.push_back({"mp3", mp3, SoundFormat::Mp3, false});
  // A fixed seed makes every run do the same damage, so a crash can be repeated. The shift drops
  // the lowest bits, which repeat quickly in this kind of generator.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 60; ++round) {
      std::vector<uint8_t> damaged = c.bytes;
      // Each round overwrites one to four positions, and every third round also cuts the end. The
      // + 1 keeps at least one byte, so the modulo in the cut never leaves an empty input.
      for (int hit = 0; hit < 1 + round % 4; ++hit) damaged[next() % damaged.size()] = static_cast<uint8_t>(next());
      if (round % 3 == 0) damaged.resize(next() % damaged.size() + 1);
      if (c.module) {
        // Refusing the damaged bytes is as good as loading them. Whatever does load must also
        // play, because damage may only matter once frames are rendered.
        if (ModuleSong* song = LoadModuleSong(damaged.data(), damaged.size())) {
          PlayModuleSong(song);
          Render(2048);
          FreeModuleSong(song);
        }
      } else if (SoundSample* sample = LoadSoundSample(c.format, damaged.data(), damaged.size())) {
        EXPECT_GT(GetSampleLength(sample), 0u) << c.what;
        PlaySample(sample);
        Render(2048);
        FreeSoundSample(sample);
      }
    }
  }
}

TEST_F(SoundLibraryTest, VolumeAndPanGiveTheirLevels) {
  struct Case {
    int volume;
    int pan;
    float left;
    float right;
  };
  // Pan 128 leaves both sides at full level, and moving away from it lowers only the far side. Pan
  // 64 gives the right 64 / 128 of 0.5 = 0.25, and pan 192 gives the left 63 / 127 of 0.5 = 0.248.
  // Volume 127 scales both by 127 / 255, which gives 0.249.
  const Case cases[] = {
      {255, 128, 0.5f, 0.5f}, {255, 0, 0.5f, 0.0f},      {255, 255, 0.0f, 0.5f}, {127, 128, 0.249f, 0.249f},
      {255, 64, 0.5f, 0.25f}, {255, 192, 0.2480f, 0.5f}, {0, 128, 0.0f, 0.0f},
  };
  SoundSample* sample = LevelSample(4410, 16384);
  for (const Case& c : cases) {
    const int channel = PlaySample(sample);
    ASSERT_GE(channel, 0);
    SetChannelVolume(channel, c.volume);
    SetChannelPan(channel, c.pan);
    EXPECT_EQ(GetChannelVolume(channel), c.volume);
    EXPECT_EQ(GetChannelPan(channel), c.pan);
    const std::vector<float> out = Render(64);
    // Indexes 100 and 101 are the left and right values of frame 50.
    EXPECT_NEAR(out[100], c.left, 0.002f) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[101], c.right, 0.002f) << c.volume << " " << c.pan;
    // Stopping the channel keeps it out of the next case's mix.
    StopChannel(channel);
  }
  FreeSoundSample(sample);
}

TEST_F(SoundLibraryTest, ChannelsRunOutAtTheirCountAndTheSumIsClipped) {
  SoundSample* sample = LevelSample(1000, 30000);
  // Starts take the lowest free channel, so the returned numbers count up from 0. Once all are
  // busy the next start gets -1 and takes no channel from a playing sound.
  for (int i = 0; i < kDefaultSoundChannels; ++i) EXPECT_EQ(PlaySample(sample), i);
  EXPECT_EQ(PlaySample(sample), -1);
  const std::vector<float> out = Render(16);
  // One channel gives 30000 / 32768, about 0.92, so two already add up to more than 1 and the sum
  // has to be clipped.
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_EQ(GetSoundMaxChannels(), kDefaultSoundChannels);
  // A stopped channel is free for the next start.
  StopChannel(17);
  EXPECT_EQ(PlaySample(sample), 17);
  FreeSoundSample(sample);
  // Freeing the sample also ends the channels that were still playing it.
  EXPECT_FALSE(IsChannelPlaying(0));
}

TEST_F(SoundLibraryTest, SamplesEndOrLoopAndKeepTheirChannelUntilReused) {
  SoundSample* sample = LevelSample(100, 16384);
  const int once = PlaySample(sample);
  // A channel takes over the loop mode when it starts, so changing the sample now does not reach
  // the channel already playing.
  ASSERT_TRUE(SetSampleLoopMode(sample, SoundLoopMode::Normal));
  const int looped = PlaySample(sample);
  EXPECT_EQ(GetChannelLoopMode(once), SoundLoopMode::Off);
  EXPECT_EQ(GetChannelLoopMode(looped), SoundLoopMode::Normal);
  Render(60);
  EXPECT_EQ(GetChannelPosition(once), 60u);
  const std::vector<float> out = Render(1000);
  EXPECT_FALSE(IsChannelPlaying(once));
  EXPECT_TRUE(IsChannelPlaying(looped));
  // 60 + 1000 frames have been played on a loop of 100, which leaves position 60.
  EXPECT_EQ(GetChannelPosition(looped), 1060u % 100u);
  // By the last frame the other channel has long ended, so only the looped one is heard, at 0.5.
  EXPECT_NEAR(out[2 * 999], 0.5f, 0.001f);
  // The ended channel still names its sample until another start takes it.
  EXPECT_EQ(GetChannelSample(once), sample);
  SoundSample* other = LevelSample(10, 1);
  EXPECT_EQ(PlaySample(other), once);
  EXPECT_EQ(GetChannelSample(once), other);
  // Freeing a sample silences and forgets its channels.
  FreeSoundSample(sample);
  EXPECT_FALSE(IsChannelPlaying(looped));
  EXPECT_EQ(GetChannelSample(looped), nullptr);
  FreeSoundSample(other);
}

TEST_F(SoundLibraryTest, PauseHoldsThePosition) {
  SoundSample* sample = LevelSample(1000, 16384);
  const int channel = PlaySample(sample);
  Render(100);
  SetChannelPaused(channel, true);
  const std::vector<float> quiet = Render(500);
  // The sample's level is positive, so a largest value of 0 means that nothing of it was mixed in.
  EXPECT_EQ(*std::max_element(quiet.begin(), quiet.end()), 0.0f);
  EXPECT_EQ(GetChannelPosition(channel), 100u);
  // A paused channel still counts as playing, so it is not free for another start.
  EXPECT_TRUE(IsChannelPlaying(channel));
  SetChannelPaused(channel, false);
  Render(100);
  EXPECT_EQ(GetChannelPosition(channel), 200u);
  FreeSoundSample(sample);
}

TEST_F(SoundLibraryTest, OtherRatesAreResampled) {
  SoundSample* sample = LevelSample(100, 16384, 22050);
  // Rate and length are those of the sample itself, not converted to the output's 44100.
  EXPECT_EQ(GetSampleRate(sample), 22050);
  EXPECT_EQ(GetSampleLength(sample), 100u);
  const int channel = PlaySample(sample);
  Render(150);
  // At half the output rate each output frame moves half a sample frame: 150 frames reach position
  // 75. The 100 frames last 200 output frames, so the channel still plays after 199 and has ended
  // after 201.
  EXPECT_EQ(GetChannelPosition(channel), 75u);
  Render(49);
  EXPECT_TRUE(IsChannelPlaying(channel));
  Render(2);
  EXPECT_FALSE(IsChannelPlaying(channel));
  FreeSoundSample(sample);
}

TEST_F(SoundLibraryTest, StreamsLoopByCountAndTheirTimeFallsBackAtEachWrap) {
  // A 0.5 s file: with one more loop it plays two passes, then ends and reads 0.
  const std::string path = WriteFile("half-second.ogg", Ogg(Tone(22050, 2, 0.5f), 2));
  SoundStream* stream = OpenSoundStream(path.c_str());
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(GetStreamLengthMs(stream), 500);
  SetStreamLoopMode(stream, SoundLoopMode::Normal);
  SetStreamLoopCount(stream, 1);
  const int channel = PlaySoundStream(stream);
  ASSERT_GE(channel, 0);
  SetChannelVolume(channel, 200);
  int last = -1;
  int wraps = 0;
  int played = 0;
  float loudest = 0.0f;
  // The limit of three seconds ends the loop even if the stream never stops.
  while (IsChannelPlaying(channel) && played < 44100 * 3) {
    // Steps of 441 frames are 10 ms, fine enough that each fall of the time is seen on its own.
    const std::vector<float> out = Render(441);
    for (float value : out) loudest = std::max(loudest, value);
    played += 441;
    const int time = GetStreamTime(stream);
    if (time < last) ++wraps;
    last = time;
  }
  EXPECT_EQ(wraps, 2);  // once at the loop, once at the end
  // Two passes of 22050 frames make 44100.
  EXPECT_NEAR(played, 44100, 1000);
  EXPECT_EQ(GetStreamTime(stream), 0);
  // The tone's peak of 0.5 at volume 200 of 255 comes to about 0.39.
  EXPECT_NEAR(loudest, 0.5f * 200 / 255, 0.05f);
  EXPECT_TRUE(CloseSoundStream(stream));
  // Closing a second time is answered with false, so the library must recognise a stream it no
  // longer holds.
  EXPECT_FALSE(CloseSoundStream(stream));
}

TEST_F(SoundLibraryTest, EffectsMasterVolumeScalesSamplesButNotStreams) {
  const std::string path = WriteFile("level.ogg", Ogg(Level(44100, 1, 16384), 1));
  SoundStream* stream = OpenSoundStream(path.c_str());
  ASSERT_NE(stream, nullptr);
  SoundSample* sample = LevelSample(44100, 16384);
  ASSERT_TRUE(SetEffectsMasterVolume(0));
  const int streamChannel = PlaySoundStream(stream);
  // Stream and effect go to opposite sides, so each can be read alone from the same mix.
  SetChannelPan(streamChannel, 0);
  const int sampleChannel = PlaySample(sample);
  SetChannelPan(sampleChannel, 255);
  const std::vector<float> out = Render(4000);
  EXPECT_NEAR(out[2 * 3000], 0.5f, 0.02f);  // the stream, on the left
  EXPECT_EQ(out[2 * 3000 + 1], 0.0f);       // the effect, on the right
  // Full effects volume is put back before the test ends, so the setting cannot silence a later
  // one.
  SetEffectsMasterVolume(255);
  CloseSoundStream(stream);
  FreeSoundSample(sample);
}

TEST_F(SoundLibraryTest, Mp3FilesStream) {
  const std::vector<uint8_t> mp3 = Mp3(Tone(44100, 2, 0.5f), 2, "stream-tone");
  if (mp3.empty()) GTEST_SKIP() << "lame is missing";
  // Encoding under the name "stream-tone" also leaves the MP3 in the fixture folder, and that file
  // is opened here.
  SoundStream* stream = OpenSoundStream((FixtureFolder() + "/stream-tone.mp3").c_str());
  ASSERT_NE(stream, nullptr);
  // Encoder padding of two 1152-sample frames is about 52 ms, which the tolerance of 60 covers.
  EXPECT_NEAR(GetStreamLengthMs(stream), 1000, 60);
  const int channel = PlaySoundStream(stream);
  Render(22050);
  EXPECT_NEAR(GetStreamTime(stream), 500, 5);
  // Together with the first half second this is 1.5 s, past the end of the file with its padding.
  Render(44100);
  EXPECT_FALSE(IsChannelPlaying(channel));
  EXPECT_EQ(GetStreamTime(stream), 0);
  CloseSoundStream(stream);
}

TEST_F(SoundLibraryTest, StreamsRefuseWhatTheyCannotPlay) {
  const std::vector<uint8_t> ogg = Ogg(Tone(44100, 1, 0.5f), 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The last two hold sound Ogg data, so it is their names that get them refused: the extension
  // decides before the content is tried.
  const Case cases[] = {{"cut.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 40)},
                        {"noise.mp3", std::vector<uint8_t>(3000, 0x55)},
                        {"song.wma", ogg},
                        {"song.xm", ogg}};
  for (const Case& c : cases) EXPECT_EQ(OpenSoundStream(WriteFile(c.name, c.bytes).c_str()), nullptr) << c.name;
  EXPECT_EQ(OpenSoundStream("/nonexistent/music.ogg"), nullptr);
  // Wma is a format the names can give, but no sample loads from it.
  EXPECT_EQ(LoadSoundSample(SoundFormat::Wma, ogg.data(), ogg.size()), nullptr);
}

TEST_F(SoundLibraryTest, ModuleSongsReportTheirShapeAndFinish) {
  const std::vector<uint8_t> bytes = Module(2);
  ModuleSong* song = LoadModuleSong(bytes.data(), bytes.size());
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(GetModuleSongOrderCount(song), 2);
  EXPECT_EQ(GetModuleSongChannelCount(song), 4);
  EXPECT_EQ(GetModuleSongPatternLength(song, 0), 64);
  // The module has two patterns, 0 and 1, so asking for a third gives length 0 and no error.
  EXPECT_EQ(GetModuleSongPatternLength(song, 2), 0);
  EXPECT_EQ(GetModuleSongSpeed(song), 6);
  EXPECT_EQ(GetModuleSongBpm(song), 125);
  // A song that was never started counts as finished.
  EXPECT_TRUE(IsModuleSongFinished(song));
  // With looping off the song can reach its end, which the check after 16 seconds relies on.
  SetModuleSongLooping(song, false);
  ASSERT_TRUE(PlayModuleSong(song));
  const std::vector<float> out = Render(44100);
  EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.01f);
  EXPECT_NEAR(GetModuleSongTime(song), 1000, 30);
  EXPECT_FALSE(IsModuleSongFinished(song));
  // Two orders of 64 rows at 120 ms a row: 15.36 s.
  for (int second = 0; second < 15; ++second) Render(44100);
  // 1 + 15 seconds have been rendered, just past the song's 15.36. A row lasts 120 ms because
  // speed 6 means six ticks of 2.5 / 125 s = 20 ms each.
  EXPECT_TRUE(IsModuleSongFinished(song));
  ASSERT_TRUE(PlayModuleSong(song));
  EXPECT_TRUE(SetModuleSongOrder(song, 1));
  Render(4410);
  // Order 1 starts after 64 rows of 120 ms = 7680 ms, and 4410 frames add another 100. The time
  // counts from the song's start, not from the jump.
  EXPECT_NEAR(GetModuleSongTime(song), 7680 + 100, 30);
  EXPECT_TRUE(FreeModuleSong(song));
  // A freed song is refused with false, in the same way as a closed stream.
  EXPECT_FALSE(PlayModuleSong(song));

  const std::string path = WriteFile("song.mod", bytes);
  ModuleSong* fromFile = LoadModuleSongFile(path.c_str());
  ASSERT_NE(fromFile, nullptr);
  FreeModuleSong(fromFile);
}

TEST_F(SoundLibraryTest, DamagedModulesFailCleanly) {
  const std::vector<uint8_t> bytes = Module(2);
  // The header of a 31-instrument MOD file is 1084 bytes long. The cuts therefore fall in the
  // title, among the instrument entries, and exactly where the pattern data would begin.
  for (size_t size : {size_t{10}, size_t{600}, size_t{1084}}) {
    ModuleSong* song = LoadModuleSong(bytes.data(), size);
    // A cut in the pattern or sample data may still load a shortened song; it must then play safely.
    if (song) {
      PlayModuleSong(song);
      Render(4410);
      FreeModuleSong(song);
    }
  }
  const std::vector<uint8_t> noise(4000, 0x33);
  EXPECT_EQ(LoadModuleSong(noise.data(), noise.size()), nullptr);
  EXPECT_EQ(LoadModuleSongFile("/nonexistent/song.xm"), nullptr);
}

TEST_F(SoundLibraryTest, SpectrumShowsATonesBin) {
  // There is no spectrum to read until it is switched on.
  EXPECT_EQ(GetSpectrum(), nullptr);
  ASSERT_TRUE(SetSpectrumActive(true));
  // 43 bins of 44100 / 1024 Hz: a tone at exactly 1851.9 Hz.
  const float hz = 43.0f * 44100.0f / 1024.0f;
  const std::vector<uint8_t> wav = Wav(Tone(44100, 1, 0.5f, 44100, hz), 1);
  SoundSample* sample = LoadSoundSample(SoundFormat::Wav, wav.data(), wav.size());
  PlaySample(sample);
  // 3000 frames are more than enough to fill a block of 1024 with the tone.
  Render(3000);
  const float* spectrum = GetSpectrum();
  ASSERT_NE(spectrum, nullptr);
  // A tone centred on its bin reads as its own amplitude, 0.5.
  EXPECT_NEAR(spectrum[43], 0.5f, 0.05f);
  // Bins 41 and 45 lie close to the tone, so its energy may spread no further than one bin to each
  // side. 511 is the last of the 512 bins that 1024 samples give.
  for (int bin : {0, 10, 41, 45, 200, 511}) EXPECT_LT(spectrum[bin], 0.02f) << bin;
  ASSERT_TRUE(SetSpectrumActive(false));
  EXPECT_FALSE(IsSpectrumActive());
  FreeSoundSample(sample);
}

TEST(SoundLibraryStateTest, CallsFailQuietlyWhenNotStarted) {
  // Closing first makes sure of the stopped state, whichever test ran before.
  CloseSoundLibrary();
  const std::vector<uint8_t> wav = Wav(Level(10, 1, 1), 1);
  EXPECT_EQ(LoadSoundSample(SoundFormat::Wav, wav.data(), wav.size()), nullptr);
  EXPECT_EQ(PlaySample(nullptr), -1);
  EXPECT_FALSE(SetChannelVolume(0, 10));
  // Without the library, getters answer 0, loads give null, starts give -1 and setters give false,
  // so callers need no check of their own before each call.
  EXPECT_EQ(GetChannelVolume(0), 0);
  EXPECT_EQ(LoadModuleSong(wav.data(), wav.size()), nullptr);
  float frame[2];
  EXPECT_EQ(RenderSoundOutput(frame, 1), 0);
}

TEST(SoundLibraryStateTest, StartsOnTheDummyDevice) {
  // SDL reads this variable when its audio starts, so it has to be set before the library is.
  testsupport::ScopedEnvironment audio("SDL_AUDIODRIVER", "dummy");
  // Output kind and buffer size are both chosen before the start that opens the device.
  ASSERT_TRUE(SetSoundOutput(SoundOutput::Device));
  ASSERT_TRUE(SetSoundBufferSize(50));
  ASSERT_TRUE(StartSoundLibrary(44100, kDefaultSoundChannels));
  EXPECT_EQ(GetSoundDriver(), 0);
  EXPECT_STREQ(GetSoundDriverName(0), "dummy");
  EXPECT_EQ(GetSoundOutputRate(), 44100);
  const std::vector<uint8_t> wav = Wav(Tone(4410, 1, 0.5f), 1);
  SoundSample* sample = LoadSoundSample(SoundFormat::Wav, wav.data(), wav.size());
  EXPECT_GE(PlaySample(sample), 0);
  float frame[2];
  EXPECT_EQ(RenderSoundOutput(frame, 1), 0);  // the device pulls its own frames
  CloseSoundLibrary();
  FreeSoundSample(sample);
  // Both settings are made apart from starting and closing, so they are put back by hand for the
  // tests that follow.
  SetSoundBufferSize(0);
  SetSoundOutput(SoundOutput::None);
}

}  // namespace
