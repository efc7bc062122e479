// Clamp: the low bound wins first, also when the bounds are crossed.
#include "engine/core/Clamp.h"

#include <gtest/gtest.h>

namespace {

TEST(ClampTest, LowBoundIsTestedFirst) {
  struct Case {
    int32_t v, low, high, want;
  };
  const Case cases[] = {{5, 0, 3, 3}, {-1, 0, 3, 0}, {2, 0, 3, 2}, {3, 4, 2, 4}, {5, 4, 2, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(Clamp(c.v, c.low, c.high), c.want) << c.v << " in " << c.low << ".." << c.high;
    EXPECT_EQ(Clamp(static_cast<float>(c.v), static_cast<float>(c.low), static_cast<float>(c.high)),
              static_cast<float>(c.want));
  }
}

}  // namespace
