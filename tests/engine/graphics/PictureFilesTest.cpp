// The picture readers and writers on small pictures built here, including every truncation of them.
#include "engine/graphics/PictureFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "tests/engine/files/FileTestSupport.h"

using filetest::Bytes;
using filetest::Put16;
using filetest::Put32;

namespace {

using Reader = int32_t (*)(const uint8_t*, size_t, uint32_t**, int32_t*, int32_t*);

// A decoded picture, or the reader's failure.
struct Decoded {
  // Decode fills both sides straight from the reader's out parameters, while pixels stays empty
  // after a failure.
  int32_t result = E_FAIL;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// Runs one reader over the first size bytes of the file, where size may be less than the file
// holds. After S_OK the pixels are copied into the result and the reader's block is handed back
// through FreePixels, so callers have nothing to release.
Decoded Decode(Reader reader, const Bytes& file, size_t size) {
  Decoded decoded;
  // Starts as a non-null dummy so that the check in the failure branch proves the reader stored
  // null itself; starting from null, that check would pass even if the reader never touched the
  // pointer.
  uint32_t* pixels = reinterpret_cast<uint32_t*>(1);
  decoded.result = reader(file.data(), size, &pixels, &decoded.width, &decoded.height);
  if (decoded.result == S_OK) {
    decoded.pixels.assign(pixels, pixels + static_cast<size_t>(decoded.width) * static_cast<size_t>(decoded.height));
    FreePixels(pixels);
  } else {
    EXPECT_EQ(pixels, nullptr);
  }
  return decoded;
}

// Shorthand for tests that give the reader the whole file.
Decoded Decode(Reader reader, const Bytes& file) { return Decode(reader, file, file.size()); }

// The first `size` bytes in a block of their own (never null), so AddressSanitizer sees any read past them.
Bytes ExactCopy(const Bytes& file, size_t size) {
  // size must not exceed file.size(), as the end iterator would otherwise lie past the source.
  Bytes copy(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
  copy.shrink_to_fit();
  // An empty vector may return null from data(). Reserving one byte gives it a real block while
  // its size stays 0, so the cut at 0 tests an empty file and not a null pointer.
  if (copy.empty()) copy.reserve(1);
  return copy;
}

// Every shorter copy of a picture that needs all its bytes must fail cleanly (ASan checks the reads).
void ExpectEveryTruncationFails(Reader reader, const Bytes& file) {
  // Runs from 0 to one byte short of the full file. The full file is left to the caller, and it
  // must not end in bytes the reader can do without, such as the padding of the last row, or a cut
  // there could still load.
  for (size_t size = 0; size < file.size(); ++size) {
    EXPECT_EQ(Decode(reader, ExactCopy(file, size), size).result, E_FAIL) << "cut at " << size;
  }
}

// Headers of a BMP with a 40-byte info header; the caller appends palette and pixel data. Unless given,
// the pixel data offset is that of pixels right after a full palette.
Bytes BmpHeaders(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0, uint32_t dataOffset = 0) {
  // 54 is the 14-byte file header plus the 40-byte info header. A full palette has 2^bits entries
  // of four bytes: at 8 bits that is 4 << 8 = 1024, so pixels start at 1078; at 1 bit it is 8, so
  // they start at 62. Above 8 bits there is no palette.
  if (dataOffset == 0) dataOffset = 54 + (bits <= 8 ? 4u << bits : 0u);
  Bytes file = {'B', 'M'};
  // The stored file size and the reserved field stay 0. These pictures still load, so the reader
  // may not insist on a correct size here.
  Put32(file, 0);
  Put32(file, 0);
  Put32(file, dataOffset);
  Put32(file, 40);
  Put32(file, static_cast<uint32_t>(width));
  // The cast keeps the bit pattern of a negative height, so -2 is stored as 0xFFFFFFFE and the
  // reader sees the sign again.
  Put32(file, static_cast<uint32_t>(height));
  Put16(file, 1);
  Put16(file, bits);
  Put32(file, compression);
  // Image size, two resolutions, colours used and important colours. Zero colours used stands for
  // the full palette of the bit depth.
  for (int i = 0; i < 5; ++i) Put32(file, 0);
  return file;
}

void AppendPalette(Bytes& file, size_t entries) {
  // Entry i is 0x00iiiiii in blue, green, red order (distinct per channel to catch swaps).
  for (size_t i = 0; i < entries; ++i) {
    // Stored as blue i, green i + 1, red i + 2. The bytes wrap from entry 254 on, where Entry()
    // does not, so expectations should use entries up to 253.
    file.insert(file.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 2), 0});
  }
}

// The colour that palette entry i should decode to, matching AppendPalette: Entry(2) has red 4,
// green 3 and blue 2.
constexpr uint32_t Entry(uint32_t i) { return PackRgb(i + 2, i + 1, i); }

Bytes Bmp24(int32_t height) {
  // 2 x 2 pixels; stored rows: first red, green; second blue, white. Each row 6 bytes + 2 padding.
  Bytes file = BmpHeaders(2, height, 24);
  // Samples are stored blue first, so 0, 0, 0xFF is red. Four different colours make a flipped row
  // order, mirrored columns and swapped channels all visible.
  file.insert(file.end(), {0, 0, 0xFF, 0, 0xFF, 0, 0, 0});
  file.insert(file.end(), {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0});
  return file;
}

TEST(PictureFilesTest, BmpRowOrderFollowsTheSignOfTheHeight) {
  Decoded bottomUp = Decode(LoadBmp, Bmp24(2));
  ASSERT_EQ(bottomUp.result, S_OK);
  EXPECT_EQ(bottomUp.width, 2);
  EXPECT_EQ(bottomUp.height, 2);
  // With a positive height the row stored second is the top one, so blue and white come first. The
  // negative height below keeps the stored order, and the reader still reports a height of 2.
  EXPECT_EQ(bottomUp.pixels, (std::vector<uint32_t>{0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00}));
  Decoded topDown = Decode(LoadBmp, Bmp24(-2));
  ASSERT_EQ(topDown.result, S_OK);
  EXPECT_EQ(topDown.height, 2);
  EXPECT_EQ(topDown.pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
}

TEST(PictureFilesTest, BmpDecodesEveryBitDepth) {
  struct Case {
    const char* what;
    // A function, so each file is only built when the loop reaches its case.
    std::function<Bytes()> make;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"1 bit, width 9: two data bytes and two padding bytes, leftmost pixel in bit 7",
       [] {
         Bytes f = BmpHeaders(9, 1, 1);
         AppendPalette(f, 2);
         // 0b10100000 gives the pixels 1, 0, 1 and five zeros; the ninth pixel is the top bit of
         // the second byte, whose other seven bits lie past the width.
         f.insert(f.end(), {0b10100000, 0b10000000, 0xEE, 0xEE});
         return f;
       },
       {Entry(1), Entry(0), Entry(1), Entry(0), Entry(0), Entry(0), Entry(0), Entry(0), Entry(1)}},
      {"4 bits, high nibble first",
       [] {
         Bytes f = BmpHeaders(3, 1, 4);
         AppendPalette(f, 16);
         // The nibbles 2, F and 7 are the three pixels. The low nibble of 0x70 is past the width
         // and must not become a fourth.
         f.insert(f.end(), {0x2F, 0x70, 0, 0});
         return f;
       },
       {Entry(2), Entry(15), Entry(7)}},
      {"8 bits",
       [] {
         Bytes f = BmpHeaders(2, 1, 8);
         AppendPalette(f, 256);
         // An index above 127 would go wrong if the byte were read as signed.
         f.insert(f.end(), {200, 3, 0, 0});
         return f;
       },
       {Entry(200), Entry(3)}},
      {"16 bits 5-5-5, top bit ignored",
       [] {
         Bytes f = BmpHeaders(2, 1, 16);
         // The words are low byte first: 0x7FFF has 31 in each channel, and 31 << 3 = 0xF8, so the
         // low three bits stay zero instead of being stretched to 0xFF. 0x8000 sets only the
         // ignored bit and is black.
         f.insert(f.end(), {0xFF, 0x7F, 0x00, 0x80});
         return f;
       },
       {0x00F8F8F8, 0}},
      {"32 bits, fourth byte dropped",
       [] {
         Bytes f = BmpHeaders(1, 1, 32);
         f.insert(f.end(), {0x10, 0x20, 0x30, 0x40});
         return f;
       },
       {0x00302010}},
  };
  for (const Case& c : cases) {
    Decoded decoded = Decode(LoadBmp, c.make());
    ASSERT_EQ(decoded.result, S_OK) << c.what;
    EXPECT_EQ(decoded.pixels, c.expected) << c.what;
  }
}

// A BMP as picture tools write them: an info header of headerSize bytes (40, 108 or 124) whose colour
// masks sit right after its first 40 bytes, a palette of coloursUsed entries, then filler bytes up to
// the stored pixel data offset.
struct BmpLayout {
  // The tables below fill this struct by position, so a field added or moved here changes the
  // meaning of every row in them.
  uint32_t headerSize = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 24;
  // 0 is plain pixel data, 3 means that the colour masks decide where the channels lie.
  uint32_t compression = 0;
  std::vector<uint32_t> masks;  // red, green, blue (and alpha)
  // Used twice by BuildBmp: stored in the header and taken as the number of palette entries to
  // append.
  uint32_t coloursUsed = 0;
  uint32_t dataOffset = 0;  // 0: right after the headers, masks and palette
  Bytes pixels;
};

// Appends the parts in file order. The pixel offset depends on how long the masks and palette turn
// out, so it is written as 0 first and patched at the end.
Bytes BuildBmp(const BmpLayout& layout) {
  Bytes file = {'B', 'M'};
  Put32(file, 0);
  Put32(file, 0);
  Put32(file, 0);  // pixel data offset, set below
  Put32(file, layout.headerSize);
  Put32(file, static_cast<uint32_t>(layout.width));
  Put32(file, static_cast<uint32_t>(layout.height));
  Put16(file, 1);
  Put16(file, layout.bits);
  Put32(file, layout.compression);
  // The fourth of these five fields is the number of colours used.
  for (int i = 0; i < 5; ++i) Put32(file, i == 3 ? layout.coloursUsed : 0);
  // The masks start at byte 54. Behind a 40-byte header they come on top of it, so three of them
  // move the pixels to 66; in a longer header they are part of its size, and the loop below only
  // adds what is left of it.
  for (uint32_t mask : layout.masks) Put32(file, mask);
  while (file.size() < 14 + layout.headerSize) file.push_back(0);
  AppendPalette(file, layout.coloursUsed);
  // An offset larger than what has been written leaves a gap: 14 + 124 + 10 gives ten filler
  // bytes, which a reader that ignored the stored offset would take for pixels.
  const uint32_t offset = layout.dataOffset != 0 ? layout.dataOffset : static_cast<uint32_t>(file.size());
  while (file.size() < offset) file.push_back(0xEE);
  // Bytes 10 to 13 of the file header hold the offset, low byte first.
  for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
  file.insert(file.end(), layout.pixels.begin(), layout.pixels.end());
  return file;
}

// A channel narrower than eight bits is shifted up and a wider one loses its low bits. In 5-6-5,
// 0xFFFF becomes 31 << 3 = 0xF8 for red and blue and 63 << 2 = 0xFC for green; with ten-bit masks,
// 1023 >> 2 = 0xFF.
TEST(PictureFilesTest, BmpHonoursLaterHeadersMasksAndThePixelOffset) {
  struct Case {
    const char* what;
    BmpLayout layout;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"40-byte header, 16-bit 5-6-5 masks",
       {40, 3, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, 0, 0, {0xFF, 0xFF, 0xE0, 0x07, 0x1F, 0x00}},
       {0xF8FCF8, 0x00FC00, 0x0000F8}},
      {"108-byte header, 16-bit 5-5-5 masks",
       {108, 2, 1, 16, 3, {0x7C00, 0x03E0, 0x001F, 0}, 0, 0, {0x00, 0x7C, 0x1F, 0x00}},
       {0xF80000, 0x0000F8}},
      {"124-byte header, 32 bits with masks in red-green-blue-alpha byte order",
       {124, 1, 1, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}, 0, 0, {0x10, 0x20, 0x30, 0x40}},
       {0x102030}},
      {"124-byte header, 32 bits with ten-bit masks",
       {124,
        2,
        1,
        32,
        3,
        {0x3FF00000, 0x000FFC00, 0x000003FF, 0},
        0,
        0,
        {0xFF, 0x03, 0xF0, 0x3F, 0x00, 0xFC, 0x0F, 0x00}},
       {0xFF00FF, 0x00FF00}},
      {"124-byte header, no compression: the header's masks are not used",
       {124, 1, 1, 16, 0, {0xF800, 0x07E0, 0x001F, 0}, 0, 0, {0xFF, 0x7F}},
       {0xF8F8F8}},
      {"124-byte header, 24 bits after a gap", {124, 1, 1, 24, 0, {}, 0, 14 + 124 + 10, {1, 2, 3}}, {0x030201}},
      {"8 bits with a short palette of two colours",
       {40, 3, 1, 8, 0, {}, 2, 0, {1, 0, 1}},
       {Entry(1), Entry(0), Entry(1)}},
      {"4 bits, 108-byte header, short palette", {108, 2, 1, 4, 0, {}, 3, 0, {0x21}}, {Entry(2), Entry(1)}},
  };
  for (const Case& c : cases) {
    const Bytes file = BuildBmp(c.layout);
    Decoded decoded = Decode(LoadBmp, file);
    ASSERT_EQ(decoded.result, S_OK) << c.what;
    EXPECT_EQ(decoded.pixels, c.expected) << c.what;
    // One row without its padding: every byte of the file is needed.
    ExpectEveryTruncationFails(LoadBmp, file);
  }
}

// An 8-bit picture with compression 1 and a full palette, whose commands start at 54 + 1024 =
// 1078. The caller supplies the end-of-bitmap command, so a test can also leave it out.
Bytes Rle8(int32_t width, int32_t height, const Bytes& commands) {
  Bytes file = BmpHeaders(width, height, 8, 1, 54 + 1024);
  AppendPalette(file, 256);
  file.insert(file.end(), commands.begin(), commands.end());
  return file;
}

TEST(PictureFilesTest, BmpRle8Commands) {
  // Pixels that no command writes get palette entry 0, so b marks the untouched ones.
  const uint32_t b = Entry(0);
  struct Case {
    const char* what;
    int32_t height;
    // Commands are byte pairs. A count above 0 repeats the index after it; 0, 0 ends the line; 0,
    // 1 ends the bitmap; 0, 2 moves by the next two bytes; 0, n from 3 up copies n indices, padded
    // to an even count. In the delta case the position is 1 after the first pixel, and 1 + 4 = 5
    // is column 1 of the second row in a picture four wide.
    Bytes commands;
    std::vector<uint32_t> expected;  // rows top first
  } cases[] = {
      {"end of bitmap only fills with entry 0", 2, {0, 1}, {b, b, b, b, b, b, b, b}},
      {"a run longer than the row is cut at its end",
       2,
       {10, 5, 0, 0, 1, 6, 0, 1},
       {Entry(6), b, b, b, Entry(5), Entry(5), Entry(5), Entry(5)}},
      {"absolute run with its pad byte, then end of line",
       2,
       {0, 3, 7, 8, 9, 0xAA, 0, 0, 2, 4, 0, 1},
       {Entry(4), Entry(4), b, b, Entry(7), Entry(8), Entry(9), b}},
      {"absolute run past the row end is read but not written",
       1,
       {1, 3, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1},
       {Entry(3), Entry(1), Entry(2), Entry(3)}},
      {"delta walks over the row end into the row above",
       2,
       {1, 9, 0, 2, 4, 0, 1, 4, 0, 1},
       {b, Entry(4), b, b, Entry(9), b, b, b}},
      {"negative height is still decoded bottom-up",
       -2,
       {4, 1, 0, 0, 4, 2, 0, 1},
       {Entry(2), Entry(2), Entry(2), Entry(2), Entry(1), Entry(1), Entry(1), Entry(1)}},
  };
  for (const Case& c : cases) {
    // Each case is four pixels wide, so the expected lists read in groups of four.
    Bytes file = Rle8(4, c.height, c.commands);
    Decoded decoded = Decode(LoadBmp, file);
    ASSERT_EQ(decoded.result, S_OK) << c.what;
    EXPECT_EQ(decoded.pixels, c.expected) << c.what;
    ExpectEveryTruncationFails(LoadBmp, file);
  }
}

TEST(PictureFilesTest, BmpRle8ThatCodesAlmostNothingOfALargePictureIsRefused) {
  Bytes endOfLines, deltas;
  for (int i = 0; i < 200; ++i) endOfLines.insert(endOfLines.end(), {0, 0});
  for (int i = 0; i < 10; ++i) deltas.insert(deltas.end(), {0, 2, 255, 255});
  // Both lists get a proper end of bitmap, so a missing end cannot be the reason for the refusal.
  for (Bytes* commands : {&endOfLines, &deltas}) commands->insert(commands->end(), {0, 1});
  const struct {
    const char* what;
    Bytes commands;
  } bombs[] = {{"only an end of bitmap", {0, 1}}, {"only ends of lines", endOfLines}, {"only deltas", deltas}};
  // 4096 x 4096 pixels would need 64 MB for a few hundred command bytes. The 4 x 2 picture holding
  // only an end of bitmap loads in the test above, so the refusal must depend on the size claimed
  // and not on the commands alone.
  for (const auto& bomb : bombs)
    EXPECT_EQ(Decode(LoadBmp, Rle8(4096, 4096, bomb.commands)).result, E_FAIL) << bomb.what;

  // A large picture whose every pixel is coded still loads.
  Bytes runs;
  // A run's count is one byte, so a row of 300 takes two runs, 255 + 45. The whole picture of
  // 90000 pixels is coded in 1802 bytes, which shows that strong compression by itself is no
  // reason to refuse.
  for (int row = 0; row < 300; ++row) runs.insert(runs.end(), {255, 7, 45, 7, 0, 0});
  runs.insert(runs.end(), {0, 1});
  Decoded coded = Decode(LoadBmp, Rle8(300, 300, runs));
  ASSERT_EQ(coded.result, S_OK);
  EXPECT_EQ(coded.pixels, std::vector<uint32_t>(300 * 300, Entry(7)));
}

TEST(PictureFilesTest, BmpRefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"wrong magic",
       [] {
         Bytes f = Bmp24(2);
         f[0] = 'X';
         return f;
       }()},
      {"RLE with 4 bits", BmpHeaders(2, 2, 4, 1)},
      {"compression 2", BmpHeaders(2, 2, 8, 2)},
      {"bit fields", BmpHeaders(2, 2, 32, 3)},
      {"2 bits per pixel",
       [] {
         Bytes f = BmpHeaders(2, 1, 2);
         // Here and in the cases below the file is stretched with zeros to 200 bytes, so that a
         // short file is not what makes the reader fail.
         f.resize(200);
         return f;
       }()},
      {"negative width",
       [] {
         Bytes f = BmpHeaders(-2, 1, 24);
         f.resize(200);
         return f;
       }()},
      {"zero height",
       [] {
         Bytes f = BmpHeaders(2, 0, 24);
         f.resize(200);
         return f;
       }()},
      {"most negative height",
       [] {
         // INT32_MIN has no positive counterpart in 32 bits, so a reader that simply negates a
         // top-down height would overflow.
         Bytes f = BmpHeaders(1, INT32_MIN, 24);
         f.resize(200);
         return f;
       }()},
      {"sides past 16 bits",
       [] {
         // 70000 is above 65535. The file is otherwise complete, with palette and end of bitmap.
         Bytes f = BmpHeaders(70000, 1, 8, 1, 54 + 1024);
         AppendPalette(f, 256);
         f.insert(f.end(), {0, 1});
         return f;
       }()},
      {"width x height wraps 32 bits",
       [] {
         // 65536 x 65536 is 2^32, which is 0 in 32 bits: a size check done in that width would
         // find that the picture fits into any file.
         Bytes f = BmpHeaders(65536, 65536, 24);
         f.resize(200);
         return f;
       }()},
      {"RLE data offset past the end",
       [] {
         Bytes f = Rle8(4, 2, {0, 1});
         // The offset becomes 0xFFFF = 65535 in a file of 1080 bytes.
         f[10] = 0xFF;
         f[11] = 0xFF;
         return f;
       }()},
      {"pixel data offset past the end",
       [] {
         Bytes f = Bmp24(2);
         // Raises the offset from 54 to 256 + 54 = 310, while the file has 70 bytes.
         f[11] = 1;
         return f;
       }()},
      {"pixel data offset inside the headers",
       [] {
         Bytes f = Bmp24(2);
         f.resize(200);
         // Byte 30 lies within the info header, which spans bytes 14 to 53. Enough bytes follow
         // it, so only the position is wrong.
         f[10] = 30;
         return f;
       }()},
      {"info header of an older layout", BuildBmp({12, 1, 1, 24, 0, {}, 0, 0, {1, 2, 3, 0}})},
      {"info header longer than the file",
       [] {
         Bytes f = BuildBmp({124, 1, 1, 24, 0, {}, 0, 0, {1, 2, 3}});
         // Leaves 60 of the 124 header bytes that the size field announces.
         f.resize(14 + 60);
         return f;
       }()},
      {"bit fields at 24 bits", BuildBmp({40, 1, 1, 24, 3, {0xFF0000, 0xFF00, 0xFF}, 0, 0, {1, 2, 3, 0}})},
      {"a mask with a gap", BuildBmp({40, 1, 1, 16, 3, {0xF0F0, 0x0F00, 0x000F}, 0, 0, {0, 0}})},
      {"a zero mask", BuildBmp({40, 1, 1, 16, 3, {0x7C00, 0, 0x001F}, 0, 0, {0, 0}})},
      {"a mask past the pixel's bits", BuildBmp({40, 1, 1, 16, 3, {0x3F0000, 0x07E0, 0x001F}, 0, 0, {0, 0}})},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(LoadBmp, c.file).result, E_FAIL) << c.what;
  ExpectEveryTruncationFails(LoadBmp, [] {
    Bytes f = Bmp24(2);
    // The last two bytes are padding of the final row. Without dropping them, the copies one and
    // two bytes short would still hold every pixel.
    f.resize(f.size() - 2);
    return f;
  }());
  Bytes paletted = BmpHeaders(3, 2, 4);
  AppendPalette(paletted, 16);
  // Three 4-bit pixels take two bytes. The first row is padded to four, the last is left bare so
  // that its final byte is needed.
  paletted.insert(paletted.end(), {0x12, 0x30, 0, 0, 0x45, 0x60});
  ExpectEveryTruncationFails(LoadBmp, paletted);
}

// A TGA of the given type and depth; descriptor bit 5 set means the rows are stored top first.
Bytes TgaHeader(uint8_t type, int16_t width, int16_t height, uint8_t bits, uint8_t descriptor = 0) {
  // The header is 18 bytes: byte 0 is the length of the ID field, byte 1 the colour-map type,
  // bytes 5 and 6 the number of map entries, byte 7 their size in bits, and width and height start
  // at 12 and 14. Type 2 is plain colour and type 10 run-length coded.
  Bytes file = {0, 0, type};
  Put16(file, 0);
  Put16(file, 0);
  file.push_back(0);
  Put32(file, 0);
  Put16(file, static_cast<uint16_t>(width));
  Put16(file, static_cast<uint16_t>(height));
  file.push_back(bits);
  file.push_back(descriptor);
  return file;
}

TEST(PictureFilesTest, TgaHonoursTheOriginBitAtEveryDepth) {
  // Two rows of one pixel: stored first A, then B.
  struct Case {
    uint8_t bits;
    Bytes first, second;
    // Unlike the BMP reader, this one keeps the fourth byte of a 32-bit pixel in the top byte. At
    // 16 bits the word 0x801F gives blue 31 << 3 = 0xF8 and its top bit becomes 0x80; 0x03E0 has
    // that bit clear and gives green alone.
    uint32_t a, b;
  } cases[] = {
      {24, {1, 2, 3}, {4, 5, 6}, 0x030201, 0x060504},
      {32, {1, 2, 3, 0x80}, {4, 5, 6, 0xFF}, 0x80030201, 0xFF060504},
      {16, {0x1F, 0x80}, {0xE0, 0x03}, 0x800000F8, 0x0000F800},
  };
  for (const Case& c : cases) {
    for (uint8_t descriptor : {uint8_t{0}, uint8_t{0x20}}) {
      Bytes file = TgaHeader(2, 1, 2, c.bits, descriptor);
      file.insert(file.end(), c.first.begin(), c.first.end());
      file.insert(file.end(), c.second.begin(), c.second.end());
      Decoded decoded = Decode(LoadTga, file);
      ASSERT_EQ(decoded.result, S_OK) << int(c.bits);
      // Expected rows are top first, so A leads only when the origin bit is set.
      std::vector<uint32_t> expected = descriptor ? std::vector<uint32_t>{c.a, c.b} : std::vector<uint32_t>{c.b, c.a};
      EXPECT_EQ(decoded.pixels, expected) << int(c.bits) << " descriptor " << int(descriptor);
      ExpectEveryTruncationFails(LoadTga, file);
    }
  }
}

TEST(PictureFilesTest, TgaRunLengthPackets) {
  // 3 x 2, top first: a run packet of 4 (header 0x83), then a raw packet of 3 whose last pixel is dropped.
  Bytes file = TgaHeader(10, 3, 2, 24, 0x20);
  // The low seven bits of a packet header are the count minus one. The run of four fills the first
  // row and one pixel of the second, so packets may cross rows. Two places are then left for the
  // raw packet, yet the truncation check below shows that the bytes of its dropped third pixel
  // must still be present.
  file.insert(file.end(), {0x83, 9, 9, 9, 0x02, 1, 0, 0, 2, 0, 0, 3, 0, 0});
  Decoded decoded = Decode(LoadTga, file);
  ASSERT_EQ(decoded.result, S_OK);
  EXPECT_EQ(decoded.pixels, (std::vector<uint32_t>{0x090909, 0x090909, 0x090909, 0x090909, 1, 2}));
  ExpectEveryTruncationFails(LoadTga, file);

  // The ID field and a colour map are skipped.
  Bytes skipping = TgaHeader(10, 1, 1, 24);
  skipping[0] = 2;
  skipping[1] = 1;
  skipping[5] = 3;   // three colour-map entries
  skipping[7] = 15;  // of two bytes each
  // Two ID bytes and 3 x 2 map bytes come before the packets: a 15-bit entry is rounded up to two
  // bytes, and rounding down would start reading three bytes early. 0x80 is a run of one.
  skipping.insert(skipping.end(), {'i', 'd', 0, 0, 0, 0, 0, 0, 0x80, 7, 8, 9});
  decoded = Decode(LoadTga, skipping);
  ASSERT_EQ(decoded.result, S_OK);
  EXPECT_EQ(decoded.pixels, std::vector<uint32_t>{0x090807});
}

TEST(PictureFilesTest, TgaRefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"colour-mapped", TgaHeader(1, 1, 1, 24)},
      {"greyscale", TgaHeader(3, 1, 1, 24)},
      {"8 bits", TgaHeader(2, 1, 1, 8)},
      {"colour-map type 2",
       [] {
         Bytes f = TgaHeader(2, 1, 1, 24);
         f[1] = 2;
         return f;
       }()},
      {"negative width", TgaHeader(2, -1, 1, 24)},
      {"zero height", TgaHeader(2, 1, 0, 24)},
      {"more pixels than bytes",
       [] {
         // The header claims 900 million pixels, while the one packet that follows codes 128.
         Bytes f = TgaHeader(10, 30000, 30000, 32);
         f.insert(f.end(), {0xFF, 1, 2, 3, 4});
         return f;
       }()},
  };
  for (Case& c : cases) {
    // Eight more zero bytes are ample for the one-pixel pictures, so those are refused for their
    // header and not for lack of data.
    c.file.resize(c.file.size() + 8);
    EXPECT_EQ(Decode(LoadTga, c.file).result, E_FAIL) << c.what;
  }
}

// How a fixture is coded: Huffman or arithmetic, and a scan script for progressive files.
struct JpegCoding {
  bool arithmetic = false;
  bool simpleProgression = false;
  // When not empty, this script replaces the one simpleProgression would set. The encoder keeps a
  // pointer into it, so it must live until the encoding is done.
  std::vector<jpeg_scan_info> scans;
};

// Encodes a picture with libjpeg directly, in the colour space and component count given.
Bytes EncodeJpegFixture(int width, int height, int components, J_COLOR_SPACE space, const std::vector<uint8_t>& samples,
                        const JpegCoding& coding = {}) {
  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it. libjpeg's standard handler ends the process on a fatal error, so the arguments
  // must describe a valid picture.
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  // Given a null buffer, jpeg_mem_dest allocates one and replaces it as the output grows; pointer
  // and size are final only after jpeg_finish_compress.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&compressor, &buffer, &size);
  compressor.image_width = static_cast<JDIMENSION>(width);
  compressor.image_height = static_cast<JDIMENSION>(height);
  compressor.input_components = components;
  compressor.in_color_space = space;
  // Derives its settings from the input colour space, so that must be set first, and it resets
  // quality, coding and scans, so those must follow.
  jpeg_set_defaults(&compressor);
  // The finest quantisation keeps the decoded colours close enough for the small tolerances in the
  // tests.
  jpeg_set_quality(&compressor, 100, TRUE);
  compressor.arith_code = coding.arithmetic ? TRUE : FALSE;
  if (coding.simpleProgression) jpeg_simple_progression(&compressor);
  if (!coding.scans.empty()) {
    compressor.scan_info = coding.scans.data();
    compressor.num_scans = static_cast<int>(coding.scans.size());
  }
  jpeg_start_compress(&compressor, TRUE);
  while (compressor.next_scanline < compressor.image_height) {
    // jpeg_write_scanlines advances next_scanline, which both selects the row and ends the loop.
    // It only reads the samples, which must number width x height x components.
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + compressor.next_scanline * width * components);
    jpeg_write_scanlines(&compressor, &row, 1);
  }
  jpeg_finish_compress(&compressor);
  Bytes bytes(buffer, buffer + size);
  jpeg_destroy_compress(&compressor);
  // jpeg_destroy_compress does not release the memory destination's buffer; it belongs to the
  // caller, who frees it after the copy.
  free(buffer);
  return bytes;
}

// Compares all four bytes separately, the top one included, so a decoded pixel must also have its
// top byte close to the expected one. A difference equal to the tolerance still passes.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (difference > tolerance || difference < -tolerance) return false;
  }
  return true;
}

TEST(PictureFilesTest, JpegOfOneThreeAndFourComponentsComesOutAsRgb) {
  struct Case {
    const char* what;
    int components;
    J_COLOR_SPACE space;
    // Only the first `components` values are used. In inverted CMYK 255 means no ink, so with the
    // fourth sample at 255 the first three come out as red, green and blue unchanged.
    uint8_t sample[4];
    uint32_t expected;
  } cases[] = {
      {"greyscale", 1, JCS_GRAYSCALE, {0x80}, 0x808080},
      {"colour", 3, JCS_RGB, {0xC0, 0x40, 0x20}, 0xC04020},
      {"inverted CMYK", 4, JCS_CMYK, {0xFF, 0x80, 0x00, 0xFF}, 0xFF8000},
  };
  for (const Case& c : cases) {
    const int width = 16, height = 8;
    std::vector<uint8_t> samples;
    // A picture of one colour hides the blur of reduced colour resolution, so a difference points
    // to the conversion.
    for (int i = 0; i < width * height; ++i) samples.insert(samples.end(), c.sample, c.sample + c.components);
    Decoded decoded = Decode(LoadJpeg, EncodeJpegFixture(width, height, c.components, c.space, samples));
    ASSERT_EQ(decoded.result, S_OK) << c.what;
    EXPECT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.height, height);
    for (uint32_t pixel : decoded.pixels) ASSERT_TRUE(Near(pixel, c.expected, 3)) << c.what << std::hex << " " << pixel;
  }
}

TEST(PictureFilesTest, JpegFailsCleanlyOnEmptyOrDamagedData) {
  std::vector<uint8_t> samples(32 * 32 * 3);
  // A busy pattern makes the coded data long, so that cutting 40 bytes from the end lands inside
  // it.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 37 + (i >> 5) * 11);
  Bytes file = EncodeJpegFixture(32, 32, 3, JCS_RGB, samples);
  EXPECT_EQ(Decode(LoadJpeg, file, 0).result, E_FAIL);
  EXPECT_EQ(Decode(LoadJpeg, filetest::TextBytes("not a picture at all")).result, E_FAIL);
  // Drops the log text while damaged files are read; the sink is removed again at the end of the
  // test.
  SetEngineLogSink([](const char*) {});
  // A file cut inside its image data is refused instead of being completed with grey.
  EXPECT_EQ(Decode(LoadJpeg, file, file.size() - 40).result, E_FAIL);
  // With only the end-of-image marker missing every row is there, and the picture loads.
  Decoded noEnd = Decode(LoadJpeg, file, file.size() - 2);
  EXPECT_EQ(noEnd.result, S_OK);
  EXPECT_EQ(noEnd.pixels, Decode(LoadJpeg, file).pixels);
  // Every truncation either loads or fails; none may read past the data or leak.
  for (size_t size = 0; size < file.size(); ++size) Decode(LoadJpeg, ExactCopy(file, size), size);
  SetEngineLogSink(nullptr);
}

// The file with its frame header made to claim side x side pixels and everything after the scan
// header cut off, optionally closed by an end-of-image marker.
Bytes WithoutImageData(Bytes file, uint16_t side, bool endMarker) {
  // Skips the two-byte start-of-image marker. From there each segment is 0xFF, a marker byte and a
  // big-endian length.
  size_t at = 2;
  while (at + 4 <= file.size() && file[at] == 0xFF) {
    const uint8_t marker = file[at + 1];
    const size_t length = size_t(file[at + 2]) << 8 | file[at + 3];
    // The frame headers are 0xC0 to 0xCF except for three codes: 0xC4 defines Huffman tables, 0xC8
    // is reserved and 0xCC sets up arithmetic coding.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // After the length comes one byte of sample precision, then height and width, high byte
      // first. 4096 is written as 0x10, 0x00 for each.
      file[at + 5] = file[at + 7] = static_cast<uint8_t>(side >> 8);
      file[at + 6] = file[at + 8] = static_cast<uint8_t>(side);
    }
    // The length counts its own two bytes but not the marker's. Stepping on before the scan header
    // ends the loop leaves the position at the first byte of coded data, where the file is cut; in
    // a progressive file the later scans go too.
    at += 2 + length;
    if (marker == 0xDA) break;
  }
  file.resize(at);
  if (endMarker) file.insert(file.end(), {0xFF, 0xD9});
  return file;
}

TEST(PictureFilesTest, JpegBombsAreRefusedAndHonestCodingsStillLoad) {
  SetEngineLogSink([](const char*) {});
  std::vector<uint8_t> samples(16 * 16);
  // A gentle slope, column x 8 + row x 4, with a maximum of 180 so nothing wraps. Pixel 17 is
  // column 1 of row 1, so 8 + 4 = 12, the 0x0C checked below.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i % 16 * 8 + i / 16 * 4);
  JpegCoding arithmetic;
  arithmetic.arithmetic = true;
  JpegCoding progressive;
  progressive.simpleProgression = true;
  // A legal but absurd progression: every coefficient in its own scan, then refined in another.
  JpegCoding manyScans;
  // The fields are component count, component indices, first and last coefficient, then the
  // previous and the current bit position. The first scan sends coefficient 0 without its lowest
  // bit and the second adds that bit.
  manyScans.scans.push_back({1, {0}, 0, 0, 0, 1});
  manyScans.scans.push_back({1, {0}, 0, 0, 1, 0});
  for (int refine = 0; refine < 2; ++refine) {
    // Each of the 63 other coefficients gets a first scan and a refining one, 128 scans in all
    // with the two above.
    for (int k = 1; k < 64; ++k) manyScans.scans.push_back({1, {0}, k, k, refine, 1 - refine});
  }
  for (const JpegCoding* coding : {&arithmetic, &progressive}) {
    const Bytes file = EncodeJpegFixture(16, 16, 1, JCS_GRAYSCALE, samples, *coding);
    // The intact file must load first, so that the refusals below come from the claimed size and
    // not from the kind of coding.
    Decoded honest = Decode(LoadJpeg, file);
    ASSERT_EQ(honest.result, S_OK);
    EXPECT_TRUE(Near(honest.pixels[17], 0x0C0C0C, 3)) << std::hex << honest.pixels[17];
    // The same header made to claim 4096 x 4096 pixels, with no image data to fill them.
    for (bool endMarker : {true, false}) {
      EXPECT_EQ(Decode(LoadJpeg, WithoutImageData(file, 4096, endMarker)).result, E_FAIL)
          << (coding->arithmetic ? "arithmetic" : "progressive") << " end marker " << endMarker;
    }
  }
  // This picture is complete and only 16 x 16, so the number of scans is what gets it refused.
  EXPECT_EQ(Decode(LoadJpeg, EncodeJpegFixture(16, 16, 1, JCS_GRAYSCALE, samples, manyScans)).result, E_FAIL);
  SetEngineLogSink(nullptr);
}

}  // namespace

namespace {

TEST(PictureFilesTest, SaveBmpWritesBottomUpRowsWithPaddingAndClipsToBlack) {
  filetest::ScratchFolder folder;
  struct Case {
    int width, height;
    // 54 header bytes plus rows padded to a multiple of four: one pixel takes 3 bytes stored as 4,
    // four take 12, and three take 9 stored as 12.
    size_t fileSize;
  } cases[] = {{1, 1, 58}, {4, 1, 66}, {3, 2, 54 + 2 * 12}};
  for (const Case& c : cases) {
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(c.width, c.height));
    for (int y = 0; y < c.height; ++y) {
      // Red follows the column and green the row, so flipped rows or swapped channels would change
      // the picture read back.
      for (int x = 0; x < c.width; ++x) bitmap.PutPixel(x, y, PackRgb(10 * x + 1, 20 * y + 2, 3));
    }
    std::string name = folder / "shot.bmp";
    ASSERT_TRUE(SaveBmp(name.c_str(), &bitmap));
    Bytes file = filetest::ReadFile(name);
    ASSERT_EQ(file.size(), c.fileSize);
    Decoded decoded = Decode(LoadBmp, file);
    ASSERT_EQ(decoded.result, S_OK);
    EXPECT_EQ(decoded.pixels, std::vector<uint32_t>(bitmap.pixels, bitmap.pixels + c.width * c.height));
  }

  Bitmap clipped;
  ASSERT_TRUE(clipped.Create(2, 2));
  clipped.Fill(0x123456);
  // Right and bottom edges are exclusive, so only pixel (1, 0) stays inside. The file keeps its
  // full 2 x 2 size, and the three pixels outside are written as black although the bitmap holds
  // the colour there.
  clipped.SetClip(1, 0, 2, 1);
  std::string name = folder / "clipped.bmp";
  ASSERT_TRUE(SaveBmp(name.c_str(), &clipped));
  EXPECT_EQ(Decode(LoadBmp, filetest::ReadFile(name)).pixels, (std::vector<uint32_t>{0, 0x123456, 0, 0}));
}

TEST(PictureFilesTest, SaveJpegRoundTripsAtTheGivenQuality) {
  filetest::ScratchFolder folder;
  std::vector<uint32_t> pixels(64 * 48);
  // The colours meet at column 32, a multiple of the JPEG block size, so the blocks stay flat and
  // the two pixels sampled below lie far from the edge.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 64) < 32 ? 0x2060A0u : 0xE0C010u;
  std::string best = folder / "best.jpg", rough = folder / "rough.jpg";
  ASSERT_EQ(SaveJpeg(best.c_str(), pixels.data(), 64, 48, 95), S_OK);
  ASSERT_EQ(SaveJpeg(rough.c_str(), pixels.data(), 64, 48, 5), S_OK);
  // A larger file for the higher quality shows that the argument reaches the encoder.
  EXPECT_GT(filetest::ReadFile(best).size(), filetest::ReadFile(rough).size());
  Decoded decoded = Decode(LoadJpeg, filetest::ReadFile(best));
  ASSERT_EQ(decoded.result, S_OK);
  ASSERT_EQ(decoded.width, 64);
  ASSERT_EQ(decoded.height, 48);
  EXPECT_TRUE(Near(decoded.pixels[64 * 10 + 5], 0x2060A0, 8));
  EXPECT_TRUE(Near(decoded.pixels[64 * 40 + 60], 0xE0C010, 8));
}

TEST(PictureFilesTest, WritersReportFailureAndKeepTheOldFile) {
  filetest::ScratchFolder folder;
  SetEngineLogSink([](const char*) {});
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Create(2, 2));
  uint32_t pixels[4] = {};
  // The parent folder does not exist, so no file can be created there.
  std::string missingFolder = folder / "no such folder/shot";
  // A folder in the way cannot be replaced by a file; it must survive untouched.
  std::string inTheWay = folder / "in the way";
  std::filesystem::create_directories(inTheWay);
  filetest::WriteFile(std::filesystem::path(inTheWay) / "keep.txt", filetest::TextBytes("keep"));
  for (const std::string& name : {missingFolder, inTheWay}) {
    EXPECT_FALSE(SaveBmp(name.c_str(), &bitmap)) << name;
    EXPECT_EQ(SaveJpeg(name.c_str(), pixels, 2, 2, 85), E_FAIL) << name;
  }
  EXPECT_EQ(filetest::ReadFile(std::filesystem::path(inTheWay) / "keep.txt"), filetest::TextBytes("keep"));
  // Counts the entries of the scratch folder. One means that only the folder in the way is left:
  // the failed writers left no partial file behind and did not create the missing folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
            1);

  Bitmap empty;
  std::string name = folder / "x.bmp";
  EXPECT_FALSE(SaveBmp(name.c_str(), &empty));
  EXPECT_FALSE(SaveBmp(name.c_str(), nullptr));
  // Bad arguments give E_INVALIDARG, distinct from the E_FAIL of a failed write; SaveBmp returns
  // false for both.
  EXPECT_EQ(SaveJpeg(name.c_str(), nullptr, 2, 2, 85), E_INVALIDARG);
  EXPECT_EQ(SaveJpeg(name.c_str(), pixels, 0, 2, 85), E_INVALIDARG);
  SetEngineLogSink(nullptr);
}

}  // namespace
