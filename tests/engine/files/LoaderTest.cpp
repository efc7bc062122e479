// The picture and text loaders over LoadFile: the reader chosen by the name, ownership of the pixels, text termination.
#include "engine/files/Loader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/EngineLog.h"
#include "engine/files/LoadFile.h"
#include "engine/files/ResourceCache.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/os/Paths.h"
#include "tests/engine/files/FileTestSupport.h"

namespace {

// Runs in a scratch folder of loose files. No data.pak is written there, so the package named in
// the tests supplies nothing and the loose files serve.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEngineLogSink([](const char*) {});
    ClearPathCache();
    ClosePackFile();
    SetUseLooseFiles(true);
    Bitmap picture;
    ASSERT_TRUE(picture.Create(3, 2));
    picture.Fill(0x00FF00);
    std::filesystem::create_directories(folder.Path() / "gui");
    ASSERT_TRUE(SaveBmp((folder / "gui/plain.bmp").c_str(), &picture));
    // JPEG data under a name ending in ".bmp", so choosing the reader by the last extension would
    // fail to decode it.
    ASSERT_EQ(SaveJpeg((folder / "photo.jpg.bmp").c_str(), picture.pixels, 3, 2, 90), 0);
    filetest::WriteFile(folder.Path() / "broken.tga", filetest::TextBytes("not a picture"));
    filetest::WriteFile(folder.Path() / "note.txt", filetest::TextBytes("abc"));
  }
  void TearDown() override {
    SetUseLooseFiles(false);
    FreeLoadBuffer();
    SetEngineLogSink(nullptr);
  }
  // Declared before current, which needs its path when constructed and is destroyed first.
  filetest::ScratchFolder folder;
  filetest::CurrentFolder current{folder.Path()};
};

TEST_F(LoaderTest, PictureCacheDecodesByNameAndOwnsThePixels) {
  ResourceCache<Bitmap> pictures(&TheImageLoader());
  Bitmap* plain = nullptr;
  // Letter case and the backslash differ from the file on disk, yet the lookup finds it.
  ASSERT_EQ(pictures.Get("GUI\\Plain.bmp", &plain, "data.pak"), S_OK);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->width, 3);
  EXPECT_EQ(plain->height, 2);
  EXPECT_EQ(plain->GetPixel(2, 1), 0x00FF00u);
  EXPECT_EQ(plain->ownsPixels, 1);
  // ".jpg" anywhere in the name wins over a final ".bmp".
  Bitmap* photo = nullptr;
  ASSERT_EQ(pictures.Get("photo.jpg.bmp", &photo, "data.pak"), S_OK);
  // Only the size is compared, since JPEG does not keep pixels exactly.
  EXPECT_EQ(photo->width, 3);
  EXPECT_EQ(pictures.Get("broken.tga", nullptr, "data.pak"), E_FAIL);
  EXPECT_EQ(pictures.Get("absent.bmp", nullptr, "data.pak"), E_FAIL);
  // The two failed loads leave no entry behind.
  EXPECT_EQ(pictures.Count(), 2);
}

TEST_F(LoaderTest, TextsAreTerminatedCopies) {
  char* text = nullptr;
  ASSERT_EQ(LoadTextFile("NOTE.TXT", &text, "data.pak"), S_OK);
  EXPECT_STREQ(text, "abc");
  // The caller owns this copy and releases it with free; the cached text below stays with its
  // cache.
  std::free(text);
  ResourceCache<char> texts(&TheTextLoader(), 4);
  char* cached = nullptr;
  ASSERT_EQ(texts.Get("note.txt", &cached, "data.pak"), S_OK);
  EXPECT_STREQ(cached, "abc");
  EXPECT_EQ(LoadTextFile("absent.txt", &text, "data.pak"), E_FAIL);
  // A failed load resets the pointer, which still held the freed address.
  EXPECT_EQ(text, nullptr);
}

}  // namespace
