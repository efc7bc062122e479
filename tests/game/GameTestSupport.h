// Scratch data folders, pictures, XML snippets and log capture shared by the game tests.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/LoadFile.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/LogCapture.h"

namespace gametest {

using filetest::CurrentFolder;
using filetest::ScratchFolder;

// Lets the file layer read loose files (the game switches them on at start-up) for the life of the object.
class LooseFiles {
 public:
  LooseFiles() : previous(SetUseLooseFiles(true)) {}
  ~LooseFiles() { SetUseLooseFiles(previous); }
  LooseFiles(const LooseFiles&) = delete;
  LooseFiles& operator=(const LooseFiles&) = delete;

 private:
  bool previous;
};

// The disk path of a game file name: backslashes become slashes under the folder.
inline std::filesystem::path DiskPath(const std::filesystem::path& folder, std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return folder / name;
}

// Writes a text file at a game file name below the folder.
inline void WriteText(const std::filesystem::path& folder, const std::string& name, const std::string& text) {
  filetest::WriteFile(DiskPath(folder, name), filetest::TextBytes(text));
}

// Writes a picture of one colour at a game file name below the folder (".jpg" names as JPEG, others as BMP).
inline void WritePicture(const std::filesystem::path& folder, const std::string& name, int width, int height,
                         uint32_t colour = 0x336699) {
  const std::filesystem::path path = DiskPath(folder, name);
  std::filesystem::create_directories(path.parent_path());
  Bitmap picture;
  ASSERT_TRUE(picture.Create(width, height));
  picture.Fill(colour);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) {
    ASSERT_EQ(SaveJpeg(path.c_str(), picture.pixels, width, height, 90), 0) << name;
  } else {
    ASSERT_TRUE(SaveBmp(path.c_str(), &picture)) << name;
  }
}

// Writes guitest::DrawBlockStrip's glyph strip at a game file name.
inline void WriteStrip(const std::filesystem::path& folder, const std::string& name, int width, int rows) {
  const std::filesystem::path path = DiskPath(folder, name);
  std::filesystem::create_directories(path.parent_path());
  Bitmap strip;
  ASSERT_NO_FATAL_FAILURE(guitest::DrawBlockStrip(strip, width, rows));
  ASSERT_TRUE(SaveBmp(path.c_str(), &strip)) << name;
}

// A parsed XML document kept for the life of the object.
class Xml {
 public:
  explicit Xml(const std::string& text) {
    document.Parse(text.c_str());
    EXPECT_FALSE(document.Error()) << document.ErrorDesc();
  }
  const TiXmlDocument& Document() const { return document; }
  const TiXmlElement* Root() const { return document.FirstChildElement(); }
  const TiXmlElement* Find(const char* name) const { return document.FirstChildElement(name); }

 private:
  TiXmlDocument document;
};

using testsupport::LogCapture;

}  // namespace gametest
