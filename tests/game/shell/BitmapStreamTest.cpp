// BitmapStream: streams made by the writer lent in place, damaged streams refused whole, and the way back out.
#include "game/shell/BitmapStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/files/Loader.h"
#include "engine/files/ResourceCache.h"
#include "engine/platform/Stopwatch.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/tools/StreamTestSupport.h"
#include "tools/streamfile/StreamWriter.h"

using filetest::Bytes;
using testsupport::LogCapture;

namespace {

using streamtest::Picture;

// Takes the pictures by value so they can be moved into the writer. A failed encoding is reported
// with the writer's error, but the bytes are still returned and the test goes on.
Bytes Encode(std::vector<streamfile::StreamPicture> pictures) {
  Bytes bytes;
  std::string error;
  EXPECT_TRUE(streamfile::EncodeStream(std::move(pictures), bytes, error)) << error;
  return bytes;
}

// Writes the value in little-endian order whatever the host: 1025 (0x401) becomes 01 04 00 00.
// There is no bounds check, so all four bytes must already exist.
void Poke32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
// Stores only the low 16 bits, low byte first: 500 (0x1F4) becomes F4 01. The two bytes after the
// field stay as they are.
void Poke16(Bytes& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The member order matters. The scratch folder must exist before it is made the current one, and
// the stream, declared last, is destroyed first, while the cache it lends pictures to still
// exists.
class BitmapStreamTest : public testing::Test {
 protected:
  BitmapStreamTest() : current(folder.Path()) {}

  // Writes the bytes as the stream file and loads it into the cache.
  int32_t LoadBytes(const Bytes& bytes) {
    // Load takes no path, so the file has to lie under kFileName in the current folder, which the
    // fixture has set to the scratch folder.
    filetest::WriteFile(folder.Path() / BitmapStream::kFileName, bytes);
    return stream.Load(cache, &total);
  }

  filetest::ScratchFolder folder;
  filetest::CurrentFolder current;
  ResourceCache<Bitmap> cache{&TheImageLoader()};
  Stopwatch total;
  BitmapStream stream;
};

// The one-picture stream of the edge cases: "gui\a.bmp" (L = 10), 2 x 1 pixels. Its entry starts at 28, its
// record at 42 and its block at 66 (pixels at 80).
constexpr size_t kNameLength = 28;
// Each offset follows from the one before: 28 + 4 length bytes = 32, 32 + 10 name bytes (nine
// characters and the zero) = 42, 42 + 24 record bytes = 66. The block opens with two 4-byte words,
// pixel size and padding size, which end at 74; 6 bytes of padding lead to the pixels at 80.
constexpr size_t kName = 32;
constexpr size_t kRecord = 42;
constexpr size_t kBlock = 66;

TEST_F(BitmapStreamTest, PicturesFromTheWriterAreLentInPlaceAndTakenBackByIdentity) {
  LogCapture log;
  ASSERT_EQ(cache.Get("own.bmp", nullptr, nullptr), E_FAIL);  // remembered as failed, never cached
  Bitmap* own = new Bitmap();
  ASSERT_TRUE(own->Create(1, 1));
  ASSERT_TRUE(cache.Insert("before.bmp", own));
  ASSERT_EQ(LoadBytes(Encode({Picture("gui\\a.bmp", 2, 1, 0x00112233), Picture("units\\tank 0000.bmp", 3, 2, 7),
                              Picture("z.bmp", 0, 0, 0)})),
            S_OK);
  EXPECT_EQ(stream.Count(), 3);
  // One picture inserted by hand and three from the stream; the failed "own.bmp" does not count.
  ASSERT_EQ(cache.Count(), 4);

  Bitmap* found = nullptr;
  EXPECT_EQ(cache.Get("gui\\a.bmp", &found, nullptr), S_FALSE);
  ASSERT_NE(found, nullptr);
  // Index 1, as "before.bmp" holds index 0. The length is 9, without the terminating zero that the
  // file counts in its 10.
  EXPECT_EQ(cache.Name(1).length, 9);
  EXPECT_EQ(found->width, 2);
  // The test pictures count up from their first value, row by row, so the second pixel is
  // 0x00112233 + 1.
  EXPECT_EQ(found->GetPixel(1, 0), 0x00112234u);
  EXPECT_FALSE(found->ownsPixels);
  EXPECT_EQ(found->runs, nullptr);
  int left, top, right, bottom;
  found->GetClip(left, top, right, bottom);
  EXPECT_EQ(right, 2);
  EXPECT_EQ(bottom, 1);
  EXPECT_EQ(cache.Get("units\\tank 0000.bmp", &found, nullptr), S_FALSE);
  // Row 1, column 2 of a picture three wide: 7 + 1 * 3 + 2 = 12.
  EXPECT_EQ(found->GetPixel(2, 1), 12u);

  // The warning belongs in this list because "before.bmp" was in the cache before the load.
  const std::vector<std::string> order = {"Stream 1 tpixel 4 int 4 char 1 bitmap 24 sizeofbitmap 24",
                                          "Stream bytes",
                                          "Create stream in",
                                          "WARNING:  Bitmap manager already contains data before loading stream.",
                                          "Copy stream info in",
                                          "Set stream data in",
                                          "Loaded stream in"};
  // Starting at -1 lets the first line stand at index 0; after that each line must come later than
  // the one before it.
  int previous = -1;
  for (const std::string& line : order) {
    const int at = LogCapture::IndexOf(line);
    EXPECT_GT(at, previous) << line;
    previous = at;
  }

  // Entries added after the stream stay, in order, when the stream goes.
  Bitmap* after = new Bitmap();
  ASSERT_TRUE(cache.Insert("after.bmp", after));
  stream.Release();
  EXPECT_EQ(stream.Count(), 0);
  // Five entries less the stream's three. The two left were never the stream's, so its release
  // must not touch them.
  ASSERT_EQ(cache.Count(), 2);
  EXPECT_STREQ(cache.Name(0).Text(), "before.bmp");
  EXPECT_STREQ(cache.Name(1).Text(), "after.bmp");
  // Detach comes before delete, since the cache would otherwise keep pointers to freed pictures.
  cache.Detach(own);
  cache.Detach(after);
  delete own;
  delete after;
}

TEST_F(BitmapStreamTest, PaddingPlacesThePixelsAfterIt) {
  // A hand-made block with 12 bytes of padding: the pixels lie 20 bytes after the block's start.
  Bytes bytes;
  streamtest::PutOnePictureHead(bytes, "gui\\abc.bmp", 1, 1);
  // The block's first word is the pixel size, 1 x 1 x 4 = 4 bytes; the second is the padding size,
  // 12.
  filetest::Put32(bytes, 4);
  filetest::Put32(bytes, 12);
  // The filler differs from the pixel, so a reader that ignored the padding would return
  // 0xEEEEEEEE instead of 0x00ABCDEF.
  bytes.insert(bytes.end(), 12, 0xEE);
  filetest::Put32(bytes, 0x00ABCDEF);
  ASSERT_EQ(LoadBytes(bytes), S_OK);
  EXPECT_EQ(stream.Picture(0).GetPixel(0, 0), 0x00ABCDEFu);
}

TEST_F(BitmapStreamTest, MissingFilesAndForeignHeadersLeaveTheCacheAlone) {
  {
    LogCapture log;
    EXPECT_EQ(stream.Load(cache, &total), E_FAIL);
    EXPECT_TRUE(LogCapture::Contains("stream-48-32.dat cannot be read: open \"")) << LogCapture::Text();
    EXPECT_TRUE(LogCapture::Contains("No such file or directory")) << LogCapture::Text();
    // -2147467259 is E_FAIL (0x80004005) printed as a signed number.
    EXPECT_TRUE(LogCapture::StartsWith("FAILED: stream load -2147467259\n"));
  }
  // The offsets are 32-bit words of the 28-byte head, the last of which, at 24, is the picture
  // count. A count of 3 is refused because the file holds a single picture.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"version 2", 0, 2},          {"3 bytes a pixel", 4, 3}, {"8-byte integers", 8, 8},
      {"2-byte characters", 12, 2}, {"no pictures", 24, 0},    {"more pictures than the file holds", 24, 3},
  };
  const Bytes good = Encode({Picture("gui\\a.bmp", 2, 1, 1)});
  for (const Case& c : cases) {
    LogCapture log;
    // Each case starts from a new copy of the good stream, so exactly one field is wrong at a
    // time.
    Bytes bytes = good;
    Poke32(bytes, c.at, c.value);
    EXPECT_EQ(LoadBytes(bytes), E_FAIL) << c.what;
    EXPECT_TRUE(LogCapture::StartsWith("Stream ")) << c.what;
    EXPECT_TRUE(LogCapture::StartsWith("FAILED: stream load -2147467259")) << c.what;
    EXPECT_EQ(cache.Count(), 0) << c.what;
    EXPECT_EQ(stream.Count(), 0) << c.what;
  }
  LogCapture log;
  EXPECT_EQ(LoadBytes({}), E_FAIL);
  EXPECT_TRUE(LogCapture::Contains("stream-48-32.dat is empty")) << LogCapture::Text();
}

TEST_F(BitmapStreamTest, AFileThatIsNotAFileOrTooLargeIsRefusedWithItsName) {
  const std::filesystem::path file = folder.Path() / BitmapStream::kFileName;
  std::filesystem::create_directories(file);
  {
    LogCapture log;
    EXPECT_EQ(stream.Load(cache, &total), E_FAIL);
    EXPECT_TRUE(LogCapture::Contains("stream-48-32.dat cannot be read: open \"")) << LogCapture::Text();
    EXPECT_TRUE(LogCapture::Contains("not a regular file")) << LogCapture::Text();
  }
  // The folder must go first, as no file can be created under its name.
  std::filesystem::remove(file);
  // A sparse file past the limit costs nothing before it is refused.
  { std::ofstream(file, std::ios::binary).flush(); }
  // One byte over the limit is enough to be refused. The resize needs an existing file, hence the
  // empty one written before.
  std::filesystem::resize_file(file, BitmapStream::kMaxFileBytes + 1);
  LogCapture log;
  EXPECT_EQ(stream.Load(cache, &total), E_FAIL);
  EXPECT_TRUE(LogCapture::Contains("larger than")) << LogCapture::Text();
  EXPECT_EQ(cache.Count(), 0);
}

TEST_F(BitmapStreamTest, TheFileShrinkingUnderARunningGameTakesNoPixelsAway) {
  // Mapped pixels of a file cut short would end the game with SIGBUS at the next draw; the stream holds its own.
  ASSERT_EQ(LoadBytes(Encode({Picture("gui\\a.bmp", 64, 64, 0x00112233), Picture("gui\\b.bmp", 32, 8, 5)})), S_OK);
  // The cut comes after a successful load, so only the pixels already held by the stream can
  // answer the reads below.
  std::filesystem::resize_file(folder.Path() / BitmapStream::kFileName, 0);
  // The pixels are read in a child process so that a fatal signal ends the child and shows up as a
  // status, and the test can still report it.
  const int status = childprocess::Run(
      [&] {
        // Adding up the pixels touches every one of them. The sum cannot be 0 for these pictures,
        // so 2 would mean that wrong pixels were read.
        uint64_t sum = 0;
        for (int32_t i = 0; i < stream.Count(); ++i) {
          const Bitmap& picture = stream.Picture(i);
          for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) sum += picture.GetPixel(x, y);
        }
        return sum != 0 ? 0 : 2;
      },
      10);
  EXPECT_EQ(status, 0) << "-1: reading the pixels killed the game";
  // The last of 64 x 64 pixels has index 63 * 64 + 63 = 4095, giving 0x00112233 + 0xFFF =
  // 0x00113232.
  EXPECT_EQ(stream.Picture(0).GetPixel(63, 63), 0x00112233u + 63 * 64 + 63);
}

TEST_F(BitmapStreamTest, EveryTruncationIsRefusedWhole) {
  const Bytes good = Encode({Picture("gui\\a.bmp", 2, 1, 1), Picture("gui\\b.bmp", 1, 3, 5)});
  LogCapture log;
  // Tries each length from 0 to one byte short of the whole, so cuts fall in the head, names,
  // records, blocks and pixels. Any negative result counts as a refusal.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_LT(LoadBytes(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))), 0) << cut;
    EXPECT_EQ(cache.Count(), 0) << cut;
    EXPECT_EQ(stream.Count(), 0) << cut;
  }
  // The whole stream still loads afterwards, so the refusals have left nothing behind in the
  // stream object or the cache.
  EXPECT_EQ(LoadBytes(good), S_OK);
  EXPECT_EQ(cache.Count(), 2);
}

TEST_F(BitmapStreamTest, DamagedEntriesStopTheStreamBeforeAnyPictureIsLent) {
  // The name length counts the terminating zero: 1 means an empty name, and 1024 passes the length
  // check but then runs past this short file, while 1025 fails the check itself. The top values
  // are logged as 4294967295 and 4294967288, so they are taken as unsigned, not as small negative
  // numbers. A 2 x 1 picture needs 8 pixel bytes, so 4 are too few, and a width of 1000 would need
  // 4000.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    const char* line;
  } cases[] = {
      {"name of 1025 bytes", kNameLength, 1025, "Error loading name for 0 bitmap len 1025"},
      {"name length past the file", kNameLength, 1024, "Stream entry 0 runs past the end"},
      {"name length 0", kNameLength, 0, "Error loading name for 0 bitmap len 0"},
      {"empty name", kNameLength, 1, "Error loading name for 0 bitmap len 1"},
      {"name length at the top", kNameLength, 0xFFFFFFFF, "Error loading name for 0 bitmap len 4294967295"},
      {"pixel bytes too few", kBlock, 4, "Stream pixels of 0: 4 bytes"},
      {"pixel bytes past the file", kBlock, 0xFFFFFFF8, "Stream pixels of 0: 4294967288 bytes"},
      {"padding past the file", kBlock + 4, 0xFFFFFFFF, "Stream pixels of 0 run past"},
      {"width larger than the pixels", kRecord, 1000, "Stream pixels of 0: 8 bytes for a 1000 x 1 picture"},
  };
  const Bytes good = Encode({Picture("gui\\a.bmp", 2, 1, 1)});
  for (const Case& c : cases) {
    LogCapture log;
    Bytes bytes = good;
    // The record's width is a 16-bit field; the others are 32-bit words.
    if (c.at == kRecord) {
      Poke16(bytes, c.at, c.value);
    } else {
      Poke32(bytes, c.at, c.value);
    }
    EXPECT_EQ(LoadBytes(bytes), E_FAIL) << c.what;
    EXPECT_TRUE(LogCapture::StartsWith(c.line)) << c.what;
    EXPECT_TRUE(LogCapture::StartsWith("FAILED: stream load -2147467259")) << c.what;
    EXPECT_EQ(cache.Count(), 0) << c.what;
  }
  LogCapture log;
  // A name without its terminating zero byte.
  Bytes unterminated = good;
  // The nine characters take kName + 0 to kName + 8, so this overwrites the zero byte at kName +
  // 9.
  unterminated[kName + 9] = 'x';
  EXPECT_EQ(LoadBytes(unterminated), E_FAIL);
  // A bad second entry keeps the first picture out of the cache as well.
  Bytes second = Encode({Picture("gui\\a.bmp", 2, 1, 1), Picture("gui\\b.bmp", 1, 1, 1)});
  Poke32(second, 28 + 4 + 10 + 24, 2000);
  EXPECT_EQ(LoadBytes(second), E_FAIL);
  EXPECT_EQ(cache.Count(), 0);
}

TEST_F(BitmapStreamTest, RecordFieldsFromTheFileAreHeldToThePicture) {
  Bytes bytes = Encode({Picture("gui\\a.bmp", 2, 1, 1)});
  // The two reference words are meaningless as pointers in this process. The load must replace
  // them: the run list with null, the pixels with the address of the stream's own pixel data.
  Poke32(bytes, kRecord + 4, 0xDEADBEEF);  // pixel reference
  Poke32(bytes, kRecord + 8, 0x12345678);  // run-list reference
  Poke16(bytes, kRecord + 12, 1);          // clip left
  Poke16(bytes, kRecord + 16, 500);        // clip right
  Poke16(bytes, kRecord + 18, 9);          // clip bottom
  bytes[kRecord + 20] = 1;                 // run-list shape flag
  Poke16(bytes, kRecord + 22, 77);         // first row
  ASSERT_EQ(LoadBytes(bytes), S_OK);
  const Bitmap& picture = stream.Picture(0);
  EXPECT_EQ(picture.runs, nullptr);
  EXPECT_EQ(picture.runsShapeOnly, 0);
  EXPECT_EQ(picture.firstRow, 0);
  // The first pixel value, 1, comes from the block, which shows that the poked reference
  // 0xDEADBEEF was not followed.
  EXPECT_EQ(picture.pixels[0], 1u);
  int left, top, right, bottom;
  picture.GetClip(left, top, right, bottom);
  // The clip is cut to the 2 x 1 picture: left 1 lies inside and stays, right 500 becomes 2 and
  // bottom 9 becomes 1.
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 2);
  EXPECT_EQ(bottom, 1);
}

TEST_F(BitmapStreamTest, LentPicturesChangedAndReleasedByTheGameLeaveTheStreamAlone) {
  ASSERT_EQ(LoadBytes(Encode({Picture("a.bmp", 4, 4, 1), Picture("b.bmp", 4, 4, 0x100), Picture("c.bmp", 2, 2, 9),
                              Picture("d.bmp", 2, 2, 3)})),
            S_OK);
  Bitmap* resized = nullptr;
  Bitmap* compiled = nullptr;
  Bitmap* painted = nullptr;
  Bitmap* released = nullptr;
  ASSERT_EQ(cache.Get("a.bmp", &resized, nullptr), S_FALSE);
  ASSERT_EQ(cache.Get("b.bmp", &compiled, nullptr), S_FALSE);
  ASSERT_EQ(cache.Get("c.bmp", &painted, nullptr), S_FALSE);
  ASSERT_EQ(cache.Get("d.bmp", &released, nullptr), S_FALSE);

  // Lent pixels belong to the stream: each of these copies them before it changes anything.
  ASSERT_TRUE(resized->Resize(2, 2, 0, 0));
  EXPECT_TRUE(resized->ownsPixels);
  ASSERT_TRUE(compiled->BuildRunList(0x100, 0));
  EXPECT_EQ(compiled->pixels, nullptr);
  // OwnPixels has to succeed before PutPixel, so that the write lands in the picture's copy and
  // not in the stream's memory.
  ASSERT_TRUE(painted->OwnPixels());
  painted->PutPixel(0, 0, 0x00FF0000);
  EXPECT_EQ(painted->GetPixel(0, 0), 0x00FF0000u);

  // Releasing a lent picture takes it out of the cache without freeing it.
  EXPECT_EQ(cache.Release(String(), released), S_OK);
  EXPECT_EQ(cache.Count(), 3);
  // The picture is still readable after leaving the cache, since the stream holds it: row 1,
  // column 1 is 3 + 1 * 2 + 1 = 6.
  EXPECT_EQ(released->GetPixel(1, 1), 6u);

  // Closing the stream frees the copies and run lists the game made (checked by the leak checker).
  stream.Release();
  EXPECT_EQ(cache.Count(), 0);
}

}  // namespace
