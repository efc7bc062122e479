// Tellwick itself on its own Xvfb display, driven with xdotool: typed and sent with Return, Esc, a server that
// never answers, and no display at all. Also leaves pictures of the form and of the sending state in the build.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/os/KeyValueStore.h"
#include "tellwick/ReportSettings.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/ProcessGuards.h"

namespace {

using Clock = std::chrono::steady_clock;

// The program beside the tests' own build, started with the test's environment and the given arguments.
pid_t StartTellwick(const std::vector<std::string>& arguments, const std::string& logPath) {
  const std::string program = std::string(TIDEFRONT_BINARY_DIR) + "/tellwick";
  const pid_t child = fork();
  if (child == 0) {
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(log, 1);
    dup2(log, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Waits for the form to be mapped and gives it the keyboard.
bool WaitForForm() {
  return Shell("timeout 10 xdotool search --sync --onlyvisible --name '^Velmarn$' windowfocus >/dev/null 2>&1");
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class TellwickSmokeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    environment.Set("DISPLAY", display.Name());
    // The toolkit's and the X libraries' own allocations live until the process ends.
    environment.Set("ASAN_OPTIONS", "detect_leaks=0");
    // In the run's private home: tests run side by side.
    logPath = std::string(std::getenv("HOME")) + "/tellwick.log";
  }
  void TearDown() override {
    server.Release();
    std::error_code ignored;
    std::filesystem::remove(ReportSettingsPath(), ignored);
    std::filesystem::remove(KeyValueStorePath(), ignored);
  }

  void WriteSettings(int32_t sendReports) {
    std::filesystem::create_directories(std::filesystem::path(ReportSettingsPath()).parent_path());
    std::ofstream(ReportSettingsPath()) << "<settings WebHost=\"" << server.Base() << "\" SendReports=\"" << sendReports
                                        << "\"/>\n";
  }

  void TypeDetails() {
    ASSERT_TRUE(
        Shell("xdotool type --delay 15 'Ann Example' && xdotool key Tab && "
              "xdotool type --delay 15 'ann@example.com'"));
  }

  testsupport::OwnDisplay display;
  testsupport::ScopedEnvironment environment;
  loopback::NoProxy noProxy;
  loopback::Server server;
  std::string logPath;
};

TEST_F(TellwickSmokeTest, TypedDetailsGoOutOnceWithReturn) {
  WriteSettings(0);
  server.SetAnswer(loopback::Answer::Hold, "");
  const pid_t tellwick = StartTellwick({"src=smoke"}, logPath);
  ASSERT_TRUE(WaitForForm()) << ReadText(logPath);
  TypeDetails();
  const std::string pictures = std::string(TIDEFRONT_BINARY_DIR) + "/tellwick-";
  EXPECT_TRUE(Shell("import -window root " + pictures + "form.png"));
  ASSERT_TRUE(Shell("xdotool key Return"));
  ASSERT_TRUE(loopback::WaitFor([this] { return server.Requests() == 1; }, std::chrono::seconds(5)));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_TRUE(Shell("import -window root " + pictures + "sending.png"));
  // A second Return while sending starts nothing.
  Shell("xdotool key Return");
  const auto released = Clock::now();
  server.Release();
  EXPECT_EQ(childprocess::WaitAtMost(tellwick, std::chrono::seconds(5)), 0) << ReadText(logPath);
  EXPECT_LT(Clock::now() - released, std::chrono::milliseconds(2000));
  EXPECT_EQ(server.RequestLines(),
            std::vector<std::string>{"GET /install.html?install=true&a=s&name=Ann%20Example&email=ann%40example%2Ecom "
                                     "HTTP/1.1"});
  const std::string log = ReadText(logPath);
  EXPECT_EQ(log.find("Ann"), std::string::npos) << log;
  EXPECT_EQ(log.find("ann"), std::string::npos) << log;
}

TEST_F(TellwickSmokeTest, EscSendsNothing) {
  WriteSettings(0);
  const pid_t tellwick = StartTellwick({}, logPath);
  ASSERT_TRUE(WaitForForm()) << ReadText(logPath);
  TypeDetails();
  const auto answered = Clock::now();
  ASSERT_TRUE(Shell("xdotool key Escape"));
  EXPECT_EQ(childprocess::WaitAtMost(tellwick, std::chrono::seconds(5)), 0) << ReadText(logPath);
  EXPECT_LT(Clock::now() - answered, std::chrono::milliseconds(2000));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server.Requests(), 0);
}

TEST_F(TellwickSmokeTest, AServerThatNeverAnswersEndsTheRunWithinElevenSeconds) {
  WriteSettings(1);
  server.SetAnswer(loopback::Answer::Hold, "");
  const pid_t tellwick = StartTellwick({}, logPath);
  ASSERT_TRUE(WaitForForm()) << ReadText(logPath);
  TypeDetails();
  const auto answered = Clock::now();
  ASSERT_TRUE(Shell("xdotool key Return"));
  EXPECT_EQ(childprocess::WaitAtMost(tellwick, std::chrono::seconds(11)), 0) << ReadText(logPath);
  EXPECT_LT(Clock::now() - answered, std::chrono::seconds(11));
  EXPECT_EQ(server.Requests(), 1);
}

// No display, or one that refuses the connection: no window, the report alone when it is allowed, exit 0.
TEST_F(TellwickSmokeTest, WithoutADisplayOnlyTheReportGoes) {
  WriteSettings(1);
  for (const char* displayName : {static_cast<const char*>(nullptr), ":4711"}) {
    SCOPED_TRACE(displayName ? displayName : "(unset)");
    environment.Set("DISPLAY", displayName);
    const pid_t tellwick = StartTellwick({"src=smoke"}, logPath);
    EXPECT_EQ(childprocess::WaitAtMost(tellwick, std::chrono::seconds(5)), 0) << ReadText(logPath);
    EXPECT_NE(ReadText(logPath).find("no display"), std::string::npos) << ReadText(logPath);
  }
  EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /install.html?install=true&src=smoke HTTP/1.1",
                                                             "GET /install.html?install=true&src=smoke HTTP/1.1"}));
}

}  // namespace
