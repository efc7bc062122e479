// The sound maker: an effect's length and level through Ogg Vorbis and back, the music's seamless loop, and
// the recipes it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/os/SoundDecoders.h"
#include "engine/os/SoundEncoders.h"
#include "tools/soundmaker/Synth.h"

namespace {

synth::SoundRecipe ParseOne(const std::string& text) {
  std::vector<synth::SoundRecipe> recipes;
  std::string error;
  EXPECT_TRUE(synth::ParseSoundRecipes(text, recipes, error)) << error;
  EXPECT_EQ(recipes.size(), 1u);
  return recipes.empty() ? synth::SoundRecipe{} : recipes[0];
}

int Peak(const std::vector<int16_t>& pcm) {
  int peak = 0;
  for (int16_t sample : pcm) peak = std::max(peak, std::abs(int(sample)));
  return peak;
}

TEST(SoundMakerTest, EffectHasItsLengthAndLevelThroughOggVorbis) {
  const synth::SoundRecipe recipe =
      ParseOne("\"sounds\\MenuSelect.ogg\" chirp seconds=0.25 rate=22050 from=600 to=900 level=0.5\n");
  EXPECT_FALSE(recipe.loose);
  synth::Sound sound;
  std::string error;
  ASSERT_TRUE(synth::Synthesise(recipe, sound, error)) << error;
  EXPECT_EQ(sound.channels, 1);
  EXPECT_EQ(sound.rate, 22050);
  EXPECT_EQ(sound.FrameCount(), 5512u);
  const std::vector<int16_t> pcm = synth::ToPcm(sound);
  EXPECT_NEAR(Peak(pcm), 16384, 1);

  std::vector<uint8_t> ogg;
  ASSERT_TRUE(EncodeOggVorbis(pcm.data(), sound.FrameCount(), sound.channels, sound.rate, 0.4f, ogg));
  DecodedSound decoded;
  ASSERT_TRUE(DecodeOggVorbis(ogg.data(), ogg.size(), decoded));
  EXPECT_EQ(decoded.channelCount, 1);
  EXPECT_EQ(decoded.rate, 22050);
  EXPECT_EQ(decoded.FrameCount(), sound.FrameCount());
  // Lossy, but the level survives within a few per cent.
  EXPECT_NEAR(Peak(decoded.pcm), 16384, 16384 * 0.08);
}

TEST(SoundMakerTest, MusicIsWholeBarsThatLoopWithoutASeam) {
  const synth::SoundRecipe recipe = ParseOne(
      "\"music\\track2.ogg\" music loose seconds=5 bpm=120 rate=8000 root=45 progression=1,5 style=calm seed=4\n");
  EXPECT_TRUE(recipe.loose);
  synth::Sound sound;
  std::string error;
  ASSERT_TRUE(synth::Synthesise(recipe, sound, error)) << error;
  EXPECT_EQ(sound.channels, 2);
  // 5 s at 120 beats a minute rounds to 3 bars of 2 s.
  ASSERT_EQ(sound.FrameCount(), 3u * 2 * 8000);
  const std::vector<int16_t> pcm = synth::ToPcm(sound);
  EXPECT_NEAR(Peak(pcm), int(0.7 * 32767), 1);
  // Notes ringing past the end come round at the start: the first frame already sounds (every note begins
  // silent, so it would be 0 otherwise), and the jump from the last frame to the first is no larger than the
  // steps inside the track.
  const size_t frames = sound.FrameCount();
  for (int channel = 0; channel < 2; ++channel) {
    EXPECT_GT(std::abs(pcm[size_t(channel)]), 100) << "channel " << channel;
    int largestStep = 0;
    for (size_t i = 1; i < frames; ++i)
      largestStep = std::max(largestStep, std::abs(pcm[i * 2 + channel] - pcm[(i - 1) * 2 + channel]));
    const int seam = std::abs(pcm[size_t(channel)] - pcm[(frames - 1) * 2 + channel]);
    EXPECT_LE(seam, largestStep) << "channel " << channel;
  }
}

TEST(SoundMakerTest, RefusesRecipesItCannotMake) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"\"sounds\\a.ogg\"\n", "no kind"},
      {"\"sounds\\a.wav\" click\n", "not an Ogg Vorbis name"},
      {"\"sounds/a.ogg\" click\n", "a forward slash"},
      {"\"..\\a.ogg\" click\n", "a name leaving the data folder"},
      {"\"sounds\\a.ogg\" click quietly\n", "an unknown flag"},
  };
  for (const Case& c : cases) {
    std::vector<synth::SoundRecipe> recipes;
    std::string error;
    EXPECT_FALSE(synth::ParseSoundRecipes(c.text, recipes, error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
  synth::Sound sound;
  std::string error;
  EXPECT_FALSE(synth::Synthesise(ParseOne("\"sounds\\a.ogg\" kazoo\n"), sound, error));
  EXPECT_FALSE(synth::Synthesise(ParseOne("\"sounds\\a.ogg\" click seconds=0\n"), sound, error));
}

}  // namespace
