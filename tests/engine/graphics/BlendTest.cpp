// Every row kernel set (scalar, SSE2, AVX2 where present) against the per-channel rules, over every byte combination.
#include "engine/graphics/Blend.h"

#include "tests/engine/graphics/TestPictures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using testpictures::PerChannel;
using testpictures::ReferenceBlend;

namespace {

// Gathers the kernel sets the tests below loop over, so one body of checks serves them all.
// SupportedBlendKernels writes pointers into the array and returns how many there are; 8 is the
// room offered, and the copy relies on the returned count staying within it.
std::vector<const BlendKernels*> AllKernelSets() {
  const BlendKernels* sets[8];
  const int count = SupportedBlendKernels(sets, 8);
  return std::vector<const BlendKernels*>(sets, sets + count);
}

// Row pixels whose three channels run through every byte value as `value` does (odd multipliers are bijections
// on bytes), so each channel meets every partner value once per row.
uint32_t SpreadPixel(int value, int top) {
  // The masks keep only the low byte, so callers may pass values beyond 255, such as d * 5 + 1.
  // Value 1 with top 0x5A gives red 0x01, green 80 and blue 10, the word 0x5A01500A.
  const uint32_t red = uint32_t(value) & 0xFF;
  const uint32_t green = uint32_t(value * 3 + 77) & 0xFF;
  const uint32_t blue = uint32_t(value * 7 + 3) & 0xFF;
  return (uint32_t(top) & 0xFF) << 24 | red << 16 | green << 8 | blue;
}

// Runs a row kernel on a row in two calls (a long vector part and a short tail) so both paths are covered.
template <typename Kernel>
void InTwoParts(std::vector<uint32_t>& destination, const std::vector<uint32_t>& source, Kernel kernel) {
  // Rows need at least 5 pixels. A row of 256 splits into 251 and 5, so neither length is a
  // multiple of 4 or 8, and the second call starts in the middle of a vector-sized group.
  const int split = int(source.size()) - 5;
  kernel(destination.data(), source.data(), split);
  kernel(destination.data() + split, source.data() + split, 5);
}

}  // namespace

TEST(BlendKernels, ScalarBlendFormulaMatchesPerChannelRule) {
  // The paired-channel form must agree with the per-channel rule, borrow and all.
  for (int amount = 0; amount < 256; ++amount)
    for (int d = 0; d < 256; ++d)
      for (int s = 0; s < 256; ++s) {
        // Source and destination take their top bytes by different formulas, so a blend that mixes
        // up whose top byte survives shows up in the comparison.
        const uint32_t source = SpreadPixel(s, s), destination = SpreadPixel(d, d ^ 0x5A);
        ASSERT_EQ(StandardBlend(source, destination, amount), ReferenceBlend(source, destination, amount));
      }
  // 255 * 255 / 256 is 254, so the largest amount still falls one short of the source. In the next
  // line -10 * 255 / 256 is -9.96, which must round down to -10 to reach 0; rounding towards zero
  // would leave 1.
  EXPECT_EQ(StandardBlend(0x00FFFFFF, 0, 255), 0x00FEFEFEu);
  EXPECT_EQ(StandardBlend(0, 0x000A0A0A, 255), 0u);
}

TEST(BlendKernels, StandardBlendEveryTriple) {
  std::vector<uint32_t> source(256), destination(256), expected(256);
  for (int s = 0; s < 256; ++s) source[s] = SpreadPixel(s, s * 13);
  for (const BlendKernels* kernels : AllKernelSets()) {
    SCOPED_TRACE(kernels->name);
    for (int amount = 0; amount < 256; ++amount) {
      for (int d = 0; d < 256; ++d) {
        // Multiplying by 5 and adding 1 permutes the bytes, so the outer loop still meets each
        // destination value once. The row holds this single pixel throughout while the source runs
        // through 256 values.
        const uint32_t under = SpreadPixel(d * 5 + 1, d ^ 0x5A);
        for (int s = 0; s < 256; ++s) {
          destination[s] = under;
          expected[s] = ReferenceBlend(source[s], under, amount);
        }
        // The lambda binds the amount, which gives the kernel the three-argument shape InTwoParts
        // calls.
        InTwoParts(destination, source,
                   [&](uint32_t* to, const uint32_t* from, int count) { kernels->blend(to, from, count, amount); });
        ASSERT_EQ(destination, expected) << "amount " << amount << " destination " << d;
        // The blend above wrote its results in place, so the row is reset before the fill;
        // otherwise the colour would be blended over an already blended row.
        for (int s = 0; s < 256; ++s) destination[s] = under;
        kernels->fillBlend(destination.data(), 256, source[d], amount);
        ASSERT_EQ(destination[0], ReferenceBlend(source[d], under, amount));
        ASSERT_EQ(destination[255], destination[0]);
      }
    }
  }
}

TEST(BlendKernels, AlphaEveryTriple) {
  std::vector<uint32_t> source(256), destination(256), expected(256);
  for (const BlendKernels* kernels : AllKernelSets()) {
    SCOPED_TRACE(kernels->name);
    for (int alpha = 0; alpha < 256; ++alpha) {
      // blendAlpha takes its amount from the source's top byte, so the row is rebuilt for each
      // alpha and all its pixels share that one value.
      for (int s = 0; s < 256; ++s) source[s] = SpreadPixel(s, alpha);
      for (int d = 0; d < 256; ++d) {
        const uint32_t under = SpreadPixel(d * 5 + 1, d ^ 0x5A);
        for (int s = 0; s < 256; ++s) {
          destination[s] = under;
          // Alpha 255 is an exact copy, top byte included. The blend rule at 255 would turn white
          // over black into 0xFE instead.
          expected[s] = alpha == 255 ? source[s] : ReferenceBlend(source[s], under, alpha);
        }
        InTwoParts(destination, source, kernels->blendAlpha);
        ASSERT_EQ(destination, expected) << "alpha " << alpha << " destination " << d;
      }
    }
    // Mixed alphas within one vector take the per-pixel path.
    for (int s = 0; s < 256; ++s) {
      // Alphas cycle through 0, 255 and s itself, so any three neighbouring pixels need a skip, a
      // copy and a blend. The blended ones use alphas from 2 to 254.
      source[s] = SpreadPixel(s, (s % 3) == 0 ? 0 : (s % 3) == 1 ? 255 : s);
      destination[s] = SpreadPixel(255 - s, 7);
      const uint32_t alpha = source[s] >> 24;
      // This reads the destination before the kernel overwrites it, so the expected row has to be
      // finished before the call below.
      expected[s] = alpha == 255 ? source[s] : ReferenceBlend(source[s], destination[s], int(alpha));
    }
    InTwoParts(destination, source, kernels->blendAlpha);
    EXPECT_EQ(destination, expected);
  }
}

TEST(BlendKernels, FastFormsAndSaturatingEveryPair) {
  // Each division truncates on its own, so the terms must not be merged: 255 over 255 gives 63 +
  // 31 + 31 + 127 = 252.
  const auto threeEighths = [](int s, int d) { return s / 4 + s / 8 + d / 8 + d / 2; };
  const auto half = [](int s, int d) { return d / 2 + s / 2; };
  const auto add = [](int s, int d) { return std::min(d + s, 255); };
  const auto subtract = [](int s, int d) { return std::max(d - s, 0); };
  std::vector<uint32_t> source(256 * 256), destination(source.size());
  for (int s = 0; s < 256; ++s)
    for (int d = 0; d < 256; ++d) source[s * 256 + d] = SpreadPixel(s, d);
  // A few whole-zero source words, which the saturating kernels skip.
  for (int i = 0; i < 64; i += 3) source[i * 997 % source.size()] = 0;
  // The low part of the index picks the destination colour and the high part the source's, so the
  // 65536 pixels walk through the pairs. Index 258 gives colour value 11 and top byte 0x5B. The
  // checks call this again to recover what a pixel held before the kernel ran.
  const auto under = [](int i) { return SpreadPixel(i % 256 * 5 + 1, i / 256 ^ 0x5A); };

  for (const BlendKernels* kernels : AllKernelSets()) {
    SCOPED_TRACE(kernels->name);
    struct Case {
      const char* name;
      void (*kernel)(uint32_t*, const uint32_t*, int);
      uint32_t (*expected)(uint32_t s, uint32_t d);
    };
    // Case stores plain function pointers, so its lambdas cannot capture. A static can be named
    // without a capture; the other rules get round it by constructing a fresh object of the
    // captureless lambda's type.
    static decltype(threeEighths) threeEighthsRule = threeEighths;
    // Both saturating rules test the whole source word for zero and then hand back the destination
    // with its top byte. The two averaging forms have no such exception.
    const Case cases[] = {
        {"3of8", kernels->blend3of8, [](uint32_t s, uint32_t d) { return PerChannel(s, d, threeEighthsRule); }},
        {"half", kernels->blendHalf, [](uint32_t s, uint32_t d) { return PerChannel(s, d, decltype(half){}); }},
        {"add", kernels->addSaturate,
         [](uint32_t s, uint32_t d) { return s == 0 ? d : PerChannel(s, d, decltype(add){}); }},
        {"subtract", kernels->subtractSaturate,
         [](uint32_t s, uint32_t d) { return s == 0 ? d : PerChannel(s, d, decltype(subtract){}); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      for (size_t i = 0; i < destination.size(); ++i) destination[i] = under(int(i));
      InTwoParts(destination, source, c.kernel);
      for (size_t i = 0; i < destination.size(); ++i)
        ASSERT_EQ(destination[i], c.expected(source[i], under(int(i)))) << "pixel " << i;
    }
  }
}

TEST(BlendKernels, KeyedKernelsTouchOnlyNonKeyPixels) {
  const uint32_t key = 0xFF00FF;
  std::vector<uint32_t> source(1000), destination(1000);
  // Key runs are 7 pixels long with 14 others between them, so they drift across groups of 4 or 8
  // and many groups hold both kinds. SpreadPixel cannot produce the key by chance: red 0xFF comes
  // with green 74.
  for (size_t i = 0; i < source.size(); ++i) {
    // Runs of key and non-key of varying length, plus words that differ from the key only in the top byte.
    source[i] = (i / 7) % 3 == 0 ? key : (i % 11 == 0 ? 0xFFFF00FF : SpreadPixel(int(i), int(i * 3)));
  }
  for (const BlendKernels* kernels : AllKernelSets()) {
    SCOPED_TRACE(kernels->name);
    for (int amount : {0, 1, 77, 128, 255}) {
      for (size_t i = 0; i < destination.size(); ++i) destination[i] = SpreadPixel(int(i * 5), 0x33);
      InTwoParts(destination, source, [&](uint32_t* to, const uint32_t* from, int count) {
        kernels->blendKeyed(to, from, count, amount, key);
      });
      for (size_t i = 0; i < destination.size(); ++i) {
        const uint32_t under = SpreadPixel(int(i * 5), 0x33);
        // Amount 255 is blended here too; this kernel makes no copy of it.
        ASSERT_EQ(destination[i], source[i] == key ? under : ReferenceBlend(source[i], under, amount)) << i;
      }
    }
    // No source pixel equals this filler, so a pixel that still holds it was skipped. The others
    // must arrive with all 32 bits, top byte included.
    for (size_t i = 0; i < destination.size(); ++i) destination[i] = 0x12345678;
    InTwoParts(destination, source,
               [&](uint32_t* to, const uint32_t* from, int count) { kernels->copyKeyed(to, from, count, key); });
    for (size_t i = 0; i < destination.size(); ++i)
      ASSERT_EQ(destination[i], source[i] == key ? 0x12345678u : source[i]) << i;
  }
}

TEST(BlendKernels, MaskAndCoverageKernelsEveryAmount) {
  // Every green (and blue) amount against every destination byte, plus the mask words with special meaning.
  std::vector<uint32_t> source(256 * 4), mask(source.size()), destination(source.size()), expected(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    const int amount = int(i % 256);
    // Odd pixels have the high bit of each byte cleared, so doubling stays within its channel.
    // Even pixels keep it, and the shift then carries into the next byte: 0x80 in blue becomes 1
    // in green.
    source[i] = SpreadPixel(int(i * 7 + 5), int(i / 3)) & (i % 2 ? 0x7F7F7F7F : 0xFFFFFFFF);
    // The second block of 256 puts the amount in blue and leaves green 0: such a word is not zero,
    // yet it blends with amount 0.
    mask[i] = i < 256 ? uint32_t(amount) << 8 | 0x5A00A5 : i < 512 ? uint32_t(amount) : SpreadPixel(amount, amount);
    // Later lines win where the divisors meet: pixel 221 is divisible by 17 and 13 and ends as
    // 0x00FFFFFF, and pixel 0 ends as 0xFFFFFFFF.
    if (i % 17 == 0) mask[i] = 0;
    if (i % 13 == 0) mask[i] = 0x00FFFFFF;
    if (i % 19 == 0) mask[i] = 0xFFFFFFFF;
  }
  const auto under = [](size_t i) { return SpreadPixel(int(i / 4), int(i ^ 0x5A)); };
  for (const BlendKernels* kernels : AllKernelSets()) {
    SCOPED_TRACE(kernels->name);
    for (bool doubled : {false, true}) {
      for (size_t i = 0; i < source.size(); ++i) {
        destination[i] = under(i);
        const uint32_t s = doubled ? source[i] << 1 : source[i];
        const uint32_t m = mask[i];
        // Only the exact word 0x00FFFFFF copies; 0xFFFFFFFF has the same green but blends at 255.
        // Doubling comes first, so a copy delivers the shifted word.
        expected[i] = m == 0 ? under(i) : m == 0x00FFFFFF ? s : ReferenceBlend(s, under(i), int((m >> 8) & 0xFF));
      }
      const auto kernel = doubled ? kernels->blendMaskedDoubled : kernels->blendMasked;
      InTwoParts(destination, source, [&](uint32_t* to, const uint32_t* from, int count) {
        // InTwoParts advances only two pointers, so the mask offset is worked out from the source
        // pointer: 0 for the first call and 1019 for the second.
        kernel(to, from, mask.data() + (from - source.data()), count);
      });
      ASSERT_EQ(destination, expected) << "doubled " << doubled;
    }
    for (int shift : {0, 8}) {
      for (size_t i = 0; i < source.size(); ++i) {
        destination[i] = under(i);
        // Coverage has no special words: 0 is simply amount 0 and 0x00FFFFFF amount 255. For the
        // mask 0x005A40A5, shift 8 picks 0x40 and shift 0 picks 0xA5.
        expected[i] = ReferenceBlend(0x00C0FFEE, under(i), int((mask[i] >> shift) & 0xFF));
      }
      // The mask itself takes the source's place here, so InTwoParts keeps it in step with the
      // destination.
      InTwoParts(destination, mask, [&](uint32_t* to, const uint32_t* from, int count) {
        kernels->paintCoverage(to, from, count, 0x00C0FFEE, shift);
      });
      ASSERT_EQ(destination, expected) << "shift " << shift;
    }
  }
}
