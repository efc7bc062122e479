// Shared set-up of the interface tests: an Interface over a small world and view, with a key table the test
// presses keys in and quiet front-end screens.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/gui/ButtonPanel.h"
#include "engine/platform/Application.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "tests/game/interface/QuietScreens.h"
#include "tests/game/view/ViewTestSupport.h"
#include "tests/support/FakeRoles.h"

namespace overlaytest {

// The virtual keys the default bindings give the four scroll actions, and Shift.
inline constexpr uint32_t kKeyLeft = 37;
inline constexpr uint32_t kKeyUp = 38;
inline constexpr uint32_t kKeyRight = 39;
inline constexpr uint32_t kKeyDown = 40;
inline constexpr uint32_t kKeyShift = 16;

// An application whose key table the test fills.
class KeyTable : public Application {
 public:
  void Hold(uint32_t key, bool held = true) { keyStates[key] = held ? 1 : 0; }
};

using interfacetest::QuietScreens;

// A Playing interface over a 16 x 16 tile world shown at 640 x 480 from the camera at (0, 0).
class OverlayInterfaceTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(MakeView());
    controls.SetDefaults();
    fake.shownState = GameScreen::Playing;
    fake.layout.ViewRect = Rect(0, 0, 640, 480);
    fake.layout.ScrollBorder = 10;
    view->viewRect = Rect(0, 0, 640, 480);
    view->screenWidth = 640;
    view->screenHeight = 480;
    ui = std::make_unique<Interface>(screens, fake.Roles(), *view, world, keys, controls);
    // The mouse rests in the middle of the screen, away from every edge.
    ui->mouseDispatch.mouse = Point(320, 240);
  }
  void TearDown() override {
    ui.reset();
    for (Unit* unit : made) delete unit;
    made.clear();
    ViewTest::TearDown();
  }
  // A unit of the test, deleted at the end.
  Unit* Make(float x, float y, uint32_t flags = 0, Player* owner = nullptr) {
    Unit* unit = worldtest::MakeUnit(x, y, flags, 0, owner);
    if (unit) made.push_back(unit);
    return unit;
  }

  testsupport::FakeRoles fake;
  QuietScreens screens;
  KeyTable keys;
  ControlSettings controls;
  std::unique_ptr<Interface> ui;
  std::vector<Unit*> made;
};

}  // namespace overlaytest
