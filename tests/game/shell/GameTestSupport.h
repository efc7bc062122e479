// What the game-shell tests share: a private data folder and user folder per test, the test clock, the run limit,
// a Game whose hooks a test can steer, and the game's log read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "game/world/Unit.h"
#include "game/world/World.h"
#include "engine/files/LoadFile.h"
#include "engine/os/Clock.h"
#include "engine/os/Window.h"
#include "engine/os/WindowMessageBox.h"
#include "game/shell/Game.h"

namespace gametest {

// A Game whose start-up hooks a test can make fail or watch; everything else is the real game.
class TestGame : public Game {
 public:
  std::function<int32_t()> loadSettings;
  std::function<int32_t()> initializeGame;
  std::function<int32_t()> drawGame;
  std::function<void(TestGame&)> afterFrame;  // runs after each whole frame
  std::function<void(StartupParams&)> adjustParams;
  int32_t initInstanceResult = S_OK;
  int32_t packageNameCalls = 0;

  // The game's private state, named as the game names it, for tests to read and steer.
  Array<String>& commandLine = Game::commandLine;
  GameClocks& clocks = Game::clocks;
  GameStartupData& startup = Game::startup;
  SchemaDocument& schema = Game::startup.schema;
  GameSound& sound = Game::sound;
  MessageList& messages = Game::messages;
  FrameContext& frameContext = Game::frameContext;
  GameGuiAnimations& guiAnimationList = Game::guiAnimationList;
  GuiLayout& guiLayout = Game::guiLayout;
  Languages& languages = Game::languages;
  ControlSettings& controls = Game::controls;
  GameHostSet& hosts = Game::hosts;
  GameSessionHost& sessionHost = Game::hosts.session;
  GameStartState& newGame = Game::newGame;
  PlayingFrameState& playing = Game::playing;

  // How long the loading screen is held after a load that showed it for that many seconds.
  void HoldLoadingScreen(double shownSeconds) { Game::HoldLoadingScreen(shownSeconds); }

  int32_t PreCreateWindow() override {
    const int32_t result = Game::PreCreateWindow();
    if (adjustParams) adjustParams(params);
    return result;
  }
  int32_t LoadSettings() override { return loadSettings ? loadSettings() : Game::LoadSettings(); }
  int32_t InitializeGame() override { return initializeGame ? initializeGame() : Game::InitializeGame(); }
  int32_t DrawGame() override { return drawGame ? drawGame() : Game::DrawGame(); }
  int32_t InitInstance() override {
    const int32_t result = Game::InitInstance();
    return Failed(initInstanceResult) ? initInstanceResult : result;
  }
  int32_t Frame() override {
    const int32_t result = Game::Frame();
    if (afterFrame) afterFrame(*this);
    return result;
  }
  const char* GetPackageName() override {
    ++packageNameCalls;
    return Game::GetPackageName();
  }
};

// Each test runs in an empty data folder of its own, with its own user folder, under a test clock that moves one
// millisecond a reading, and with the run limit, the message-box answer and the current folder put back after.
class GameTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root = std::filesystem::path(TIDEFRONT_BINARY_DIR) / "test-home" / ("game-" + name);
    std::filesystem::remove_all(root);
    dataFolder = root / "data-folder";
    std::filesystem::create_directories(dataFolder);
    const char* oldData = std::getenv("XDG_DATA_HOME");
    savedDataHome = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
    // The player profile's store, so each test starts without one.
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    savedConfigHome = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    savedFolder = std::filesystem::current_path();
    std::filesystem::current_path(dataFolder);
    clock.readStepMilliseconds = 1;
    SetTestClock(&clock);
    SetRunFrameLimit(0);
  }
  void TearDown() override {
    // The package stays open by name; the next test's folder has a package of its own, or none.
    ClosePackFile();
    SetRunFrameLimit(0);
    SetTestClock(nullptr);
    SetHeadlessMessageBoxAnswer(0);
    std::filesystem::current_path(savedFolder);
    setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
    std::filesystem::remove_all(root);
  }

  std::filesystem::path UserFolder() const { return root / "user" / "Velmarn" / "Tidefront"; }

  // Puts a copy of the default data the build made into the data folder: the package, the XML, the picture
  // stream, the Unicode fonts, the glyph strips and the music. A copy, so a test may take files away.
  void UseBuiltData() const {
    namespace fs = std::filesystem;
    const fs::path built = TIDEFRONT_BINARY_DIR;
    for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
      const fs::path name = entry.path().filename();
      const std::string extension = name.extension().string();
      if (entry.is_regular_file() && (extension == ".xml" || extension == ".pak" || extension == ".dat"))
        fs::copy_file(entry.path(), dataFolder / name, fs::copy_options::overwrite_existing);
    }
    for (const char* folder : {"fonts", "music"})
      fs::copy(built / folder, dataFolder / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  // The game's log as lines (each entry may hold several).
  std::string ReadLog() const {
    std::ifstream file(UserFolder() / "log.txt", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // True when the texts occur in the log in this order.
  static ::testing::AssertionResult InOrder(const std::string& log, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& text : texts) {
      const size_t found = log.find(text, at);
      if (found == std::string::npos)
        return ::testing::AssertionFailure() << "\"" << text << "\" missing after offset " << at << " in:\n" << log;
      at = found + text.size();
    }
    return ::testing::AssertionSuccess();
  }

  // Runs the game for that many frames (0: until it ends by itself) and gives the program's exit status.
  static int RunFrames(Game& game, int64_t frames) {
    SetRunFrameLimit(frames);
    return RunGame(game, 0, nullptr);
  }

  TestClock clock;
  std::filesystem::path root;
  std::filesystem::path dataFolder;
  std::filesystem::path savedFolder;
  std::string savedDataHome;
  std::string savedConfigHome;
};

// A mouse message's point as the window delivers it: y in the high word, x in the low.
inline intptr_t PointParam(Point point) {
  return static_cast<intptr_t>((static_cast<uint32_t>(point.y) << 16) | (static_cast<uint32_t>(point.x) & 0xFFFF));
}

// The centre tile of a block 14 tiles across and 9 down, away from the map's edge, where the probe may stand on
// every tile and no object stands within 9 tiles of its middle; false when the map has none.
inline bool FindOpenField(World& world, Unit* probe, int32_t& centreX, int32_t& centreY) {
  constexpr float kTileSize = 48.0f;
  for (int32_t row = 6; row + 9 < world.mapHeight - 4; ++row) {
    for (int32_t column = 6; column + 14 < world.mapWidth - 4; ++column) {
      bool open = true;
      for (int32_t y = row; y < row + 9 && open; ++y)
        for (int32_t x = column; x < column + 14 && open; ++x)
          open = world.placement.CheckPlaceRequirementsAt(probe, x, y) != 0;
      const Vector2D middle(float(column + 7) * kTileSize, float(row + 4) * kTileSize);
      for (const Unit* object : world.objects)
        open = open && object->Pos.DistanceSquared(middle) > 81.0f * kTileSize * kTileSize;
      if (open) {
        centreX = column + 7;
        centreY = row + 4;
        return true;
      }
    }
  }
  return false;
}
// The same field's centre point.
inline bool FindOpenField(World& world, Unit* probe, Vector2D& centre) {
  int32_t x = 0;
  int32_t y = 0;
  if (!FindOpenField(world, probe, x, y)) return false;
  centre = Vector2D(float(x) * 48.0f, float(y) * 48.0f);
  return true;
}

// An object of the type placed at a point at full health; a finished one is completed and has no build time left.
inline Unit* PlaceAt(World& world, const char* name, Player* owner, Vector2D at, bool finished = true) {
  Unit* unit = world.StartBuilding(name, owner, false);
  EXPECT_NE(unit, nullptr) << name;
  if (!unit) return nullptr;
  unit->Pos = at;
  EXPECT_EQ(world.AddObject(unit), 0);
  if (finished) {
    if (!unit->HasClassFlags(ClassFlag::Built)) world.CompleteUnit(unit);
    unit->BuildTime = 0;
  }
  unit->Health = unit->MaxHealth;
  return unit;
}

// A skirmish that starts by itself on the built data, seeded so that it repeats: two players (or the number
// given) on the smallest map, no tutorial question, plus the settings a test adds (XML property lines).
class SeededSkirmishTest : public GameTest {
 protected:
  // The seed the skirmish runs with (TIDEFRONT_SEED).
  static constexpr const char* kSeed = "21";

  void StartSeededSkirmish(const std::string& moreSettings = "", int32_t players = 2) {
    UseBuiltData();
    const char* oldSeed = std::getenv("TIDEFRONT_SEED");
    savedSeed = oldSeed ? oldSeed : "";
    hadSeed = oldSeed != nullptr;
    setenv("TIDEFRONT_SEED", kSeed, 1);
    std::filesystem::create_directories(UserFolder());
    std::ofstream(UserFolder() / "settings.xml") << SkirmishSettings(moreSettings, players);
  }
  // The settings file of the skirmish.
  static std::string SkirmishSettings(const std::string& moreSettings, int32_t players) {
    return "<settings><property name=\"Version\" value=\"2\"/><property name=\"AutoStartGame\" value=\"1\"/>"
           "<property name=\"MapSize\" value=\"0\"/><property name=\"NumPlayers\" value=\"" +
           std::to_string(players) + "\"/><property name=\"AskTutorial\" value=\"0\"/>" + moreSettings +
           "</settings>\n";
  }
  void TearDown() override {
    if (hadSeed)
      setenv("TIDEFRONT_SEED", savedSeed.c_str(), 1);
    else
      unsetenv("TIDEFRONT_SEED");
    GameTest::TearDown();
  }

 private:
  std::string savedSeed;
  bool hadSeed = false;
};

}  // namespace gametest
