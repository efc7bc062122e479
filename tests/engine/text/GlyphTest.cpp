// Glyph objects: building each kind from a region, the packed runs, and drawing with keys, masks, opacity and clipping.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/graphics/Blend.h"
#include "engine/text/Glyph.h"

namespace {

// MakeSource fills the source with this key first, so pixels it does not overwrite, such as
// columns 0 and 3 of row 0, are the transparent ones.
constexpr uint32_t kKey = 0xFF00FF;

// A 5 x 2 source: row 0 is key, A, B, key, C; row 1 is all key.
void MakeSource(Bitmap& source) {
  // A failed ASSERT in this helper leaves only the helper; the calling test carries on.
  ASSERT_TRUE(source.Create(5, 2));
  source.Fill(kKey);
  source.PutPixel(1, 0, 0x0000AA);
  source.PutPixel(2, 0, 0x0000BB);
  source.PutPixel(4, 0, 0x0000CC);
}

// The tests rely on these numbers: kind 0 is the one expected to blend, kind 3 the one expected to
// mask. Any number without a case yields a MaskedGlyph, so a new kind needs its own case and a
// higher loop limit.
std::unique_ptr<Glyph> MakeGlyph(int kind) {
  switch (kind) {
    case 0:
      return std::make_unique<BitmapGlyph>();
    case 1:
      return std::make_unique<RunListGlyph>();
    case 2:
      return std::make_unique<PixelListGlyph>();
    default:
      return std::make_unique<MaskedGlyph>();
  }
}

TEST(GlyphTest, EveryKindDrawsTheVisiblePixelsAndRefusesAnEmptySource) {
  Bitmap source;
  MakeSource(source);
  Bitmap empty;
  for (int kind = 0; kind < 4; ++kind) {
    std::unique_ptr<Glyph> glyph = MakeGlyph(kind);
    EXPECT_FALSE(glyph->Build(&empty, 0, 0, 0, 0)) << kind;
    EXPECT_FALSE(glyph->Build(nullptr, 0, 0, 0, 0)) << kind;
    ASSERT_TRUE(glyph->Build(&source, 0, 0, 0, 0)) << kind;  // 0 means the whole source
    Bitmap target;
    ASSERT_TRUE(target.Create(8, 4));
    target.Fill(0x77123456);
    // Source (x, y) lands on target (x + 2, y + 1), so A at (1, 0) goes to (3, 1), and the all-key
    // row 1 covers target row 2.
    glyph->Draw(&target, 2, 1, 255);
    const uint32_t kept = kind == 3 ? 0x00123456 : 0x77123456;  // the AND mask clears the top byte
    const uint32_t row[8] = {0x77123456, 0x77123456, kept, 0xAA, 0xBB, kept, 0xCC, 0x77123456};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(target.GetPixel(x, 1), row[x]) << "kind " << kind << " column " << x;
    EXPECT_EQ(target.GetPixel(3, 2), kind == 3 ? 0x00123456u : 0x77123456u) << kind;
    EXPECT_EQ(target.GetPixel(3, 0), 0x77123456u) << kind;
  }
  // The base class refuses even a source that the four kinds accept.
  Glyph base;
  EXPECT_FALSE(base.Build(&source, 0, 0, 0, 0));
}

TEST(GlyphTest, RunListPacksRunsRowByRow) {
  Bitmap source;
  MakeSource(source);
  RunListGlyph glyph;
  ASSERT_TRUE(glyph.Build(&source, 0, 0, 5, 2));
  // The list opens with the run count, 2. Each run then gives x, y, length and its colours: 1, 0,
  // 2 with A and B, then 4, 0, 1 with C. That makes 1 + 5 + 4 = 10 entries, and GetDataSize counts
  // entries, not bytes.
  const std::vector<int32_t> expected = {2, 1, 0, 2, 0xAA, 0xBB, 4, 0, 1, 0xCC};
  EXPECT_EQ(glyph.GetDataSize(), int(expected.size()));
  EXPECT_EQ(std::vector<int32_t>(glyph.runs, glyph.runs + expected.size()), expected);

  RunListGlyph blank;
  // A region of key pixels alone still builds; its list is just the count 0.
  ASSERT_TRUE(blank.Build(&source, 0, 1, 5, 1));
  EXPECT_EQ(blank.GetDataSize(), 1);
  EXPECT_EQ(blank.runs[0], 0);

  PixelListGlyph pixels;
  ASSERT_TRUE(pixels.Build(&source, 0, 0, 5, 2));
  EXPECT_EQ(pixels.colours.Count(), 3);
  EXPECT_EQ(pixels.minX, 1);
  // The bounds are inclusive: 4 is the column of C itself.
  EXPECT_EQ(pixels.maxX, 4);
  EXPECT_EQ(pixels.minY, 0);
  EXPECT_EQ(pixels.maxY, 0);
}

TEST(GlyphTest, OnlyTheBitmapKindBlendsAndNoKindWritesOutsideTheClip) {
  Bitmap source;
  MakeSource(source);
  for (int kind = 0; kind < 4; ++kind) {
    std::unique_ptr<Glyph> glyph = MakeGlyph(kind);
    ASSERT_TRUE(glyph->Build(&source, 0, 0, 0, 0));
    Bitmap target;
    ASSERT_TRUE(target.Create(6, 3));
    target.Fill(0x000000);
    glyph->Draw(&target, 0, 0, 128);
    EXPECT_EQ(target.GetPixel(1, 0), kind == 0 ? StandardBlend(0xAA, 0, 128) : 0xAAu) << kind;

    // Half outside the picture and outside a clip rectangle: only the inside is written.
    target.Fill(0);
    // Only columns 0 to 3 of the 6 stay writable. The draw at x = -1 puts A and B in columns 0 and
    // 1. The one at (2, 2) puts A in column 3, and its B would land in column 4, which must stay
    // 0.
    target.SetClip(0, 0, 4, 3);
    glyph->Draw(&target, -1, 0, 255);
    glyph->Draw(&target, 2, -1, 255);
    glyph->Draw(&target, 2, 2, 255);
    EXPECT_EQ(target.GetPixel(0, 0), 0xAAu) << kind;
    EXPECT_EQ(target.GetPixel(1, 0), 0xBBu) << kind;
    EXPECT_EQ(target.GetPixel(3, 2), 0xAAu) << kind;
    EXPECT_EQ(target.GetPixel(4, 2), 0u) << kind;
    EXPECT_EQ(target.GetPixel(5, 2), 0u) << kind;
  }
}

}  // namespace
