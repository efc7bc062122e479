// How a font walks the characters of a UTF-8 text: UTF-16 units for a Unicode font, code-page codes for a strip font.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Utf8.h"
#include "engine/text/StripCodePage.h"

namespace font_codes {

// Calls visit(code) for each code of the text. A Unicode font sees UTF-16 units and refuses (false) a
// text with any byte that is not part of a well-formed sequence; a strip font sees Windows-1252 codes
// and skips characters the code page lacks.
template <typename Visit>
bool ForEachCode(bool unicode, const uint8_t* text, size_t length, Visit&& visit) {
  const uint8_t* at = text;
  const uint8_t* end = text + length;
  while (at < end) {
    if (!unicode) {
      const uint16_t code = NextStripCode(&at, end);
      if (code != kNoStripCode) visit(code);
      continue;
    }
    if (*at < 0x80) {
      visit(uint16_t(*at++));
      continue;
    }
    bool wellFormed = false;
    uint32_t value = NextUtf8Character(&at, end, &wellFormed);
    if (!wellFormed) return false;
    if (value > 0xFFFF) {
      value -= 0x10000;
      visit(uint16_t(0xD800 + (value >> 10)));
      visit(uint16_t(0xDC00 + (value & 0x3FF)));
    } else {
      visit(uint16_t(value));
    }
  }
  return true;
}

}  // namespace font_codes
