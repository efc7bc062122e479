// Build-item clicks: an order button, a queue in the selected factories or a new object to place; accelerated
// build; and the orders of the build and salvage family (build fast, infinite build, salvage, gates).
#include <tinyxml.h>

#include "engine/gui/MessageDialog.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/services/TextFormat.h"
#include "game/world/World.h"

namespace {

constexpr LanguageText kSalvagedOre{53, "Salvaged %d ore from units."};
constexpr LanguageText kUnitsDestroyed{54, "Selected units destroyed."};
constexpr LanguageText kMustPlace{79, "Must place current item."};
constexpr LanguageText kAlreadyResearched{80, "%s is already researched."};
// The wall message has a number of its own: "Set Rally" keeps 78.
constexpr LanguageText kSelectWalls{1801, "Select 3 adjacent walls to convert it to a gate."};

// Shift queues this many of an item in each selected factory.
constexpr int32_t kQueueBatch = 5;

}  // namespace

void Interface::AddTouchableSelection(Command& command) const {
  const Player* local = LocalPlayer();
  if (!local) return;
  for (const Unit* member : local->Selection.Members) {
    if (member->Owner != local && !roles.settings.GodMode) continue;
    if (member->ClassFlags3 & ClassFlag3::NotPlayerControlled) continue;
    command.units.Add(member->ObjectId);
  }
  if (roles.settings.GodMode) command.flags |= CommandFlag::SeeAll;
}

void Interface::TellSalvage(int32_t ore) {
  if (ore != 0) {
    const char* text = roles.texts.GetText(kSalvagedOre.number, kSalvagedOre.english);
    TellLocalPlayer(FillTextNumber(text, kSalvagedOre.english, ore).Text());
  } else {
    TellLocalPlayer(roles.texts.GetText(kUnitsDestroyed.number, kUnitsDestroyed.english));
  }
}

void Interface::SalvageSelection() {
  Command command = LocalCommand(CommandKind::Salvage);
  AddTouchableSelection(command);
  int32_t ore = 0;
  if (command.units.Count() > 0) ore = world.commands.Execute(command).ore;
  world.SelectionChanged();
  TellSalvage(ore);
}

void Interface::SalvageAnswered(int32_t answer) {
  if (answer == 1) SalvageSelection();
}

void Interface::ToggleAccelerateBuild() {
  Command command = LocalCommand(CommandKind::AccelerateBuild);
  AddOwnSelection(command);
  if (command.units.Count() > 0) world.commands.Execute(command);
}

void Interface::OrderBuildFast() { ToggleAccelerateBuild(); }

void Interface::OrderInfiniteBuild() {
  Command command = LocalCommand(CommandKind::InfiniteBuild);
  AddOwnSelection(command);
  if (command.units.Count() > 0) world.commands.Execute(command);
}

void Interface::OrderSalvage() {
  const Player* local = LocalPlayer();
  if (!local) return;
  const Array<Unit*>& selection = local->Selection.Members;
  // Several units, or one whose loss weighs heavily, are salvaged only after the user confirms.
  if (selection.Count() > 1 ||
      (selection.Count() == 1 &&
       (selection[0]->Name == "Headquarters" || selection[0]->HasClassFlags(ClassFlag::Missile) ||
        selection[0]->HasClassFlags(ClassFlag::MegaUnit) ||
        selection[0]->HasClassFlags2(ClassFlag2::PlaceRequirements)))) {
    frontEnd.ShowPopup("Kill Units");
    return;
  }
  SalvageSelection();
}

void Interface::OrderConvertToGate() {
  const Player* local = LocalPlayer();
  if (!local) return;
  if (local->Selection.Members.Count() != 3) {
    TellLocalPlayer(roles.texts.GetText(kSelectWalls.number, kSelectWalls.english));
    return;
  }
  Command command = LocalCommand(CommandKind::ConvertToGate);
  AddOwnSelection(command);
  const CommandResult result = world.commands.Execute(command);
  if (result.refusal == CommandRefusal::NotAllowed && command.units.Count() == 3) {
    // Three own walls that do not stand side by side in a line.
    TellLocalPlayer(roles.texts.GetText(kSelectWalls.number, kSelectWalls.english));
    return;
  }
  if (!result.Applied()) {
    roles.sounds.PlaySoundEvent("CantBuildUnit");
    return;
  }
  world.SelectionChanged();
  TellSalvage(result.ore);
}

void Interface::ClickBuildItem(const char* name, bool snap) {
  if (!name || !*name) return;
  Player* local = LocalPlayer();
  if (!local) return;
  if (world.placementObject) {
    TellLocalPlayer(roles.texts.GetText(kMustPlace.number, kMustPlace.english));
    roles.sounds.PlaySoundEvent("CantBuildUnit");
    return;
  }
  if (IssueOrderCommand(name)) return;
  const Unit* type = world.definitions.FindUnitDef(name);
  if (!type) return;
  if (type->HasClassFlags(ClassFlag::Stat)) {
    GatherTechnologyFacts();
    if (PlayerOwnsTechnology(local, name) || CountQueuedTechnology(name, false) > 0) {
      const char* text = roles.texts.GetText(kAlreadyResearched.number, kAlreadyResearched.english);
      TellLocalPlayer(
          FillTextArgument(text, kAlreadyResearched.english, World::GetUnitDisplayName(type, &roles.texts)).Text());
      roles.sounds.PlaySoundEvent("CantBuildUnit");
      return;
    }
  }
  if (!roles.settings.IgnorePrecedences && !roles.settings.EditMode &&
      world.production.CheckPrecedences(local, type) != 0) {
    roles.sounds.PlaySoundEvent("CantBuildUnit");
    return;
  }
  if (SelectionIsOneType()) {
    // Every selected factory queues the item, five of it while Set Selection is held; each entry is charged once.
    const int32_t times = IsActionKeyHeld(kActionSetSelection) ? kQueueBatch : 1;
    for (int32_t i = 0; i < times; ++i) {
      Command command = LocalCommand(CommandKind::QueueItem);
      AddOwnSelection(command);
      command.typeName = String(name);
      if (command.units.Count() == 0 || !world.commands.Execute(command).Applied()) break;
    }
  } else {
    Command command = LocalCommand(CommandKind::StartPlacement);
    command.typeName = String(name);
    world.commands.Execute(command);
  }
  if (world.placementObject && roles.settings.BuildSnapToCenter && snap) {
    lastPlacedItem = String(name);
    // The placement starts in the middle of the view.
    const Rect region = GetWorldViewRegion();
    mouseDispatch.OnMouseMove((region.left + region.right) / 2, (region.top + region.bottom) / 2);
  }
  roles.sounds.PlaySoundEvent("MenuChange");
  const int32_t tab = commandMenu.SelectedTab;
  BuildCommandMenu();
  if (tab >= 0 && tab < commandMenu.GetTabCount()) commandMenu.SelectTab(tab);
  commandMenu.SetHoveredItem(-1);
}
