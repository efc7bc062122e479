// The end of a game: who has won by the players left and their alliances (nobody left is a loss too), what is
// counted and announced once, the statistics pages' buttons and page bounds, and the share text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/gui/ButtonPanel.h"
#include "tests/game/interface/ClickTestSupport.h"

namespace {

// Drives the end-of-game half of the interface in a small world built in memory and reads back
// flags, counters, messages, buttons and text. The fixture adds a button panel with seven pictures
// to what ClickTest prepares and hands it to the front end. The winner table runs its rows in one
// world, so a row first undoes what the row before it left in the players, alliances, counters and
// messages. The chart test works on the same interface through its page number, and the share test
// builds a second interface whose session reports a finished game.
class EndOfGameTest : public clicktest::ClickTest {
 public:
  void SetUp() override {
    ClickTest::SetUp();
    for (int32_t i = 0; i < 7; ++i) {
      pictures[i].Create(60, 20);
      buttons.AddPicture(&pictures[i]);
    }
    frontEnd.buttons = &buttons;
  }
  // A third player, playing.
  Player* AddPlayer(const char* name) {
    Player* player = new Player();
    // The count is read before the Add below, so in a world of two players the new one gets number
    // 3.
    player->Number = world.players.Count() + 1;
    player->Name = name;
    player->Type = PlayerNormal;
    world.players.Add(player);
    return player;
  }

  // Declared before the panel, which gets their addresses: members are destroyed in reverse order,
  // so the pictures outlive it.
  Bitmap pictures[7];
  ButtonPanel buttons;
};

// A row sets who is defeated and who is allied, then calls ShowWinners twice with the same latch.
// With both players defeated, for example, the game ends with winner 0 and still adds one loss.
// With two allies left, player 2 is returned as the winner, yet the user gets the win as the ally.
TEST_F(EndOfGameTest, TheGameEndsWhenOnePlayerOrOneAllianceIsLeftAndCountsItsResultOnce) {
  struct Case {
    const char* name;
    // Written to the world's rules. Of the values used here 0, 1 and 4 end the game alike, while 3
    // breaks up the last alliance instead of letting it win.
    int32_t victoryType;
    int32_t extraPlayers;
    bool humanDefeated;
    bool computerDefeated;
    bool allied;
    // Passed on to ShowWinners. When false, a decided game still names its winner but leaves both
    // counters at 0.
    bool countResult;
    bool over;
    // The player's number, or 0 both when nobody is left and when the game goes on.
    int32_t winner;
    int32_t wins;
    int32_t losses;
    const char* message;  // the last message, empty for none
  };
  const Case cases[] = {
      {"the user is the last, fight to the end", 0, 0, false, true, false, true, true, 1, 1, 0, "Ann has won."},
      {"the user is the last, headquarters lost", 1, 0, false, true, false, true, true, 1, 1, 0, "Ann has won."},
      {"the user is the last, all your base", 4, 0, false, true, false, true, true, 1, 1, 0, "Ann has won."},
      {"the computer is the last", 0, 0, true, false, false, true, true, 2, 0, 1, "Bo%s%n has won."},
      {"nobody is left", 0, 0, true, true, false, true, true, 0, 0, 1, ""},
      {"the demonstration counts nothing", 0, 0, false, true, false, false, true, 1, 0, 0, "Ann has won."},
      {"two allies are left", 0, 1, false, false, true, true, true, 2, 1, 0, "Bo%s%n and Ann have won."},
      {"two enemies are left", 0, 1, false, false, false, true, false, 0, 0, 0, ""},
      {"team traitors: the allies must fight", 3, 1, false, false, true, true, false, 0, 0, 0,
       "Bo%s%n and Ann have won, now you must battle each other!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.rules.VictoryType = c.victoryType;
    // Extra players of the row before are removed from the end. The delete has to come first,
    // because the pointer is read from the list that RemoveRange then shortens.
    while (world.players.Count() > 2) {
      delete world.players[world.players.Count() - 1];
      world.players.RemoveRange(world.players.Count() - 1, 1);
    }
    // The third player joins already defeated, so exactly the user and the computer are left, and
    // the outcome depends on their alliance alone.
    for (int32_t i = 0; i < c.extraPlayers; ++i) AddPlayer("Cy")->ai.Defeated = DefeatedNoUnits;
    human->ai.Defeated = c.humanDefeated ? DefeatedNoUnits : DefeatedPlaying;
    computer->ai.Defeated = c.computerDefeated ? DefeatedNoUnits : DefeatedPlaying;
    human->Ally = c.allied ? computer : nullptr;
    computer->Ally = c.allied ? human : nullptr;
    // The record outlives a row. Starting from zero makes the expected wins and losses those of
    // this row, not a running total.
    roles.settingsRecord.Wins = roles.settingsRecord.Losses = 0;
    messages.Clear();
    // A fresh latch for each row. ShowWinners sets it when the game is decided, and a latch left
    // over from an earlier row would silence this one.
    uint8_t gameOver = 0;
    const Interface::GameEnd end = gameInterface->ShowWinners(gameOver, c.countResult);
    EXPECT_EQ(end.ended, c.over);
    EXPECT_EQ(gameOver != 0, c.over);
    EXPECT_EQ(end.winner, c.winner);
    EXPECT_EQ(roles.settingsRecord.Wins, c.wins);
    EXPECT_EQ(roles.settingsRecord.Losses, c.losses);
    EXPECT_EQ(LastMessage(), c.message);
    // The result is decided once: the latch keeps a second frame from counting again.
    const Interface::GameEnd again = gameInterface->ShowWinners(gameOver, c.countResult);
    // An undecided row leaves the latch at 0, so its second call judges the players again. Only
    // decided rows can show that nothing is counted twice.
    if (c.over) {
      EXPECT_FALSE(again.ended);
      EXPECT_EQ(roles.settingsRecord.Wins + roles.settingsRecord.Losses, c.wins + c.losses);
    }
    // The first call broke the alliance without setting the latch. Both players are now enemies,
    // so defeating the computer leaves one, and a third call with the same latch ends the game and
    // counts the single win.
    if (c.victoryType == 3) {
      EXPECT_EQ(human->Ally, nullptr) << "the traitors lose their alliance";
      EXPECT_EQ(computer->Ally, nullptr);
      computer->ai.Defeated = DefeatedNoUnits;
      EXPECT_TRUE(gameInterface->ShowWinners(gameOver, true).ended) << "until one of them is left";
      EXPECT_EQ(roles.settingsRecord.Wins, 1);
    }
  }
}

// Draws the charts first without samples and with a page far out of range, then with thirty
// samples on the pages 1 to 9.
TEST_F(EndOfGameTest, TheChartsKeepTheirPageInRangeAndShowTheOrderButtonOnlyWithAPageToOpen) {
  Bitmap screen;
  screen.Create(640, 480);
  for (const uint8_t orderPage : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(orderPage));
    // The buttons of the first pass would otherwise still be in the panel, and the second pass
    // could succeed without adding its own.
    buttons.ClearButtons();
    gameInterface->endGameLook.orderPage = orderPage;
    // A page past the end goes back to the first page, not to the last: 100 becomes 1.
    gameInterface->statisticsPage = 100;
    gameInterface->DrawStatsCharts(screen, Point(0, 0));
    EXPECT_EQ(gameInterface->statisticsPage, 1);
    EXPECT_EQ(buttons.HasButton(117), orderPage != 0);
    for (const int32_t id : {29, 30, 31, 32, 33, 119, 120, 121}) EXPECT_TRUE(buttons.HasButton(id)) << id;
  }
  // Every chart page draws from the samples, or says that there are too few.
  for (int32_t sample = 0; sample < 30; ++sample) {
    // The times run from 5 to 150 in steps of 5. One history entry per player goes with each time,
    // which keeps the lists the same length.
    world.statsSampleTimes.Add(5.0f * float(sample + 1));
    for (Player* player : world.players) {
      PlayerCounts counts;
      // The curves differ: the user climbs from 0 to 58 units and the others from 0 to 29, while
      // credits fall from 1000 to 971.
      counts.NumUnits = sample * (player == human ? 2 : 1);
      counts.Credits = 1000 - sample;
      player->History.Add(counts);
    }
  }
  // A page within the range must survive the drawing unchanged, so the reset to page 1 does not
  // touch a valid choice.
  for (int32_t page = 1; page <= 9; ++page) {
    gameInterface->statisticsPage = page;
    gameInterface->DrawStatsCharts(screen, Point(0, 0));
    EXPECT_EQ(gameInterface->statisticsPage, page);
  }
}

TEST_F(EndOfGameTest, TheShareTextNamesThisPlatformAndTheConfiguredHostOnly) {
  // 12 kills against 4 deaths give the 300% kill ratio expected below. No shots are set, which is
  // the case of the perfect hit ratio.
  human->stats.NumKilled = 12;
  human->stats.NumDeaths = 4;
  computer->ai.Defeated = DefeatedNoUnits;
  roles.shownState = GameScreen::Playing;
  // The game counts as finished for the share text once the local player's rival is out and the session says so.
  struct OverRoles : public clicktest::PlayingRoles {
    bool IsGameOver() const override { return true; }
  } overRoles;
  overRoles.settingsRecord.NumPlayers = 2;
  // Shares the world with the fixture's interface, so it sees the same kills and the same defeated
  // rival. Only the session behind it differs.
  Interface finished(frontEnd, overRoles.Roles(), view, world, application, controls, &messages);
  const std::string full = finished.ShareStats(true, 0).Text();
  EXPECT_NE(full.find("for Linux.  My battle stats:\n"), std::string::npos) << full;
  EXPECT_NE(full.find("Hit Ratio 100%\n"), std::string::npos) << "no shots fired is a perfect ratio";
  EXPECT_NE(full.find("Kill Ratio 300%\n"), std::string::npos);
  EXPECT_NE(full.find("Kills 12\n"), std::string::npos);
  EXPECT_EQ(full.find("Windows"), std::string::npos);
  // With false the text is a single line, and the second argument picks its wording: 0 tells the
  // kills, 12 the beaten opponents, 1 who played against whom.
  EXPECT_EQ(std::string(finished.ShareStats(false, 0).Text()),
            "I just killed 12 enemies in RTS game Tidefront for #Linux #TDFT  ");
  EXPECT_EQ(std::string(finished.ShareStats(false, 12).Text()),
            "I just beat 1 AI in RTS game Tidefront for #Linux #TDFT  ");
  // Set after the interface was built, and the next text already carries it, so the host is read
  // at the time of the call. The lines before it had no link.
  overRoles.settingsRecord.WebHost = "https://www.example.com";
  EXPECT_EQ(std::string(finished.ShareStats(false, 1).Text()),
            "I just played as Ann vs. 1 AI in RTS game Tidefront for #Linux https://www.example.com #TDFT  ");
  // Outside a finished game only the invitation is shared.
  EXPECT_EQ(std::string(gameInterface->ShareStats(false, 0).Text()), "Check out RTS game Tidefront for #Linux #TDFT  ");
}

}  // namespace
