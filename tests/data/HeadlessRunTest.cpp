// The real game, started headless in the built data folder with fresh per-user folders and a run limit: it must
// come up to its title, end cleanly, log its start-up steps without a failure, and save its settings at exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/GameProcess.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool LogHas(const std::vector<std::string>& lines, const char* text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(HeadlessRunTest, GameReachesItsTitleAndSavesItsSettingsAtExit) {
  const fs::path folder = TIDEFRONT_BINARY_DIR;
  const fs::path binary = folder / "tidefront";
  ASSERT_TRUE(fs::is_regular_file(binary)) << binary;
  filetest::ScratchFolder home;
  const std::vector<std::string> settings = gameprocess::HeadlessSettings(home.Path(), 30);
  // The test build's game lies in a folder named "test": a run that took that for the "test" argument would
  // start games on its own instead of staying at the title.
  const gameprocess::RunResult run = gameprocess::Run(binary, folder, settings, home.Path() / "output.txt");
  ASSERT_TRUE(run.exited) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;

  const fs::path userFolder = home.Path() / "data" / "Velmarn" / "Tidefront";
  const fs::path log = userFolder / "log.txt";
  ASSERT_TRUE(fs::exists(log)) << "the run wrote no log at " << log << "\n" << run.output;
  const std::vector<std::string> lines = ReadLines(log);

  // The start-up steps, in their order.
  const char* const steps[] = {"Tidefront",        "Window ",
                               "Loaded schema in", "First file open took",
                               "Loaded fonts in",  "Loaded gui config in",
                               "InitializeGame in"};
  size_t next = 0;
  for (const std::string& line : lines)
    if (next < std::size(steps) && line.find(steps[next]) != std::string::npos) ++next;
  EXPECT_EQ(next, std::size(steps)) << "the log misses the start-up step \""
                                    << (next < std::size(steps) ? steps[next] : "") << "\" or has it out of order";

  // Nothing failed, and the title was never left for a game, with one allowance: a build without the stream
  // writer has no picture stream to map. With one, the game maps it whole.
  const bool streamBuilt = fs::exists(folder / "stream-48-32.dat");
  const char* const forbidden[] = {"FAILED", "ERROR", "Error ", "DrawInitGame", "Loaded units in"};
  bool streamLoaded = false;
  for (const std::string& line : lines) {
    streamLoaded = streamLoaded || line.find("Loaded stream in") != std::string::npos;
    const bool streamMissing = !streamBuilt && (line.find("stream load") != std::string::npos ||
                                                line.find("CreateFileForMapping") != std::string::npos);
    if (streamMissing) continue;
    for (const char* word : forbidden) EXPECT_EQ(line.find(word), std::string::npos) << line;
  }
  EXPECT_EQ(streamLoaded, streamBuilt) << "the picture stream beside the game was not loaded";

  // The settings written at exit: the root "settings", the version first, and the help list at the end.
  TiXmlDocument document((userFolder / "settings.xml").string().c_str());
  ASSERT_TRUE(document.LoadFile()) << "settings.xml was not written at exit";
  TiXmlElement* root = document.FirstChildElement("settings");
  ASSERT_NE(root, nullptr);
  TiXmlElement* first = root->FirstChildElement("property");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->Attribute("name"), "Version");
  EXPECT_STREQ(first->Attribute("value"), "2");
  EXPECT_NE(root->FirstChildElement("AutoHelpDone"), nullptr);
}

// Started from another folder (as `build/release/tidefront` from the project root), the game finds its data beside
// its program; a program with no data beside it and none in the current folder says where it looked.
TEST(HeadlessRunTest, GameFindsItsDataBesideItsProgramFromAnyFolder) {
  const fs::path folder = TIDEFRONT_BINARY_DIR;
  const fs::path binary = folder / "tidefront";
  ASSERT_TRUE(fs::is_regular_file(binary)) << binary;
  filetest::ScratchFolder home;
  const std::vector<std::string> settings = gameprocess::HeadlessSettings(home.Path(), 30);

  const gameprocess::RunResult run = gameprocess::Run(binary, home.Path(), settings, home.Path() / "output.txt");
  ASSERT_TRUE(run.exited) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> lines = ReadLines(home.Path() / "data" / "Velmarn" / "Tidefront" / "log.txt");
  EXPECT_TRUE(LogHas(lines, "Loaded schema in")) << run.output;
  EXPECT_TRUE(LogHas(lines, "InitializeGame in")) << run.output;
  EXPECT_FALSE(LogHas(lines, "Failed to load the schema")) << run.output;

  // A copy of the program in a folder without data, started from another folder without data.
  const fs::path lonely = home.Path() / "lonely";
  const fs::path elsewhere = home.Path() / "elsewhere";
  fs::create_directories(lonely);
  fs::create_directories(elsewhere);
  fs::copy_file(binary, lonely / "tidefront");
  const gameprocess::RunResult missing =
      gameprocess::Run(lonely / "tidefront", elsewhere, settings, home.Path() / "missing.txt");
  ASSERT_TRUE(missing.exited) << missing.output;
  EXPECT_EQ(missing.exitCode, 1) << missing.output;
  EXPECT_NE(missing.output.find("The game's data was not found"), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find(lonely.string() + "/"), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find(elsewhere.string()), std::string::npos) << missing.output;
}

}  // namespace
