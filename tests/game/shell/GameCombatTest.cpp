// Fighting in the real Game: on a seeded skirmish, Rover Tanks, a Gun Turret and a Flak Track meet an enemy Gunship,
// Beam Tower and Shield Wall; they find each other, turn and fire, shots hit or meet the shield, an Aegis Battery
// downs a launched missile, and a click on an enemy sends a selected tank at it. One seed gives one world whether the
// camera watches the fight or looks elsewhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/os/Window.h"
#include "engine/os/WindowMessages.h"
#include "game/world/World.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

// The Playing frame the fight is set up in, the one the click comes in, and the last one.
constexpr int32_t kSetUpFrame = 3;
constexpr int32_t kClickFrame = 60;
constexpr int32_t kLastFrame = 480;

// What one run saw.
struct Fight {
  uint64_t digest = 0;
  int32_t shotsFired[2] = {};
  int32_t shotsHit[2] = {};
  bool turned = false;           // some barrel of ours turned from its start
  bool shieldTookAShot = false;  // a shot of ours ended in the shield's ring
  bool missileDowned = false;
  bool clickEngaged = false;  // the tank, clicked at the shield, took it as its target
  std::vector<std::string> messages;
};

class GameCombatTest : public SeededSkirmishTest {
 protected:
  void SetUp() override {
    SeededSkirmishTest::SetUp();
    StartSeededSkirmish("<property name=\"VictoryType\" value=\"1\"/>");
  }

  static Point ScreenPoint(TestGame& game, Vector2D at) {
    const WorldView& view = game.worldView;
    return Point(int32_t(at.x - view.cameraOffset.x), int32_t(at.y - view.cameraOffset.y));
  }
  static void Look(TestGame& game, Vector2D at) {
    const Rect region = game.guiLayout.ViewRect;
    game.worldView.cameraOffset =
        Vector2D(at.x - float(region.left + region.right) / 2, at.y - float(region.top + region.bottom) / 2);
    game.worldView.ClampCamera();
  }

  // Plays the fight; the camera watches it when watch is set, else it looks at the far corner of the map but for
  // the frames of the click.
  Fight Play(bool watch) {
    Fight fight;
    TestGame game;
    int32_t playing = 0;
    Vector2D centre(0, 0);
    Vector2D far(0, 0);
    Unit* tank = nullptr;
    Unit* tower = nullptr;
    Unit* shield = nullptr;
    uint32_t missileId = 0;
    std::vector<Unit*> ours;
    game.afterFrame = [&](TestGame& running) {
      clock.Advance(45);
      World& world = running.world;
      if (running.State() != GameState::Playing || !world.localPlayer || world.players.Count() < 2) return;
      ++playing;
      Player* user = world.localPlayer;
      Player* enemy = world.players[0] == user ? world.players[1] : world.players[0];
      if (playing == kSetUpFrame) {
        Unit* probe = world.StartBuilding("Rover Tank", user, false);
        ASSERT_NE(probe, nullptr);
        const bool found = FindOpenField(world, probe, centre);
        world.UnlinkObject(probe);
        ASSERT_TRUE(found) << "no open field on the map";
        far = Vector2D(centre.x < world.worldWidth / 2 ? world.worldWidth : 0,
                       centre.y < world.worldHeight / 2 ? world.worldHeight : 0);
        tank = PlaceAt(world, "Rover Tank", user, centre + Vector2D(-150, -40));
        ours = {tank, PlaceAt(world, "Rover Tank", user, centre + Vector2D(-150, 40)),
                PlaceAt(world, "Gun Turret", user, centre + Vector2D(-180, 110)),
                PlaceAt(world, "Flak Track", user, centre + Vector2D(-160, -110))};
        PlaceAt(world, "Aegis Battery", user, centre + Vector2D(-280, 0));
        PlaceAt(world, "Gunship", enemy, centre + Vector2D(10, -70));
        tower = PlaceAt(world, "Beam Tower", enemy, centre + Vector2D(40, 60));
        shield = PlaceAt(world, "Shield Wall", enemy, centre + Vector2D(110, 0));
        Unit* missile = PlaceAt(world, "Ruziror I", enemy, centre + Vector2D(100, -20));
        ASSERT_NE(missile, nullptr);
        missileId = missile->ObjectId;
        Command launch;
        launch.kind = CommandKind::LaunchMissile;
        launch.player = uint32_t(enemy->Number);
        launch.units.Add(missile->ObjectId);
        launch.point = centre + Vector2D(-320, 0);
        launch.flags = CommandFlag::SeeAll;
        EXPECT_EQ(world.commands.Execute(launch).refusal, CommandRefusal::None);
      }
      if (playing < kSetUpFrame) return;
      // The click needs the units drawn in the frame before it.
      const bool clicking = playing == kClickFrame - 1 || playing == kClickFrame;
      if (clicking || watch) Look(running, centre);
      if (!watch && !clicking) {
        running.worldView.cameraOffset = far;
        running.worldView.ClampCamera();
      }
      if (playing == kClickFrame) {
        // The tank is the selection; a click on the enemy's shield is the order.
        world.localPlayer->Selection.Members.Clear();
        world.localPlayer->Selection.Members.Add(tank);
        world.SelectionChanged();
        const Point on = ScreenPoint(running, shield->Pos);
        running.WindowProc(running.GetWindow(), WM_MOUSEMOVE, 0, PointParam(on));
        running.WindowProc(running.GetWindow(), WM_LBUTTONDOWN, 0, PointParam(on));
        running.WindowProc(running.GetWindow(), WM_LBUTTONUP, 0, PointParam(on));
        fight.clickEngaged = tank->Target.Get() == shield;
      }
      for (const Unit* unit : ours) {
        for (const Obj* part : unit->Children)
          for (const Obj* child : part->Children)
            if (child->HasClassFlags(ClassFlag::Barrel) && child->Rot != 0) fight.turned = true;
      }
      for (const Unit* shot : world.projectiles) {
        if (shot->Owner == user && shot->HasClassFlags2(ClassFlag2::Remove) &&
            shot->Pos.Distance(shield->Pos) > shield->ShieldRad - 17 &&
            shot->Pos.Distance(shield->Pos) < shield->ShieldRad + 1)
          fight.shieldTookAShot = true;
      }
      // A missile shot down is dead for the rest of its frame and gone by its end.
      if (const Unit* missile = world.FindUnit(missileId); !missile || missile->HasClassFlags(ClassFlag::Dead))
        fight.missileDowned = true;
      if (playing > kLastFrame) return;
      if (playing == kLastFrame) {
        fight.digest = world.Digest();
        fight.shotsFired[0] = user->stats.ShotsFired;
        fight.shotsHit[0] = user->stats.ShotsHit;
        fight.shotsFired[1] = enemy->stats.ShotsFired;
        fight.shotsHit[1] = enemy->stats.ShotsHit;
        for (int32_t i = 0; i < running.messages.Count(); ++i)
          fight.messages.push_back(running.messages.Get(i)->text.Text());
        PostQuitMessage(0);
      }
    };
    EXPECT_EQ(RunFrames(game, 4000), 0);
    EXPECT_GE(playing, kLastFrame) << "the game ended early";
    return fight;
  }
};

TEST_F(GameCombatTest, BothSidesFindTurnAndFireAndAMissileIsDownedWhateverTheCameraWatches) {
  const Fight watched = Play(true);
  EXPECT_TRUE(watched.turned);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_GT(watched.shotsFired[i], 0) << "player " << i;
    EXPECT_GT(watched.shotsHit[i], 0) << "player " << i;
  }
  EXPECT_TRUE(watched.shieldTookAShot);
  EXPECT_TRUE(watched.missileDowned);
  bool told = false;
  for (const std::string& message : watched.messages)
    told = told || message.find("destroyed by Aegis Battery") != std::string::npos;
  EXPECT_TRUE(told) << "the battery's owner is told";
  EXPECT_TRUE(watched.clickEngaged);

  const Fight unwatched = Play(false);
  EXPECT_EQ(unwatched.digest, watched.digest) << "what the camera shows changes nothing";
  EXPECT_EQ(unwatched.shotsFired[0], watched.shotsFired[0]);
}

}  // namespace
}  // namespace gametest
