// The command menu record: tab sizes from the bar, tab selection and clearing.
#include "game/interface/CommandMenu.h"

#include <gtest/gtest.h>

namespace {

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
