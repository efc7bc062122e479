// The mouse switchboard: each release reaches the screen layer on top, and the playing screen's presses,
// releases and drags reach the right panel, selection or order seam.
#include "game/interface/MouseDispatch.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "engine/os/Clock.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/FakeRoles.h"

namespace {

// A game whose screens and panels note each call they receive, in order, as "name" or "name x,y".
class RecordingHost : public MouseView,
                      public MousePanels,
                      public MouseWorldActions,
                      public MouseEditing,
                      public FrontEndClicks,
                      public testsupport::FakeRoles {
 public:
  using FakeRoles::PlaySoundEvent;
  GameScreen State() const override { return screen; }
  bool IsControlsPageOpen() const override { return controlsOpen; }
  OptionMenu* GetOptionMenu() override { return menu; }
  MessageDialog* GetMessageDialog() override { return dialog; }
  ButtonPanel* GetButtonPanel() override { return buttons; }
  bool IsMenuArmed() const override { return menuArmed; }
  void ArmMenu() override {
    menuArmed = true;
    Note("arm");
  }
  void ControlsPageClick(Point p) override { Note("controls", p); }
  void CreditsClick(Point p) override { Note("credits", p); }
  void TitleClick(Point p) override { Note("title", p); }
  void UnitIndexClick(Point p) override { Note("unit index", p); }
  float GetTitleDemoTime() const override { return titleDemoTime; }
  // The tests expect "command -1" wherever a click is left to the buttons, so that value stands
  // for whatever button is under the mouse.
  int32_t ExecuteCommand(int32_t id) override {
    Note("command " + std::to_string(id));
    return id;
  }
  int32_t PlaySoundEvent(const char* name) override {
    Note(std::string("sound ") + name);
    return 0;
  }
  void PopupAnswered(int32_t id, int32_t answer) override {
    Note("answer " + std::to_string(id) + "=" + std::to_string(answer));
  }
  void MissileLaunchAnswered(int32_t answer) override { Note("launch answer " + std::to_string(answer)); }
  void ShowInGameMenu() override { Note("in-game menu"); }

  bool IsGuiHidden() const override { return guiHidden; }
  bool AreStatsChartsShown() const override { return charts; }
  bool IsScriptedViewMove() const override { return scriptedView; }
  bool HasPlacementObject() const override { return placement; }
  // Ends at y 400. The minimap and the command menu lie below it, so a test picks its area by the
  // y of the click.
  Rect GetWorldViewRegion() const override { return Rect(0, 0, 640, 400); }
  Vector2D GetViewPosition() const override { return Vector2D(1000.0f, 2000.0f); }
  // The view position plus half a unit, so a test can tell whether the fraction is dropped when
  // the dispatcher stores a whole point.
  Vector2D MouseToWorld(Point p) const override { return Vector2D(p.x + 1000.5f, p.y + 2000.5f); }

  // Leaves no note. A test sees the press through the dispatcher's pressTarget instead.
  bool CommandMenuPress(Point p) override { return commandMenu.Contains(p); }
  // Only clicks are noted. Tests made by mere movement answer the same way but stay out of the
  // record.
  bool CommandMenuHitTest(Point p, bool click, int32_t) override {
    if (click) Note("menu test", p);
    return commandMenu.Contains(p);
  }
  // Takes the left button only. For another button it returns false and leaves the release to the
  // caller.
  bool CommandMenuRelease(int32_t button) override {
    if (button != 1) return false;
    Note("menu click");
    return true;
  }
  bool MinimapPress(Point p, int32_t button) override {
    if (!minimap.Contains(p)) return false;
    Note("minimap press " + std::to_string(button), p);
    return true;
  }
  // Answers 0 for no hit, 1 for a left click and 3 for a right click. With 3 it also leaves the
  // world point in the dispatcher's minimapTarget, which the dispatcher then turns into a click on
  // the world.
  int32_t MinimapClick(Point p, bool click, int32_t button) override {
    if (!click || !minimap.Contains(p)) return 0;
    if (button == 3) {
      dispatch->minimapTarget = Vector2D(1100.0f, 2050.0f);
      return 3;
    }
    return 1;
  }
  // Returns 1, the answer of a panel that was not hit, so the release goes on to the groups and
  // then to the world.
  int32_t InfoPanelClick(Point p) override {
    Note("info", p);
    return 1;
  }
  int32_t GroupPanelClick(Point p) override {
    Note("groups", p);
    return 1;
  }
  void RefreshPanelsSoon() override { Note("refresh"); }
  void CancelPlacement() override { Note("cancel placement"); }
  void ClearSelection() override { Note("clear selection"); }
  // Keeps the dispatcher's mouse as it is during the call, because a minimap click changes it for
  // just that long.
  void WorldViewClick(Point p) override {
    Note("world", p);
    mouseDuringClick = dispatch->mouse;
  }
  void StopViewFollow() override { Note("stop follow"); }
  void MoveView(int32_t dx, int32_t dy) override { Note("move view", Point(dx, dy)); }
  void ZoomView(Point, int32_t notches) override { Note("zoom " + std::to_string(notches)); }

  // Calls are joined with "; " in the order they arrive, so one string comparison checks which
  // calls were made, their order and that there were no others.
  void Note(const std::string& call) { calls += (calls.empty() ? "" : "; ") + call; }
  void Note(const std::string& call, Point p) { Note(call + " " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  // Empties the record as it returns it, so an expectation covers just the calls since the last
  // Take.
  std::string Take() {
    std::string taken = calls;
    calls.clear();
    return taken;
  }

  GameScreen screen = GameScreen::Playing;
  bool controlsOpen = false;
  OptionMenu* menu = nullptr;
  MessageDialog* dialog = nullptr;
  ButtonPanel* buttons = nullptr;
  // Armed from the start, so only the test about arming has to begin with a menu that is not.
  bool menuArmed = true;
  float titleDemoTime = 10.0f;
  bool guiHidden = false;
  bool charts = false;
  bool scriptedView = false;
  bool placement = false;
  Rect commandMenu{500, 400, 640, 480};
  Rect minimap{0, 400, 100, 480};
  // Set by the fixture. The host needs the way back because it writes minimapTarget and reads
  // mouse.
  MouseDispatch* dispatch = nullptr;
  Point mouseDuringClick{0, 0};
  std::string calls;
};

// One host plays all the roles the dispatcher talks to, so a single string shows the order of
// calls across screens, panels and world. The menu is a real one with a real layout, while the
// button panel and the dialog are added only by the tests that need them.
class MouseDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.dispatch = &dispatch;
    // With glyphs 16 pixels high the menu's items lie 16 apart, which gives the click positions
    // used by the tests.
    guitest::MakeBlockFont(font, 8, 16);
    ASSERT_TRUE(screen.Create(640, 480));
    // Two items of the main page; hovering and clicking them goes through the menu's own layout.
    menu.AddPage("main", "");
    OptionItemRecord plain;
    plain.name = "Sound";
    plain.kind = OptionToggle;
    // The menu changes the value through this pointer, so the tests read the effect of a click
    // from toggles.
    plain.value = &toggles[0];
    menu.AddItem(plain);
    // A copy that differs in name, value and target page only, so different behaviour comes from
    // the target page.
    OptionItemRecord toPageOne = plain;
    toPageOne.name = "More";
    toPageOne.value = &toggles[1];
    toPageOne.targetPage = 1;
    menu.AddItem(toPageOne);
    // Adds pages 1 to 8, since the release table selects pages 7 and 8.
    for (int page = 1; page < 9; ++page) menu.AddPage("page", "");
    menu.SetLayout(&screen, &font, &font, 0, 0, false, 0, 0, 0);
    host.menu = &menu;
  }

  // Presses and releases at the same point, so it can never count as a drag.
  void Click(int x, int y, int button) {
    dispatch.OnMouseDown(x, y, button);
    dispatch.OnMouseUp(x, y, button);
  }

  RecordingHost host;
  // Declared after host, which its constructor needs: members are built in the order of their
  // declaration.
  MouseDispatch dispatch{host, host, host.Roles()};
  Font font;
  Bitmap screen;
  OptionMenu menu;
  uint8_t toggles[2] = {0, 0};
};

// Each row sets the screen and what lies over it, then checks where one release ends up. The open
// key page wins over the title and over a game with a menu page, and a menu page wins over the
// game and the chart.
TEST_F(MouseDispatchTest, EachReleaseGoesToTheScreenLayerOnTop) {
  struct Case {
    const char* name;
    GameScreen screen;
    bool controlsOpen;
    int menuPage;
    float titleDemoTime;
    int button;
    int32_t result;
    const char* calls;
  };
  // A demonstration ignores a release at 4.9 seconds and returns 1, and from 5.0 on it takes it.
  // While playing, the release passes the information and group panels, which report no hit,
  // before it reaches the world.
  const Case cases[] = {
      {"key page over the title", GameScreen::Title, true, 0, 0, 1, 0, "controls 20,30"},
      {"key page over a game", GameScreen::Playing, true, 7, 0, 3, 0, "controls 20,30"},
      {"credits", GameScreen::Credits, false, 0, 0, 1, 0, "credits 20,30"},
      {"unit index, left", GameScreen::UnitIndex, false, 0, 0, 1, 0, "unit index 20,30; command -1"},
      {"unit index, right", GameScreen::UnitIndex, false, 0, 0, 3, 0, "command -1"},
      {"demonstration, first seconds", GameScreen::TitleDemo, false, 0, 4.9f, 1, 1, ""},
      {"demonstration, later", GameScreen::TitleDemo, false, 0, 5.0f, 1, 0, "command -1"},
      {"title", GameScreen::Title, false, 0, 0, 1, 0, "title 20,30; command -1"},
      {"menu page over a game", GameScreen::Playing, false, 7, 0, 1, 0, ""},
      {"menu page over the chart", GameScreen::CampaignChart, false, 8, 0, 1, 0, ""},
      {"campaign chart", GameScreen::CampaignChart, false, 0, 0, 1, 0, "command -1"},
      {"briefing", GameScreen::Briefing, false, 0, 0, 1, 0, "command -1"},
      {"debriefing", GameScreen::Debriefing, false, 0, 0, 3, 0, "command -1"},
      {"loading screen", GameScreen::InitGame, false, 0, 0, 1, 0, ""},
      {"playing", GameScreen::Playing, false, 0, 0, 1, 0, "info 20,30; groups 20,30; world 20,30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.screen = c.screen;
    host.controlsOpen = c.controlsOpen;
    host.titleDemoTime = c.titleDemoTime;
    menu.SelectPage(c.menuPage);
    // The release needs a press before it. The Take below drops what the press noted, so the
    // expected text is that of the release alone.
    dispatch.OnMouseDown(20, 30, c.button);
    host.Take();
    EXPECT_EQ(dispatch.OnMouseUp(20, 30, c.button), c.result);
    EXPECT_EQ(host.Take(), c.calls);
    EXPECT_EQ(dispatch.mouse, Point(20, 30));
  }
}

// The first click reaches the title and arms the menu but changes no value, so the click that
// brings up the menu cannot also hit an item under it. The same click repeated then steps the
// value from 0 to 1.
TEST_F(MouseDispatchTest, TheMenuTakesTheMouseOnlyOnceArmed) {
  host.screen = GameScreen::Title;
  host.menuArmed = false;
  // The items lie at 256 (first) and 272 (second); a left click steps a value forward, a right click back.
  Click(400, 260, 1);
  EXPECT_EQ(host.Take(), "title 400,260; command -1; arm");
  EXPECT_EQ(toggles[0], 0);
  Click(400, 260, 1);
  EXPECT_EQ(host.Take(), "title 400,260; command -1; sound MenuSelect");
  EXPECT_EQ(toggles[0], 1);
  Click(400, 276, 1);
  EXPECT_EQ(host.Take(), "title 400,276; command -1; sound MenuChange") << "an item leading to page 1";
  // Hovering selects without changing; a right click steps back.
  dispatch.OnMouseMove(400, 260);
  EXPECT_EQ(menu.GetCurrentItem(), 0);
  EXPECT_EQ(toggles[0], 1);
  Click(400, 276, 3);
  EXPECT_EQ(toggles[1], 0);
  EXPECT_EQ(host.Take(), "title 400,276; command -1; sound MenuChange");
}

// The point (240, 250) lies on the answer 1 and (330, 250) on the answer 2. A missile question
// goes through its own call instead of the general one, which the two expected texts tell apart.
TEST_F(MouseDispatchTest, PopUpsTakeTheClicksThatBeganOnThemAndHandOverTheirAnswers) {
  Bitmap skin;
  ASSERT_TRUE(skin.Create(30, 30));
  skin.Fill(0x203040);
  MessageDialog dialog;
  ASSERT_TRUE(dialog.SetStyle(&font, &skin, &skin, nullptr, nullptr, 80, 360, 8, nullptr, DialogCentred));
  host.dialog = &dialog;

  // On the title the news notice's answer goes to the game; the click goes nowhere else.
  host.screen = GameScreen::Title;
  dialog.Ask(&screen, "News?", kPopupNewsNotice, -1, -1);
  dialog.SkipDelay();
  Click(240, 250, 1);
  EXPECT_EQ(host.Take(), "answer 5=1; sound MenuChange");
  EXPECT_EQ(dialog.GetPendingCount(), 0);

  // While playing, a release over the box whose press began elsewhere goes to the world.
  host.screen = GameScreen::Playing;
  dialog.Ask(&screen, "Launch?", kPopupMissileLaunch, -1, -1);
  dialog.SkipDelay();
  // The press lands beside the box, so the release over it belongs to the world and the question
  // stays open. A drag that happens to end on an answer must not give it.
  dispatch.OnMouseDown(20, 30, 1);
  dispatch.OnMouseUp(240, 250, 1);
  EXPECT_EQ(host.Take(), "info 240,250; groups 240,250; world 240,250");
  EXPECT_EQ(dialog.GetPendingCount(), 1);
  Click(330, 250, 1);
  EXPECT_EQ(host.Take(), "launch answer 2; sound MenuChange") << "the launch answer goes to the selection";
  // The release ends the press, so the next one cannot be taken for the end of a click on the
  // pop-up.
  EXPECT_EQ(dispatch.pressTarget, kPressNothing);
}

// The view moves against the mouse, so a drag of -5 moves it by +5. Up to 4 pixels the release
// still counts as a click, though the view has already followed. The axes are judged singly: 4 and
// -4 together are longer than 5 but remain a click.
TEST_F(MouseDispatchTest, RightClicksCancelOrUnselectButRightDragsPanTheView) {
  struct Case {
    const char* name;
    int dragX;
    int dragY;
    bool placement;
    bool scripted;
    const char* calls;
  };
  // During a scripted move the drag is not measured at all, so even 9 pixels end as a click that
  // clears the selection. While placing, a real drag keeps the placement.
  const Case cases[] = {
      {"click", 0, 0, false, false, "clear selection"},
      {"drag of 4", 4, -4, false, false, "stop follow; move view -4,4; clear selection"},
      {"drag of 5", -5, 0, false, false, "stop follow; move view 5,0"},
      {"click while placing", 0, 0, true, false, "cancel placement; sound MenuChange"},
      {"drag while placing", 0, 9, true, false, "stop follow; move view 0,-9"},
      {"drag during a scripted view move", 0, 9, false, true, "clear selection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.placement = c.placement;
    host.scriptedView = c.scripted;
    dispatch.OnMouseDown(300, 200, 3);
    EXPECT_EQ(dispatch.rightPressTarget, kPressWorldView);
    if (c.dragX != 0 || c.dragY != 0) dispatch.OnMouseMove(300 + c.dragX, 200 + c.dragY);
    dispatch.OnMouseUp(300 + c.dragX, 200 + c.dragY, 3);
    EXPECT_EQ(host.Take(), c.calls);
    // What was dragged must be forgotten at the release. Left over, it would turn the next plain
    // click into a drag.
    EXPECT_EQ(dispatch.dragDistance, Point(0, 0));
    EXPECT_EQ(dispatch.mouseMode, kMouseIdle);
  }
}

TEST_F(MouseDispatchTest, ARightClickOnTheMinimapIsALeftClickOnTheWorldThere) {
  dispatch.OnMouseDown(50, 440, 3);
  EXPECT_EQ(host.Take(), "minimap press 3 50,440");
  EXPECT_EQ(dispatch.rightPressTarget, kPressMinimap);
  dispatch.OnMouseUp(50, 440, 3);
  // The world point (1100, 2050) less the view position (1000, 2000), seen by the world click as the mouse.
  EXPECT_EQ(host.Take(), "world 100,50");
  // The dispatcher puts the converted point into its own mouse for the length of the call, so
  // world code that reads the mouse finds the same place as the argument.
  EXPECT_EQ(host.mouseDuringClick, Point(100, 50));
  // Afterwards the real position is back, and the target is cleared so that a later release cannot
  // use it again.
  EXPECT_EQ(dispatch.mouse, Point(50, 440));
  EXPECT_EQ(dispatch.minimapTarget.x, 0.0f);

  // A left click there moves the view and asks the panels to redraw.
  Click(50, 440, 1);
  EXPECT_EQ(host.Take(), "minimap press 1 50,440; refresh");
}

TEST_F(MouseDispatchTest, PressesChooseWhatTheReleaseMeans) {
  ButtonPanel buttons;
  // The button covers 600 to 640 across and 0 to 40 down, so the clicks at (610, 10) hit it.
  ASSERT_TRUE(buttons.AddButton(35, 600, 0, 0, "X", 0, 40, 40, nullptr));
  host.buttons = &buttons;

  // A panel button runs the command under the mouse.
  Click(610, 10, 1);
  EXPECT_EQ(host.Take(), "command -1");
  EXPECT_EQ(dispatch.pressTarget, kPressNothing);

  // A press on the command menu released elsewhere only tells the information panel.
  dispatch.OnMouseDown(550, 450, 1);
  EXPECT_EQ(dispatch.pressTarget, kPressCommandMenu);
  // The release is outside the menu, so no menu click follows. It does not reach the world either,
  // because the press did not begin there.
  dispatch.OnMouseUp(300, 200, 1);
  EXPECT_EQ(host.Take(), "menu test 300,200; info 300,200");
  // Released on the menu, it is the menu's click.
  Click(550, 450, 1);
  EXPECT_EQ(host.Take(), "menu test 550,450; menu click");

  // With the interface hidden neither the menu nor the minimap takes a press; the world view does.
  host.guiHidden = true;
  // The same point as the button's click above. With the interface hidden the button is passed
  // over and the click reaches the world.
  Click(610, 10, 1);
  dispatch.OnMouseDown(50, 380, 1);
  EXPECT_EQ(dispatch.pressTarget, kPressWorldView);
  // The world point (1050.5, 2380.5) loses its fractions when it is stored.
  EXPECT_EQ(dispatch.dragStartWorld, Point(1050, 2380));
  EXPECT_EQ(host.Take(), "info 610,10; groups 610,10; world 610,10");
  // ...but the charts keep their buttons.
  host.charts = true;
  Click(610, 10, 1);
  EXPECT_EQ(host.Take(), "command -1");
  Click(300, 200, 1);
  EXPECT_EQ(host.Take(), "") << "the charts take every other click";
}

// The interval is measured from one release to the next, in seconds: 250 milliseconds give 0.25. A
// release while placing leaves the old value, though 900 more milliseconds have passed.
TEST_F(MouseDispatchTest, ReleasesMeasureTheTimeBetweenClicksAndResetButtonForgetsThePress) {
  TestClock clock;
  SetTestClock(&clock);
  // Created after the test clock is in place, so it never reads the real time.
  MouseDispatch timed(host, host, host.Roles());
  timed.OnMouseUp(300, 200, 1);
  clock.Advance(250);
  timed.OnMouseUp(300, 200, 1);
  EXPECT_NEAR(timed.clickInterval, 0.25f, 0.001f);
  host.placement = true;
  clock.Advance(900);
  timed.OnMouseUp(300, 200, 1);
  EXPECT_NEAR(timed.clickInterval, 0.25f, 0.001f) << "a placement's clicks are no double click";
  // The clock is a local variable, so it is taken out before the function ends and leaves a
  // dangling pointer behind.
  SetTestClock(nullptr);

  timed.OnMouseDown(300, 200, 1);
  // The array is indexed by the button's number, so entry 1 belongs to the left button.
  EXPECT_EQ(timed.held[1], 1);
  // Forgets the press without a release, so no click is delivered, and the target and the mode go
  // back to idle with it.
  timed.ResetButton(1);
  EXPECT_EQ(timed.held[1], 0);
  EXPECT_EQ(timed.pressTarget, kPressNothing);
  EXPECT_EQ(timed.mouseMode, kMouseIdle);
}

// The notches are passed on with their sign. The two later turns, one on the title and one with
// the key page over the game, are checked together by one empty record.
TEST_F(MouseDispatchTest, TheWheelZoomsOnlyThePlayingView) {
  dispatch.OnMouseWheel(10, 10, -2);
  EXPECT_EQ(host.Take(), "zoom -2");
  host.screen = GameScreen::Title;
  dispatch.OnMouseWheel(10, 10, 1);
  host.screen = GameScreen::Playing;
  host.controlsOpen = true;
  dispatch.OnMouseWheel(10, 10, 1);
  EXPECT_EQ(host.Take(), "");
}

}  // namespace
