// Tests of whole-file reads, crash-safe replacement and read-only mapping.
#include "engine/os/FileIO.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per test under the build tree, removed afterwards.
class FileIOTest : public ::testing::Test {
 protected:
  // The folder is named after the running test, so tests do not see each other's files. Removing
  // it first clears what a run that ended before TearDown left behind.
  void SetUp() override {
    folder = fs::path(TIDEFRONT_BINARY_DIR) / "scratch" / "FileIO" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string PathOf(const char* name) const { return (folder / name).string(); }

  static void WriteRaw(const std::string& path, const std::string& contents) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next line runs.
    std::ofstream(path, std::ios::binary) << contents;
  }
  static std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Names in the folder, to see that no temporary file is left behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    // The iteration order is unspecified, so tests compare the names only where at most one is
    // expected and otherwise check the count.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path folder;
};

TEST_F(FileIOTest, WriteThenReadGivesTheSameBytesWithNothingElseInTheFolder) {
  const std::string path = PathOf("data.bin");
  for (size_t size : {size_t{0}, size_t{1}, size_t{70000}}) {
    std::vector<uint8_t> written(size);
    for (size_t i = 0; i < size; ++i) written[i] = static_cast<uint8_t>(i * 7 + 3);
    ASSERT_EQ(WriteFileAtomic(path.c_str(), written.data(), size), S_OK) << size;
    // The two old bytes must be replaced, not appended to. For size 0 this shows that an empty
    // file reads as an empty vector.
    std::vector<uint8_t> read{9, 9};
    ASSERT_EQ(ReadWholeFile(path.c_str(), read), S_OK) << size;
    EXPECT_EQ(read, written) << size;
    EXPECT_EQ(Entries(), std::vector<std::string>{"data.bin"}) << size;
  }
}

TEST_F(FileIOTest, ReplacingKeepsThePermissionBitsOfTheOldFile) {
  const std::string path = PathOf("settings.xml");
  WriteRaw(path, "old");
  // An atomic replace puts a new file in the old one's place, which would get default permissions
  // unless the old bits were carried over.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(WriteFileAtomic(path.c_str(), "new", 3), S_OK);
  EXPECT_EQ(ReadRaw(path), "new");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileIOTest, ReadingRefusesWhatIsNotAFile) {
  // The vector starts with a byte in it, so finding it empty shows that a failed read clears its
  // output.
  std::vector<uint8_t> bytes{1};
  EXPECT_EQ(ReadWholeFile(PathOf("missing").c_str(), bytes), E_FILE_OPEN);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(ReadWholeFile(folder.string().c_str(), bytes), E_FILE_OPEN);
  EXPECT_EQ(ReadWholeFile("", bytes), E_FILE_OPEN);
  EXPECT_EQ(ReadWholeFile(nullptr, bytes), E_FILE_OPEN);
  EXPECT_NE(std::string(LastFileError()), "");
}

TEST_F(FileIOTest, AReadTakesTheFileSizeOnceAndRefusesPastItsLimit) {
  // A file near the read limit must not briefly take twice its size while it is read.
  const std::string path = PathOf("large.bin");
  WriteRaw(path, std::string(100000, 'x'));
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile(path.c_str(), bytes), S_OK);
  EXPECT_EQ(bytes.size(), 100000u);
  // One spare byte is allowed. A buffer grown by doubling while reading would end well above this
  // bound.
  EXPECT_LE(bytes.capacity(), 100001u);

  EXPECT_EQ(ReadWholeFile(path.c_str(), bytes, 100000), S_OK);
  // The limit is inclusive: 100000 bytes pass a limit of 100000 and fail one of 99999, and the
  // failure leaves no partial contents.
  EXPECT_EQ(ReadWholeFile(path.c_str(), bytes, 99999), E_FILE_IO);
  EXPECT_TRUE(bytes.empty());
  EXPECT_NE(std::string(LastFileError()).find("larger than 99999 bytes"), std::string::npos) << LastFileError();
}

TEST_F(FileIOTest, ALinkToAFileIsWrittenThroughAndAnyOtherLinkIsReplaced) {
  const std::string real = PathOf("real.xml");
  WriteRaw(real, "old");
  const std::string link = PathOf("settings.xml");
  fs::create_symlink(real, link);
  ASSERT_EQ(WriteFileAtomic(link.c_str(), "new", 3), S_OK);
  // A plain rename onto the path would replace the link by a file, so the write has to go to the
  // link's target.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadRaw(real), "new");

  // A link to a device or to nothing never has the device written or a file made elsewhere.
  for (const char* target : {"/dev/zero", "missing-target"}) {
    const std::string other = PathOf("other.xml");
    // Removes the regular file that the previous round left under this name, since a symlink
    // cannot be created over it.
    fs::remove(other);
    fs::create_symlink(target, other);
    ASSERT_EQ(WriteFileAtomic(other.c_str(), "mine", 4), S_OK) << target;
    EXPECT_FALSE(fs::is_symlink(other)) << target;
    EXPECT_EQ(ReadRaw(other), "mine") << target;
  }
  // A relative target is resolved from the link's own folder, so this is where a write through the
  // dangling link would have made a file.
  EXPECT_FALSE(fs::exists(PathOf("missing-target")));
}

TEST_F(FileIOTest, NewFilesOfKilledWritersAreRemovedAndLiveOnesStay) {
  // A writer killed between its write and its rename leaves "<name>.tmp.<pid>.<n>" behind.
  const pid_t dead = childprocess::Start([] { return 0; });
  // Waiting also reaps the child. Until then its process id would still exist and its file could
  // pass for that of a live writer.
  ASSERT_EQ(childprocess::Wait(dead), 0);
  const std::string deadFile = PathOf(("settings.xml.tmp." + std::to_string(dead) + ".0").c_str());
  const std::string liveFile = PathOf(("settings.xml.tmp." + std::to_string(getpid()) + ".3").c_str());
  WriteRaw(deadFile, "half");
  WriteRaw(liveFile, "busy");
  // These names come close to the pattern but break it: no process id, a letter within the id, or
  // nothing after the last dot. The last is an ordinary file.
  for (const char* kept : {"notes.tmp.txt", "a.tmp.12x.1", "a.tmp.1.", "settings.xml"}) WriteRaw(PathOf(kept), "k");
  EXPECT_EQ(RemoveDeadWritersFiles(folder.string().c_str()), 1);
  EXPECT_FALSE(fs::exists(deadFile));
  EXPECT_TRUE(fs::exists(liveFile));
  // The live writer's file and the four kept names.
  EXPECT_EQ(Entries().size(), 5u);
  EXPECT_EQ(RemoveDeadWritersFiles(PathOf("missing").c_str()), 0);
}

TEST_F(FileIOTest, FailedReplaceLeavesTheOldStateAndNoTemporaryFile) {
  // No folder to create the new file in.
  EXPECT_EQ(WriteFileAtomic(PathOf("nowhere/file.bin").c_str(), "x", 1), E_FILE_OPEN);
  EXPECT_TRUE(Entries().empty());

  // The rename cannot put a file over a folder that holds something.
  const std::string taken = PathOf("taken");
  // Here the new file can be created and only the rename fails, hence E_FILE_IO below where the
  // missing folder gave E_FILE_OPEN. The temporary file already exists by then and has to be
  // removed.
  fs::create_directories(fs::path(taken) / "inside");
  EXPECT_EQ(WriteFileAtomic(taken.c_str(), "x", 1), E_FILE_IO);
  EXPECT_TRUE(fs::is_directory(fs::path(taken) / "inside"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"taken"});
}

TEST_F(FileIOTest, WriteFailingHalfWayLeavesTheOldFileWhole) {
  const std::string path = PathOf("save.bin");
  WriteRaw(path, "the old saved game");
  std::vector<uint8_t> large(1 << 20, 0xAB);

  // A file size limit makes the write fail part of the way through, as a full disk would.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process. With it ignored, the write past the limit returns an
  // error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without privileges.
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  int32_t result = WriteFileAtomic(path.c_str(), large.data(), large.size());
  // The limit and the handler are restored before the result is checked, as they apply to the
  // whole test process and would affect later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(result, E_FILE_IO);
  EXPECT_EQ(ReadRaw(path), "the old saved game");
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.bin"});
}

TEST_F(FileIOTest, AWriteOverTheFileSizeLimitFailsWithoutEndingTheProgram) {
  const std::string path = PathOf("save.bin");
  WriteRaw(path, "the old saved game");
  std::vector<uint8_t> large(1 << 20, 0xAB);
  // The child starts as a fresh game does, with the signal's default action, which ends a process
  // that writes past its limit.
  const int code = childprocess::Run([&] {
    // The signal action and the limit are changed inside the child only, so nothing has to be
    // restored here. Exit code 2 means the limit could not be set, 1 that the write returned
    // something other than E_FILE_IO.
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limited{};
    getrlimit(RLIMIT_FSIZE, &limited);
    limited.rlim_cur = 4096;
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0) return 2;
    return WriteFileAtomic(path.c_str(), large.data(), large.size()) == E_FILE_IO ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "-1: the write ended the process";
  EXPECT_EQ(ReadRaw(path), "the old saved game");
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.bin"});
}

TEST_F(FileIOTest, WhatIsNotARegularFileIsRefusedWithoutWaitingOrReadingForever) {
  const std::string fifo = PathOf("fifo");
  // Opening a pipe for reading normally blocks until a writer opens it, and none ever does here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string zeros = PathOf("zeros");
  fs::create_symlink("/dev/zero", zeros);
  for (const std::string& path : {fifo, zeros, std::string("/dev/null")}) {
    // In a child, so a read that blocks or never ends fails the test instead of stopping it.
    const int code = childprocess::Run(
        [&] {
          std::vector<uint8_t> bytes;
          MappedFile mapped;
          // The two checks use separate bits, so the code tells them apart: 1 for the read, 2 for
          // the mapping, 3 for both.
          return (ReadWholeFile(path.c_str(), bytes) == E_FILE_OPEN ? 0 : 1) |
                 (mapped.Open(path.c_str()) == E_FILE_OPEN ? 0 : 2);
        },
        10);
    EXPECT_EQ(code, 0) << path << " (-1: the read hung or ran out of memory)";
  }
}

TEST_F(FileIOTest, MappingShowsTheFileAndSurvivesItsReplacement) {
  const std::string path = PathOf("stream.dat");
  WriteRaw(path, "pictures");
  MappedFile mapped;
  ASSERT_EQ(mapped.Open(path.c_str()), S_OK);
  ASSERT_TRUE(mapped.IsOpen());
  ASSERT_EQ(mapped.Size(), 8u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.Data()), mapped.Size()), "pictures");

  // A replaced file leaves the reader's view on the old contents.
  ASSERT_EQ(WriteFileAtomic(path.c_str(), "x", 1), S_OK);
  // The replacement gives the name to a new file. The mapping still refers to the old one, which
  // lives on until it is unmapped.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.Data()), mapped.Size()), "pictures");

  MappedFile moved(std::move(mapped));
  // The moved-from object must be closed, or both objects would try to release the same view.
  EXPECT_FALSE(mapped.IsOpen());
  EXPECT_EQ(moved.Size(), 8u);
  moved.Close();
  EXPECT_FALSE(moved.IsOpen());
  EXPECT_EQ(moved.Data(), nullptr);
}

// An empty file can be opened, but a mapping of length zero is not possible, so it gets E_FILE_MAP
// where a missing file or a folder gets E_FILE_OPEN.
TEST_F(FileIOTest, MappingRefusals) {
  const std::string empty = PathOf("empty.dat");
  WriteRaw(empty, "");
  struct Case {
    std::string path;
    int32_t expected;
  } cases[] = {
      {PathOf("missing.dat"), E_FILE_OPEN},
      {folder.string(), E_FILE_OPEN},
      {empty, E_FILE_MAP},
  };
  for (const auto& c : cases) {
    MappedFile mapped;
    EXPECT_EQ(mapped.Open(c.path.c_str()), c.expected) << c.path;
    EXPECT_FALSE(mapped.IsOpen()) << c.path;
    EXPECT_EQ(mapped.Size(), 0u) << c.path;
  }
}

}  // namespace
