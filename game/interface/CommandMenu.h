// CommandMenu: the tabbed panel of build and order buttons for the current selection; its record, layout and tabs.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"

class Bitmap;
class Font;

// A tab or an item button of the command menu.
class CommandMenuItem {
 public:
  CommandMenuItem();
  ~CommandMenuItem() = default;
  CommandMenuItem(const CommandMenuItem&) = delete;
  CommandMenuItem& operator=(const CommandMenuItem&) = delete;

  String Label;                      // tab: its text; item: the small label in the icon's corner (queue count or empty)
  String ConvertTo;                  // item of the special type "Convert": the type it converts to
  String UnitName;                   // item: the unit type, technology or order it stands for
  Bitmap* Icon = nullptr;            // borrowed from the picture cache
  ::Rect Rect = ::Rect(0, 0, 0, 0);  // cell on the screen of the last layout pass
  uint8_t Hovered = 0;
  uint8_t Disabled = 0;
  uint8_t Owned = 0;
  Array<CommandMenuItem*> Children;  // a tab's items, owned by the menu
};

// The menu's pictures, fonts and layout are set once at start-up; its tabs are rebuilt for every selection.
class CommandMenu {
 public:
  CommandMenu();
  ~CommandMenu();
  CommandMenu(const CommandMenu&) = delete;
  CommandMenu& operator=(const CommandMenu&) = delete;

  // Stores the item area and tab bar; a tab is the bar with its longer side divided by the tab count (a bar as
  // wide as high counts as vertical). Icon size and spacing serve both axes.
  void SetLayout(int32_t itemAreaX, int32_t itemAreaY, int32_t itemAreaWidth, int32_t itemAreaHeight, int32_t tabBarX,
                 int32_t tabBarY, int32_t tabBarWidth, int32_t tabBarHeight, int32_t tabCount, int32_t iconSize,
                 int32_t itemSpacing);
  // Selects tab `index` when it is below the tab count (-1 or any negative index deselects); the clicked item
  // is forgotten in every case.
  void SelectTab(int32_t index);

  // Appends a tab without items; nothing is added when memory runs out.
  void AddTab(const String& label, const String& convertTo, Bitmap* icon);
  // Deletes every tab and item; no tab selected, no item clicked.
  void Clear();

  // Lays out every tab and the selected tab's items (their Rects), and draws them when draw is set: the
  // background, each tab's icon, frame and label (split in two lines at its first blank), each item's icon with
  // its shade, check glyph and corner label. Nothing without a target, a tab font or a background.
  void Draw(bool draw);
  // Sets the hovered flags under the point. A left click on a tab selects it; a left or right click on an item
  // of the selected tab makes it the clicked item. True when the point is on a tab, on a clicked item, or (for
  // a hover) anywhere in the item area.
  bool HitTest(Point point, bool click, int32_t button);

  int32_t GetSelectedTab() const { return SelectedTab; }
  int32_t GetTabCount() const { return Tabs.Count(); }
  CommandMenuItem* GetTab(int32_t index) const { return index >= 0 && index < Tabs.Count() ? Tabs[index] : nullptr; }
  // The item of that tab, or null when either index is out of range.
  CommandMenuItem* GetItem(int32_t tabIndex, int32_t itemIndex) const;
  // The first hovered tab, else null.
  CommandMenuItem* FindHoveredTab() const;
  // The type name of the clicked item of the selected tab; null when there is none.
  const char* GetHoveredItemName() const;
  // The tab's label; the caller passes a valid index.
  const char* GetTabName(int32_t index) const { return Tabs[index]->Label.Text() ? Tabs[index]->Label.Text() : ""; }
  int32_t GetHoveredItem() const { return HoveredItem; }
  void SetHoveredItem(int32_t index) { HoveredItem = index; }

  Bitmap* Target = nullptr;
  Font* TabFont = nullptr;
  Font* IconFont = nullptr;
  Bitmap* Background = nullptr;        // "command.bmp"
  Bitmap* SelectedTabFrame = nullptr;  // "tab.bmp"
  Bitmap* HoverTabFrame = nullptr;     // "tab hover.bmp"
  Bitmap* NormalTabFrame = nullptr;    // "tab disabled.bmp"
  Point TabBarPos = Point(0, 0);
  Point TabSize = Point(0, 0);
  Point TabBarSize = Point(0, 0);
  Point TabSpacing = Point(0, 0);
  Point BackgroundPos = Point(0, 0);
  Point ItemAreaPos = Point(0, 0);
  Point ItemAreaSize = Point(0, 0);
  Point IconSize = Point(0, 0);
  Point ItemSpacing = Point(0, 0);
  uint32_t DisabledColour = 0;
  Array<CommandMenuItem*> Tabs;  // owned
  int32_t SelectedTab = -1;
  int32_t HoveredItem = -1;
};
