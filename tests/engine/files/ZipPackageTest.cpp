// The zip reader: exact look-ups with backslashes, the buffer-size protocol, and the two free functions.
#include "engine/files/ZipPackage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <zip.h>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/ChildProcess.h"

using filetest::Bytes;

namespace {

// Writes a deflated zip archive of the given files.
void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  // A failed ASSERT returns from this helper only, and the calling test goes on; it also requires
  // the helper to return void.
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, contents] : files) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    // For empty contents this writes 0 bytes, and the entry still exists in the archive with size
    // 0.
    ASSERT_EQ(zipWriteInFileInZip(zip, contents.data(), static_cast<unsigned>(contents.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

class ZipPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEngineLogSink([](const char*) {});
    MakeZip(archive, {{"gui/Order Move.bmp", std::string(3000, 'm')}, {"readme.txt", "hello"}, {"empty", ""}});
  }
  void TearDown() override { SetEngineLogSink(nullptr); }
  filetest::ScratchFolder folder;
  // Built from folder, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::string archive = folder / "data.zip";
};

TEST_F(ZipPackageTest, ReadsExactNamesWithEitherSlash) {
  ZipPackage zip;
  uint8_t buffer[4096];
  // The size goes in as the capacity of the buffer and comes out as the length of the file, so it
  // is set again before later reads.
  int32_t size = sizeof(buffer);
  // The archive stores this name with a forward slash, and the backslashed request still finds it.
  ASSERT_EQ(zip.ReadFile(archive.c_str(), "gui\\Order Move.bmp", buffer, &size), S_OK);
  EXPECT_EQ(size, 3000);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3000), std::string(3000, 'm'));
  size = sizeof(buffer);
  // The object keeps the archive it loaded first, so this path is not opened. An empty file is a
  // success with size 0, not a failure.
  ASSERT_EQ(zip.ReadFile("ignored once loaded.zip", "empty", buffer, &size), S_OK);
  EXPECT_EQ(size, 0);
  size = sizeof(buffer);
  EXPECT_EQ(zip.ReadFile(archive.c_str(), "gui\\order move.bmp", buffer, &size), MK_E_CANTOPENFILE);
  // A name of 260 characters is refused with E_FAIL, while a shorter one that is merely absent
  // gives MK_E_CANTOPENFILE.
  EXPECT_EQ(zip.ReadFile(archive.c_str(), std::string(260, 'x').c_str(), buffer, &size), E_FAIL);
  EXPECT_EQ(zip.ReadFile(archive.c_str(), nullptr, buffer, &size), E_INVALIDARG);
}

TEST_F(ZipPackageTest, ShortBufferGetsTheSizeNeeded) {
  ZipPackage zip;
  uint8_t buffer[5];
  // One byte less than the 5 of "hello", although the buffer itself has room for them.
  int32_t size = 4;
  ASSERT_EQ(zip.ReadFile(archive.c_str(), "readme.txt", buffer, &size), E_OUTOFMEMORY);
  ASSERT_EQ(size, 5);
  // The size reported by the failed call goes straight back in as the capacity, and an exact fit
  // of 5 is enough: no terminator is added.
  ASSERT_EQ(zip.ReadFile(archive.c_str(), "readme.txt", buffer, &size), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "hello");

  size = 4;
  EXPECT_EQ(ZipReadFile(archive.c_str(), "readme.txt", buffer, &size), E_OUTOFMEMORY);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(ZipReadFile(archive.c_str(), "readme.txt", buffer, &size), S_OK);
}

TEST_F(ZipPackageTest, NegativeBufferSizeIsRefused) {
  ZipPackage zip;
  uint8_t buffer[16] = {};
  // Taken as unsigned, -1 would be 4294967295 and look like ample room, so the sign has to be
  // checked before any comparison with the file's size.
  for (int32_t given : {-1, INT32_MIN}) {
    int32_t size = given;
    EXPECT_EQ(zip.ReadFile(archive.c_str(), "readme.txt", buffer, &size), E_INVALIDARG) << given;
    // Unlike a short buffer, a negative size is left as it was and the size needed is not
    // reported.
    EXPECT_EQ(size, given);
    size = given;
    EXPECT_EQ(ZipReadFile(archive.c_str(), "readme.txt", buffer, &size), E_INVALIDARG) << given;
    EXPECT_EQ(size, given);
  }
  EXPECT_EQ(buffer[0], 0) << "nothing is read into the buffer";
}

TEST_F(ZipPackageTest, AFifoInPlaceOfTheArchiveIsRefusedWithoutWaiting) {
  const std::string fifo = folder / "pipe.zip";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // In a child, so an open that waits for a writer fails the test instead of stopping it.
  const int code = childprocess::Run(
      [&] {
        ZipPackage zip;
        uint8_t buffer[8];
        int32_t size = sizeof(buffer);
        int32_t stated = 0;
        // Each call that does not give E_FAIL sets its own bit, so a code of 5 would mean the
        // first and the third. The single bar runs all three calls, where a logical or would stop
        // early.
        return (zip.ReadFile(fifo.c_str(), "readme.txt", buffer, &size) == E_FAIL ? 0 : 1) |
               (ZipReadFile(fifo.c_str(), "readme.txt", buffer, &size) == E_FAIL ? 0 : 2) |
               (ZipGetFileSize(fifo.c_str(), "readme.txt", &stated) == E_FAIL ? 0 : 4);
      },
      10);
  EXPECT_EQ(code, 0) << "-1: the open hung";
}

TEST_F(ZipPackageTest, FreeFunctionsOpenTheArchiveThemselves) {
  int32_t size = -1;
  EXPECT_EQ(ZipGetFileSize(archive.c_str(), "gui\\Order Move.bmp", &size), S_OK);
  EXPECT_EQ(size, 3000);
  // The free functions report an absent name as E_FAIL, where ZipPackage::ReadFile gives
  // MK_E_CANTOPENFILE.
  EXPECT_EQ(ZipGetFileSize(archive.c_str(), "absent", &size), E_FAIL);
  uint8_t buffer[8];
  size = sizeof(buffer);
  EXPECT_EQ(ZipReadFile(archive.c_str(), "absent", buffer, &size), E_FAIL);
  EXPECT_EQ(ZipReadFile((folder / "none.zip").c_str(), "readme.txt", buffer, &size), E_FAIL);
}

TEST_F(ZipPackageTest, OverlongStoredNamesAreLeftOutOfTheDirectory) {
  const std::string overlong = std::string(300, 'n');
  MakeZip(folder / "long.zip", {{overlong, "long"}, {"after.txt", "kept"}});
  ZipPackage zip;
  uint8_t buffer[16];
  int32_t size = sizeof(buffer);
  // This entry is stored after the overlong one, so reading it shows that the directory scan goes
  // on past a name it leaves out.
  ASSERT_EQ(zip.ReadFile((folder / "long.zip").c_str(), "after.txt", buffer, &size), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "kept");
  size = sizeof(buffer);
  // 259 characters are still short enough to be looked up. Had the stored name been cut to that
  // length instead of left out, this request would find it.
  EXPECT_EQ(zip.ReadFile((folder / "long.zip").c_str(), overlong.substr(0, 259).c_str(), buffer, &size),
            MK_E_CANTOPENFILE);
}

TEST_F(ZipPackageTest, DamagedArchivesFail) {
  ZipPackage zip;
  uint8_t buffer[4096];
  int32_t size = sizeof(buffer);
  filetest::WriteFile(folder.Path() / "junk.zip", filetest::TextBytes("PK but not really a zip"));
  EXPECT_EQ(zip.ReadFile((folder / "junk.zip").c_str(), "readme.txt", buffer, &size), E_FAIL);
  // A failed open leaves the object unloaded, so it does not hold on to the bad archive.
  EXPECT_FALSE(zip.IsLoaded());
  // Flipping bytes inside the compressed data makes the read fail rather than hand out wrong bytes.
  Bytes bytes = filetest::ReadFile(archive);
  // The first entry's data starts at byte 48, after a local header of 30 bytes and a name of 18,
  // so the flips begin 12 bytes into it.
  for (size_t i = 60; i < 70; ++i) bytes[i] ^= 0x5A;
  filetest::WriteFile(folder.Path() / "bent.zip", bytes);
  ZipPackage bent;
  size = sizeof(buffer);
  EXPECT_EQ(bent.ReadFile((folder / "bent.zip").c_str(), "gui/Order Move.bmp", buffer, &size), E_FAIL);
}

}  // namespace
