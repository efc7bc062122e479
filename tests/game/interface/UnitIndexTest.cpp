// The unit index read back from its drawn text: which types it lists, the three copies of a short list, stepping
// with wrap-around, a list where nothing qualifies, a current type that is not listed, a click on a row, and the
// current type kept across leaving.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/interface/PanelTestSupport.h"

namespace {

using paneltest::PanelTest;

constexpr uint32_t kHighlight = 0xC8C8B4;

class UnitIndexTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    roles.shownState = GameScreen::UnitIndex;
  }
  void TearDown() override {
    world.definitions.unitTypes.Clear();
    PanelTest::TearDown();
  }
  // A unit type of the list.
  Unit* Type(const char* name, uint32_t flags, uint32_t flags3 = 0) {
    Unit* type = Make(0, 0, flags | ClassFlag::Unit);
    type->Name = name;
    type->ClassFlags3 |= flags3;
    type->TypeIndex = world.definitions.unitTypes.Count();
    world.definitions.unitTypes.Add(type);
    return type;
  }
  // The list's names in drawing order, and the one drawn highlighted (the mouse away from the list).
  std::vector<std::string> ListNames(std::string* highlighted = nullptr) {
    ui->DrawUnitIndex(false, nullptr);
    std::vector<std::string> names;
    for (int32_t i = 0; i < drawn.Count(); ++i) {
      const std::string text = drawn[i].Text() ? drawn[i].Text() : "";
      // The title comes after the list, the description after the title.
      if (text == "UNIT INDEX") break;
      names.push_back(text);
      if (highlighted && colours[i] == kHighlight) *highlighted = text;
    }
    Drawn();
    return names;
  }
};

TEST_F(UnitIndexTest, ListsPlayerTypesThreeTimesWithTheCurrentOneInTheMiddle) {
  Type("List Tank", ClassFlag::Commandable);
  Type("List Rock", 0);
  Type("List Drone", ClassFlag::Commandable, ClassFlag3::NotPlayerControlled);
  Type("List Depot", ClassFlag::Building);
  Type("List Armor", ClassFlag::Stat);
  ui->unitIndexEntry = 3;
  std::string highlighted;
  const std::vector<std::string> names = ListNames(&highlighted);
  const std::vector<std::string> once = {"List Tank", "List Depot", "List Armor"};
  std::vector<std::string> thrice;
  for (int i = 0; i < 3; ++i) thrice.insert(thrice.end(), once.begin(), once.end());
  EXPECT_EQ(names, thrice);
  EXPECT_EQ(highlighted, "List Depot");
}

TEST_F(UnitIndexTest, StepsWrapAndSkipWhatIsNotListed) {
  Type("List A", ClassFlag::Commandable);
  Type("List Hidden", ClassFlag::Commandable, ClassFlag3::NotPlayerControlled);
  Type("List C", ClassFlag::Building);
  struct Case {
    int32_t from;
    int32_t command;
    int32_t to;
  };
  for (const Case& c : {Case{0, 124, 2}, Case{2, 124, 0}, Case{0, 123, 2}, Case{2, 123, 0}}) {
    ui->unitIndexEntry = c.from;
    ui->ExecuteCommand(c.command);
    EXPECT_EQ(ui->unitIndexEntry, c.to) << c.from << " by " << c.command;
  }
}

TEST_F(UnitIndexTest, NothingToListShowsNoListAndNoDescription) {
  Type("List Drone", ClassFlag::Commandable, ClassFlag3::NotPlayerControlled);
  Type("List Rock", 0);
  ui->unitIndexEntry = 1;
  ui->ExecuteCommand(124);
  EXPECT_EQ(ui->unitIndexEntry, 1) << "one full pass ends where it began";
  ui->DrawUnitIndex(false, nullptr);
  EXPECT_EQ(Drawn(), std::vector<std::string>{"UNIT INDEX"});
}

TEST_F(UnitIndexTest, ACurrentTypeNotListedGivesWayToTheFirstListed) {
  Type("List Rock", 0);
  Type("List Tank", ClassFlag::Commandable);
  ui->unitIndexEntry = 0;
  std::string highlighted;
  ListNames(&highlighted);
  EXPECT_EQ(highlighted, "List Tank");
  EXPECT_EQ(ui->unitIndexEntry, 1);
}

TEST_F(UnitIndexTest, AClickPicksTheRowAndTheTypeSurvivesLeaving) {
  Type("List A", ClassFlag::Commandable);
  Type("List B", ClassFlag::Commandable);
  ui->unitIndexEntry = 0;
  // The middle copy's current row sits at half the height; the row below it is B.
  const int32_t lineHeight = bigFont.GetLineHeight() - bigFont.GetLeading() + bigFont.GetLeading() / 4;
  ui->mouseDispatch.mouse = Point(1020, 768 / 2 + lineHeight + 1);
  ui->UnitIndexClick(ui->mouseDispatch.mouse);
  EXPECT_EQ(ui->unitIndexEntry, 1);
  ui->mouseDispatch.mouse = Point(1, 1);
  ui->ExecuteCommand(122);
  EXPECT_EQ(roles.shownState, GameScreen::Title);
  roles.shownState = GameScreen::UnitIndex;
  std::string highlighted;
  ListNames(&highlighted);
  EXPECT_EQ(highlighted, "List B");
}

}  // namespace
