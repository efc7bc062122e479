// The selection panel read back from its drawn text: eight kinds at most, the army's categories, the unselect hint,
// a line past the bottom, clicks with and without the modifier keys, and the view centred on the densest group.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Random.h"
#include "tests/game/interface/PanelTestSupport.h"

namespace {

using paneltest::PanelTest;

constexpr uint32_t kShift = 16;    // Set Selection
constexpr uint32_t kControl = 17;  // Remove from Selection

class SelectionPanelTest : public PanelTest {
 protected:
  std::vector<std::string> Panel() {
    ui->DrawInfoPanel(false);
    return Drawn();
  }
  // A click on the panel at the line's height, taken by the next redraw.
  void ClickLine(int32_t line) {
    const int32_t y = 356 + line * font.GetLineHeight() + font.GetLineHeight() / 2;
    ui->mouseDispatch.mouse = Point(400, y);
    ASSERT_EQ(ui->InfoPanelClick(ui->mouseDispatch.mouse), 0);
    ui->mouseDispatch.mouse = Point(1, 1);
    ui->DrawInfoPanel(false);
    Drawn();
  }
  std::vector<Unit*>& Selected() {
    selected.assign(me.Selection.Members.begin(), me.Selection.Members.end());
    return selected;
  }
  std::vector<Unit*> selected;
};

TEST_F(SelectionPanelTest, NineKindsGiveEightLinesAndCountAll) {
  roles.settingsRecord.UnselectCount = 10;
  for (int i = 0; i < 9; ++i) me.Selection.Members.Add(Own(("K" + std::to_string(i)).c_str(), 100, 100, 0));
  // Room for every line.
  roles.layout.InfoSize = Point(166, 200);
  const std::vector<std::string> texts = Panel();
  EXPECT_TRUE(Has(texts, "9 Units Selected"));
  EXPECT_TRUE(Has(texts, "K7"));
  EXPECT_FALSE(Has(texts, "K8"));
}

TEST_F(SelectionPanelTest, TheUnselectHintShowsUntilTheTenthClear) {
  me.Selection.Members.Add(Own("A", 100, 100, 0));
  me.Selection.Members.Add(Own("A", 100, 100, 0));
  struct Case {
    int32_t cleared;
    bool hint;
  };
  for (const Case& c : {Case{0, true}, Case{9, true}, Case{10, false}}) {
    roles.settingsRecord.UnselectCount = c.cleared;
    const std::vector<std::string> texts = Panel();
    EXPECT_EQ(HasPrefix(texts, "Click here to unselect"), c.hint) << c.cleared;
    EXPECT_EQ(Has(texts, "2 Units Selected"), !c.hint) << c.cleared;
  }
}

TEST_F(SelectionPanelTest, TheArmyShowsItsFixedLinesAndOnlyFilledOptionalOnes) {
  Own("Depot", 100, 100, ClassFlag::Built | ClassFlag::Building);
  std::vector<std::string> texts = Panel();
  for (const char* line : {"Land", "Air", "Sea", "Sub", "Bldg"}) EXPECT_TRUE(Has(texts, line)) << line;
  for (const char* line : {"Mega Units", "Missile", "HQ", "Mines", "Repair", "Power"})
    EXPECT_FALSE(Has(texts, line)) << line;
  EXPECT_TRUE(Has(texts, "1 Total Units"));
  // Enough room for the optional lines too.
  roles.layout.InfoSize = Point(166, 300);
  Own("Fixer", 100, 100, ClassFlag::Built | ClassFlag::Repair);
  Unit* turbine = Own("Turbine", 100, 100, ClassFlag::Built | ClassFlag::Building);
  turbine->PowerReserve = 10;
  texts = Panel();
  EXPECT_TRUE(Has(texts, "Repair"));
  EXPECT_TRUE(Has(texts, "Power"));
  EXPECT_FALSE(Has(texts, "Missile"));
}

TEST_F(SelectionPanelTest, ALinePastTheBottomIsLeftOut) {
  const int32_t lh = font.GetLineHeight();
  // Three lines fit above the headline; the fourth category is left out and the next tried at the same height.
  roles.layout.InfoSize = Point(166, 4 * lh + 1);
  Own("Depot", 100, 100, ClassFlag::Built | ClassFlag::Building);
  const std::vector<std::string> texts = Panel();
  EXPECT_TRUE(Has(texts, "Sea"));
  EXPECT_FALSE(Has(texts, "Sub"));
  EXPECT_FALSE(Has(texts, "Bldg"));
}

TEST_F(SelectionPanelTest, AClickOnALineSelectsItsObjects) {
  roles.settingsRecord.UnselectCount = 10;
  // The panel lists the selection's kinds, A first; the other A is not selected and stays out.
  Unit* a1 = Own("A", 100, 100, 0);
  Own("A", 100, 100, 0);
  Unit* b = Own("B", 100, 100, 0);
  struct Case {
    const char* what;
    std::vector<Unit*> before;
    uint32_t key;
    std::vector<Unit*> after;
  };
  const std::vector<Case> cases = {
      {"plain", {a1, b}, 0, {a1}},
      {"Set Selection adds", {a1, b}, kShift, {a1, b}},
      {"Remove takes the selected away and adds the rest", {a1, b}, kControl, {b}},
  };
  for (const Case& c : cases) {
    me.Selection.Members.Clear();
    for (Unit* unit : c.before) me.Selection.Members.Add(unit);
    if (c.key) keys.Hold(c.key);
    ClickLine(0);
    if (c.key) keys.Hold(c.key, false);
    std::vector<Unit*> expected = c.after;
    std::vector<Unit*> got = Selected();
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << c.what;
    EXPECT_EQ(ui->panelClickPoint.x, 0) << c.what;
  }
}

TEST_F(SelectionPanelTest, TheHintClearsTheSelectionAndAClickNoLineTakesIsDropped) {
  me.Selection.Members.Add(Own("A", 100, 100, 0));
  me.Selection.Members.Add(Own("B", 100, 100, 0));
  // The hint lies at the panel's bottom, below both lines.
  ui->mouseDispatch.mouse = Point(400, 356 + 120 - 3);
  ASSERT_EQ(ui->InfoPanelClick(ui->mouseDispatch.mouse), 0);
  Panel();
  EXPECT_TRUE(me.Selection.Members.Count() == 0);
  EXPECT_EQ(ui->panelClickPoint.y, 0);
  // Without the hint the same click is only dropped: it never acts on a later selection's lines.
  roles.settingsRecord.UnselectCount = 10;
  me.Selection.Members.Add(Own("A", 100, 100, 0));
  me.Selection.Members.Add(Own("B", 100, 100, 0));
  ASSERT_EQ(ui->InfoPanelClick(ui->mouseDispatch.mouse), 0);
  Panel();
  EXPECT_EQ(me.Selection.Members.Count(), 2);
  EXPECT_EQ(ui->panelClickPoint.y, 0);
}

TEST_F(SelectionPanelTest, ClickingTheOnlyLineCentresTheView) {
  roles.settingsRecord.UnselectCount = 10;
  me.Selection.Members.Add(Own("A", 1000, 1000, 0));
  me.Selection.Members.Add(Own("A", 3000, 1000, 0));
  me.Selection.Members.Add(Own("A", 3100, 1000, 0));
  view->cameraOffset = Vector2D(0, 0);
  ClickLine(0);
  // The second of the close pair is the first with two neighbours; it comes to the middle of the region.
  EXPECT_EQ(view->cameraOffset.x, 3000.0f - 320.0f);
  EXPECT_EQ(view->cameraOffset.y, 1000.0f - 170.0f);
}

TEST_F(SelectionPanelTest, CentringFindsTheDensestObjectAsEveryPairWould) {
  Array<Unit*> list;
  ui->CenterViewOnCluster(list);
  EXPECT_EQ(view->cameraOffset.x, -320.0f) << "an empty list centres on the origin";
  ui->scriptedViewMove = 1;
  view->cameraOffset = Vector2D(5, 5);
  ui->CenterViewOnCluster(list);
  EXPECT_EQ(view->cameraOffset.x, 5.0f) << "a scripted glide keeps the view";
  ui->scriptedViewMove = 0;
  // Random lists: the first object with the most neighbours within the radius (320) wins.
  SeedRand(5);
  std::vector<Unit*> units;
  for (int32_t i = 0; i < 64; ++i) units.push_back(Make(0, 0));
  for (int round = 0; round < 20; ++round) {
    list.Clear();
    const int32_t count = 5 + Rand() % 60;
    const float spread = float(200 + Rand() % 4000);
    for (int32_t i = 0; i < count; ++i) {
      units[size_t(i)]->Pos = Vector2D(float(Rand()) / 32767.0f * spread, float(Rand()) / 32767.0f * spread);
      list.Add(units[size_t(i)]);
    }
    int32_t best = -1;
    Vector2D expected(0, 0);
    for (const Unit* r : list) {
      int32_t near = 0;
      for (const Unit* s : list) near += r->Pos.DistanceSquared(s->Pos) < 320.0f * 320.0f ? 1 : 0;
      if (near > best) {
        best = near;
        expected = r->Pos;
      }
    }
    ui->CenterViewOnCluster(list);
    EXPECT_EQ(view->cameraOffset.x, expected.x - 320.0f) << round;
    EXPECT_EQ(view->cameraOffset.y, expected.y - 170.0f) << round;
  }
}

}  // namespace
