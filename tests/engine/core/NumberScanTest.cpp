// The number scanner: one table of texts read under the rule of each reader that uses it.
#include "engine/core/NumberScan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

std::optional<int32_t> Whole(const char* text, RangeRule rule, int32_t low = INT32_MIN, int32_t high = INT32_MAX) {
  int32_t value = -555;
  const char* end = text;
  const bool read = ScanWholeNumber(text, value, &end, rule, low, high);
  // A refusal leaves both the value and the end as they were.
  if (!read) {
    EXPECT_EQ(value, -555) << (text ? text : "(null)");
    EXPECT_EQ(end, text) << (text ? text : "(null)");
    return std::nullopt;
  }
  return value;
}

std::optional<float> Decimal(const char* text, FiniteRule rule) {
  float value = -555.0f;
  const char* end = text;
  if (!ScanDecimalNumber(text, value, &end, rule)) {
    EXPECT_EQ(value, -555.0f) << (text ? text : "(null)");
    EXPECT_EQ(end, text) << (text ? text : "(null)");
    return std::nullopt;
  }
  return value;
}

// Columns by reader: schema whole numbers (ObjBase's integer properties, ScanInts) clamp to 32 bits; the settings'
// resolution text and the text-file keys refuse what does not fit; the coupon answer clamps to its own range
// (0..100 here); schema decimals of objects (ObjBase, the text-file keys) take any float; the layout's and
// colours' decimals (ScanFloats) take finite ones only.
TEST(NumberScanTest, EachReadersRuleOverOneTableOfTexts) {
  using Int = std::optional<int32_t>;
  using Float = std::optional<float>;
  const Int none;
  const Float nothing;
  struct Case {
    const char* text;
    Int clamped;   // RangeRule::Clamp over int32
    Int refused;   // RangeRule::Refuse over int32
    Int bounded;   // RangeRule::Clamp over 0..100
    Float any;     // FiniteRule::Any
    Float finite;  // FiniteRule::Finite
  } cases[] = {
      {"42", 42, 42, 42, 42.0f, 42.0f},
      {"+5", 5, 5, 5, 5.0f, 5.0f},
      {"-7x", -7, -7, 0, -7.0f, -7.0f},
      {" \t\r\n\v\f12", 12, 12, 12, 12.0f, 12.0f},
      {"3.9", 3, 3, 3, 3.9f, 3.9f},
      {"1e3", 1, 1, 1, 1000.0f, 1000.0f},
      {"2147483647", INT32_MAX, INT32_MAX, 100, 2147483647.0f, 2147483647.0f},
      {"-2147483648", INT32_MIN, INT32_MIN, 0, -2147483648.0f, -2147483648.0f},
      {"2147483648", INT32_MAX, none, 100, 2147483648.0f, 2147483648.0f},
      {"-2147483649", INT32_MIN, none, 0, -2147483649.0f, -2147483649.0f},
      {"99999999999999999999999", INT32_MAX, none, 100, 1e23f, 1e23f},
      {"-99999999999999999999999", INT32_MIN, none, 0, -1e23f, -1e23f},
      {"1e39", 1, 1, 1, kInfinity, nothing},
      {"-1e39", -1, -1, 0, -kInfinity, nothing},
      {"1e-50", 1, 1, 1, 0.0f, 0.0f},
      {"inf", none, none, none, kInfinity, nothing},
      {"-Infinity", none, none, none, -kInfinity, nothing},
      {"nan", none, none, none, kNan, nothing},
      {"", none, none, none, nothing, nothing},
      {"   ", none, none, none, nothing, nothing},
      {"- 5", none, none, none, nothing, nothing},
      {"+", none, none, none, nothing, nothing},
      {"x1", none, none, none, nothing, nothing},
      {nullptr, none, none, none, nothing, nothing},
  };
  for (const Case& c : cases) {
    const char* label = c.text ? c.text : "(null)";
    EXPECT_EQ(Whole(c.text, RangeRule::Clamp), c.clamped) << label;
    EXPECT_EQ(Whole(c.text, RangeRule::Refuse), c.refused) << label;
    EXPECT_EQ(Whole(c.text, RangeRule::Clamp, 0, 100), c.bounded) << label;
    for (const auto& [rule, expected] : {std::pair{FiniteRule::Any, c.any}, std::pair{FiniteRule::Finite, c.finite}}) {
      const Float read = Decimal(c.text, rule);
      ASSERT_EQ(read.has_value(), expected.has_value()) << label;
      if (!read) continue;
      if (std::isnan(*expected))
        EXPECT_TRUE(std::isnan(*read)) << label;
      else
        EXPECT_FLOAT_EQ(*read, *expected) << label;
    }
  }
}

// The end points past the number, so readers of number lists go on from there.
TEST(NumberScanTest, EndFollowsTheNumberSoListsReadOnward) {
  const char* text = " 12 -3 4.5x";
  int32_t first = 0, second = 0;
  ASSERT_TRUE(ScanWholeNumber(text, first, &text));
  ASSERT_TRUE(ScanWholeNumber(text, second, &text));
  EXPECT_EQ(first, 12);
  EXPECT_EQ(second, -3);
  float third = 0;
  ASSERT_TRUE(ScanDecimalNumber(text, third, &text));
  EXPECT_FLOAT_EQ(third, 4.5f);
  EXPECT_STREQ(text, "x");
  EXPECT_FALSE(ScanWholeNumber(text, first, &text));
}

}  // namespace
