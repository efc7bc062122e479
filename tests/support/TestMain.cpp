// The test program's entry: a headless, private environment for every test, then GoogleTest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// Sanitizer defaults live in the program, so they hold however the tests are started (ctest, by hand, a debugger).
extern "C" const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
extern "C" const char* __lsan_default_suppressions() {
  // Leaks inside system libraries that SDL loads at start-up; none of them is ours.
  return "leak:libdbus\nleak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libasound\nleak:libpulse\n";
}

namespace {

std::filesystem::path privateHome;
pid_t homeOwner = 0;

// Removes the run's private home when the program ends, whatever the tests left there; a forked child
// that exits never takes its parent's folder with it.
void RemovePrivateHome() {
  if (getpid() != homeOwner) return;
  std::error_code ignored;
  std::filesystem::remove_all(privateHome, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  // SDL's dummy drivers: no window or sound device is ever needed.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  // Each run gets its own per-user folders, so tests running side by side never share a settings file
  // and nothing lands in the real home folder.
  std::filesystem::path base = std::filesystem::path(TIDEFRONT_BINARY_DIR) / "test-home";
  std::error_code error;
  std::filesystem::create_directories(base, error);
  std::string pattern = (base / "run-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "Cannot make a private home under %s\n", base.c_str());
    return 1;
  }
  const std::filesystem::path home = pattern;
  privateHome = home;
  homeOwner = getpid();
  std::atexit(RemovePrivateHome);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);

  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
