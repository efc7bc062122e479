// The number scanner: strtoll and strtof with the range and finiteness rules applied in one place.
#include "engine/core/NumberScan.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

bool ScanWholeNumber(const char* text, int32_t& value, const char** end, RangeRule rule, int32_t low, int32_t high) {
  if (!text) return false;
  char* stop = nullptr;
  errno = 0;
  // strtoll holds a number beyond 64 bits at its own ends and says so in errno; either way it lies outside
  // any 32-bit range, so the rule alone decides.
  const long long number = std::strtoll(text, &stop, 10);
  if (stop == text) return false;
  const bool outside = errno == ERANGE || number < low || number > high;
  if (outside && rule == RangeRule::Refuse) return false;
  value = number < low ? low : number > high ? high : static_cast<int32_t>(number);
  if (end) *end = stop;
  return true;
}

bool ScanDecimalNumber(const char* text, float& value, const char** end, FiniteRule rule) {
  if (!text) return false;
  char* stop = nullptr;
  const float number = std::strtof(text, &stop);
  if (stop == text) return false;
  if (rule == FiniteRule::Finite && !std::isfinite(number)) return false;
  value = number;
  if (end) *end = stop;
  return true;
}
