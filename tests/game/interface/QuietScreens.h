// Front-end screens that take nothing, for the tests and benchmarks that drive an Interface; the option menu and
// button panel are whatever the caller sets.
#pragma once

#include "game/services/FrontEndClicks.h"

namespace interfacetest {

class QuietScreens : public FrontEndClicks {
 public:
  bool IsControlsPageOpen() const override { return false; }
  OptionMenu* GetOptionMenu() override { return menu; }
  MessageDialog* GetMessageDialog() override { return nullptr; }
  ButtonPanel* GetButtonPanel() override { return buttons; }
  bool IsMenuArmed() const override { return true; }
  void ArmMenu() override {}
  void ControlsPageClick(Point) override {}
  void CreditsClick(Point) override {}
  void TitleClick(Point) override {}
  float GetTitleDemoTime() const override { return 0.0f; }
  int32_t ExecuteCommand(int32_t) override { return 0; }
  void PopupAnswered(int32_t, int32_t) override {}

  OptionMenu* menu = nullptr;
  ButtonPanel* buttons = nullptr;
};

}  // namespace interfacetest
