// Releasing cached pictures by name: a picture lent by the bitmap stream is only taken out of the cache, never
// freed, so the title and the loading screen can drop their pictures whatever their source.
#include <gtest/gtest.h>

#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "game/shell/Game.h"

namespace {

TEST(PictureReleaseTest, ALentPictureIsTakenOutWithoutBeingFreed) {
  Game game;
  Bitmap streamed;
  ASSERT_TRUE(streamed.Create(64, 32));
  streamed.Fill(0x336699);
  ASSERT_TRUE(game.pictureCache.Insert(String("hires\\title.jpg"), &streamed));
  ASSERT_EQ(game.pictureCache.Count(), 1);

  EXPECT_EQ(game.ReleaseBitmap("hires\\title.jpg"), S_OK);
  EXPECT_EQ(game.pictureCache.Count(), 0);
  EXPECT_EQ(streamed.GetPixel(10, 10), 0x336699u) << "the stream's picture stays whole";
  EXPECT_EQ(game.ReleaseBitmap("hires\\title.jpg"), S_FALSE) << "a name no longer cached";
  EXPECT_EQ(game.ReleaseBitmap("lowres\\never.jpg"), S_FALSE);
}

}  // namespace
