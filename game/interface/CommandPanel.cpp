// The command panel of each redrawn frame: the buttons' states, the overlays over them (active orders, the
// description, other players' research, the item in production), the hovered item's pop-up, and the menu's
// presses and releases.
#include <tinyxml.h>

#include <cstring>
#include <utility>

#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"
#include "game/interface/Interface.h"
#include "game/world/World.h"

namespace {

// Colours of "colors.bmp" the overlays use.
constexpr int32_t kGaugeFrameColour = 19;
constexpr int32_t kProductionFilled = 22;
constexpr int32_t kProductionEmpty = 23;
constexpr int32_t kAcceleratedFlash = 24;
constexpr int32_t kSquareOutline = 41;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kSquareSize = 6;
constexpr int32_t kSquareInset = 6;

// Turns a missing attribute into an empty string, so the English text DrawCommandInfo hands to
// GetText is never a null pointer.
const char* TextOf(const char* text) { return text ? text : ""; }

// The right and bottom edges lie outside, so two buttons sharing an edge never both claim a point:
// with left 10 and right 20, x from 10 to 19 is inside.
bool InsideRect(const Rect& rect, Point point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The first item of the tab standing for that type or order.
const CommandMenuItem* FindItemNamed(const CommandMenuItem& tab, const char* name) {
  // Matches on UnitName, not on the visible label; callers must expect null when the tab holds no
  // such item.
  for (const CommandMenuItem* item : tab.Children)
    if (item->UnitName == name) return item;
  return nullptr;
}

}  // namespace

// Must run before the menu is drawn, since it refreshes the Disabled and Owned flags of the
// selected tab's items for this frame. Items that name no known unit type keep the flags they had.
void Interface::UpdateCommandButtonStates() {
  const CommandMenuItem* tab = commandMenu.GetTab(commandMenu.SelectedTab);
  Player* local = LocalPlayer();
  if (!tab || !local) return;
  // Done once ahead of the loop, not per item, before TechnologyState is asked about each type.
  GatherTechnologyFacts();
  const bool editing = roles.settings.EditMode != 0;
  for (CommandMenuItem* item : tab->Children) {
    const Unit* type = world.definitions.FindUnitDef(item->UnitName.Text());
    if (!type) continue;
    const int32_t state = TechnologyState(type, true);
    if (!editing) {
      // A non-zero result from any of the three checks disables the button. While editing this is
      // skipped and Disabled keeps its value, but Owned is still refreshed below.
      item->Disabled = state != 0 || world.production.CheckBuildRequirements(type, local, false) != 0 ||
                               world.production.CheckPrecedences(local, type) != 0
                           ? 1
                           : 0;
    }
    // State 1 is the only one that marks an item as owned. Outside editing such an item is also
    // disabled, since any state but 0 disables: state 1 gives both flags, state 2 only Disabled.
    item->Owned = state == 1 ? 1 : 0;
  }
}

// Draws on top of the finished menu, so it has to follow commandMenu.Draw. The orders tab accepts
// any number of selected objects and returns early; everything after it needs exactly one.
void Interface::DrawCommandInfo() {
  const CommandMenuItem* tab = commandMenu.GetTab(commandMenu.SelectedTab);
  const Player* local = LocalPlayer();
  Bitmap* target = commandMenu.Target;
  if (!tab || !local || !target) return;
  const Array<Unit*>& selection = local->Selection.Members;
  const uint32_t* palette = commandLook.palette;

  if (tab->Label == ordersLabel) {
    const Bitmap* mark = commandLook.orderSelected;
    if (!mark) return;
    // A mark with a run list is drawn through it; any other is copied with black as the
    // transparent colour.
    const auto markItem = [&](const CommandMenuItem& item) {
      if (mark->HasRunList())
        target->DrawRunList(*mark, 0, 0, mark->width, mark->height, item.Rect.left, item.Rect.top, 255, 0);
      else
        target->BlitKeyedAt(*mark, item.Rect.left, item.Rect.top, 0x000000);
    };
    // Collected over the whole selection first, so one object with the setting is enough to mark
    // the button, and the button is marked once however many objects have it.
    bool buildFast = false;
    bool infinite = false;
    for (const Unit* object : selection) {
      if (object->HasClassFlags(ClassFlag::Gun)) {
        // The stance buttons lead the tab in stance order.
        if (object->Stance < 0 || object->Stance >= tab->Children.Count()) return;
        markItem(*tab->Children[object->Stance]);
      }
      // Objects still under construction count here as well as factories, because their own
      // building can be accelerated too.
      if (object->HasClassFlags2(ClassFlag2::Factory) || !object->HasClassFlags(ClassFlag::Built)) {
        buildFast = buildFast || object->HasClassFlags2(ClassFlag2::AccelerateBuild);
        infinite = infinite || (object->ClassFlags3 & ClassFlag3::InfiniteBuild) != 0;
      }
    }
    // These names are compared with UnitName, so they stay in English whatever the language,
    // unlike the tab names CommandMenuRelease compares.
    for (const auto& [on, name] :
         {std::pair<bool, const char*>{buildFast, "Build Fast"}, {infinite, "Infinite Build"}}) {
      if (!on) continue;
      const CommandMenuItem* item = FindItemNamed(*tab, name);
      if (!item) return;
      markItem(*item);
    }
    return;
  }

  if (selection.Count() != 1) return;
  const Unit* object = selection[0];
  if (tab->Label == "Desc") {
    Font* font = commandLook.info;
    const TiXmlElement* element = object->Element;
    // A "desc" child takes precedence over the "Desc" attribute of the element itself; the
    // attribute is read only when there is no such child.
    const TiXmlElement* desc = element ? element->FirstChildElement("desc") : nullptr;
    const char* english = desc ? desc->Attribute("Value") : element ? element->Attribute("Desc") : nullptr;
    // Description texts take every second number from 1001: Id 0 reads 1001, Id 5 reads 1011.
    const char* text = roles.texts.GetText(1001 + 2 * object->Id, TextOf(english));
    if (font && text && *text) {
      font->DrawTextBox(target, commandMenu.ItemAreaPos.x + 4, commandMenu.ItemAreaPos.y + 4,
                        commandMenu.ItemAreaSize.x - 8, commandMenu.ItemAreaSize.y - 8, 0, text, nullptr, nullptr, -1);
    }
  }
  if (object->HasClassFlags(ClassFlag::Lab)) {
    // Other players' research shows as squares in their colours: the ally's, or everyone's with agents.
    const bool agents = local->ai.AgentsCount > 0;
    // Each item starts its own row of squares, and x moves on only after a square is drawn, so
    // skipped players leave no gaps. With the item's left edge at 100 the squares start at 106,
    // 113, 120.
    for (const CommandMenuItem* item : tab->Children) {
      int32_t x = item->Rect.left + kSquareInset;
      const int32_t y = item->Rect.top + kSquareInset;
      for (const Player* other : world.players) {
        if (!other || other == local || (!agents && other != local->Ally)) continue;
        if (!PlayerOwnsTechnology(other, item->UnitName.Text()) || item->UnitName.IsEmpty()) continue;
        target->FillRect(x, y, x + kSquareSize, y + kSquareSize, other->Color, 255);
        target->DrawRect(x, y, x + kSquareSize, y + kSquareSize, palette[kSquareOutline], 255);
        x += kSquareSize + 1;
      }
    }
  }
  const Unit* producing = object->ProducedType;
  // A wreck, an unfinished building or an idle one has no production to show.
  if (object->HasClassFlags(ClassFlag::Dead) || !object->HasClassFlags(ClassFlag::Built) || !producing) return;
  const CommandMenuItem* item = FindItemNamed(*tab, producing->Name.Text());
  if (!item) return;
  const Rect cell = item->Rect;
  const int32_t extra = target->height == 240 ? 1 : 0;
  target->DrawRect(cell.left, cell.top, cell.right, cell.bottom + extra, palette[kProductionFilled], 255);
  // The white frame covers the coloured one during every other seventh of a second: at clock 1.0
  // the product is 7, odd, so it shows; at 1.2 it is 8, so it does not.
  if ((object->ClassFlags3 & ClassFlag3::InfiniteBuild) && int32_t(frameClock * 7.0f) % 2 == 1)
    target->DrawRect(cell.left, cell.top, cell.right, cell.bottom + extra, kWhite, 255);
  // A type without a build time shows a full gauge instead of dividing by zero. Otherwise 30 of
  // 120 gives 0.25.
  const float fraction = producing->BuildTime > 0 ? object->ProductionTime / producing->BuildTime : 1.0f;
  // An accelerated build flashes its empty part every 100 ms.
  const bool flash = object->HasClassFlags2(ClassFlag2::AccelerateBuild) &&
                     !producing->HasClassFlags(ClassFlag::Stat) && int32_t(frameClock * 1000.0f) % 200 > 100;
  DrawGauge(*target, float(cell.left + commandMenu.IconSize.x / 2), float(cell.top + commandMenu.IconSize.y - 5),
            fraction, palette[kProductionFilled], palette[flash ? kAcceleratedFlash : kProductionEmpty],
            palette[kGaugeFrameColour], 0, commandMenu.IconSize.x - 2);
}

void Interface::DrawHoveredItemStats() {
  const CommandMenuItem* tab = commandMenu.GetTab(commandMenu.SelectedTab);
  if (!tab || tab->Children.Count() == 0) return;
  const CommandMenuItem* hovered = nullptr;
  // Stops at the first hovered item, so at most one pop-up is drawn.
  for (const CommandMenuItem* item : tab->Children)
    if (item->Hovered) {
      hovered = item;
      break;
    }
  if (!hovered) return;
  const Unit* type = world.definitions.FindUnitDef(hovered->UnitName.Text());
  // The "Convert" item stands for another type, so the pop-up describes the conversion's result.
  // If that name is unknown, type becomes null and nothing is drawn.
  if (type && type->Name == "Convert") type = world.definitions.FindUnitDef(hovered->ConvertTo.Text());
  if (!type) return;
  DrawItemStats(type, !(tab->Label == ordersLabel));
}

// The order matters: the clock is stored first because the flashing in DrawCommandInfo reads it,
// the button states precede the menu that shows them, and the pop-up comes last so nothing covers
// it.
void Interface::DrawCommandPanel(float clockSeconds) {
  frameClock = clockSeconds;
  UpdateCommandButtonStates();
  commandMenu.Draw(true);
  DrawCommandInfo();
  DrawHoveredItemStats();
}

bool Interface::CommandMenuPress(Point point) {
  bool onTab = false;
  // Runs through all tabs even after a hit, so the flag left on another tab by an earlier press is
  // cleared.
  for (CommandMenuItem* tab : commandMenu.Tabs) {
    tab->Hovered = InsideRect(tab->Rect, point) ? 1 : 0;
    onTab = onTab || tab->Hovered;
  }
  if (onTab) return true;
  CommandMenuItem* tab = commandMenu.GetTab(commandMenu.SelectedTab);
  if (!tab) return false;
  for (CommandMenuItem* item : tab->Children) item->Hovered = InsideRect(item->Rect, point) ? 1 : 0;
  // The whole item area counts, so a press in a gap between items still belongs to the menu.
  const Point at = commandMenu.ItemAreaPos;
  const Point size = commandMenu.ItemAreaSize;
  return point.x >= at.x && point.x < at.x + size.x && point.y >= at.y && point.y < at.y + size.y;
}

bool Interface::CommandMenuHitTest(Point point, bool click, int32_t button) {
  return commandMenu.HitTest(point, click, button);
}

// Returns true only when a release with a button other than 3 has been handled with a tab
// selected; the right button returns false even after it dequeued something.
bool Interface::CommandMenuRelease(int32_t button) {
  if (button == 3) {
    // A right click on an item takes one of it back from every selected factory.
    const char* name = commandMenu.GetHoveredItemName();
    if (SelectionIsOneType() && name) {
      Command command = LocalCommand(CommandKind::DequeueItem);
      AddOwnSelection(command);
      command.typeName = String(name);
      // With no own unit in the selection there is nobody to carry out the command, so none is
      // issued.
      if (command.units.Count() > 0) world.commands.Execute(command);
    }
    commandMenu.SetHoveredItem(-1);
    // The index is saved because the menu is rebuilt in between; selecting it again keeps the user
    // on the same tab.
    const int32_t tab = commandMenu.SelectedTab;
    BuildCommandMenu();
    commandMenu.SelectTab(tab);
    return false;
  }
  if (commandMenu.SelectedTab < 0) return false;
  // A waiting placement is dropped before the new click is handled, since that click may start
  // another one.
  if (world.placementObject) {
    CancelPlacement();
    roles.sounds.PlaySoundEvent("MenuChange");
  }
  addNextClickToSelection = 0;
  // Some tabs act as buttons. They are recognised by their translated caption, so the text numbers
  // here must be the ones the menu was built with.
  const char* tabName = commandMenu.GetTabName(commandMenu.SelectedTab);
  bool namedTab = true;
  if (std::strcmp(tabName, roles.texts.GetText(843, "Un Select")) == 0) {
    ClearSelection();
  } else if (std::strcmp(tabName, roles.texts.GetText(841, "Build Fast")) == 0) {
    ToggleAccelerateBuild();
  } else if (std::strcmp(tabName, " ") == 0 &&
             commandMenu.GetTab(commandMenu.SelectedTab)->ConvertTo.Find("Group", 0) >= 0) {
    const String& caption = commandMenu.GetTab(commandMenu.SelectedTab)->ConvertTo;
    // Only "Group1" to "Group4" are accepted: "Group3" has length 6 and '3' at index 5, giving
    // group 2 and command 39. Any other caption gives -1 and command 0.
    const int32_t group =
        caption.length == 6 && caption.Text()[5] >= '1' && caption.Text()[5] <= '4' ? caption.Text()[5] - '1' : -1;
    ExecuteCommand(group >= 0 ? 37 + group : 0);
  } else if (std::strcmp(tabName, roles.texts.GetText(840, "Show Help")) == 0) {
    roles.settings.ShowHelp = roles.settings.ShowHelp == 1 ? 0 : 1;
    commandMenu.SelectTab(-1);
  } else {
    namedTab = false;
  }
  if (namedTab) roles.sounds.PlaySoundEvent("SelectionChanged");
  // The hovered name must be read before the next line resets the hovered item.
  ClickBuildItem(commandMenu.GetHoveredItemName(), true);
  commandMenu.SetHoveredItem(-1);
  // While an object waits to be placed, the items step aside.
  if (world.placementObject) commandMenu.SelectTab(-1);
  world.SelectionChanged();
  return true;
}
