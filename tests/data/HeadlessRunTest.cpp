// The real game, started headless in the built data folder with fresh per-user folders and a run limit: it must
// come up to its title, end cleanly, log its start-up steps without a failure, and save its settings at exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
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

// Games started on their own from the settings and seeded: each makes its world, plays to the run limit and
// ends with the world's digest. One seed gives one digest, another seed another.
TEST(HeadlessRunTest, SeededGamesStartOnTheirOwnAndRepeatTheirWorld) {
  const fs::path folder = TIDEFRONT_BINARY_DIR;
  const fs::path binary = folder / "tidefront";
  ASSERT_TRUE(fs::is_regular_file(binary)) << binary;
  struct Run {
    int players;
    unsigned seed;
    filetest::ScratchFolder home;
    pid_t child = -1;
    std::string digest;
  };
  constexpr int kFrames = 40;
  std::vector<Run> runs(5);
  const int players[] = {2, 3, 4, 2, 2};
  const unsigned seeds[] = {11, 11, 11, 11, 12};
  for (size_t i = 0; i < runs.size(); ++i) {
    Run& run = runs[i];
    run.players = players[i];
    run.seed = seeds[i];
    std::vector<std::string> settings = gameprocess::HeadlessSettings(run.home.Path(), kFrames);
    settings.push_back("TIDEFRONT_SEED=" + std::to_string(run.seed));
    const fs::path user = gameprocess::UserFolder(run.home.Path());
    fs::create_directories(user);
    std::ofstream(user / "settings.xml")
        << "<settings><property name=\"Version\" value=\"2\"/><property name=\"AutoStartGame\" value=\"1\"/>"
        << "<property name=\"VictoryType\" value=\"1\"/><property name=\"MapSize\" value=\"0\"/>"
        << "<property name=\"NumPlayers\" value=\"" << run.players << "\"/>"
        << "<property name=\"AskTutorial\" value=\"0\"/></settings>\n";
    run.child = gameprocess::Start(binary, folder, settings, run.home.Path() / "output.txt");
  }
  for (Run& run : runs) {
    SCOPED_TRACE(std::to_string(run.players) + " players, seed " + std::to_string(run.seed));
    const gameprocess::RunResult result =
        gameprocess::Wait(run.child, run.home.Path() / "output.txt", std::chrono::minutes(3));
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> lines = ReadLines(gameprocess::UserFolder(run.home.Path()) / "log.txt");
    for (const char* step :
         {"GenerateTerrain", "PlaceTerrainObjects", "Created starting objects", "Init player AI", "Init game in"})
      EXPECT_TRUE(LogHas(lines, step)) << step << "\n" << result.output;
    for (const std::string& line : lines) {
      for (const char* word : {"FAILED", "ERROR", "gave up"}) EXPECT_EQ(line.find(word), std::string::npos) << line;
      if (line.rfind("World digest: ", 0) == 0) run.digest = line;
    }
    ASSERT_GT(run.digest.size(), 30u) << "no digest line\n" << result.output;
    EXPECT_EQ(run.digest.find_first_not_of("0123456789abcdef", 14), 30u) << run.digest;
    EXPECT_EQ(run.digest.substr(30), " after " + std::to_string(kFrames) + " frames") << run.digest;
  }
  EXPECT_EQ(runs[0].digest, runs[3].digest) << "one seed, one world";
  EXPECT_NE(runs[0].digest, runs[4].digest) << "another seed, another world";
}

// Waits until the file holds the text; false after the time limit.
bool WaitForText(const fs::path& file, const char* text, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (gameprocess::ReadText(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

size_t CountOf(const std::string& text, const char* piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// Termination signals at the title, one after another as a closed terminal, a second Ctrl+C or `timeout` (the
// program, then its group) send them: each run ends through the normal exit with code 0, saving its settings once.
TEST(HeadlessRunTest, RepeatedTerminationSignalsEndTheGameOnceWithItsSettingsSaved) {
  const fs::path folder = TIDEFRONT_BINARY_DIR;
  struct Case {
    const char* name;
    std::vector<int> signals;
    std::chrono::milliseconds apart;
  };
  const std::vector<Case> cases = {
      {"TERM twice at once", {SIGTERM, SIGTERM}, std::chrono::milliseconds(0)},
      {"TERM twice 1 ms apart", {SIGTERM, SIGTERM}, std::chrono::milliseconds(1)},
      {"INT twice", {SIGINT, SIGINT}, std::chrono::milliseconds(0)},
      {"HUP", {SIGHUP}, std::chrono::milliseconds(0)},
      {"HUP, INT and TERM", {SIGHUP, SIGINT, SIGTERM}, std::chrono::milliseconds(0)},
  };
  struct Running {
    const Case* c;
    filetest::ScratchFolder home;
    pid_t child = -1;
  };
  std::vector<std::unique_ptr<Running>> runs;
  for (const Case& c : cases) {
    auto run = std::make_unique<Running>();
    run->c = &c;
    // No frame limit to speak of: only the signals end these runs.
    run->child =
        gameprocess::Start(folder / "tidefront", folder, gameprocess::HeadlessSettings(run->home.Path(), 1000000),
                           run->home.Path() / "output.txt");
    runs.push_back(std::move(run));
  }
  for (const auto& run : runs) {
    SCOPED_TRACE(run->c->name);
    const fs::path user = gameprocess::UserFolder(run->home.Path());
    // The start-up's log reaches the file at the title, once the data is loaded.
    const bool atTitle = WaitForText(user / "log.txt", "InitializeGame in", std::chrono::seconds(120));
    for (int signal : run->c->signals) {
      kill(run->child, signal);
      if (run->c->apart.count() > 0) std::this_thread::sleep_for(run->c->apart);
    }
    const gameprocess::RunResult result =
        gameprocess::Wait(run->child, run->home.Path() / "output.txt", std::chrono::seconds(60));
    ASSERT_TRUE(atTitle) << result.output;
    ASSERT_TRUE(result.exited) << "ended by a signal, unsaved\n" << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    TiXmlDocument document((user / "settings.xml").string().c_str());
    EXPECT_TRUE(document.LoadFile()) << "settings.xml was not written at exit";
    EXPECT_EQ(CountOf(gameprocess::ReadText(user / "log.txt"), "Settings written"), 1u);
  }
}

// The test switches take plain decimal whole numbers in their range; anything else ends the start at once with
// code 2 and a message naming the variable and its range, before the game opens or writes anything.
TEST(HeadlessRunTest, ARefusedTestSwitchEndsTheStartAtOnce) {
  const fs::path folder = TIDEFRONT_BINARY_DIR;
  struct Case {
    const char* variable;
    const char* value;
    const char* range;
  };
  const Case cases[] = {
      {"TIDEFRONT_RUN_FRAMES", "abc", "from 1 to 2147483647"}, {"TIDEFRONT_RUN_FRAMES", "0", "from 1 to 2147483647"},
      {"TIDEFRONT_RUN_FRAMES", "1e2", "from 1 to 2147483647"}, {"TIDEFRONT_RUN_FRAMES", "", "from 1 to 2147483647"},
      {"TIDEFRONT_SEED", " 7", "from 0 to 4294967295"},        {"TIDEFRONT_SEED", "4294967296", "from 0 to 4294967295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=\"" + c.value + "\"");
    filetest::ScratchFolder home;
    std::vector<std::string> settings = gameprocess::HeadlessSettings(home.Path(), 3);
    const std::string name = std::string(c.variable) + "=";
    settings.erase(std::remove_if(settings.begin(), settings.end(),
                                  [&](const std::string& setting) { return setting.rfind(name, 0) == 0; }),
                   settings.end());
    settings.push_back(name + c.value);
    const auto started = std::chrono::steady_clock::now();
    const gameprocess::RunResult run =
        gameprocess::Run(folder / "tidefront", folder, settings, home.Path() / "output.txt", std::chrono::seconds(60));
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find(std::string(c.variable) + " is \"" + c.value + "\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.range), std::string::npos) << run.output;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_FALSE(fs::exists(gameprocess::UserFolder(home.Path()) / "log.txt")) << "the game started";
  }
}

}  // namespace
