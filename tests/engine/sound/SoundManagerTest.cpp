// Tests of the SoundManager and the SoundLoader: overrides, caches, merge window, tags, purge, playlist, volumes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/files/LoadFile.h"
#include "engine/os/KeyValueStore.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/SoundFixtures.h"

using namespace soundfixtures;

namespace {

// Loose files in the build folder stand in for the package; the store lives in a folder of the test's own.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string config = std::string(TIDEFRONT_BINARY_DIR) + "/test-home/manager-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    testsupport::MakeEmptyFolder(config);
    environment.Set("XDG_CONFIG_HOME", config);
    ASSERT_TRUE(SetSoundOutput(SoundOutput::None));
    looseFilesBefore = SetUseLooseFiles(true);
  }
  void TearDown() override {
    manager.Shutdown();
    SetUseLooseFiles(looseFilesBefore);
  }

  static void Render(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    RenderSoundOutput(out.data(), frames);
  }
  // Writes a sound file and gives the name the game would ask for.
  static String Effect(const std::string& file, size_t frames) {
    WriteFile(file, Wav(Level(frames, 1, 8000), 1));
    return String(("test-home\\sound-fixtures\\" + file).c_str());
  }
  static String Music(const std::string& file, size_t frames) {
    WriteFile(file, Ogg(Tone(frames, 1, 0.3f), 1));
    return String(("test-home\\sound-fixtures\\" + file).c_str());
  }
  int32_t PlayTagged(const String& name, bool loop, uintptr_t owner, int group, int* channel = nullptr) {
    return manager.Play(name, nullptr, loop, 0, 100, channel, owner, group, 0);
  }

  // Declared first, so the folder and the store's place come back only after the manager is gone.
  testsupport::ScopedCurrentFolder inBuildFolder{TIDEFRONT_BINARY_DIR};
  testsupport::ScopedEnvironment environment;
  SoundManager manager;
  bool looseFilesBefore = false;
};

TEST_F(SoundManagerTest, StoredOverridesReplaceTheGamesChoice) {
  // The key alone: the defaults of the key, whatever the game asked for.
  ASSERT_EQ(CreateStoreKey(kSoundOverrideKey), S_OK);
  ASSERT_EQ(manager.Init(false, 22050, true), S_OK);
  EXPECT_TRUE(manager.IsInitialized());
  EXPECT_EQ(GetSoundOutputRate(), 44100);
  EXPECT_EQ(GetSoundMaxChannels(), 64);
  EXPECT_EQ(GetSoundBufferSize(), 0);
  EXPECT_EQ(manager.Shutdown(), S_OK);
  EXPECT_EQ(manager.Shutdown(), S_FALSE);

  // Stored values, a buffer among them, are used as stored.
  WriteStoreWord(kSoundOverrideKey, "frequency", 32000);
  WriteStoreWord(kSoundOverrideKey, "channels", 16);
  WriteStoreWord(kSoundOverrideKey, "buffer", 200);
  ASSERT_EQ(manager.Init(false, 22050, true), S_OK);
  EXPECT_EQ(GetSoundOutputRate(), 32000);
  EXPECT_EQ(GetSoundMaxChannels(), 16);
  EXPECT_EQ(GetSoundBufferSize(), 200);
  manager.Shutdown();

  // Stored values the library refuses fall back to the game's own choice.
  WriteStoreWord(kSoundOverrideKey, "frequency", 0);
  ASSERT_EQ(manager.Init(false, 22050, true), S_OK);
  EXPECT_EQ(GetSoundOutputRate(), 22050);
  EXPECT_EQ(GetSoundMaxChannels(), 64);
  manager.Shutdown();

  DeleteStoreKey(kSoundOverrideKey);
  ASSERT_EQ(manager.Init(false, 48000, true), S_OK);
  EXPECT_EQ(GetSoundOutputRate(), 48000);
}

TEST_F(SoundManagerTest, LoaderChoosesSampleOrSongByTheNamesEnd) {
  ASSERT_EQ(manager.Init(false, 44100, true), S_OK);
  WriteFile("Loader.WAV", Wav(Level(100, 1, 1), 1));
  WriteFile("loader.mp3", Mp3(Tone(4410, 1, 0.3f), 1, "loader-source"));
  WriteFile("loader.xm", Module(1));
  WriteFile("loader.mod", Module(1));
  WriteFile("xm", Module(1));
  struct Case {
    const char* name;
    int32_t result;
    bool sample;
  };
  const Case cases[] = {
      {"test-home\\sound-fixtures\\Loader.WAV", S_OK, true},
      {"test-home\\sound-fixtures\\loader.mp3", S_OK, true},
      // A module under a name that is not one (.xm of MOD bytes) still loads: the song's own bytes decide.
      {"test-home\\sound-fixtures\\loader.xm", S_OK, false},
      {"test-home\\sound-fixtures\\loader.mod", S_OK, false},
      {"test-home\\sound-fixtures\\missing.ogg", E_FAIL, false},
  };
  for (const Case& c : cases) {
    void* object = nullptr;
    ASSERT_EQ(TheSoundLoader().Load(String(c.name), &object, nullptr), c.result) << c.name;
    if (!object) continue;
    Sound* sound = static_cast<Sound*>(object);
    EXPECT_EQ(sound->Sample() != nullptr, c.sample) << c.name;
    EXPECT_EQ(sound->Module() != nullptr, !c.sample) << c.name;
    TheSoundLoader().Free(String(c.name), object);
  }
  testsupport::ScopedCurrentFolder inFixtures("test-home/sound-fixtures");
  void* object = nullptr;
  EXPECT_EQ(TheSoundLoader().Load(String("xm"), &object, nullptr), E_FAIL);
  EXPECT_EQ(object, nullptr);
}

TEST_F(SoundManagerTest, EffectsAreCachedOnceAndFailuresRemembered) {
  ASSERT_EQ(manager.Init(false, 44100, true), S_OK);
  const String boom = Effect("boom.wav", 44100);
  EXPECT_EQ(manager.Preload(boom, nullptr), S_OK);
  EXPECT_EQ(manager.Preload(boom, nullptr), S_FALSE);
  EXPECT_EQ(manager.Play(String(), nullptr, false, 0, 100, nullptr, 0, 0, 0), E_INVALIDARG);
  std::remove("test-home/sound-fixtures/nothing.wav");
  const String missing("test-home\\sound-fixtures\\nothing.wav");
  EXPECT_LT(manager.Play(missing, nullptr, false, 0, 100, nullptr, 0, 0, 0), 0);
  // Appearing later does not help: the name stays failed for the run.
  WriteFile("nothing.wav", Wav(Level(10, 1, 1), 1));
  EXPECT_EQ(manager.Play(missing, nullptr, false, 0, 100, nullptr, 0, 0, 0), E_FAIL);
  EXPECT_EQ(manager.Effects().Count(), 1);
  EXPECT_EQ(manager.Unload(boom), S_OK);
  EXPECT_EQ(manager.Unload(boom), S_FALSE);
}

TEST_F(SoundManagerTest, RequestsWithinTheMergeWindowSoundOnce) {
  ASSERT_EQ(manager.Init(false, 44100, true), S_OK);
  const String shot = Effect("shot.wav", 44100);
  int channel = -1;
  EXPECT_EQ(manager.Play(shot, nullptr, false, 0, 50, &channel, 0, 0, 0), S_OK);
  EXPECT_EQ(manager.Play(shot, nullptr, false, -100, 20, nullptr, 0, 0, 0), S_FALSE);
  ASSERT_EQ(manager.PlayingCount(), 1);
  EXPECT_EQ(GetChannelVolume(channel), 50);
  EXPECT_EQ(GetChannelPan(channel), 0);
  // Looping plays never merge.
  EXPECT_EQ(manager.Play(shot, nullptr, true, 0, 100, nullptr, 0, 0, 0), S_OK);
  EXPECT_EQ(manager.PlayingCount(), 2);
  // A frame later the window has passed.
  manager.UpdatePlaying(0.02f);
  EXPECT_EQ(manager.Play(shot, nullptr, false, 0, 100, nullptr, 0, 0, 0), S_OK);
  EXPECT_EQ(manager.PlayingCount(), 3);
  manager.Stop(-1, 0, 0);
  EXPECT_EQ(manager.PlayingCount(), 0);

  // An effect idle for 5 s: its first copy starts 5 s old, so the next play starts a second copy,
  // and a third merges into that second one.
  manager.PurgeIdle(5.0f, 10.0f);
  EXPECT_EQ(manager.Play(shot, nullptr, false, 0, 100, nullptr, 0, 0, 0), S_OK);
  EXPECT_FLOAT_EQ(manager.PlayingCopy(0)->age, 5.0f);
  EXPECT_EQ(manager.Play(shot, nullptr, false, 0, 100, nullptr, 0, 0, 0), S_OK);
  EXPECT_EQ(manager.Play(shot, nullptr, false, 0, 100, nullptr, 0, 0, 0), S_FALSE);
  EXPECT_EQ(manager.PlayingCount(), 2);
}

TEST_F(SoundManagerTest, OwnerAndGroupPickTheCopiesToAdjustAndStop) {
  ASSERT_EQ(manager.Init(false, 44100, true), S_OK);
  const String engine = Effect("engine.wav", 44100);
  const uintptr_t unit = 0x1000;
  const uintptr_t other = 0x2000;
  int unitChannel = -1;
  PlayTagged(engine, true, unit, 7, &unitChannel);
  PlayTagged(engine, true, unit, 8);
  PlayTagged(engine, true, other, 7);
  manager.Adjust(-1, 0, 7, 10, 100);
  EXPECT_EQ(GetChannelVolume(unitChannel), 25);
  EXPECT_EQ(GetChannelPan(unitChannel), 254);
  EXPECT_EQ(GetChannelVolume(manager.PlayingCopy(1)->Channel()), 254);
  manager.Stop(-1, unit, 0);
  ASSERT_EQ(manager.PlayingCount(), 1);
  EXPECT_EQ(manager.PlayingCopy(0)->owner, other);
  EXPECT_FALSE(IsChannelPlaying(unitChannel));
  manager.Stop(-1, 0, 8);
  EXPECT_EQ(manager.PlayingCount(), 1);
  manager.Stop(manager.PlayingCopy(0)->Channel(), 0, 0);
  EXPECT_EQ(manager.PlayingCount(), 0);
}

TEST_F(SoundManagerTest, FinishedCopiesLeaveTheListAfterAShortWhile) {
  ASSERT_EQ(manager.Init(false, 44100, true), S_OK);
  const String click = Effect("click.wav", 100);
  manager.Play(click, nullptr, false, 0, 100, nullptr, 0, 0, 0);
  Render(200);
  manager.UpdatePlaying(0.05f);
  EXPECT_EQ(manager.PlayingCount(), 1);
  manager.UpdatePlaying(0.06f);
  EXPECT_EQ(manager.PlayingCount(), 1);
  manager.UpdatePlaying(0.01f);
  EXPECT_EQ(manager.PlayingCount(), 0);
}

TEST_F(SoundManagerTest, PurgeFreesOnlyEffectsThatNothingPlays) {
  ASSERT_EQ(manager.Init(false, 44100, true), S_OK);
  const String rain = Effect("rain.wav", 4410);
  const String shot = Effect("purge-shot.wav", 4410);
  const String horn = Effect("horn.wav", 4410);
  const String wind = Effect("wind.wav", 4410);
  manager.Preload(shot, nullptr);
  // The rain loops from the cache itself: no copy lists it, but its own channel plays.
  EXPECT_EQ(manager.PlayCached(rain, nullptr, true, 0, 100), S_OK);
  manager.Play(horn, nullptr, true, 0, 100, nullptr, 0, 0, 0);
  manager.PurgeIdle(0.6f, 10.0f);
  manager.Preload(wind, nullptr);
  Render(44100);
  // Shot, rain and horn are now 10.5 s idle, wind 9.9 s: only the shot goes.
  manager.PurgeIdle(9.9f, 10.0f);
  ASSERT_EQ(manager.Effects().Count(), 3);
  EXPECT_TRUE(manager.IsPlaying(rain));
  EXPECT_EQ(manager.Effects().Name(0), rain);
  EXPECT_EQ(manager.Effects().Name(1), horn);
  EXPECT_EQ(manager.Effects().Name(2), wind);
  // Once the rain stops and the horn copy is gone, all three age out together.
  manager.StopCached(rain);
  manager.Stop(-1, 0, 0);
  manager.PurgeIdle(0.2f, 10.0f);
  EXPECT_EQ(manager.Effects().Count(), 0);
}

TEST_F(SoundManagerTest, PlaylistMovesOnAndAOneTrackListPlaysAgain) {
  ASSERT_EQ(manager.Init(false, 44100, true), S_OK);
  const String first = Music("first.ogg", 4410);
  const String second = Music("second.ogg", 4410);
  const String third = Music("third.ogg", 4410);
  manager.AddTrack(first, nullptr, false);
  manager.AddTrack(second, nullptr, false);
  manager.AddTrack(third, nullptr, false);
  EXPECT_EQ(manager.SelectTrack(7), S_OK);
  int index = -1;
  manager.GetTrackIndex(&index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(manager.MusicName(), first);
  EXPECT_EQ(manager.UpdateMusic(true), S_FALSE);
  // Each track is a tenth of a second; frames of 1/30 s.
  std::vector<String> heard;
  for (int frame = 0; frame < 40 && heard.size() < 4; ++frame) {
    Render(1470);
    if (manager.UpdateMusic(true) == S_OK) heard.push_back(manager.MusicName());
  }
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0], second);
  EXPECT_EQ(heard[1], third);
  EXPECT_EQ(heard[2], first);
  EXPECT_EQ(heard[3], second);
  EXPECT_EQ(manager.PlayMusic(third, nullptr, false, false), S_OK);
  EXPECT_EQ(manager.PlayMusic(third, nullptr, false, false), S_FALSE);
  EXPECT_EQ(manager.PlayMusic(third, nullptr, false, true), S_OK);
  EXPECT_EQ(manager.StopTrack(), S_OK);
  EXPECT_TRUE(manager.IsMusicStopped());
  EXPECT_EQ(manager.UpdateMusic(true), S_FALSE);
}

TEST_F(SoundManagerTest, OneTrackPlaylistStartsItsTrackAgain) {
  ASSERT_EQ(manager.Init(false, 44100, true), S_OK);
  const String only = Music("only.ogg", 4410);
  manager.AddTrack(only, nullptr, false);
  ASSERT_EQ(manager.SelectTrack(0), S_OK);
  int restarts = 0;
  for (int frame = 0; frame < 30; ++frame) {
    Render(1470);
    if (manager.UpdateMusic(true) == S_OK) ++restarts;
  }
  // A tenth of a second each time over a second: it kept starting again.
  EXPECT_GE(restarts, 7);
  EXPECT_EQ(manager.MusicName(), only);
  EXPECT_FALSE(manager.IsMusicStopped());
}

TEST_F(SoundManagerTest, MusicFromThePackageSideAndPauseAndVolumes) {
  ASSERT_EQ(manager.Init(false, 44100, true), S_OK);
  WriteFile("menu.mod", Module(2));
  // A package name that does not exist falls back to the loose file, through the music cache.
  const String song("test-home\\sound-fixtures\\menu.mod");
  EXPECT_EQ(manager.PlayMusic(song, "missing.pak", true, false), S_OK);
  ASSERT_EQ(manager.Music().Count(), 1);
  EXPECT_EQ(manager.DiskMusic(), nullptr);
  EXPECT_FALSE(manager.IsMusicStopped());
  EXPECT_EQ(manager.PlayMusic(String(), "missing.pak", true, true), E_INVALIDARG);
  EXPECT_EQ(manager.PlayMusic(String("test-home\\sound-fixtures\\none.ogg"), nullptr, true, true), E_FAIL);
  EXPECT_EQ(manager.StopMusic(nullptr), S_OK);
  EXPECT_EQ(manager.StopMusic(nullptr), E_INVALIDARG);
  EXPECT_TRUE(manager.IsMusicStopped());

  const float* values = nullptr;
  int count = 0;
  float scale = 0.0f;
  float top = 0.0f;
  EXPECT_EQ(manager.GetSpectrum(nullptr, nullptr, nullptr, nullptr), S_FALSE);
  ASSERT_EQ(manager.GetSpectrum(&values, &count, &scale, &top), S_OK);
  EXPECT_NE(values, nullptr);
  EXPECT_EQ(count, 512);
  EXPECT_EQ(scale, 1.0f);
  EXPECT_EQ(top, 22050.0f);
  EXPECT_EQ(manager.GetSpectrum(nullptr, nullptr, nullptr, nullptr), S_OK);

  EXPECT_EQ(manager.SetSfxVolume(50), S_OK);
  EXPECT_EQ(GetEffectsMasterVolume(), 127);
  manager.SetSfxVolume(100);
  EXPECT_EQ(GetEffectsMasterVolume(), 255);

  const String hum = Effect("hum.wav", 44100);
  int channel = -1;
  manager.Play(hum, nullptr, true, 0, 100, &channel, 0, 0, 0);
  Render(441);
  manager.PauseAll();
  const uint32_t held = GetChannelPosition(channel);
  Render(441);
  EXPECT_EQ(GetChannelPosition(channel), held);
  EXPECT_EQ(manager.UpdateMusic(true), S_FALSE);
  manager.ResumeAll();
  Render(441);
  EXPECT_EQ(GetChannelPosition(channel), held + 441);
}

}  // namespace
