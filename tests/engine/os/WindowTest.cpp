// The choice of the window system's driver: which driver each environment gets, and what the program does when
// there is no screen at all.
#include "engine/os/Window.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(WindowTest, TheDriverFollowsTheNamedScreensAndNoScreenIsRefused) {
  struct Case {
    const char* name;
    const char* requested;
    const char* display;
    const char* wayland;
    bool usable;
    const char* drivers;
    const char* problemNames;  // a fragment the player is told
  };
  const Case cases[] = {
      {"dummy asked for", "dummy", nullptr, nullptr, true, "", ""},
      {"offscreen asked for", "offscreen", nullptr, nullptr, true, "", ""},
      {"a driver asked for beside a display", "wayland", ":0", nullptr, true, "", ""},
      {"an X display", nullptr, ":0", nullptr, true, "x11", "DISPLAY=:0"},
      {"a Wayland display", nullptr, nullptr, "wayland-0", true, "wayland", "WAYLAND_DISPLAY=wayland-0"},
      {"both", nullptr, ":1", "wayland-0", true, "x11,wayland", "DISPLAY=:1 or WAYLAND_DISPLAY=wayland-0"},
      {"none", nullptr, nullptr, nullptr, false, "", "SDL_VIDEODRIVER=dummy"},
      {"all empty", "", "", "", false, "", "neither DISPLAY nor WAYLAND_DISPLAY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VideoDriverChoice choice = ChooseVideoDriver(c.requested, c.display, c.wayland);
    EXPECT_EQ(choice.usable, c.usable);
    EXPECT_EQ(choice.drivers, c.drivers);
    EXPECT_NE(choice.problem.find(c.problemNames), std::string::npos) << choice.problem;
  }
}

struct ProgramRun {
  int exitCode = -1;  // -1: it hung and its alarm ended it, or a signal did
  std::string errorOutput;
};

// Runs the built game in an empty folder with only these environment variables (and private user folders); a
// run that waits for a window that never comes is ended by an alarm after a minute.
ProgramRun RunProgram(const std::vector<std::string>& environment, const std::filesystem::path& folder) {
  ProgramRun run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  const std::string program = std::string(TIDEFRONT_BINARY_DIR) + "/tidefront";
  std::vector<std::string> variables = environment;
  variables.push_back("XDG_DATA_HOME=" + (folder / "data").string());
  variables.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
  variables.push_back("HOME=" + folder.string());
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (chdir(folder.c_str()) != 0) _exit(126);
    alarm(60);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
    run.errorOutput.append(buffer, static_cast<size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

TEST(WindowTest, WithoutAScreenTheProgramEndsAtOnceAndTellsHowToRunHeadless) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    int exitCode;
    std::vector<std::string> told;  // fragments of standard error
  };
  const Case cases[] = {
      {"no display", {}, 1, {"neither DISPLAY nor WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy"}},
      // No X server answers there: SDL must not fall back to a window nobody can see.
      {"a display that is not there", {"DISPLAY=:4711"}, 1, {"DISPLAY=:4711", "SDL_VIDEODRIVER=dummy"}},
      {"headless as asked", {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "TIDEFRONT_RUN_FRAMES=1"}, 0, {}},
  };
  const std::filesystem::path root = std::filesystem::path(TIDEFRONT_BINARY_DIR) / "test-home" / "window-no-display";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const ProgramRun run = RunProgram(c.environment, root);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errorOutput;
    for (const std::string& fragment : c.told)
      EXPECT_NE(run.errorOutput.find(fragment), std::string::npos) << run.errorOutput;
  }
  std::filesystem::remove_all(root);
}

}  // namespace
