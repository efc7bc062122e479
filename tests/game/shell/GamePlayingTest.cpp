// The Playing frame on a Game without data: a small world made in code is stepped through Game::DrawGame, so the
// frame's order, its gates (paused, research screen, simulation mode, game over) and its own pieces (intelligence
// reports, headquarters warnings, the help fade, the repeatable step, the path budget and the pool watch) are seen
// as a player would meet them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "game/world/Order.h"
#include "game/world/PathBudget.h"
#include "tests/game/shell/GameTestSupport.h"
#include "tests/game/world/WorldPlayers.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

constexpr int32_t kMapTiles = 20;
constexpr int32_t kTile = 48;

// A Game in the Playing state over a 20 x 20 map with two players, the first the local one; no data, no sound.
class PlayingWorld {
 public:
  PlayingWorld() {
    InitTrigTables();
    EXPECT_EQ(game.world.pools.Size(60), 0);
    EXPECT_TRUE(game.world.SetMapSize(kMapTiles, kMapTiles, kTile, kTile));
    EXPECT_TRUE(game.world.pathGrid.InitPathGrid(kMapTiles, kMapTiles));
    local = AddPlayer("Blue");
    other = AddPlayer("Red");
    // A side without a unit is out of the game; a post in the far corner keeps each in it.
    for (Player* player : {local, other})
      Add(float(kMapTiles * kTile - 10), float(kMapTiles * kTile - 10), ClassFlag::Built | ClassFlag::Static, player);
    game.settings.SoundVolume = 0;
    game.ChangeState(GameState::Playing);
  }
  ~PlayingWorld() { game.world.ResetWorld(); }

  Player* AddPlayer(const char* name) {
    Player* player = worldtest::AddPlayer(game.world);
    player->Name = name;
    return player;
  }

  Unit* Add(float x, float y, uint32_t flags, Player* owner, uint32_t flags2 = 0) {
    Unit* unit = new Unit();
    EXPECT_NE(unit, nullptr);
    unit->Pos = {x, y};
    unit->ClassFlags |= flags;
    unit->ClassFlags2 |= flags2;
    unit->Owner = owner;
    EXPECT_EQ(game.world.AddObject(unit), 0);
    return unit;
  }

  // Runs one whole frame of that length through the Game's frame.
  void Frame(float seconds) {
    game.gameFrameTime = seconds;
    game.realFrameTime = seconds;
    EXPECT_EQ(game.DrawGame(), 0);
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < game.messages.Count(); ++i) texts.push_back(game.messages.Get(i)->text.Text());
    return texts;
  }

  void SetTerrain(int32_t column, int32_t row, TerrainKind kind) {
    uint32_t& flags = game.world.pathGrid.TileCells[game.world.pathGrid.TileIndex(column, row)].flags;
    flags = WithTileTerrain(flags, kind);
  }

  gametest::TestGame game;
  Player* local = nullptr;
  Player* other = nullptr;
};

TEST(GamePlayingTest, APausedFrameMovesNothingFallsNothingAndServesNoPaths) {
  PlayingWorld w;
  World& world = w.game.world;
  Unit* tank = w.Add(200, 200, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Ground, w.local);
  tank->Velocity = {40, 0};
  Unit* aircraft = w.Add(400, 400, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Airborne, w.local);
  aircraft->Altitude = 30;
  aircraft->Kill(&w.game.frameContext, world.random);
  Unit* traveller =
      w.Add(100, 100, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Ground | ClassFlag::Commandable, w.other);
  traveller->Speed = 48;
  traveller->InsertOrder(1, OrderFindPath, 1.0f, Vector2D(800, 800), nullptr, -1, 1);
  world.UpdateObjectList();

  w.game.clocks.paused = 1;
  world.gameTime = 100.0f;
  for (int32_t i = 0; i < 5; ++i) w.Frame(0.05f);
  EXPECT_FLOAT_EQ(w.game.clocks.timeStep, 0.0f);
  EXPECT_FLOAT_EQ(world.gameTime, 100.0f);
  EXPECT_EQ(tank->Pos, Vector2D(200, 200));
  EXPECT_FLOAT_EQ(aircraft->Altitude, 30.0f);
  EXPECT_EQ(traveller->CountOrders(OrderMove), 0) << "no path is searched while paused";

  w.game.clocks.paused = 0;
  for (int32_t i = 0; i < 3; ++i) w.Frame(0.05f);
  EXPECT_GT(tank->Pos.x, 200.0f);
  EXPECT_LT(aircraft->Altitude, 30.0f);
  EXPECT_GT(traveller->CountOrders(OrderMove), 0) << "the request is served once the game runs";
}

TEST(GamePlayingTest, ADeadAircraftFallsByOneAndAHalfTimesTheStepAndAnIdleTurretSwivels) {
  PlayingWorld w;
  Unit* aircraft = w.Add(400, 400, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Airborne, w.local);
  aircraft->Altitude = 30;
  aircraft->Kill(&w.game.frameContext, w.game.world.random);
  Unit* turret = w.Add(200, 200, ClassFlag::Built | ClassFlag::Static, w.local);
  Obj* barrel = new Obj();
  barrel->ClassFlags |= ClassFlag::Barrel;
  barrel->Rot = 100;
  turret->Children.Add(barrel);
  turret->RepeatRate = 2;
  turret->FireTimer = 20.4f;
  w.game.world.UpdateObjectList();

  w.Frame(0.1f);
  EXPECT_NEAR(aircraft->Altitude, 30.0f - 1.5f * 0.1f, 1e-4);
  EXPECT_FALSE(aircraft->HasClassFlags2(ClassFlag2::Remove)) << "it is still falling";
  EXPECT_NEAR(barrel->Rot, 106.0f, 1e-3) << "+60 degrees a second in the second after 20 s";
}

TEST(GamePlayingTest, TwoOverlappingBoatsArePushedApartAtThirtyDegreesFromTheLineBetweenThem) {
  PlayingWorld w;
  for (int32_t row = 0; row < kMapTiles; ++row)
    for (int32_t column = 0; column < kMapTiles; ++column) w.SetTerrain(column, row, TerrainKind::Water);
  w.game.world.rules.EbbUnits = 0;
  Unit* first = w.Add(400, 400, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Surface, w.local);
  Unit* second = w.Add(410, 400, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Surface, w.local);
  first->CollisionRad = second->CollisionRad = 14;
  w.game.world.UpdateObjectList();

  w.Frame(0.1f);
  const Vector2D firstMove = first->Pos - Vector2D(400, 400);
  const Vector2D secondMove = second->Pos - Vector2D(410, 400);
  // Each boat moves as the one pushed and again as the neighbour of the other: 20 pixels a second each time.
  EXPECT_NEAR(std::sqrt(firstMove.x * firstMove.x + firstMove.y * firstMove.y), 2 * 20 * 0.1f, 0.05f);
  EXPECT_NEAR(std::sqrt(secondMove.x * secondMove.x + secondMove.y * secondMove.y), 2 * 20 * 0.1f, 0.05f);
  // The line runs along x: both leave it at 30 degrees, in opposite directions (the second push starts from the
  // places the first left, so the line has turned a little).
  EXPECT_NEAR(std::abs(std::atan2(firstMove.y, -firstMove.x)) * 180.0f / 3.14159265f, 30.0f, 5.0f);
  EXPECT_NEAR(firstMove.x, -secondMove.x, 1e-3);
  EXPECT_NEAR(firstMove.y, -secondMove.y, 1e-3);
}

TEST(GamePlayingTest, HeadquartersWarningsFollowItsHealthAndTheWarningTimer) {
  PlayingWorld w;
  Unit* headquarters = w.Add(300, 300, ClassFlag::Built | ClassFlag::Static, w.local);
  headquarters->Name = "Headquarters";
  headquarters->MaxHealth = 100;
  headquarters->Health = 40;
  w.game.world.UpdateObjectList();

  const std::string low = "WARNING:  Headquarters integrity is low.";
  const std::string critical = "WARNING:  Headquarters structural integrity is critical.";
  // 0.5 s frames: the low warning waits for 15 s on the warning timer.
  for (int32_t i = 0; i < 29; ++i) w.Frame(0.5f);
  EXPECT_TRUE(w.Messages().empty());
  w.Frame(0.5f);
  ASSERT_EQ(w.Messages(), std::vector<std::string>{low});
  EXPECT_FLOAT_EQ(w.local->ReportedHeadquartersHealth, 40.0f);

  // Falling to 10 % right after is new ground below 15 %: the critical warning comes at once.
  headquarters->Health = 10;
  w.Frame(0.5f);
  EXPECT_EQ(w.Messages(), (std::vector<std::string>{low, critical}));
  // Healing lifts the reported value without a message.
  headquarters->Health = 100;
  w.Frame(0.5f);
  EXPECT_FLOAT_EQ(w.local->ReportedHeadquartersHealth, 100.0f);
  EXPECT_EQ(w.Messages().size(), 2u);

  // Without one the critical warning repeats every 30 s.
  headquarters->ClassFlags2 |= ClassFlag2::Remove;
  for (int32_t i = 0; i < 60; ++i) w.Frame(0.5f);
  ASSERT_EQ(w.Messages().size(), 3u);
  EXPECT_EQ(w.Messages()[2], "CRITICAL WARNING:  No headquarters exists.");
}

TEST(GamePlayingTest, IntelligenceReportsComeEveryMinuteAboutAnotherPlayerAndNeverWithoutOne) {
  PlayingWorld w;
  w.local->ai.IntelCount = 1;
  w.other->counts.Credits = 1234;
  w.game.world.UpdateObjectList();
  w.game.world.gameTime = 59.0f;
  w.Frame(0.5f);
  EXPECT_TRUE(w.Messages().empty());
  w.Frame(0.5f);
  ASSERT_EQ(w.Messages().size(), 1u);
  EXPECT_EQ(w.Messages()[0].rfind("Intel reports Red has ", 0), 0u) << w.Messages()[0];

  // A game of the local player alone has nobody to report on: the report is skipped, and the frame ends.
  PlayingWorld alone;
  for (Unit* object : alone.game.world.objects)
    if (object->Owner == alone.other) object->ClassFlags2 |= ClassFlag2::Remove;
  alone.game.world.UpdateObjectList();
  alone.game.world.players.Remove(alone.other);
  delete alone.other;
  alone.local->ai.IntelCount = 1;
  alone.game.world.gameTime = 61.0f;
  alone.Frame(0.5f);
  // The one side left has won; no report follows.
  EXPECT_EQ(alone.Messages(), std::vector<std::string>{"Blue has won."});
  EXPECT_FLOAT_EQ(alone.game.playing.intelReportTime, alone.game.world.gameTime);
}

TEST(GamePlayingTest, TheWorldsMessagesAreFilledByTheShellAndItsDetailsFollowTheVerboseSetting) {
  for (const int32_t verbose : {0, 1}) {
    PlayingWorld w;
    w.game.settings.VerboseMessages = verbose;
    Unit* tank = w.Add(200, 200, ClassFlag::Mobile, w.local);
    tank->Name = "Tank";
    EXPECT_EQ(w.game.world.CompleteUnit(tank), 0);
    EXPECT_EQ(w.Messages(), verbose ? std::vector<std::string>{"Tank built."} : std::vector<std::string>{})
        << "VerboseMessages " << verbose;
  }
}

TEST(GamePlayingTest, SimulationModeDrawsNothingAndTheResearchScreenEndsTheFrame) {
  PlayingWorld w;
  ASSERT_TRUE(w.game.backBuffer.Create(64, 48));
  w.game.backBuffer.Fill(0x123456);
  w.game.worldView.cameraOffset = {200, 200};
  w.game.clocks.simulationMode = 1;
  w.game.clocks.singleStepRequest = 1;
  w.Frame(0.05f);
  EXPECT_EQ(w.game.backBuffer.GetPixel(10, 10), 0x123456u);
  EXPECT_EQ(w.game.clocks.singleStepRequest, 1) << "the single step does not end in simulation mode";

  w.game.clocks.simulationMode = 0;
  w.game.gameInterface.mouseDispatch.mouseMode = kMouseResearchScreen;
  w.game.frontEnd.dialog.Ask(&w.game.backBuffer, "Pop-up", 1, -1, -1);
  const float playedBefore = w.game.settings.TimePlayed;
  w.Frame(0.05f);
  EXPECT_EQ(w.game.backBuffer.GetPixel(10, 10), 0u) << "the research screen's frame starts black";
  EXPECT_FALSE(w.game.frontEnd.dialog.IsReady()) << "no pop-up is timed behind the research screen";
  EXPECT_EQ(w.game.clocks.singleStepRequest, 1);
  EXPECT_FLOAT_EQ(w.game.settings.TimePlayed, playedBefore);
  w.game.backBuffer.Free();
}

TEST(GamePlayingTest, ThePanelAreaOutsideTheViewShowsNothingOfTheLoadingScreen) {
  PlayingWorld w;
  ASSERT_TRUE(w.game.backBuffer.Create(64, 48));
  w.game.backBuffer.Fill(0x123456);
  // The camera keeps the map's view above a panel strip of 12 rows.
  w.game.worldView.screenWidth = 64;
  w.game.worldView.screenHeight = 48;
  w.game.worldView.mapViewRect = Rect(0, 0, 64, 36);
  w.Frame(0.05f);
  EXPECT_EQ(w.game.backBuffer.GetPixel(10, 40), 0u) << "below the view";
  EXPECT_EQ(w.game.backBuffer.GetPixel(63, 47), 0u);
  // A hidden interface leaves the whole screen to the world.
  w.game.backBuffer.Fill(0x123456);
  w.game.worldView.guiHidden = 1;
  w.Frame(0.05f);
  EXPECT_EQ(w.game.backBuffer.GetPixel(10, 40), 0x123456u);
  w.game.backBuffer.Free();
}

TEST(GamePlayingTest, TheHelpBoxFadesInAndOutInAQuarterSecond) {
  PlayingWorld w;
  w.game.settings.ShowHelp = 1;
  for (int32_t i = 0; i < 2; ++i) w.Frame(0.05f);
  EXPECT_NEAR(w.game.playing.helpFade, 0.4f, 1e-5);
  for (int32_t i = 0; i < 3; ++i) w.Frame(0.05f);
  EXPECT_FLOAT_EQ(w.game.playing.helpFade, 1.0f);
  w.game.settings.ShowHelp = 0;
  for (int32_t i = 0; i < 5; ++i) w.Frame(0.05f);
  EXPECT_NEAR(w.game.playing.helpFade, 0.0f, 1e-6);
  // It fades while paused too: the fade runs on real time.
  w.game.settings.ShowHelp = 1;
  w.game.clocks.paused = 1;
  w.Frame(0.05f);
  EXPECT_NEAR(w.game.playing.helpFade, 0.2f, 1e-5);
}

TEST(GamePlayingTest, PopUpsShowAtOnceWhilePausedAndGameOverStopsTheTimePlayed) {
  PlayingWorld w;
  w.game.frontEnd.dialog.Ask(&w.game.backBuffer, "Pop-up", 1, -1, -1);
  ASSERT_FALSE(w.game.frontEnd.dialog.IsReady());
  w.game.clocks.paused = 1;
  w.Frame(0.05f);
  EXPECT_TRUE(w.game.frontEnd.dialog.IsReady()) << "its delay is skipped while paused";

  w.game.clocks.paused = 0;
  w.game.settings.TimePlayed = 10.0f;
  w.Frame(0.1f);
  EXPECT_NEAR(w.game.settings.TimePlayed, 10.1f, 1e-4);
  w.game.clocks.gameOver = 1;
  w.Frame(0.1f);
  EXPECT_NEAR(w.game.settings.TimePlayed, 10.1f, 1e-4);
  w.game.clocks.gameOver = 0;
  w.local->ai.Defeated = 1;
  w.Frame(0.1f);
  EXPECT_NEAR(w.game.settings.TimePlayed, 10.1f, 1e-4) << "nor while the local player is defeated";
}

TEST(GamePlayingTest, PathRequestsAreServedWithoutTheOverlayWhateverTheLastFrameSearched) {
  // By time and, in a repeatable run, by expansions: each step starts its budget afresh.
  for (const bool repeatable : {false, true}) {
    SCOPED_TRACE(repeatable ? "by expansions" : "by time");
    PlayingWorld w;
    w.game.startup.settingsLoad.repeatable = repeatable;
    w.game.settings.ShowStats = 0;
    Unit* traveller =
        w.Add(100, 100, ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Ground | ClassFlag::Commandable, w.local);
    traveller->Speed = 48;
    traveller->InsertOrder(1, OrderFindPath, 1.0f, Vector2D(800, 800), nullptr, -1, 1);
    w.game.world.UpdateObjectList();
    for (int32_t i = 0; i < 3; ++i) {
      // A whole frame's search left over from a frame that drew nothing would stop every request.
      w.game.world.paths.pathExpansions = PathRequests::kPathExpansionsPerFrame;
      w.Frame(0.05f);
    }
    EXPECT_GT(traveller->CountOrders(OrderMove), 0);
  }
}

TEST(GamePlayingTest, ARepeatableRunStepsEachFrameByOneTwentySecondWhateverItsLength) {
  PlayingWorld w;
  w.game.startup.settingsLoad.repeatable = true;
  struct Case {
    float frameTime;
    uint8_t paused;
    float step;
  };
  for (const Case& c :
       {Case{0.01f, 0, 1.0f / 22.0f}, Case{0.3f, 0, 1.0f / 22.0f}, Case{0.7f, 0, 1.0f / 22.0f}, Case{0.05f, 1, 0.0f}}) {
    w.game.clocks.paused = c.paused;
    w.Frame(c.frameTime);
    EXPECT_EQ(w.game.clocks.timeStep, c.step) << c.frameTime;
  }
  EXPECT_FLOAT_EQ(w.game.settings.UpdateScale, 1.0f) << "the speed setting is left alone";
}

// Fills a world with twelve moving, path-finding units of two players, placed and sent by the world's stream
// seeded with 77; add makes and adds one unit.
template <typename AddUnit>
void AddSeededTravellers(World& world, Player* first, Player* second, AddUnit add) {
  world.random.Seed(77);
  world.ids.nextUnitId = 5000;
  for (int32_t i = 0; i < 12; ++i) {
    Player* owner = i % 2 ? first : second;
    Unit* unit = add(static_cast<float>(world.random.Range(48, 900)), static_cast<float>(world.random.Range(48, 900)),
                     ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Ground | ClassFlag::Commandable, owner);
    unit->Speed = 40;
    unit->CollisionRad = 14;
    unit->InsertOrder(
        1, OrderFindPath, 1.0f,
        Vector2D(static_cast<float>(world.random.Range(48, 900)), static_cast<float>(world.random.Range(48, 900))),
        nullptr, -1, 1);
  }
  world.UpdateObjectList();
}

// Runs the seeded world through the repeatable frame with the given frame lengths and gives its digest.
uint64_t SeededDigest(const std::vector<float>& frameTimes) {
  PlayingWorld w;
  w.game.startup.settingsLoad.repeatable = true;
  World& world = w.game.world;
  AddSeededTravellers(world, w.local, w.other,
                      [&](float x, float y, uint32_t flags, Player* owner) { return w.Add(x, y, flags, owner); });
  for (float frameTime : frameTimes) w.Frame(frameTime);
  return world.Digest();
}

// The same world with no Game around it, advanced by the world's own step alone.
uint64_t BareStepDigest(int32_t steps) {
  World world;
  EXPECT_EQ(world.pools.Size(60), 0);
  EXPECT_TRUE(world.SetMapSize(kMapTiles, kMapTiles, kTile, kTile));
  EXPECT_TRUE(world.pathGrid.InitPathGrid(kMapTiles, kMapTiles));
  Player* first = worldtest::AddPlayer(world);
  Player* second = worldtest::AddPlayer(world);
  // The same corner posts as the playing world's.
  for (Player* player : {first, second}) {
    const float corner = float(kMapTiles * kTile - 10);
    EXPECT_EQ(world.AddObject(worldtest::MakeUnit(corner, corner, ClassFlag::Built | ClassFlag::Static, 0, player)), 0);
  }
  AddSeededTravellers(world, first, second, [&](float x, float y, uint32_t flags, Player* owner) {
    Unit* unit = worldtest::MakeUnit(x, y, flags, 0, owner);
    EXPECT_EQ(world.AddObject(unit), 0);
    return unit;
  });
  for (int32_t i = 0; i < steps; ++i) {
    ExpansionBudget budget(PathRequests::kPathExpansionsPerFrame);
    world.Step(Game::kTestFrameStep, false, budget);
  }
  const uint64_t digest = world.Digest();
  world.ResetWorld();
  return digest;
}

TEST(GamePlayingTest, OneSeedGivesOneWorldWhateverTheFramesLasted) {
  std::vector<float> even(120, 0.02f);
  std::vector<float> uneven;
  for (int32_t i = 0; i < 120; ++i) uneven.push_back(i % 3 == 0 ? 0.6f : 0.004f * static_cast<float>(i % 7 + 1));
  const uint64_t first = SeededDigest(even);
  EXPECT_EQ(SeededDigest(uneven), first);
  EXPECT_NE(SeededDigest(std::vector<float>(60, 0.02f)), first) << "the world did move";
  // The Playing frame's world is exactly the world's own step: the shell's work around it changes nothing.
  EXPECT_EQ(BareStepDigest(120), first);
}

TEST(GamePlayingTest, ThePoolWatchWarnsOnceAboutAnyPoolTheEmittersIncluded) {
  PlayingWorld w;
  Interface::poolWarningShown = 0;
  testsupport::LogCapture log;
  ObjectPool& emitters = w.game.world.pools.emitter;
  std::vector<void*> taken;
  while (emitters.Used() + 10 < emitters.Capacity()) taken.push_back(emitters.Alloc(1));
  w.game.hosts.screen.DrawDebugOverlay();
  EXPECT_FALSE(log.Contains("memory pool limit")) << "ten free slots are enough";

  taken.push_back(emitters.Alloc(1));
  w.Frame(0.05f);
  EXPECT_TRUE(
      log.Contains("*** WARNING *** memory pool limit reached, increase MemoryPoolSize in settings.xml file.\n"));
  char usage[64];
  std::snprintf(usage, sizeof(usage), "Emitter %u/%u\n", emitters.Used(), emitters.Capacity());
  EXPECT_TRUE(log.Contains(usage));
  EXPECT_TRUE(log.Contains("AniInst "));
  log.Clear();
  w.Frame(0.05f);
  EXPECT_FALSE(log.Contains("memory pool limit")) << "once a run";
  for (void* slot : taken) emitters.Free(slot);
  Interface::poolWarningShown = 0;
}

}  // namespace

TEST(GamePlayingTest, TheOptionMenuOfAGameInPlayLiesOverItDimmedAndItsQuitPagesAsk) {
  PlayingWorld w;
  ASSERT_TRUE(w.game.backBuffer.Create(64, 48));
  w.game.worldView.screenWidth = 64;
  w.game.worldView.screenHeight = 48;
  // Below the map's view with the interface hidden, nothing of the frame but the menu draws.
  w.game.worldView.mapViewRect = Rect(0, 0, 64, 36);
  w.game.worldView.guiHidden = 1;
  for (int32_t page = 0; page < 10; ++page) w.game.frontEnd.optionMenu.AddPage("Page", "");
  struct Case {
    int32_t page;
    bool dimmed;
    int32_t confirmation;
  };
  const Case cases[] = {{0, false, 0}, {7, true, 0}, {8, true, kConfirmQuit}, {9, true, kConfirmSurrender}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    w.game.frontEnd.optionMenu.SelectPage(c.page);
    w.game.backBuffer.Fill(0xFFFFFF);
    w.Frame(0.05f);
    EXPECT_EQ(w.game.backBuffer.GetPixel(10, 40) != 0xFFFFFFu, c.dimmed);
    EXPECT_EQ(w.game.playing.confirmationKind, c.confirmation);
  }
  w.game.backBuffer.Free();
}
