// Scrambling in base 85: each group of five characters is a 32-bit number written with the digits '!' to 'u'.
#include "game/services/ScrambledText.h"

#include <cstring>

namespace {

constexpr uint32_t kRadix = 85;
constexpr uint32_t kDigitOffset = 33;  // '!'

}  // namespace

uint32_t UnscrambleGroup(const char* five) {
  uint32_t value = 0;
  for (int32_t i = 0; i < 5; ++i) {
    value = value * kRadix + static_cast<uint8_t>(five[i]) - kDigitOffset;
  }
  return value;
}

String UnscrambleText(const String& scrambled) {
  String plain;
  for (int32_t offset = 0; offset < scrambled.length; offset += 5) {
    // A short last group counts its missing characters as the digit 0, so nothing past the text is read.
    char group[5] = {'!', '!', '!', '!', '!'};
    const int32_t count = scrambled.length - offset < 5 ? scrambled.length - offset : 5;
    std::memcpy(group, scrambled.Text() + offset, static_cast<size_t>(count));
    const uint32_t value = UnscrambleGroup(group);
    for (int32_t byte = 0; byte < 4; ++byte) plain += static_cast<char>((value >> (8 * byte)) & 0xFF);
  }
  return plain;
}

String ScrambleText(const char* plain, int32_t count) {
  String scrambled;
  if (!plain) return scrambled;
  for (int32_t offset = 0; offset < count; offset += 4) {
    uint32_t value = 0;
    for (int32_t byte = 0; byte < 4 && offset + byte < count; ++byte) {
      value |= static_cast<uint32_t>(static_cast<uint8_t>(plain[offset + byte])) << (8 * byte);
    }
    char group[5];
    for (int32_t i = 4; i >= 0; --i) {
      group[i] = static_cast<char>(value % kRadix + kDigitOffset);
      value /= kRadix;
    }
    scrambled += String(group, 5);
  }
  return scrambled;
}

ScrambledText::ScrambledText(int32_t, const char* scrambledText) : scrambled(scrambledText) {}

const char* ScrambledText::Get() {
  if (plain.IsEmpty()) plain = UnscrambleText(scrambled);
  return plain.Text() ? plain.Text() : "";
}
