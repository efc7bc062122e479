// The stream writer: the exact bytes of a stream, pictures gathered from a folder, and what it must refuse.
#include <gtest/gtest.h>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/tools/StreamTestSupport.h"
#include "tools/streamfile/StreamWriter.h"

using filetest::Bytes;
using filetest::ScratchFolder;

namespace {

using streamtest::Picture;

// Checks the stream writer at three levels: EncodeStream for bytes in memory, WriteStream for the
// file on disk, and CollectStreamPictures for turning a folder of bitmaps into the writer's input.
// Expected streams are either built by hand with the streamtest helpers or walked block by block
// using the lengths stored in them. The refusal cases also check that an existing file survives a
// failed write.
TEST(StreamFileTest, OnePictureStreamByteForByte) {
  Bytes bytes;
  std::string error;
  ASSERT_TRUE(streamfile::EncodeStream({Picture("gui\\a.bmp", 2, 1, 0x00112233)}, bytes, error)) << error;

  Bytes expected;
  streamtest::PutOnePictureHead(expected, "gui\\a.bmp", 2, 1);
  // The block's two words end at 66 + 8 = 74, so 6 bytes of padding put the pixels at offset 80.
  filetest::Put32(expected, 8);
  // The block's second word counts the padding bytes, which lets a reader skip to the pixels.
  filetest::Put32(expected, 6);
  expected.insert(expected.end(), 6, 0);
  filetest::Put32(expected, 0x00112233);
  filetest::Put32(expected, 0x00112234);
  const uint32_t size = static_cast<uint32_t>(expected.size());
  // The total is known only now, so it is patched in at offset 20, lowest byte first: 80 + 8 pixel
  // bytes = 88.
  for (int i = 0; i < 4; ++i) expected[20 + i] = static_cast<uint8_t>(size >> (8 * i));
  EXPECT_EQ(bytes, expected);
}

TEST(StreamFileTest, EveryPixelBlockIsAlignedAndInNameOrder) {
  Bytes bytes;
  std::string error;
  // The pictures are passed out of name order, and c has no pixels at all, so sorting and an empty
  // block are both covered.
  ASSERT_TRUE(streamfile::EncodeStream({Picture("b", 3, 3), Picture("a\\long name.bmp", 1, 5), Picture("c", 0, 0)},
                                       bytes, error))
      << error;
  // Reads a 32-bit word stored lowest byte first.
  auto word = [&](size_t at) {
    return uint32_t(bytes[at]) | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
  };
  ASSERT_EQ(word(24), 3u);
  size_t at = 28;
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    // The stored length includes the terminating zero, and 24 bytes of sizes follow the name. For
    // the first entry that is 28 + 4 + 16 + 24 = 72, where b begins.
    const uint32_t length = word(at);
    names.emplace_back(reinterpret_cast<const char*>(&bytes[at + 4]));
    at += 4 + length + 24;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a\\long name.bmp", "b", "c"}));
  // Four bytes a pixel, in sorted order: 1x5 gives 20, 3x3 gives 36 and 0x0 gives 0.
  for (uint32_t expectedBytes : {20u, 36u, 0u}) {
    EXPECT_EQ(word(at), expectedBytes);
    // Skips the block's two words and then its padding. Even the empty block has to end its
    // padding on an aligned offset.
    at += 8 + word(at + 4);
    EXPECT_EQ(at % streamfile::kPixelAlignment, 0u);
    at += expectedBytes;
  }
  // Nothing may follow the last block.
  EXPECT_EQ(at, bytes.size());
}

TEST(StreamFileTest, GathersThePicturesOfAFolderUnderTheirGameNames) {
  ScratchFolder folder;
  Bitmap picture;
  ASSERT_TRUE(picture.Create(3, 2));
  // Six different values, 0x102030 up to 0x60C120, so swapped rows or colour channels would show
  // in the comparison below.
  for (int i = 0; i < 6; ++i) picture.pixels[i] = 0x00102030u * uint32_t(i + 1) & 0x00FFFFFF;
  std::filesystem::create_directories(folder.Path() / "units");
  ASSERT_TRUE(SaveBmp((folder / "units/Tank 0000.bmp").c_str(), &picture));

  std::vector<streamfile::StreamPicture> pictures;
  std::string error;
  // The output inside the folder is not read as a picture.
  filetest::WriteFile(folder.Path() / "out.dat", filetest::TextBytes("old"));
  ASSERT_TRUE(streamfile::CollectStreamPictures(folder.Path(), folder.Path() / "out.dat", pictures, error)) << error;
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].name, "units\\Tank 0000.bmp");
  EXPECT_EQ(pictures[0].width, 3);
  EXPECT_EQ(pictures[0].height, 2);
  EXPECT_EQ(pictures[0].pixels, std::vector<uint32_t>(picture.pixels, picture.pixels + 6));
}

TEST(StreamFileTest, RefusesWhatTheStreamCannotHoldAndKeepsTheOldFile) {
  // Two cases need care: the literal with a zero byte is given its length, or the string would end
  // at "a", and the two pictures named x differ in width, so the name alone makes them duplicates.
  struct Case {
    const char* what;
    std::vector<streamfile::StreamPicture> pictures;
  } cases[] = {
      {"no pictures", {}},
      {"empty name", {Picture("", 1, 1)}},
      {"name of 1024 bytes", {Picture(std::string(1024, 'n'), 1, 1)}},
      {"zero byte in a name", {Picture(std::string("a\0b", 3), 1, 1)}},
      {"duplicate name", {Picture("x", 1, 1), Picture("x", 2, 1)}},
      {"pixels and size disagree", {[] {
         auto p = Picture("x", 2, 2);
         // Leaves three pixels for a 2x2 picture that needs four.
         p.pixels.pop_back();
         return p;
       }()}},
  };
  for (Case& c : cases) {
    ScratchFolder folder;
    filetest::WriteFile(folder.Path() / "stream.dat", filetest::TextBytes("old"));
    std::string error;
    EXPECT_FALSE(streamfile::WriteStream(c.pictures, folder.Path() / "stream.dat", error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // The old content must survive, so the refusal has to come before the target is replaced.
    EXPECT_EQ(filetest::ReadFile(folder.Path() / "stream.dat"), filetest::TextBytes("old")) << c.what;
  }
  // 1023 name bytes plus the zero byte is the longest name that fits.
  Bytes bytes;
  std::string error;
  EXPECT_TRUE(streamfile::EncodeStream({Picture(std::string(1023, 'n'), 1, 1)}, bytes, error)) << error;

  ScratchFolder folder;
  filetest::WriteFile(folder.Path() / "broken.bmp", filetest::TextBytes("not a picture"));
  std::vector<streamfile::StreamPicture> pictures;
  // One unreadable bitmap fails the whole collection instead of being skipped.
  EXPECT_FALSE(streamfile::CollectStreamPictures(folder.Path(), folder.Path() / "out.dat", pictures, error));
}

}  // namespace
