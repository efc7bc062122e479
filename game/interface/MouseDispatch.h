// The mouse switchboard: the mouse state, what each press began on, and which screen layer takes each press,
// release and move.
#pragma once

#include <cstdint>

#include "engine/core/Point.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2D.h"
#include "engine/platform/Stopwatch.h"
#include "game/services/FrontEndClicks.h"
#include "game/services/GameRoles.h"
#include "game/services/GameScreen.h"
#include "game/services/PopupIds.h"

// What the current left press began on.
enum PressTargetKind : int32_t {
  kPressNothing = 0,
  kPressCommandMenu = 1,
  kPressMinimap = 2,
  kPressWorldView = 4,
  kPressPanelButton = 5,
  kPressZoomSlider = 6,
  kPressHelpBox = 7,
  kPressPopup = 8,
};

// What the mouse is doing.
enum MouseModeKind : int32_t {
  kMouseIdle = 0,
  kMouseOverCommandMenu = 1,
  kMouseOverMinimap = 2,
  kMouseResearchScreen = 3,
  kMouseWorldDrag = 4,
  kMouseInfoPanelClick = 5,
  kMouseZoomSliderDrag = 6,
};

// What the dispatch needs from the playing screen, in four roles: what it shows, its panels, selection and the
// view, and edit mode. The front end's screens answer through FrontEndClicks; a panel the host does not answer
// takes nothing and shows nothing open.

// What the playing screen shows, and the world point under the mouse.
class MouseView {
 public:
  virtual ~MouseView() = default;

  virtual bool IsGuiHidden() const { return false; }
  virtual bool AreStatsChartsShown() const { return false; }
  virtual bool IsTacticalMapShown() const { return false; }
  virtual float GetTacticalZoom() const { return 1.0f; }
  virtual bool IsEditMode() const { return false; }
  virtual int32_t GetEditTool() const { return 0; }
  virtual int32_t GetShowHelp() const { return 0; }
  virtual void SetShowHelp(int32_t) {}
  virtual bool IsScriptedViewMove() const { return false; }
  virtual bool HasPlacementObject() const { return false; }
  // The world view region of the screen; a point outside every panel falls in it.
  virtual Rect GetWorldViewRegion() const = 0;
  virtual Vector2D GetViewPosition() const = 0;
  // The world point under a screen point (through the tactical map while it is shown).
  virtual Vector2D MouseToWorld(Point point) const = 0;
};

// The panels of the playing screen: command menu, minimap, help box, zoom slider, research, information and
// group panels.
class MousePanels {
 public:
  virtual ~MousePanels() = default;

  // The command menu: a press on a tab or item; the hit test at a point (click flag, button; 0 for a hover);
  // the release after a hit test: the left button's click (true when a tab was selected), the right button's,
  // which takes items back (false).
  virtual bool CommandMenuPress(Point) { return false; }
  virtual bool CommandMenuHitTest(Point, bool, int32_t) { return false; }
  virtual bool CommandMenuRelease(int32_t /*button*/) { return false; }
  virtual void ClearGroupHoldTime() {}
  // The minimap: a press (true when it took it) and a click test: 1 the view moved, 3 a right click that set
  // the dispatch's minimapTarget, else 0.
  virtual bool MinimapPress(Point, int32_t) { return false; }
  virtual int32_t MinimapClick(Point, bool, int32_t) { return 0; }
  // The help box: a press (true when it took it), a release (negative when its close box was hit), a drag.
  virtual bool HelpBoxPress(Point) { return false; }
  virtual int32_t HelpBoxRelease(Point) { return 0; }
  virtual void HelpBoxDrag(Point) {}
  // The tactical map's zoom slider.
  virtual bool ZoomSliderContains(Point) const { return false; }
  virtual void SetTacticalZoomFromSlider(Point) {}
  // The research screen, the information panel and the group panel (0 when the panel took the click).
  virtual void ResearchScreenClick(Point, int32_t) {}
  virtual int32_t InfoPanelClick(Point) { return 1; }
  // The unit index: a left release picks the entry under it.
  virtual void UnitIndexClick(Point) {}
  virtual int32_t GroupPanelClick(Point) { return 1; }
  // The panels redraw in the next frame.
  virtual void RefreshPanelsSoon() {}
};

// Selection, orders and the view.
class MouseWorldActions {
 public:
  virtual ~MouseWorldActions() = default;

  // Selection and orders: a pending placement given up, the selection emptied, a left click in the world view.
  virtual void CancelPlacement() {}
  virtual void ClearSelection() {}
  virtual void WorldViewClick(Point) {}
  // The view: following given up, the still time restarted, the view or the tactical map panned, the wheel.
  virtual void StopViewFollow() {}
  virtual void ResetViewStillTime() {}
  virtual void MoveView(int32_t, int32_t) {}
  virtual void MoveTacticalOffset(int32_t, int32_t) {}
  virtual void ZoomView(Point, int32_t) {}
  // The tactical map's middle-click zoom.
  virtual void TacticalZoomIn(Point) {}
  // The answer (1 yes, 2 no) to the missile launch confirmation, and to the salvage confirmation.
  virtual void MissileLaunchAnswered(int32_t) {}
  virtual void SalvageAnswered(int32_t) {}
};

// The map editor's mouse work.
class MouseEditing {
 public:
  virtual ~MouseEditing() = default;

  // Edit mode: the brush palette press, the release bookkeeping (moved trigger, overview), the middle-click
  // snap, dragging what is selected, a paint stroke in the tactical map, a brush release in the world view.
  virtual bool EditPalettePress(Point) { return false; }
  virtual void EditRelease(int32_t) {}
  virtual void EditSnap() {}
  virtual bool HasEditDragSubject() const { return false; }
  virtual void EditDrag(Point) {}
  virtual void PaintStroke(Point) {}
  virtual void EditToolRelease(Point) {}
};

// The game's mouse handlers, called between frames with positions in back-buffer pixels and buttons 1 left,
// 2 middle, 3 right. Every handler returns 0 unless said otherwise.
class MouseDispatch {
 public:
  // The host answers all four mouse roles.
  template <class Host>
  MouseDispatch(FrontEndClicks& frontEnd, Host& host, const GameRoles& roles)
      : frontEnd(frontEnd), view(host), panels(host), actions(host), editing(host), roles(roles) {}
  MouseDispatch(const MouseDispatch&) = delete;
  MouseDispatch& operator=(const MouseDispatch&) = delete;

  int32_t OnMouseDown(int32_t x, int32_t y, int32_t button);
  // 1 for a release the title demonstration ignores in its first seconds.
  int32_t OnMouseUp(int32_t x, int32_t y, int32_t button);
  int32_t OnMouseMove(int32_t x, int32_t y);
  // A double click arrives in place of a press and is followed by a release; while playing a left one is taken
  // as the press, elsewhere only its position is kept.
  int32_t OnDoubleClick(int32_t x, int32_t y, int32_t button);
  int32_t OnMouseWheel(int32_t x, int32_t y, int32_t notches);
  // Forgets a held button, and for the left one what its press began.
  int32_t ResetButton(int32_t button);
  // True when a right drag has gone more than 4 pixels on either axis since its press.
  bool IsDragBeyondThreshold() const;

  // The last position and the held buttons (index 1 to 3).
  Point mouse{0, 0};
  uint8_t held[4] = {0, 0, 0, 0};

  int32_t pressTarget = kPressNothing;
  // What the current right press began on: nothing, the minimap or the world view.
  int32_t rightPressTarget = kPressNothing;
  int32_t mouseMode = kMouseIdle;
  // World point of the last left press in the world view (a corner of the selection box), and the one before.
  Point dragStartWorld{0, 0};
  Point prevDragStartWorld{0, 0};
  Point dragLastPos{0, 0};
  Point dragPrevPos{0, 0};
  // Signed sum of the right-drag steps since the press.
  Point dragDistance{0, 0};
  float dragStepTime = 0.0f;
  Stopwatch dragStopwatch;
  Stopwatch pressStopwatch;
  // Seconds between the last two left releases that found no placement waiting.
  Stopwatch clickStopwatch;
  float clickInterval = 0.0f;
  // World point of a right press or release on the minimap.
  Vector2D minimapTarget{0.0f, 0.0f};
  // A left press began in the tactical map at zoom 1; the tactical map consumes it.
  uint8_t tacticalPress = 0;

 private:
  // One screen layer of the release: whether it takes the release now, and what it does with it.
  struct ReleaseLayer {
    bool (MouseDispatch::*takes)(GameScreen screen);
    int32_t (MouseDispatch::*release)(Point point, int32_t button);
  };
  static const ReleaseLayer kReleaseLayers[];

  bool MenuShowsPage();
  bool ControlsPageShown(GameScreen screen);
  bool CreditsShown(GameScreen screen);
  bool UnitIndexShown(GameScreen screen);
  bool TitleDemoShown(GameScreen screen);
  bool TitleShown(GameScreen screen);
  bool TitleOrMenuPageShown(GameScreen screen);
  bool CampaignScreenShown(GameScreen screen);
  bool PlayingShown(GameScreen screen);

  int32_t ReleaseOnControlsPage(Point point, int32_t button);
  int32_t ReleaseOnCredits(Point point, int32_t button);
  int32_t ReleaseOnUnitIndex(Point point, int32_t button);
  int32_t ReleaseOnTitleDemo(Point point, int32_t button);
  int32_t ReleaseOnTitle(Point point, int32_t button);
  int32_t ReleaseOnOptionMenu(Point point, int32_t button);
  int32_t ReleaseOnButtonScreen(Point point, int32_t button);
  int32_t ReleaseWhilePlaying(Point point, int32_t button);
  // Steps of the playing release from the command menu on; converted is a right click on the minimap taken
  // as a left click in the world.
  int32_t FinishPlayingRelease(Point point, int32_t button, bool converted);

  void PressWhilePlaying(Point point, int32_t button);
  void DragWhilePlaying(Point point);
  // Hands every answer the pop-ups recorded to the game, by dialog id.
  void CollectPopupAnswers(MessageDialog& dialog);

  FrontEndClicks& frontEnd;
  MouseView& view;
  MousePanels& panels;
  MouseWorldActions& actions;
  MouseEditing& editing;
  GameRoles roles;
};
