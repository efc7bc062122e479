// LogFile: immediate and buffered entries, the cut of long Printf texts, and the machine entries.
#include "engine/platform/LogFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/ChildProcess.h"

namespace {

// A log file of its own in the test's working folder, removed before and after.
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name goes into the file name, so tests in this fixture do not write to each
    // other's files.
    path = std::string("logfile-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    std::remove(path.c_str());
  }
  void TearDown() override { std::remove(path.c_str()); }

  // A missing file and an empty one both read as an empty string here; Exists tells them apart.
  std::string Contents() const {
    std::ifstream file(path, std::ios::binary);
    std::stringstream read;
    read << file.rdbuf();
    return read.str();
  }
  bool Exists() const { return std::ifstream(path).good(); }

  std::string path;
};

}  // namespace

TEST_F(LogFileTest, EntriesAreAppendedAsTheyCome) {
  LogFile log;
  log.SetPath(path.c_str());
  log.Write("first\n");
  // The log is still open to further writes at this point, so the entry must be in the file when
  // Write returns, not when the object goes away.
  EXPECT_EQ(Contents(), "first\n");
  log.Printf("%s %d\n", "second", 2);
  // A null text or a null format adds nothing, and the contents below stay at two lines.
  log.Write(nullptr);
  log.Printf(nullptr);
  EXPECT_EQ(Contents(), "first\nsecond 2\n");
}

TEST_F(LogFileTest, BufferedEntriesReachTheFileAsTheyAreWritten) {
  // A crash during the buffered start-up must find every line before it in the file, in order.
  LogFile framework;  // a second log on the same file, never buffered
  framework.SetPath(path.c_str());
  LogFile log;
  log.SetPath(path.c_str());
  log.SetBuffered(true);
  log.Write("a");
  log.Write("b\n");
  EXPECT_EQ(Contents(), "ab\n");
  log.Printf("%c", 'c');
  // The second log writes between two states of the buffered one. Its line must land after the c
  // already written, which holds only if neither log keeps text back or writes at a remembered
  // position.
  framework.Write("OD FAILED\n");
  EXPECT_EQ(Contents(), "ab\ncOD FAILED\n");
  log.SetBuffered(false);
  // Switching buffering off, even twice, must not write the earlier entries a second time.
  log.SetBuffered(false);
  log.Write("d");
  EXPECT_EQ(Contents(), "ab\ncOD FAILED\nd");
}

TEST_F(LogFileTest, ABufferedLineIsInTheFileWhenTheProgramDiesRightAfter) {
  // The abort runs in a child so that the test outlives it, and Run reports that death as -1.
  const int status = childprocess::Run([&] {
    LogFile log;
    log.SetPath(path.c_str());
    log.SetBuffered(true);
    log.Write("last words\n");
    // abort runs no destructors, so nothing can rescue text still held in the LogFile object. The
    // return after it only gives the lambda its int result.
    std::abort();
    return 0;
  });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(Contents(), "last words\n");
}

TEST_F(LogFileTest, ManyBufferedEntriesCostTimeInProportion) {
  // Forty thousand start-up lines (unknown controls, each logged) must not copy the whole log per line.
  const int status = childprocess::Run(
      [&] {
        LogFile log;
        log.SetPath(path.c_str());
        log.SetBuffered(true);
        for (int i = 0; i < 40000; ++i) log.Printf("Unknown control %d in controls.xml, skipped\n", i);
        log.SetBuffered(false);
        return 0;
      },
      20);
  EXPECT_EQ(status, 0);
  // Entry 39999 is the last of the loop, so finding it shows that the writing got to the end.
  EXPECT_NE(Contents().find("Unknown control 39999 in"), std::string::npos);
}

TEST_F(LogFileTest, EmptyPathWritesNothingAndStillEmptiesTheBuffer) {
  LogFile log;
  log.SetBuffered(true);
  log.Write("lost");
  log.Printf("%s", "lost");
  // Entries written without a path are dropped, not saved for later. Setting a path and switching
  // buffering on and off again must therefore not bring them out, or even create the file.
  log.SetBuffered(false);
  log.SetPath(path.c_str());
  log.SetBuffered(true);
  log.SetBuffered(false);
  EXPECT_FALSE(Exists());
  // An empty path also turns off a log that had a real one.
  log.SetPath("");
  log.Write("lost");
  EXPECT_FALSE(Exists());
}

TEST_F(LogFileTest, PrintfCutsLongTextsAndPathsAreBounded) {
  LogFile log;
  log.SetPath(path.c_str());
  // Of 3000 characters 2047 remain, as many as 2048 bytes hold beside the terminator; the path
  // below is cut to 259 in the same way.
  log.Printf("%s", std::string(3000, 'x').c_str());
  EXPECT_EQ(Contents(), std::string(2047, 'x'));

  LogFile longPath;
  longPath.SetPath(std::string(400, 'p').c_str());
  EXPECT_EQ(std::string(longPath.Path()), std::string(259, 'p'));
}

TEST_F(LogFileTest, MachineEntriesNameTheKernelAndClock) {
  LogFile log;
  log.SetPath(path.c_str());
  LogOSVersion(&log);
  // The first entry is kept because the log appends: its length is where the timer entry starts,
  // and the substr below cuts there.
  const std::string version = Contents();
  EXPECT_EQ(version.rfind("Version: ", 0), 0u) << version;
  EXPECT_NE(version.find("\nBuild "), std::string::npos);
  EXPECT_NE(version.find("\nPlatform: Linux "), std::string::npos);
  EXPECT_EQ(version.substr(version.size() - 2), "\n\n");

  LogTimerInfo(&log);
  const std::string timers = Contents().substr(version.size());
  // The QPF line is the same on each run and is matched whole, while the numbers after QPC and GTC
  // change, so only their labels are checked.
  EXPECT_EQ(timers.rfind("QPF: 1000000000 0\nQPC: ", 0), 0u) << timers;
  EXPECT_NE(timers.find("\nGTC: "), std::string::npos);

  String architecture, processor;
  GetProcessorNames(&architecture, &processor);
  // The names depend on the machine, so the test asks only that both are filled in.
  EXPECT_GT(architecture.length, 0);
  EXPECT_GT(processor.length, 0);
}
