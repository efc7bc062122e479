// The on-screen keyboard: keys found from the picture's separators, shift, special keys and bad probes.
#include "engine/gui/OnScreenKeyboard.h"

#include <gtest/gtest.h>

#include "engine/graphics/Bitmap.h"

namespace {

// Five rows of 17 x scale pixels, keys 10 x scale wide between black separator columns.
void MakeKeyboard(Bitmap& picture, int scale, int height) {
  ASSERT_TRUE(picture.Create(140 * scale, height));
  picture.Fill(0xC0C0C0);
  for (int x = 0; x < 140 * scale; x += 10 * scale) picture.FillRect(x, 0, x + scale, height, 0, 255);
}

TEST(OnScreenKeyboardTest, ClicksGiveTheCharactersOfTheirKeys) {
  Bitmap picture;
  MakeKeyboard(picture, 1, 85);
  OnScreenKeyboard keyboard;
  keyboard.SetLayout(100, 50, 0, 0);
  ASSERT_TRUE(keyboard.IsShifted());
  struct Case {
    int keyX, keyY;  // inside the picture
    int shifted, normal;
  };
  const Case cases[] = {
      {15, 20, 'Q', 'q'},   {125, 20, '}', ']'}, {15, 5, '!', '1'}, {135, 5, 8, 8},     {5, 5, -1, -1},
      {115, 38, '"', '\''}, {105, 55, '?', '/'}, {115, 55, 13, 13}, {25, 70, '~', '`'}, {35, 70, '|', '\\'},
      {45, 70, ' ', ' '},   {15, 70, -1, -1},    {55, 70, -1, -1},  {10, 20, -1, -1},   {125, 38, -1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keyboard.HitTest(100 + c.keyX, 50 + c.keyY, &picture, 1), c.shifted) << c.keyX << "," << c.keyY;
  // Key 0 of the third row is shift.
  EXPECT_EQ(keyboard.HitTest(105, 90, &picture, 1), -1);
  EXPECT_FALSE(keyboard.IsShifted());
  for (const Case& c : cases)
    EXPECT_EQ(keyboard.HitTest(100 + c.keyX, 50 + c.keyY, &picture, 1), c.normal) << c.keyX << "," << c.keyY;
}

TEST(OnScreenKeyboardTest, ScaleAndBadPointsAreHandled) {
  Bitmap doubled;
  MakeKeyboard(doubled, 2, 170);
  OnScreenKeyboard keyboard;
  EXPECT_EQ(keyboard.HitTest(30, 40, &doubled, 2), 'Q');
  EXPECT_EQ(keyboard.HitTest(-1, 40, &doubled, 2), -1);
  EXPECT_EQ(keyboard.HitTest(280, 40, &doubled, 2), -1);
  EXPECT_EQ(keyboard.HitTest(30, 40, &doubled, 0), -1);
  EXPECT_EQ(keyboard.HitTest(30, 40, nullptr, 1), -1);

  // A picture taller than five key rows: the rows below them are no keys.
  Bitmap tall;
  MakeKeyboard(tall, 1, 120);
  EXPECT_EQ(keyboard.HitTest(15, 100, &tall, 1), -1);
  EXPECT_EQ(keyboard.HitTest(15, 86, &tall, 1), -1);

  Bitmap screen;
  ASSERT_TRUE(screen.Create(300, 200));
  screen.Fill(0xFFFFFF);
  Bitmap normal;
  MakeKeyboard(normal, 1, 85);
  normal.Fill(0x111111);
  keyboard.SetLayout(10, 20, 0, 0);
  keyboard.Draw(&screen, &normal, &tall);
  EXPECT_EQ(screen.GetPixel(11, 21), 0xC0C0C0u);  // shifted picture
}

}  // namespace
