// The in-game interface: input handlers, panels, the command menu, maps and commands.
#pragma once

#include <cstdint>

#include "game/interface/CommandMenu.h"
#include "game/interface/MouseDispatch.h"
#include "game/interface/TextPanel.h"
#include "game/services/FrontEndClicks.h"
#include "game/services/GameRoles.h"

class Bitmap;
class TiXmlElement;
class WorldView;

// The in-game interface: it owns the mouse switchboard, the command menu and the help panel, and answers the
// playing screen's mouse hooks itself; the front end's screens keep their own clicks.
class Interface final : public MouseHost {
 public:
  Interface(FrontEndClicks& frontEnd, const GameRoles& roles, WorldView& view);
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

  // Resizes the picture to that height keeping its proportions; nothing when it already has that height.
  static void ScalePictureToHeight(Bitmap* picture, int32_t height);

  MouseDispatch mouseDispatch;
  CommandMenu commandMenu;
  TextPanel helpPanel;
  uint8_t statisticsShown = 0;  // the end-of-game charts are on screen

 private:
  GameRoles roles;
  WorldView& view;
};
