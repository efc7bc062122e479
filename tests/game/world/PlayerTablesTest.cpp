// The country tables of "players.xml": good, short, damaged and missing files, and the new-game check over them.
#include "game/world/PlayerTables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Result.h"
#include "game/services/GameTexts.h"
#include "tests/game/GameTestSupport.h"

namespace {

// A language that translates some numbered texts.
class FakeTexts final : public GameTexts {
 public:
  // A number missing from the map falls back to the caller's English text, so a test that leaves
  // the map empty sees the names just as the XML gives them. The returned pointer belongs to the
  // map entry and lasts no longer than that entry does.
  const char* GetText(int32_t number, const char* englishText) const override {
    const auto found = texts.find(number);
    return found != texts.end() ? found->second.c_str() : englishText;
  }
  std::map<int32_t, std::string> texts;
};

// A count of 0 yields a well-formed file with an empty list. Names repeat from the twelfth player
// on, because the index wraps at 11.
std::string PlayersXml(int count) {
  static const char* const kNames[] = {"Aurelia", "Borealis", "Corvane", "Dunmere",  "Estria", "Falkor",
                                       "Galvan",  "Halden",   "Isolde",  "Jarnholm", "Kestrel"};
  std::string xml = "<players>\n";
  for (int i = 0; i < count; ++i) {
    xml += "  <player Name=\"" + std::string(kNames[i % 11]) + "\" Color=\"" + std::to_string(10 + i) + " 20 30\"/>\n";
  }
  return xml + "</players>\n";
}

// LoadPlayers takes no path, so the scratch folder has to be the current one. `folder` must stay
// declared before `current`, whose initializer reads its path; destruction then runs the other way
// round.
class PlayerTablesTest : public ::testing::Test {
 protected:
  gametest::ScratchFolder folder;
  gametest::CurrentFolder current{folder.Path()};
  gametest::LogCapture log;
  FakeTexts texts;
  PlayerTables tables;
};

TEST_F(PlayerTablesTest, GoodFileGivesTranslatedNamesAndColours) {
  // The second player gives its name through a nested property instead of an attribute. The
  // `other` element and the second `players` list must add nothing, which leaves three entries.
  gametest::WriteText(folder.Path(), "players.xml",
                      "<?xml version=\"1.0\"?>\n<players>\n"
                      "  <player Name=\"Aurelia\" Color=\"60 120 240\"/>\n"
                      "  <player><property name=\"Name\" value=\"Borealis\"/></player>\n"
                      "  <player Name=\"Corvane\" Color=\"255 1\"/>\n"
                      "  <other Name=\"Ignored\"/>\n"
                      "</players>\n<players><player Name=\"Second list\"/></players>\n");
  // Text 501 replaces the name of entry 1, while 510 matches none of the three entries loaded.
  texts.texts[501] = "Nordland";
  texts.texts[510] = "Unused";
  ASSERT_EQ(tables.LoadPlayers(texts), S_OK);
  ASSERT_EQ(tables.Count(), 3);
  EXPECT_STREQ(tables.GetName(0).Text(), "Aurelia");
  EXPECT_STREQ(tables.GetName(1).Text(), "Nordland");
  EXPECT_STREQ(tables.GetName(2).Text(), "Corvane");
  // Red sits in the high byte: 60, 120 and 240 are 0x3C, 0x78 and 0xF0.
  EXPECT_EQ(tables.GetColor(0), 0x3C78F0u);
  EXPECT_EQ(tables.GetColor(1), 0u);         // no colour: black
  EXPECT_EQ(tables.GetColor(2), 0xFF0100u);  // a missing blue counts as 0
}

TEST_F(PlayerTablesTest, NewGameNeedsEnoughCountries) {
  struct Case {
    int countries;
    int players;
    bool allowed;
  };
  // Two players draw from entries 0 to 5, four players up to entry 7.
  const Case cases[] = {{11, 4, true}, {8, 4, true},  {7, 4, false}, {6, 2, true},
                        {5, 2, false}, {3, 3, false}, {0, 2, false}};
  // One table object serves all rows, so each load must replace the previous list: 11 entries
  // become 8, then 7, down to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.countries << " countries, " << c.players << " players");
    gametest::WriteText(folder.Path(), "players.xml", PlayersXml(c.countries));
    // An empty list still loads with S_OK; the refusal comes later, from CheckForNewGame.
    ASSERT_EQ(tables.LoadPlayers(texts), S_OK);
    EXPECT_EQ(tables.Count(), c.countries);
    String message;
    EXPECT_EQ(tables.CheckForNewGame(c.players, message), c.allowed ? S_OK : E_FAIL);
    if (!c.allowed) {
      EXPECT_NE(std::string(message.Text()).find("players.xml"), std::string::npos);
      EXPECT_NE(std::string(message.Text()).find(std::to_string(c.countries) + " countries"), std::string::npos);
    }
  }
}

TEST_F(PlayerTablesTest, MissingOrBrokenFileKeepsTheTablesAndIsReported) {
  String message;
  // Nothing has been written to the scratch folder yet, so this is the missing-file case.
  EXPECT_EQ(tables.LoadPlayers(texts), E_FAIL);
  EXPECT_TRUE(log.Contains("FAILED to load players.xml"));
  EXPECT_EQ(tables.Count(), 0);
  EXPECT_EQ(tables.CheckForNewGame(2, message), E_FAIL);
  EXPECT_NE(std::string(message.Text()).find("\"players.xml\" could not be loaded"), std::string::npos);

  // The tables are filled first so that a failed load which emptied them would show up as a count
  // other than 11.
  gametest::WriteText(folder.Path(), "players.xml", PlayersXml(11));
  ASSERT_EQ(tables.LoadPlayers(texts), S_OK);
  // A mismatched closing tag, an empty file, and a file cut off inside an attribute.
  for (const char* broken : {"<players><player Name=\"A\"></players>", "", "<players><player Name="}) {
    gametest::WriteText(folder.Path(), "players.xml", broken);
    EXPECT_EQ(tables.LoadPlayers(texts), E_FAIL) << broken;
    EXPECT_EQ(tables.Count(), 11);
  }
  // Nested past the parser's stack: refused before it is parsed, with the reason.
  std::string deep = "<players>";
  for (int i = 0; i < 100000; ++i) deep += "<player>";
  gametest::WriteText(folder.Path(), "players.xml", deep);
  // The earlier failures were logged too; clearing leaves just the text of this load.
  log.Clear();
  EXPECT_EQ(tables.LoadPlayers(texts), E_FAIL);
  EXPECT_TRUE(log.Contains("FAILED to load players.xml: nested deeper than 64 elements")) << log.Text();
  EXPECT_EQ(tables.Count(), 11);
  EXPECT_EQ(tables.CheckForNewGame(4, message), S_OK);
}

}  // namespace
