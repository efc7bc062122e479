// CommandMenu: the tabbed panel of build and order buttons for the current selection; its record, layout and tabs.
#include "game/interface/CommandMenu.h"

#include <new>

CommandMenuItem::CommandMenuItem() { Children.SetGrowBy(1); }

CommandMenu::CommandMenu() = default;

CommandMenu::~CommandMenu() {
  Clear();
  Tabs.Free();
}

void CommandMenu::SetLayout(int32_t itemAreaX, int32_t itemAreaY, int32_t itemAreaWidth, int32_t itemAreaHeight,
                            int32_t tabBarX, int32_t tabBarY, int32_t tabBarWidth, int32_t tabBarHeight,
                            int32_t tabCount, int32_t iconSize, int32_t itemSpacing) {
  ItemAreaPos = Point(itemAreaX, itemAreaY);
  ItemAreaSize = Point(itemAreaWidth, itemAreaHeight);
  TabBarPos = Point(tabBarX, tabBarY);
  TabBarSize = Point(tabBarWidth, tabBarHeight);
  IconSize = Point(iconSize, iconSize);
  ItemSpacing = Point(itemSpacing, itemSpacing);
  // A configured count of 0 (or less) would divide by zero; the whole bar then makes one tab.
  const int32_t tabs = tabCount >= 1 ? tabCount : 1;
  TabSize =
      TabBarSize.x > TabBarSize.y ? Point(TabBarSize.x / tabs, TabBarSize.y) : Point(TabBarSize.x, TabBarSize.y / tabs);
}

void CommandMenu::SelectTab(int32_t index) {
  // Any negative index means no tab, so the selection is always -1 or a valid tab.
  if (index < Tabs.Count()) SelectedTab = index < 0 ? -1 : index;
  HoveredItem = -1;
}

void CommandMenu::AddTab(const String& label, const String& convertTo, Bitmap* icon) {
  CommandMenuItem* tab = new (std::nothrow) CommandMenuItem;
  if (tab == nullptr) return;
  tab->Label = label;
  tab->ConvertTo = convertTo;
  tab->Icon = icon;
  if (!Tabs.Add(tab)) delete tab;
}

void CommandMenu::Clear() {
  for (CommandMenuItem* tab : Tabs) {
    for (CommandMenuItem*& child : tab->Children) {
      delete child;
      child = nullptr;
    }
    tab->Children.Clear();
    delete tab;
  }
  Tabs.Clear();
  SelectedTab = -1;
  HoveredItem = -1;
}
