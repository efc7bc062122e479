// FrontEndClicks: the front end's screens as the mouse switchboard and the in-game keys reach them.
#pragma once

#include <cstdint>

#include "engine/core/Point.h"

class ButtonPanel;
class MessageDialog;
class OptionMenu;

// The widgets the front end's screens share and what each screen does with a release; the front end answers it.
class FrontEndClicks {
 public:
  // The widgets every screen shares (null when not made yet).
  virtual bool IsControlsPageOpen() const = 0;
  virtual OptionMenu* GetOptionMenu() = 0;
  virtual MessageDialog* GetMessageDialog() = 0;
  virtual ButtonPanel* GetButtonPanel() = 0;
  // Whether the option menu takes the mouse; the first release that finds it unarmed only arms it.
  virtual bool IsMenuArmed() const = 0;
  virtual void ArmMenu() = 0;
  // What the front-end screens do with a release.
  virtual void ControlsPageClick(Point point) = 0;
  virtual void CreditsClick(Point point) = 0;
  virtual void TitleClick(Point point) = 0;
  // Seconds the title demonstration has run.
  virtual float GetTitleDemoTime() const = 0;
  // Carries out a button command, the front end's own first, then the interface's; -1 means the button under the
  // mouse.
  virtual int32_t ExecuteCommand(int32_t id) = 0;
  // A pop-up's recorded answer (1 yes, 2 no), taken once.
  virtual void PopupAnswered(int32_t dialogId, int32_t answer) = 0;
  // Shows the named pop-up (a confirmation or a help topic) over the playing screen.
  virtual void ShowPopup(const char* /*name*/) {}
  // Opens the in-game menu over the playing screen, its "Music Track" item fitted to the playlist.
  virtual void ShowInGameMenu() = 0;

 protected:
  ~FrontEndClicks() = default;
};
