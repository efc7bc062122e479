// The front end's keys and clicks: Escape and the page keys on each menu page, the key page taking the keys,
// the credits, the title demonstration, the title's clicks, the commands that quit or share, and the news link.
#include "game/frontend/FrontEndInput.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "engine/os/KeyCodes.h"
#include "engine/os/Web.h"
#include "game/services/ControlSettings.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/game/KeyTestSupport.h"
#include "tests/support/FakeRoles.h"
#include "tests/support/StandInOpener.h"

namespace {

// A game that notes each call it receives, in order, and changes languages as the shell does: texts, then the
// default bindings, then "controls.xml" over them.
class RecordingFrontEndHost : public FrontEndHost, public TitleDemonstration, public testsupport::FakeRoles {
 public:
  explicit RecordingFrontEndHost(ControlSettings& controls) : controls(controls) {}

  using FakeRoles::PlaySoundEvent;
  GameScreen State() const override { return screen; }
  void ChangeState(GameScreen value) override {
    screen = value;
    Note("screen " + std::to_string(static_cast<int>(value)));
  }
  int32_t PlaySoundEvent(const char* name) override {
    Note(std::string("sound ") + name);
    return 0;
  }
  // Released pictures go to their own list and not into calls, so tests can count them without
  // lengthening the expected call strings.
  int32_t ReleaseBitmap(const String& name) override {
    released.push_back(name.Text());
    return 0;
  }
  int32_t RunInterfaceCommand(int32_t id) override {
    Note("command " + std::to_string(id));
    return id;
  }
  float GetTitleDemoTime() const override { return titleDemoTime; }
  // The corner clicks in the tests are worked out from this height: 466 is 480 - 14 for the
  // credits, and 442 is 480 - 38 for the title's language corner.
  int32_t GetScreenHeight() const override { return 480; }
  void TakeScreenshot() override { Note("screenshot"); }
  void ReturnToTitle() override { Note("title demo"); }
  void SetPaused(bool paused) override { Note(paused ? "pause" : "resume"); }
  void VisitOrderPage(const char* source) override { Note(std::string("order page ") + source); }
  void WaitMilliseconds(int32_t milliseconds) override { Note("wait " + std::to_string(milliseconds)); }
  void EndProgram() override { Note("end"); }
  void ShareStats(bool longForm) override { Note(longForm ? "share long" : "share short"); }
  bool CanOpenOrderPage() const override { return orderPageOpens; }
  void MinimizeWindow() override { Note("minimize"); }
  bool orderPageOpens = false;
  void OpenShareUrl(int32_t network, const char*) override { Note("share page " + std::to_string(network)); }
  void CloseShareMenu() override { Note("close share"); }
  // The language number indexes the list directly, so languages needs an entry for each number a
  // test can reach; SetUp pushes five. Load has to come last, because SetDefaults would otherwise
  // overwrite the player's saved keys.
  void SetLanguage() override {
    controls.SetTexts(languages[settingsRecord.Language]);
    controls.SetDefaults();
    controls.Load();
  }
  // A fixed time keeps the coupon's age exact, so an offer 47 hours old cannot slip to 48 while
  // the test runs.
  int64_t GetTimeNow() const override { return now; }
  void ToggleFullScreen() override { Note("full screen"); }
  void RestartDebriefingClock() override { Note("debriefing clock"); }
  int32_t PlayingKeyDown(int32_t key) override {
    Note("playing key " + std::to_string(key));
    return 0;
  }
  int32_t PlayingKeyUp(int32_t key) override {
    Note("playing key up " + std::to_string(key));
    return 0;
  }

  // Joins the calls with "; " so that one string comparison checks which calls came, their
  // arguments and their order.
  void Note(const std::string& call) { calls += (calls.empty() ? "" : "; ") + call; }
  // Returns the calls noted since the last Take and empties the list. A test that skips a Take
  // sees the older calls in front of the next expected string.
  std::string Take() {
    std::string taken = calls;
    calls.clear();
    return taken;
  }

  // Only a reference: the fixture owns the settings and declares them before the host, so they
  // outlive it.
  ControlSettings& controls;
  GameScreen screen = GameScreen::Title;
  // Starts past the five seconds during which the title demonstration ignores keys; tests of that
  // wait set a smaller value.
  float titleDemoTime = 10.0f;
  // Borrowed pointers to the fixture's text tables, in the order of the language numbers.
  std::vector<const GameTexts*> languages;
  int64_t now = 1'700'000'000;
  std::vector<std::string> released;
  std::string calls;
};

// The front end over 19 menu pages, with English as the first of five languages.
class FrontEndInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controls.FillKeyNames();
    controls.SetDefaults();
    for (int page = 0; page < 19; ++page) {
      menu.AddPage("page", "");
      // The items are added straight after the first page and before the second exists, so page 0
      // is the one that gets them and the other 18 stay empty.
      if (page == 0) AddMainItems();
    }
    // An unarmed menu uses up its first key just to arm itself, so the tests start armed; the page
    // key test sets this back to 0.
    input.menuArmed = 1;
    // The German table stands at index 1 to match "Deutsch" in the list below; the other four
    // languages share the English one.
    for (int i = 0; i < 5; ++i) host.languages.push_back(i == 1 ? static_cast<const GameTexts*>(&german) : &english);
    host.FillLanguages({"English", "Deutsch", "Francais", "Espanol", "Italiano"});
  }

  // Both items point at fixture fields, so a test sees what a key did by reading soundOn or
  // volumeLevel.
  void AddMainItems() {
    OptionItemRecord sound;
    sound.name = "Sound";
    sound.kind = OptionToggle;
    sound.value = &soundOn;
    menu.AddItem(sound);
    OptionItemRecord volume;
    volume.name = "Volume";
    volume.kind = OptionIntRange;
    volume.value = &volumeLevel;
    volume.min = 0;
    volume.max = 10;
    volume.step = 1;
    volume.format = "%d";
    menu.AddItem(volume);
  }

  // Declared first on purpose: the private folder is in place before the settings are built and is
  // taken away only after they are gone, so a Save in a test cannot touch the user's real
  // "controls.xml".
  keytest::PrivateUserFolder folder;
  keytest::TableTexts english;
  // Has a text for number 626 alone; other numbers fall back to the English passed in.
  keytest::TableTexts german = [] {
    keytest::TableTexts texts;
    texts.texts[626] = "Taktische Karte";
    return texts;
  }();
  ControlSettings controls;
  OptionMenu menu;
  uint8_t soundOn = 0;
  int volumeLevel = 5;
  RecordingFrontEndHost host{controls};
  FrontEndInput input{controls, host, host.Roles(), menu, host};
};

TEST_F(FrontEndInputTest, EscapeLeadsBackFromEveryMenuPage) {
  struct Case {
    int page;
    GameScreen screen;
    int toPage;
    const char* calls;
  };
  // Each row gives the page and screen before Escape, then the page and calls expected after it.
  // Page 13 appears twice because its way back depends on the screen: page 0 from the title, page
  // 7 from a game. Pages 3 and 18 stay where they are, and page 7 resumes the game as it closes.
  const Case cases[] = {
      {0, GameScreen::Title, 0, "title demo; sound MenuChange"},
      {1, GameScreen::Title, 7, ""},
      {2, GameScreen::Playing, 0, ""},
      {3, GameScreen::Playing, 3, ""},
      {4, GameScreen::Title, 2, ""},
      {5, GameScreen::Title, 2, ""},
      {6, GameScreen::Title, 2, ""},
      {7, GameScreen::Playing, 0, "resume"},
      {8, GameScreen::Playing, 7, ""},
      {9, GameScreen::Playing, 7, ""},
      {10, GameScreen::Title, 0, ""},
      {11, GameScreen::Title, 10, ""},
      {12, GameScreen::Title, 2, ""},
      {13, GameScreen::Title, 0, ""},
      {13, GameScreen::Playing, 7, ""},
      {14, GameScreen::Playing, 7, ""},
      {15, GameScreen::Playing, 7, ""},
      {16, GameScreen::Title, 2, ""},
      {17, GameScreen::Playing, 0, ""},
      {18, GameScreen::Playing, 18, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " screen " << static_cast<int>(c.screen));
    host.screen = c.screen;
    menu.SelectPage(c.page);
    EXPECT_EQ(input.OnKeyDown(VK_ESCAPE), 0);
    EXPECT_EQ(menu.GetCurrentPage(), c.toPage);
    EXPECT_EQ(host.Take(), c.calls);
  }
  // Clear Selection goes back as well; keys follow the bindings, not the key codes.
  menu.SelectPage(4);
  input.OnKeyDown('C');
  EXPECT_EQ(menu.GetCurrentPage(), 2);
  // With Exit moved to Q, Escape must leave page 2 alone and Q must do what Escape did, going from
  // page 2 to page 0.
  controls.GetBoundKey(kActionExit) = 'Q';
  input.OnKeyDown(VK_ESCAPE);
  EXPECT_EQ(menu.GetCurrentPage(), 2);
  input.OnKeyDown('Q');
  EXPECT_EQ(menu.GetCurrentPage(), 0);
}

TEST_F(FrontEndInputTest, PageKeysMoveAndChangeItemsOnceTheMenuIsArmed) {
  input.menuArmed = 0;
  input.OnKeyDown(VK_DOWN);
  EXPECT_EQ(input.menuArmed, 1);
  EXPECT_EQ(menu.GetCurrentItem(), -1) << "the arming key does nothing else";

  input.OnKeyDown(VK_DOWN);
  EXPECT_EQ(menu.GetCurrentItem(), 0);
  input.OnKeyDown(' ');
  EXPECT_EQ(soundOn, 1);
  EXPECT_EQ(host.Take(), "sound MenuChange") << "a toggle";
  input.OnKeyDown(VK_DOWN);
  // The volume starts at 5: Left makes it 4, Return steps it up to 5 like Right does, and Right
  // makes it 6. Together with the Down before them, that would be four keys, but only the three
  // changes are heard as MenuSelect.
  input.OnKeyDown(VK_LEFT);
  EXPECT_EQ(volumeLevel, 4);
  input.OnKeyDown(VK_RETURN);
  input.OnKeyDown(VK_RIGHT);
  EXPECT_EQ(volumeLevel, 6);
  EXPECT_EQ(host.Take(), "sound MenuSelect; sound MenuSelect; sound MenuSelect");
  input.OnKeyDown(VK_UP);
  input.OnKeyDown(VK_UP);
  EXPECT_EQ(menu.GetCurrentItem(), 1) << "Up wraps from the first item to the last";
  // A key with no use on the page must stay silent.
  input.OnKeyDown('Z');
  EXPECT_EQ(host.Take(), "");
}

TEST_F(FrontEndInputTest, KeysGoToTheKeyPageWhileItIsOpenAndTheScreenshotKeyWorksEverywhere) {
  controls.open = true;
  controls.cursorRow = kActionHelp;
  input.OnKeyDown(VK_RETURN);
  input.OnKeyDown(' ');
  EXPECT_EQ(controls.awaitingRow, kActionHelp);
  input.OnKeyDown(VK_F9);
  EXPECT_EQ(controls.GetBoundKey(kActionHelp), VK_F9) << "while a key is awaited even the screenshot key is taken";
  // The new key is written to disk as soon as it is bound, without a separate save.
  EXPECT_TRUE(std::filesystem::exists(folder.GameFolder() / "controls.xml"));
  input.OnKeyDown(VK_ESCAPE);
  EXPECT_FALSE(controls.open);
  EXPECT_EQ(menu.GetCurrentPage(), 0) << "Escape closed the key page, not the menu";
  // Full screen answers to the release of F11, not the press. The string checked next covers the
  // whole test so far, so it also shows that F9 took no screenshot while it was being bound.
  input.OnKeyUp(VK_F11);
  EXPECT_EQ(host.Take(), "full screen");

  const GameScreen screens[] = {GameScreen::Title, GameScreen::Credits, GameScreen::Playing, GameScreen::Briefing};
  for (GameScreen screen : screens) {
    host.screen = screen;
    input.OnKeyDown(VK_F9);
    EXPECT_EQ(host.Take(), "screenshot");
  }
  host.screen = GameScreen::Playing;
  // In a game, keys that the front end does not use are passed on with their code; 'T' is 84.
  input.OnKeyDown('T');
  input.OnKeyUp('T');
  EXPECT_EQ(host.Take(), "playing key 84; playing key up 84");
}

TEST_F(FrontEndInputTest, CreditsKeySequenceShowsThePictureAndOtherKeysOrClicksLeave) {
  struct Case {
    const char* name;
    std::vector<int32_t> keys;
    bool picture;
    bool left;
  };
  // The picture needs three Ups and then three Downs. A correct beginning keeps the credits open
  // and waits, while the first key that does not fit leaves for the title, even a fourth Up.
  const Case cases[] = {
      {"the sequence", {VK_UP, VK_UP, VK_UP, VK_DOWN, VK_DOWN, VK_DOWN}, true, false},
      {"half of it", {VK_UP, VK_UP, VK_UP}, false, false},
      {"up, down", {VK_UP, VK_DOWN}, false, true},
      {"another key", {'A'}, false, true},
      // The sequence uses the keys themselves: rebinding Up does not change it.
      {"a fourth up", {VK_UP, VK_UP, VK_UP, VK_UP}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.screen = GameScreen::Credits;
    // The same input object serves all the cases, so the progress of the last one has to be wiped
    // first.
    input.creditsPicture = 0;
    input.creditsSequence = 0;
    host.released.clear();
    menu.SelectPage(0);
    for (int32_t key : c.keys) input.OnKeyDown(key);
    EXPECT_EQ(input.creditsPicture, c.picture ? 1 : 0);
    EXPECT_EQ(host.screen, c.left ? GameScreen::Title : GameScreen::Credits);
    EXPECT_TRUE(host.released.empty()) << "the state switch drops the title pictures, not the input";
    EXPECT_EQ(host.Take(), c.picture ? "sound GameWon" : c.left ? "screen 1" : "");
  }

  // The corners keep the credits shown; any other click leaves.
  host.screen = GameScreen::Credits;
  host.released.clear();
  // The top-left corner switches GodMode, on with this click and off again with the one at (0, 0).
  // It ends at 14: the click at x = 15 already counts as outside and leaves the credits.
  input.CreditsClick(Point(14, 14));
  EXPECT_EQ(host.settingsRecord.GodMode, 1);
  input.CreditsClick(Point(3, 466));
  EXPECT_EQ(input.creditsReadout, 1);
  input.CreditsClick(Point(0, 0));
  EXPECT_EQ(host.settingsRecord.GodMode, 0);
  EXPECT_EQ(host.screen, GameScreen::Credits);
  input.CreditsClick(Point(15, 0));
  EXPECT_EQ(host.screen, GameScreen::Title);
  // What the state switch drops on the way in and out of the credits.
  input.ReleaseTitlePictures();
  ASSERT_EQ(host.released.size(), 18u);
  EXPECT_EQ(host.released[0], "lowres\\title.jpg");
  EXPECT_EQ(host.released[3], "lowres\\title mask.bmp");
  EXPECT_EQ(host.released[4], "lowres\\climates\\Grassland.jpg");
  EXPECT_EQ(host.released[17], "hires\\loading.jpg");
}

TEST_F(FrontEndInputTest, TheTitleDemonstrationIgnoresKeysAtFirstThenLeavesOrQuitsThroughTheOrderPage) {
  host.screen = GameScreen::TitleDemo;
  // The wait ends at exactly five seconds: at 4.99 the key is ignored and OnKeyDown returns 1, at
  // 5.0 it is handled and returns 0.
  host.titleDemoTime = 4.99f;
  EXPECT_EQ(input.OnKeyDown(VK_ESCAPE), 1);
  EXPECT_EQ(host.Take(), "");
  host.titleDemoTime = 5.0f;
  EXPECT_EQ(input.OnKeyDown(VK_ESCAPE), 0);
  EXPECT_EQ(host.Take(), "end; sound MenuChange");
  // Capturing starts here so that the log holds just the line written by the X key.
  keytest::LogCapture log;
  input.OnKeyDown('X');
  EXPECT_EQ(host.Take(), "order page closingad; wait 200; end; sound MenuChange");
  EXPECT_EQ(log.Text(), "Visiting webpage at end.\n");

  // Leaving the title screen itself starts the demonstration, unless the player asked for the order page.
  host.screen = GameScreen::Title;
  EXPECT_EQ(input.ExecuteCommand(116), 116);
  EXPECT_EQ(host.Take(), "title demo; sound MenuChange");
  // The flag sends the next exit through the order page once; it must be back at 0 afterwards, or
  // later exits would open the page again.
  input.orderPageAtQuit = 1;
  input.ExecuteCommand(116);
  EXPECT_EQ(host.Take(), "order page closingad; wait 200; end; sound MenuChange");
  EXPECT_EQ(input.orderPageAtQuit, 0);

  // ExecuteCommand returns the id of a command it carried out and 0 for one it did not, as 117
  // shows below. Command 119 shares the long text on network 0, command 120 the short one on
  // network 1.
  EXPECT_EQ(input.ExecuteCommand(119), 119);
  EXPECT_EQ(host.Take(), "share long; share page 0; close share; sound MenuChange");
  EXPECT_EQ(input.ExecuteCommand(120), 120);
  EXPECT_EQ(host.Take(), "share short; share page 1; close share; sound MenuChange");
  // The order button minimises the window only for a page that opens; without one it does nothing.
  EXPECT_EQ(input.ExecuteCommand(117), 0);
  EXPECT_EQ(host.Take(), "");
  host.orderPageOpens = true;
  EXPECT_EQ(input.ExecuteCommand(117), 117);
  EXPECT_EQ(host.Take(), "minimize; order page ingame; sound MenuChange");
}

TEST_F(FrontEndInputTest, TitleClicksCycleLanguagesKeepingBindingsAndTakeTheCouponWhileValid) {
  controls.GetBoundKey(kActionTacticalMap) = 'Q';
  // Changing the language sets the default keys and then loads the file, so Q survives the clicks
  // only because it is saved here.
  ASSERT_EQ(controls.Save(), 0);
  // Five clicks in the bottom-left corner go through every language back to the first.
  const int expected[] = {1, 2, 3, 4, 0};
  for (int language : expected) {
    // This is the last point still inside the corner; one pixel further right, 84, or higher, 441,
    // must do nothing, as the two clicks after the loop check.
    input.TitleClick(Point(83, 442));
    EXPECT_EQ(host.settingsRecord.Language, language);
    EXPECT_EQ(controls.GetBoundKey(kActionTacticalMap), 'Q') << "the binding is kept by index";
    EXPECT_EQ(controls.GetBoundKey(kActionLeft), VK_LEFT);
  }
  input.TitleClick(Point(84, 470));
  input.TitleClick(Point(10, 441));
  EXPECT_EQ(host.settingsRecord.Language, 0);
  // A sixth click inside the corner moves on to language 1, where the action's name must come from
  // German text 626.
  input.TitleClick(Point(83, 442));
  const String* name = controls.map.GetActionName(kActionTacticalMap);
  EXPECT_STREQ(name->Text(), "Taktische Karte");

  struct Case {
    const char* name;
    const char* code;
    int64_t hoursAgo;
    Point point;
    const char* calls;
  };
  // The offer lasts 48 hours with the end left out: 47 hours is valid, 48 is expired. The
  // rectangle also leaves out its right edge, so x = 400 misses an offer that spans 250 to 400.
  const Case cases[] = {
      {"valid offer", "SAVE20", 47, Point(300, 300), "order page closingad; wait 200; end"},
      {"expired offer", "SAVE20", 48, Point(300, 300), ""},
      {"no code", "", 1, Point(300, 300), ""},
      {"beside the offer", "SAVE20", 1, Point(400, 300), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.settingsRecord.BaseConfig = c.code;
    host.settingsRecord.SpecialConfig = 48;
    host.settingsRecord.StartTime = static_cast<int32_t>(host.now - c.hoursAgo * 3600);
    input.couponRect = Rect(250, 280, 400, 320);
    input.TitleClick(c.point);
    EXPECT_EQ(host.Take(), c.calls);
    EXPECT_EQ(input.orderPageAtQuit, 0);
  }
}

TEST_F(FrontEndInputTest, QuitLeadsToTheDemonstrationAndOnlyLeavingThatEndsTheProgram) {
  // The main menu's Quit, from the title and from a game: the demonstration screen, not the exit.
  for (GameScreen screen : {GameScreen::Title, GameScreen::Playing, GameScreen::Credits}) {
    host.screen = screen;
    // From an ordinary screen Quit only starts the demonstration; "end" appears once the screen is
    // already TitleDemo or an order page was asked for.
    input.Quit();
    EXPECT_EQ(host.Take(), "title demo") << static_cast<int>(screen);
  }
  // There Escape ends the program through the normal exit, and so does a second Quit.
  host.screen = GameScreen::TitleDemo;
  host.titleDemoTime = 6.0f;
  input.OnKeyDown(VK_ESCAPE);
  EXPECT_EQ(host.Take(), "end; sound MenuChange");
  input.Quit();
  EXPECT_EQ(host.Take(), "end");
  // An accepted offer still leaves through the order page from anywhere.
  host.screen = GameScreen::Title;
  input.orderPageAtQuit = 1;
  input.Quit();
  EXPECT_EQ(host.Take(), "order page closingad; wait 200; end");
}

// A stand-in xdg-open, first on PATH, that records the addresses it was given.
class NewsLinkTest : public FrontEndInputTest {
 protected:
  void SetUp() override {
    FrontEndInputTest::SetUp();
    SetWebHost("https://www.velmarn.example");
  }
  // The web host is global, so it is cleared here to keep later tests from inheriting it.
  void TearDown() override { SetWebHost(""); }

  // Declared before the opener, which is built from this folder's path.
  filetest::ScratchFolder scratch;
  testsupport::StandInOpener opener{scratch.Path()};
};

TEST_F(NewsLinkTest, TheNoticeOpensOnlyLinksOnTheAllowedHost) {
  struct Case {
    const char* link;
    bool opened;
  };
  // The rows differ from an accepted link in one way each: another host, http in place of https,
  // characters that do not belong in an address, a file address and no address at all.
  const Case cases[] = {
      {"https://elsewhere.example/news", false},
      {"http://www.velmarn.example/news", false},
      {"https://www.velmarn.example/news;rm -rf ~", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    input.newsLink = c.link;
    EXPECT_EQ(input.OpenNewsNoticeLink(), c.opened);
  }

  // Answered through the pop-up on the title screen, as the player does it.
  Font font;
  guitest::MakeBlockFont(font, 8, 16);
  Bitmap skin;
  Bitmap screen;
  ASSERT_TRUE(skin.Create(30, 30));
  ASSERT_TRUE(screen.Create(640, 480));
  // Declared after the font, the pictures and the screen it was given pointers to, so it is
  // destroyed before them.
  MessageDialog dialog;
  ASSERT_TRUE(dialog.SetStyle(&font, &skin, &skin, nullptr, nullptr, 80, 360, 8, nullptr, DialogCentred));
  dialog.Ask(&screen, "News!", kPopupNewsNotice, -1, -1);
  // Skips the pop-up's opening delay so that the click right after it counts as an answer.
  dialog.SkipDelay();
  ASSERT_TRUE(dialog.OnClick(Point(240, 250)));
  input.newsLink = "https://www.velmarn.example/news/42";
  input.PopupAnswered(kPopupNewsNotice, dialog.TakeAnswer(kPopupNewsNotice));
  // The opener runs as a separate process, so its record has to be waited for. A refused link that
  // had got through earlier would stand in this list as well.
  EXPECT_EQ(opener.WaitForLines(1), std::vector<std::string>{"https://www.velmarn.example/news/42"})
      << "only the allowed link reached the opener";

  // No answers but yes open anything.
  input.PopupAnswered(kPopupNewsNotice, 2);
  input.PopupAnswered(kPopupQuit, 2);
  EXPECT_EQ(host.Take(), "");
  input.PopupAnswered(kPopupQuit, 1);
  EXPECT_EQ(host.Take(), "order page closingad; wait 200; end");
}

}  // namespace
