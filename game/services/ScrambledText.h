// Texts the program keeps scrambled: five characters of '!' to 'u' for each four bytes of the plain text.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

// One group of five scrambled characters as its 32-bit value (wrapping arithmetic).
uint32_t UnscrambleGroup(const char* five);
// The plain text: four bytes per group, least significant first, padding 0 bytes included; a last group
// shorter than five characters is read as far as it goes.
String UnscrambleText(const String& scrambled);
// The scrambled form of count bytes (padded with 0 bytes to a multiple of four), for making the constants.
String ScrambleText(const char* plain, int32_t count);

// A text constant kept scrambled until its first use.
class ScrambledText {
 public:
  // The integer is unused (callers pass 1).
  ScrambledText(int32_t unused, const char* scrambledText);

  // The plain text, unscrambled on the first call; it ends at its first 0 byte.
  const char* Get();

 private:
  String plain;
  String scrambled;
};
