// Rand, SeedRand, RandomRange and RandomStream: 15-bit results, repeatable seeded runs, ranges that keep their bounds.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(RandomTest, ResultsCoverExactlyFifteenBits) {
  SeedRand(12345);
  int32_t lowest = RandMax;
  int32_t highest = 0;
  for (int i = 0; i < 200000; ++i) {
    const int32_t value = Rand();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, RandMax);
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, RandMax);
  // Scaled, the extremes are exactly 0 and 1.
  EXPECT_EQ(RandMax * RandomScale, 1.0f);
}

TEST(RandomTest, SameSeedRepeatsTheSequence) {
  auto draw = [](uint32_t seed) {
    SeedRand(seed);
    std::vector<int32_t> values;
    for (int i = 0; i < 64; ++i) values.push_back(Rand());
    return values;
  };
  const std::vector<int32_t> first = draw(42);
  EXPECT_EQ(draw(42), first);
  EXPECT_NE(draw(43), first);
  // The generator is the classic one: seed 1 begins 41, 18467, 6334.
  SeedRand(1);
  EXPECT_EQ(Rand(), 41);
  EXPECT_EQ(Rand(), 18467);
  EXPECT_EQ(Rand(), 6334);
}

TEST(RandomTest, RandomRangeStaysBelowItsUpperBound) {
  SeedRand(7);
  EXPECT_EQ(RandomRange(3, 3), 0);
  struct Case {
    int32_t a, b;
  };
  for (const Case& c : {Case{0, 2}, Case{1, 5}, Case{-10, -4}, Case{0, 1}}) {
    std::vector<int> seen(c.b - c.a, 0);
    for (int i = 0; i < 5000; ++i) {
      const int32_t value = RandomRange(c.a, c.b);
      ASSERT_GE(value, c.a);
      ASSERT_LT(value, c.b);
      ++seen[value - c.a];
    }
    for (int hits : seen) EXPECT_GT(hits, 0) << c.a << ".." << c.b;
  }
  // Bounds far apart must not overflow.
  const int32_t wide = RandomRange(-2000000000, 2000000000);
  EXPECT_GE(wide, -2000000000);
  EXPECT_LT(wide, -2000000000 + RandMax + 1);
}

}  // namespace

namespace {

TEST(RandomTest, StreamsKeepTheirOwnStateApartFromTheSharedOne) {
  // A stream draws the shared generator's sequence, and no draw elsewhere moves it.
  RandomStream world(1);
  SeedRand(1);
  EXPECT_EQ(world.Rand(), 41);
  for (int i = 0; i < 10; ++i) Rand();
  RandomStream other(99);
  other.Rand();
  EXPECT_EQ(world.Rand(), 18467);
  EXPECT_EQ(world.Rand(), 6334);
  RandomStream copy = world;
  EXPECT_EQ(copy.State(), world.State());
  EXPECT_EQ(copy.Range(0, 1000), world.Range(0, 1000));
  EXPECT_EQ(world.Range(5, 5), 0);
}

}  // namespace
