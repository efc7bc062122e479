// The command menu record: tab sizes from the bar, tab selection and clearing.
#include "game/interface/CommandMenu.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace {

// A menu drawing into a screen with a block font: a horizontal bar of three 100-pixel tabs over an item area of
// three 40-pixel icons a row, without spacing.
class DrawnMenu : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.Create(640, 480));
    ASSERT_TRUE(background.Create(4, 4));
    ASSERT_NO_FATAL_FAILURE(guitest::MakeBlockFont(font, 6, 8));
    menu.Target = &screen;
    menu.TabFont = &font;
    menu.IconFont = &font;
    menu.Background = &background;
    menu.SetLayout(100, 300, 120, 100, 100, 280, 300, 16, 3, 40, 0);
    for (const char* label : {"Heavy Units Depot", "Base", "Orders"}) menu.AddTab(String(label), String(), nullptr);
    for (int32_t i = 0; i < 4; ++i) {
      CommandMenuItem* item = new CommandMenuItem;
      item->UnitName = String(("Item " + std::to_string(i)).c_str());
      menu.GetTab(1)->Children.Add(item);
    }
    menu.SelectTab(1);
    menu.Draw(false);
  }
  Bitmap screen;
  Bitmap background;
  Font font;
  CommandMenu menu;
};

TEST_F(DrawnMenu, TheLayoutPassPlacesTabsAndAGridOfCells) {
  EXPECT_EQ(menu.GetTab(0)->Rect, Rect(100, 280, 200, 296));
  EXPECT_EQ(menu.GetTab(2)->Rect, Rect(300, 280, 400, 296));
  // Three icons fill the 120-pixel row; the fourth starts the second row.
  EXPECT_EQ(menu.GetItem(1, 2)->Rect, Rect(180, 300, 220, 340));
  EXPECT_EQ(menu.GetItem(1, 3)->Rect, Rect(100, 340, 140, 380));
  EXPECT_EQ(menu.GetItem(1, 4), nullptr);
  EXPECT_EQ(menu.GetItem(3, 0), nullptr);
  // Drawing splits a label with a blank over two lines but leaves the label as it was.
  menu.Draw(true);
  EXPECT_STREQ(menu.GetTabName(0), "Heavy Units Depot");
  // A square bar counts as vertical: the tabs stack downward.
  menu.SetLayout(100, 300, 120, 100, 0, 0, 60, 60, 3, 40, 0);
  menu.Draw(false);
  EXPECT_EQ(menu.GetTab(1)->Rect, Rect(0, 20, 60, 40));
}

TEST_F(DrawnMenu, TheHitTestFollowsTheButtonAndTheClick) {
  struct Case {
    const char* what;
    Point at;
    bool click;
    int32_t button;
    bool result;
    int32_t selectedTab;
    int32_t clickedItem;
  };
  const Case cases[] = {
      {"hovering a tab", {150, 285}, false, 0, true, 1, -1},
      {"a left click on a tab selects it", {350, 285}, true, 1, true, 2, -1},
      {"a left click on an item", {150, 310}, true, 1, true, 1, 1},
      {"a right click on an item selects it too", {110, 350}, true, 3, true, 1, 3},
      {"a middle click on an item is no click", {150, 310}, true, 2, false, 1, -1},
      {"hovering the empty part of the item area", {210, 390}, false, 0, true, 1, -1},
      {"a left click there is not the menu's", {210, 390}, true, 1, false, 1, -1},
      {"outside the menu", {10, 10}, false, 0, false, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    menu.SelectTab(1);
    EXPECT_EQ(menu.HitTest(c.at, c.click, c.button), c.result);
    EXPECT_EQ(menu.GetSelectedTab(), c.selectedTab);
    EXPECT_EQ(menu.GetHoveredItem(), c.clickedItem);
    if (c.clickedItem >= 0) {
      EXPECT_STREQ(menu.GetHoveredItemName(), ("Item " + std::to_string(c.clickedItem)).c_str());
    } else {
      EXPECT_EQ(menu.GetHoveredItemName(), nullptr);
    }
  }
  menu.HitTest(Point(150, 285), false, 0);
  EXPECT_EQ(menu.FindHoveredTab(), menu.GetTab(0));
  menu.HitTest(Point(10, 10), false, 0);
  EXPECT_EQ(menu.FindHoveredTab(), nullptr);
}

TEST_F(DrawnMenu, NothingIsLaidOutWithoutTargetFontOrBackground) {
  menu.GetItem(1, 0)->Rect = Rect(0, 0, 0, 0);
  menu.Background = nullptr;
  menu.Draw(false);
  EXPECT_EQ(menu.GetItem(1, 0)->Rect, Rect(0, 0, 0, 0));
}

TEST(CommandMenuTest, LayoutDividesTheLongerSideOfTheTabBar) {
  struct Case {
    const char* name;
    int barWidth, barHeight, tabs;
    Point tabSize;
  };
  const Case cases[] = {
      {"horizontal bar", 292, 16, 5, {58, 16}},
      {"vertical bar", 60, 300, 4, {60, 75}},
      {"square bar counts as vertical", 100, 100, 4, {100, 25}},
      {"no tabs configured: the whole bar is one tab", 292, 16, 0, {292, 16}},
      {"negative tab count", 292, 16, -3, {292, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandMenu menu;
    menu.SetLayout(530, 374, 292, 104, 530, 356, c.barWidth, c.barHeight, c.tabs, 40, 2);
    EXPECT_EQ(menu.TabSize, c.tabSize);
    EXPECT_EQ(menu.ItemAreaPos, Point(530, 374));
    EXPECT_EQ(menu.ItemAreaSize, Point(292, 104));
    EXPECT_EQ(menu.TabBarPos, Point(530, 356));
    EXPECT_EQ(menu.IconSize, Point(40, 40));
    EXPECT_EQ(menu.ItemSpacing, Point(2, 2));
  }
}

TEST(CommandMenuTest, SelectTabKeepsTheSelectionValidAndForgetsTheClick) {
  CommandMenu menu;
  EXPECT_EQ(menu.GetSelectedTab(), -1);
  menu.SetHoveredItem(3);
  menu.SelectTab(2);  // no tabs yet
  EXPECT_EQ(menu.GetSelectedTab(), -1);
  EXPECT_EQ(menu.GetHoveredItem(), -1);

  for (const char* label : {"Base", "Factories", "Defense"}) menu.AddTab(String(label), String(), nullptr);
  menu.SelectTab(2);
  EXPECT_EQ(menu.GetSelectedTab(), 2);
  EXPECT_STREQ(menu.GetTab(2)->Label.Text(), "Defense");
  menu.SetHoveredItem(1);
  menu.SelectTab(3);  // equal to the tab count: kept, but the click is forgotten
  EXPECT_EQ(menu.GetSelectedTab(), 2);
  EXPECT_EQ(menu.GetHoveredItem(), -1);
  menu.SelectTab(-5);
  EXPECT_EQ(menu.GetSelectedTab(), -1);
  menu.SelectTab(0);
  // Items belong to the menu: clearing deletes them with their tab.
  menu.GetTab(0)->Children.Add(new CommandMenuItem);
  menu.Clear();
  EXPECT_EQ(menu.GetTabCount(), 0);
  EXPECT_EQ(menu.GetSelectedTab(), -1);
  EXPECT_EQ(menu.GetTab(0), nullptr);
}

}  // namespace
