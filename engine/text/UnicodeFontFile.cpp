// Checking, reading and writing the Unicode font file.
#include "engine/text/UnicodeFontFile.h"

#include <cstring>

#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "engine/os/FileIO.h"

namespace {

// Checks, decodes and builds a font file held in memory as one block: a header, a table of offsets
// indexed by code point, then the glyph records. A reader runs ValidateUnicodeFontFile once over
// the whole block; ReadUnicodeGlyphRecord then follows offsets without any check of its own, so it
// relies on that pass. UnicodeFontWriter produces the same layout: Begin must succeed before
// AddGlyph, which appends a record and then enters its offset in the table. An offset of 0 means
// "no record" on both sides.
int32_t ReadInt32(const uint8_t* at) {
  return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// Sides beyond these fit no record and no line of text; they mark a damaged header.
constexpr int32_t kMaxCellSide = 1024;

}  // namespace

bool ValidateUnicodeFontFile(const uint8_t* data, size_t size, UnicodeFontInfo* info, const char** problem) {
  if (!data || size < kUnicodeFontTableOffset) {
    *problem = "shorter than its header";
    return false;
  }
  const int32_t maxWidth = ReadInt32(data + kUnicodeFontMaxWidthOffset);
  const int32_t maxHeight = ReadInt32(data + kUnicodeFontMaxHeightOffset);
  const int32_t glyphCount = ReadInt32(data + kUnicodeFontGlyphCountOffset);
  if (maxWidth < 0 || maxWidth > kMaxCellSide || maxHeight < 0 || maxHeight > kMaxCellSide) {
    *problem = "glyph size out of range";
    return false;
  }
  // Text is decoded to 16-bit units, so no code beyond 65535 can ever be asked for.
  if (glyphCount < 1 || glyphCount > kUnicodeFontCodePoints) {
    *problem = "glyph count out of range";
    return false;
  }
  // The table's length depends on the count: one glyph ends it at 84 + 4 = 88, the full 65536 at
  // 262228.
  const size_t tableEnd = kUnicodeFontTableOffset + 4 * size_t(glyphCount);
  if (tableEnd > size) {
    *problem = "offset table runs past the end";
    return false;
  }
  // Starts from the box of a code point without a record, half the maximum width; wider records
  // raise it below. With maxWidth 20 it starts at 10, and a record 14 wide makes it 14.
  int32_t cellWidth = maxWidth / 2;
  int32_t cellHeight = maxHeight;
  for (int32_t i = 0; i < glyphCount; ++i) {
    const int32_t offset = ReadInt32(data + kUnicodeFontTableOffset + 4 * size_t(i));
    if (offset == 0) continue;
    // The subtraction cannot wrap, because size is already known to be at least tableEnd. Passing
    // this makes the four header bytes readable.
    if (offset < 0 || size_t(offset) < tableEnd || size_t(offset) > size - kUnicodeGlyphHeaderSize) {
      *problem = "glyph offset outside the records";
      return false;
    }
    const uint8_t* record = data + offset;
    const size_t bitBytes = size_t(BitsToBytes(int32_t(record[0]) * int32_t(record[1])));
    // Compares with the bytes left instead of adding to the offset. In a file of 100 bytes, a
    // record at 90 leaves 6 for bits, so at most 48 pixels.
    if (bitBytes > size - size_t(offset) - kUnicodeGlyphHeaderSize) {
      *problem = "glyph record runs past the end";
      return false;
    }
    if (record[0] > cellWidth) cellWidth = record[0];
    if (record[1] > cellHeight) cellHeight = record[1];
  }
  // Filled only after every check has passed; a refused file leaves *info untouched.
  info->maxWidth = maxWidth;
  info->maxHeight = maxHeight;
  info->glyphCount = glyphCount;
  info->cellWidth = cellWidth;
  info->cellHeight = cellHeight;
  *problem = "";
  return true;
}

// The index must lie in 0 to glyphCount - 1. record->bits points into data, so it is valid only as
// long as that block is.
bool ReadUnicodeGlyphRecord(const uint8_t* data, int32_t index, UnicodeGlyphRecord* record) {
  const int32_t offset = ReadInt32(data + kUnicodeFontTableOffset + 4 * size_t(index));
  if (offset == 0) return false;
  const uint8_t* at = data + offset;
  record->width = at[0];
  record->height = at[1];
  record->advance = at[2];
  record->yOffset = at[3];
  record->bits = at + kUnicodeGlyphHeaderSize;
  return true;
}

void PackGlyphBits(const Bitmap& picture, uint8_t* bytes) {
  if (!picture.pixels) return;
  // Rows are not padded to whole bytes: in a picture 10 wide, pixel (1, 2) is i = 21, bit 5 of
  // byte 2.
  const size_t count = size_t(picture.width) * picture.height;
  for (size_t i = 0; i < count; ++i)
    if (picture.pixels[i] != 0) bytes[i / 8] = uint8_t(bytes[i / 8] | (1u << (i % 8)));
}

int32_t WriteBytesToFile(const void* data, size_t size, const char* fileName) {
  const int32_t result = WriteFileAtomic(fileName, data, size);
  if (result == S_OK) return 0;
  return result == E_FILE_OPEN ? -1 : -2;
}

bool UnicodeFontWriter::Begin(const char* faceName, int32_t pixelSize, int32_t maxWidth, int32_t maxHeight) {
  bytes.Free();
  bytes.SetGrowBy(0x100000);
  if (!bytes.SetSize(int32_t(kUnicodeFontRecordsOffset), false)) return false;
  // Zeroes the table so that each code point starts without a record, and keeps the face name's
  // last byte 0 as its terminator.
  std::memset(bytes.Data(), 0, kUnicodeFontRecordsOffset);
  PutInt32(0, kUnicodeFontFormat);
  if (faceName)
    std::strncpy(reinterpret_cast<char*>(bytes.Data()) + kUnicodeFontFaceNameOffset, faceName,
                 kUnicodeFontFaceNameSize - 1);
  PutInt32(kUnicodeFontPixelSizeOffset, pixelSize);
  PutInt32(kUnicodeFontMaxWidthOffset, maxWidth);
  PutInt32(kUnicodeFontMaxHeightOffset, maxHeight);
  PutInt32(kUnicodeFontGlyphCountOffset, kUnicodeFontCodePoints);
  return true;
}

bool UnicodeFontWriter::AddGlyph(int32_t codePoint, int32_t width, int32_t height, int32_t advance, int32_t yOffset,
                                 const uint8_t* bits) {
  if (bytes.Count() < int32_t(kUnicodeFontRecordsOffset) || codePoint < 0 || codePoint >= kUnicodeFontCodePoints)
    return false;
  if (width < 0 || width > 255 || height < 0 || height > 255 || advance < 0 || advance > 255 || yOffset < 0 ||
      yOffset > 255)
    return false;
  // Taken before appending, so it is where this record will begin; the first one lands at 262228.
  const int32_t offset = bytes.Count();
  const uint8_t head[4] = {uint8_t(width), uint8_t(height), uint8_t(advance), uint8_t(yOffset)};
  if (!Append(head, 4) || !Append(bits, BitsToBytes(width * height))) return false;
  // Entered last, so a failed append never leaves the table pointing at a partial record. Adding a
  // code point again redirects its entry to the newer record.
  PutInt32(kUnicodeFontTableOffset + 4 * size_t(codePoint), offset);
  return true;
}

bool UnicodeFontWriter::Append(const uint8_t* data, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (!bytes.Add(data[i])) return false;
  return true;
}

// Overwrites four bytes that must already exist. The address is worked out on each call, since
// growth may move the array.
void UnicodeFontWriter::PutInt32(size_t offset, int32_t value) {
  uint8_t* at = bytes.Data() + offset;
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(uint32_t(value) >> (8 * i));
}
