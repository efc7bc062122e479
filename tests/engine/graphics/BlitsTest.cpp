// Rectangle blits: the clipping rule and every per-pixel rule, each against a pixel-by-pixel reference.
#include "engine/graphics/Bitmap.h"

#include "engine/graphics/Blend.h"
#include "tests/engine/graphics/TestPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testpictures::FillRandom;
using testpictures::PerChannel;
using testpictures::PixelsOf;
using testpictures::ReferenceBlend;
using testpictures::ReferenceBlit;

namespace {

// The top byte is 0 and the rules compare whole words, so a key pixel whose top byte MakeSource
// sets to 0xFF is no longer a key and gets drawn.
constexpr uint32_t Key = 0xFF00FF;

// Fields follow the argument order of the blits: source corner, size, destination corner. In the
// table below, a 9-wide rectangle at x = -8 leaves one column visible and at -9 none. With a width
// of 2147483647 at x = 1, adding position and width in an int would overflow.
struct Rect {
  int sx, sy, w, h, dx, dy;
};

// Rectangles inside, partly and wholly outside both pictures, with negative positions and sizes.
// The source is 9 x 7, the destination 24 x 16.
const Rect Rects[] = {
    {0, 0, 9, 7, 3, 2},          {2, 1, 5, 4, 10, 9},    {0, 0, 9, 7, -4, -3},
    {0, 0, 9, 7, 20, 13},        {-3, -2, 9, 7, 5, 5},   {4, 3, 100, 100, 0, 0},
    {0, 0, 9, 7, -9, 0},         {0, 0, 9, 7, -8, 0},    {0, 0, 9, 7, 0, -7},
    {0, 0, 9, 7, 0, -6},         {9, 0, 3, 3, 0, 0},     {0, 7, 3, 3, 0, 0},
    {0, 0, 0, 5, 1, 1},          {0, 0, 5, -2, 1, 1},    {0, 0, 9, 7, 24, 3},
    {0, 0, 9, 7, 3, 16},         {-20, -20, 9, 7, 0, 0}, {0, 0, 9, 7, -2000000000, -2000000000},
    {0, 0, 2147483647, 7, 1, 1}, {1, 1, 7, 5, 0, 0},
};

// Source pixels with key words, zero words, and top bytes of 0, 255 and in between.
void MakeSource(Bitmap& source, uint32_t seed) {
  FillRandom(source, 9, 7, seed, Key, 15);
  for (int i = 0; i < 9 * 7; ++i) {
    // The order of the tests matters: pixel 36 fits both this one and the next and ends as 0.
    // Pixels matching none of the three keep the top byte they were filled with.
    if (i % 11 == 3)
      source.pixels[i] = 0;
    else if (i % 5 == 1)
      source.pixels[i] |= 0xFF000000;
    else if (i % 5 == 2)
      source.pixels[i] &= 0x00FFFFFF;
  }
  // The source's own clip rectangle must have no effect on what a blit reads.
  source.SetClip(3, 3, 4, 4);
}

using Rule = std::function<void(uint32_t& d, uint32_t s, size_t at)>;

// Pairs a drawing call with the rule for one pixel that it must obey. A rule that leaves d
// unassigned means the pixel stays as it was, and `at` is the pixel's index in the source, which
// also finds its partner in a mask of the same size.
struct Operation {
  std::string name;
  std::function<void(Bitmap& destination, const Bitmap& source, const Bitmap& mask, const Rect& r)> draw;
  Rule rule;
};

// Masks carry their amount in bits 8 to 15: 0x00804020 gives 0x40.
uint32_t Green(uint32_t word) { return (word >> 8) & 0xFF; }

std::vector<Operation> Operations(const Bitmap& mask) {
  // The masked rules keep this raw pointer, so the mask must outlive the returned list and keep
  // its pixel storage. The drawing calls receive the mask as an argument instead.
  const uint32_t* m = mask.pixels;
  std::vector<Operation> ops = {
      {"Blit",
       [](Bitmap& d, const Bitmap& s, const Bitmap&, const Rect& r) { d.Blit(s, r.sx, r.sy, r.w, r.h, r.dx, r.dy); },
       [](uint32_t& d, uint32_t s, size_t) { d = s; }},
      {"BlitKeyed",
       [](Bitmap& d, const Bitmap& s, const Bitmap&, const Rect& r) {
         d.BlitKeyed(s, r.sx, r.sy, r.w, r.h, r.dx, r.dy, Key);
       },
       [](uint32_t& d, uint32_t s, size_t) {
         if (s != Key) d = s;
       }},
      {"BlitAlpha",
       [](Bitmap& d, const Bitmap& s, const Bitmap&, const Rect& r) {
         d.BlitAlpha(s, r.sx, r.sy, r.w, r.h, r.dx, r.dy);
       },
       [](uint32_t& d, uint32_t s, size_t) { d = (s >> 24) == 255 ? s : ReferenceBlend(s, d, int(s >> 24)); }},
      {"BlitMasked",
       [](Bitmap& d, const Bitmap& s, const Bitmap& k, const Rect& r) {
         d.BlitMasked(s, k, r.sx, r.sy, r.w, r.h, r.dx, r.dy);
       },
       [m](uint32_t& d, uint32_t s, size_t at) {
         // A zero word skips, exactly 0x00FFFFFF copies with the source's top byte, and anything
         // else blends by green. 0xFFFFFFFF therefore blends at 255 and does not copy.
         if (m[at] != 0) d = m[at] == 0x00FFFFFF ? s : ReferenceBlend(s, d, int(Green(m[at])));
       }},
      {"BlitMaskedDoubled",
       [](Bitmap& d, const Bitmap& s, const Bitmap& k, const Rect& r) {
         d.BlitMaskedDoubled(s, k, r.sx, r.sy, r.w, r.h, r.dx, r.dy);
       },
       [m](uint32_t& d, uint32_t s, size_t at) {
         // The shift works on the whole word, not on single channels: 0x00808080 becomes
         // 0x01010100.
         if (m[at] != 0) d = m[at] == 0x00FFFFFF ? s << 1 : ReferenceBlend(s << 1, d, int(Green(m[at])));
       }},
      {"PaintThroughMask",
       [](Bitmap& d, const Bitmap& s, const Bitmap&, const Rect& r) {
         // The picture passed as source acts as the mask, and the third argument goes unused. The
         // colour carries a top byte of 0xAB that the rule leaves out, which checks that it has no
         // effect on the result.
         d.PaintThroughMask(s, 0xAB3399CC, r.sx, r.sy, r.w, r.h, r.dx, r.dy);
       },
       [](uint32_t& d, uint32_t s, size_t) {
         // Unlike BlitMasked there is no copy case: a mask word of 0x00FFFFFF blends the colour at
         // 255.
         if (s != 0) d = ReferenceBlend(0x3399CC, d, int(Green(s)));
       }},
  };
  // 96, 128 and 255 have rules of their own in BlitOpacity; the other values cover both ends of
  // the range and the general blend between them.
  for (int opacity : {0, 1, 96, 128, 200, 254, 255}) {
    ops.push_back({"BlitOpacity " + std::to_string(opacity),
                   [opacity](Bitmap& d, const Bitmap& s, const Bitmap&, const Rect& r) {
                     // The opacity is captured by value because these functions run long after the
                     // loop variable is gone.
                     d.BlitOpacity(s, r.sx, r.sy, r.w, r.h, r.dx, r.dy, Opacity(opacity));
                   },
                   [opacity](uint32_t& d, uint32_t s, size_t) {
                     // The fast forms are not interchangeable with the general blend. White over
                     // white at 128 gives 127 + 127 = 254, where the blend has no difference to
                     // apply and leaves 255.
                     if (opacity == 255)
                       d = s;
                     else if (opacity == 96)
                       d = PerChannel(s, d, [](int sc, int dc) { return sc / 4 + sc / 8 + dc / 8 + dc / 2; });
                     else if (opacity == 128)
                       d = PerChannel(s, d, [](int sc, int dc) { return sc / 2 + dc / 2; });
                     else
                       d = ReferenceBlend(s, d, opacity);
                   }});
    ops.push_back({"BlitKeyedOpacity " + std::to_string(opacity),
                   [opacity](Bitmap& d, const Bitmap& s, const Bitmap&, const Rect& r) {
                     d.BlitKeyedOpacity(s, r.sx, r.sy, r.w, r.h, r.dx, r.dy, Opacity(opacity), Key);
                   },
                   [opacity](uint32_t& d, uint32_t s, size_t) {
                     // The keyed form uses the general blend at 96 and 128 as well; only 255 is
                     // special and copies the word.
                     if (s != Key) d = opacity == 255 ? s : ReferenceBlend(s, d, opacity);
                   }});
  }
  const auto add = [](int s, int d) { return std::min(s + d, 255); };
  const auto minus = [](int a, int b) { return std::max(a - b, 0); };
  // Maps an operation number to its rule. Rules 3, 5, 6, 8 and 13 act on a zero source too: 3 then
  // clears the pixel, and so does 8, since green 0 selects the subtraction. In 13 the mask drops
  // the bits that the shift moves in from the neighbouring channel.
  const std::pair<int, Rule> rops[] = {
      {1,
       [add](uint32_t& d, uint32_t s, size_t) {
         if (s) d = PerChannel(s, d, add);
       }},
      {2,
       [minus](uint32_t& d, uint32_t s, size_t) {
         // PerChannel passes the source channel first, so the lambda swaps the two to get
         // destination minus source: source 0x20 and destination 0x50 give 0x30. Operation 7
         // subtracts the other way round and gives 0 for the same pair.
         if (s) d = PerChannel(s, d, [minus](int sc, int dc) { return minus(dc, sc); });
       }},
      {3, [](uint32_t& d, uint32_t s, size_t) { d = d & s & 0xFFFFFF; }},
      {4,
       [](uint32_t& d, uint32_t s, size_t) {
         // With a zero source 0x55000001 keeps its top byte; with source 2 it becomes 0x00000003.
         if (s) d = (d | s) & 0xFFFFFF;
       }},
      {5, [](uint32_t& d, uint32_t s, size_t) { d = (d ^ s) & 0xFFFFFF; }},
      {6, [](uint32_t& d, uint32_t s, size_t) { d = ~s; }},
      {7,
       [minus](uint32_t& d, uint32_t s, size_t) {
         // The zero test changes the result: source 0 over 5 leaves 5, while the subtraction alone
         // would clamp to 0.
         if (s) d = PerChannel(s, d, minus);
       }},
      {8, [add, minus](uint32_t& d, uint32_t s,
                       size_t) { d = Green(s) >= 128 ? PerChannel(s, d, add) : PerChannel(s, d, minus); }},
      {12,
       [](uint32_t& d, uint32_t s, size_t) {
         // Source pixels other than 0 leave the destination alone, so this operation only ever
         // clears.
         if (s == 0) d = 0;
       }},
      {13, [](uint32_t& d, uint32_t s, size_t) { d = (s >> 1) & 0x7F7F7F; }},
  };
  for (const auto& [number, rule] : rops)
    ops.push_back({"BlitRop " + std::to_string(number),
                   [number = number](Bitmap& d, const Bitmap& s, const Bitmap&, const Rect& r) {
                     // The number is copied into a capture of its own, since it comes from a
                     // structured binding that ends with the loop step.
                     d.BlitRop(s, r.sx, r.sy, r.w, r.h, r.dx, r.dy, BlitOp(number));
                   },
                   rule});
  // Numbers without an operation, below, between and above the valid ones, must leave the picture
  // unchanged, hence the empty rule.
  for (int number : {-1, 0, 9, 10, 11, 14, 99})
    ops.push_back({"BlitRop " + std::to_string(number),
                   [number](Bitmap& d, const Bitmap& s, const Bitmap&, const Rect& r) {
                     d.BlitRop(s, r.sx, r.sy, r.w, r.h, r.dx, r.dy, BlitOp(number));
                   },
                   [](uint32_t&, uint32_t, size_t) {}});
  return ops;
}

}  // namespace

TEST(Blits, EveryOperationClipsAndCombinesLikeTheReference) {
  Bitmap source, mask;
  MakeSource(source, 11);
  FillRandom(mask, 9, 7, 12);
  // Out of each eight mask pixels two are 0, two are 0x00FFFFFF and one is 0xFFFFFFFF; those at 3,
  // 6 and 7 keep their random word, so the skip, copy and blend cases all occur.
  for (int i = 0; i < 9 * 7; ++i)
    mask.pixels[i] = i % 4 == 0 ? 0 : i % 4 == 1 ? 0x00FFFFFF : i % 8 == 2 ? 0xFFFFFFFF : mask.pixels[i];

  struct Clip {
    int left, top, right, bottom;
  };
  // Right and bottom are exclusive: the first rectangle covers the whole 24 x 16 picture, and the
  // last, from 5 to 5, has no columns and lets nothing through.
  const Clip clips[] = {{0, 0, 24, 16}, {2, 3, 17, 12}, {5, 5, 5, 9}};
  for (const Operation& op : Operations(mask)) {
    SCOPED_TRACE(op.name);
    for (const Clip& clip : clips) {
      for (const Rect& r : Rects) {
        SCOPED_TRACE(::testing::Message()
                     << "rect " << r.sx << "," << r.sy << " " << r.w << "x" << r.h << " at " << r.dx << "," << r.dy
                     << " clip " << clip.left << "," << clip.top << "-" << clip.right << "," << clip.bottom);
        // Both pictures are made anew for each combination, so a difference belongs to the one
        // draw call named in the trace.
        Bitmap actual, expected;
        FillRandom(actual, 24, 16, 99);
        expected.Copy(actual);
        actual.SetClip(clip.left, clip.top, clip.right, clip.bottom);
        expected.SetClip(clip.left, clip.top, clip.right, clip.bottom);
        op.draw(actual, source, mask, r);
        // The reference gets the same unclipped rectangle and does its own clipping, which makes
        // this a check of the clipping as well as of the pixel rule.
        ReferenceBlit(expected, source, r.sx, r.sy, r.w, r.h, r.dx, r.dy, op.rule);
        ASSERT_EQ(PixelsOf(actual), PixelsOf(expected));
      }
    }
  }
}

TEST(Blits, WholeSourceFormsMatchTheRectangleForms) {
  Bitmap source, mask;
  MakeSource(source, 21);
  FillRandom(mask, 9, 7, 22);
  // Both functions of a case must use the same pictures and settings, so that the explicit 0, 0,
  // 9, 7 is their only difference.
  struct Case {
    const char* name;
    std::function<void(Bitmap&, int x, int y)> whole;
    std::function<void(Bitmap&, int x, int y)> rectangle;
  };
  const Case cases[] = {
      {"Blit", [&](Bitmap& d, int x, int y) { d.BlitAt(source, x, y); },
       [&](Bitmap& d, int x, int y) { d.Blit(source, 0, 0, 9, 7, x, y); }},
      {"Keyed", [&](Bitmap& d, int x, int y) { d.BlitKeyedAt(source, x, y, Key); },
       [&](Bitmap& d, int x, int y) { d.BlitKeyed(source, 0, 0, 9, 7, x, y, Key); }},
      {"Opacity", [&](Bitmap& d, int x, int y) { d.BlitOpacityAt(source, x, y, 77); },
       [&](Bitmap& d, int x, int y) { d.BlitOpacity(source, 0, 0, 9, 7, x, y, 77); }},
      {"KeyedOpacity", [&](Bitmap& d, int x, int y) { d.BlitKeyedOpacityAt(source, x, y, 77, Key); },
       [&](Bitmap& d, int x, int y) { d.BlitKeyedOpacity(source, 0, 0, 9, 7, x, y, 77, Key); }},
      {"Masked", [&](Bitmap& d, int x, int y) { d.BlitMaskedAt(source, mask, x, y); },
       [&](Bitmap& d, int x, int y) { d.BlitMasked(source, mask, 0, 0, 9, 7, x, y); }},
      {"Rop", [&](Bitmap& d, int x, int y) { d.BlitRopAt(source, x, y, BlitOp::Xor); },
       [&](Bitmap& d, int x, int y) { d.BlitRop(source, 0, 0, 9, 7, x, y, BlitOp::Xor); }},
      {"Paint", [&](Bitmap& d, int x, int y) { d.PaintThroughMaskAt(mask, 0x123456, x, y); },
       [&](Bitmap& d, int x, int y) { d.PaintThroughMask(mask, 0x123456, 0, 0, 9, 7, x, y); }},
  };
  for (const Case& c : cases) {
    Bitmap a, b;
    FillRandom(a, 12, 10, 5);
    b.Copy(a);
    // At (-2, 5) the 9 x 7 source loses its two left columns and, in a picture 10 high, its two
    // bottom rows, so the short forms are compared under clipping too.
    c.whole(a, -2, 5);
    c.rectangle(b, -2, 5);
    EXPECT_TRUE(a.Equals(b)) << c.name;
  }
}

TEST(Blits, EdgeCasesOfTheRules) {
  Bitmap destination, source;
  destination.Create(4, 1);
  source.Create(1, 1);
  // Sets the single source pixel, refills the destination and only then draws, so no check depends
  // on an earlier one. The result is read from the leftmost pixel, where the calls below place the
  // source.
  const auto one = [&](uint32_t s, uint32_t d, const std::function<void()>& draw) {
    source.pixels[0] = s;
    destination.Fill(d);
    draw();
    return destination.pixels[0];
  };
  // Opacity 255 copies the source's top byte, 254 keeps the destination's, the fast forms clear it.
  EXPECT_EQ(one(0xAA000000, 0x11000000, [&] { destination.BlitOpacityAt(source, 0, 0, 255); }), 0xAA000000u);
  // The colour bytes are all 0 in these four checks, so only the handling of the top byte can make
  // the results differ.
  EXPECT_EQ(one(0xAA000000, 0x11000000, [&] { destination.BlitOpacityAt(source, 0, 0, 254); }), 0x11000000u);
  EXPECT_EQ(one(0xAA000000, 0x11000000, [&] { destination.BlitOpacityAt(source, 0, 0, 128); }), 0u);
  EXPECT_EQ(one(0xAA000000, 0x11000000, [&] { destination.BlitOpacityAt(source, 0, 0, 96); }), 0u);
  // 255 * 254 / 256 is 253, or 0xFD.
  EXPECT_EQ(one(0x00FFFFFF, 0, [&] { destination.BlitOpacityAt(source, 0, 0, 254); }), 0x00FDFDFDu);
  // A keyed copy compares all 32 bits.
  EXPECT_EQ(one(0xFFFF00FF, 7, [&] { destination.BlitKeyedAt(source, 0, 0, Key); }), 0xFFFF00FFu);
  // Alpha 0 skips whatever the colour bytes say.
  EXPECT_EQ(one(0x00FFFFFF, 7, [&] { destination.BlitAlpha(source, 0, 0, 1, 1, 0, 0); }), 7u);
  // Add leaves the destination where the source is 0; 0x01000000 is not 0 and clears the top byte.
  EXPECT_EQ(one(0, 0x55123456, [&] { destination.BlitRopAt(source, 0, 0, BlitOp::Add); }), 0x55123456u);
  EXPECT_EQ(one(0x01000000, 0x55123456, [&] { destination.BlitRopAt(source, 0, 0, BlitOp::Add); }), 0x00123456u);
  // Not inverts the whole word, so a top byte of 0 comes out as 0xFF and the destination's 0x55
  // plays no part.
  EXPECT_EQ(one(0x00F0F0F0, 0x55123456, [&] { destination.BlitRopAt(source, 0, 0, BlitOp::Not); }), 0xFF0F0F0Fu);

  // A mask of another size than the source draws nothing.
  Bitmap wide;
  wide.Create(3, 1);
  wide.Fill(0x00FFFFFF);
  // Had this mask been accepted, its first word would have copied the 9. In the next check (7 &
  // 0x00FFFFFF) | 9 would have given 15, so 7 proves in both that nothing was drawn.
  EXPECT_EQ(one(9, 7, [&] { destination.BlitMaskedAt(source, wide, 0, 0); }), 7u);
  EXPECT_EQ(one(9, 7, [&] { destination.BlitAndOr(source, wide, 0, 0); }), 7u);

  // Nothing is drawn into or out of a picture without pixels.
  Bitmap empty;
  // Pixels of value 3 make a stray write visible. The empty picture is tried as source and then as
  // destination, and the count shows that the filled one came through both unchanged.
  destination.Fill(3);
  destination.BlitAt(empty, 0, 0);
  empty.BlitAt(destination, 0, 0);
  EXPECT_EQ(destination.CountPixelsNot(3), 0);
}

TEST(Blits, AndOrReadsMaskAndSourceAtTheSameClippedPosition) {
  Bitmap glyph, mask, destination;
  FillRandom(glyph, 6, 5, 31);
  FillRandom(mask, 6, 5, 32);
  struct Case {
    int x, y, left, top, right, bottom;
  };
  // The cases cut the left, the top, all four sides, and the bottom right corner; the last two lie
  // just outside. With the glyph at (1, 1) and a clip starting at (3, 2), the first pixel drawn
  // reads column 2 of row 1, index 8 in both the glyph and the mask.
  const Case cases[] = {{-3, 0, 0, 0, 10, 8}, {2, -2, 0, 0, 10, 8}, {1, 1, 3, 2, 6, 4},
                        {7, 6, 0, 0, 10, 8},  {-6, 0, 0, 0, 10, 8}, {10, 0, 0, 0, 10, 8}};
  for (const Case& c : cases) {
    FillRandom(destination, 10, 8, 33);
    Bitmap expected;
    expected.Copy(destination);
    destination.SetClip(c.left, c.top, c.right, c.bottom);
    expected.SetClip(c.left, c.top, c.right, c.bottom);
    destination.BlitAndOr(glyph, mask, c.x, c.y);
    // Mask bits that are 1 keep the destination and the source's bits are then added: 0xFF with
    // mask 0x0F and source 0x30 gives 0x3F. The rule works on all 32 bits.
    ReferenceBlit(expected, glyph, 0, 0, 6, 5, c.x, c.y,
                  [&](uint32_t& d, uint32_t s, size_t at) { d = (d & mask.pixels[at]) | s; });
    EXPECT_EQ(PixelsOf(destination), PixelsOf(expected)) << c.x << "," << c.y;
  }
}

TEST(Blits, ThreeEighthsRowKernel) {
  // 37 is one more than a multiple of 4 and five more than a multiple of 8, so a tail remains
  // after whole groups of either size.
  std::vector<uint32_t> source(37), destination(37);
  for (int i = 0; i < 37; ++i) {
    source[i] = 0xFFFFFFFF - uint32_t(i) * 0x01030507u;
    destination[i] = uint32_t(i) * 0x07050301u;
  }
  // The expected row is worked out while the destination still holds its starting values, because
  // the kernel writes over them.
  std::vector<uint32_t> expected = destination;
  for (int i = 0; i < 37; ++i) expected[i] = Blend3of8(source[i], destination[i]);
  BlendRow3of8Kernel(destination.data(), source.data(), 37);
  EXPECT_EQ(destination, expected);
  // 255 / 4 + 255 / 8 is 63 + 31 = 94, or 0x5E; a single 255 * 3 / 8 would give 95.
  EXPECT_EQ(Blend3of8(0xFFFFFF, 0), 0x5E5E5Eu);
}
