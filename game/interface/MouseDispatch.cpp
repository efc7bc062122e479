// The mouse switchboard: press bookkeeping, the release offered to the screen layers in a fixed order, hover
// and drags.
#include "game/interface/MouseDispatch.h"

#include <cstdlib>

#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"

namespace {

// A right drag up to this many pixels on both axes is still a click.
constexpr int32_t kClickDragLimit = 4;
// The title demonstration ignores releases for its first seconds, so the click that started it does not end it.
constexpr float kTitleDemoGrace = 5.0f;

}  // namespace

// The release goes to the first layer that takes it; the order is the screens' stacking order.
const MouseDispatch::ReleaseLayer MouseDispatch::kReleaseLayers[] = {
    {&MouseDispatch::ControlsPageShown, &MouseDispatch::ReleaseOnControlsPage},
    {&MouseDispatch::CreditsShown, &MouseDispatch::ReleaseOnCredits},
    {&MouseDispatch::UnitIndexShown, &MouseDispatch::ReleaseOnUnitIndex},
    {&MouseDispatch::TitleDemoShown, &MouseDispatch::ReleaseOnTitleDemo},
    {&MouseDispatch::TitleShown, &MouseDispatch::ReleaseOnTitle},
    {&MouseDispatch::TitleOrMenuPageShown, &MouseDispatch::ReleaseOnOptionMenu},
    {&MouseDispatch::CampaignScreenShown, &MouseDispatch::ReleaseOnButtonScreen},
    {&MouseDispatch::PlayingShown, &MouseDispatch::ReleaseWhilePlaying},
};

bool MouseDispatch::MenuShowsPage() {
  const OptionMenu* menu = frontEnd.GetOptionMenu();
  return menu != nullptr && menu->GetCurrentPage() != 0;
}

bool MouseDispatch::ControlsPageShown(GameScreen) { return frontEnd.IsControlsPageOpen(); }
bool MouseDispatch::CreditsShown(GameScreen screen) { return screen == GameScreen::Credits; }
bool MouseDispatch::UnitIndexShown(GameScreen screen) { return screen == GameScreen::UnitIndex; }
bool MouseDispatch::TitleDemoShown(GameScreen screen) { return screen == GameScreen::TitleDemo; }
bool MouseDispatch::TitleShown(GameScreen screen) { return screen == GameScreen::Title; }
bool MouseDispatch::TitleOrMenuPageShown(GameScreen screen) { return screen == GameScreen::Title || MenuShowsPage(); }
bool MouseDispatch::CampaignScreenShown(GameScreen screen) {
  return screen == GameScreen::CampaignChart || screen == GameScreen::Briefing || screen == GameScreen::Debriefing;
}
bool MouseDispatch::PlayingShown(GameScreen screen) { return screen == GameScreen::Playing; }

int32_t MouseDispatch::OnMouseDown(int32_t x, int32_t y, int32_t button) {
  if (button >= 1 && button <= 3) held[button] = 1;
  mouse = Point(x, y);
  if (button == 1) pressStopwatch.Restart();

  // The key page, the credits and the demonstration act on the release alone.
  if (frontEnd.IsControlsPageOpen()) return 0;
  const GameScreen screen = roles.states.State();
  if (screen == GameScreen::Credits || screen == GameScreen::TitleDemo) return 0;
  if (screen == GameScreen::Title || MenuShowsPage()) {
    OptionMenu* menu = frontEnd.GetOptionMenu();
    if (frontEnd.IsMenuArmed() && menu != nullptr) menu->OnMouseDefault(mouse, 0);
    return 0;
  }
  if (screen != GameScreen::Playing) return 0;
  PressWhilePlaying(mouse, button);
  return 0;
}

void MouseDispatch::PressWhilePlaying(Point point, int32_t button) {
  MessageDialog* dialog = frontEnd.GetMessageDialog();
  if (dialog != nullptr && dialog->GetPendingCount() > 0 && dialog->HitItem(point) != nullptr) {
    pressTarget = kPressPopup;
    return;
  }
  // The research screen takes its clicks on the release.
  if (mouseMode == kMouseResearchScreen) return;
  const bool guiHidden = view.IsGuiHidden();
  const bool charts = view.AreStatsChartsShown();
  // The charts keep their buttons even while the rest of the interface is hidden.
  ButtonPanel* buttons = frontEnd.GetButtonPanel();
  if ((!guiHidden || charts) && buttons != nullptr && buttons->HitTest(point.x, point.y, true) != -1) {
    pressTarget = kPressPanelButton;
    return;
  }
  if (charts) return;
  if (!guiHidden) {
    if (panels.CommandMenuPress(point)) {
      panels.ClearGroupHoldTime();
      pressTarget = kPressCommandMenu;
      mouseMode = kMouseOverCommandMenu;
      return;
    }
    // The minimap lies over the world view, so it is asked first.
    if (panels.MinimapPress(point, button)) {
      if (button == 3) {
        mouseMode = kMouseWorldDrag;
        pressTarget = kPressWorldView;
        rightPressTarget = kPressMinimap;
      } else {
        pressTarget = kPressMinimap;
      }
      return;
    }
  }
  if (view.GetShowHelp() == 1 && held[1] != 0 && panels.HelpBoxPress(point)) {
    pressTarget = kPressHelpBox;
    return;
  }
  if (view.IsTacticalMapShown() && held[1] != 0 && panels.ZoomSliderContains(point)) {
    panels.SetTacticalZoomFromSlider(point);
    mouseMode = kMouseZoomSliderDrag;
    pressTarget = kPressZoomSlider;
    return;
  }
  if (view.IsEditMode() && view.GetEditTool() == 3 && button == 1 && editing.EditPalettePress(point)) return;

  if (!view.GetWorldViewRegion().Contains(point)) return;
  if (button == 1) {
    prevDragStartWorld = dragStartWorld;
    const Vector2D world = view.MouseToWorld(point);
    dragStartWorld = Point(static_cast<int32_t>(world.x), static_cast<int32_t>(world.y));
    if (view.IsTacticalMapShown() && view.GetTacticalZoom() == 1.0f) tacticalPress = 1;
    dragLastPos = point;
    dragPrevPos = point;
    dragDistance = Point(0, 0);
    mouseMode = kMouseWorldDrag;
    pressTarget = kPressWorldView;
  } else if (button == 3) {
    dragLastPos = point;
    dragPrevPos = point;
    dragDistance = Point(0, 0);
    mouseMode = kMouseWorldDrag;
    rightPressTarget = kPressWorldView;
  }
}

int32_t MouseDispatch::OnMouseUp(int32_t x, int32_t y, int32_t button) {
  if (button == 1) {
    held[1] = 0;
    // The time between two clicks tells a double click; a placement's clicks do not count.
    if (!view.HasPlacementObject()) {
      clickInterval = static_cast<float>(clickStopwatch.Elapsed());
      clickStopwatch.Restart();
    }
    panels.ClearGroupHoldTime();
  } else if (button == 2) {
    held[2] = 0;
  } else if (button == 3) {
    held[3] = 0;
    rightPressTarget = kPressNothing;
  }
  mouse = Point(x, y);

  const GameScreen screen = roles.states.State();
  for (const ReleaseLayer& layer : kReleaseLayers) {
    if ((this->*layer.takes)(screen)) return (this->*layer.release)(mouse, button);
  }
  return 0;
}

int32_t MouseDispatch::ReleaseOnControlsPage(Point point, int32_t) {
  frontEnd.ControlsPageClick(point);
  return 0;
}

int32_t MouseDispatch::ReleaseOnCredits(Point point, int32_t) {
  frontEnd.CreditsClick(point);
  return 0;
}

int32_t MouseDispatch::ReleaseOnUnitIndex(Point point, int32_t button) {
  if (button == 1) panels.UnitIndexClick(point);
  frontEnd.ExecuteCommand(-1);
  return 0;
}

int32_t MouseDispatch::ReleaseOnTitleDemo(Point, int32_t) {
  if (frontEnd.GetTitleDemoTime() < kTitleDemoGrace) return 1;
  frontEnd.ExecuteCommand(-1);
  return 0;
}

int32_t MouseDispatch::ReleaseOnTitle(Point point, int32_t button) {
  // A pending pop-up takes every click on the title screen.
  MessageDialog* dialog = frontEnd.GetMessageDialog();
  if (dialog != nullptr && dialog->GetPendingCount() > 0) {
    if (dialog->OnClick(point)) {
      const int32_t answer = dialog->TakeAnswer(kPopupNewsNotice);
      if (answer != 0) frontEnd.PopupAnswered(kPopupNewsNotice, answer);
      roles.sounds.PlaySoundEvent("MenuChange");
    }
    return 0;
  }
  frontEnd.TitleClick(point);
  frontEnd.ExecuteCommand(-1);
  return ReleaseOnOptionMenu(point, button);
}

int32_t MouseDispatch::ReleaseOnOptionMenu(Point point, int32_t button) {
  // The click that armed the menu is not also taken as a choice.
  if (!frontEnd.IsMenuArmed()) {
    frontEnd.ArmMenu();
    return 0;
  }
  OptionMenu* menu = frontEnd.GetOptionMenu();
  // The left button steps a value forward, the right one back.
  if (menu == nullptr || !menu->OnMouseDefault(point, button == 1 ? 1 : button == 3 ? 2 : 0)) return 0;
  const OptionItem* item = menu->GetItem(menu->GetCurrentPage(), menu->GetCurrentItem());
  roles.sounds.PlaySoundEvent(item != nullptr && item->targetPage == 1 ? "MenuChange" : "MenuSelect");
  return 0;
}

int32_t MouseDispatch::ReleaseOnButtonScreen(Point, int32_t) {
  frontEnd.ExecuteCommand(-1);
  return 0;
}

void MouseDispatch::CollectPopupAnswers(MessageDialog& dialog) {
  for (int32_t id = 1; id <= kPopupLastId; ++id) {
    const int32_t answer = dialog.TakeAnswer(id);
    if (answer == 0) continue;
    // The launch and salvage confirmations belong to the selection; every other pop-up to the front end.
    if (id == kPopupMissileLaunch)
      actions.MissileLaunchAnswered(answer);
    else if (id == kPopupSalvage)
      actions.SalvageAnswered(answer);
    else
      frontEnd.PopupAnswered(id, answer);
  }
}

int32_t MouseDispatch::ReleaseWhilePlaying(Point point, int32_t button) {
  if (view.IsEditMode()) editing.EditRelease(button);

  MessageDialog* dialog = frontEnd.GetMessageDialog();
  if (dialog != nullptr && dialog->GetPendingCount() > 0 && pressTarget == kPressPopup) {
    if (dialog->OnClick(point)) {
      CollectPopupAnswers(*dialog);
      roles.sounds.PlaySoundEvent("MenuChange");
    }
    pressTarget = kPressNothing;
    return 0;
  }
  if (mouseMode == kMouseResearchScreen) {
    panels.ResearchScreenClick(point, button);
    return 0;
  }
  if (pressTarget == kPressPanelButton) {
    frontEnd.ExecuteCommand(-1);
    pressTarget = kPressNothing;
    return 0;
  }
  if (view.AreStatsChartsShown()) return 0;
  if (pressTarget == kPressCommandMenu && button == 1 && panels.CommandMenuHitTest(point, true, 1)) {
    if (panels.CommandMenuRelease(1)) pressTarget = kPressNothing;
    return 0;
  }
  if (pressTarget == kPressCommandMenu && button == 3 && panels.CommandMenuHitTest(point, true, 3)) {
    panels.CommandMenuRelease(3);
    pressTarget = kPressNothing;
    roles.sounds.PlaySoundEvent("MenuChange");
    return 0;
  }
  if (pressTarget == kPressMinimap && panels.MinimapClick(point, true, button) == 1) {
    pressTarget = kPressNothing;
    panels.RefreshPanelsSoon();
    return 0;
  }
  if (view.GetShowHelp() == 1 && pressTarget == kPressHelpBox) {
    if (panels.HelpBoxRelease(point) < 0) {
      roles.sounds.PlaySoundEvent("MenuSelect");
      view.SetShowHelp(0);
    }
    pressTarget = kPressNothing;
    return 0;
  }

  // A right click on the minimap acts as a left click on the world at that point; the rest of the game sees
  // the real mouse position again once the release is done.
  if (button == 3 && panels.MinimapClick(point, true, 3) == 3) {
    const Point real = mouse;
    const Vector2D viewPosition = view.GetViewPosition();
    mouse = Point(static_cast<int32_t>(minimapTarget.x - viewPosition.x),
                  static_cast<int32_t>(minimapTarget.y - viewPosition.y));
    minimapTarget = Vector2D(0.0f, 0.0f);
    pressTarget = kPressNothing;
    const int32_t result = FinishPlayingRelease(mouse, 1, true);
    mouse = real;
    return result;
  }
  return FinishPlayingRelease(point, button, false);
}

int32_t MouseDispatch::FinishPlayingRelease(Point point, int32_t button, bool converted) {
  if (!converted && (pressTarget == kPressCommandMenu || pressTarget == kPressMinimap)) {
    panels.InfoPanelClick(point);
    pressTarget = kPressNothing;
    return 0;
  }
  if (mouseMode == kMouseZoomSliderDrag) {
    mouseMode = kMouseIdle;
    pressTarget = kPressNothing;
    panels.SetTacticalZoomFromSlider(point);
    return 0;
  }

  mouseMode = kMouseIdle;
  pressTarget = kPressNothing;
  if (button == 1 && !converted) {
    if (panels.InfoPanelClick(point) == 0) {
      mouseMode = kMouseInfoPanelClick;
      return 0;
    }
    if (panels.GroupPanelClick(point) == 0) return 0;
  } else if (button == 3) {
    // A right drag pans the view; only a right click cancels.
    const bool click = !IsDragBeyondThreshold();
    dragDistance = Point(0, 0);
    if (click) {
      if (view.HasPlacementObject()) {
        actions.CancelPlacement();
        roles.sounds.PlaySoundEvent("MenuChange");
        return 0;
      }
      actions.ClearSelection();
    }
  } else if (button == 2) {
    if (view.IsTacticalMapShown()) {
      actions.TacticalZoomIn(point);
      return 0;
    }
    if (view.IsEditMode()) editing.EditSnap();
  }

  if (button == 1 && (converted || view.GetWorldViewRegion().Contains(point))) {
    if (view.IsEditMode() && view.GetEditTool() != 0)
      editing.EditToolRelease(point);
    else
      actions.WorldViewClick(point);
  }
  return 0;
}

int32_t MouseDispatch::OnMouseMove(int32_t x, int32_t y) {
  mouse = Point(x, y);
  const GameScreen screen = roles.states.State();
  if (screen == GameScreen::Credits || screen == GameScreen::TitleDemo) return 0;
  if (screen == GameScreen::Title || MenuShowsPage()) {
    if (OptionMenu* menu = frontEnd.GetOptionMenu()) menu->OnMouseDefault(mouse, 0);
    return 0;
  }
  if (screen != GameScreen::Playing) return 0;

  if (view.GetShowHelp() == 1 && pressTarget == kPressHelpBox) {
    if (held[1] != 0) panels.HelpBoxDrag(mouse);
    return 0;
  }
  if (mouseMode == kMouseResearchScreen) return 0;
  if (mouseMode == kMouseZoomSliderDrag) {
    if (view.IsTacticalMapShown()) panels.SetTacticalZoomFromSlider(mouse);
    return 0;
  }
  if (mouseMode == kMouseWorldDrag) {
    DragWhilePlaying(mouse);
    return 0;
  }
  if (view.IsGuiHidden()) return 0;
  if (panels.CommandMenuHitTest(mouse, false, 0))
    mouseMode = kMouseOverCommandMenu;
  else if (panels.MinimapClick(mouse, false, 0) == 1)
    mouseMode = kMouseOverMinimap;
  else
    mouseMode = kMouseIdle;
  return 0;
}

void MouseDispatch::DragWhilePlaying(Point point) {
  // A left drag only stretches the selection box, which the overlay draws from dragStartWorld to the mouse.
  if (tacticalPress != 0 || view.IsScriptedViewMove()) return;
  if (held[3] == 0 || rightPressTarget != kPressWorldView) return;
  actions.StopViewFollow();
  const Point step = point - dragLastPos;
  if (step.x != 0 || step.y != 0) actions.ResetViewStillTime();
  dragDistance = dragDistance + step;
  if (view.IsEditMode() && editing.HasEditDragSubject())
    editing.EditDrag(step);
  else if (!view.IsTacticalMapShown())
    actions.MoveView(-step.x, -step.y);
  else if (view.GetEditTool() == 3)
    editing.PaintStroke(point);
  else
    actions.MoveTacticalOffset(step.x, step.y);
  dragPrevPos = dragLastPos;
  dragStepTime = static_cast<float>(dragStopwatch.Elapsed());
  dragLastPos = point;
  dragStopwatch.Restart();
}

int32_t MouseDispatch::OnDoubleClick(int32_t x, int32_t y, int32_t button) {
  mouse = Point(x, y);
  // A window that reports double clicks sends one in place of the second press; while playing it is taken as
  // that press, so the release after it finds a quick second click at the same spot and selects the whole type.
  if (button == 1 && !frontEnd.IsControlsPageOpen() && roles.states.State() == GameScreen::Playing)
    return OnMouseDown(x, y, button);
  return 0;
}

int32_t MouseDispatch::OnMouseWheel(int32_t x, int32_t y, int32_t notches) {
  // The wheel zooms the world view, so it means nothing on the other screens or over the key page.
  if (frontEnd.IsControlsPageOpen() || roles.states.State() != GameScreen::Playing) return 0;
  actions.ZoomView(Point(x, y), notches);
  return 0;
}

int32_t MouseDispatch::ResetButton(int32_t button) {
  if (button == 1) {
    held[1] = 0;
    mouseMode = kMouseIdle;
    pressTarget = kPressNothing;
  } else if (button == 2) {
    held[2] = 0;
  } else if (button == 3) {
    held[3] = 0;
    rightPressTarget = kPressNothing;
  }
  return 0;
}

bool MouseDispatch::IsDragBeyondThreshold() const {
  return std::abs(dragDistance.x) > kClickDragLimit || std::abs(dragDistance.y) > kClickDragLimit;
}
