// The one UTF-8 decoder: UTF-16 and UTF-32 conversion, well-formedness checks and character-by-character reads.
#pragma once

#include <cstdint>

// Results of Utf8ToUtf16 and Utf8ToUtf32.
enum Utf8Result : int32_t {
  Utf8Ok = 0,               // all input consumed
  Utf8SourceExhausted = 1,  // the last sequence runs past the end of the input
  Utf8TargetExhausted = 2,  // no room in the output
  Utf8SourceIllegal = 3,    // a sequence that is not well formed
};

// Decoding modes: strict refuses values that cannot be encoded, lenient writes U+FFFD for them.
enum Utf8Mode : int32_t {
  Utf8Strict = 0,
  Utf8Lenient = 1,
};

// Converts [*source, sourceEnd) into [*target, targetEnd). Both cursors are left just after what
// was converted; on results 2 and 3 the source cursor stands at the sequence that was not written.
int32_t Utf8ToUtf16(const uint8_t** source, const uint8_t* sourceEnd, uint16_t** target, uint16_t* targetEnd,
                    int32_t mode);
int32_t Utf8ToUtf32(const uint8_t** source, const uint8_t* sourceEnd, uint32_t** target, uint32_t* targetEnd,
                    int32_t mode);

// True when the bytes are one well-formed sequence of 1 to 4 bytes.
bool IsLegalUtf8(const uint8_t* bytes, int length);
// True when the whole range is a series of well-formed sequences.
bool IsLegalUtf8Text(const uint8_t* start, const uint8_t* end);

// Number of trailing bytes that the lead byte announces (0 to 5).
int Utf8TrailingBytes(uint8_t lead);

// Reads one character at *cursor (before end) and moves the cursor past it. A well-formed sequence
// gives its code point and sets *wellFormed; any other byte is consumed alone, given as its own value
// and clears *wellFormed.
uint32_t NextUtf8Character(const uint8_t** cursor, const uint8_t* end, bool* wellFormed);
