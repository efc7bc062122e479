// The package writer: the exact bytes of a package, and the folders it must refuse.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/files/PackFile.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tools/packer/PackWriter.h"

using filetest::Bytes;
using filetest::ScratchFolder;

namespace {

// Packs scratch folders and compares the result with expected bytes or with what PackFile reads
// back. Pack runs the two steps in order: CollectPackItems fills the list, and WritePackage takes
// it over by move only if collecting succeeded, so a false answer can come from either step with
// its reason in error. The name test stops after collecting, and ReadPackage turns a finished
// package into a map for the link tests.
bool Pack(const ScratchFolder& folder, const std::filesystem::path& output, std::string& error) {
  std::vector<packer::PackItem> items;
  return packer::CollectPackItems(folder.Path(), output, items, error) &&
         packer::WritePackage(std::move(items), output, error);
}

TEST(PackerTest, OneEntryPackageByteForByte) {
  ScratchFolder folder;
  filetest::WriteFile(folder.Path() / "a", filetest::TextBytes("xyz"));
  std::string error;
  // The output inside the packed folder is not packed into itself.
  ASSERT_TRUE(Pack(folder, folder.Path() / "data.pak", error)) << error;
  // After the entry count come bit-flipped values: 0x9E is 'a' (0x61) inverted, and the last two
  // words are ~3 and ~15. The data is 3 bytes long and starts at offset 15, straight after the 15
  // bytes of table. A 0xFF in a name would flip to 0x00, the byte that follows the name here.
  Bytes expected = {1, 0, 0, 0, 1, 0x9E, 0x00, 0xFC, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'x', 'y', 'z'};
  EXPECT_EQ(filetest::ReadFile(folder.Path() / "data.pak"), expected);
}

TEST(PackerTest, NamesUseBackslashesAndTheCaseOnDisk) {
  ScratchFolder folder;
  filetest::WriteFile(folder.Path() / "gui" / "Order Move.bmp", {});
  std::vector<packer::PackItem> items;
  std::string error;
  ASSERT_TRUE(packer::CollectPackItems(folder.Path(), folder / "out.pak", items, error)) << error;
  // The file is empty, yet it still has to be collected as an item.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "gui\\Order Move.bmp");
}

TEST(PackerTest, RefusesWhatThePackageCannotHoldAndKeepsTheOldPackage) {
  struct Case {
    const char* what;
    void (*make)(const std::filesystem::path& folder);
  } cases[] = {
      {"duplicate name",
       [](const std::filesystem::path& f) {
         // Where a backslash is an ordinary file name character, these are two separate files, one
         // in a folder and one beside it. Both map to the package name gui\x.bmp.
         filetest::WriteFile(f / "gui" / "x.bmp", {});
         filetest::WriteFile(f / "gui\\x.bmp", {});
       }},
      {"0xFF in a name", [](const std::filesystem::path& f) { filetest::WriteFile(f / "bad\xFF.txt", {}); }},
      {"file past 2^31-1",
       [](const std::filesystem::path& f) {
         filetest::WriteFile(f / "huge.bin", {});
         // 2^31 is one byte more than the limit.
         std::filesystem::resize_file(f / "huge.bin", uint64_t{1} << 31);  // sparse: costs no disk
       }},
      {"package past 2^31-1",
       [](const std::filesystem::path& f) {
         filetest::WriteFile(f / "half1.bin", {});
         filetest::WriteFile(f / "half2.bin", {});
         // Each half fits alone, but 2^30 + 2^30 = 2^31 is over the limit even before the table is
         // counted.
         std::filesystem::resize_file(f / "half1.bin", uint64_t{1} << 30);
         std::filesystem::resize_file(f / "half2.bin", uint64_t{1} << 30);
       }},
  };
  for (const Case& c : cases) {
    // The output has its own folder, so the old package is never among the files being packed.
    ScratchFolder folder, outFolder;
    c.make(folder.Path());
    filetest::WriteFile(outFolder.Path() / "data.pak", filetest::TextBytes("old"));
    std::string error;
    EXPECT_FALSE(Pack(folder, outFolder.Path() / "data.pak", error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(filetest::ReadFile(outFolder.Path() / "data.pak"), filetest::TextBytes("old")) << c.what;
    // A refusal must not leave a half-written temporary file behind either.
    EXPECT_FALSE(std::filesystem::exists(outFolder.Path() / "data.pak.tmp")) << c.what;
  }
}

// Every entry of the package by name, with its bytes, as the game's reader sees them.
std::map<std::string, std::string> ReadPackage(const std::filesystem::path& package) {
  std::map<std::string, std::string> files;
  PackFile pack;
  // The ASSERT macros return without a value, so a function that returns a map has to use EXPECT.
  EXPECT_TRUE(pack.Open(package.c_str()));
  for (int32_t i = 0; i < pack.EntryCount(); ++i) {
    const PackEntry& entry = pack.Entry(i);
    // The string is sized first because ReadAt writes straight into its storage.
    std::string bytes(static_cast<size_t>(entry.size), '\0');
    EXPECT_EQ(pack.ReadAt(entry.offset, entry.size, reinterpret_cast<uint8_t*>(bytes.data())), 0);
    // Building a std::string from a null pointer is undefined, hence the check.
    files[entry.name.Text() != nullptr ? entry.name.Text() : ""] = bytes;
  }
  return files;
}

TEST(PackerTest, LinkedFilesGoInUnderTheirOwnNamesWithTheirTargetsBytes) {
  ScratchFolder outside, folder, outFolder;
  filetest::WriteFile(outside.Path() / "secret.txt", filetest::TextBytes("outer"));
  filetest::WriteFile(folder.Path() / "real.txt", filetest::TextBytes("inner"));
  // A link to a file outside the folder, and an alias of a file inside it.
  std::filesystem::create_symlink(outside.Path() / "secret.txt", folder.Path() / "music.txt");
  // create_symlink does not make parent folders, so gui has to exist first.
  std::filesystem::create_directories(folder.Path() / "gui");
  // A relative target is resolved from the folder holding the link, so ../real.txt in gui means
  // real.txt at the top.
  std::filesystem::create_symlink("../real.txt", folder.Path() / "gui" / "alias.txt");
  std::string error;
  ASSERT_TRUE(Pack(folder, outFolder.Path() / "data.pak", error)) << error;
  const std::map<std::string, std::string> expected = {
      {"music.txt", "outer"}, {"real.txt", "inner"}, {"gui\\alias.txt", "inner"}};
  // Comparing whole maps also catches extra entries, such as one named secret.txt.
  EXPECT_EQ(ReadPackage(outFolder.Path() / "data.pak"), expected);
}

TEST(PackerTest, APlantedLinkAtATemporaryNameIsNeverFollowed) {
  ScratchFolder folder, outFolder;
  filetest::WriteFile(folder.Path() / "a", filetest::TextBytes("xyz"));
  filetest::WriteFile(outFolder.Path() / "victim", filetest::TextBytes("keep"));
  // Opening this name for writing in the ordinary way would follow the link and overwrite victim.
  std::filesystem::create_symlink(outFolder.Path() / "victim", outFolder.Path() / "data.pak.tmp");
  std::string error;
  ASSERT_TRUE(Pack(folder, outFolder.Path() / "data.pak", error)) << error;
  EXPECT_EQ(filetest::ReadFile(outFolder.Path() / "victim"), filetest::TextBytes("keep"));
  // The extra parentheses keep the commas in the map type from splitting the macro's arguments.
  EXPECT_EQ(ReadPackage(outFolder.Path() / "data.pak"), (std::map<std::string, std::string>{{"a", "xyz"}}));
  // is_symlink looks at the link itself and not at its target.
  EXPECT_TRUE(std::filesystem::is_symlink(outFolder.Path() / "data.pak.tmp")) << "the planted link is left alone";
}

}  // namespace
