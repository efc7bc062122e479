// The keys of the loading and playing screens and the GUI commands they run: what lies over the game takes a key
// first (the help panel, a waiting pop-up, a placement), then Exit, then the playing keys.
#include "engine/core/Result.h"
#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/view/WorldView.h"
#include "game/world/Player.h"

namespace {

// The end-of-game panel's and the statistics charts' commands.
constexpr int32_t kCommandLeaveCharts = 29;
constexpr int32_t kCommandViewGame = 30;
constexpr int32_t kCommandPreviousChart = 31;
constexpr int32_t kCommandNextChart = 32;
constexpr int32_t kCommandViewStats = 34;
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

int32_t Interface::ExecuteCommand(int32_t commandId) {
  switch (commandId) {
    case kCommandLeaveCharts:
      // Back to the title: the session stops the game's sounds, records the profile and empties the world.
      statisticsShown = 0;
      roles.session.LeaveGame();
      ShowTitle();
      break;
    case kCommandViewStats:
      statisticsShown = 1;
      statisticsPage = 1;
      if (ButtonPanel* buttons = frontEnd.GetButtonPanel()) buttons->ClearButtons();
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
    default:
      break;
  }
  return S_OK;
}
