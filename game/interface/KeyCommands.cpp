// The keys of the loading and playing screens and the GUI commands they run: what lies over the game takes a key
// first (the help panel, a waiting pop-up, a placement), then Exit, then the playing keys.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Result.h"
#include "engine/gui/MessageList.h"
#include "engine/platform/Application.h"
#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/view/WorldView.h"
#include "game/services/TextFormat.h"
#include "game/world/ClassFlags.h"
#include "game/world/Player.h"
#include "game/world/World.h"

namespace {

// The GUI commands this side carries out, by id.
constexpr int32_t kFirstCommand = 17;
constexpr int32_t kLastCommand = 124;
constexpr int32_t kCommandDebugView = 17;
constexpr int32_t kCommandNextPlayer = 18;
constexpr int32_t kCommandShadows = 19;
constexpr int32_t kCommandFogStyle = 20;
constexpr int32_t kCommandWaterStyle = 21;
constexpr int32_t kCommandMinimapLayout = 22;
constexpr int32_t kCommandTracks = 23;
// The end-of-game panel's and the statistics charts' commands.
constexpr int32_t kCommandExitButton = 35;
constexpr int32_t kCommandHelp = 36;
constexpr int32_t kCommandClearSelection = 47;
constexpr int32_t kCommandViewHeadquarters = 53;
constexpr int32_t kCommandSound = 54;
constexpr int32_t kCommandSpeed = 55;
constexpr int32_t kCommandFog = 56;
// The editor's placement palettes 4 to 10.
constexpr int32_t kCommandFirstPalette = 57;
constexpr int32_t kCommandLastPalette = 63;
constexpr int32_t kPaletteTabOffset = 53;
constexpr int32_t kCommandEditMode = 73;
constexpr int32_t kCommandCountry = 74;
constexpr int32_t kCommandBrushNone = 75;
constexpr int32_t kCommandBrushTree = 76;
constexpr int32_t kCommandBrushFog = 77;
constexpr int32_t kCommandBrushTerrain = 78;
constexpr int32_t kCommandBrushErase = 79;
constexpr int32_t kCommandRange = 81;
constexpr int32_t kCommandHealth = 82;
constexpr int32_t kCommandStopEverything = 83;
constexpr int32_t kCommandRemoveTechnologies = 84;
constexpr int32_t kCommandRemoveTech2 = 85;
constexpr int32_t kCommandRemoveTech3 = 86;
constexpr int32_t kCommandNoCredits = 87;
constexpr int32_t kCommandHideGui = 90;
constexpr int32_t kCommandShowGui = 91;
constexpr int32_t kCommandPause = 92;
constexpr int32_t kCommandTacticalMap = 93;
constexpr int32_t kCommandMissionPanel = 94;
constexpr int32_t kCommandSpeedDown = 95;
constexpr int32_t kCommandSpeedUp = 96;
constexpr int32_t kCommandSelectOffensive = 97;
constexpr int32_t kCommandSelectLand = 98;
constexpr int32_t kCommandSelectAir = 99;
constexpr int32_t kCommandSelectSea = 100;
constexpr int32_t kCommandSelectOnScreen = 101;
constexpr int32_t kCommandShareCancel = 121;
// The developer command's value for the range step up (Shift held with 81).
constexpr int32_t kCommandRangeUp = 181;
// The chart page that stands for "before the first": the charts show it as the first.
constexpr int32_t kPageOutOfRange = 100;
// The edit brushes and how many styles the terrain brush steps through.
constexpr int32_t kBrushNone = 0;
constexpr int32_t kBrushTree = 1;
constexpr int32_t kBrushFog = 2;
constexpr int32_t kTerrainBrushStyles = 8;
// The countries that take turns for command 74.
constexpr int32_t kCountryTurns = 11;
// The virtual key of either Shift.
constexpr uint32_t kShiftKey = 16;
// Speeds are tenths; a step that lands within this of a bound counts as on it.
constexpr float kSpeedEpsilon = 0.01f;

constexpr LanguageText kGameSpeed{58, "Game speed %.1f X"};
// The unit index's close, back and next buttons.
constexpr int32_t kCommandUnitIndexClose = 122;
constexpr int32_t kCommandUnitIndexBack = 123;
constexpr int32_t kCommandUnitIndexNext = 124;

}  // namespace

int32_t Interface::OnKeyDown(int32_t key, uint32_t) {
  if (HelpPanelKeyDown(key) || PopupKeyDown(key) || PlacementKeyDown(key) || ExitKeyDown(key)) return S_OK;
  if (roles.states.State() == GameScreen::Playing) PlayingKeyDown(key);
  return S_OK;
}

bool Interface::HelpPanelKeyDown(int32_t key) {
  if (roles.settings.ShowHelp == 0) return false;
  // While the help panel shows, it is the only thing the keys reach.
  if (controls.IsKeyFor(kActionExit, key) || controls.IsKeyFor(kActionHelp, key)) {
    roles.settings.ShowHelp = 0;
    roles.sounds.PlaySoundEvent("MenuChange");
  }
  return true;
}

bool Interface::PopupKeyDown(int32_t key) {
  MessageDialog* dialog = frontEnd.GetMessageDialog();
  if (dialog == nullptr || dialog->GetPendingCount() == 0) return false;
  // A waiting pop-up takes every key; closing it leaves no question open, so a missile's waiting point goes too.
  if (controls.IsKeyFor(kActionExit, key) || controls.IsKeyFor(kActionAction, key)) {
    dialog->Next();
    missileTarget = Vector2D(0.0f, 0.0f);
    roles.sounds.PlaySoundEvent("MenuChange");
  }
  return true;
}

bool Interface::PlacementKeyDown(int32_t key) {
  if (!HasPlacementObject() || !(controls.IsKeyFor(kActionExit, key) || controls.IsKeyFor(kActionClearSelection, key)))
    return false;
  CancelPlacement();
  roles.sounds.PlaySoundEvent("MenuChange");
  return true;
}

bool Interface::ExitKeyDown(int32_t key) {
  if (!controls.IsKeyFor(kActionExit, key)) return false;
  if (roles.states.State() != GameScreen::Playing) {
    ShowTitle();
    return true;
  }
  // A decided game leaves by the end-of-game panel and its charts, which the playing keys drive.
  if (IsGameDecided()) return false;
  if (view.guiHidden != 0) {
    // Escape first brings back a hidden interface, without pausing.
    view.guiHidden = 0;
    roles.sounds.PlaySoundEvent("MenuChange");
    return true;
  }
  frontEnd.ShowInGameMenu();
  roles.session.SetPaused(true);
  return true;
}

void Interface::PlayingKeyDown(int32_t key) {
  if (IsGameDecided()) {
    const bool back = controls.IsKeyFor(kActionExit, key) || controls.IsKeyFor(kActionAction, key) ||
                      controls.IsKeyFor(kActionClearSelection, key);
    int32_t command = 0;
    if (statisticsShown == 0) {
      if (back) command = kCommandViewStats;
    } else if (back || controls.IsKeyFor(kActionDown, key)) {
      command = kCommandLeaveCharts;
    } else if (controls.IsKeyFor(kActionUp, key)) {
      command = kCommandViewGame;
    } else if (controls.IsKeyFor(kActionLeft, key)) {
      command = kCommandPreviousChart;
    } else if (controls.IsKeyFor(kActionRight, key)) {
      command = kCommandNextChart;
    }
    if (command != 0) {
      if (controls.IsKeyFor(kActionExit, key)) roles.sounds.PlaySoundEvent("MenuChange");
      ExecuteCommand(command);
    }
  }
  if (controls.IsKeyFor(kActionPauseGame, key)) roles.session.SetPaused(!roles.session.IsPaused());
}

void Interface::ShowTitle() {
  if (OptionMenu* menu = frontEnd.GetOptionMenu()) menu->SelectPage(0);
  roles.states.ChangeState(GameScreen::Title);
}

bool Interface::IsGameDecided() const {
  const Player* local = LocalPlayer();
  return roles.session.IsGameOver() || (local != nullptr && local->ai.Defeated != 0);
}

bool Interface::AddClassFlagByName(const char* name, uint32_t& mask) {
  if (!name) return false;
  const int32_t found = FindFlagName(name, kFlagNamesClassFlags, kFlagNamesClassFlags2);
  if (found < 0) return false;
  mask |= 1u << (found - kFlagNamesClassFlags);
  return true;
}

void Interface::StepGameSpeed(int32_t id) {
  float& speed = roles.settings.UpdateScale;
  const float highest = roles.settings.GodMode ? 10.0f : 5.0f;
  if (id == kCommandSpeed) {
    speed += speed < 1.0f - kSpeedEpsilon ? 0.2f : 1.0f;
    if (speed > highest + kSpeedEpsilon) speed = 0.4f;
    // Steps of a fifth add up in float; the shown and kept speed is the tenth it stands for.
    speed = std::round(speed * 10.0f) / 10.0f;
    char shown[16];
    std::snprintf(shown, sizeof(shown), "%.1f", static_cast<double>(speed));
    const char* argument = shown;
    const char* text = roles.texts.GetText(kGameSpeed.number, kGameSpeed.english);
    if (messages) messages->AddText(nullptr, FillTextArguments(text, kGameSpeed.english, "g", &argument).Text());
    return;
  }
  if (id == kCommandSpeedDown) {
    if (speed > 1.0f + kSpeedEpsilon)
      speed -= 1.0f;
    else if (speed > 0.2f + kSpeedEpsilon)
      speed -= 0.2f;
  } else if (speed >= 1.0f - kSpeedEpsilon && speed < 5.0f - kSpeedEpsilon) {
    speed += 1.0f;
  } else if (speed < 1.0f - kSpeedEpsilon) {
    speed += 0.2f;
  }
  speed = std::round(speed * 10.0f) / 10.0f;
}

int32_t Interface::ExecuteCommand(int32_t commandId) {
  if (commandId < 0) {
    ButtonPanel* buttons = frontEnd.GetButtonPanel();
    if (!buttons) return 0;
    commandId = buttons->HitTest(mouseDispatch.mouse.x, mouseDispatch.mouse.y, false);
  }
  if (commandId < kFirstCommand || commandId > kLastCommand) return 0;
  GameSettings& settings = roles.settings;
  Player* local = LocalPlayer();
  // A developer command for the selected units of the editor.
  const auto developerCommand = [this, local](int32_t id) {
    Command command = LocalCommand(CommandKind::Developer);
    command.value = id;
    command.flags |= CommandFlag::AnyOwner;
    if (local)
      for (const Unit* member : local->Selection.Members) command.units.Add(member->ObjectId);
    return world.commands.Execute(command);
  };

  switch (commandId) {
    case kCommandDebugView:
      settings.ShowStats = (settings.ShowStats + 1) % 8;
      break;
    case kCommandNextPlayer: {
      const int32_t count = world.players.Count();
      if (count == 0) return 0;
      const int32_t at = world.players.Find(local);
      world.localPlayer = world.players[at < 0 || at + 1 >= count ? 0 : at + 1];
      world.SelectionChanged();
      break;
    }
    case kCommandShadows:
      // The shadows' blend operation follows the setting at the next frame.
      settings.ShadowType = settings.ShadowType + 1 > 3 ? 0 : settings.ShadowType + 1;
      break;
    case kCommandFogStyle:
      settings.StippledFog = settings.StippledFog + 1 > 2 ? 0 : settings.StippledFog + 1;
      break;
    case kCommandWaterStyle:
      settings.StippledWater = settings.StippledWater + 1 > 3 ? 0 : settings.StippledWater + 1;
      break;
    case kCommandMinimapLayout:
      fullMinimap = fullMinimap ? 0 : 1;
      break;
    case kCommandTracks:
      settings.DrawTracks = settings.DrawTracks ? 0 : 1;
      break;
    case kCommandLeaveCharts:
      // A user who is out of a game that goes on without him leaves it lost; a decided game counted its result.
      if (local && local->ai.Defeated != 0 && !roles.session.IsGameOver() &&
          roles.states.State() == GameScreen::Playing)
        ++settings.Losses;
      // Back to the title: the session stops the game's sounds, records the profile and empties the world.
      statisticsShown = 0;
      shareMenuShown = 0;
      roles.session.LeaveGame();
      ShowTitle();
      break;
    case kCommandViewGame:
      statisticsShown = 0;
      break;
    case kCommandPreviousChart:
      // Below the first page the pages wrap; the charts bring a page out of range back to the first.
      statisticsPage = statisticsPage - 1 < 1 ? kPageOutOfRange : statisticsPage - 1;
      break;
    case kCommandNextChart:
      ++statisticsPage;
      break;
    case kCommandShare:
      shareMenuShown = 1;
      break;
    case kCommandViewStats:
      statisticsShown = 1;
      statisticsPage = 1;
      shareMenuShown = 0;
      if (ButtonPanel* buttons = frontEnd.GetButtonPanel()) buttons->ClearButtons();
      break;
    case kCommandExitButton:
      if (world.placementObject) {
        CancelPlacement();
        return commandId;
      }
      settings.ShowHelp = 0;
      if (IsGameDecided()) return ExecuteCommand(kCommandViewStats);
      frontEnd.ShowInGameMenu();
      roles.session.SetPaused(true);
      break;
    case kCommandHelp:
      if (view.tacticalMapShown)
        settings.ShowTacticalHelp = settings.ShowTacticalHelp ? 0 : 1;
      else
        settings.ShowHelp = settings.ShowHelp ? 0 : 1;
      break;
    case kCommandClearSelection: {
      // A waiting placement is given up without a message.
      if (world.placementObject) world.commands.Execute(LocalCommand(CommandKind::CancelPlacement));
      if (local) local->Selection.Members.Clear();
      world.SelectionChanged();
      ++settings.UnselectCount;
      break;
    }
    case kGroupModeKeep:
    case kGroupModeSet:
    case kGroupModeAdd:
    case kGroupModeRemove:
      pendingGroupMode = commandId;
      break;
    case kCommandViewHeadquarters:
      CenterViewOnHQ(local);
      pendingGroupMode = 0;
      break;
    case kCommandSound:
      roles.session.ToggleSound();
      break;
    case kCommandSpeed:
    case kCommandSpeedDown:
    case kCommandSpeedUp:
      StepGameSpeed(commandId);
      break;
    case kCommandFog:
      view.fogOfWar = view.fogOfWar ? 0 : 1;
      break;
    case kCommandEditMode:
      settings.EditMode = settings.EditMode ? 0 : 1;
      break;
    case kCommandCountry: {
      if (!local) return 0;
      const Array<String>& names = world.playerTables.GetNames();
      const Array<uint32_t>& colours = world.playerTables.GetColors();
      const int32_t at = names.Find(local->Name);
      if (at < 0) return 0;
      // Only the first eleven countries take turns.
      const int32_t span = names.Count() < kCountryTurns ? names.Count() : kCountryTurns;
      const int32_t next = at + 1 >= span ? 0 : at + 1;
      local->Name = names[next];
      if (next < colours.Count()) local->Color = colours[next];
      break;
    }
    case kCommandBrushNone:
      editTool = kBrushNone;
      break;
    case kCommandBrushTree:
    case kCommandBrushFog:
    case kCommandBrushTerrain:
    case kCommandBrushErase: {
      // Choosing the brush in use again steps its style.
      static constexpr int32_t kStyles[] = {5, 2, kTerrainBrushStyles, 5};
      const int32_t brush = commandId - kCommandBrushTree + kBrushTree;
      if (brush == kBrushFog) view.fogOfWar = 1;
      if (editTool == brush) editToolStyle = editToolStyle + 1 >= kStyles[brush - kBrushTree] ? 0 : editToolStyle + 1;
      editTool = brush;
      break;
    }
    case kCommandRange:
    case kCommandHealth:
      if (!settings.EditMode) return 0;
      if (commandId == kCommandRange && keyTable.IsKeyDown(kShiftKey)) {
        Command command = LocalCommand(CommandKind::Developer);
        command.value = kCommandRangeUp;
        command.flags |= CommandFlag::AnyOwner;
        if (local)
          for (const Unit* member : local->Selection.Members) command.units.Add(member->ObjectId);
        world.commands.Execute(command);
      } else {
        developerCommand(commandId);
      }
      break;
    case kCommandStopEverything:
    case kCommandRemoveTechnologies:
    case kCommandRemoveTech2:
    case kCommandRemoveTech3:
    case kCommandNoCredits:
      developerCommand(commandId);
      break;
    case kCommandHideGui:
    case kCommandShowGui:
      view.guiHidden = view.guiHidden ? 0 : 1;
      break;
    case kCommandPause:
      roles.session.SetPaused(!roles.session.IsPaused());
      break;
    case kCommandTacticalMap:
      view.ToggleTacticalMap();
      break;
    case kCommandMissionPanel:
      missionPanelCollapsed = missionPanelCollapsed ? 0 : 1;
      break;
    case kCommandSelectOffensive:
      SelectAllOfKind(0, 0, 0);
      break;
    case kCommandSelectLand:
      SelectAllOfKind(ClassFlag::Ground, 0, ClassFlag::Airborne);
      break;
    case kCommandSelectAir:
      SelectAllOfKind(ClassFlag::Airborne, 0, 0);
      break;
    case kCommandSelectSea:
      SelectAllOfKind(ClassFlag::Surface, ClassFlag::Sub, 0);
      break;
    case kCommandSelectOnScreen:
      settings.SelectOnScreen = settings.SelectOnScreen ? 0 : 1;
      break;
    case kCommandResearchLeft:
      researchScroll += researchScrollStep;
      break;
    case kCommandResearchRight:
      researchScroll -= researchScrollStep;
      break;
    case kCommandResearchClose:
      mouseDispatch.mouseMode = kMouseIdle;
      break;
    case kCommandUnitIndexClose:
      CloseUnitIndex();
      break;
    case kCommandUnitIndexBack:
    case kCommandUnitIndexNext:
      StepUnitIndex(commandId == kCommandUnitIndexNext ? 1 : -1);
      break;
    case kCommandShareCancel:
      shareMenuShown = 0;
      break;
    default:
      if (commandId >= kCommandFirstGroup && commandId < kCommandFirstGroup + kPlayerGroupCount) {
        const int32_t result = GroupCommand(commandId - kCommandFirstGroup);
        if (result != 0) return result;
        break;
      }
      if (commandId >= kCommandFirstPalette && commandId <= kCommandLastPalette) {
        commandMenu.SelectTab(commandId - kPaletteTabOffset);
        break;
      }
      // The ids that wait for their screens, and those without effect.
      return 0;
  }
  roles.sounds.PlaySoundEvent("MenuChange");
  return commandId;
}
