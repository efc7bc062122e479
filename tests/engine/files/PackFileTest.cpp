// The package reader: the writer's packages read back whole, the index order, and damaged packages refused.
#include "engine/files/PackFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/core/EngineLog.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/engine/files/PackageFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"

using filetest::Bytes;
using filetest::ScratchFolder;

namespace {

class PackFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEngineLogSink([](const char*) {});
  }
  void TearDown() override { SetEngineLogSink(nullptr); }
  ScratchFolder folder;
};

TEST_F(PackFileTest, ReadsBackEveryFileTheWriterPacked) {
  std::vector<filetest::PackedFile> files = {
      {"ab", filetest::TextBytes("first")},
      {"b", filetest::TextBytes("second")},
      {"aa", {}},
      {"gui\\Order Move.bmp", Bytes(70000, 0xA5)},
      {"sounds\\MenuChange.ogg", {0, 0xFF, 0x80, 0x7F}},
  };
  std::string package = folder / "data.pak";
  filetest::MakePackage(folder.Path() / "source", files, package);

  PackFile pack;
  ASSERT_TRUE(pack.Open(package.c_str()));
  ASSERT_EQ(pack.EntryCount(), 5);
  // Shorter names first, then by bytes.
  EXPECT_STREQ(pack.Entry(0).name.Text(), "b");
  EXPECT_STREQ(pack.Entry(1).name.Text(), "aa");
  EXPECT_STREQ(pack.Entry(2).name.Text(), "ab");
  for (const filetest::PackedFile& file : files) {
    int32_t offset = -1, size = -1;
    ASSERT_TRUE(pack.Find(file.name.c_str(), &offset, &size)) << file.name;
    ASSERT_EQ(size, static_cast<int32_t>(file.bytes.size())) << file.name;
    Bytes read(file.bytes.size() + 1, 0);
    ASSERT_EQ(pack.ReadAt(offset, size, read.data()), 0) << file.name;
    read.pop_back();
    EXPECT_EQ(read, file.bytes) << file.name;
  }
  // Look-ups are exact bytes: another case or the other slash misses.
  for (const char* miss : {"AB", "gui/Order Move.bmp", "gui\\order move.bmp", "", "abc"}) {
    EXPECT_FALSE(pack.Find(miss, nullptr, nullptr)) << miss;
  }
}

TEST_F(PackFileTest, RefusesDamagedPackages) {
  // A valid one-entry package of the file "a" holding "xyz": 5 header bytes, 11 index bytes, 3 data bytes.
  const Bytes valid = {1, 0, 0, 0, 1, 0x9E, 0x00, 0xFC, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'x', 'y', 'z'};
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"negative size", filetest::PackageBytes({{"a", -1, 15}}, 3)},
      {"offset past the end", filetest::PackageBytes({{"a", 3, 100}}, 3)},
      {"offset inside the index", filetest::PackageBytes({{"a", 3, 2}}, 3)},
      {"entry ends past the file", filetest::PackageBytes({{"a", 4, 15}}, 3)},
      {"size and offset overflow together", filetest::PackageBytes({{"a", 0x7FFFFFFF, 15}}, 3)},
      {"count larger than the file can hold",
       [&] {
         Bytes b = valid;
         b[0] = 0xFF;
         b[1] = 0xFF;
         b[2] = 0xFF;
         b[3] = 0x7F;
         return b;
       }()},
      {"count of two with one record",
       [&] {
         Bytes b = valid;
         b[0] = 2;
         return b;
       }()},
  };
  std::string package = folder / "data.pak";
  for (const Case& c : cases) {
    filetest::WriteFile(package, c.bytes);
    PackFile pack;
    EXPECT_FALSE(pack.Open(package.c_str())) << c.what;
    EXPECT_FALSE(pack.IsOpen()) << c.what;
  }
  // Every package cut inside its header or index fails; one cut in the data fails as its entry does not fit.
  for (size_t size = 0; size < valid.size(); ++size) {
    filetest::WriteFile(package, Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size)));
    PackFile pack;
    EXPECT_FALSE(pack.Open(package.c_str())) << "cut at " << size;
  }
  filetest::WriteFile(package, valid);
  PackFile pack;
  EXPECT_TRUE(pack.Open(package.c_str()));
  // A count of zero or below is an empty index.
  filetest::WriteFile(package, {0xFF, 0xFF, 0xFF, 0xFF, 1});
  EXPECT_TRUE(pack.Open(package.c_str()));
  EXPECT_EQ(pack.EntryCount(), 0);
}

TEST_F(PackFileTest, OpensOnlyNamesWithPakOrDat) {
  std::string plain = folder / "data.zip";
  filetest::WriteFile(plain, filetest::PackageBytes({}, 0));
  PackFile pack;
  EXPECT_FALSE(pack.Open(plain.c_str()));
  EXPECT_FALSE(pack.Open(nullptr));
  std::string dat = folder / "stream.dat";
  filetest::WriteFile(dat, filetest::PackageBytes({}, 0));
  EXPECT_TRUE(pack.Open(dat.c_str()));
}

TEST_F(PackFileTest, WhatIsNotAFileIsRefusedAtOnceWithItsReason) {
  // A FIFO in place of data.pak would hang the open; a folder would be taken as a file of absurd size.
  const std::string fifo = folder / "fifo.pak";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folderPak = folder / "folder.pak";
  std::filesystem::create_directories(folderPak);
  for (const std::string& path : {fifo, folderPak}) {
    testsupport::LogCapture log;
    const int status = childprocess::Run(
        [&] {
          PackFile pack;
          return pack.Open(path.c_str()) ? 1 : 0;
        },
        10);
    EXPECT_EQ(status, 0) << path << " (-1: the open hung)";
    PackFile pack;
    EXPECT_FALSE(pack.Open(path.c_str()));
    EXPECT_TRUE(log.Contains("cannot be opened: open \"")) << log.Text();
    EXPECT_TRUE(log.Contains("not a regular file")) << log.Text();
  }
}

}  // namespace
