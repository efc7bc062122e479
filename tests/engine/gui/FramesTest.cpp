// Bevel boxes and nine-slice skin frames drawn into small pictures.
#include "engine/gui/Frames.h"

#include <gtest/gtest.h>

#include "tests/engine/gui/GuiTestSupport.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr uint32_t kTail = 0xABCDEF;

// Colour of the skin piece in grid column c and row r.
uint32_t PieceColour(int c, int r) { return 0x100000u * uint32_t(r * 3 + c + 1) + 0x11; }

// A skin whose nine pieces are solid colours; pixels beyond the 3 x 3 grid of `piece`-sized cells are white.
void MakeSkin(Bitmap& skin, int size, int piece) {
  ASSERT_TRUE(skin.Create(size, size));
  skin.Fill(0xFFFFFF);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      skin.FillRect(c * piece, r * piece, c * piece + piece, r * piece + piece, PieceColour(c, r), 255);
}

TEST(FramesTest, SkinFrameLaysOutNinePiecesAndLeavesTheOddPixelUnused) {
  for (int skinSize : {30, 31}) {
    Bitmap skin;
    MakeSkin(skin, skinSize, 10);
    Bitmap target;
    ASSERT_TRUE(target.Create(80, 70));
    target.Fill(0);
    DrawSkinFrame(&target, &skin, nullptr, nullptr, 5, 5, 70, 60, -1, -1, 255, kKey, true, 0, 0);
    SCOPED_TRACE(skinSize);
    EXPECT_EQ(target.GetPixel(5, 5), PieceColour(0, 0));
    EXPECT_EQ(target.GetPixel(14, 14), PieceColour(0, 0));
    EXPECT_EQ(target.GetPixel(15, 5), PieceColour(1, 0));
    EXPECT_EQ(target.GetPixel(59, 5), PieceColour(1, 0));  // the last middle tile is cut at the corner
    EXPECT_EQ(target.GetPixel(60, 5), PieceColour(2, 0));
    EXPECT_EQ(target.GetPixel(69, 14), PieceColour(2, 0));
    EXPECT_EQ(target.GetPixel(5, 15), PieceColour(0, 1));
    EXPECT_EQ(target.GetPixel(5, 49), PieceColour(0, 1));  // the last middle band is cut too
    EXPECT_EQ(target.GetPixel(40, 30), PieceColour(1, 1));
    EXPECT_EQ(target.GetPixel(5, 50), PieceColour(0, 2));
    EXPECT_EQ(target.GetPixel(69, 59), PieceColour(2, 2));
    EXPECT_EQ(target.GetPixel(70, 30), 0u);
    EXPECT_EQ(target.GetPixel(40, 60), 0u);
    EXPECT_EQ(guitest::CountColour(target, 0, 0, 80, 70, 0xFFFFFF), 0);
  }
}

TEST(FramesTest, NarrowFrameOverlapsItsCornersWithoutMiddleTiles) {
  Bitmap skin;
  MakeSkin(skin, 30, 10);
  Bitmap target;
  ASSERT_TRUE(target.Create(40, 40));
  target.Fill(0);
  DrawSkinFrame(&target, &skin, nullptr, nullptr, 0, 0, 15, 30, -1, -1, 255, kKey, false, 0, 0);
  EXPECT_EQ(guitest::CountColour(target, 0, 0, 40, 40, PieceColour(1, 0)), 0);
  EXPECT_EQ(target.GetPixel(4, 0), PieceColour(0, 0));
  EXPECT_EQ(target.GetPixel(5, 0), PieceColour(2, 0));  // the right piece starts at right - corner width
  EXPECT_EQ(target.GetPixel(14, 29), PieceColour(2, 2));
}

TEST(FramesTest, SkinTooShortForAMiddleBandDrawsItsEdgeRowsAndEnds) {
  // A skin of two rows has no middle row to repeat down the frame's sides.
  Bitmap skin;
  ASSERT_TRUE(skin.Create(30, 2));
  skin.Fill(PieceColour(1, 1));
  Bitmap target;
  ASSERT_TRUE(target.Create(40, 40));
  target.Fill(0);
  DrawSkinFrame(&target, &skin, nullptr, nullptr, 0, 0, 30, 30, -1, -1, 255, kKey, true, 0, 0);
  EXPECT_EQ(target.GetPixel(15, 0), PieceColour(1, 1));
  EXPECT_EQ(target.GetPixel(15, 29), PieceColour(1, 1));
  EXPECT_EQ(target.GetPixel(15, 15), 0u);
}

TEST(FramesTest, TailFollowsThePointWithinTheFrame) {
  Bitmap skin;
  MakeSkin(skin, 30, 10);
  Bitmap tail;
  ASSERT_TRUE(tail.Create(10, 10));
  tail.Fill(kTail);
  struct Case {
    int pointX, pointY;
    int tailX;  // -1: no tail drawn
    bool above;
  };
  // Frame from (20, 30) to (120, 70), corners 10 wide.
  const Case cases[] = {
      {0, 0, 30, true},                           // left of the frame: right after the left corner
      {60, 5, 60, true},    {500, 5, 100, true},  // far right: right - 2 x corner width
      {60, 100, 60, false}, {60, 50, -1, false},  // within the frame's vertical extent
      {60, 30, -1, false},  {-1, 5, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointX * 1000 + c.pointY);
    Bitmap target;
    ASSERT_TRUE(target.Create(140, 100));
    target.Fill(0);
    DrawSkinFrame(&target, &skin, &tail, &tail, 20, 30, 120, 70, c.pointX, c.pointY, 255, kKey, true, 0, 0);
    const int tailPixels = guitest::CountColour(target, 0, 0, 140, 100, kTail);
    if (c.tailX < 0) {
      EXPECT_EQ(tailPixels, 0);
      continue;
    }
    EXPECT_EQ(tailPixels, 100);
    const int tailTop = c.above ? 20 : 60;  // a top tail rises one middle height above the frame
    EXPECT_EQ(target.GetPixel(c.tailX, tailTop), kTail);
    EXPECT_EQ(target.GetPixel(c.tailX + 9, tailTop + 9), kTail);
    EXPECT_NE(target.GetPixel(c.tailX - 1, tailTop + 9), kTail);
  }
}

TEST(FramesTest, BevelBoxEdgesCaptionAndDimming) {
  Font font;
  guitest::MakeBlockFont(font, 4, 6);
  Bitmap bright;
  Bitmap dim;
  ASSERT_TRUE(bright.Create(60, 30));
  ASSERT_TRUE(dim.Create(60, 30));
  bright.Fill(0xFFFFFF);
  dim.Fill(0xFFFFFF);
  // A caption with conversions is drawn as it is.
  DrawBevelBox(&bright, &font, 0, 0, 60, 30, "%s%n", false);
  DrawBevelBoxRect(&dim, &font, Rect(0, 0, 60, 30), "%s%n", true);

  EXPECT_EQ(bright.GetPixel(0, 0), kBevelOutline);
  EXPECT_EQ(bright.GetPixel(59, 29), kBevelOutline);
  EXPECT_EQ(bright.GetPixel(5, 1), kBevelLight);
  EXPECT_EQ(bright.GetPixel(1, 5), kBevelLight);
  EXPECT_EQ(bright.GetPixel(5, 28), kBevelDark);
  EXPECT_EQ(bright.GetPixel(58, 5), kBevelDark);
  EXPECT_EQ(bright.GetPixel(58, 1), kBevelFill);
  EXPECT_EQ(bright.GetPixel(1, 28), kBevelFill);
  EXPECT_EQ(bright.GetPixel(3, 3), kBevelFill);
  // Four glyphs of 4 pixels centred on x = 30, at y = (30 - 6) / 2 = 12.
  EXPECT_EQ(guitest::ReadRow(bright, 22, 12, 4, kBevelFill), "%s%n");
  EXPECT_EQ(bright.GetPixel(21, 12), kBevelFill);

  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x)
      ASSERT_EQ(dim.GetPixel(x, y), (bright.GetPixel(x, y) >> 1) & 0x7F7F7F) << x << "," << y;
}

}  // namespace
