// The data start-up's music playlist, from schema snippets.
#include "game/shell/DataStartup.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/LogCapture.h"

using testsupport::LogCapture;

namespace {

// A parse error fails the test with the snippet shown, but the document is still returned.
TiXmlDocument Parse(const char* xml) {
  TiXmlDocument document;
  document.Parse(xml);
  EXPECT_FALSE(document.Error()) << xml;
  return document;
}

TEST(DataStartupTest, ThePlaylistSkipsWmaTracksAndStartsOnlyWithVolume) {
  // Of the four elements only one.ogg and three.mp3 can be listed: one is WMA and one has no name.
  TiXmlDocument schema = Parse(R"(<music>
      <track Name="music\one.ogg"/>
      <track Name="music\two.WMA"/>
      <track Name="music\three.mp3"/>
      <track/>
    </music>)");
  {
    SoundManager sound;
    int32_t playing = -1;
    EXPECT_EQ(SetUpMusicPlaylist(&schema, sound, false, 100, &playing), 0);
    // Starts at -1 so that the 0 below must have been written by the call.
    int tracks = -1;
    sound.GetTrackCount(&tracks);
    EXPECT_EQ(tracks, 0);
    EXPECT_EQ(playing, -1);
  }
  {
    LogCapture log;
    SoundManager sound;
    int32_t playing = -1;
    // Volume 0 still lists both tracks, but none is started and the index stays untouched.
    EXPECT_EQ(SetUpMusicPlaylist(&schema, sound, true, 0, &playing), 2);
    EXPECT_TRUE(LogCapture::StartsWith("Music track music\\two.WMA is WMA, which is not played"));
    EXPECT_EQ(playing, -1);
  }
  // Whichever track a seed brings, the index must count listed tracks, not XML elements: 1 may not
  // lead to two.WMA.
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SoundManager sound;
    SeedRand(seed);
    int32_t playing = -1;
    EXPECT_EQ(SetUpMusicPlaylist(&schema, sound, true, 50, &playing), 2);
    ASSERT_GE(playing, 0);
    ASSERT_LT(playing, 2);
    int index = -1;
    sound.GetTrackIndex(&index);
    EXPECT_EQ(index, playing);
    String name;
    ASSERT_EQ(sound.GetTrackName(&name), S_OK);
    EXPECT_EQ(name.Find(".WMA", 0), -1);
  }
}

}  // namespace
