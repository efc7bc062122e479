// The path routine: slashes, case-blind matching with its cache, and refusal of names that leave the data.
#include "engine/os/Paths.h"

#include <gtest/gtest.h>

#include "tests/engine/files/FileTestSupport.h"

using filetest::CurrentFolder;
using filetest::ScratchFolder;

namespace {

// Writes two files with mixed-case names into a scratch folder, makes that folder the current one
// and resolves names against it. Data names are relative, so their results are relative too; names
// from the program may be absolute. The scratch folder is declared before the member that enters
// it, because members are built in that order.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    filetest::WriteFile(folder.Path() / "Gui" / "Order Move.bmp", filetest::TextBytes("x"));
    filetest::WriteFile(folder.Path() / "sounds" / "MenuChange.ogg", filetest::TextBytes("y"));
    // The cache is shared by the whole process, so listings from earlier tests are dropped once
    // the files are in place.
    ClearPathCache();
  }
  ScratchFolder folder;
  CurrentFolder current{folder.Path()};
};

TEST_F(PathsTest, MatchesEachComponentIgnoringCase) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"gui\\order move.bmp", "Gui/Order Move.bmp"},
      {"GUI/ORDER MOVE.BMP", "Gui/Order Move.bmp"},
      {"Gui\\Order Move.bmp", "Gui/Order Move.bmp"},
      {".\\sounds\\\\menuchange.OGG", "sounds/MenuChange.ogg"},
      // Missing parts keep the caller's spelling so the result can name a new file.
      {"gui\\new folder\\Shot.bmp", "Gui/new folder/Shot.bmp"},
      {"missing.txt", "missing.txt"},
  };
  for (const Case& c : cases) {
    std::string path;
    ASSERT_TRUE(ResolvePath(c.name, PathSource::Data, path)) << c.name;
    EXPECT_EQ(path, c.expected) << c.name;
  }
}

TEST_F(PathsTest, RefusesNamesThatLeaveTheDataFolder) {
  const char* refused[] = {
      "..\\settings.xml", "gui\\..\\..\\x", "/etc/passwd", "\\etc\\passwd", "C:\\game\\x", "", "."};
  for (const char* name : refused) {
    // The starting text shows that a refusal empties the result instead of leaving an old path
    // behind.
    std::string path = "untouched";
    EXPECT_FALSE(ResolvePath(name, PathSource::Data, path)) << name;
    EXPECT_TRUE(path.empty()) << name;
  }
  std::string path;
  EXPECT_FALSE(ResolvePath(nullptr, PathSource::Program, path));
}

TEST_F(PathsTest, ProgramNamesMayBeAbsolute) {
  std::string path;
  std::string absolute = (folder.Path() / "gui" / "ORDER MOVE.bmp").string();
  ASSERT_TRUE(ResolvePath(absolute.c_str(), PathSource::Program, path));
  EXPECT_EQ(path, (folder.Path() / "Gui" / "Order Move.bmp").string());
}

TEST_F(PathsTest, SeesFilesMadeAfterTheFolderWasCached) {
  std::string path;
  // This look-up puts the Gui folder in the cache, so the next one can only succeed if a miss
  // notices the new file.
  ASSERT_TRUE(ResolvePath("gui\\order move.bmp", PathSource::Data, path));
  filetest::WriteFile(folder.Path() / "Gui" / "Later.TGA", filetest::TextBytes("z"));
  ASSERT_TRUE(ResolvePath("gui\\later.tga", PathSource::Data, path));
  EXPECT_EQ(path, "Gui/Later.TGA");
}

TEST_F(PathsTest, PrefersTheExactSpellingAmongCaseVariants) {
  filetest::WriteFile(folder.Path() / "sounds" / "menuchange.ogg", filetest::TextBytes("lower"));
  std::string path;
  for (const char* name : {"sounds\\menuchange.ogg", "sounds\\MenuChange.ogg"}) {
    ASSERT_TRUE(ResolvePath(name, PathSource::Data, path));
    // Adding 7 skips "sounds\", leaving the file name exactly as asked for.
    EXPECT_EQ(path, std::string("sounds/") + (name + 7));
  }
}

}  // namespace
