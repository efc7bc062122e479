// The in-game interface: input handlers, panels, the command menu, maps and commands.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Vector2D.h"

#include "game/interface/CommandMenu.h"
#include "game/interface/MouseDispatch.h"
#include "game/interface/TextPanel.h"
#include "game/services/FrontEndClicks.h"
#include "game/services/GameRoles.h"

class Application;
class Bitmap;
class ControlSettings;
class Obj;
class Font;
class TiXmlElement;
class Unit;
class World;
class WorldView;
struct FrameContext;

// The in-game interface: it owns the mouse switchboard, the command menu and the help panel, and answers the
// playing screen's mouse hooks itself; the front end's screens keep their own clicks.
class Interface final : public MouseView, public MousePanels, public MouseWorldActions, public MouseEditing {
 public:
  // The held keys come from the application's key table through the controls' bindings.
  Interface(FrontEndClicks& frontEnd, const GameRoles& roles, WorldView& view, World& world,
            const Application& keyTable, ControlSettings& controls);
  ~Interface() override = default;
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  // The keys of the loading and playing screens, which the front end hands over.
  int32_t OnKeyDown(int32_t key, uint32_t flags);
  int32_t OnKeyUp(int32_t key, uint32_t flags);

  // Carries out one GUI command by its id; 0.
  int32_t ExecuteCommand(int32_t commandId);

  // The loading screen's location line and the description of a unit or technology of the schema, in a box.
  void DrawMessageLine(const char* /*text*/, const Rect& /*box*/) {}
  void FormatItemDescription(const TiXmlElement* /*element*/, const Rect& /*box*/) {}

  // The playing screen's mouse hooks.
  Rect GetWorldViewRegion() const override;
  Vector2D GetViewPosition() const override;
  Vector2D MouseToWorld(Point point) const override;
  // The camera's answers and the wheel; the wheel zooms only a tactical map already shown.
  bool IsGuiHidden() const override;
  bool IsTacticalMapShown() const override;
  float GetTacticalZoom() const override;
  void ZoomView(Point point, int32_t notches) override;

  // In-world object overlay (ObjectOverlay.cpp). The pictures, fonts and palette colours the overlay draws with;
  // the shell fills them when it hands the GUI layout over, and whatever is missing is left out of the drawing.
  struct OverlayLook {
    Font* utilFont = nullptr;      // gauge labels: "Util"
    Font* messagesFont = nullptr;  // developer texts: "Messages"
    const Bitmap* medals = nullptr;
    uint32_t palette[28] = {};  // the first row of "colors.bmp"
    int32_t queuePipLimit = 6;  // "BuildQueueIndicators"
  };
  // The overlay pass of the playing frame: clears hoveredObject, then overlays every object of the draw list in
  // draw order; nothing while the interface is hidden or the tactical map is shown. mouseWorld is the world point
  // under the mouse.
  void DrawObjectOverlays(FrameContext& context, Vector2D mouseWorld);
  // The gauges, medal, circles, beams and developer texts of one object; may set hoveredObject.
  void DrawObjectOverlay(FrameContext& context, Unit* object, Vector2D mouseWorld);
  // A bar gauge whose top edge is centred on (x, y) into target; fraction is held to 0..1 (not a number: 0);
  // width 0 means a tile width less 2.
  void DrawGauge(Bitmap& target, float x, float y, float fraction, uint32_t filled, uint32_t empty, uint32_t frame,
                 uint8_t label, int32_t width);
  // The hit test of an object: its collision circle at least minimumRadius wide and, when it has spheres, one of
  // them (each raised to the minimum); the edge counts as inside.
  static bool ObjectContainsPoint(const Unit* object, float x, float y, float minimumRadius);
  // Appends to out the objects of source lying within radius of the points stepped from start toward end (steps
  // of 1.5 x radius), once each in source order, stopping at the end or the map's edge.
  void CollectObjectsAlongLine(const Array<Unit*>& source, Array<Unit*>& out, Vector2D start, Vector2D end,
                               float radius) const;
  // The veteran level of a number of kills, 1 to 10; the medal's column is one less.
  static int32_t VeteranLevel(int32_t kills);
  OverlayLook overlayLook;
  Unit* hoveredObject = nullptr;  // the object under the mouse, found anew by every overlay pass
  uint8_t flashMines = 0;         // a mission asks for the mines' pulse rings

  // View scrolling (ViewScrolling.cpp). Once per playing frame before the camera clamp: scroll keys, screen
  // edges, following an object, a scripted glide and the test-mode camera, by the real frame time in seconds
  // (so the view moves while the game is paused), which it also adds to viewStillTime; testMode is the "test"
  // command-line flag.
  void UpdateView(float frameTime, bool testMode);
  // A scripted glide of the view toward a world point; the mission action pauses the game around it.
  void StartViewMove(Vector2D point);
  bool IsScriptedViewMove() const override;
  void MoveView(int32_t dx, int32_t dy) override;
  void StopViewFollow() override;
  void ResetViewStillTime() override;
  // The object leaves the world: the view no longer follows it.
  void ReleaseViewLock(const Obj* object);
  Unit* viewFollowObject = nullptr;  // the view stays centred on it until the user moves the view
  Vector2D viewMoveTarget{0.0f, 0.0f};
  float viewMoveDistance = 0.0f;
  uint8_t viewMoveActive = 0;  // a glide toward viewMoveTarget is under way (any point, (0, 0) too)
  uint8_t scriptedViewMove = 0;
  float viewStillTime = 0.0f;  // seconds since the user last moved the view
  float smartphoneStepTimer = 0.0f;

  // The debug overlay's work of every call, whatever ShowStats shows: the pool watch over each of the world's
  // pools (the first one with fewer than 10 free slots logs the warning and every pool's use, once per run;
  // true in that call, so the caller writes its log out at once), then the frame's path-search counters start
  // from 0.
  bool DrawDebugOverlay();
  // The pool warning has been logged in this run.
  static inline uint8_t poolWarningShown = 0;

  // Resizes the picture to that height keeping its proportions; nothing when it already has that height.
  static void ScalePictureToHeight(Bitmap* picture, int32_t height);

  MouseDispatch mouseDispatch;
  CommandMenu commandMenu;
  TextPanel helpPanel;
  uint8_t statisticsShown = 0;  // the end-of-game charts are on screen

 private:
  // Parts of the object overlay: a factory's production gauge and queue pips, the veteran medal, the beams of a
  // repairing unit.
  void DrawProduction(Bitmap& target, const Unit* factory, float gaugeX, float gaugeY, float realTime);
  void DrawMedal(Bitmap& target, const Unit* object, float gaugeX, float gaugeY, int32_t tileWidth);
  void DrawRepairBeams(Bitmap& target, const Unit* repairer, float gameTime);
  // Parts of the view update: a scroll key bound to the action is held; half the world view region's size; the
  // screen-edge scrolling by the frame's step; the test-mode camera; the end of a glide with its pause.
  bool IsScrollKeyHeld(int32_t action) const;
  Vector2D ViewHalfSize() const;
  void ScrollAtScreenEdges(float step);
  void AimTestCamera(float frameTime);
  void EndViewMove();

  GameRoles roles;
  FrontEndClicks& frontEnd;
  WorldView& view;
  World& world;
  const Application& keyTable;
  ControlSettings& controls;
};
