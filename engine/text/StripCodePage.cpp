// The Windows-1252 code page of the strip fonts.
#include "engine/text/StripCodePage.h"

#include "engine/core/Utf8.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Code points of the strip codes 0x80 to 0x9F; 0 marks the five the code page leaves empty.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

uint16_t CodePointToStripCode(uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return uint16_t(codePoint);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] != 0 && kCp1252High[i] == codePoint) return uint16_t(0x80 + i);
  return kNoStripCode;
}

uint32_t StripCodeToCodePoint(uint8_t code) {
  if (code < 0x80 || code >= 0xA0) return code;
  const uint16_t mapped = kCp1252High[code - 0x80];
  return mapped != 0 ? mapped : kReplacement;
}

uint16_t NextStripCode(const uint8_t** cursor, const uint8_t* end) {
  // ASCII is by far the common case and maps to itself.
  if (**cursor < 0x80) return *(*cursor)++;
  bool wellFormed = false;
  const uint32_t value = NextUtf8Character(cursor, end, &wellFormed);
  return wellFormed ? CodePointToStripCode(value) : uint16_t(value);
}
