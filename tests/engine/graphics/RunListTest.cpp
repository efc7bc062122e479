// Run lists: their exact layout, drawing back equal to the keyed blits (clipped, mirrored, at opacity), and the
// operations.
#include "engine/graphics/Bitmap.h"

#include "engine/graphics/Blend.h"
#include "tests/engine/graphics/TestPictures.h"

#include <gtest/gtest.h>

#include <vector>

using testpictures::FillRandom;
using testpictures::PerChannel;
using testpictures::PixelsOf;
using testpictures::ReferenceBlend;
using testpictures::ReferenceBlit;

namespace {

// Checks pictures stored as lists of opaque runs by drawing them beside a slower per-pixel
// reference and comparing whole bitmaps. A test usually fills a plain picture, copies it, turns
// the copy into a list with BuildRunList, then draws the list into one bitmap and the plain
// picture into an identical one under the same clip. The copy matters because building a list
// gives up the pixels, and the plain picture is still needed for the reference. Other tests write
// list words by hand to pin the layout, the stopping points on damaged lists and the byte-swapped
// copy. Key marks the pixels that the lists skip.
constexpr uint32_t Key = 0xFF00FF;

// Copies the words up to and including the closing 0, since GetRunListSize counts that word too.
std::vector<int32_t> ListOf(const Bitmap& picture) {
  return std::vector<int32_t>(picture.runs, picture.runs + picture.GetRunListSize());
}

// The 4 x 2 picture (K, A, B, K) / (C, K, K, D).
void SmallPicture(Bitmap& picture) {
  const uint32_t words[] = {Key, 0xA, 0xB, Key, 0xC, Key, Key, 0xD};
  picture.CreateFrom(words, 4, 2);
}

}  // namespace

TEST(RunList, BuildGivesTheExactLayout) {
  Bitmap picture;
  SmallPicture(picture);
  ASSERT_TRUE(picture.BuildRunList(Key, 0));
  EXPECT_TRUE(picture.HasRunList());
  EXPECT_EQ(picture.pixels, nullptr);
  EXPECT_EQ(picture.width, 4);
  EXPECT_EQ(picture.height, 2);
  // A run is a count, a start column, a row, then its pixels, and a count of 0 closes the list.
  // Here 2, 1, 0, 0xA, 0xB is two pixels from column 1 of row 0. Row 1 needs two runs because the
  // key pixels at columns 1 and 2 split it.
  EXPECT_EQ(ListOf(picture), (std::vector<int32_t>{2, 1, 0, 0xA, 0xB, 1, 0, 1, 0xC, 1, 3, 1, 0xD, 0}));
  EXPECT_EQ(picture.FindRunRow(1), picture.runs + 5);
  // Row 2 is past the last row, so the search ends on the closing 0: 5 words for row 0 and 4 + 4
  // for row 1 put it at index 13.
  EXPECT_EQ(picture.FindRunRow(2), picture.runs + 13);

  // The picture has to be made again, because the first build left it without pixels.
  SmallPicture(picture);
  ASSERT_TRUE(picture.BuildRunList(Key, 1));
  // With the second argument 1 the runs keep their three header words but store no pixels, so a
  // reader must step 3 words per run instead of 3 + count.
  EXPECT_EQ(ListOf(picture), (std::vector<int32_t>{2, 1, 0, 1, 0, 1, 1, 3, 1, 0}));

  const uint32_t allKey[] = {Key, Key, Key};
  picture.CreateFrom(allKey, 3, 1);
  ASSERT_TRUE(picture.BuildRunList(Key, 0));
  // A picture made only of key pixels still gets a list, holding just the end word. That differs
  // from an empty bitmap, where the build fails and the size is 0.
  EXPECT_EQ(ListOf(picture), (std::vector<int32_t>{0}));
  EXPECT_EQ(picture.pixels, nullptr);

  Bitmap empty;
  EXPECT_FALSE(empty.BuildRunList(Key, 0));
  EXPECT_EQ(empty.GetRunListSize(), 0);
}

TEST(RunList, OpaqueBoundsMatchThePlainPicture) {
  Bitmap picture;
  picture.Create(10, 12);
  picture.Clear();
  // The one pixel that is not 0 sits at column 4, row 7. The right and bottom bounds are
  // exclusive, hence 4, 7, 5, 8.
  picture.pixels[7 * 10 + 4] = 0x123456;
  // Both list forms must give the same bounds, so the bounds can depend only on run headers, not
  // on stored pixels.
  for (uint8_t shapeOnly : {0, 1}) {
    Bitmap list;
    list.Copy(picture);
    ASSERT_TRUE(list.BuildRunList(0, shapeOnly));
    int l, t, r, b;
    list.GetOpaqueBounds(l, t, r, b);
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{4, 7, 5, 8}));
  }
}

// Drawing a run list back gives the keyed blit's pixels, for clipped, mirrored and translucent draws.
TEST(RunList, DrawMatchesKeyedBlitClippedMirroredAndAtOpacity) {
  // Short runs in a small picture, and runs longer than any vector in a wide one.
  for (auto [pictureWidth, keyShare] : {std::pair{13, 40}, {31, 6}}) {
    Bitmap plain, list;
    FillRandom(plain, pictureWidth, 9, 41, Key, keyShare);
    list.Copy(plain);
    ASSERT_TRUE(list.BuildRunList(Key, 0));

    struct Rect {
      int sx, sy, w, h, dx, dy;
    };
    // Besides plain placements, these cover a source start before the picture, a size far beyond
    // it, a width of 0, and destinations wholly outside. At -13 a 13-wide draw misses the left
    // edge entirely, while at -12 its last column still lands on column 0.
    const Rect rects[] = {{0, 0, 13, 9, 2, 3},    {2, 1, 7, 5, 5, 4},    {0, 0, 13, 9, -5, -4}, {-3, -2, 13, 9, 14, 9},
                          {4, 4, 100, 100, 0, 0}, {0, 0, 13, 9, -13, 0}, {0, 0, 13, 9, -12, 0}, {13, 0, 2, 2, 0, 0},
                          {3, 2, 0, 4, 1, 1},     {0, 0, 13, 9, 20, 0}};
    struct Clip {
      int left, top, right, bottom;
    };
    const Clip clips[] = {{0, 0, 20, 14}, {3, 2, 15, 10}};
    for (int opacity : {255, 128, 77, 1, 0}) {
      for (uint8_t mirror : {0, 1}) {
        for (const Clip& clip : clips) {
          for (const Rect& r : rects) {
            SCOPED_TRACE(::testing::Message()
                         << "opacity " << opacity << " mirror " << int(mirror) << " rect " << r.sx << "," << r.sy << " "
                         << r.w << "x" << r.h << " at " << r.dx << "," << r.dy << " clip " << clip.left);
            Bitmap actual, expected;
            FillRandom(actual, 20, 14, 7);
            expected.Copy(actual);
            actual.SetClip(clip.left, clip.top, clip.right, clip.bottom);
            expected.SetClip(clip.left, clip.top, clip.right, clip.bottom);
            actual.DrawRunList(list, r.sx, r.sy, r.w, r.h, r.dx, r.dy, Opacity(opacity), mirror);
            ReferenceBlit(
                expected, plain, r.sx, r.sy, r.w, r.h, r.dx, r.dy,
                [opacity](uint32_t& d, uint32_t s, size_t) {
                  if (s == Key) return;
                  // Opacity 255 stores the source word unchanged, top byte included. Opacity 128
                  // halves both sides before adding, so rounding loses up to one step: 255 over
                  // 255 gives 127 + 127 = 254. The general blend is therefore not the reference
                  // for that value.
                  if (opacity == 255)
                    d = s;
                  else if (opacity == 128)
                    d = PerChannel(s, d, [](int sc, int dc) { return sc / 2 + dc / 2; });
                  else
                    d = ReferenceBlend(s, d, opacity);
                },
                mirror != 0);
            ASSERT_EQ(PixelsOf(actual), PixelsOf(expected));
            // BlitKeyed is called without a mirror or opacity argument, so it can only be compared
            // with the unmirrored, opaque draw. Its destination is filled with the same arguments
            // as the others to start from equal pixels.
            if (!mirror && opacity == 255) {
              Bitmap keyed;
              FillRandom(keyed, 20, 14, 7);
              keyed.SetClip(clip.left, clip.top, clip.right, clip.bottom);
              keyed.BlitKeyed(plain, r.sx, r.sy, r.w, r.h, r.dx, r.dy, Key);
              ASSERT_TRUE(keyed.Equals(actual));
            }
          }
        }
      }
    }
  }
}

TEST(RunList, DrawFromALaterColumnStartsInsideTheRun) {
  const uint32_t words[] = {1, 2, 3, 4, Key, Key};
  Bitmap list, destination;
  list.CreateFrom(words, 6, 1);
  list.BuildRunList(Key, 0);
  destination.Create(6, 1);
  destination.Clear();
  list.SubView(list, 0, 0, 1, 1);  // a view onto itself is refused and changes nothing
  // The source starts at column 2, in the middle of the run 1, 2, 3, 4. The draw must skip two
  // stored pixels as well as two columns, so 3 and 4 land on columns 1 and 2, and the key columns
  // leave the rest at 0.
  destination.DrawRunList(list, 2, 0, 4, 1, 1, 0, 255, 0);
  EXPECT_EQ(PixelsOf(destination), (std::vector<uint32_t>{0, 3, 4, 0, 0, 0}));
}

TEST(RunList, TextureThroughShapeAndPaintByCoverage) {
  Bitmap shapePlain, shape, texture;
  FillRandom(shapePlain, 11, 8, 51, Key, 35);
  shape.Copy(shapePlain);
  ASSERT_TRUE(shape.BuildRunList(Key, 0));
  FillRandom(texture, 11, 8, 52);

  for (auto [sx, sy, dx, dy] : {std::tuple{0, 0, 1, 2}, {3, 2, 0, 0}, {-2, -1, 10, 7}, {0, 0, -4, -3}}) {
    Bitmap actual, expected;
    FillRandom(actual, 16, 12, 53);
    expected.Copy(actual);
    actual.SetClip(1, 1, 15, 11);
    expected.SetClip(1, 1, 15, 11);
    actual.BlitThroughRunList(shape, texture, sx, sy, 9, 7, dx, dy);
    // The index passed to the rule is the source position, so the texture is read at the same
    // place as the shape pixel and moves with it, whatever the destination offset.
    ReferenceBlit(expected, shapePlain, sx, sy, 9, 7, dx, dy, [&](uint32_t& d, uint32_t s, size_t at) {
      if (s != Key) d = texture.pixels[at];
    });
    EXPECT_EQ(PixelsOf(actual), PixelsOf(expected)) << sx << "," << sy << " at " << dx << "," << dy;

    FillRandom(actual, 16, 12, 54);
    expected.Copy(actual);
    actual.PaintRunList(shape, sx, sy, 9, 7, dx, dy, 0x55806040);
    ReferenceBlit(expected, shapePlain, sx, sy, 9, 7, dx, dy, [](uint32_t& d, uint32_t s, size_t) {
      // The low byte of the stored pixel acts as the opacity of the paint colour; its other bytes
      // play no part.
      if (s != Key) d = ReferenceBlend(0x55806040, d, int(s & 0xFF));
    });
    EXPECT_EQ(PixelsOf(actual), PixelsOf(expected));
  }

  Bitmap whole, expected;
  FillRandom(whole, 16, 12, 55);
  expected.Copy(whole);
  whole.PaintRunListAt(shape, 2, 3, 0x123456);
  expected.PaintRunList(shape, 0, 0, 11, 8, 2, 3, 0x123456);
  EXPECT_TRUE(whole.Equals(expected));

  // A texture of another size than the shape draws nothing.
  Bitmap wrongTexture;
  // The texture is 12 wide against the shape's 11. The bitmap must stay as the paint above left
  // it, which is why the comparison still uses the same expected picture.
  FillRandom(wrongTexture, 12, 8, 56);
  whole.BlitThroughRunList(shape, wrongTexture, 0, 0, 11, 8, 0, 0);
  EXPECT_TRUE(whole.Equals(expected));
}

TEST(RunList, BlendOperations) {
  const auto add = [](int s, int d) { return std::min(s + d, 255); };
  const auto reverse = [](int s, int d) { return std::max(s - d, 0); };
  const auto subtract = [](int s, int d) { return std::max(d - s, 0); };
  struct Case {
    int op;
    std::function<uint32_t(uint32_t s, uint32_t d, int x, int y)> rule;
  };
  // The rules get destination coordinates because op 10 depends on them: it writes 0x20 where
  // column plus row is even. Op 8 picks adding or subtracting from bits 8 to 15 of the source
  // alone, for the whole pixel. Ops 0, 3, 5 and 12 must leave the destination as it was.
  const Case cases[] = {
      {1, [&](uint32_t s, uint32_t d, int, int) { return PerChannel(s, d, add); }},
      {2, [&](uint32_t s, uint32_t d, int, int) { return PerChannel(s, d, reverse); }},
      {7, [&](uint32_t s, uint32_t d, int, int) { return PerChannel(s, d, subtract); }},
      {8, [&](uint32_t s, uint32_t d, int,
              int) { return ((s >> 8) & 0xFF) >= 128 ? PerChannel(s, d, add) : PerChannel(s, d, reverse); }},
      {9, [](uint32_t, uint32_t d, int, int) { return d & 0xFF5555AA; }},
      {10, [](uint32_t, uint32_t d, int x, int y) { return (x + y) % 2 == 0 ? 0x20u : d; }},
      {11, [](uint32_t, uint32_t d, int, int) { return (d & 0xFEFEFE) >> 1; }},
      {0, [](uint32_t, uint32_t d, int, int) { return d; }},
      {3, [](uint32_t, uint32_t d, int, int) { return d; }},
      {5, [](uint32_t, uint32_t d, int, int) { return d; }},
      {12, [](uint32_t, uint32_t d, int, int) { return d; }},
  };
  Bitmap plain, shape;
  FillRandom(plain, 7, 6, 61, Key, 30);
  plain.pixels[0] = 0;  // a stored 0 is part of the shape and is not skipped
  shape.Copy(plain);
  ASSERT_TRUE(shape.BuildRunList(Key, 0));
  for (const Case& c : cases) {
    // The first placement lies wholly inside the clip rectangle, the second is cut at the left and
    // top, the third at the right and bottom.
    for (auto [x, y] : {std::pair{1, 2}, {-3, -2}, {6, 5}}) {
      Bitmap actual, expected;
      FillRandom(actual, 12, 10, 62);
      // When the shape is placed at (1, 2), this pixel lies under its stored 0. Only the top byte
      // is set, so the ops can be told apart there: op 9 keeps 0xAB000000, while op 11 clears it
      // to 0.
      actual.pixels[1 + 2 * 12] = 0xAB000000;
      expected.Copy(actual);
      actual.SetClip(0, 1, 11, 9);
      expected.SetClip(0, 1, 11, 9);
      actual.DrawRunListBlend(shape, x, y, RunListOp(c.op));
      // C++17 lambdas cannot capture structured bindings directly, so x and y are captured as new
      // variables.
      ReferenceBlit(expected, plain, 0, 0, 7, 6, x, y, [&, x = x, y = y](uint32_t& d, uint32_t s, size_t at) {
        if (s != Key) {
          // Turns the source index back into a column and row of the 7-wide shape, then moves it
          // to the destination. Index 9 is column 2, row 1, which at (1, 2) becomes (3, 3).
          const int px = x + int(at % 7), py = y + int(at / 7);
          d = c.rule(s, d, px, py);
        }
      });
      EXPECT_EQ(PixelsOf(actual), PixelsOf(expected)) << "op " << c.op << " at " << x << "," << y;
    }
  }

  // The documented single-pixel results.
  Bitmap dot, destination;
  const uint32_t grey = 0x00606060;
  dot.CreateFrom(&grey, 1, 1);
  dot.BuildRunList(Key, 0);
  destination.Create(2, 2);
  destination.Fill(0x00404040);
  destination.DrawRunListBlend(dot, 0, 0, RunListOp::ReverseSubtract);
  destination.DrawRunListBlend(dot, 1, 0, RunListOp::Subtract);
  destination.DrawRunListBlend(dot, 1, 1, RunListOp::Stipple);
  destination.DrawRunListBlend(dot, 0, 1, RunListOp::Stipple);
  // Per channel, 0x60 - 0x40 gives 0x20 at (0, 0), and 0x40 - 0x60 is held at 0 at (1, 0). The
  // stipple writes at (1, 1), where the sum is even, and skips (0, 1), where it is odd.
  EXPECT_EQ(PixelsOf(destination), (std::vector<uint32_t>{0x00202020, 0, 0x00404040, 0x20}));

  // A shadow darkens grass, sand, snow and ash alike, keeping each ground's own hue: no tint of its own.
  for (const uint32_t ground : {0x007FB050u, 0x00E0CC90u, 0x00F2F6FAu, 0x005E5650u, 0x00808080u}) {
    destination.Fill(ground);
    destination.DrawRunListBlend(dot, 0, 0, RunListOp::Shadow);
    const uint32_t shaded = destination.GetPixel(0, 0);
    for (const int shift : {0, 8, 16})
      EXPECT_EQ((shaded >> shift) & 0xFF, ((ground >> shift) & 0xFF) / 2) << std::hex << ground;
  }
}

TEST(RunList, DamagedListsStopTheWalk) {
  Bitmap destination;
  destination.Create(8, 4);
  destination.Fill(5);
  // The run claims 9 pixels in a shape 8 wide, so it is rejected as a whole rather than cut to
  // fit.
  int32_t tooWide[] = {9, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  Bitmap shape;
  // Attach gives the shape its size without pixels, and the size is what the run headers are
  // checked against.
  shape.Attach(nullptr, 8, 4);
  shape.runs = tooWide;
  destination.DrawRunList(shape, 0, 0, 8, 4, 0, 0, 255, 0);
  EXPECT_EQ(destination.CountPixelsNot(5), 0);

  // A negative count in the middle ends the draw after the runs before it.
  int32_t brokenLater[] = {2, 0, 0, 1, 1, -4, 0, 1, 2, 2, 2, 2, 0};
  shape.runs = brokenLater;
  destination.DrawRunList(shape, 0, 0, 8, 4, 0, 0, 255, 0);
  destination.DrawRunListBlend(shape, 0, 0, RunListOp::Add);
  // The draw writes 1 to two pixels and the add turns them into 2. Neither equals 5, so the count
  // shows that both walks stopped at the same place.
  EXPECT_EQ(destination.CountPixelsNot(5), 2);
  // Three header words, two pixels and the word holding the bad count make 6.
  EXPECT_EQ(shape.GetRunListSize(), 6);
  shape.Detach();  // the lists above belong to the test
}

TEST(RunList, ViewOfALaterRowAndSwappedCopy) {
  Bitmap plain, list;
  FillRandom(plain, 5, 6, 71, Key, 30);
  list.Copy(plain);
  ASSERT_TRUE(list.BuildRunList(Key, 0));
  Bitmap view;
  view.SubView(list, 0, 3, 5, 3);
  EXPECT_EQ(view.firstRow, 3);
  // The view points into the list's own words, whose row numbers still count from the top of the
  // full picture. firstRow is what relates them to the view's row 0.
  EXPECT_EQ(view.runs, list.FindRunRow(3));
  Bitmap fromView, fromPicture;
  FillRandom(fromView, 5, 3, 72);
  fromPicture.Copy(fromView);
  fromView.DrawRunList(view, 0, 0, 5, 3, 0, 0, 255, 0);
  fromPicture.BlitKeyed(plain, 0, 3, 5, 3, 0, 0, Key);
  EXPECT_TRUE(fromView.Equals(fromPicture));
  view.Free();  // frees nothing of the list it looks into
  EXPECT_TRUE(list.HasRunList());

  const int32_t original[] = {2, 1, 0, 0x11223344, 0x55667788, 1, 0, 1, 0x01020304, 0};
  Bitmap swapped;
  swapped.Attach(nullptr, 4, 2);
  ASSERT_TRUE(swapped.CopyRunListSwapped(original, 10));
  // Only the pixel words have their bytes reversed; counts, columns and rows stay as they are, so
  // the copy has to follow the runs. The cast is needed because 0x88776655 does not fit a positive
  // int32_t and braces refuse to narrow it.
  EXPECT_EQ(ListOf(swapped), (std::vector<int32_t>{2, 1, 0, 0x44332211, int32_t(0x88776655), 1, 0, 1, 0x04030201, 0}));
}

TEST(RunList, EveryKernelSetCopiesWholeRunsAndStopsAtBadOnes) {
  const BlendKernels* sets[8];
  const int setCount = SupportedBlendKernels(sets, 8);
  // Runs of every length, shorter and longer than a vector, and in the wide picture longer than a block copy.
  for (auto [pictureWidth, keyShare] : {std::pair{37, 20}, {150, 1}}) {
    // Drawing at (2, 1) into a bitmap 3 columns wider and 2 rows taller leaves a margin on all
    // four sides, so a stray write there makes the comparison fail.
    const int pitch = pictureWidth + 3;
    Bitmap plain, list;
    FillRandom(plain, pictureWidth, 6, 81, Key, keyShare);
    list.Copy(plain);
    ASSERT_TRUE(list.BuildRunList(Key, 0));
    // Points at the closing 0, which is where a copy that went through all runs must stop.
    const int32_t* listEnd = list.runs + list.GetRunListSize() - 1;
    for (int k = 0; k < setCount; ++k) {
      SCOPED_TRACE(sets[k]->name);
      Bitmap actual, expected;
      FillRandom(actual, pitch, 8, 82);
      expected.Copy(actual);
      EXPECT_EQ(sets[k]->copyRuns(actual.pixels + pitch + 2, pitch, list.runs, pictureWidth, 6), listEnd);
      expected.BlitKeyedAt(plain, 2, 1, Key);
      EXPECT_TRUE(actual.Equals(expected));

      FillRandom(actual, pitch, 8, 83);
      expected.Copy(actual);
      EXPECT_EQ(sets[k]->copyRunsMirrored(actual.pixels + pitch + 2, pitch, list.runs, pictureWidth, 6), listEnd);
      ReferenceBlit(
          expected, plain, 0, 0, pictureWidth, 6, 2, 1,
          [](uint32_t& d, uint32_t s, size_t) {
            if (s != Key) d = s;
          },
          true);
      EXPECT_TRUE(actual.Equals(expected));
    }
  }
  for (int k = 0; k < setCount; ++k) {
    // A run that would leave the picture stops the copy before it is written.
    Bitmap actual;
    FillRandom(actual, 40, 8, 84);
    // The second run covers columns 35 to 37 of a picture whose last column is 36. The returned
    // pointer is the start of that run, after the first one's 3 + 2 words.
    int32_t leaving[] = {2, 0, 0, 7, 8, 3, 35, 1, 9, 9, 9, 0};
    EXPECT_EQ(sets[k]->copyRuns(actual.pixels, 40, leaving, 37, 6), leaving + 5);
    EXPECT_EQ(sets[k]->copyRunsMirrored(actual.pixels, 40, leaving, 37, 6), leaving + 5);
    // Mirroring sends column 0 to 37 - 1 - 0 = 36, so the first run was still drawn before the
    // stop.
    EXPECT_EQ(actual.pixels[36], 7u);
    EXPECT_NE(actual.pixels[40 + 35], 9u);
  }
}
