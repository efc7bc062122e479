// The front end's screens: the title's layers and buttons, the item descriptions and the coupon texts, the news
// notice from a local server, the pop-ups, the demonstration games, the way back to the title, the loading bar
// and the credits.
#include "game/frontend/FrontEndScreens.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/files/LoadFile.h"
#include "engine/graphics/Bitmap.h"
#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "engine/os/Clock.h"
#include "engine/os/SoundLibrary.h"
#include "engine/os/Web.h"
#include "engine/platform/SystemHelpers.h"
#include "engine/sound/SoundManager.h"
#include "engine/text/Font.h"
#include "game/frontend/NewsNotice.h"
#include "game/services/UtcDate.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/FakeRoles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/StandInOpener.h"

namespace {

// The descriptions contain %s, %n and %d%% on purpose: they must reach the screen unchanged, which
// shows that text from the data is not used as a format.
constexpr const char* kHelpSchema =
    "<help><help Name=\"System Online\" Desc=\"Welcome, %s Commander %n.\"/>"
    "<help Name=\"Power Low\" Desc=\"Build more turbines.\"/></help>"
    "<terrain><terrainlayout Name=\"Islands\" Desc=\"Scattered islands %d%%.\"/></terrain>"
    "<mutators><mutator Name=\"Land War\" Desc=\"No aircraft.\"/></mutators>";

// A game around the screens: pictures from a table, fonts made in the test, and every call noted.
class RecordingScreenHost : public ScreenHost, public testsupport::FakeRoles {
 public:
  using FakeRoles::PlaySoundEvent;
  Bitmap& GetBackBuffer() override { return backBuffer; }
  FrameInfo GetFrame() const override { return frame; }
  // The menu font has its own field so that a test can take it away by setting a null pointer;
  // other names come from the table, and a missing one gives null.
  Font* FindFont(const char* name) override {
    if (std::string(name) == "Menu") return menuFont;
    const auto found = fonts.find(name);
    return found != fonts.end() ? found->second : nullptr;
  }
  // Notes each name asked for, found or not. A known picture answers S_FALSE, which is a success
  // code though not S_OK, and remains owned by the table; an unknown one gives a null picture and
  // E_FAIL.
  int32_t GetBitmap(const String& name, Bitmap** picture) override {
    asked.insert(name.Text());
    const auto found = pictures.find(name.Text());
    *picture = nullptr;
    if (found == pictures.end()) return E_FAIL;
    *picture = found->second.get();
    return S_FALSE;
  }
  int32_t ReleaseBitmap(const String& name) override {
    released.push_back(name.Text());
    return S_FALSE;
  }
  const char* GetText(int32_t number, const char* englishDefault) const override {
    // Remembers which numbers were asked for, so the credits test can tell which lines were drawn
    // without reading pixels. The set is mutable because this method is const.
    textsAsked.insert(number);
    const auto found = texts.find(number);
    return found != texts.end() ? found->second.c_str() : englishDefault;
  }
  GameScreen State() const override { return screen; }
  void ChangeState(GameScreen value) override {
    screen = value;
    Note("screen " + std::to_string(static_cast<int>(value)));
  }
  SoundManager& GetSounds() override { return sounds; }
  const char* GetPackageName() override { return nullptr; }
  int32_t PlaySoundEvent(int32_t event, const Vector2D*) override {
    Note("sound " + std::to_string(event));
    return 0;
  }
  void SetPaused(bool value) override {
    paused = value;
    Note(value ? "pause" : "resume");
  }
  bool IsPaused() const override { return paused; }
  // Changes the flag without noting a call, unlike SetPaused, so it leaves no trace in the
  // expected strings.
  void ClearPausedFlag() override { paused = false; }
  void Present() override { Note("present"); }
  int64_t GetTimeNow() const override { return now; }
  // The language list of so many languages, "Language 0" on.
  void ListLanguages(int32_t count) {
    Array<String> names;
    for (int32_t i = 0; i < count; ++i) names.Add(String(("Language " + std::to_string(i)).c_str()));
    languageList.Fill(names, "en");
  }
  void ReloadDefinitions() override { Note("reload definitions"); }
  void ResetWorld() override { Note("reset world"); }
  void ClearMessages() override { Note("clear messages"); }
  void MuteWorldVoices() override { Note("mute voices"); }
  int32_t LoadSavedGame(const char* name, const uint8_t* bytes, int32_t size) override {
    // The note includes the file's bytes, which proves that the right file was read and not just
    // named. The content "damaged" plays the part of a game that fails to load.
    Note(std::string("load ") + name + " " + std::string(reinterpret_cast<const char*>(bytes), size));
    return std::string(reinterpret_cast<const char*>(bytes), size) == "damaged" ? -1 : 0;
  }
  void ShowDemonstrationWorld() override { Note("demonstration world"); }
  // Adds up the movements, so a test can check the whole distance of a pan after many frames.
  void MoveCamera(float dx) override { cameraMoved += dx; }

  void Note(const std::string& call) { calls += (calls.empty() ? "" : "; ") + call; }
  std::string Take() {
    std::string taken = calls;
    calls.clear();
    return taken;
  }
  // A picture of one colour under the name.
  Bitmap* AddPicture(const std::string& name, int32_t width, int32_t height, uint32_t colour) {
    auto picture = std::make_unique<Bitmap>();
    EXPECT_TRUE(picture->Create(width, height));
    picture->Fill(colour);
    // The plain pointer is taken before the move, which empties picture. It stays valid until
    // another picture is added under the same name.
    Bitmap* made = picture.get();
    pictures[name] = std::move(picture);
    return made;
  }

  Bitmap backBuffer;
  FrameInfo frame;
  std::map<std::string, Font*> fonts;
  Font* menuFont = nullptr;
  std::map<std::string, std::unique_ptr<Bitmap>> pictures;
  std::set<std::string> asked;
  std::vector<std::string> released;
  std::map<int32_t, std::string> texts;
  mutable std::set<int32_t> textsAsked;
  // A shorter name for the document in FakeRoles; filling it here changes what the screens read.
  TiXmlDocument& schema = schemaDocument;
  GameScreen screen = GameScreen::Title;
  SoundManager sounds;
  bool paused = false;
  int64_t now = 1'700'000'000;
  float cameraMoved = 0.0f;
  std::string calls;
};

class FrontEndScreensTest : public testing::Test {
 protected:
  void SetUp() override {
    guitest::MakeBlockFont(font, 8, 16);
    host.menuFont = &font;
    // Becomes the 25% in the coupon text.
    host.settingsRecord.TowerAmount = 25;
    // Off by default, so that a game reset does not queue the tutorial question in tests that
    // count pop-ups.
    host.settingsRecord.AskTutorial = 0;
    host.settingsRecord.NotifyDay = -1;
    host.fonts["Buttons"] = &font;
    host.fonts["Credits"] = &font;
    host.fonts["MenuDesc"] = &font;
    ASSERT_TRUE(host.backBuffer.Create(640, 480));
    host.schema.Parse(kHelpSchema);
    ASSERT_TRUE(skin.Create(30, 30));
    ASSERT_TRUE(button.Create(120, 26));
    button.Fill(0x203040);
    // The pictures are all 120 by 26, and the expected button positions in the tests are worked
    // out from that size.
    for (int32_t i = 0; i < 7; ++i) buttons.AddPicture(&button);
    ASSERT_TRUE(popups.SetStyle(&font, &skin, &skin, nullptr, nullptr, 80, 360, 8, nullptr, DialogCentred));
    // "Play" is item 0 of this page, so the item that the description test adds becomes item 1.
    menu.AddPage("Main Menu", "");
    OptionItemRecord play;
    play.name = "Play";
    menu.AddItem(play);
  }
  // Clears the global web host, which several tests set.
  void TearDown() override { SetWebHost(""); }

  Font font;
  Bitmap skin;
  Bitmap button;
  OptionMenu menu;
  ButtonPanel buttons;
  MessageDialog popups;
  RecordingScreenHost host;
  // Declared last, because it is built from references to the members above and must be destroyed
  // before them.
  FrontEndScreens screens{host, host.Roles(), menu, buttons, popups};
};

TEST_F(FrontEndScreensTest, TheTitleFadesInOverItsPictureWithButtonsAtTheMargin) {
  // The order and share buttons open pages on the maker's host.
  SetWebHost("https://www.velmarn.example");
  host.AddPicture("hires\\title.jpg", 320, 240, 0x336699);
  host.AddPicture("hires\\title clouds.bmp", 100, 100, 0);
  host.frame.frameTime = 0.5f;
  host.backBuffer.Fill(0x123456);
  EXPECT_EQ(screens.DrawTitleScreen(), S_OK);
  EXPECT_EQ(host.backBuffer.GetPixel(320, 240), 0x123456u) << "the first frame keeps the splash";

  EXPECT_EQ(screens.DrawTitleScreen(), S_OK);
  // The 320 by 240 picture is enlarged in place, so the host's own copy shows the new size.
  EXPECT_EQ(host.pictures["hires\\title.jpg"]->height, 480) << "a 4:3 screen scales the picture to its height";
  EXPECT_EQ(host.pictures["hires\\title clouds.bmp"]->width, 640);
  // The skipped first frame does not fade. One frame of half a second takes 80 off 255 and leaves
  // 175, a rate of 160 a second.
  EXPECT_NEAR(screens.fadeLevel, 255.0f - 80.0f, 1e-3);
  Rect order;
  ASSERT_TRUE(buttons.FindButton(118, order));
  // Ten pixels of margin and a 120 pixel button put the left edge at 510 on a screen 640 wide.
  EXPECT_EQ(order.left, 640 - 10 - 120);
  EXPECT_EQ(order.top, 10);
  ASSERT_TRUE(buttons.FindButton(120, order));
  // The third button of the column: two steps of 26 pixels and a gap of 4 below the margin give
  // 70.
  EXPECT_EQ(order.top, 10 + 2 * (26 + 4));
  // Four more frames take off 320 from the 175 that is left, so the fade is over and the pixel
  // below shows the picture's pure colour.
  for (int32_t frame = 0; frame < 4; ++frame) screens.DrawTitleScreen();
  EXPECT_LE(screens.fadeLevel, 0.0f) << "the fade from black takes about 1.6 s";
  EXPECT_EQ(host.backBuffer.GetPixel(2, 240), 0x336699u);

  // A wide screen stretches the picture; a narrow one puts the buttons 3 pixels from the edge.
  ASSERT_TRUE(host.backBuffer.Create(854, 480));
  buttons.ClearButtons();
  buttons.BeginLayout(0);
  screens.DrawTitleScreen();
  EXPECT_EQ(host.pictures["hires\\title.jpg"]->width, 854);
  // On the 480 by 320 screen the margin shrinks from 10 to 3.
  ASSERT_TRUE(host.backBuffer.Create(480, 320));
  buttons.BeginLayout(0);
  screens.DrawTitleScreen();
  ASSERT_TRUE(buttons.FindButton(118, order));
  EXPECT_EQ(order.top, 3);

  // Without the host nothing there can open: the corner keeps no button.
  SetWebHost("");
  buttons.BeginLayout(0);
  screens.DrawTitleScreen();
  EXPECT_FALSE(buttons.FindButton(118, order));
  EXPECT_FALSE(buttons.FindButton(119, order));
  EXPECT_FALSE(buttons.FindButton(120, order));

  host.menuFont = nullptr;
  EXPECT_EQ(screens.DrawTitleScreen(), E_FAIL);
}

TEST_F(FrontEndScreensTest, BothCloudLayersCoverEveryColumnAsTheyDrift) {
  host.AddPicture("hires\\title.jpg", 640, 480, 0);
  // The title is black and each cloud layer adds 0x101010, so a column covered by both reads
  // 0x202020. A gap in one layer would leave 0x101010 there.
  host.AddPicture("hires\\title clouds.bmp", 640, 480, 0x101010);
  // Skips the splash frame and the fade, both of which would change the colours being checked.
  screens.skipFirstFrame = false;
  screens.fadeLevel = 0.0f;
  // An uneven frame time moves the layers to a different place each frame, so their seams cross
  // different columns.
  host.frame.frameTime = 0.37f;
  for (int32_t frame = 0; frame < 3; ++frame) {
    host.backBuffer.Fill(0x777777);
    ASSERT_EQ(screens.DrawTitleScreen(), S_OK);
    // A row between the title buttons and the menu: only the picture and the two cloud layers reach it.
    for (int32_t x = 0; x < 640; ++x)
      ASSERT_EQ(host.backBuffer.GetPixel(x, 120), 0x202020u) << "frame " << frame << " column " << x;
  }
}

TEST_F(FrontEndScreensTest, TheFlagNamesTheLanguageFromTheLanguageList) {
  struct Case {
    int32_t language;
    int32_t listed;
    const char* name;
  };
  // With an empty list the numbers 0 to 5 still have names and 6 has none. With nine languages
  // listed, 7 comes from the list and 9 is the first number past its end. Numbers outside the
  // range give null, -1 included.
  const Case cases[] = {
      {0, 0, "English"},
      {2, 0,
       "Fran\xC3\xA7"
       "ais"},
      {5, 0, "Nihongo"},
      {6, 0, nullptr},
      {7, 9, "Language 7"},
      {9, 9, nullptr},
      {-1, 0, nullptr},
  };
  for (const Case& c : cases) {
    host.ListLanguages(c.listed);
    host.settingsRecord.Language = c.language;
    const char* name = screens.LanguageName();
    if (c.name) {
      EXPECT_STREQ(name, c.name) << c.language;
    } else {
      EXPECT_EQ(name, nullptr) << c.language;
    }
  }
  // Drawn on the main page without reading past any table.
  host.AddPicture("gui\\flags.jpg", 80, 24, 0x808080);
  host.settingsRecord.Language = 8;
  host.ListLanguages(0);
  screens.skipFirstFrame = false;
  EXPECT_EQ(screens.DrawTitleScreen(), S_OK);
}

TEST_F(FrontEndScreensTest, DescriptionsAndOffersFromDataOrLanguageFilesAreNeverFormats) {
  OptionItemRecord landscape;
  landscape.name = "Landscape";
  landscape.kind = OptionChoice;
  // Choice 1 is "Islands", the name of a terrain layout in the schema, so its description is taken
  // from there.
  int32_t value = 1;
  landscape.value = &value;
  landscape.max = 1;
  const char* names[] = {"Random", "Islands"};
  landscape.choices = names;
  landscape.choiceCount = 2;
  landscape.description = "plain";
  menu.AddItem(landscape);
  menu.SelectItem(1);
  EXPECT_TRUE(screens.CurrentDescription() == "Scattered islands %d%%.") << "the data's text as it stands";
  // In another language the English text of the data is passed over and the item's own description
  // is used.
  host.settingsRecord.Language = 1;
  EXPECT_TRUE(screens.CurrentDescription() == "plain");

  // Texts 47 and 76 get their numbers and code in code; a translation whose conversions differ is not used.
  SetWebHost("https://www.velmarn.example");
  host.settingsRecord.BaseConfig = "SPRING";
  struct Case {
    const char* time;
    const char* code;
    const char* first;
    const char* second;
  };
  // The first row has no translation and the second has a fitting one. In the third the
  // conversions are of the wrong kind or in the wrong order, so both lines must fall back to
  // English and not read arguments that do not match.
  const Case cases[] = {
      {nullptr, nullptr, "Limited Time Offer!  Expires in 26 hours 3 min 4 sec",
       "Enter coupon SPRING to save 25% on another game at https://www.velmarn.example"},
      {"Noch %d Std %d Min %d Sek", "Code %s: %d%% Rabatt", "Noch 26 Std 3 Min 4 Sek", "Code SPRING: 25% Rabatt"},
      {"%s %n %d", "%d %s", "Limited Time Offer!  Expires in 26 hours 3 min 4 sec",
       "Enter coupon SPRING to save 25% on another game at https://www.velmarn.example"},
  };
  for (const Case& c : cases) {
    host.texts.clear();
    if (c.time) host.texts[47] = c.time;
    if (c.code) host.texts[76] = c.code;
    String second;
    // 26 * 3600 + 3 * 60 + 4 is 93784 seconds, which the text must split back into 26 hours, 3
    // minutes and 4 seconds.
    const String first = screens.CouponLines(26 * 3600 + 3 * 60 + 4, &second);
    EXPECT_TRUE(first == c.first) << first.Text();
    EXPECT_TRUE(second == c.second) << second.Text();
  }

  // The offer shows on the title while valid and is asked once per run by the game reset.
  host.texts.clear();
  // The offer began an hour ago and runs for 48, so it has 47 hours left.
  host.settingsRecord.StartTime = static_cast<int32_t>(host.now - 3600);
  host.settingsRecord.SpecialConfig = 48;
  screens.skipFirstFrame = false;
  screens.DrawTitleScreen();
  EXPECT_STREQ(menu.GetItemDesc(0, 1), "plain") << "the title draws the description, the item keeps it";
  // Drawing the offer also records where it stands; a rectangle with some width shows that it was
  // drawn.
  EXPECT_GT(screens.couponRect.right, screens.couponRect.left);
  EXPECT_GT(screens.couponRect.top, 0);
  host.settingsRecord.Language = 0;
  screens.ResetGameState();
  EXPECT_EQ(popups.GetCurrentId(), 4);
  EXPECT_EQ(popups.GetPendingCount(), 1);
  // The reset empties the queue as well, so the count drops to 0 when the offer is not asked a
  // second time.
  screens.ResetGameState();
  EXPECT_EQ(popups.GetPendingCount(), 0) << "the offer comes once per run";
}

TEST_F(FrontEndScreensTest, NamedPopupsAskTheirQuestionsAndShowHelpTopicsPlain) {
  struct Case {
    GameScreen screen;
    int32_t language;
    const char* name;
    int32_t id;
    const char* text;
  };
  // An id of -1 means that no pop-up appeared: the schema has no such topic, the language is not
  // the first one, or the title demonstration is showing. The two questions come from the code,
  // the two help topics from the schema with their name as a heading.
  const Case cases[] = {
      {GameScreen::Playing, 0, "Launch Initiated", 2, "Do you want to launch your ICBM?"},
      {GameScreen::Playing, 0, "Kill Units", 3, "Do you want to kill the selected units?"},
      {GameScreen::Playing, 0, "System Online", 1, "System Online\r\n\r\nWelcome, %s Commander %n."},
      {GameScreen::Playing, 0, "Power Low", 0, "Power Low\r\n\r\nBuild more turbines."},
      {GameScreen::Playing, 0, "Storage Full", -1, nullptr},
      {GameScreen::Playing, 1, "Power Low", -1, nullptr},
      {GameScreen::TitleDemo, 0, "Launch Initiated", -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a pop-up left from the case before would still be the current one and hide the
    // new result.
    popups.Clear();
    host.screen = c.screen;
    host.settingsRecord.Language = c.language;
    screens.ShowPopup(c.name, -1, -1);
    EXPECT_EQ(popups.GetCurrentId(), c.id);
    if (c.text) {
      EXPECT_STREQ(popups.GetCurrentText().Text(), c.text);
    }
  }

  // The game reset: the world, the pause, the queue, the tutorial question, the messages unless editing.
  host.screen = GameScreen::Playing;
  host.settingsRecord.AskTutorial = 1;
  host.Take();
  screens.ResetGameState();
  EXPECT_EQ(host.Take(), "reset world; resume; clear messages");
  EXPECT_EQ(popups.GetCurrentId(), 1);
  host.settingsRecord.EditMode = 1;
  screens.ResetGameState();
  EXPECT_EQ(host.Take(), "reset world; resume");
}

// A stand-in xdg-open, first on PATH, that records the addresses it was given.
class NewsNoticeTest : public FrontEndScreensTest {
 protected:
  void SetUp() override {
    FrontEndScreensTest::SetUp();
    // Makes the test's own server the allowed host, so links below its address can be opened and
    // others cannot.
    SetWebHost(server.Base().c_str());
  }
  void TearDown() override {
    // Waits for running downloads before the server is destroyed with the other members. This
    // method replaces the base class's TearDown, so it has to clear the web host itself.
    FinishWebFetches(5000);
    SetWebHost("");
  }
  // Fetches the notice and waits until it is waiting to be taken.
  void Fetch(const std::string& body) {
    // The answer must be set before the download starts, since the download runs in the
    // background.
    server.SetAnswer(loopback::Answer::Text, body);
    FetchUrlText((server.Base() + "/news.txt").c_str());
    // A failed assertion here ends only this helper, not the test that called it; the test is
    // still marked as failed and goes on.
    ASSERT_TRUE(loopback::WaitFor([] { return RunningWebFetches() == 0; }));
  }

  loopback::NoProxy noProxy;
  loopback::Server server;
  filetest::ScratchFolder scratch;
  testsupport::StandInOpener opener{scratch.Path()};
};

TEST_F(NewsNoticeTest, TheNoticeShowsOnceOnTheTitleAndItsLinkOpensOnlyOnTheAllowedHost) {
  host.frame.frameTime = 0.5f;
  // Real line breaks separate the header, the message and the link. Inside the message a backslash
  // followed by n stands for a line break, which the pop-up must turn into a real one.
  Fetch("NOTIFY 1.0\nNew maps\\nare out!\n" + server.Base() + "/news/42");
  host.screen = GameScreen::Playing;
  screens.DrawNotification();
  EXPECT_EQ(popups.GetPendingCount(), 0) << "only the title takes the notice";
  host.screen = GameScreen::Title;
  screens.DrawNotification();
  ASSERT_EQ(popups.GetPendingCount(), 1);
  EXPECT_EQ(popups.GetCurrentId(), kPopupNewsNotice);
  EXPECT_STREQ(popups.GetCurrentText().Text(), "New maps\nare out!");
  // The day of the notice is stored as a UTC day number worked out from the host's fixed time.
  EXPECT_EQ(host.settingsRecord.NotifyDay, UtcDayNumber(host.now));
  EXPECT_EQ(host.Take(), "sound 56") << "the pop-up chimes once it has opened";
  for (int32_t frame = 0; frame < 3; ++frame) screens.DrawNotification();
  EXPECT_EQ(popups.GetPendingCount(), 1) << "taken once, shown once";
  EXPECT_EQ(host.Take(), "");

  // The link opens on the allowed host, and nowhere else.
  EXPECT_TRUE(screens.noticeLink == (server.Base() + "/news/42").c_str());
  EXPECT_EQ(OpenUrl(nullptr, screens.noticeLink.Text(), 1, false), kOpenUrlStarted);
  EXPECT_EQ(opener.WaitForLines(1), std::vector<std::string>{server.Base() + "/news/42"});

  // Other notices are consumed and dropped: a fourth line, another header, a foreign link never opened.
  for (const std::string body : {"NOTIFY 1.0\nA\nhttps://x.example/\nD", "NOTIFY 2.0\nA\nB", "hello"}) {
    Fetch(body);
    screens.DrawNotification();
    // The count stays at 1 because the first notice is still waiting; nothing was added for this
    // body.
    EXPECT_EQ(popups.GetPendingCount(), 1) << body;
    String left;
    // Nothing may be left to take: a bad notice that stayed would be looked at again each frame.
    EXPECT_FALSE(TakeFetchedText(left)) << body;
  }
  Fetch("NOTIFY 1.0\nElsewhere\nhttps://elsewhere.example/news");
  screens.DrawNotification();
  // A foreign link does not stop the message from showing; only opening the link is refused.
  EXPECT_EQ(popups.GetPendingCount(), 2);
  EXPECT_EQ(OpenUrl(nullptr, screens.noticeLink.Text(), 1, false), kOpenUrlRefused);
}

TEST_F(NewsNoticeTest, AHugeNoticeIsBoundedOnceAndDrawsQuicklyEveryFrame) {
  // One word of 250 KB (under the download limit), and many short lines: measured again each frame, either
  // would freeze the title.
  host.frame.frameTime = 0.5f;
  Fetch("NOTIFY 1.0\n" + std::string(250000, 'W') + "\n" + server.Base() + "/news/1");
  // The frames run in a child process with a limit of 30, so a slow drawing fails the test instead
  // of blocking the run. The child returns 0 for one pending pop-up and 2 for another count.
  const int status = childprocess::Run(
      [&] {
        for (int frame = 0; frame < 600; ++frame) screens.DrawNotification();
        return popups.GetPendingCount() == 1 ? 0 : 2;
      },
      30);
  EXPECT_EQ(status, 0) << "-1: the frames took longer than their alarm";
  // What the child drew stayed in the child, so the notice has to be drawn once more here before
  // its text can be looked at.
  screens.DrawNotification();
  ASSERT_EQ(popups.GetPendingCount(), 1);
  const std::string shown = popups.GetCurrentText().Text();
  // Breaking long words adds a space for each full stretch of kMaxNoticeWordBytes, so the result
  // may exceed kMaxNoticeBytes by that many spaces and no more.
  EXPECT_LE(shown.size(), size_t{kMaxNoticeBytes + kMaxNoticeBytes / kMaxNoticeWordBytes});
  EXPECT_EQ(shown.find(std::string(kMaxNoticeWordBytes + 1, 'W')), std::string::npos);
}

TEST(NoticeBoundsTest, TheMessageKeepsItsTextWithinItsBounds) {
  struct Case {
    std::string message;
    std::string shown;
  };
  std::string manyLines;
  for (int i = 0; i < 40; ++i) manyLines += "line\\r\\n";
  std::string sixteen;
  for (int i = 0; i < kMaxNoticeLines; ++i) sixteen += i == 0 ? "line" : "\r\nline";
  // A cut after 40 bytes would fall between the two bytes of the accented letter; the expected
  // break comes after the whole letter.
  const std::string accented = std::string(39, 'a') + "\xc3\xa9" + "b";
  // Words are broken after 40 letters: 90 become 40, 40 and 10. The count starts again with each
  // word, so "short " takes nothing from the 41 letters behind it. Forty lines are cut to
  // kMaxNoticeLines with no line break at the end.
  const Case cases[] = {
      {"New maps\\nare out!", "New maps\nare out!"},
      {"Two\\r\\nparagraphs", "Two\r\nparagraphs"},
      {std::string(90, 'x'), std::string(40, 'x') + " " + std::string(40, 'x') + " " + std::string(10, 'x')},
      {"short " + std::string(41, 'y'), "short " + std::string(40, 'y') + " y"},
      {manyLines, sixteen},
      {accented, std::string(39, 'a') + "\xc3\xa9 b"},
      {std::string(5000, 'z').insert(0, "CALL TO ACTION "), ""},
  };
  for (const Case& c : cases) {
    const String bounded = BoundNoticeMessage(String(c.message.c_str()));
    const std::string shown = bounded.Text() ? bounded.Text() : "";
    // An empty expected text marks the case that is checked by its beginning and its length, not
    // letter by letter.
    if (c.shown.empty()) {
      EXPECT_EQ(shown.rfind("CALL TO ACTION ", 0), 0u);
      EXPECT_LE(shown.size(), size_t{kMaxNoticeBytes + kMaxNoticeBytes / kMaxNoticeWordBytes});
      continue;
    }
    EXPECT_EQ(shown, c.shown) << c.message.substr(0, 60);
  }

  NewsNotice notice;
  int32_t lines = 0;
  EXPECT_TRUE(ReadNewsNotice(String("NOTIFY 1.0\nHello\nhttp://h/x"), notice, lines));
  EXPECT_STREQ(notice.message.Text(), "Hello");
  EXPECT_STREQ(notice.link.Text(), "http://h/x");
  // The 100000 line breaks make 100001 lines. The notice is refused but the lines are still
  // counted, whereas a text without the header below is refused with a count of 0.
  EXPECT_FALSE(ReadNewsNotice(String((std::string("NOTIFY 1.0") + std::string(100000, '\n')).c_str()), notice, lines));
  EXPECT_EQ(lines, 100001);
  EXPECT_FALSE(ReadNewsNotice(String("hello"), notice, lines));
  EXPECT_EQ(lines, 0);
}

// Demonstration games and narration read as loose files of a scratch folder, with sound on the silent output.
class TitleDemoTest : public FrontEndScreensTest {
 protected:
  void SetUp() override {
    FrontEndScreensTest::SetUp();
    // The silent output is chosen before Init, so the test needs no sound device.
    ASSERT_TRUE(SetSoundOutput(SoundOutput::None));
    // The old value is kept and put back in TearDown, because the switch is global.
    looseFilesBefore = SetUseLooseFiles(true);
    ASSERT_EQ(host.sounds.Init(false, 22050, true), S_OK);
    const filetest::Bytes narration = soundfixtures::Ogg(soundfixtures::Tone(22050, 1, 0.3f, 22050), 1, 22050);
    // One narration for each of the six demonstrations, so a missing sound can only mean that the
    // game itself was not shown.
    for (int32_t demo = 0; demo < 6; ++demo)
      filetest::WriteFile(scratch.Path() / ("sounds/ad/ad" + std::to_string(demo) + ".ogg"), narration);
    // Only games 0 and 1 are written. The second holds the word that makes the host's
    // LoadSavedGame fail, and game 2 stays missing for the test.
    filetest::WriteFile(scratch.Path() / "ads/ad0.save", filetest::TextBytes("game zero"));
    filetest::WriteFile(scratch.Path() / "ads/ad1.save", filetest::TextBytes("damaged"));
  }
  void TearDown() override {
    // The sounds are shut down before the output is switched back to the device.
    host.sounds.Shutdown();
    SetUseLooseFiles(looseFilesBefore);
    SetSoundOutput(SoundOutput::Device);
    SetWebHost("");
  }

  filetest::ScratchFolder scratch;
  // Declared after the scratch folder, so the old current folder is restored before the scratch
  // folder is removed.
  filetest::CurrentFolder current{scratch.Path()};
  bool looseFilesBefore = false;
};

TEST_F(TitleDemoTest, AGoodGameNarratesADamagedOneIsSkippedAndAMissingOrRefusedOneStopsTheDemonstration) {
  host.screen = GameScreen::Title;
  screens.PlayTitleDemo(0);
  EXPECT_EQ(host.Take(),
            "reset world; resume; clear messages; mute voices; load ads\\ad0.save game zero; "
            "demonstration world");
  EXPECT_EQ(host.sounds.PlayingCount(), 1) << "the narration plays";

  // A damaged game, a missing one, and one that is there but no file: none loads, the log tells them apart and
  // names them with this platform's separator.
  std::filesystem::create_directories(scratch.Path() / "ads/ad3.save");
  {
    testsupport::LogCapture log;
    screens.PlayTitleDemo(1);
    // A failed load is followed by a second world reset, so nothing of the damaged game stays
    // behind, and the demonstration world is not shown.
    EXPECT_EQ(host.Take(), "reset world; resume; clear messages; mute voices; load ads\\ad1.save damaged; reset world");
    // The one sound still playing is the narration of game 0; the damaged game has not added its
    // own.
    EXPECT_EQ(host.sounds.PlayingCount(), 1) << "no narration for a damaged game";
    screens.PlayTitleDemo(2);
    EXPECT_EQ(host.Take(), "reset world; resume; clear messages; mute voices");
    // Here "ad3.save" is a folder, so the path exists but cannot be read as a game; the log must
    // call it refused and not missing.
    screens.PlayTitleDemo(3);
    EXPECT_EQ(host.Take(), "reset world; resume; clear messages; mute voices");
    EXPECT_TRUE(log.Contains("Demonstration ads/ad1.save is damaged; skipped\n")) << log.Text();
    EXPECT_TRUE(log.Contains("No demonstration ads/ad2.save; the title shows no game behind it\n")) << log.Text();
    EXPECT_TRUE(log.Contains("Demonstration ads/ad3.save refused (")) << log.Text();
    EXPECT_FALSE(log.Contains("No demonstration ads/ad3.save")) << log.Text();
    EXPECT_FALSE(log.Contains("\\")) << log.Text();
  }

  host.settingsRecord.SoundVolume = 0;
  // Stops the earlier narration, and the update after it lets the stop take effect, so the count
  // at the end belongs to the new game alone.
  host.sounds.Stop(-1, 0, 0);
  host.sounds.UpdatePlaying(1.0f);
  screens.PlayTitleDemo(0);
  host.Take();
  EXPECT_EQ(host.sounds.PlayingCount(), 0) << "silent with the effects volume at 0";
}

TEST_F(TitleDemoTest, TheDemonstrationsFollowInTurnForTheirShowingTimes) {
  host.screen = GameScreen::TitleDemo;
  host.frame.frameTime = 0.5f;
  std::vector<std::pair<int32_t, float>> switches;
  float clock = 0.0f;
  int32_t shown = screens.demoNumber;
  // 280 frames of half a second make 140 seconds, just short of two full rounds of 71 seconds.
  for (int32_t frame = 0; frame < 2 * 140; ++frame) {
    screens.DrawTitleDemoScreen();
    clock += host.frame.frameTime;
    if (screens.demoNumber != shown) {
      shown = screens.demoNumber;
      switches.emplace_back(shown, clock);
    }
  }
  // Each pair holds the new game's number and the time it appeared. The games last 12.5, 15.5,
  // 12.5, 12.5, 7.5 and 10.5 seconds, so game 1 returns at 12.5 + 71 = 83.5.
  const std::vector<std::pair<int32_t, float>> expected = {{1, 12.5f},  {2, 28.0f},  {3, 40.5f}, {4, 53.0f},
                                                           {5, 60.5f},  {0, 71.0f},  {1, 83.5f}, {2, 99.0f},
                                                           {3, 111.5f}, {4, 124.0f}, {5, 131.5f}};
  EXPECT_EQ(switches, expected);
  // Each showing of game 4 jumps 200 to the left and then moves 100 a second for 7.5 seconds, a
  // net 550; two showings give 1100.
  EXPECT_NEAR(host.cameraMoved, 2 * (-200.0f + 100.0f * 7.5f), 1e-3) << "game 4 pans right from further left";
  EXPECT_GE(host.released.size(), 16u);
  EXPECT_EQ(host.released[0], "lowres\\title.jpg");

  // The buttons come after five seconds; the order button only with the maker's host.
  SetWebHost("https://www.velmarn.example");
  buttons.ClearButtons();
  buttons.BeginLayout(0);
  screens.titleClock = 0.0f;
  screens.DrawTitleDemoScreen();
  EXPECT_FALSE(buttons.HasButton(116));
  screens.titleClock = 5.0f;
  screens.DrawTitleDemoScreen();
  Rect leave;
  Rect order;
  ASSERT_TRUE(buttons.FindButton(116, leave));
  ASSERT_TRUE(buttons.FindButton(118, order));
  // The pair starts two button widths apart, leaving one width free between them. That makes 360
  // pixels in all, from 140 to 500 on a screen of 640.
  EXPECT_EQ(order.left - leave.left, 2 * 120);
  EXPECT_EQ(leave.left + order.right, 640) << "the pair is centred";
  SetWebHost("");
  buttons.BeginLayout(0);
  screens.DrawTitleDemoScreen();
  ASSERT_TRUE(buttons.FindButton(116, leave));
  EXPECT_FALSE(buttons.FindButton(118, order));
  EXPECT_EQ(leave.left + leave.right, 640) << "alone, the way out is centred";
}

TEST_F(TitleDemoTest, WithoutADemonstrationGameTheTitleBackdropShowsBehindTheOverlay) {
  host.AddPicture("hires\\title.jpg", 640, 480, 0x336699);
  // No first demonstration ships: no game stands behind the overlay.
  std::filesystem::remove(scratch.Path() / "ads/ad0.save");
  // The call finds no game, and the screen drawn afterwards has to remember that and use the
  // title's picture.
  screens.PlayTitleDemo(0);
  host.screen = GameScreen::TitleDemo;
  host.backBuffer.Fill(0);
  screens.DrawTitleDemoScreen();
  EXPECT_EQ(host.backBuffer.GetPixel(2, 240), 0x336699u) << "the title's picture, not a black screen";
  // Its pictures stay cached while they are drawn every frame.
  EXPECT_TRUE(host.released.empty());
}

TEST_F(TitleDemoTest, ReturningToTheTitleStartsTheFirstGameAndTheTitleMusic) {
  filetest::WriteFile(scratch.Path() / "music/title.ogg",
                      soundfixtures::Ogg(soundfixtures::Tone(22050, 2, 0.3f, 22050), 2, 22050));
  host.screen = GameScreen::Playing;
  // The tutorial question is switched on here, so the empty queue below shows that going back to
  // the title holds it back.
  host.settingsRecord.AskTutorial = 1;
  screens.titleClock = 9.0f;
  EXPECT_EQ(screens.ReturnToTitle(), S_OK);
  EXPECT_EQ(host.screen, GameScreen::TitleDemo);
  EXPECT_EQ(screens.titleClock, 0.0f);
  EXPECT_EQ(popups.GetPendingCount(), 0) << "no pop-up over the demonstration";
  // The screen changes first and a frame is presented before the definitions are reloaded. The
  // first game is loaded last, because the reset after the reload would wipe it.
  EXPECT_EQ(host.Take(),
            "screen 11; reset world; resume; clear messages; mute voices; present; "
            "reload definitions; reset world; resume; clear messages; mute voices; "
            "load ads\\ad0.save game zero; demonstration world");
  EXPECT_TRUE(host.sounds.MusicName() == "music\\title.ogg");
  EXPECT_EQ(host.sounds.GetSfxVolume(), 100);
  EXPECT_EQ(host.sounds.GetMusicVolume(), 50);
}

TEST_F(FrontEndScreensTest, TheLoadingBarFillsByStageAndShowsAtOnce) {
  struct Case {
    GameScreen screen;
    int32_t stage;
    float fraction;
    int32_t row;
    int32_t filled;
  };
  // The filled widths fit six stages counted from 1 over 640 pixels: stage 5 at half is 4.5 / 6,
  // or 480, and stage 2 at half is 1.5 / 6, or 160. Stage 0 gives an empty bar and not a negative
  // one. The demonstration screen draws its bar on the bottom row.
  const Case cases[] = {
      {GameScreen::InitGame, 5, 0.5f, 432, 480},
      {GameScreen::InitGame, 2, 0.5f, 432, 160},
      {GameScreen::InitGame, 0, 0.0f, 432, 0},
      {GameScreen::TitleDemo, 4, 0.0f, 479, 320},
  };
  host.AddPicture("gui\\pc\\colors.bmp", 64, 8, 0x40FF40);
  TestClock clock;
  SetTestClock(&clock);
  for (const Case& c : cases) {
    host.screen = c.screen;
    host.backBuffer.Fill(0x777777);
    host.Take();
    // 40 milliseconds is more than a thirtieth of a second, so the bar must be presented in each
    // case.
    clock.Advance(40);
    EXPECT_EQ(screens.UpdateLoadingBar(c.stage, c.fraction), S_OK);
    EXPECT_EQ(host.Take(), "present");
    int32_t filled = 0;
    for (int32_t x = 0; x < 640; ++x) filled += host.backBuffer.GetPixel(x, c.row) == 0x40FF40u ? 1 : 0;
    EXPECT_EQ(filled, c.filled) << c.stage << " " << c.fraction;
    // The rest of the bar must be painted black; the grey background showing through would mean it
    // was left out.
    EXPECT_EQ(host.backBuffer.GetPixel(639, c.row), c.filled == 640 ? 0x40FF40u : 0u);
  }
  // Within a thirtieth of a second of the last showing the bar is drawn but not shown, so a display's refresh
  // cannot slow the loading down.
  host.screen = GameScreen::InitGame;
  clock.Advance(20);
  EXPECT_EQ(screens.UpdateLoadingBar(5, 0.5f), S_OK);
  EXPECT_EQ(host.Take(), "");
  EXPECT_EQ(host.backBuffer.GetPixel(400, 432), 0x40FF40u);
  // This makes 30 milliseconds since the last showing, still under 33.3; the 4 after it make 34. A
  // bar that was drawn but not shown must not start the interval again, or a quick loader would
  // never show one.
  clock.Advance(10);
  EXPECT_EQ(screens.UpdateLoadingBar(5, 0.6f), S_OK);
  EXPECT_EQ(host.Take(), "");
  clock.Advance(4);
  EXPECT_EQ(screens.UpdateLoadingBar(5, 0.7f), S_OK);
  EXPECT_EQ(host.Take(), "present");
  // The clock is a local variable, so the global pointer to it is cleared before the test returns.
  SetTestClock(nullptr);
  host.fonts.erase("MenuDesc");
  EXPECT_EQ(screens.UpdateLoadingBar(1, 0.0f), E_FAIL);
}

TEST_F(FrontEndScreensTest, TheCreditsLeaveOutTheEngineLinesOnTinyScreens) {
  struct Case {
    int32_t width;
    int32_t height;
    bool engineLines;
  };
  const Case cases[] = {{640, 480, true}, {320, 240, true}, {220, 176, false}, {176, 220, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(host.backBuffer.Create(c.width, c.height));
    // Emptied for each size, otherwise the engine line asked for at 640 by 480 would still count
    // for the tiny screens.
    host.textsAsked.clear();
    screens.DrawCredits();
    EXPECT_EQ(host.textsAsked.count(152) == 1, c.engineLines) << c.width << "x" << c.height;
    // Texts 146 and 154 must be asked for at each size, so the tiny screens lose only the engine
    // lines.
    EXPECT_EQ(host.textsAsked.count(146), 1u);
    EXPECT_EQ(host.textsAsked.count(154), 1u);
  }
  EXPECT_EQ(host.asked.count("hires\\title2.jpg"), 1u);
  host.fonts.erase("Credits");
  // Nothing is compared after this call: without its font the credits just have to return.
  screens.DrawCredits();
}

}  // namespace
