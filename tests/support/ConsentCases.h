// The values of "SendReports" and the consent each gives: one table, read alike by the game and by Tellwick.
#pragma once

#include <cstdint>

namespace testsupport {

struct ConsentCase {
  const char* text;
  int32_t consent;
};

// Only the one character "1" agrees; what merely reads as 1 to a number scanner does not.
inline constexpr ConsentCase kConsentCases[] = {
    {"1", 1},   {"0", 0},    {" 1", 0}, {"1 ", 0}, {"+1", 0},  {"01", 0}, {"1.0", 0},
    {"1e0", 0}, {"1abc", 0}, {"2", 0},  {"-1", 0}, {"yes", 0}, {"", 0},   {"11", 0},
};

}  // namespace testsupport
