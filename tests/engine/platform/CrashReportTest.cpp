// Crash reports: a child process dies by each fatal signal and leaves a readable report; status names.
#include "engine/platform/CrashReport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/os/CrashReport.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/ProcessGuards.h"

namespace {

TEST(CrashReportTest, StatusNames) {
  struct Case {
    int32_t status;
    const char* name;
  };
  // Statuses 1 to 7 have names of their own; 0 and the values just outside, 8 and -1, share
  // INVALID_ERROR.
  const Case cases[] = {{0, "INVALID_ERROR"},     {1, "DEATH_ERROR"},
                        {2, "DUMP_SUCCEEDED"},    {3, "MINIDUMPWRITEDUMP_FAILED"},
                        {4, "OPEN_DUMP_FAILED"},  {5, "DBGHELP_MISSING_EXPORTS"},
                        {6, "DBGHELP_NOT_FOUND"}, {7, "BAD_PARAM"},
                        {8, "INVALID_ERROR"},     {-1, "INVALID_ERROR"}};
  for (const Case& c : cases) EXPECT_STREQ(MiniDumpStatusName(c.status), c.name) << c.status;
}

TEST(CrashReportTest, FatalSignalsLeaveAReportAndStillEndTheProgram) {
  filetest::ScratchFolder scratch;
  // The report is looked for below the data home, so the variable points at the scratch folder
  // before the handlers are installed.
  testsupport::ScopedEnvironment dataHome("XDG_DATA_HOME", scratch.Path().c_str());
  ASSERT_EQ(InstallCrashReport(), kDumpSucceeded);
  const std::string report = scratch / "Velmarn/Tidefront/crash.txt";

  struct Case {
    int signal;
    const char* name;
  };
  const Case cases[] = {
      {SIGABRT, "SIGABRT"}, {SIGSEGV, "SIGSEGV"}, {SIGFPE, "SIGFPE"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A report left by the previous signal would otherwise satisfy the checks for this one.
    std::remove(report.c_str());
    // The child inherits the handlers installed above, so one installation serves the five signals
    // and the test process itself survives.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A core limit of zero keeps these deliberate deaths from leaving core files behind.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      raise(c.signal);
      // Reached only if the signal did not end the child. The plain exit then fails WIFSIGNALED in
      // the parent, and _exit avoids running the parent's exit handlers in the copy.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Writing the report must not swallow the signal: the parent has to see the same one that was
    // raised.
    EXPECT_EQ(WTERMSIG(status), c.signal);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    // Searching backwards from position 0 can match only at the start, so the heading and signal
    // name must open the report.
    EXPECT_EQ(content.rfind("Tidefront crash report\nSignal: " + std::string(c.name), 0), 0u) << content.substr(0, 200);
    EXPECT_NE(content.find("tidefront_tests"), std::string::npos);
    // Frames name the program file and offsets that addr2line turns into source lines.
    EXPECT_NE(content.find("tidefront_tests(", content.find("\nBacktrace:\n")), std::string::npos);
    EXPECT_NE(content.find("\nMemory map:\n"), std::string::npos);
  }

  // Handlers belong to the whole process, so they are taken out before other tests run in it.
  RemoveCrashHandlers();
}

}  // namespace
