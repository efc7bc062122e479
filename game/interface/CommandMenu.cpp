// CommandMenu: the tabbed panel of build and order buttons for the current selection; its record, layout and tabs.
#include "game/interface/CommandMenu.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"

namespace {

// The key colour of the menu's pictures.
constexpr uint32_t kMenuKey = 0xFF00FF;
// The check glyph drawn over an owned technology.
constexpr char kOwnedGlyph[] = {char(127), '\0'};

bool Inside(const Rect& rect, Point point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// A picture held as a run list is drawn through it at full opacity; any other is copied.
void DrawPicture(Bitmap& target, const Bitmap& picture, int32_t x, int32_t y) {
  if (picture.HasRunList())
    target.DrawRunList(picture, 0, 0, picture.width, picture.height, x, y, 255, 0);
  else
    target.BlitAt(picture, x, y);
}

}  // namespace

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

void CommandMenu::Draw(bool draw) {
  if (!Target || !TabFont || !Background) return;
  Bitmap& target = *Target;
  if (draw && SelectedTab >= 0 && !Background->HasRunList())
    target.BlitKeyedAt(*Background, BackgroundPos.x, BackgroundPos.y, kMenuKey);

  const int32_t lineHeight = TabFont->GetLineHeight();
  const int32_t blank = TabFont->GetSpaceWidth();
  const bool horizontal = TabBarSize.x > TabBarSize.y;
  int32_t x = TabBarPos.x;
  int32_t y = TabBarPos.y;
  for (int32_t index = 0; index < Tabs.Count(); ++index) {
    CommandMenuItem* tab = Tabs[index];
    tab->Rect = ::Rect(x, y, x + TabSize.x, y + TabSize.y);
    if (draw) {
      if (tab->Icon) DrawPicture(target, *tab->Icon, x, y);
      const Bitmap* frame = index == SelectedTab ? SelectedTabFrame : !tab->Hovered ? NormalTabFrame : HoverTabFrame;
      if (frame) target.BlitKeyedAt(*frame, x, y, kMenuKey);
      const char* label = tab->Label.Text() ? tab->Label.Text() : "";
      const int32_t centre = x + TabSize.x / 2;
      const char* split = std::strchr(label, ' ');
      // The clip keeps a long label inside its tab, less a blank's width.
      const ::Rect kept(target.clipLeft, target.clipTop, target.clipRight, target.clipBottom);
      const int32_t inset = blank / 2;
      target.SetClip(std::max<int32_t>(x + inset, kept.left), std::max<int32_t>(y, kept.top),
                     std::min<int32_t>(x + TabSize.x - inset, kept.right),
                     std::min<int32_t>(y + TabSize.y, kept.bottom));
      if (split) {
        // The label itself stays whole: its first line is drawn from a copy.
        char first[128];
        const size_t length = std::min(size_t(split - label), sizeof(first) - 1);
        std::memcpy(first, label, length);
        first[length] = '\0';
        TabFont->DrawString(&target, centre, y + TabSize.y / 2 - lineHeight, TextCentre, first);
        TabFont->DrawString(&target, centre, y + TabSize.y / 2, TextCentre, split + 1);
      } else {
        TabFont->DrawString(&target, centre, y + (TabSize.y - lineHeight) / 2, TextCentre, label);
      }
      target.SetClip(kept.left, kept.top, kept.right, kept.bottom);
    }
    if (horizontal) {
      x += TabSize.x + TabSpacing.x;
      if (x > TabBarPos.x + TabBarSize.x) {
        x = TabBarPos.x;
        y += TabSize.y + TabSpacing.y;
      }
    } else {
      y += TabSize.y + TabSpacing.x;
    }
  }

  if (SelectedTab < 0 || SelectedTab >= Tabs.Count()) return;
  x = ItemAreaPos.x;
  y = ItemAreaPos.y;
  for (CommandMenuItem* item : Tabs[SelectedTab]->Children) {
    // The gap belongs to the cell, so a click between two icons still hits a button.
    item->Rect = ::Rect(x, y, x + IconSize.x + ItemSpacing.x, y + IconSize.y + ItemSpacing.y);
    if (draw) {
      if (item->Icon) {
        if (item->Icon->HasRunList())
          DrawPicture(target, *item->Icon, x, y);
        else
          target.StretchBlit(*item->Icon, x, y, IconSize.x, IconSize.y, kMenuKey, 255, 1, StretchMode::Copy);
      }
      if (item->Disabled) target.FillRect(x, y, x + IconSize.x, y + IconSize.y, DisabledColour, 128);
      const int32_t labelRight = x + IconSize.x - 3 * ItemSpacing.x - 1;
      if (IconFont && item->Owned) IconFont->DrawString(&target, labelRight, y + ItemSpacing.y, TextRight, kOwnedGlyph);
      if (IconFont && !item->Label.IsEmpty())
        IconFont->DrawString(&target, labelRight, y + ItemSpacing.y, TextRight, item->Label.Text());
    }
    x += IconSize.x + ItemSpacing.x;
    if (x + IconSize.x > ItemAreaPos.x + ItemAreaSize.x) {
      x = ItemAreaPos.x;
      y += IconSize.y + ItemSpacing.y;
    }
  }
}

bool CommandMenu::HitTest(Point point, bool click, int32_t button) {
  bool onTab = false;
  for (int32_t index = 0; index < Tabs.Count(); ++index) {
    CommandMenuItem* tab = Tabs[index];
    tab->Hovered = Inside(tab->Rect, point) ? 1 : 0;
    if (!tab->Hovered) continue;
    onTab = true;
    if (click && button == 1) SelectedTab = index;
  }
  if (onTab) return true;
  if (SelectedTab >= 0 && SelectedTab < Tabs.Count()) {
    const Array<CommandMenuItem*>& items = Tabs[SelectedTab]->Children;
    for (int32_t index = 0; index < items.Count(); ++index) {
      CommandMenuItem* item = items[index];
      item->Hovered = Inside(item->Rect, point) ? 1 : 0;
      if (item->Hovered && click && (button == 1 || button == 3)) {
        HoveredItem = index;
        return true;
      }
    }
  }
  if (click && button != 0) return false;
  return point.x >= ItemAreaPos.x && point.x < ItemAreaPos.x + ItemAreaSize.x && point.y >= ItemAreaPos.y &&
         point.y < ItemAreaPos.y + ItemAreaSize.y;
}

CommandMenuItem* CommandMenu::GetItem(int32_t tabIndex, int32_t itemIndex) const {
  const CommandMenuItem* tab = GetTab(tabIndex);
  if (!tab || itemIndex < 0 || itemIndex >= tab->Children.Count()) return nullptr;
  return tab->Children[itemIndex];
}

CommandMenuItem* CommandMenu::FindHoveredTab() const {
  for (CommandMenuItem* tab : Tabs)
    if (tab->Hovered) return tab;
  return nullptr;
}

const char* CommandMenu::GetHoveredItemName() const {
  const CommandMenuItem* item = GetItem(SelectedTab, HoveredItem);
  if (!item) return nullptr;
  return item->UnitName.Text() ? item->UnitName.Text() : "";
}
