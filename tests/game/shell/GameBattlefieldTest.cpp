// The battle as a player sees and hears it in the real Game: two armies fight in view on a seeded skirmish with the
// sound on; tracers, beams, shields, a building's grid, tracks and brackets are drawn (three frames are saved to
// test-output/battlefield), fire, hit and voice sounds reach the playing list and leave it with their units, and one
// seed gives one world whether the game is heard and tracked or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "engine/graphics/PictureFiles.h"
#include "engine/os/SoundLibrary.h"
#include "engine/os/Window.h"
#include "engine/os/WindowMessages.h"
#include "game/world/World.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

constexpr int32_t kSetUpFrame = 3;
constexpr int32_t kClickFrame = 30;
constexpr int32_t kLastFrame = 200;
constexpr int32_t kSavedFrames[] = {60, 110, 160};

// What one run saw and heard.
struct Battle {
  uint64_t digest = 0;
  std::set<int32_t> groups;  // sound events that reached the playing list
  bool strayOwner = false;   // a playing sound belonged to an object no longer in the world
  int32_t tracerFrames = 0;  // frames with a projectile of ours on screen
  bool beamShown = false;    // a frame where the beam tower's beam was on
  bool loaded = false;       // the unit sounds were given their positions
};

class GameBattlefieldTest : public SeededSkirmishTest {
 protected:
  void SetUp() override {
    SeededSkirmishTest::SetUp();
    ASSERT_TRUE(SetSoundOutput(SoundOutput::None));
  }
  void TearDown() override {
    SetSoundOutput(SoundOutput::Device);
    SeededSkirmishTest::TearDown();
  }

  static void Look(TestGame& game, Vector2D at) {
    const Rect region = game.guiLayout.ViewRect;
    game.worldView.cameraOffset =
        Vector2D(at.x - float(region.left + region.right) / 2, at.y - float(region.top + region.bottom) / 2);
    game.worldView.ClampCamera();
  }

  Battle Play(bool saveFrames) {
    Battle battle;
    TestGame game;
    int32_t playing = 0;
    Vector2D centre(0, 0);
    Unit* tower = nullptr;
    Unit* shield = nullptr;
    std::vector<Unit*> tanks;
    const std::filesystem::path output = std::filesystem::path(TIDEFRONT_BINARY_DIR) / "test-output" / "battlefield";
    if (saveFrames) std::filesystem::create_directories(output);
    game.afterFrame = [&](TestGame& running) {
      clock.Advance(45);
      World& world = running.world;
      if (running.State() != GameState::Playing || !world.localPlayer || world.players.Count() < 2) return;
      ++playing;
      Player* user = world.localPlayer;
      Player* enemy = world.players[0] == user ? world.players[1] : world.players[0];
      if (playing == kSetUpFrame) {
        for (const String& name : world.unitSounds) battle.loaded = battle.loaded || name.length > 12;
        Unit* probe = world.StartBuilding("Rover Tank", user, false);
        ASSERT_NE(probe, nullptr);
        const bool found = FindOpenField(world, probe, centre);
        world.UnlinkObject(probe);
        ASSERT_TRUE(found) << "no open field on the map";
        tanks = {PlaceAt(world, "Rover Tank", user, centre + Vector2D(-160, -40)),
                 PlaceAt(world, "Rover Tank", user, centre + Vector2D(-160, 40))};
        PlaceAt(world, "Rifleman", user, centre + Vector2D(-130, 90));
        PlaceAt(world, "Gunship", user, centre + Vector2D(-200, -100));
        Unit* factory = PlaceAt(world, "Land Factory", user, centre + Vector2D(-250, 120), false);
        if (factory) factory->ProductionTime = factory->BuildTime / 2;
        tower = PlaceAt(world, "Beam Tower", enemy, centre + Vector2D(60, 60));
        shield = PlaceAt(world, "Shield Wall", enemy, centre + Vector2D(130, 0));
        PlaceAt(world, "Flak Track", enemy, centre + Vector2D(40, -80));
        PlaceAt(world, "Rover Tank", enemy, centre + Vector2D(20, 20));
        // The tanks are selected and drive at the enemy, laying tracks.
        user->Selection.Members.Clear();
        for (Unit* tank : tanks) user->Selection.Members.Add(tank);
        world.SelectionChanged();
      }
      if (playing < kSetUpFrame) return;
      Look(running, centre);
      if (playing == kClickFrame) {
        // A click on the enemy's shield is the attack order; the selection answers by voice.
        const Point on(int32_t(shield->Pos.x - running.worldView.cameraOffset.x),
                       int32_t(shield->Pos.y - running.worldView.cameraOffset.y));
        running.WindowProc(running.GetWindow(), WM_MOUSEMOVE, 0, PointParam(on));
        running.WindowProc(running.GetWindow(), WM_LBUTTONDOWN, 0, PointParam(on));
        running.WindowProc(running.GetWindow(), WM_LBUTTONUP, 0, PointParam(on));
      }
      const SoundManager& sounds = running.soundManager;
      for (int32_t i = 0; i < sounds.PlayingCount(); ++i) {
        const Sound* copy = sounds.PlayingCopy(i);
        battle.groups.insert(copy->group);
        if (copy->owner != 0) {
          const Unit* owner = reinterpret_cast<const Unit*>(copy->owner);
          if (std::find(world.objects.begin(), world.objects.end(), owner) == world.objects.end())
            battle.strayOwner = true;
        }
      }
      for (const Unit* shot : world.projectiles)
        if (shot->Owner == user && shot->HasClassFlags2(ClassFlag2::OnScreen)) {
          ++battle.tracerFrames;
          break;
        }
      if (tower && !tower->HasClassFlags(ClassFlag::Dead) && tower->FireTimer <= tower->LaserOn && tower->Target.Get())
        battle.beamShown = true;
      if (saveFrames &&
          std::find(std::begin(kSavedFrames), std::end(kSavedFrames), playing) != std::end(kSavedFrames)) {
        const std::string name = (output / ("frame " + std::to_string(playing) + ".bmp")).string();
        EXPECT_TRUE(SaveBmp(name.c_str(), &running.backBuffer)) << name;
      }
      if (playing == kLastFrame) {
        battle.digest = world.Digest();
        PostQuitMessage(0);
      }
    };
    EXPECT_EQ(RunFrames(game, 3000), 0);
    EXPECT_GE(playing, kLastFrame) << "the game ended early";
    return battle;
  }
};

TEST_F(GameBattlefieldTest, TheFightIsDrawnAndHeardAndTheWorldStaysTheSameSilentOrUntracked) {
  StartSeededSkirmish("<property name=\"VictoryType\" value=\"1\"/><property name=\"PercChanceVoice\" value=\"100\"/>");
  const Battle heard = Play(true);
  EXPECT_TRUE(heard.loaded) << "the unit types' sounds were loaded";
  EXPECT_TRUE(heard.groups.count(1)) << "a gun's fire";
  EXPECT_TRUE(heard.groups.count(5) || heard.groups.count(9) || heard.groups.count(10)) << "a hit";
  bool voice = false;
  for (int32_t group : heard.groups) voice = voice || group >= 64;
  EXPECT_TRUE(voice) << "the selection's answer";
  EXPECT_FALSE(heard.strayOwner) << "a unit that leaves the world falls silent";
  EXPECT_GT(heard.tracerFrames, 0);
  EXPECT_TRUE(heard.beamShown);
  const std::string log = ReadLog();
  EXPECT_NE(log.find("Voices "), std::string::npos);
  EXPECT_NE(log.find("Loaded sounds in"), std::string::npos);
  EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;

  // The second game starts as the first did: a first run, with no profile left by the first.
  std::filesystem::remove_all(root / "config");
  std::filesystem::remove_all(root / "user");
  StartSeededSkirmish(
      "<property name=\"VictoryType\" value=\"1\"/><property name=\"PercChanceVoice\" value=\"100\"/>"
      "<property name=\"SoundVolume\" value=\"0\"/><property name=\"DrawTracks\" value=\"0\"/>");
  const Battle silent = Play(false);
  EXPECT_TRUE(silent.groups.empty());
  EXPECT_EQ(silent.digest, heard.digest) << "sound and tracks change nothing of the world";
}

}  // namespace
}  // namespace gametest
