// Front-end screens that take nothing, for the tests and benchmarks that drive an Interface; the option menu,
// pop-ups and button panel are whatever the caller sets, and the in-game menu only counts its openings.
#pragma once

#include <string>
#include <vector>

#include "game/services/FrontEndClicks.h"

namespace interfacetest {

class QuietScreens : public FrontEndClicks {
 public:
  bool IsControlsPageOpen() const override { return false; }
  OptionMenu* GetOptionMenu() override { return menu; }
  MessageDialog* GetMessageDialog() override { return dialog; }
  ButtonPanel* GetButtonPanel() override { return buttons; }
  bool IsMenuArmed() const override { return true; }
  void ArmMenu() override {}
  void ControlsPageClick(Point) override {}
  void CreditsClick(Point) override {}
  void TitleClick(Point) override {}
  float GetTitleDemoTime() const override { return 0.0f; }
  int32_t ExecuteCommand(int32_t) override { return 0; }
  void PopupAnswered(int32_t, int32_t) override {}
  bool ShowPopup(const char* name) override {
    popups.push_back(name);
    return popupQueued;
  }
  void ShowInGameMenu() override { ++inGameMenuShown; }

  OptionMenu* menu = nullptr;
  MessageDialog* dialog = nullptr;
  int32_t inGameMenuShown = 0;
  ButtonPanel* buttons = nullptr;
  std::vector<std::string> popups;  // the pop-ups shown, by name
  bool popupQueued = true;          // what ShowPopup answers: the pop-up was queued
};

}  // namespace interfacetest
