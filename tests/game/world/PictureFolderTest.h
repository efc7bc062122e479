// Shared set-up of the world tests that load pictures: a data folder made for the test, current while it lives,
// with a picture cache reading loose files from it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/files/LoadFile.h"
#include "engine/files/Loader.h"
#include "engine/files/ResourceCache.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "game/world/FrameContext.h"
#include "game/services/PictureSource.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/game/world/WorldTestSupport.h"

namespace worldtest {

// A world test whose frame context reads its pictures from the test's own folder.
class PictureFolderTest : public PoolTest {
 protected:
  PictureFolderTest() : current(folder.Path()), pictures(cache, nullptr) {
    context.Pictures = &pictures;
    looseFilesBefore = SetUseLooseFiles(true);
  }
  ~PictureFolderTest() override { SetUseLooseFiles(looseFilesBefore); }

  // Writes a picture whose pixels come from colour(index) (index = y * width + x).
  template <typename Colour>
  void WritePicture(const std::string& name, int width, int height, Colour colour) {
    std::string path = name;
    for (char& c : path) c = c == '\\' ? '/' : c;
    std::filesystem::create_directories((folder.Path() / path).parent_path());
    Bitmap picture;
    ASSERT_TRUE(picture.Create(width, height));
    for (int i = 0; i < width * height; ++i) picture.pixels[i] = colour(i);
    ASSERT_TRUE(SaveBmp(path.c_str(), &picture));
  }

  bool looseFilesBefore = false;
  filetest::ScratchFolder folder;
  filetest::CurrentFolder current;
  ResourceCache<Bitmap> cache{&TheImageLoader()};
  CachePictureSource pictures;
  FrameContext context;
};

}  // namespace worldtest
