// The Unicode font file: its layout, the check of a whole file before use, and the pieces its writers share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Array.h"

class Bitmap;

// Byte layout of the file; every number is little-endian and every offset counts from the file's start.
constexpr size_t kUnicodeFontFaceNameOffset = 4;
constexpr size_t kUnicodeFontFaceNameSize = 32;
constexpr size_t kUnicodeFontPixelSizeOffset = 36;
constexpr size_t kUnicodeFontMaxWidthOffset = 40;
constexpr size_t kUnicodeFontMaxHeightOffset = 44;
constexpr size_t kUnicodeFontGlyphCountOffset = 48;
constexpr size_t kUnicodeFontTableOffset = 84;
constexpr int32_t kUnicodeFontFormat = 1;
constexpr int32_t kUnicodeFontCodePoints = 65536;
constexpr size_t kUnicodeFontRecordsOffset = kUnicodeFontTableOffset + 4 * size_t(kUnicodeFontCodePoints);
static_assert(kUnicodeFontRecordsOffset == 262228, "glyph records follow the header and the full offset table");
constexpr size_t kUnicodeGlyphHeaderSize = 4;

// What a reader needs from a checked file.
struct UnicodeFontInfo {
  int32_t maxWidth = 0;
  int32_t maxHeight = 0;
  int32_t glyphCount = 0;
  // The largest picture any code point decodes to (a record, or the box of a code point without one).
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
};

// One glyph record as stored: the bits follow the four header bytes.
struct UnicodeGlyphRecord {
  uint8_t width = 0;
  uint8_t height = 0;
  uint8_t advance = 0;
  uint8_t yOffset = 0;
  const uint8_t* bits = nullptr;
};

// Checks the whole file: header values, a glyph count whose table fits, and every record with all
// its bits inside the file. On failure the reason goes to *problem (a constant text) and false returns.
bool ValidateUnicodeFontFile(const uint8_t* data, size_t size, UnicodeFontInfo* info, const char** problem);

// The record of code point `index` of a checked file; false when the code point has none.
bool ReadUnicodeGlyphRecord(const uint8_t* data, int32_t index, UnicodeGlyphRecord* record);

// Bytes that n one-bit pixels take: (n + 7) / 8 for n >= 0, else 0.
constexpr int32_t BitsToBytes(int32_t n) { return n >= 0 ? (n + 7) / 8 : 0; }

// Sets bit i (least significant first) of output byte i / 8 for every pixel i, in row order, that is
// not 0; the caller zeroes the BitsToBytes(width x height) output bytes first.
void PackGlyphBits(const Bitmap& picture, uint8_t* bytes);

// Writes the bytes as the whole new file: 0, -1 when the file cannot be created, -2 when writing fails.
int32_t WriteBytesToFile(const void* data, size_t size, const char* fileName);

// Builds a Unicode font file in memory: the header, the offset table, then one record per glyph added.
class UnicodeFontWriter {
 public:
  // Starts the file: format 1, the face name (cut to 31 characters), the sizes and 65536 code points.
  bool Begin(const char* faceName, int32_t pixelSize, int32_t maxWidth, int32_t maxHeight);
  // Appends the record of a code point; bits hold BitsToBytes(width x height) packed bytes.
  bool AddGlyph(int32_t codePoint, int32_t width, int32_t height, int32_t advance, int32_t yOffset,
                const uint8_t* bits);
  const uint8_t* Data() const { return bytes.Data(); }
  size_t Size() const { return size_t(bytes.Count()); }

 private:
  bool Append(const uint8_t* data, int32_t count);
  void PutInt32(size_t offset, int32_t value);

  Array<uint8_t> bytes;
};
