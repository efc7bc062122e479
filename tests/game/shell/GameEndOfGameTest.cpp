// The end of a skirmish in the real Game: tanks sent against everything the enemy owns win the game, which pauses
// with its result; "View Stats" opens the totals, ">" walks the charts and "Exit" leads to the title, the win is
// kept in settings.xml and the log holds one summary line. A run limited to one decided game ends by itself.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gui/ButtonPanel.h"
#include "engine/os/KeyCodes.h"
#include "engine/os/Window.h"
#include "engine/os/WindowMessages.h"
#include "game/world/World.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

constexpr int32_t kFrameLimit = 6000;

class GameEndOfGameTest : public SeededSkirmishTest {
 protected:
  void TearDown() override {
    SetRunGameLimit(0);
    SeededSkirmishTest::TearDown();
  }
  // A left click on the panel button with that id, as the window sends it; false when there is no such button.
  static bool ClickButton(TestGame& game, int32_t id) {
    Rect box;
    if (!game.frontEnd.buttons.FindButton(id, box)) return false;
    const Point at((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    game.WindowProc(game.GetWindow(), WM_MOUSEMOVE, 0, PointParam(at));
    game.WindowProc(game.GetWindow(), WM_LBUTTONDOWN, 0, PointParam(at));
    game.WindowProc(game.GetWindow(), WM_LBUTTONUP, 0, PointParam(at));
    return true;
  }
  // The enemy's live objects that keep it in the game.
  static std::vector<Unit*> EnemyObjects(World& world, const Player* enemy) {
    std::vector<Unit*> left;
    for (Unit* object : world.objects) {
      if (object->Owner == enemy && !object->HasClassFlags(ClassFlag::Dead) &&
          !object->HasClassFlags(ClassFlag::Stat) && !object->HasClassFlags(ClassFlag::Wall))
        left.push_back(object);
    }
    return left;
  }
  std::string SettingsFile() const {
    std::ifstream file(UserFolder() / "settings.xml");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static int32_t Occurrences(const std::string& text, const std::string& part) {
    int32_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
  }
};

TEST_F(GameEndOfGameTest, TanksThatDestroyEverythingTheEnemyOwnsWinAndTheChartsLeadBackToTheTitle) {
  StartSeededSkirmish("<property name=\"VictoryType\" value=\"0\"/>");
  TestGame game;
  enum class Step { WaitForGame, Fighting, Won, Totals, Done };
  Step step = Step::WaitForGame;
  std::vector<Unit*> tanks;
  int32_t winsBefore = 0;
  int32_t fightingFrames = 0;
  game.afterFrame = [&](TestGame& running) {
    clock.Advance(45);
    World& world = running.world;
    Player* user = world.localPlayer;
    switch (step) {
      case Step::WaitForGame: {
        if (running.State() != GameState::Playing || !user || world.players.Count() < 2) return;
        Player* enemy = world.players[0] == user ? world.players[1] : world.players[0];
        winsBefore = running.settings.Wins;
        for (Unit* object : EnemyObjects(world, enemy)) {
          // A weakened base falls quickly to the tanks placed beside it.
          object->Health = std::min(object->Health, 40.0f);
          for (const Vector2D offset : {Vector2D(-130, 0), Vector2D(130, 0)}) {
            Vector2D at = object->Pos + offset;
            world.ClampToMap(at);
            if (Unit* tank = PlaceAt(world, "Rover Tank", user, at)) tanks.push_back(tank);
          }
        }
        ASSERT_FALSE(tanks.empty());
        // A tank's stance follows the orders tab: Hold, then Engage.
        user->Selection.Members.Clear();
        user->Selection.Members.Add(tanks[0]);
        EXPECT_TRUE(running.gameInterface.IssueOrderCommand("Hold"));
        EXPECT_EQ(tanks[0]->Stance, StanceHold);
        EXPECT_TRUE(running.gameInterface.IssueOrderCommand("Engage"));
        EXPECT_EQ(tanks[0]->Stance, StanceEngage);
        step = Step::Fighting;
        return;
      }
      case Step::Fighting: {
        ++fightingFrames;
        if (running.clocks.gameOver) {
          EXPECT_NE(running.clocks.paused, 0) << "the decided game is paused";
          EXPECT_EQ(user->ai.Defeated, 0);
          EXPECT_EQ(running.settings.Wins, winsBefore + 1);
          EXPECT_TRUE(running.frontEnd.buttons.HasButton(34)) << "View Stats";
          step = Step::Won;
          return;
        }
        // Every second the tanks take on what is left.
        if (fightingFrames % 22 != 1) return;
        Player* enemy = world.players[0] == user ? world.players[1] : world.players[0];
        const std::vector<Unit*> left = EnemyObjects(world, enemy);
        if (left.empty()) return;
        for (size_t i = 0; i < left.size(); ++i) {
          Command attack;
          attack.kind = CommandKind::Attack;
          attack.player = uint32_t(world.players.Find(user) + 1);
          for (size_t t = i; t < tanks.size(); t += left.size())
            if (!tanks[t]->HasClassFlags(ClassFlag::Dead)) attack.units.Add(tanks[t]->ObjectId);
          if (attack.units.Count() == 0) continue;
          attack.target = left[i]->ObjectId;
          attack.point = left[i]->Pos;
          world.commands.Execute(attack);
        }
        return;
      }
      case Step::Won:
        // The help topics the orders raised wait on top; the user closes them before the result's button.
        for (int32_t i = 0; i < 10 && running.frontEnd.dialog.GetPendingCount() > 0; ++i) {
          running.WindowProc(running.GetWindow(), WM_KEYDOWN, VK_ESCAPE, 1);
          running.WindowProc(running.GetWindow(), WM_KEYUP, VK_ESCAPE, 1);
        }
        EXPECT_TRUE(ClickButton(running, 34));
        EXPECT_EQ(running.gameInterface.statisticsShown, 1);
        EXPECT_EQ(running.gameInterface.statisticsPage, 1);
        step = Step::Totals;
        return;
      case Step::Totals: {
        // The charts' buttons are laid out by the frame that drew the totals; ">" walks the eight charts.
        const int32_t page = running.gameInterface.statisticsPage;
        if (page < 9) {
          EXPECT_TRUE(ClickButton(running, 32));
          EXPECT_EQ(running.gameInterface.statisticsPage, page + 1);
          return;
        }
        EXPECT_TRUE(ClickButton(running, 29));
        EXPECT_EQ(running.State(), GameState::Title);
        EXPECT_EQ(running.world.objects.Count(), 0);
        step = Step::Done;
        PostQuitMessage(0);
        return;
      }
      case Step::Done:
        return;
    }
  };
  EXPECT_EQ(RunFrames(game, kFrameLimit), 0);
  ASSERT_EQ(step, Step::Done) << "fought for " << fightingFrames << " frames";
  EXPECT_NE(SettingsFile().find("name=\"Wins\" value=\"" + std::to_string(winsBefore + 1) + "\""), std::string::npos);
  const std::string log = ReadLog();
  EXPECT_EQ(Occurrences(log, "Game summary:"), 1);
  EXPECT_NE(log.find("Game summary: game=1 result=over winner="), std::string::npos);
}

TEST_F(GameEndOfGameTest, ARunLimitedToOneGameEndsWhenItIsDecidedWithItsSummaryLine) {
  StartSeededSkirmish();
  SetRunGameLimit(1);
  TestGame game;
  int32_t playingFrames = 0;
  game.afterFrame = [&](TestGame& running) {
    clock.Advance(45);
    World& world = running.world;
    if (running.State() != GameState::Playing || !world.localPlayer || world.players.Count() < 2) return;
    // The enemy gives up after the third frame; the next frame decides the game and is the run's last.
    if (++playingFrames == 3) world.players[1]->ai.Defeated = DefeatedSurrendered;
  };
  EXPECT_EQ(RunFrames(game, kFrameLimit), 0);
  EXPECT_EQ(playingFrames, 4);
  const std::string log = ReadLog();
  EXPECT_EQ(Occurrences(log, "Game summary:"), 1);
  const size_t at = log.find("Game summary:");
  ASSERT_NE(at, std::string::npos);
  const std::string line = log.substr(at, log.find('\n', at) - at);
  // The fields in their order, read back.
  std::istringstream fields(line.substr(std::string("Game summary: ").size()));
  std::vector<std::string> parts;
  for (std::string part; fields >> part;) parts.push_back(part);
  ASSERT_EQ(parts.size(), 9u) << line;
  EXPECT_EQ(parts[0], "game=1");
  EXPECT_EQ(parts[1], "result=over");
  EXPECT_EQ(parts[2], "winner=1");
  EXPECT_EQ(parts[3].rfind("time=", 0), 0u);
  EXPECT_EQ(parts[4], "victory=0");
  EXPECT_EQ(parts[5], "players=2");
  EXPECT_EQ(parts[6].rfind("p1=0,0,", 0), 0u) << parts[6];
  EXPECT_EQ(parts[7].rfind("p2=", 0), 0u);
  EXPECT_NE(parts[7].find(",2,"), std::string::npos) << "the second player surrendered";
  EXPECT_EQ(Occurrences(parts[7], ","), 17) << "type, defeat and 16 totals";
  EXPECT_EQ(parts[8].size(), std::string("digest=").size() + 16);
  EXPECT_NE(SettingsFile().find("name=\"Wins\" value=\"1\""), std::string::npos);
}

}  // namespace
}  // namespace gametest
