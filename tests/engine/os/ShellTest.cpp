// Programs started for the player: what the started program inherits from the game.
#include "engine/os/Shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// A file the game holds open without close-on-exec (as libraries open theirs) stays the game's alone.
TEST(ShellTest, AStartedProgramInheritsOnlyTheStandardStreams) {
  const std::filesystem::path folder = std::filesystem::path(TIDEFRONT_BINARY_DIR) / "test-home" / "shell";
  std::filesystem::create_directories(folder);
  const std::filesystem::path listing = folder / "descriptors";
  std::filesystem::remove(listing);
  const int opened = open(TIDEFRONT_BINARY_DIR, O_RDONLY);
  ASSERT_GE(opened, 0);
  constexpr int kHeld = 100;
  ASSERT_EQ(dup2(opened, kHeld), kHeld);
  close(opened);

  const std::string partial = (folder / "descriptors.part").string();
  const std::string script = "ls /proc/self/fd > '" + partial + "' && mv '" + partial + "' '" + listing.string() + "'";
  const bool started = StartProgram({"sh", "-c", script});
  close(kHeld);
  ASSERT_TRUE(started);
  for (int wait = 0; wait < 500 && !std::filesystem::exists(listing); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(listing);
  ASSERT_TRUE(in) << "the program never wrote its list";
  std::string entry;
  bool sawStandardOutput = false;
  while (in >> entry) {
    EXPECT_NE(entry, std::to_string(kHeld));
    if (entry == "1") sawStandardOutput = true;
  }
  EXPECT_TRUE(sawStandardOutput);
  EXPECT_FALSE(StartProgram({"tidefront-no-such-program"}));
}

}  // namespace
