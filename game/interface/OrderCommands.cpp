// Order and group commands: the order names of the orders tab, the stance change, converting, the user's ten unit
// groups, selecting every unit of a kind, the view on the headquarters, and the help topics shown once.
#include <cstring>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/gui/MessageList.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/services/TextFormat.h"
#include "game/view/WorldView.h"
#include "game/world/World.h"

namespace {

// Turns order names and group presses into changes of the local player's selection, of the view,
// or of the world. World changes are packed into a Command and run through world.commands, while
// selection and view are edited directly. IssueOrderCommand matches a name, does the work and
// closes with FinishOrderCommand. The group functions share pendingGroupMode, currentGroup and
// groupPressTime: the menu arms a mode, and GroupCommand uses it and resets it on completion. Code
// that alters the selection here is followed by world.SelectionChanged.
constexpr LanguageText kChangedOrders{52, "Changed orders to %s."};
constexpr LanguageText kAddedToGroup{67, "Units added to group %d."};
constexpr LanguageText kRemovedFromGroup{68, "Units removed from group %d."};
constexpr LanguageText kSetRallyPoint{78, "Click to set the rally point for selected factories."};
// The stances' names, by stance.
constexpr LanguageText kStanceNames[] = {{770, "Hold"},   {771, "Defend"},  {772, "Attack"},  {773, "Engage"},
                                         {774, "Patrol"}, {775, "Explore"}, {776, "Scavenge"}};

// The order names that only set a stance, and the stance each sets.
struct StanceOrder {
  const char* name;
  int32_t stance;
};
// Scavenge has a display name above but no order name here, so IssueOrderCommand does not match it
// as a stance.
constexpr StanceOrder kStanceOrders[] = {{"Hold", StanceHold},     {"Defend", StanceDefend},
                                         {"Attack", StanceAttack}, {"Engage", StanceEngage},
                                         {"Patrol", StancePatrol}, {"Explore", StanceExplore}};

// A second press of a group key within this time centres the view on the group.
constexpr float kGroupDoublePressSeconds = 0.5f;
// "Dequeue All" takes back at most this many entries of each factory.
constexpr int32_t kDequeueAllLimit = 100;

}  // namespace

// GodMode permits any unit, even without a local player; a null unit is refused in both cases.
bool Interface::MayCommand(const Unit* unit) const {
  const Player* local = LocalPlayer();
  if (!unit) return false;
  return roles.settings.GodMode != 0 || (local && unit->Owner == local);
}

// Must come last in a command, because it clears the hovered item that HoveredConvertType reads.
void Interface::FinishOrderCommand() {
  // The clicked item has done its work; the menu is drawn again with what it changed.
  commandMenu.SetHoveredItem(-1);
  world.SelectionChanged();
  roles.sounds.PlaySoundEvent("MenuChange");
}

String Interface::HoveredConvertType() const {
  const CommandMenuItem* tab = commandMenu.GetTab(commandMenu.GetSelectedTab());
  const int32_t hovered = commandMenu.GetHoveredItem();
  // The hovered index is checked against this tab's children before it is used, which also covers
  // -1 for no item.
  if (!tab || hovered < 0 || hovered >= tab->Children.Count()) return String();
  return tab->Children[hovered]->ConvertTo;
}

// Returns true when the name is known, even if no selected unit could take the order. Names are
// compared exactly, including case.
bool Interface::IssueOrderCommand(const char* name) {
  Player* local = LocalPlayer();
  if (!name || !local) return false;
  Array<Unit*>& selection = local->Selection.Members;
  // A command for the selected units the user may command, in selection order.
  const auto selectedCommand = [this, &selection](CommandKind kind) {
    Command command = LocalCommand(kind);
    // Passes on the permission MayCommand grants, so that the command itself also states that
    // units of other owners are meant.
    if (roles.settings.GodMode) command.flags |= CommandFlag::AnyOwner;
    for (const Unit* member : selection)
      if (MayCommand(member)) command.units.Add(member->ObjectId);
    return command;
  };

  // The build and salvage family carry out their own steps.
  struct OrderStep {
    const char* name;
    void (Interface::*carryOut)();
  };
  static constexpr OrderStep kOrderSteps[] = {{"Build Fast", &Interface::OrderBuildFast},
                                              {"Infinite Build", &Interface::OrderInfiniteBuild},
                                              {"Salvage", &Interface::OrderSalvage},
                                              {"Convert to Gate", &Interface::OrderConvertToGate}};
  // These names are handled apart and return at once, after the same closing step as the rest.
  for (const OrderStep& step : kOrderSteps) {
    if (std::strcmp(name, step.name) != 0) continue;
    (this->*step.carryOut)();
    FinishOrderCommand();
    return true;
  }

  bool stanceOrder = false;
  for (const StanceOrder& order : kStanceOrders) {
    if (std::strcmp(name, order.name) != 0) continue;
    ChangeOrders(order.stance);
    stanceOrder = true;
    break;
  }
  // The stance is already set. This empty branch keeps the order out of the chain, whose last else
  // reports an unknown name, and lets it reach FinishOrderCommand.
  if (stanceOrder) {
  } else if (std::strcmp(name, "Fire") == 0) {
    const Command command = selectedCommand(CommandKind::Fire);
    if (command.units.Count() > 0) world.commands.Execute(command);
  } else if (std::strcmp(name, "Unselect") == 0) {
    selection.Clear();
    roles.sounds.PlaySoundEvent("SelectionChanged");
  } else if (std::strcmp(name, "Add To Group") == 0 || std::strcmp(name, "Remove From Group") == 0) {
    // Both names have been matched in full, so the first letter is enough to tell them apart.
    const bool add = name[0] == 'A';
    // Armed before the group command runs, since GroupCommand reads the mode to choose between
    // adding and removing.
    pendingGroupMode = add ? kGroupModeAdd : kGroupModeRemove;
    const int32_t group = currentGroup;
    // A negative result is a failure: the name was still recognised, but no success message or
    // sound follows.
    if (ExecuteCommand(kCommandFirstGroup + group) < 0) return true;
    const LanguageText& text = add ? kAddedToGroup : kRemovedFromGroup;
    // Groups count from 0 inside and from 1 for the user, so group 0 is announced as 1.
    TellLocalPlayer(FillTextNumber(roles.texts.GetText(text.number, text.english), text.english, group + 1).Text());
    roles.sounds.PlaySoundEvent("SelectionChanged");
  } else if (std::strcmp(name, "Repair") == 0) {
    const Command command = selectedCommand(CommandKind::SeekRepair);
    if (command.units.Count() > 0) world.commands.Execute(command);
  } else if (std::strcmp(name, "Dequeue All") == 0) {
    Command command = selectedCommand(CommandKind::DequeueAll);
    command.value = kDequeueAllLimit;
    if (command.units.Count() > 0) world.commands.Execute(command);
  } else if (std::strcmp(name, "Lock View") == 0) {
    // Follows the first selected unit; a scripted view move takes precedence.
    if (selection.Count() > 0 && !scriptedViewMove) viewFollowObject = selection[0];
  } else if (std::strcmp(name, "Convert") == 0) {
    Command command = LocalCommand(CommandKind::Convert);
    command.typeName = HoveredConvertType();
    AddOwnSelection(command);
    if (command.units.Count() > 0) world.commands.Execute(command);
  } else if (std::strcmp(name, "Set Rally") == 0) {
    // Only arms the mode and prompts for a click; no command is executed yet.
    rallyPointMode = 1;
    TellLocalPlayer(roles.texts.GetText(kSetRallyPoint.number, kSetRallyPoint.english));
  } else {
    // Leaves before FinishOrderCommand, so an unknown name does not touch the menu.
    return false;
  }
  FinishOrderCommand();
  return true;
}

void Interface::ChangeOrders(int32_t stance) {
  Command command = LocalCommand(CommandKind::ChangeStance);
  command.value = stance;
  if (roles.settings.GodMode) command.flags |= CommandFlag::AnyOwner;
  if (const Player* local = LocalPlayer()) {
    for (const Unit* member : local->Selection.Members)
      if (MayCommand(member)) command.units.Add(member->ObjectId);
  }
  if (command.units.Count() == 0) return;
  // The message below names the stance the command reports back, not the one requested.
  const CommandResult result = world.commands.Execute(command);
  // The range test also guards the index into kStanceNames.
  if (!result.Applied() || result.value < StanceHold || result.value > StanceScavenge) return;
  if (result.value == StanceEngage) RaiseGameEvent("Unit Order Engage");
  const LanguageText& stanceName = kStanceNames[result.value];
  const char* shown = roles.texts.GetText(stanceName.number, stanceName.english);
  TellLocalPlayer(FillTextArgument(roles.texts.GetText(kChangedOrders.number, kChangedOrders.english),
                                   kChangedOrders.english, shown)
                      .Text());
  world.SelectionChanged();
}

void Interface::CenterViewOnSelection() {
  const Player* local = LocalPlayer();
  // The empty selection is turned away here because the average below divides by the count.
  if (!local || local->Selection.Members.Count() == 0) return;
  Vector2D centre(0.0f, 0.0f);
  for (const Unit* member : local->Selection.Members) centre += member->Pos;
  centre *= 1.0f / float(local->Selection.Members.Count());
  const Rect area = roles.layout.ViewRect;
  // The offset is the world point at the screen's origin, so half the view is subtracted. A centre
  // of (1000, 800) in a view from (0, 0) to (640, 480) gives (680, 560).
  view.cameraOffset = centre - Vector2D(float((area.left + area.right) / 2), float((area.top + area.bottom) / 2));
  viewFollowObject = nullptr;
}

// Applies a pending or held mode to the group, then selects its members unless units are being
// removed. Returns 0 on success and also when there is no local player or the group is out of
// range; only a lack of memory gives an error.
int32_t Interface::GroupCommand(int32_t group) {
  Player* local = LocalPlayer();
  if (!local || group < 0 || group >= kPlayerGroupCount) return 0;
  currentGroup = group;
  Array<Unit*>& selection = local->Selection.Members;
  const auto groupCommand = [this, group](CommandKind kind) {
    Command command = LocalCommand(kind);
    command.value = group;
    AddOwnSelection(command);
    return world.commands.Execute(command);
  };

  // A mode may come from the menu or from a held key; adding is taken from the menu mode alone.
  const bool set = pendingGroupMode == kGroupModeSet || IsActionKeyHeld(kActionSetSelection);
  const bool remove = pendingGroupMode == kGroupModeRemove || IsActionKeyHeld(kActionRemoveFromSelection);
  if (set) {
    if (groupCommand(CommandKind::SetGroup).refusal == CommandRefusal::OutOfMemory) return E_OUTOFMEMORY;
    roles.sounds.PlaySoundEvent("ConfirmMoveOrder");
  }
  if (pendingGroupMode == kGroupModeAdd && groupCommand(CommandKind::AddToGroup).refusal == CommandRefusal::OutOfMemory)
    return E_OUTOFMEMORY;
  if (remove) {
    if (groupCommand(CommandKind::RemoveFromGroup).refusal == CommandRefusal::OutOfMemory) return E_OUTOFMEMORY;
  } else {
    // Looked up after the commands above, so the recall sees the group as they left it. A group
    // not yet in the list counts as empty, and recalling it clears the selection.
    const AIGroup* chosen = group < local->Groups.Count() ? local->Groups[group] : nullptr;
    static const Array<Unit*> kNone;
    const Array<Unit*>& members = chosen ? chosen->Members : kNone;
    // Compared before the copy below, which would make the two lists equal and turn any quick
    // press into a double press.
    if (groupPressTime < kGroupDoublePressSeconds && selection.Count() > 0 && selection == members)
      CenterViewOnSelection();
    // Only a plain press starts the double-press window; one made for a menu mode does not.
    if (pendingGroupMode == 0) groupPressTime = 0.0f;
    selection.Copy(members);
    // A single member failing the test keeps the group silent. Starting from false for an empty
    // selection also guarantees that selection[0] exists.
    bool armedMovers = selection.Count() > 0;
    for (const Unit* member : selection)
      armedMovers = armedMovers && member->HasClassFlags(ClassFlag::Mobile | ClassFlag::Gun);
    if (armedMovers) {
      // The pictures-and-sounds stream decides whether the group answers with a voice of its own.
      if (RandomRange(0, 100) < roles.settings.PercChanceVoice)
        roles.sounds.PlaySoundEvent("UnitSelected");
      else
        PlayObjectSound("UnitSelected", selection[0]);
    }
  }
  world.SelectionChanged();
  // A menu mode lasts for one group command; the next press is a plain recall again.
  pendingGroupMode = 0;
  return 0;
}

// A unit matches with all bits of a, or with all bits of b when b is not 0; one with all bits of a
// nonzero c is left out. An a of 0 matches any unit, so b then makes no difference.
void Interface::SelectAllOfKind(uint32_t a, uint32_t b, uint32_t c) {
  Player* local = LocalPlayer();
  if (!local) return;
  Array<Unit*>& selection = local->Selection.Members;
  const bool setHeld = IsActionKeyHeld(kActionSetSelection);
  const bool removeHeld = IsActionKeyHeld(kActionRemoveFromSelection);
  // Either held key keeps the present selection as the starting point.
  if (!setHeld && !removeHeld) selection.Clear();
  constexpr uint32_t kExcluded = ClassFlag::Dead | ClassFlag::Missile | ClassFlag::Ammo | ClassFlag::MegaUnit;
  for (Unit* unit : world.playerObjects) {
    if (unit->Owner != local || !unit->HasClassFlags(ClassFlag::Mobile | ClassFlag::Gun | ClassFlag::Built)) continue;
    // One excluded bit is enough to reject a unit, whereas the a, b and c masks need all their
    // bits.
    if ((unit->ClassFlags & kExcluded) != 0 || unit->HasClassFlags2(ClassFlag2::Transport) ||
        (unit->ClassFlags3 & ClassFlag3::LeaderUnit) != 0)
      continue;
    if (roles.settings.SelectOnScreen && !unit->HasClassFlags2(ClassFlag2::OnScreen)) continue;
    const bool ofA = a == 0 || (unit->ClassFlags & a) == a;
    const bool ofB = b != 0 && (unit->ClassFlags & b) == b;
    if (!(b == 0 ? ofA : (ofA || ofB))) continue;
    if (c != 0 && (unit->ClassFlags & c) == c) continue;
    // Searched first so that a unit already selected is not entered twice.
    const int32_t at = selection.Find(unit);
    if (at >= 0) {
      if (removeHeld) selection.RemoveRange(at, 1);
    } else {
      selection.Add(unit);
    }
  }
  world.SelectionChanged();
}

// A null player accepts a headquarters of any owner. The scan does not stop at the first match, so
// the last living one in the list is shown.
void Interface::CenterViewOnHQ(const Player* player) {
  if (scriptedViewMove) return;
  const Unit* last = nullptr;
  for (const Unit* object : world.objects) {
    if (!object->HasClassFlags(ClassFlag::Unit) || object->HasClassFlags(ClassFlag::Dead)) continue;
    if (player && object->Owner != player) continue;
    if (object->Name == "Headquarters") last = object;
  }
  // Without a match the view and the followed object stay as they are.
  if (!last) return;
  const Rect area = roles.layout.ViewRect;
  view.cameraOffset = last->Pos - Vector2D(float((area.left + area.right) / 2), float((area.top + area.bottom) / 2));
  viewFollowObject = nullptr;
}

// Returns true only when the pop-up was queued by this call; a repeated topic, switched-off
// tutorials and the title demo give false.
bool Interface::ShowHelpTopicOnce(const char* topic) {
  if (!topic || !*topic || roles.settings.ShowTutorial == 0 || roles.states.State() == GameScreen::TitleDemo)
    return false;
  Array<String>& shown = roles.settings.AutoHelpDone;
  for (const String& name : shown)
    if (name == topic) return false;
  // A topic whose pop-up could not be queued (another language, no such topic) may still be shown later.
  if (!frontEnd.ShowPopup(topic)) return false;
  // The list in the settings is capped: once it is full, a topic is still shown but not
  // remembered.
  if (shown.Count() < kMaxSettingsListItems) shown.Add(String(topic));
  return true;
}
