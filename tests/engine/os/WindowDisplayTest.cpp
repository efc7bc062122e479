// The display picture's depth rule and the desktop mode as the game sees it, under SDL's dummy driver.
#include "engine/os/WindowDisplay.h"

#include <gtest/gtest.h>

TEST(WindowDisplayTest, OnlyThirtyTwoBitPicturesOfSensibleSizeAreMade) {
  struct Case {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    bool made;
  };
  const Case cases[] = {
      {640, 480, 32, true}, {640, 480, 16, false}, {640, 480, 24, false}, {640, 480, 8, false},
      {0, 480, 32, false},  {640, -1, 32, false},  {16385, 1, 32, false}, {1, 16384, 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " + std::to_string(c.bitsPerPixel));
    DisplayPicture* picture = CreateDisplayPicture(c.width, c.height, c.bitsPerPixel);
    EXPECT_EQ(picture != nullptr, c.made);
    if (!picture) continue;
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(picture->pixels[0], 0u);
    EXPECT_EQ(picture->pixels[static_cast<size_t>(c.width) * c.height - 1], 0u);
    DestroyDisplayPicture(picture);
  }
}

TEST(WindowDisplayTest, PaddedDesktopFormatsCountAsThirtyTwoBits) {
  // The dummy driver's desktop is RGB888, which SDL counts as 24 bits.
  DisplayMode desktop;
  ASSERT_TRUE(GetDesktopDisplayMode(&desktop));
  EXPECT_EQ(desktop.bitsPerPixel, 32);
  DisplayMode first;
  ASSERT_TRUE(GetDisplayModeAt(0, &first));
  EXPECT_EQ(first.bitsPerPixel, 32);
  EXPECT_FALSE(GetDisplayModeAt(1000, &first));
  int32_t width = 0;
  int32_t height = 0;
  ASSERT_TRUE(GetScreenSize(&width, &height));
  EXPECT_EQ(width, desktop.width);
  EXPECT_EQ(height, desktop.height);
}

TEST(WindowDisplayTest, APictureKeepsItsShapeInAnyClientArea) {
  struct Case {
    int32_t clientWidth;
    int32_t clientHeight;
    PictureFit fit;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},        // its own size
      {1280, 960, {0, 0, 1280, 960}},      // a whole multiple fills it
      {1920, 1080, {320, 60, 1280, 960}},  // the largest whole multiple, with bars all round
      {1000, 480, {180, 0, 640, 480}},     // wider: bars left and right
      {320, 200, {27, 0, 266, 200}},       // smaller and wider: the height decides
      {320, 480, {0, 120, 320, 240}},      // smaller and taller: the width decides
      {1, 1, {0, 0, 1, 1}},                // never less than a pixel
      {0, 480, {0, 0, 0, 0}},              // a minimised window: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.clientWidth) + " x " + std::to_string(c.clientHeight));
    const PictureFit fit = FitPictureToClient(c.clientWidth, c.clientHeight, 640, 480);
    EXPECT_EQ(fit.left, c.fit.left);
    EXPECT_EQ(fit.top, c.fit.top);
    EXPECT_EQ(fit.width, c.fit.width);
    EXPECT_EQ(fit.height, c.fit.height);
  }
}
