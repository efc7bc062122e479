// LoadFile: package first, loose files second, the shared buffer, the status codes and the main-thread rule.
#include "engine/files/LoadFile.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/files/PackFile.h"
#include "engine/os/Paths.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/engine/files/PackageFixture.h"

using filetest::Bytes;
using filetest::TextBytes;

namespace {

// Runs in a scratch folder holding "data.pak" and a few loose files, with both switches on.
class LoadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEngineLogSink([](const char*) {});
    filetest::MakePackage(folder.Path() / "packed",
                          {{"gui\\Order Move.bmp", TextBytes("packed picture")},
                           {"both.txt", TextBytes("from the package")},
                           {"empty.txt", {}},
                           {"big.bin", Bytes(5000, 7)}},
                          folder / "data.pak");
    filetest::WriteFile(folder.Path() / "both.txt", TextBytes("from the disk"));
    filetest::WriteFile(folder.Path() / "Sounds" / "MenuChange.OGG", TextBytes("loose sound"));
    filetest::WriteFile(folder.Path() / "loose empty.txt", {});
    filetest::WriteFile(folder.Path() / "Gui" / "order move.bmp", TextBytes("loose picture"));
    ClearPathCache();
    ClosePackFile();
    FreeLoadBuffer();
    SetLoadBufferSize(10240);
    SetUsePackFile(true);
    SetUseLooseFiles(true);
  }
  void TearDown() override {
    ClosePackFile();
    FreeLoadBuffer();
    SetUsePackFile(false);
    SetUseLooseFiles(false);
    SetEngineLogSink(nullptr);
  }

  // Loads the name through LoadFile; the bytes, or the failure code as text.
  std::string Load(const char* name, const char* package = "data.pak") {
    const uint8_t* data = nullptr;
    int32_t size = -1;
    int32_t result = LoadFile(name, package, &data, &size);
    if (Failed(result)) return "failed " + std::to_string(result);
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  }

  filetest::ScratchFolder folder;
  filetest::CurrentFolder current{folder.Path()};
};

TEST_F(LoadFileTest, ServesThePackageFirstThenLooseFiles) {
  const std::string fail = "failed " + std::to_string(E_FAIL);
  struct Case {
    const char* name;
    std::string expected;
    int32_t status;
  } cases[] = {
      {"both.txt", "from the package", 0},
      {"gui\\Order Move.bmp", "packed picture", 0},
      // The package is exact; a name in another case misses it and is found on disk.
      {"GUI\\ORDER MOVE.BMP", "loose picture", -3},
      {"sounds\\menuchange.ogg", "loose sound", -3},
      {"empty.txt", "", 0},
      {"loose empty.txt", "", -3},
      {"nowhere.txt", fail, -3},
      // Names from data may not leave the data folder.
      {"..\\secret.txt", fail, -3},
      {"/etc/hostname", fail, -3},
  };
  filetest::WriteFile(folder.Path().parent_path() / "secret.txt", TextBytes("outside"));
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.name), c.expected) << c.name;
    EXPECT_EQ(LoaderStatus, c.status) << c.name;
  }
  std::filesystem::remove(folder.Path().parent_path() / "secret.txt");
}

TEST_F(LoadFileTest, SwitchesSelectTheSources) {
  SetUseLooseFiles(false);
  EXPECT_EQ(Load("sounds\\menuchange.ogg"), "failed " + std::to_string(E_FAIL));
  EXPECT_EQ(Load("both.txt"), "from the package");
  SetUsePackFile(false);
  SetUseLooseFiles(true);
  EXPECT_EQ(Load("both.txt"), "from the disk");
  SetUseLooseFiles(false);
  EXPECT_EQ(Load("both.txt"), "failed " + std::to_string(E_FAIL));
}

TEST_F(LoadFileTest, PackageNameRulesAndTheFirstPackageStays) {
  // A name without ".pak" or ".dat" is never opened; the loose files serve.
  EXPECT_EQ(Load("both.txt", "data.zip"), "from the disk");
  EXPECT_EQ(LoaderStatus, -2);
  EXPECT_EQ(Load("both.txt", nullptr), "from the disk");
  EXPECT_EQ(LoaderStatus, -1);
  EXPECT_EQ(Load("both.txt", "data.pak"), "from the package");
  EXPECT_EQ(Load("both.txt", "other.pak"), "from the package");
  EXPECT_STREQ(ThePackFile().Path().Text(), "data.pak");
}

TEST_F(LoadFileTest, GrowsTheBufferToExactlyTheLargestFile) {
  SetLoadBufferSize(16);
  EXPECT_TRUE(Load("big.bin") == std::string(5000, '\7'));
  EXPECT_EQ(LoaderStatus, 0);
  EXPECT_EQ(GetLoadBufferSize(), 5000);
  EXPECT_EQ(Load("both.txt"), "from the package");
  EXPECT_EQ(GetLoadBufferSize(), 5000);
  filetest::WriteFile(folder.Path() / "bigger.bin", Bytes(6000, 9));
  EXPECT_TRUE(Load("bigger.bin") == std::string(6000, '\11'));
  EXPECT_EQ(GetLoadBufferSize(), 6000);

  // The caller's buffer too small: the size needed comes back with E_OUTOFMEMORY.
  uint8_t small[10];
  int32_t size = sizeof(small);
  EXPECT_EQ(ReadFileAny("big.bin", "data.pak", small, &size), E_OUTOFMEMORY);
  EXPECT_EQ(size, 5000);
  EXPECT_EQ(LoaderStatus, -4);
}

TEST_F(LoadFileTest, LooseFilesAreMeasuredAndReadWholeIntoTheCallersBuffer) {
  EXPECT_EQ(GetLooseFileSize("sounds\\menuchange.ogg"), 11);
  EXPECT_EQ(GetLooseFileSize("loose empty.txt"), 0);
  EXPECT_EQ(GetLooseFileSize("nowhere.txt"), -1);
  EXPECT_EQ(GetLooseFileSize("Sounds"), -1);
  EXPECT_EQ(GetLooseFileSize("..\\secret.txt"), -1);
  struct Case {
    const char* name;
    int32_t room;
    int32_t result;
  };
  const Case cases[] = {{"sounds\\menuchange.ogg", 11, S_OK},
                        {"sounds\\menuchange.ogg", 10, E_OUTOFMEMORY},
                        {"loose empty.txt", 0, S_OK},
                        {"nowhere.txt", 64, E_FAIL},
                        {"Sounds", 64, E_FAIL}};  // a folder is no file
  for (const Case& c : cases) {
    std::vector<uint8_t> buffer(64, '#');
    EXPECT_EQ(ReadLooseFile(c.name, buffer.data(), c.room), c.result) << c.name << " " << c.room;
    if (c.result == S_OK) {
      EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + c.room), std::string("loose sound", c.room)) << c.name;
    }
    EXPECT_EQ(buffer[11], '#') << c.name;  // nothing written past the file
  }
}

TEST_F(LoadFileTest, PackageThatShrankAfterOpeningFailsInsteadOfGivingStaleBytes) {
  EXPECT_EQ(Load("both.txt"), "from the package");
  // The package loses the tail of its last entry while open: the read comes up short.
  std::filesystem::resize_file(folder.Path() / "data.pak", std::filesystem::file_size(folder.Path() / "data.pak") - 3);
  EXPECT_EQ(Load("gui\\Order Move.bmp"), "loose picture");
  EXPECT_EQ(LoaderStatus, -6);
}

#ifndef NDEBUG
TEST_F(LoadFileTest, OtherThreadsMayNotLoad) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::thread worker([this] { Load("both.txt"); });
        worker.join();
      },
      "main thread");
}
#endif

}  // namespace
