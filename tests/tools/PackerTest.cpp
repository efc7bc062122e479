// The package writer: the exact bytes of a package, and the folders it must refuse.
#include <gtest/gtest.h>

#include "tests/engine/files/FileTestSupport.h"
#include "tools/packer/PackWriter.h"

using filetest::Bytes;
using filetest::ScratchFolder;

namespace {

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
  Bytes expected = {1, 0, 0, 0, 1, 0x9E, 0x00, 0xFC, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'x', 'y', 'z'};
  EXPECT_EQ(filetest::ReadFile(folder.Path() / "data.pak"), expected);
}

TEST(PackerTest, NamesUseBackslashesAndTheCaseOnDisk) {
  ScratchFolder folder;
  filetest::WriteFile(folder.Path() / "gui" / "Order Move.bmp", {});
  std::vector<packer::PackItem> items;
  std::string error;
  ASSERT_TRUE(packer::CollectPackItems(folder.Path(), folder / "out.pak", items, error)) << error;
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
         filetest::WriteFile(f / "gui" / "x.bmp", {});
         filetest::WriteFile(f / "gui\\x.bmp", {});
       }},
      {"0xFF in a name", [](const std::filesystem::path& f) { filetest::WriteFile(f / "bad\xFF.txt", {}); }},
      {"file past 2^31-1",
       [](const std::filesystem::path& f) {
         filetest::WriteFile(f / "huge.bin", {});
         std::filesystem::resize_file(f / "huge.bin", uint64_t{1} << 31);  // sparse: costs no disk
       }},
      {"package past 2^31-1",
       [](const std::filesystem::path& f) {
         filetest::WriteFile(f / "half1.bin", {});
         filetest::WriteFile(f / "half2.bin", {});
         std::filesystem::resize_file(f / "half1.bin", uint64_t{1} << 30);
         std::filesystem::resize_file(f / "half2.bin", uint64_t{1} << 30);
       }},
  };
  for (const Case& c : cases) {
    ScratchFolder folder, outFolder;
    c.make(folder.Path());
    filetest::WriteFile(outFolder.Path() / "data.pak", filetest::TextBytes("old"));
    std::string error;
    EXPECT_FALSE(Pack(folder, outFolder.Path() / "data.pak", error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(filetest::ReadFile(outFolder.Path() / "data.pak"), filetest::TextBytes("old")) << c.what;
    EXPECT_FALSE(std::filesystem::exists(outFolder.Path() / "data.pak.tmp")) << c.what;
  }
}

}  // namespace
