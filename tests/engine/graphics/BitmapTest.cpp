// The bitmap record: storage and ownership, wrapped pictures, the clip rectangle and whole-picture operations.
#include "engine/graphics/Bitmap.h"

#include "tests/engine/graphics/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using testpictures::FillRandom;
using testpictures::PixelsOf;

namespace {

void ExpectClip(const Bitmap& picture, int left, int top, int right, int bottom) {
  int l, t, r, b;
  picture.GetClip(l, t, r, b);
  EXPECT_EQ(l, left);
  EXPECT_EQ(t, top);
  EXPECT_EQ(r, right);
  EXPECT_EQ(b, bottom);
}

}  // namespace

TEST(Bitmap, CreateSizesAndFailures) {
  Bitmap picture;
  ASSERT_TRUE(picture.Create(7, 3));
  EXPECT_EQ(picture.width, 7);
  EXPECT_EQ(picture.height, 3);
  EXPECT_NE(picture.pixels, nullptr);
  ExpectClip(picture, 0, 0, 7, 3);

  // A zero size succeeds but has nothing to draw into.
  ASSERT_TRUE(picture.Create(0, 0));
  EXPECT_EQ(picture.pixels, nullptr);
  picture.Fill(1);
  picture.PutPixel(0, 0, 1);
  EXPECT_EQ(picture.GetPixel(0, 0), 0u);

  // Sizes the record cannot hold fail and leave the bitmap empty.
  for (auto [w, h] : {std::pair{-1, 4}, {4, -1}, {70000, 1}, {1, 65536}}) {
    EXPECT_FALSE(picture.Create(w, h));
    EXPECT_EQ(picture.width, 0);
    EXPECT_EQ(picture.pixels, nullptr);
  }
}

TEST(Bitmap, SetClipClampsAndNeverReverses) {
  struct Case {
    int left, top, right, bottom;
    int wantLeft, wantTop, wantRight, wantBottom;
  };
  const Case cases[] = {
      {-5, 3, 1000, 1, 0, 3, 100, 3},  // reversed vertically: empty at its top edge
      {10, 10, 20, 20, 10, 10, 20, 20},
      {150, -9, 160, 70, 100, 0, 100, 50},  // wholly right of the picture
      {30, 20, 10, 40, 30, 20, 30, 40},     // reversed horizontally
  };
  Bitmap picture;
  picture.Create(100, 50);
  for (const Case& c : cases) {
    picture.SetClip(c.left, c.top, c.right, c.bottom);
    ExpectClip(picture, c.wantLeft, c.wantTop, c.wantRight, c.wantBottom);
  }
  picture.SetClipRect(5, 6, 10, 2147483647);
  ExpectClip(picture, 5, 6, 15, 50);
}

TEST(Bitmap, PixelAccessFillAndClearKeepToTheClip) {
  Bitmap picture;
  picture.Create(6, 4);
  picture.Fill(0x11);
  picture.SetClip(1, 1, 4, 3);
  picture.Fill(0x22);
  picture.PutPixel(0, 0, 0x33);  // outside: ignored
  picture.PutPixel(3, 2, 0x44);
  EXPECT_EQ(picture.GetPixel(0, 0), 0u);  // outside reads as 0
  EXPECT_EQ(picture.GetPixel(3, 2), 0x44u);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
      const uint32_t want = (x == 3 && y == 2) ? 0x44 : inside ? 0x22 : 0x11;
      EXPECT_EQ(picture.pixels[y * 6 + x], want) << x << "," << y;
    }
  picture.Clear();
  EXPECT_EQ(picture.pixels[1 * 6 + 1], 0u);
  EXPECT_EQ(picture.pixels[0], 0x11u);
}

TEST(Bitmap, CopyKeepsNarrowedClipAndCopiesPixels) {
  Bitmap original, copy;
  FillRandom(original, 9, 5, 1);
  original.SetClip(2, 1, 7, 4);
  ASSERT_TRUE(copy.Copy(original));
  EXPECT_TRUE(copy.Equals(original));
  EXPECT_NE(copy.pixels, original.pixels);
  ExpectClip(copy, 2, 1, 7, 4);
  EXPECT_TRUE(copy.Copy(copy));  // copying onto itself keeps the picture
  EXPECT_TRUE(copy.Equals(original));
}

TEST(Bitmap, EqualsComparesSizeAndBytes) {
  Bitmap a, b, empty1, empty2;
  FillRandom(a, 4, 4, 2);
  b.Copy(a);
  EXPECT_TRUE(a.Equals(b));
  b.pixels[15] ^= 0x01000000;  // the top byte counts too
  EXPECT_FALSE(a.Equals(b));
  EXPECT_TRUE(empty1.Equals(empty2));
  EXPECT_FALSE(a.Equals(empty1));
  b.Create(2, 8);
  EXPECT_FALSE(a.Equals(b));
  b.Fill(7);
  b.pixels[3] = 8;
  EXPECT_EQ(b.CountPixelsNot(7), 1);
  EXPECT_EQ(empty1.CountPixelsNot(7), 0);
}

TEST(Bitmap, OpaqueBoundsAndCrop) {
  Bitmap picture;
  picture.Create(10, 12);
  picture.Clear();
  int l, t, r, b;
  picture.GetOpaqueBounds(l, t, r, b);
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{10, 12, 0, 0}));
  picture.CropToOpaque();  // no content: the picture keeps its size
  EXPECT_EQ(picture.width, 10);

  picture.pixels[7 * 10 + 4] = 0x123456;
  picture.GetOpaqueBounds(l, t, r, b);
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{4, 7, 5, 8}));

  picture.pixels[2 * 10 + 8] = 0x01000000;  // any non-zero word is content
  picture.CropToOpaque();
  ASSERT_EQ(picture.width, 5);
  ASSERT_EQ(picture.height, 6);
  ExpectClip(picture, 0, 0, 5, 6);
  EXPECT_EQ(picture.pixels[0 * 5 + 4], 0x01000000u);
  EXPECT_EQ(picture.pixels[5 * 5 + 0], 0x123456u);
  EXPECT_EQ(picture.CountPixelsNot(0), 2);
}

TEST(Bitmap, SetAlphaFromGreen) {
  Bitmap picture, mask, wrongSize;
  picture.Create(4, 1);
  mask.Create(4, 1);
  const uint32_t greens[] = {0, 128, 252, 253};
  for (int i = 0; i < 4; ++i) {
    picture.pixels[i] = 0xAB123456;
    mask.pixels[i] = 0x00FF00FFu | greens[i] << 8;
  }
  wrongSize.Create(3, 1);
  EXPECT_FALSE(picture.SetAlphaFromGreen(wrongSize));
  EXPECT_EQ(picture.pixels[0], 0xAB123456u);
  ASSERT_TRUE(picture.SetAlphaFromGreen(mask));
  EXPECT_EQ(PixelsOf(picture), (std::vector<uint32_t>{0x00123456, 0x80123456, 0xFC123456, 0xFF123456}));
}

TEST(Bitmap, AttachDetachAndMove) {
  std::vector<uint32_t> outside(12, 0xCAFE);
  Bitmap view;
  view.Attach(outside.data(), 4, 3);
  EXPECT_EQ(view.GetPixel(3, 2), 0xCAFEu);
  view.SetClip(1, 1, 2, 2);
  view.Detach();
  EXPECT_EQ(view.width, 0);
  EXPECT_EQ(view.pixels, nullptr);
  ExpectClip(view, 0, 0, 0, 0);
  view.Free();  // releases nothing after Detach
  EXPECT_EQ(outside[5], 0xCAFEu);

  // MoveFrom hands over pixels, size, clip rectangle and ownership.
  Bitmap owner, taker;
  FillRandom(owner, 5, 5, 3);
  owner.SetClip(1, 2, 3, 4);
  const std::vector<uint32_t> before = PixelsOf(owner);
  taker.MoveFrom(owner);
  EXPECT_EQ(owner.pixels, nullptr);
  EXPECT_EQ(owner.width, 0);
  EXPECT_EQ(PixelsOf(taker), before);
  ExpectClip(taker, 1, 2, 3, 4);
  EXPECT_TRUE(taker.ownsPixels);  // freed by taker's destructor; AddressSanitizer reports a leak otherwise

  Bitmap moved(std::move(taker));
  EXPECT_EQ(PixelsOf(moved), before);
  EXPECT_EQ(taker.pixels, nullptr);

  // A run-list picture keeps its list through a move (Array relocates its items this way), and what the
  // receiving bitmap held before is released, not lost.
  Bitmap shape;
  shape.Copy(moved);
  ASSERT_TRUE(shape.BuildRunList(before[0], 0));
  const int32_t* list = shape.runs;
  moved.MoveFrom(shape);
  EXPECT_EQ(moved.runs, list);
  EXPECT_EQ(moved.pixels, nullptr);
  EXPECT_EQ(moved.width, 5);
  EXPECT_EQ(shape.runs, nullptr);
}

TEST(Bitmap, SubViewOfWholeRowsAndOutOfRangeRequests) {
  Bitmap source, view;
  FillRandom(source, 6, 5, 4);
  view.SubView(source, 0, 2, 6, 3);
  ASSERT_EQ(view.pixels, source.pixels + 12);
  EXPECT_EQ(view.GetPixel(5, 2), source.pixels[4 * 6 + 5]);
  view.Free();  // a view never frees the source's pixels
  EXPECT_NE(source.pixels, nullptr);

  // A view that would reach past the source's pixels is refused.
  view.SubView(source, 0, 3, 6, 3);
  EXPECT_EQ(view.pixels, nullptr);
  view.SubView(source, -1, 0, 2, 2);
  EXPECT_EQ(view.pixels, nullptr);
}

// A decoder's pixels become the picture's own; AddressSanitizer reports a leak if any block below is lost.
TEST(Bitmap, AdoptedPixelsAreOwnedAndRefusedOnesFreed) {
  auto decoded = [](size_t count, uint32_t colour) {
    uint32_t* pixels = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
    std::fill(pixels, pixels + count, colour);
    return pixels;
  };
  Bitmap picture;
  ASSERT_TRUE(picture.Adopt(decoded(6, 0x123456), 3, 2));
  EXPECT_TRUE(picture.ownsPixels);
  EXPECT_EQ(picture.GetPixel(2, 1), 0x123456u);
  ExpectClip(picture, 0, 0, 3, 2);
  // Adopting again releases the pixels held so far.
  ASSERT_TRUE(picture.Adopt(decoded(4, 0xABCDEF), 2, 2));
  EXPECT_EQ(picture.GetPixel(1, 1), 0xABCDEFu);
  EXPECT_FALSE(picture.Adopt(decoded(1, 0), 0x10000, 1));
  EXPECT_EQ(picture.pixels, nullptr);
  EXPECT_EQ(picture.width, 0);
  EXPECT_FALSE(picture.ownsPixels);
}

// Pictures that wrap outside memory (the display, mapped stream pictures) are never freed, resized or
// rebuilt in place: the bitmap works on a copy of its own and the outside pixels stay exactly as they were.
TEST(Bitmap, WrappedPicturesAreCopiedOnWriteNeverFreed) {
  std::vector<uint32_t> outside = {0xFF00FF, 1, 2, 0xFF00FF, 3, 0xFF00FF};
  const std::vector<uint32_t> original = outside;
  {
    Bitmap wrapped;
    wrapped.Attach(outside.data(), 3, 2);
    wrapped.Free();  // only detaches; freeing vector storage here would be caught by AddressSanitizer
    EXPECT_EQ(wrapped.pixels, nullptr);
  }
  {
    Bitmap wrapped;
    wrapped.Attach(outside.data(), 3, 2);
    ASSERT_TRUE(wrapped.BuildRunList(0xFF00FF, 0));
    EXPECT_EQ(wrapped.pixels, nullptr);
    EXPECT_EQ(wrapped.GetRunListSize(), 3 + 2 + 3 + 1 + 1);
    Bitmap target;
    target.Create(3, 2);
    target.Fill(9);
    target.DrawRunList(wrapped, 0, 0, 3, 2, 0, 0, 255, 0);
    EXPECT_EQ(PixelsOf(target), (std::vector<uint32_t>{9, 1, 2, 9, 3, 9}));
  }  // destroying the run-list picture frees its own list only
  {
    Bitmap wrapped;
    wrapped.Attach(outside.data(), 3, 2);
    ASSERT_TRUE(wrapped.Create(2, 2));  // recreating forgets the outside pixels instead of freeing them
    wrapped.Attach(outside.data(), 3, 2);
    outside[0] = outside[3] = 0;
    wrapped.CropToOpaque();
    EXPECT_EQ(wrapped.width, 2);
    EXPECT_TRUE(wrapped.ownsPixels);
    EXPECT_NE(wrapped.pixels, outside.data());
    outside[0] = outside[3] = 0xFF00FF;
    ASSERT_TRUE(wrapped.OwnPixels());
  }
  {
    Bitmap wrapped;
    wrapped.Attach(outside.data(), 3, 2);
    ASSERT_TRUE(wrapped.Resize(6, 4, 0, 0xFF00FF));
    EXPECT_EQ(wrapped.width, 6);
    EXPECT_TRUE(wrapped.ownsPixels);
    EXPECT_EQ(wrapped.GetPixel(4, 0), 2u);
    wrapped.Attach(outside.data(), 3, 2);
    ASSERT_TRUE(wrapped.Resize(1, 1, ResampleNearest, 0));
    EXPECT_EQ(wrapped.GetPixel(0, 0), 0xFF00FFu);
  }
  {
    Bitmap wrapped;
    wrapped.Attach(outside.data(), 3, 2);
    ASSERT_TRUE(wrapped.OwnPixels());
    EXPECT_NE(wrapped.pixels, outside.data());
    wrapped.pixels[0] = 5;
  }
  EXPECT_EQ(outside, original);
}
