// Tests of Sound: conversions, channel ownership, borrowed copies, progress and the end of streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound/Sound.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/SoundFixtures.h"

using namespace soundfixtures;

namespace {

// The library without a device, in the build folder so music names are relative as the game's are.
class SoundTest : public ::testing::Test {
 protected:
  // The output is set to None before the library starts, so sound time moves only when a test
  // calls Render.
  void SetUp() override {
    ASSERT_TRUE(SetSoundOutput(SoundOutput::None));
    ASSERT_TRUE(StartSoundLibrary(44100, kDefaultSoundChannels));
  }
  void TearDown() override { CloseSoundLibrary(); }

  // Built before SetUp and destroyed after TearDown, so relative fixture names resolve in the
  // build folder for the whole test.
  testsupport::ScopedCurrentFolder inBuildFolder{TIDEFRONT_BINARY_DIR};

  static void Render(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    RenderSoundOutput(out.data(), frames);
  }
  static bool LoadLevel(Sound& sound, size_t frames) {
    const std::vector<uint8_t> wav = Wav(Level(frames, 1, 8000), 1);
    return sound.LoadSample(wav.data(), wav.size(), SoundFormat::Wav);
  }
  // Writes a music file and gives the name the game would use for it.
  static std::string MusicName(const std::string& file, const std::vector<uint8_t>& bytes) {
    WriteFile(file, bytes);
    return "test-home\\sound-fixtures\\" + file;
  }
};

TEST_F(SoundTest, VolumeAndPanConvertToTheLibraryScale) {
  Sound sound;
  ASSERT_TRUE(LoadLevel(sound, 44100));
  ASSERT_TRUE(sound.Play(false));
  const int channel = sound.Channel();
  struct Set {
    int percentOrPan;
    int library;
  };
  // The expected values fit percent * 254 / 100 with the fraction dropped: 1 gives 2.54 and so 2,
  // and 100 ends at 254, not 255.
  for (const Set& c : {Set{100, 254}, Set{50, 127}, Set{1, 2}, Set{0, 0}}) {
    sound.SetVolume(c.percentOrPan, false);
    EXPECT_EQ(GetChannelVolume(channel), c.library) << c.percentOrPan;
  }
  for (const Set& c : {Set{0, 127}, Set{-100, 0}, Set{100, 254}, Set{50, 191}}) {
    sound.SetPan(c.percentOrPan);
    EXPECT_EQ(GetChannelPan(channel), c.library) << c.percentOrPan;
  }
  // Reading back divides by 255, not 254: 254 * 100 / 255 is 99.6 and gives 99. A volume set to
  // 100 percent therefore reads back as 99.
  for (const Set& c : {Set{100, 255}, Set{99, 254}, Set{50, 128}}) {
    SetChannelVolume(channel, c.library);
    EXPECT_EQ(sound.GetVolume(), c.percentOrPan) << c.library;
  }
  // Here the centre is 128: (126 - 128) * 100 / 128 is -1.56 and gives -1, while 127 gives -0.78
  // and so 0. Cutting toward zero lets both 127, which SetPan(0) writes, and 128 read as centre.
  for (const Set& c : {Set{-100, 0}, Set{0, 128}, Set{99, 255}, Set{0, 127}, Set{-1, 126}}) {
    SetChannelPan(channel, c.library);
    EXPECT_EQ(sound.GetPan(), c.percentOrPan) << c.library;
  }
  // With true the percentage goes to the effects master, and the channel keeps the 128 that the
  // volume loop left on it.
  sound.SetVolume(50, true);
  EXPECT_EQ(GetEffectsMasterVolume(), 127);
  EXPECT_EQ(GetChannelVolume(channel), 128);
  SetEffectsMasterVolume(kFullSoundVolume);
}

TEST_F(SoundTest, AChannelTakenByAnotherSoundIsLeftAlone) {
  Sound first;
  Sound second;
  ASSERT_TRUE(LoadLevel(first, 100));
  ASSERT_TRUE(LoadLevel(second, 44100));
  ASSERT_TRUE(first.Play(false));
  // The 100-frame sound ends inside these 200 frames, which frees its channel for the second sound
  // while the first still holds the old number.
  Render(200);
  ASSERT_TRUE(second.Play(false));
  ASSERT_EQ(second.Channel(), first.Channel());
  EXPECT_FALSE(first.OwnsChannel());
  EXPECT_FALSE(first.IsPlaying());
  EXPECT_EQ(first.GetVolume(), 0);
  EXPECT_EQ(first.GetProgress(), 0.0f);
  first.SetVolume(10, false);
  first.SetPan(-100);
  first.Stop();
  EXPECT_TRUE(second.IsPlaying());
  EXPECT_EQ(GetChannelVolume(second.Channel()), kFullSoundVolume);
  EXPECT_EQ(GetChannelPan(second.Channel()), kCentreSoundPan);
  Render(22050);
  EXPECT_NEAR(second.GetProgress(), 0.5f, 0.001f);
}

TEST_F(SoundTest, BorrowedCopiesShareAndNeverFree) {
  Sound original;
  ASSERT_TRUE(LoadLevel(original, 1000));
  original.SetLooping(true);
  {
    Sound copy;
    copy.BorrowFrom(original);
    EXPECT_TRUE(copy.IsBorrowed());
    EXPECT_EQ(copy.Sample(), original.Sample());
    ASSERT_TRUE(copy.Play(true));
    EXPECT_TRUE(copy.IsLooping());
    // Two copies of one sample play at once, each on a channel of its own. The first is unloaded
    // by hand and this one only by its destructor, and neither may free the sample.
    Sound second;
    second.BorrowFrom(original);
    ASSERT_TRUE(second.Play(false));
    EXPECT_NE(second.Channel(), copy.Channel());
    copy.Unload();
  }
  // The copies are gone; the original still plays, and frees its sample once.
  ASSERT_TRUE(original.Play(false));
  EXPECT_TRUE(original.IsPlaying());
  EXPECT_EQ(GetSampleLength(original.Sample()), 1000u);
  original.Unload();
  EXPECT_EQ(original.Sample(), nullptr);
  EXPECT_FALSE(original.Play(false));
}

// A copy that unloads forgets the original's objects: loaded again, it must never free them as its own.
TEST_F(SoundTest, AnUnloadedCopyForgetsWhatItBorrowed) {
  Sound original;
  const std::vector<uint8_t> song = Module();
  ASSERT_TRUE(original.LoadModule(song.data(), song.size()));
  {
    Sound copy;
    copy.BorrowFrom(original);
    copy.Unload();
    EXPECT_EQ(copy.Module(), nullptr);
    EXPECT_FALSE(copy.Play(false));
    ASSERT_TRUE(LoadLevel(copy, 1000));
    EXPECT_FALSE(copy.IsBorrowed());
    EXPECT_EQ(copy.Module(), nullptr);
  }
  EXPECT_GT(GetModuleSongOrderCount(original.Module()), 0);
  EXPECT_TRUE(original.Play(false));
}

TEST_F(SoundTest, ModuleProgressFollowsOrdersRowsSpeedAndTempo) {
  const std::vector<uint8_t> bytes = Module(2);
  Sound song;
  ASSERT_TRUE(song.LoadModule(bytes.data(), bytes.size()));
  EXPECT_FALSE(song.IsPlaying());
  ASSERT_TRUE(song.Play(false));
  EXPECT_TRUE(song.IsPlaying());
  // Two orders of 64 rows at 120 ms: 15,360 ms, so 1,536 ms is a tenth.
  Render(67738);
  // 67,738 frames are 1,536 ms, which is 12.8 rows. Counting whole rows would give 12 * 120 /
  // 15,360 = 0.094, outside the tolerance, so progress has to include the time within the row.
  EXPECT_NEAR(song.GetProgress(), 0.1f, 0.002f);
  song.SetModulePosition(0.5f);
  Render(441);
  EXPECT_NEAR(song.GetProgress(), 0.5f + 10.0f / 15360.0f, 0.002f);
  // About 7.7 s of the song are left, so eight seconds run past its end. Progress then stays at 1
  // instead of returning to 0.
  for (int second = 0; second < 8; ++second) Render(44100);
  EXPECT_FALSE(song.IsPlaying());
  EXPECT_EQ(song.GetProgress(), 1.0f);
}

TEST_F(SoundTest, AStreamHasEndedWhenItsTimeFallsBack) {
  const std::string name = MusicName("Short.OGG", Ogg(Tone(11025, 1, 0.5f), 1));
  struct Case {
    bool loop;
  };
  for (const Case& c : {Case{false}, Case{true}}) {
    Sound music;
    // The capital extension still opens a stream, not a module song.
    ASSERT_TRUE(music.OpenFile(name.c_str())) << name;
    ASSERT_NE(music.Stream(), nullptr);
    ASSERT_TRUE(music.Play(c.loop));
    music.SetLooping(c.loop);
    float lastProgress = 0.0f;
    int frames = 0;
    while (music.IsPlaying() && frames < 44100) {
      Render(1470);
      frames += 1470;
      const float progress = music.GetProgress();
      // IsPlaying is asked again after GetProgress because in the step where the stream ends or
      // wraps, the time has fallen back and must not be compared with the last value.
      if (music.IsPlaying()) {
        EXPECT_GE(progress, lastProgress);
        lastProgress = progress;
      }
    }
    // A looping stream counts as ended where it wraps: at its end, a quarter second in.
    EXPECT_FALSE(music.IsPlaying()) << c.loop;
    // The end falls at 7.5 renders of 1,470 frames, so the loop leaves after eight, at 11,760. The
    // last progress seen is the seventh's, 10,290 / 11,025 or about 0.93.
    EXPECT_NEAR(frames, 11025, 1470) << c.loop;
    EXPECT_GT(lastProgress, 0.8f);
  }
}

TEST_F(SoundTest, AnEndedStreamLeavesItsOldChannelAlone) {
  const std::string name = MusicName("brief.ogg", Ogg(Tone(2205, 1, 0.5f), 1));
  Sound music;
  ASSERT_TRUE(music.OpenFile(name.c_str()));
  ASSERT_TRUE(music.Play(false));
  const int streamChannel = music.Channel();
  Render(4410);
  Sound effect;
  ASSERT_TRUE(LoadLevel(effect, 44100));
  ASSERT_TRUE(effect.Play(false));
  ASSERT_EQ(effect.Channel(), streamChannel);
  music.SetVolume(10, false);
  music.Pause();
  EXPECT_EQ(GetChannelVolume(streamChannel), kFullSoundVolume);
  Render(100);
  // A Pause that reached the effect would hold its position at 0; 100 shows it went on playing.
  EXPECT_EQ(GetChannelPosition(streamChannel), 100u);
}

TEST_F(SoundTest, PlayReportsWhatTheLibraryAnswered) {
  const std::string name = MusicName("answer.ogg", Ogg(Tone(4410, 1, 0.5f), 1));
  Sound filler;
  ASSERT_TRUE(LoadLevel(filler, 44100));
  // One sound may play many times at once, each Play taking another channel, until none is left
  // and Play fails.
  for (int i = 0; i < kDefaultSoundChannels; ++i) ASSERT_TRUE(filler.Play(false));
  EXPECT_FALSE(filler.Play(false));
  Sound music;
  ASSERT_TRUE(music.OpenFile(name.c_str()));
  EXPECT_FALSE(music.Play(false));
  // A stream that never got a channel is over at its first look, so a playlist moves on.
  music.GetProgress();
  EXPECT_FALSE(music.IsPlaying());

  Sound song;
  const std::vector<uint8_t> bytes = Module(1);
  ASSERT_TRUE(song.LoadModule(bytes.data(), bytes.size()));
  CloseSoundLibrary();
  EXPECT_FALSE(song.Play(false));
  Sound empty;
  EXPECT_FALSE(empty.Play(false));
  EXPECT_FALSE(empty.IsPlaying());
  EXPECT_EQ(empty.GetProgress(), 0.0f);
}

TEST_F(SoundTest, OpenFileChoosesByExtensionAndRefusesUnsafeNames) {
  const std::string song = MusicName("tune.MOD", Module(1));
  Sound music;
  ASSERT_TRUE(music.OpenFile(song.c_str()));
  EXPECT_NE(music.Module(), nullptr);
  EXPECT_FALSE(music.OpenFile("test-home\\sound-fixtures\\missing.mp3"));
  EXPECT_FALSE(music.OpenFile("..\\..\\etc\\passwd"));
  // This names the very file that opened above, so it is refused for being an absolute path and
  // not for being absent.
  EXPECT_FALSE(music.OpenFile((std::string(TIDEFRONT_BINARY_DIR) + "/test-home/sound-fixtures/tune.MOD").c_str()));
  // A failed open does not leave the earlier song in place.
  EXPECT_EQ(music.Module(), nullptr);
}

}  // namespace
