// Shared set-up of the selection and order tests: the placement tests' small schema and 40 x 40 map with two
// players, the view over it, and the interface with a key table, a message list and recorded sounds; clicks go
// through the mouse switchboard as the window would send them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gui/MessageList.h"
#include "engine/os/Clock.h"
#include "engine/os/WindowMessages.h"
#include "engine/platform/Application.h"
#include "game/interface/Interface.h"
#include "game/services/GameSettings.h"
#include "game/services/ControlSettings.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "tests/game/interface/QuietScreens.h"
#include "tests/game/world/PlacementTestSupport.h"
#include "tests/support/FakeRoles.h"

namespace clicktest {

// The front end's screens, taking nothing.
using QuietFrontEnd = interfacetest::QuietScreens;

// Roles of a playing game whose sound events are noted by name.
class PlayingRoles : public testsupport::FakeRoles {
 public:
  using FakeRoles::PlaySoundEvent;
  PlayingRoles() { shownState = GameScreen::Playing; }
  int32_t PlaySoundEvent(const char* name) override {
    sounds.push_back(name);
    return 0;
  }
  // Every picture asked for is noted by name; the ones named in `available` are handed out.
  int32_t GetBitmap(const String& name, Bitmap** picture) override {
    pictureRequests.push_back(name.Text() ? name.Text() : "");
    for (const auto& [known, bitmap] : available)
      if (known == pictureRequests.back()) {
        *picture = bitmap;
        return 1;
      }
    *picture = nullptr;
    return E_FAIL;
  }
  std::vector<std::string> sounds;
  std::vector<std::string> pictureRequests;
  std::vector<std::pair<std::string, Bitmap*>> available;
};

class ClickTest : public placementtest::PlacementTest {
 public:
  // The cases of a table reach the fixture through a reference to it.
  using PlacementTest::AddTank;
  using PlacementTest::AddUnit;
  using PlacementTest::computer;
  using PlacementTest::human;
  using PlacementTest::kMapTiles;
  using PlacementTest::Place;
  using PlacementTest::SetTerrain;
  using PlacementTest::world;

  void SetUp() override {
    placementtest::PlacementTest::SetUp();
    clock.readStepMilliseconds = 0;
    clock.Advance(10000);
    SetTestClock(&clock);
    controls.SetDefaults();
    roles.layout.ViewRect = Rect(0, 0, 640, 480);
    view.screenWidth = 640;
    view.screenHeight = 480;
    // Every tile seen by the human player.
    seen.SetSize(kMapTiles * kMapTiles, false);
    for (uint16_t& word : seen) word = 1;
    human->VisibilityBit = 1;
    human->VisionMask = 1;
    computer->VisibilityBit = 2;
    computer->VisionMask = 2;
    gameInterface = std::make_unique<Interface>(frontEnd, roles.Roles(), view, world, application, controls, &messages);
  }
  void TearDown() override {
    gameInterface.reset();
    SetTestClock(nullptr);
    placementtest::PlacementTest::TearDown();
  }

  // A left press and release at the screen points, the clock moved on by the milliseconds before the press.
  void Drag(Point from, Point to, uint32_t waitMilliseconds = 1000) {
    clock.Advance(waitMilliseconds);
    gameInterface->mouseDispatch.OnMouseDown(from.x, from.y, 1);
    gameInterface->mouseDispatch.OnMouseMove(to.x, to.y);
    gameInterface->mouseDispatch.OnMouseUp(to.x, to.y, 1);
  }
  void Click(Point at, uint32_t waitMilliseconds = 1000) { Drag(at, at, waitMilliseconds); }
  void Click(const Unit* unit, uint32_t waitMilliseconds = 1000) {
    Click(Point(int32_t(unit->Pos.x), int32_t(unit->Pos.y)), waitMilliseconds);
  }
  // The key as the window sends it, into the application's key table.
  void Key(int32_t key, bool down) { application.WindowProc(nullptr, down ? WM_KEYDOWN : WM_KEYUP, key, 0); }

  Array<Unit*>& Selection() { return human->Selection.Members; }
  std::vector<Unit*> Selected() { return std::vector<Unit*>(Selection().begin(), Selection().end()); }
  std::string LastMessage() const {
    return messages.Count() > 0 ? std::string(messages.Get(messages.Count() - 1)->text.Text()) : std::string();
  }

  TestClock clock;
  FrameContext context;
  TiXmlDocument emptySchema;
  GameSettings viewSettings;
  WorldView view{world, context, viewSettings, emptySchema};
  // The tiles' sight words, which the view reads from the world.
  Array<uint16_t>& seen = world.pathGrid.VisibilityArray;
  PlayingRoles roles;
  QuietFrontEnd frontEnd;
  Application application;
  ControlSettings controls;
  MessageList messages;
  std::unique_ptr<Interface> gameInterface;
};

}  // namespace clicktest
