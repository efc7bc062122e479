// Item statistics and descriptions read back from the drawn text: the time split, affordability colours,
// requirements, damage per second, a full box, the big icon's screen width, the muzzle count, the description
// block of an element, and the HTML dump's menu cycles, skipped groups and depth.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/interface/PanelTestSupport.h"

namespace {

using paneltest::PanelTest;

// Turns short XML elements into item facts, draws their pop-up or description block and checks the
// recorded texts and colours. Stats draws the pop-up and returns its texts, while tests that need
// the colours or the return value call the drawing directly. Requirements and menus are looked up
// in the schema document of the roles, so a test parses its schema before it draws or dumps. The
// last test checks the HTML text that the menu dump returns.
class ItemDescriptionTest : public PanelTest {
 protected:
  // The pop-up of the element's facts, its texts in order.
  std::vector<std::string> Stats(const char* xml, bool bigIcon = false) {
    ui->DrawItemStats(FactsOf(xml), bigIcon);
    return Drawn();
  }
};

TEST_F(ItemDescriptionTest, PopUpLinesReadBackAsDrawn) {
  // The requirement rows below refer to this unit by its name.
  roles.schemaDocument.Parse(
      "<schema><unit Name=\"Lab\" Id=\"4\"><classes><class Name=\"Building\"/></classes></unit></schema>");
  struct Case {
    const char* what;
    const char* xml;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Times are cut, not rounded: 75.9 becomes 75 and 0.9 becomes 0, which drops the line. Damage
  // per second is muzzles times attack divided by repeat rate, so 2 x 30 / 1.5 gives 40. A repeat
  // rate of 0 gives 0 instead of a division by zero.
  const Case cases[] = {
      {"75.9 s is a minute and 15 s", "<unit Name=\"A\" BuildTime=\"75.9\"/>", {"Time 1:15"}, {}},
      {"under a second has no time line", "<unit Name=\"A\" BuildTime=\"0.9\"/>", {"A"}, {"Time 0:00"}},
      {"a CantHave requirement reads No",
       "<unit Name=\"A\"><precedences><precedence Name=\"CantHave\" Value=\"Lab\"/></precedences></unit>",
       {"Requires:", "No ", "Lab"},
       {}},
      {"a power amount shows only its separator",
       "<unit Name=\"A\"><precedences><precedence Name=\"Unit\" Value=\"Lab\"/>"
       "<precedence Name=\"Power\" Value=\"50\"/></precedences></unit>",
       {"Requires:", "Lab", ", "},
       {"50", "No "}},
      {"undrawn infantry muzzles do no damage",
       "<unit Name=\"A\" Attack=\"30\" RepeatRate=\"1.5\"><classes><class Name=\"Infantry\"/></classes>"
       "<object Draw=\"0\"><object Type=\"Muzzle\"/></object></unit>",
       {"DPS 0"},
       {}},
      {"two muzzles at 30 every 1.5 s make 40",
       "<unit Name=\"A\" Attack=\"30\" RepeatRate=\"1.5\"><object><object Type=\"Muzzle\"/>"
       "<object Type=\"Muzzle\"/></object></unit>",
       {"Attacks ", "Land Sea", "DPS 40"},
       {}},
      {"a gun without a repeat rate shows no damage per second",
       "<unit Name=\"A\" Attack=\"30\" RepeatRate=\"0\"><object Type=\"Muzzle\"/></unit>",
       {"DPS 0"},
       {}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> texts = Stats(c.xml);
    for (const std::string& text : c.present) EXPECT_TRUE(Has(texts, text)) << c.what << ": " << text;
    for (const std::string& text : c.absent) EXPECT_FALSE(Has(texts, text)) << c.what << ": " << text;
  }
}

// The limit itself counts as affordable: with 300 credits held, a cost of 300 gets the affordable
// colour and 500 the other.
TEST_F(ItemDescriptionTest, CostIsAffordableUpToTheCreditsHeld) {
  me.counts.Credits = 300;
  const uint32_t tooDear = ui->panelLook.palette[3];
  const uint32_t affordable = ui->panelLook.palette[2];
  for (const auto& [cost, colour] : {std::pair{500, tooDear}, std::pair{300, affordable}}) {
    const std::string xml = "<unit Name=\"A\" Cost=\"" + std::to_string(cost) + "\"/>";
    ui->DrawItemStats(FactsOf(xml.c_str()), false);
    // Guards the colour check, which would pass without being run if no cost line were drawn.
    bool found = false;
    // Texts and colours are parallel lists, so the index of a text also finds its colour. The
    // texts are read here directly, before Drawn takes them.
    for (int32_t i = 0; i < drawn.Count(); ++i) {
      if (drawn[i] == (std::string("Cost ") + std::to_string(cost)).c_str()) {
        found = true;
        EXPECT_EQ(colours[i], colour) << cost;
      }
    }
    EXPECT_TRUE(found) << cost;
    // Throws away this item's texts so that the next pass starts with an empty record.
    Drawn();
  }
}

TEST_F(ItemDescriptionTest, AFullBoxSkipsTheStatisticsLine) {
  const char* xml =
      "<unit Name=\"A\" MaxHealth=\"300\" Desc=\"Short.\"><classes><class Name=\"Attackable\"/>"
      "</classes></unit>";
  EXPECT_TRUE(Has(Stats(xml), "Armor 300"));
  // Room for the description and nothing more.
  roles.layout.ItemDescSize = Point(188, 2 * font.GetLineHeight() - 1);
  // The box is one pixel short of two lines. The description's line fits, and the statistics line
  // after it is left out rather than drawn over the edge.
  const std::vector<std::string> texts = Stats(xml);
  EXPECT_TRUE(Has(texts, "Short."));
  EXPECT_FALSE(Has(texts, "Armor 300"));
}

TEST_F(ItemDescriptionTest, TheBigIconShowsOnlyFromEightHundredPixels) {
  // Looks through the picture names requested so far. rfind from position 0 can only match at the
  // start, so it works as a prefix test.
  const auto bigAsked = [&]() {
    for (const std::string& name : roles.asked)
      if (name.rfind("icons\\big\\", 0) == 0) return true;
    return false;
  };
  // The narrow screen has to come first. The list of requested names is not emptied in between, so
  // a big icon asked for on the wide screen would still be found.
  screen.Create(640, 480);
  Stats("<unit Name=\"A\"/>", true);
  EXPECT_FALSE(bigAsked());
  screen.Create(1024, 768);
  Stats("<unit Name=\"A\"/>", true);
  EXPECT_TRUE(bigAsked());
  // Without any picture the pop-up ends after its background on a wide screen.
  roles.iconsExist = false;
  EXPECT_TRUE(Stats("<unit Name=\"A\"/>", true).empty());
}

// One muzzle hangs below an undrawn part and one directly on the soldier. The count goes down
// through the children, so it finds 2, or 1 when undrawn parts are left out.
TEST_F(ItemDescriptionTest, MuzzlesCountOnlyDrawnPartsForInfantry) {
  Unit* soldier = Make(0, 0);
  Unit* hidden = Make(0, 0);
  Unit* muzzle = Make(0, 0, ClassFlag::Muzzle);
  Unit* shown = Make(0, 0, ClassFlag::Muzzle);
  // Only the parent is undrawn. Its muzzle is not counted either, so an undrawn part takes
  // everything below it out of the count.
  hidden->DrawLayer = 0;
  hidden->Children.Add(muzzle);
  soldier->Children.Add(hidden);
  soldier->Children.Add(shown);
  EXPECT_EQ(Interface::CountPartsWithFlags(soldier, ClassFlag::Muzzle, false), 2);
  EXPECT_EQ(Interface::CountPartsWithFlags(soldier, ClassFlag::Muzzle, true), 1);
  EXPECT_EQ(Interface::CountPartsWithFlags(nullptr, ClassFlag::Muzzle, true), 0);
}

TEST_F(ItemDescriptionTest, DescriptionBlockOfAnElementAlone) {
  const ItemFacts tank = FactsOf(
      "<unit Name=\"Tank\" Cost=\"350\" BuildTime=\"8\" Speed=\"70\" Attack=\"30\" RepeatRate=\"1.5\">"
      "<classes><class Name=\"Mobile\"/></classes><object Type=\"Muzzle\"/></unit>");
  EXPECT_EQ(ui->DrawItemDescription(&font, tank, 10, 10, 400, 300), 0);
  const std::vector<std::string> texts = Drawn();
  for (const char* text : {"Tank", "Cost 350", "Build 0:08", "Speed 70", "DPS 20", "Reload 1.5"})
    EXPECT_TRUE(Has(texts, text)) << text;
  // Without a picture the block gives up before its first text, so no half-drawn description is
  // left.
  roles.iconsExist = false;
  EXPECT_LT(ui->DrawItemDescription(&font, tank, 10, 10, 400, 300), 0);
  EXPECT_TRUE(Drawn().empty());
  EXPECT_LT(ui->DrawItemDescription(&font, ItemFacts(), 10, 10, 400, 300), 0);
}

// Yard offers Dock and Dock offers Yard, which would never end if a unit already open were opened
// again. Hidden exists in the schema, so its absence comes from the group it stands in, while
// Cancel and Fire have no entry in the schema.
TEST_F(ItemDescriptionTest, HtmlDumpStopsAtCyclesSkipsCommandsAndNestsAtMostEightDeep) {
  roles.schemaDocument.Parse(
      "<schema>"
      "<unit Name=\"Yard\" Cost=\"100\"><menu><group Name=\"Build\"><item Unit=\"Dock\"/></group></menu></unit>"
      "<unit Name=\"Dock\"><menu><group Name=\"Build\"><item Unit=\"Yard\"/><item Unit=\"Fire\"/></group></menu>"
      "</unit>"
      "<unit Name=\"Hidden\"/>"
      "</schema>");
  TiXmlDocument menu;
  menu.Parse(
      "<menu><group Name=\"Base\"><item Unit=\"Yard\"/><item Unit=\"Cancel\"/><item Unit=\"Nobody\"/></group>"
      "<group Name=\"Cmd\"><item Unit=\"Hidden\"/></group></menu>");
  const std::string html = ui->DumpMenusHtml(menu.FirstChildElement()).Text();
  // Counts how often a text occurs, so the test can tell one mention of a unit from two.
  const auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = html.find(text); at != std::string::npos; at = html.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<b>Yard</b>"), 2u) << html;  // at the top, and again under the dock without opening it
  EXPECT_EQ(count("<b>Dock</b>"), 1u);
  EXPECT_EQ(count("<big><b>Base</b></big>"), 1u);
  EXPECT_EQ(count("Hidden"), 0u);
  EXPECT_EQ(count("Cancel"), 0u);
  EXPECT_EQ(count("Fire"), 0u);
  // Stopping at a cycle or skipping a group must still close the tables that were opened.
  EXPECT_EQ(count("<table>"), count("</table>"));
  // Yard states only its name and cost. The other values are what the dump writes for attributes
  // that are not given.
  EXPECT_NE(html.find("T1 - Cost 100 - Time 0 - Armor 0 - View 64 - Terrain Land"), std::string::npos) << html;

  // A chain of twelve factories nests eight menus deep.
  std::string chain = "<schema>";
  // Each factory's menu holds the next one. There is no cycle, so only the depth limit can end the
  // nesting.
  for (int i = 1; i <= 12; ++i)
    chain += "<unit Name=\"F" + std::to_string(i) + "\"><menu><group Name=\"G\"><item Unit=\"F" +
             std::to_string(i + 1) + "\"/></group></menu></unit>";
  chain += "</schema>";
  // Emptied first, so the document holds the chain alone and not the units of the first half.
  roles.schemaDocument.Clear();
  roles.schemaDocument.Parse(chain.c_str());
  TiXmlDocument top;
  top.Parse("<menu><group Name=\"Top\"><item Unit=\"F1\"/></group></menu>");
  const std::string deep = ui->DumpMenusHtml(top.FirstChildElement()).Text();
  // F8 stands in the eighth menu and is the last one written. F9 is in the schema, so it is
  // missing because of the limit.
  EXPECT_NE(deep.find("<b>F8</b>"), std::string::npos);
  EXPECT_EQ(deep.find("<b>F9</b>"), std::string::npos);
}

}  // namespace
