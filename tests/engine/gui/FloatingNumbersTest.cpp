// Floating numbers and markers: placement, drift, expiry, fading and the drawing forms.
#include "engine/gui/FloatingNumbers.h"

#include <gtest/gtest.h>

#include "engine/graphics/Bitmap.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace {

// Adds numbers and markers, advances them with Update and checks their positions, their removal
// and the pixels Draw leaves. The fixture's numbers drift by 1 and -2, while the drawing test
// makes further instances without drift. Glyphs are 6 by 10, so text widths and the pixels to
// probe follow from the character count. The grey background reads as blank in ReadRow.
class FloatingNumbersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guitest::MakeBlockFont(font, 6, 10);
    ASSERT_TRUE(screen.Create(100, 60));
    screen.Fill(0x404040);
    numbers.Init(&font, 1.0f, -2.0f, FloatingNumbers::kModeKeyed);
  }

  Font font;
  Bitmap screen;
  FloatingNumbers numbers;
};

TEST_F(FloatingNumbersTest, NumbersAreKeptBetweenTheirLimits) {
  numbers.AddNumber(5, 10, 42, 10, 100, 20);  // "42": 12 wide
  // The right limit leaves one spare pixel: 100 - 12 - 1 = 87.
  numbers.AddNumber(95, 10, 42, 10, 100, 20);
  numbers.AddNumberCentred(50, 30, 7, 0, 100, 20);  // "+7": 12 wide, moved left 6 and up 5
  ASSERT_EQ(numbers.GetNumberCount(), 3);
  EXPECT_FLOAT_EQ(numbers.GetNumber(0).x, 10.0f);
  EXPECT_FLOAT_EQ(numbers.GetNumber(1).x, 87.0f);
  EXPECT_FLOAT_EQ(numbers.GetNumber(2).x, 44.0f);
  EXPECT_FLOAT_EQ(numbers.GetNumber(2).y, 25.0f);
}

TEST_F(FloatingNumbersTest, UpdateDriftsAgesAndRemoves) {
  numbers.AddNumber(20, 20, 1, 0, 100, 1.0f);
  numbers.AddNumberCentred(50, 30, 2, 0, 100, 3.0f);
  numbers.AddMarker(10, 10, 3, 0xFF0000);
  // Drift is applied once per Update and is not scaled by the elapsed time: half a second still
  // moves the number by the full (1, -2). The centred number keeps its x of 44.
  numbers.Update(0.5f);
  EXPECT_FLOAT_EQ(numbers.GetNumber(0).x, 21.0f);
  EXPECT_FLOAT_EQ(numbers.GetNumber(0).y, 18.0f);
  EXPECT_FLOAT_EQ(numbers.GetNumber(1).x, 44.0f);
  // The first number is now 1.1 seconds old, past its lifetime of 1, and its removal shifts the
  // other to index 0.
  numbers.Update(0.6f);
  ASSERT_EQ(numbers.GetNumberCount(), 1);
  EXPECT_EQ(numbers.GetNumber(0).number, 2);
  numbers.Update(8.9f);
  EXPECT_EQ(numbers.GetMarkerCount(), 1);  // exactly ten seconds old
  numbers.Update(0.01f);
  EXPECT_EQ(numbers.GetMarkerCount(), 0);
  EXPECT_EQ(numbers.GetNumberCount(), 0);
}

TEST_F(FloatingNumbersTest, FadingNeverDividesByZero) {
  struct Case {
    float age, lifetime;
    int opacity;
  };
  // With a lifetime of 20, opacity holds at 255 up to age 10 and reaches 0 at 20. Age 15 is
  // halfway, and 127.5 becomes 128. Ages beyond the lifetime give 0, also for lifetimes of 10 and
  // below.
  const Case cases[] = {{5, 20, 255}, {10, 20, 255}, {15, 20, 128}, {20, 20, 0}, {30, 20, 0}, {11, 10, 0}, {11, 5, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(FloatingNumbers::FadeOpacity(c.age, c.lifetime), c.opacity) << c.age << " of " << c.lifetime;
}

TEST_F(FloatingNumbersTest, DrawingDirectThroughTheCacheAndMarkers) {
  numbers.AddNumber(10, 10, 5, 0, 100, 20);
  numbers.Draw(&screen, 0, 0, true, false);
  EXPECT_EQ(guitest::ReadRow(screen, 10, 10, 6), "5");

  // A negative number goes through the cache and, drawn in black ink, gets a red outline.
  font.GetStrip().ReplaceColour(0x010000 | '-', 0);
  font.GetStrip().ReplaceColour(0x010000 | '3', 0);
  FloatingNumbers negative;
  negative.Init(&font, 0, 0, FloatingNumbers::kModeKeyed);
  negative.AddNumber(40, 30, -3, 0, 100, 20);
  screen.Fill(0x404040);
  negative.Draw(&screen, 0, 0, true, false);
  // "-3" fills x 40 to 51 and y 30 to 39. The outline is one pixel wide, so (39, 29) and (52, 40)
  // are red and (53, 41) is still background.
  EXPECT_EQ(screen.GetPixel(40, 30), 0u);
  EXPECT_EQ(screen.GetPixel(51, 39), 0u);
  EXPECT_EQ(screen.GetPixel(39, 29), 0xFF0000u);
  EXPECT_EQ(screen.GetPixel(52, 40), 0xFF0000u);
  EXPECT_EQ(screen.GetPixel(53, 41), 0x404040u);

  // Markers: a filled disc in white at full strength when new; an outline in the marker's colour.
  FloatingNumbers markers;
  markers.Init(&font, 0, 0, 5);
  markers.AddMarker(70, 20, 4, 0x00FF00);
  screen.Fill(0);
  markers.Draw(&screen, 10, 0, false, true);
  // The horizontal offset is subtracted, which puts the centre at 70 - 10 = 60. A radius of 4
  // includes x = 64 and excludes 65.
  EXPECT_EQ(screen.GetPixel(60, 20), 0xFFFFFFu);
  EXPECT_EQ(screen.GetPixel(64, 20), 0xFFFFFFu);
  EXPECT_EQ(screen.GetPixel(65, 20), 0u);
  screen.Fill(0);
  markers.Draw(&screen, 10, 0, false, false);
  EXPECT_EQ(screen.GetPixel(60, 20), 0u);
  EXPECT_NE(screen.GetPixel(64, 20) & 0x00FF00, 0u);
}

}  // namespace
