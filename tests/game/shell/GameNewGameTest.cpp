// New games on the default data inside the real Game: the loading screen's picks and failures, the world
// InitGame makes from the settings (countries, alliances, start regions, starting objects, revealed map), with
// the map tried again when a start is refused, and one seed giving one game however many came before.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "game/ai/ComputerPlayers.h"
#include "game/campaign/Campaign.h"
#include "game/shell/GameNewGame.h"
#include "game/world/World.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/game/shell/GameTestSupport.h"
#include "tests/support/GameProcess.h"

namespace gametest {
namespace {

class GameNewGameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UseBuiltData();
  }

  // Starts the game, then runs the check once the data is loaded, at the title.
  void WithStartedGame(const std::function<void(TestGame&)>& check) {
    TestGame game;
    bool done = false;
    game.afterFrame = [&](TestGame& running) {
      if (done || running.passCount < 3 || !running.schema.Document().FirstChildElement("schema")) return;
      done = true;
      check(running);
    };
    EXPECT_EQ(RunFrames(game, 6), 0);
    EXPECT_TRUE(done);
  }

  // Small two-player defaults; the case changes what it tests.
  static void Defaults(GameSettings& settings) {
    settings.MapSize = 0;
    settings.NumPlayers = 2;
    settings.PlayerTeam = 0;
    settings.AlignPlayers = 0;
    settings.VictoryType = 1;
    settings.StartingCredits = 2000;
    settings.StartingTechLevel = 1;
    settings.RevealMap = 0;
    settings.Landscape = 1;
    settings.Climate = 1;
    settings.Mutator = 0;
    settings.AskTutorial = 0;
    settings.EditMode = 0;
  }

  // Runs the loading screen and expects the game to be playing.
  static void StartPlaying(TestGame& game) {
    game.ChangeState(GameState::InitGame);
    ASSERT_EQ(game.DrawInitGame(), 0);
    ASSERT_EQ(game.State(), GameState::Playing);
  }
};

int32_t CountOwned(const World& world, const Player* player, const char* name, bool built) {
  int32_t count = 0;
  for (const Unit* object : world.objects)
    if (object->Owner == player && object->Name == String(name) && (!built || object->HasClassFlags(ClassFlag::Built)))
      ++count;
  return count;
}

TEST_F(GameNewGameTest, InitGameMakesPlayersAlliancesRegionsAndStartingObjectsFromTheSettings) {
  WithStartedGame([&](TestGame& game) {
    World& world = game.world;
    const PlayerTables& countries = world.playerTables;
    ASSERT_GE(countries.Count(), 7);

    struct Case {
      const char* what;
      int32_t players, team, align;
      std::vector<std::pair<int32_t, int32_t>> allies;  // (player, its ally), -1 for none
    };
    const Case cases[] = {
        {"two players, no alliance whatever the setting", 2, 0, 1, {{0, -1}, {1, -1}}},
        {"three players, align 1", 3, 1, 1, {{0, 1}, {1, 0}, {2, -1}}},
        {"four players, align 1", 4, 0, 1, {{0, 1}, {1, 0}, {2, 3}, {3, 2}}},
        {"four players, align 2", 4, 2, 2, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {"four players, align 3: the fourth takes the second one way", 4, 0, 3, {{0, -1}, {1, 2}, {2, 1}, {3, 1}}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Defaults(game.settings);
      game.settings.NumPlayers = c.players;
      game.settings.PlayerTeam = c.team;
      game.settings.AlignPlayers = c.align;
      StartPlaying(game);
      ASSERT_EQ(world.players.Count(), c.players);
      EXPECT_EQ(world.localPlayer, world.players[0]);
      for (const auto& [index, ally] : c.allies) {
        const Player* player = world.players[index];
        EXPECT_EQ(player->Ally, ally < 0 ? nullptr : world.players[ally]) << "player " << index;
        EXPECT_EQ(player->VisionMask, player->VisibilityBit | (ally < 0 ? 0u : 1u << ally)) << "player " << index;
        EXPECT_EQ(player->Number, index + 1);
      }
      // Countries: the local player's own; the others i, or i + 4 in the local player's place.
      EXPECT_EQ(world.players[0]->Name, countries.GetName(c.team));
      for (int32_t i = 1; i < c.players; ++i) {
        const int32_t expected = i == c.team ? i + 4 : i;
        if (c.players == 2 && c.team == 0) continue;
        EXPECT_EQ(world.players[i]->Name, countries.GetName(expected)) << "player " << i;
      }
      // Every player starts with a built Headquarters and the commander's hovercraft, at full health.
      for (const Player* player : world.players) {
        EXPECT_EQ(CountOwned(world, player, "Headquarters", true), 1) << player->Name.Text();
        EXPECT_EQ(CountOwned(world, player, "Transport One", true), 1) << player->Name.Text();
        EXPECT_EQ(CountOwned(world, player, "Wind Turbine", false), 0) << "credits at or below the storage";
        EXPECT_EQ(player->counts.Credits, 2000);
        EXPECT_EQ(player->CreditsAtStart, 2000);
        EXPECT_EQ(player->BaseSites.Count(), 3);
        EXPECT_NE(ComputerPlayers::AIRebuildHeadquarters(world, player), nullptr);
      }
      EXPECT_EQ(world.players[0]->Type, PlayerHuman);
      EXPECT_EQ(world.players[1]->Type, game.settings.Difficulty);
      // The tile-kind picture holds one pixel per tile in its kind's colour.
      const TerrainMap& map = game.terrainMap;
      const uint32_t kindColours[4] = {0x00FF00u, 0x00FFFFu, 0x0000FFu, 0xFF00FFu};
      ASSERT_EQ(map.tileKindPicture.width, map.mapWidth);
      for (int32_t y = 0; y < map.mapHeight; y += 7)
        for (int32_t x = 0; x < map.mapWidth; x += 5)
          ASSERT_EQ(map.tileKindPicture.GetPixel(x, y), kindColours[map.TileKind(x, y)]) << x << ", " << y;
    }

    // Two players with PlayerTeam 0: the computer player's country is one of entries 1 to 5.
    std::set<std::string> seen;
    for (int run = 0; run < 12; ++run) {
      Defaults(game.settings);
      StartPlaying(game);
      const String& name = world.players[1]->Name;
      bool inRange = false;
      for (int32_t entry = 1; entry <= 5; ++entry) inRange = inRange || name == countries.GetName(entry);
      EXPECT_TRUE(inRange) << name.Text();
      seen.insert(name.Text());
    }
    EXPECT_GT(seen.size(), 1u) << "the computer player's country is drawn";

    // Four players: the four corner regions, each once; the first player may land in any of them.
    std::set<int32_t> firstRegions;
    for (int run = 0; run < 16; ++run) {
      Defaults(game.settings);
      game.settings.NumPlayers = 4;
      StartPlaying(game);
      const int32_t w = world.mapWidth, h = world.mapHeight, q = w / 8;
      const std::vector<Rect> corners = {Rect(q, q, w / 4, h / 4), Rect(3 * w / 4, q, w - q, h / 4),
                                         Rect(q, 3 * h / 4, w / 4, h - q), Rect(3 * w / 4, 3 * h / 4, w - q, h - q)};
      std::set<int32_t> taken;
      for (int32_t i = 0; i < 4; ++i) {
        const Rect& area = world.players[i]->StartArea;
        int32_t found = -1;
        for (int32_t k = 0; k < 4; ++k)
          if (area.left == corners[k].left && area.top == corners[k].top && area.right == corners[k].right &&
              area.bottom == corners[k].bottom)
            found = k;
        ASSERT_GE(found, 0) << "player " << i;
        taken.insert(found);
        if (i == 0) {
          firstRegions.insert(found);
        } else {
          // Every other player moves at most one place towards the front.
          EXPECT_GE(found, i - 1) << "player " << i;
        }
      }
      EXPECT_EQ(taken.size(), 4u);
    }
    EXPECT_GT(firstRegions.size(), 1u);
  });
}

TEST_F(GameNewGameTest, TechLevelCreditsAndRevealedMapFollowTheSettings) {
  WithStartedGame([&](TestGame& game) {
    World& world = game.world;
    // StartingTechLevel 3 starts both technologies; credits above the storage bring turbines and storage.
    Defaults(game.settings);
    game.settings.StartingTechLevel = 3;
    game.settings.StartingCredits = 5000;
    StartPlaying(game);
    for (const Player* player : world.players) {
      EXPECT_EQ(CountOwned(world, player, "Tech 2", true), 1) << player->Name.Text();
      EXPECT_EQ(CountOwned(world, player, "Tech 3", true), 1) << player->Name.Text();
      EXPECT_EQ(CountOwned(world, player, "Wind Turbine", true), 3) << player->Name.Text();
      EXPECT_EQ(CountOwned(world, player, "Storage", true), 2) << player->Name.Text();
      EXPECT_EQ(player->counts.Credits, 5000);
    }
    // Exactly the storage: the headquarters alone.
    Defaults(game.settings);
    game.settings.StartingCredits = 3000;
    game.settings.VictoryType = 0;
    StartPlaying(game);
    for (const Player* player : world.players) {
      EXPECT_EQ(CountOwned(world, player, "Storage", false), 0);
      EXPECT_EQ(CountOwned(world, player, "Transport One", false), 0) << "only Assassination brings the commander";
    }

    struct Reveal {
      int32_t setting;
      uint32_t bits;
      uint8_t fog;
    };
    for (const Reveal& reveal : {Reveal{0, 0u, 1}, Reveal{1, TileFlag::ExploredMask, 1},
                                 Reveal{2, TileFlag::ExploredMask | TileFlag::VisibleMask, 0}}) {
      SCOPED_TRACE(reveal.setting);
      Defaults(game.settings);
      game.settings.RevealMap = reveal.setting;
      StartPlaying(game);
      EXPECT_EQ(game.worldView.fogOfWar, reveal.fog);
      int32_t wrong = 0;
      const PathGrid& grid = world.pathGrid;
      for (int32_t i = 0; i < grid.TileCells.Count(); ++i) {
        if (reveal.setting == 0) continue;
        wrong += (grid.TileCells[i].flags & reveal.bits) != reveal.bits;
        wrong += (grid.VisibilityArray[i] & reveal.bits) != reveal.bits;
      }
      EXPECT_EQ(wrong, 0);
    }

    // Team Traitors with two players warns once for everyone.
    Defaults(game.settings);
    game.settings.VictoryType = 3;
    StartPlaying(game);
    EXPECT_EQ(game.messages.Count(), 1);
  });
}

TEST_F(GameNewGameTest, TheWorldPlaysByTheRulesOfTheSettingsAtItsStart) {
  WithStartedGame([&](TestGame& game) {
    const GameRules& rules = game.world.rules;
    Defaults(game.settings);
    game.settings.VictoryType = 5;
    game.settings.Difficulty = 4;
    game.settings.AIBuildGates = 0;
    game.settings.PowerOutputBasedOnHealth = 0;
    game.settings.EbbUnits = 0;
    game.settings.AutoCreateGroups = 1;
    game.settings.InstantBuild = 1;
    game.settings.BuildScale = 2.5f;
    StartPlaying(game);
    const GameRules started = rules;
    EXPECT_EQ(started.VictoryType, 5);
    EXPECT_EQ(started.EditMode, 0);
    EXPECT_EQ(started.Difficulty, 4);
    EXPECT_EQ(started.AIBuildGates, 0);
    EXPECT_EQ(started.PowerOutputBasedOnHealth, 0);
    EXPECT_EQ(started.EbbUnits, 0);
    EXPECT_EQ(started.AutoCreateGroups, 1);
    EXPECT_EQ(started.InstantBuild, 1);
    EXPECT_EQ(started.BuildScale, 2.5f);
    // The menus change the settings during the game; its world keeps the rules it started with.
    game.settings.EbbUnits = 1;
    game.settings.VictoryType = 0;
    game.gameFrameTime = game.realFrameTime = 0.05f;
    EXPECT_EQ(game.DrawGame(), 0);
    EXPECT_EQ(rules.EbbUnits, 0);
    EXPECT_EQ(rules.VictoryType, 5);
    // The next game takes them.
    StartPlaying(game);
    EXPECT_EQ(rules.EbbUnits, 1);
    EXPECT_EQ(rules.VictoryType, 0);
  });
}

TEST_F(GameNewGameTest, ARefusedStartMakesAnotherMapAndKeepsNothingOfTheFirst) {
  WithStartedGame([&](TestGame& game) {
    Defaults(game.settings);
    StartPlaying(game);
    EXPECT_EQ(game.newGame.mapAttempts, 1);
    std::vector<int32_t> onceBuilt;
    for (const Player* player : game.world.players) onceBuilt.push_back(player->stats.BuildingsCreated);

    Defaults(game.settings);
    game.newGame.refusedStartAttempts = 1;
    StartPlaying(game);
    EXPECT_EQ(game.newGame.mapAttempts, 2);
    ASSERT_EQ(game.world.players.Count(), 2);
    for (int32_t i = 0; i < 2; ++i) {
      const Player* player = game.world.players[i];
      EXPECT_EQ(player->stats.BuildingsCreated, onceBuilt[i]) << "the refused attempt's buildings are not counted";
      EXPECT_EQ(CountOwned(game.world, player, "Headquarters", false), 1);
    }
    // Thirty refusals give up: the title comes back with the message, and nothing of the world stays.
    game.newGame.refusedStartAttempts = 30;
    game.ChangeState(GameState::InitGame);
    EXPECT_EQ(game.DrawInitGame(), 0);
    EXPECT_EQ(game.State(), GameState::Title);
    EXPECT_EQ(game.world.players.Count(), 0);
    EXPECT_EQ(game.world.objects.Count(), 0);
    game.newGame.refusedStartAttempts = 0;
  });
  const std::string log = ReadLog();
  int32_t generated = 0;
  for (size_t at = log.find("GenerateTerrain"); at != std::string::npos; at = log.find("GenerateTerrain", at + 1))
    ++generated;
  EXPECT_EQ(generated, 1 + 2 + 30);
  // Each refused map says why, and the message names the landscape that left no room and the last reason.
  EXPECT_TRUE(InOrder(log, {"Init player AI in", "Init game in", "GenerateTerrain",
                            "Map attempt 1 refused: the start was "
                            "refused",
                            "GenerateTerrain", "Init game in", "Map attempt 30 refused: the start was refused",
                            "Init game gave up creating balanced map",
                            "Error creating game.  no map of the landscape \"Coastline\" (terrain.xml) left room to "
                            "start every player in 30 tries; the last: the start was refused"}));
}

TEST_F(GameNewGameTest, TheLoadingScreenHoldsTheMutatorAndGoesBackToTheTitleOnEachFailure) {
  WithStartedGame([&](TestGame& game) {
    World& world = game.world;
    // A mutator past the last is held to the last; its units are not allowed, and the next game without a
    // list allows everything again.
    Defaults(game.settings);
    game.settings.Mutator = 99;
    StartPlaying(game);
    EXPECT_EQ(game.settings.Mutator, 2);
    EXPECT_EQ(game.newGame.mutatorName, String("No Superweapons"));
    ASSERT_EQ(world.definitions.mutatorNotAllowed.Count(), 4);
    EXPECT_TRUE(std::is_sorted(world.definitions.mutatorNotAllowed.begin(), world.definitions.mutatorNotAllowed.end(),
                               [](const String& a, const String& b) { return a < b; }));
    game.settings.Mutator = 0;
    StartPlaying(game);
    EXPECT_EQ(world.definitions.mutatorNotAllowed.Count(), 0);
    // Random landscape and climate are drawn and named; the settings keep 0.
    game.settings.Landscape = 0;
    game.settings.Climate = 0;
    StartPlaying(game);
    EXPECT_FALSE(game.newGame.landscapeName.IsEmpty());
    EXPECT_FALSE(game.newGame.climateName.IsEmpty());
    EXPECT_EQ(game.settings.Landscape, 0);

    // A saved game that does not load: the title, the message, and an empty world.
    game.newGame.pendingLoadFile = "missing.save";
    game.ChangeState(GameState::InitGame);
    EXPECT_EQ(game.DrawInitGame(), 0);
    EXPECT_EQ(game.State(), GameState::Title);
    EXPECT_TRUE(game.newGame.pendingLoadFile.IsEmpty());
    EXPECT_EQ(world.players.Count(), 0);
    EXPECT_EQ(world.objects.Count(), 0);

    // A terrain picture that cannot be had.
    Defaults(game.settings);
    const int32_t tileWidth = game.frameContext.TileWidth;
    game.frameContext.TileWidth = 100000;
    game.ChangeState(GameState::InitGame);
    EXPECT_EQ(game.DrawInitGame(), 0);
    EXPECT_EQ(game.State(), GameState::Title);
    game.frameContext.TileWidth = tileWidth;

    // Data without mutators, landscapes or climates refuses the game (each list emptied in turn).
    TiXmlNode& root = game.schema.Document();
    for (const char* parent : {"terrain", "mutators"}) {
      for (TiXmlElement* element = root.FirstChildElement(parent); element;) {
        TiXmlElement* next = element->NextSiblingElement(parent);
        root.RemoveChild(element);
        element = next;
      }
      game.ChangeState(GameState::InitGame);
      EXPECT_EQ(game.DrawInitGame(), 0) << parent;
      EXPECT_EQ(game.State(), GameState::Title) << parent;
    }
  });
  const std::string log = ReadLog();
  EXPECT_TRUE(InOrder(log, {"Error loading game.  Probably out of memory.", "FAILED to allocate terrain bitmap",
                            "Error creating game.  Try using a smaller map size.", "The data lists no landscapes.",
                            "The data lists no mutators."}));
}

// Every value in each setting's range makes a game on every map size: the lows together, and the highs together
// with the fewest pool slots the setting allows (the largest map full of trees once ran those pools out).
class GameSettingExtremesTest : public GameNewGameTest, public testing::WithParamInterface<int32_t> {};

TEST_P(GameSettingExtremesTest, TheLowestAndHighestSettingsMakeAGame) {
  WithStartedGame([&](TestGame& game) {
    for (const bool high : {false, true}) {
      SCOPED_TRACE(high ? "highest" : "lowest");
      GameSettings& settings = game.settings;
      Defaults(settings);
      settings.MapSize = GetParam();
      settings.NumPlayers = high ? 4 : 2;
      settings.TreeDensity = high ? 10.0f : 0.0f;
      settings.MemoryPoolSize = high ? kMinMemoryPoolSize : kMaxMemoryPoolSize;
      settings.Resources = high ? 2 : 0;
      settings.StartingCredits = high ? 1000000 : 0;
      settings.StartingTechLevel = high ? 3 : 1;
      settings.StartingTechPoints = high ? 10000 : 0;
      settings.VictoryType = high ? 6 : 0;
      settings.AlignPlayers = high ? 3 : 0;
      settings.RevealMap = high ? 2 : 0;
      settings.Population = high ? 1000 : 50;
      settings.Difficulty = high ? 6 : 1;
      settings.PlayerTeam = high ? 1023 : 0;
      // Past the lists' ends: held to the last landscape, climate and mutator.
      settings.Landscape = high ? 1023 : 1;
      settings.Climate = high ? 1023 : 1;
      settings.Mutator = high ? 1023 : 0;
      // A repeatable run's seed, so each case is one world.
      game.startup.settingsLoad.repeatable = true;
      game.startup.settingsLoad.seed = high ? 7u : 3u;
      game.ChangeState(GameState::InitGame);
      ASSERT_EQ(game.DrawInitGame(), 0);
      ASSERT_EQ(game.State(), GameState::Playing) << game.newGame.failure.Text();
      EXPECT_TRUE(game.world.pools.Shortage().IsEmpty()) << game.world.pools.Shortage().Text();
      EXPECT_EQ(game.world.players.Count(), settings.NumPlayers);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(EveryMapSize, GameSettingExtremesTest, testing::Values(0, 1, 2, 3));

TEST(StartDistanceScoreTest, NearResourcesCountNothingAndFarOnesByDistanceAndHalfTheirDebris) {
  struct Case {
    float x, y;
    int16_t debris;
    float score;
  };
  const Case cases[] = {
      {64.0f, 0.0f, 100, 0.0f},                                       // exactly 64 pixels away
      {0.0f, 0.0f, 100, 0.0f},                                        // on the point
      {300.0f, 400.0f, 100, 25000.0f}, {300.0f, 400.0f, 7, 1500.0f},  // half of 7 is 3
      {300.0f, 400.0f, -7, -1500.0f},  {300.0f, 400.0f, 1, 0.0f},
  };
  for (const Case& c : cases) {
    Unit resource;
    resource.Pos = Vector2D(100.0f + c.x, 50.0f + c.y);
    resource.Debris = c.debris;
    EXPECT_FLOAT_EQ(StartDistanceScore(&resource, Vector2D(100.0f, 50.0f)), c.score) << c.x << " " << c.debris;
  }
}

TEST(ReadUnitListTest, ReplacesTheListSortedAndEmptiesItForAnElementWithoutUnits) {
  TiXmlDocument document;
  document.Parse("<m><u Unit=\"Skylift\"/><u Unit=\"Airfield\"/><u/></m><n/>");
  Array<String> list;
  list.Add(String("Old"));
  Campaign::ReadUnitList(document.FirstChildElement("m"), list);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_TRUE(list[0].IsEmpty());
  EXPECT_EQ(list[1], String("Airfield"));
  EXPECT_EQ(list[2], String("Skylift"));
  Campaign::ReadUnitList(document.FirstChildElement("n"), list);
  EXPECT_EQ(list.Count(), 0);
  list.Add(String("Old"));
  Campaign::ReadUnitList(nullptr, list);
  EXPECT_EQ(list.Count(), 0);
}

using GameNewGameSeedTest = SeededSkirmishTest;

// A repeatable run gives every game the run's seed: a second game in the process, started from the first as the
// title's START would, is the first game frame for frame, and both are the game a fresh process plays.
TEST_F(GameNewGameSeedTest, EveryGameOfOneSeedIsTheGameAFreshProcessPlays) {
  // Frames of the first game's run, the start-up and the loading screen included.
  constexpr int32_t kFrames = 40;
  const std::filesystem::path folder = TIDEFRONT_BINARY_DIR;
  ASSERT_TRUE(std::filesystem::is_regular_file(folder / "tidefront"));
  struct Case {
    int32_t players = 0;
    filetest::ScratchFolder home;
    pid_t child = -1;
  };
  std::vector<Case> cases(3);
  for (size_t i = 0; i < cases.size(); ++i) {
    Case& c = cases[i];
    c.players = static_cast<int32_t>(i) + 2;
    std::vector<std::string> environment = gameprocess::HeadlessSettings(c.home.Path(), kFrames);
    environment.push_back(std::string("TIDEFRONT_SEED=") + kSeed);
    const std::filesystem::path user = gameprocess::UserFolder(c.home.Path());
    std::filesystem::create_directories(user);
    std::ofstream(user / "settings.xml") << SkirmishSettings("", c.players);
    c.child = gameprocess::Start(folder / "tidefront", folder, environment, c.home.Path() / "output.txt");
  }

  for (Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.players) + " players");
    // Each run starts from fresh user folders, as the fresh process does: a first run's new profile picks settings.
    std::filesystem::remove_all(root / "user");
    std::filesystem::remove_all(root / "config");
    StartSeededSkirmish("", c.players);
    TestGame game;
    int32_t frames = 0;
    int32_t current = 0;
    int32_t playingFrames[2] = {0, 0};
    uint64_t digests[2] = {0, 0};
    game.afterFrame = [&](TestGame& running) {
      ++frames;
      if (current < 2 && running.State() == GameState::Playing) ++playingFrames[current];
      if (current == 0 && frames == kFrames) {
        digests[0] = running.world.Digest();
        current = 1;
        running.ChangeState(GameState::InitGame);
      } else if (current == 1 && playingFrames[1] == playingFrames[0]) {
        digests[1] = running.world.Digest();
        current = 2;
      }
    };
    EXPECT_EQ(RunFrames(game, 2 * kFrames + 10), 0);
    ASSERT_EQ(current, 2) << "the second game did not play as long as the first";
    EXPECT_GT(playingFrames[0], 10) << "the first game was played";
    EXPECT_EQ(game.world.players.Count(), c.players);
    EXPECT_EQ(digests[1], digests[0]) << "the second game of the seed is the first";

    const gameprocess::RunResult fresh =
        gameprocess::Wait(c.child, c.home.Path() / "output.txt", std::chrono::minutes(3));
    ASSERT_TRUE(fresh.exited) << fresh.output;
    EXPECT_EQ(fresh.exitCode, 0) << fresh.output;
    char expected[96];
    std::snprintf(expected, sizeof(expected), "World digest: %016" PRIx64 " after %d frames\n", digests[0], kFrames);
    const std::string log = gameprocess::ReadText(gameprocess::UserFolder(c.home.Path()) / "log.txt");
    EXPECT_NE(log.find(expected), std::string::npos) << "the fresh process played another game: " << expected << log;
  }
}

}  // namespace
}  // namespace gametest
