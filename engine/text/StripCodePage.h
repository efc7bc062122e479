// The strip fonts' 8-bit code page (Windows-1252) and reading UTF-8 text as its codes.
#pragma once

#include <cstdint>

// The code a strip font (Windows-1252 code page) uses for a code point; kNoStripCode when it has none.
constexpr uint16_t kNoStripCode = 0xFFFF;
uint16_t CodePointToStripCode(uint32_t codePoint);
// The code point a strip code (0-255) stands for; 0xFFFD for the five codes the code page leaves empty.
uint32_t StripCodeToCodePoint(uint8_t code);

// Reads one character of UTF-8 text for a strip font: a well-formed sequence gives its strip code
// (kNoStripCode when the code page lacks it); a byte that starts no well-formed sequence is taken as
// a strip code itself, so older 8-bit text still draws.
uint16_t NextStripCode(const uint8_t** cursor, const uint8_t* end);
