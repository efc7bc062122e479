// FrontEnd: the front end as one object: its widgets, screens, menus and input.
#pragma once

#include <cstdint>

#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "game/frontend/FrontEndInput.h"
#include "game/frontend/FrontEndScreens.h"
#include "game/frontend/GameMenus.h"
#include "game/services/FrontEndClicks.h"
#include "game/services/GameRoles.h"

class ControlSettings;

// Owns the option menu, the button panel and the pop-ups, the menus built on them, the title, credits and loading
// screens, and the keys and clicks of those screens; the game draws its screens and hands it their input. The
// parts reach each other through it: the keys return to the title through its screens, the menus quit through its
// keys.
class FrontEnd final : public FrontEndClicks, public TitleDemonstration {
 public:
  FrontEnd(ControlSettings& controls, FrontEndHost& inputHost, ScreenHost& screenHost, MenuHost& menuHost,
           const GameRoles& roles, const MenuBindings& bindings);
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  bool IsControlsPageOpen() const override;
  // The option menu once the menus are made; before that there are no pages to send input to.
  OptionMenu* GetOptionMenu() override;
  MessageDialog* GetMessageDialog() override { return &dialog; }
  ButtonPanel* GetButtonPanel() override { return &buttons; }
  bool IsMenuArmed() const override { return input.menuArmed != 0; }
  void ArmMenu() override { input.menuArmed = 1; }
  void ControlsPageClick(Point point) override { input.ControlsPageClick(point); }
  void CreditsClick(Point point) override { input.CreditsClick(point); }
  void TitleClick(Point point) override { input.TitleClick(point); }
  float GetTitleDemoTime() const override { return screens.titleClock; }
  void ReturnToTitle() override { screens.ReturnToTitle(); }
  // A negative id takes the button under the mouse; the front end's own commands first, then the interface's.
  int32_t ExecuteCommand(int32_t id) override;
  void PopupAnswered(int32_t dialogId, int32_t answer) override { input.PopupAnswered(dialogId, answer); }
  bool ShowPopup(const char* name) override { return screens.ShowPopup(name, -1, -1); }
  void ShowInGameMenu() override;

  OptionMenu optionMenu;
  ButtonPanel buttons;
  MessageDialog dialog;
  FrontEndInput input;
  GameMenus menus;
  FrontEndScreens screens;

 private:
  ControlSettings& controls;
  FrontEndHost& inputHost;
  ScreenHost& screenHost;
};
