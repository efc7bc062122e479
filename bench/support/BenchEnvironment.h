// The start-up the game benchmark programs share: in the built data folder, and for whole games headless with
// private user folders.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace benchsupport {

// The build folder holds the data and the program; the benchmark program lives one folder below it.
inline std::filesystem::path BuildFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// Makes the build folder current, so the data opens by the names the game uses; a program that cannot stops.
inline void EnterBuildFolder() {
  if (chdir(BuildFolder().c_str()) != 0) std::abort();
}

// Runs every game in the data folder, headless, with user folders below "/tmp/tidefront-<name>-XXXXXX" that
// FreshUserFolders empties and points the game at.
struct BenchEnvironment {
  std::filesystem::path userRoot;

  explicit BenchEnvironment(const std::string& name) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string pattern = "/tmp/tidefront-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    userRoot = pattern;
    EnterBuildFolder();
  }
  ~BenchEnvironment() {
    std::error_code ignored;
    std::filesystem::remove_all(userRoot, ignored);
  }
  BenchEnvironment(const BenchEnvironment&) = delete;
  BenchEnvironment& operator=(const BenchEnvironment&) = delete;

  void FreshUserFolders() const {
    std::error_code ignored;
    std::filesystem::remove_all(userRoot / "data", ignored);
    std::filesystem::remove_all(userRoot / "config", ignored);
    setenv("XDG_DATA_HOME", (userRoot / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (userRoot / "config").c_str(), 1);
  }
  // The game's log of the last run.
  std::string Log() const {
    std::ifstream file(userRoot / "data" / "Velmarn" / "Tidefront" / "log.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

}  // namespace benchsupport
