// The picture stream file's layout: the constants its writer (tools/streamfile) and its reader (the game) share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace streamlayout {

// The header: seven 32-bit words (version, bytes per pixel, bytes per integer, bytes per character, bytes per
// picture record, total pixel bytes, picture count).
inline constexpr uint32_t kStreamVersion = 1;
inline constexpr uint32_t kBytesPerPixel = 4;
inline constexpr uint32_t kIntegerBytes = 4;
inline constexpr uint32_t kCharacterBytes = 1;
inline constexpr uint32_t kHeaderBytes = 28;
// One picture's record after its name: size, clip and the rest, field by field.
inline constexpr uint32_t kRecordBytes = 24;
// Longest stored name, its terminating zero byte included.
inline constexpr uint32_t kMaxNameBytes = 1024;
// Pixels start at file offsets that are multiples of this, so the mapped pixels can be used in place.
inline constexpr uint32_t kPixelAlignment = 16;
// The smallest entry (a name length, a one-character name with its zero, a record) and the smallest pixel block
// (its byte count and padding words), for checking a picture count against the file's size.
inline constexpr size_t kMinimumEntryBytes = 4 + 2 + kRecordBytes;
inline constexpr size_t kMinimumBlockBytes = 8;

}  // namespace streamlayout
