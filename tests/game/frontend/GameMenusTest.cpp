// The game's menus: the pages and their bound variables stepped by keys and the mouse, the choices from the data
// and the display modes, the save-slot labels, the language switch rebuilding everything, and every action.
#include "game/frontend/GameMenus.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/gui/OptionMenu.h"
#include "engine/os/Web.h"
#include "engine/os/WindowDisplay.h"
#include "engine/text/Font.h"
#include "game/services/GameSettings.h"
#include "game/frontend/FrontEndInput.h"
#include "game/frontend/FrontEndTexts.h"
#include "game/services/ControlSettings.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/FakeRoles.h"

namespace {

// These entries fix the counts and names that the random map tests expect. Three layouts plus the
// leading "Random" give four landscapes, two textures plus "Random" give three climates, and the
// two mutators get no "Random". The nameless third layout is deliberate input for the rule that it
// repeats the name before it, so an entry added here shifts indices in several tests.
constexpr const char* kSchema =
    "<terrain>"
    "<terrainlayout Name=\"Coastline\"/><terrainlayout Name=\"Islands\"/><terrainlayout/>"
    "<terraintexture Name=\"Grassland\"/><terraintexture Name=\"Desert\"/>"
    "</terrain>"
    "<mutators><mutator Name=\"Normal\"/><mutator Name=\"Land War\"/></mutators>";

// The screen's modes: two of the desktop's 32 bits that pass the size limit, one too small, one of 16 bits.
bool TestModeAt(int32_t index, DisplayMode* mode) {
  const DisplayMode modes[] = {{800, 600, 32, 60}, {320, 240, 32, 60}, {1024, 768, 16, 60}, {1920, 1080, 32, 75}};
  // An index outside 0 to 3 answers false, which is how a caller counting upwards learns that the
  // list has ended. The bound has to grow with the array above, or an added mode would not be
  // reported.
  if (index < 0 || index >= 4) return false;
  *mode = modes[index];
  return true;
}
// The 32 bits given here are what the depth filter compares with. The 60 Hz differs from the 75 Hz
// of the 1920x1080 mode on purpose: that mode is still expected in the list, so the refresh rate
// must not take part in the filter.
bool TestDesktop(DisplayMode* mode) {
  *mode = {1920, 1080, 32, 60};
  return true;
}

// A game whose second language hands out texts from a table that each load frees, as the text table does, and that
// records every action the menus ask of it.
class RecordingMenuHost : public MenuHost,
                          public FrontEndHost,
                          public TitleDemonstration,
                          public testsupport::FakeRoles {
 public:
  // Outside translation the English default comes back as the very pointer passed in, and
  // overrides have no effect. While translating, an override wins. Otherwise a new string is built
  // from the default and the number, so "Adaptive" with 790 becomes "DE Adaptive 790", which lets
  // a test see both which text was asked for and that it was translated.
  const char* GetText(int32_t number, const char* englishDefault) const override {
    if (!translating) return englishDefault;
    if (const auto found = overrides.find(number); found != overrides.end()) return found->second.c_str();
    // Each string has its own heap allocation, so pointers handed out earlier stay good while the
    // vector grows. They die together when LoadTable replaces the vector. Overrides live in the
    // map instead and survive that.
    texts->push_back(std::make_unique<std::string>(std::string("DE ") + (englishDefault ? englishDefault : "") + " " +
                                                   std::to_string(number)));
    return texts->back()->c_str();
  }
  const Array<String>& GetCountryNames() override { return countries; }
  void ListDisplayModes(Array<String>& list) override {
    ::ListDisplayModes(list, true, 640, 480, 0, 0, TestModeAt, TestDesktop);
  }
  bool ReadSaveHeader(int32_t slot, SaveSlotHeader& header) override {
    // Host slots count from 1, while the rows of the Load and Save pages count from 0, so this one
    // filled slot appears in row 2 and the other rows read "Empty".
    if (slot != 3) return false;
    header.climateName = "Desert";
    header.landscapeName = "Islands";
    // The fraction is there to show that it is dropped: 125.7 seconds has to be labelled 2:05. The
    // one-digit minute further down likewise checks the padding, as in 18:03.
    header.gameTime = 125.7f;
    header.month = 7;
    header.day = 14;
    header.hour = 18;
    header.minute = 3;
    return true;
  }
  GameScreen State() const override { return screen; }
  // The screen is stored as well as noted, so menu actions that ask State() afterwards see the
  // change. Tests that merely need a starting screen assign the field directly and leave no note.
  void ChangeState(GameScreen value) override {
    screen = value;
    Note("screen " + std::to_string(static_cast<int>(value)));
  }
  void ShowHelpWindow(const char* fileName) override { Note(std::string("help ") + fileName); }
  void ClearCampaignMission() override { Note("no mission"); }
  bool IsCampaignMission() const override { return mission; }
  // The variable has already been stepped when this runs; the host follows it. The table is freed
  // before the rebuild so that BuildMenus must fetch all its texts anew, and translating is set
  // before it so that those texts come out in the new language. Without the rebuild the menus
  // would keep pointers into the freed table.
  void SetLanguage() override {
    Note("language " + std::to_string(*language));
    languageList.Fill(languageNames, *language == 0 ? "en" : "de");
    LoadTable();
    translating = *language != 0;
    menus->BuildMenus();
  }
  void OpenUnitIndex() override { Note("unit index"); }
  void SaveCampaign() override { Note("save campaign"); }
  void LoadCampaignSave() override { Note("load campaign"); }
  void LoadSlot(int32_t slot) override { Note("load slot " + std::to_string(slot)); }
  void SaveSlot(int32_t slot) override { Note("save slot " + std::to_string(slot)); }
  void SetFullScreen(bool on) override { Note(on ? "full screen" : "window"); }
  void OpenKeyDefinition() override { Note("key page"); }
  void RestartSound() override { Note("restart sound"); }
  int32_t GetMusicTrackCount() const override { return musicTracks; }
  void SelectMusicTrack(int32_t track) override { Note("track " + std::to_string(track)); }
  void RequestMinimize() override { Note("minimize"); }
  void SetPaused(bool paused) override { Note(paused ? "pause" : "resume"); }
  // The name is given out once; a second resignation gets an empty string. That drives both
  // branches of the resign item, so a test that resigns again must first reset the flag.
  String ResignLocalPlayer() override {
    if (resigned) return String();
    resigned = true;
    return String("Red Wolf");
  }
  void AddMessageForAll(const char* text) override { Note(std::string("message ") + text); }
  void LeaveGame() override { Note("leave game"); }
  // What the front end's keys do when the Quit and order items hand over to them.
  int32_t RunInterfaceCommand(int32_t id) override { return id; }
  int32_t GetScreenHeight() const override { return 480; }
  void VisitOrderPage(const char* source) override { Note(std::string("order page ") + source); }
  void WaitMilliseconds(int32_t) override {}
  void EndProgram() override { Note("end"); }
  void OpenShareUrl(int32_t, const char*) override {}
  void ToggleFullScreen() override {}
  int32_t PlayingKeyDown(int32_t) override { return 0; }
  int32_t PlayingKeyUp(int32_t) override { return 0; }
  float GetTitleDemoTime() const override { return 0.0f; }
  void ReturnToTitle() override { Note("title demo"); }

  // Frees every text handed out so far, as reading a language file does.
  void LoadTable() { texts = std::make_unique<std::vector<std::unique_ptr<std::string>>>(); }
  // Calls are joined in the order they happen, with "; " between them, so comparing one string
  // checks the calls, their arguments and their order together.
  void Note(const std::string& call) { calls += (calls.empty() ? "" : "; ") + call; }
  // Reading the record also empties it. Tests therefore call this just before an action as well,
  // to drop what the setup or an earlier step left behind.
  std::string Take() {
    std::string taken = calls;
    calls.clear();
    return taken;
  }

  // This is another name for the document held by FakeRoles, which the menus get through Roles().
  // Parsing or clearing it here changes what the next BuildMenus reads.
  TiXmlDocument& schema = schemaDocument;
  // Keyed by text number and consulted only while translating. A test that changes an entry
  // rebuilds the menus afterwards.
  std::map<int32_t, std::string> overrides;
  Array<String> languageNames;
  int32_t musicTracks = 1;
  Array<String> countries;
  GameScreen screen = GameScreen::Title;
  bool translating = false;
  bool mission = false;
  bool resigned = false;
  // Both this pointer and the one to the menus are filled in SetUp, because the host is
  // constructed before the menus that take a reference to it. SetLanguage dereferences them
  // unchecked, so they must be set before any language switch or game start.
  int32_t* language = nullptr;
  GameMenus* menus = nullptr;
  // The extra level of pointer does two jobs: the const GetText can still append to the vector
  // behind it, and LoadTable can free the whole table by replacing it in one step.
  std::unique_ptr<std::vector<std::unique_ptr<std::string>>> texts =
      std::make_unique<std::vector<std::unique_ptr<std::string>>>();
  std::string calls;
};

// Each test gets a fully built menu over a recording host. A test steps an item with Key or Click,
// OptionMenu changes the bound settings variable, and GameMenus carries out the item's action by
// calling the host, whose notes the test reads with Take. SetUp supplies the schema, languages and
// countries before the first BuildMenus, since that call turns them into choices. The font and the
// screen bitmap serve the mouse tests, which need real row positions.
class GameMenusTest : public testing::Test {
 protected:
  void SetUp() override {
    // With the maker's host the main menu offers its order item; WebOnlyItems shows it without one.
    SetWebHost("https://www.velmarn.example");
    host.schema.Parse(kSchema);
    host.languageNames.Add(String("English"));
    host.languageNames.Add(String("Deutsch"));
    host.languageList.Fill(host.languageNames, "en");
    for (const char* country : {"Avaria", "Borland", "Corvane"}) host.countries.Add(String(country));
    host.language = &settings.Language;
    host.menus = &menus;
    menus.input = &input;
    menus.BuildMenus();
    guitest::MakeBlockFont(font, 8, 16);
    ASSERT_TRUE(screen.Create(640, 480));
  }
  // The web host is not held by any member of the fixture, so destroying the fixture would not
  // undo the setting and it would carry over into the next test.
  void TearDown() override { SetWebHost(""); }

  // Selects the item of the page and steps it up, as its number key does.
  void Key(int32_t page, int32_t item) {
    menu.SelectPage(page);
    // Digits '1' to '9' stand for items 0 to 8 and '0' for the tenth, item 9. A failed ASSERT in
    // this helper leaves the helper alone, not the calling test, so the checks after it still run
    // and may fail as well.
    ASSERT_TRUE(menu.OnDigitKey(item == 9 ? '0' : '1' + item));
  }
  // Clicks the item's line with a button: 1 the left, which steps it forward, 2 the right, which steps it back.
  void Click(int32_t page, int32_t item, int32_t button) {
    menu.SelectPage(page);
    const int32_t m = font.GetLineHeight();
    // This repeats the menu's own row layout: the block of rows is centred on the screen, then
    // moved down by two line heights and up by half the leading. With a line height of 16 and ten
    // items on a 480 high screen, that is 32 + 240 - 80 = 192 less half the leading. The click
    // then lands half a line lower, in the middle of the row. If the menu's layout changes, this
    // has to change too.
    const int32_t top = 2 * m + screen.height / 2 - menu.GetItemCount(page) * m / 2 - font.GetLeading() / 2;
    ASSERT_TRUE(menu.OnMouse(&screen, &font, Point(100, top + item * m + m / 2), button, 0, 0));
  }
  std::string Item(int32_t page, int32_t item) {
    const OptionItem* found = menu.GetItem(page, item);
    // A missing item reads as "(none)", so a wrong index shows up in a failure message or a trace
    // rather than dereferencing null.
    return found ? found->name.Text() : "(none)";
  }
  std::string Shown(int32_t page, int32_t item) {
    // An item without a value text gives null, which must not reach std::string; it reads as an
    // empty string instead.
    const char* text = menu.GetItemValueText(page, item);
    return text ? text : "";
  }

  // Declaration order matters from here on, because members are built in this order and destroyed
  // in reverse. The settings reference points into the host, the menus take the menu, the host and
  // the settings, and the input takes the controls and the menu. The input comes after the menus,
  // which is why SetUp hands it to them by pointer.
  RecordingMenuHost host;
  // The menus edit the settings record of the roles, as they do in the game.
  GameSettings& settings = host.settingsRecord;
  OptionMenu menu;
  GameMenus menus{menu, host, host.Roles(), BindMenuSettings(settings)};
  ControlSettings controls;
  FrontEndInput input{controls, host, host.Roles(), menu, host};
  Font font;
  Bitmap screen;
};

// The first round checks the build made by SetUp and the second one the rebuild at the end of the
// first, so pages or choices that pile up instead of being replaced would show. "Quit" is the
// title of pages 1, 8 and 9, so a title alone does not identify a page; the index does.
TEST_F(GameMenusTest, BuildsTheEighteenPagesOnceWhateverHowOften) {
  const int32_t counts[kMenuPageCount] = {7, 2, 6, 1, 9, 7, 5, 7, 2, 2, 10, 5, 8, 6, 6, 7, 6, 3};
  const char* titles[kMenuPageCount] = {"Main Menu",
                                        "Quit",
                                        "Settings",
                                        "Saved Games",
                                        "Graphics Options",
                                        "Controls",
                                        "Sound Options",
                                        "In Game Menu",
                                        "Quit",
                                        "Quit",
                                        "Random Map Settings",
                                        "Random Map Settings 2",
                                        "Game Settings",
                                        "Load",
                                        "Save",
                                        "In Game Settings",
                                        "Advanced",
                                        "Skirmish Menu"};
  for (int32_t round = 0; round < 2; ++round) {
    ASSERT_EQ(menu.GetPageCount(), kMenuPageCount);
    for (int32_t page = 0; page < kMenuPageCount; ++page) {
      EXPECT_EQ(menu.GetItemCount(page), counts[page]) << page;
      menu.SelectPage(page);
      EXPECT_TRUE(menu.IsCurrentPage(titles[page])) << page;
    }
    EXPECT_EQ(menu.GetItem(10, 3)->choices.Count(), 4) << "no choice doubles on a second build";
    menus.BuildMenus();
  }
  EXPECT_EQ(Item(0, 2), OrderCaptionDefault());
  EXPECT_EQ(Item(12, 5), "Language");
  EXPECT_TRUE(menu.GetItem(12, 5)->description.IsEmpty());
  EXPECT_EQ(Item(4, 3), "Fast GUI");
  EXPECT_EQ(Item(17, 0), "New Game");
  EXPECT_EQ(Item(11, 1), "Victory");
  EXPECT_EQ(menu.GetItem(10, 0)->kind, OptionPlain);
  EXPECT_EQ(menu.GetItem(0, 0)->targetPage, PageRandomMapSettings);
  EXPECT_EQ(menu.GetItem(4, 0)->targetPage, 1) << "adjustable items carry page 1";
  EXPECT_STREQ(menus.DifficultyNames()[0], "Adaptive");
  EXPECT_STREQ(menus.StanceNames()[6], "Scavenge");
  // The name table reaches further than the menu item: it has an entry at 6, while the Victory
  // item wraps after value 5.
  EXPECT_STREQ(menus.VictoryTypeNames()[6], "Scientists Domain");
  // The tables end with a null pointer, which loops over them rely on. Here the four map sizes
  // fill 0 to 3 and the null stands at 4.
  EXPECT_EQ(menus.MapSizeNames()[4], nullptr);
}

// Each case is stepped up by key, back by right click, forward by left click and back again, so it
// ends where it began. That is what lets several cases share a variable: SoundVolume on pages 6
// and 15 is expected to reach 100 from the same start both times.
TEST_F(GameMenusTest, EveryAdjustableItemStepsItsOwnVariableByKeyAndMouse) {
  enum Kind { Byte, Int, Float };
  struct Case {
    int32_t page;
    int32_t item;
    const void* variable;
    Kind kind;
    double afterUp;
  };
  const GameSettings& s = settings;
  // The expected numbers include wrapping and items that cannot move. Mutator goes from 0 to 1 on
  // page 10, where it has two choices, but stays at 0 on page 11, where the item has none. A
  // changed default in the settings changes the numbers here.
  const Case cases[] = {
      {4, 0, &s.ShowItemHelp, Byte, 0},
      {4, 1, &s.Resolution, Int, 1},
      {4, 2, &s.Fullscreen, Byte, 0},
      {4, 3, &s.FastGUI, Byte, 1},
      {4, 4, &s.ShowMinimapGroups, Byte, 0},
      {4, 5, &s.DrawParticles, Int, 0},
      {4, 6, &s.EbbUnits, Byte, 0},
      {4, 7, &s.DrawHealthWhenAttacked, Byte, 1},
      {5, 0, &s.AutoCreateGroups, Byte, 1},
      {5, 1, &menus.CustomizeControlsChoice, Int, 0},
      {5, 2, &s.BuildSnapToCenter, Byte, 0},
      {5, 3, &s.ScrollSpeed, Float, 600},
      {5, 4, &s.AutoPlay, Byte, 1},
      {5, 5, &s.AICanSurrender, Byte, 0},
      {6, 0, &s.SoundVolume, Int, 100},
      {6, 1, &s.MusicVolume, Int, 70},
      {6, 2, &s.EnableNotifyVoices, Byte, 0},
      {6, 3, &s.PercChanceVoice, Int, 55},
      {10, 1, &s.NumPlayers, Int, 3},
      {10, 2, &s.Difficulty, Int, 2},
      {10, 3, &s.Landscape, Int, 1},
      {10, 4, &s.Climate, Int, 1},
      {10, 5, &s.Mutator, Int, 1},
      {10, 6, &s.VictoryType, Int, 1},
      {10, 7, &s.RevealMap, Int, 1},
      {10, 8, &s.MapSize, Int, 3},
      {11, 0, &s.Mutator, Int, 0},
      {11, 1, &s.VictoryType, Int, 1},
      {11, 2, &s.RevealMap, Int, 1},
      {11, 3, &s.MapSize, Int, 3},
      {12, 0, &s.Population, Int, 800},
      {12, 1, &s.AlignPlayers, Int, 1},
      {12, 2, &s.PlayerTeam, Int, 1},
      {12, 3, &s.StartingCredits, Int, 1000},
      {12, 4, &s.StartingTechLevel, Int, 2},
      {12, 6, &s.AutoSave, Byte, 1},
      {15, 0, &menus.CustomizeControlsChoice, Int, 0},
      {15, 1, &s.SoundVolume, Int, 100},
      {15, 2, &s.MusicVolume, Int, 70},
      {15, 3, &menus.MusicTrack, Int, 0},
      {15, 4, &s.UpdateScale, Float, 1.2},
      {15, 5, &s.ScrollSpeed, Float, 600},
      {16, 0, &s.ShowStats, Int, 1},
      {16, 1, &s.EnemyStatMult, Int, 20},
      {16, 2, &s.DetailedIconInfo, Byte, 1},
      {16, 3, &s.AutoBuildGatesForPlayer, Byte, 0},
      {16, 4, &s.EditMode, Byte, 1},
  };
  // The variable comes as a void pointer, so the kind decides how many bytes are read. Toggles are
  // read as one byte, since that is all the menu flips, even where the field is wider.
  auto read = [](const Case& c) {
    if (c.kind == Byte) return static_cast<double>(*static_cast<const uint8_t*>(c.variable));
    if (c.kind == Int) return static_cast<double>(*static_cast<const int32_t*>(c.variable));
    return static_cast<double>(*static_cast<const float*>(c.variable));
  };
  // This count guards the table: a new adjustable item without a case makes it differ. The
  // Language item is left out because stepping it rebuilds the menus; the language switch test
  // covers it.
  int32_t adjustable = 0;
  for (int32_t page = 0; page < kMenuPageCount; ++page)
    for (int32_t item = 0; item < menu.GetItemCount(page); ++item)
      if (menu.IsAdjustable(page, item) && !(page == 12 && item == 5)) ++adjustable;
  EXPECT_EQ(adjustable, static_cast<int32_t>(sizeof(cases) / sizeof(cases[0]))) << "every item has its case";

  for (const Case& c : cases) {
    SCOPED_TRACE(Item(c.page, c.item) + " on page " + std::to_string(c.page));
    // Comparing addresses comes first, since two variables with equal values would otherwise hide
    // an item bound to the wrong one.
    EXPECT_EQ(menu.GetItem(c.page, c.item)->value, c.variable);
    const double before = read(c);
    Key(c.page, c.item);
    // The tolerance is for the float settings: a stored 1.2 is not exactly the double 1.2 of the
    // table.
    EXPECT_NEAR(read(c), c.afterUp, 1e-5);
    Click(c.page, c.item, 2);
    EXPECT_NEAR(read(c), before, 1e-5) << "a right click steps back";
    Click(c.page, c.item, 1);
    EXPECT_NEAR(read(c), c.afterUp, 1e-5) << "a left click steps forward";
    Click(c.page, c.item, 2);
    EXPECT_NEAR(read(c), before, 1e-5);
  }
  EXPECT_EQ(settings.ShowItemHelp, 1) << "a toggle of an int flips its lowest byte only";
}

TEST_F(GameMenusTest, ChoicesShowTheirNamesAndWrapAround) {
  // The value is 1 and the name is entry 0 of the difficulty table, so this item's values start
  // one higher than the table's indices.
  EXPECT_EQ(Shown(10, 2), "Adaptive") << "difficulty 1 is the adaptive computer player";
  std::vector<std::string> victory;
  // The text is recorded before the step, so the first entry is the starting value, and seven
  // entries are needed to see six names and the return to "Normal".
  for (int32_t step = 0; step < 7; ++step) {
    victory.push_back(Shown(10, 6));
    Key(10, 6);
  }
  EXPECT_EQ(victory, (std::vector<std::string>{"Normal", "Assassination", "Arms Race", "Team Traitors", "All Your Base",
                                               "The Mega Project", "Normal"}));
  std::vector<int32_t> align;
  for (int32_t step = 0; step < 4; ++step) {
    align.push_back(settings.AlignPlayers);
    Key(12, 1);
  }
  EXPECT_EQ(align, (std::vector<int32_t>{0, 1, 2, 0}));
  EXPECT_EQ(Shown(12, 2), "Avaria");
  EXPECT_EQ(Shown(12, 5), "English");
  EXPECT_EQ(Shown(5, 1), "Click");
  EXPECT_EQ(Shown(4, 0), "On");
  // Framerate reads like every other toggle; the developers' overlays after On keep their numbers.
  std::vector<std::string> framerate;
  for (int32_t step = 0; step < 4; ++step) {
    framerate.push_back(Shown(16, 0));
    Key(16, 0);
  }
  EXPECT_EQ(framerate, (std::vector<std::string>{"Off", "On", "2", "3"}));
  EXPECT_EQ(Shown(15, 4), "x 1.0");
  EXPECT_EQ(Shown(6, 0), "90%");
}

// Both buttons wrap at the ends, and the box is as wide for every value, so stepping never moves the menu; the
// same holds in the test language, whose texts are longer.
TEST_F(GameMenusTest, ClicksStepBothWaysAndTheBoxKeepsItsWidth) {
  for (const int32_t language : {0, 1}) {
    SCOPED_TRACE("language " + std::to_string(language));
    // The setup starts in language 0, so the switch is made on the second pass alone. Key '6' is
    // item 5, Language.
    if (settings.Language != language) {
      menu.SelectPage(12);
      ASSERT_TRUE(menu.OnDigitKey('6'));
      ASSERT_EQ(settings.Language, language);
    }
    // The first pass leaves the value where its clicks ended; a fixed start makes the wrap checks
    // below hold in both languages.
    settings.VictoryType = 0;
    menu.SelectPage(10);
    Click(10, 6, 2);
    EXPECT_EQ(settings.VictoryType, 5) << "a right click on the first value wraps to the last";
    Click(10, 6, 1);
    EXPECT_EQ(settings.VictoryType, 0) << "a left click on the last value wraps to the first";
    // An inset that leaves too little room makes the rows give way to the widest name and value there are.
    const int32_t width = 640;
    const int32_t wanted = 250;
    // The inset is collected at each of the six victory types. A set keeps one copy of equal
    // numbers, so a size of 1 at the end means that it did not change.
    std::set<int32_t> insets;
    for (int32_t step = 0; step < 6; ++step) {
      insets.insert(menu.RowsInset(font, width, wanted));
      // The wanted inset of 250 on both sides would leave 640 - 500 = 140 pixels. The inset
      // returned may be smaller, and what it leaves has to hold the name, the value and three
      // widths of " < ".
      const int32_t room = width - 2 * menu.RowsInset(font, width, wanted);
      const int32_t used = 3 * font.GetTextWidth(" < ") + font.GetTextWidth(Item(10, 6).c_str()) +
                           font.GetTextWidth(Shown(10, 6).c_str());
      EXPECT_GE(room, used) << Shown(10, 6);
      Click(10, 6, 1);
    }
    EXPECT_EQ(insets.size(), 1u) << "the box changed its width with the value";
  }
  // A right click on a line without a value changes nothing.
  menu.SelectPage(10);
  // The row position is worked out here again because Click insists that the menu handles the
  // click, whereas START, a plain item, has to refuse a right click.
  const int32_t m = font.GetLineHeight();
  const int32_t top = 2 * m + screen.height / 2 - menu.GetItemCount(10) * m / 2 - font.GetLeading() / 2;
  EXPECT_FALSE(menu.OnMouse(&screen, &font, Point(100, top + m / 2), 2, 0, 0));
  EXPECT_EQ(menu.GetCurrentPage(), 10);
  // The record still holds the note of the language switch, so the test searches for a screen
  // change rather than expecting an empty string.
  EXPECT_EQ(host.Take().find("screen"), std::string::npos);
}

TEST_F(GameMenusTest, RandomMapChoicesComeFromTheData) {
  const OptionItem* landscape = menu.GetItem(10, 3);
  ASSERT_EQ(landscape->choices.Count(), 4);
  EXPECT_TRUE(landscape->choices[0] == "Random");
  EXPECT_TRUE(landscape->choices[1] == "Coastline");
  EXPECT_TRUE(landscape->choices[3] == "Islands") << "a layout without a name repeats the one before";
  // The highest value is the last index, 3 for four choices, so stepping cannot run past the list.
  EXPECT_EQ(landscape->max, 3.0f);
  EXPECT_EQ(menu.GetItem(10, 4)->choices.Count(), 3);
  EXPECT_EQ(menu.GetItem(10, 5)->choices.Count(), 2) << "mutators offer no random entry";
  EXPECT_EQ(menu.GetItem(11, 0)->choices.Count(), 0);
  EXPECT_TRUE(menus.LandscapeName == "Random");

  // The rows build on one another: the second is out of range in all three lists and so expects
  // the names set by the first. Index 0 is "Random" for landscape and climate, which puts "Desert"
  // at 2, but mutators start with real data, which puts "Land War" at 1.
  struct Case {
    int32_t landscape;
    int32_t climate;
    int32_t mutator;
    const char* landscapeName;
    const char* climateName;
    const char* mutatorName;
  };
  const Case cases[] = {
      {2, 2, 1, "Islands", "Desert", "Land War"},
      {9, 7, 5, "Islands", "Desert", "Land War"},  // out of the lists: the names stay
      {0, 1, 0, "Random", "Grassland", "Normal"},
  };
  for (const Case& c : cases) {
    settings.Landscape = c.landscape;
    settings.Climate = c.climate;
    settings.Mutator = c.mutator;
    menus.BuildMenus();
    EXPECT_TRUE(menus.LandscapeName == c.landscapeName) << c.landscape;
    EXPECT_TRUE(menus.ClimateName == c.climateName) << c.climate;
    EXPECT_TRUE(settings.MutatorName == c.mutatorName) << c.mutator;
  }

  // Without data the lists keep only "Random", and the mutator item no choice at all.
  host.schema.Clear();
  // The choices come from the document at build time, so the cleared schema shows after a rebuild.
  menus.BuildMenus();
  EXPECT_EQ(menu.GetItem(10, 3)->choices.Count(), 1);
  EXPECT_EQ(menu.GetItem(10, 5)->choices.Count(), 0);
}

// Leaving the item out moves those behind it: Quit goes from item 6 to 5 and Unit Index from 4 to
// 3. The test therefore finds them by count or caption and runs them, to show that the actions
// move along with the items.
TEST_F(GameMenusTest, TheOrderItemIsOfferedOnlyWhereTheOrderPageCanOpen) {
  struct Case {
    const char* name;
    const char* host;
    bool offered;
  };
  const Case cases[] = {
      {"maker's host", "https://www.velmarn.example", true},
      {"no host", "", false},
      {"a host that is no address", "not a host", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host must be set before the rebuild, because the page gets its items there.
    SetWebHost(c.host);
    menus.BuildMenus();
    EXPECT_EQ(menu.FindItem(PageMainMenu, OrderCaptionDefault()) >= 0, c.offered);
    EXPECT_EQ(menu.GetItemCount(PageMainMenu), c.offered ? 7 : 6);
    EXPECT_EQ(Item(PageMainMenu, menu.GetItemCount(PageMainMenu) - 1), "Quit");
    // The items after it still do what their names say.
    host.Take();
    menu.SelectPage(PageMainMenu);
    menu.SelectItem(menu.GetItemCount(PageMainMenu) - 1);
    menu.ChangeCurrent(1, -1);
    EXPECT_EQ(host.Take(), "title demo");
    // The page is selected again because running the previous item may have moved the menu
    // elsewhere.
    menu.SelectPage(PageMainMenu);
    menu.SelectItem(menu.FindItem(PageMainMenu, "Unit Index"));
    menu.ChangeCurrent(1, -1);
    EXPECT_EQ(host.Take(), "unit index");
  }
}

TEST_F(GameMenusTest, DisplayModesAndTheResolutionItem) {
  Array<String> modes;
  // The four numbers are the least width and height and then the greatest, with 0 for no upper
  // limit. 320x240 falls to the size and 1024x768 to its 16 bits, leaving two modes. Without the
  // depth filter and with at most 1024 in width, it is 1920x1080 that drops out.
  ListDisplayModes(modes, true, 640, 480, 0, 0, TestModeAt, TestDesktop);
  ASSERT_EQ(modes.Count(), 2);
  EXPECT_TRUE(modes[0] == "800x600x32 60Hz");
  EXPECT_TRUE(modes[1] == "1920x1080x32 75Hz");
  modes.Clear();
  ListDisplayModes(modes, false, 0, 0, 1024, 0, TestModeAt, TestDesktop);
  EXPECT_EQ(modes.Count(), 3) << "no depth filter, at most 1024 wide";
  // A screen that reports no refresh rate (a virtual one) is shown without one, never as 0 Hz.
  EXPECT_TRUE(FormatDisplayMode(DisplayMode{1024, 768, 32, 0}) == "1024x768x32");
  EXPECT_TRUE(FormatDisplayMode(DisplayMode{1024, 768, 32, 75}) == "1024x768x32 75Hz");

  settings.ResolutionString = "1920x1080x32 75Hz";
  menus.BuildMenus();
  // The saved text is what picks the mode; the index is derived from it during the build. That way
  // the setting still finds its mode when the list has changed order.
  EXPECT_EQ(settings.Resolution, 1);
  EXPECT_EQ(Shown(4, 1), "1920x1080x32 75Hz");
  settings.ResolutionString = "640x480x32 60Hz";
  menus.BuildMenus();
  EXPECT_EQ(settings.Resolution, 1) << "a mode no longer offered keeps the index";

  // Two modes are offered and the index stands at 1, so one step wraps to 0. The text has to
  // follow the index, or the next build would search for the old mode.
  Key(4, 1);
  EXPECT_EQ(settings.Resolution, 0);
  EXPECT_TRUE(settings.ResolutionString == "800x600x32 60Hz") << "the chosen mode is kept for the next start";
}

TEST_F(GameMenusTest, SaveSlotsAreLabelledFromTheirHeaders) {
  for (int32_t page : {13, 14}) {
    for (int32_t slot = 0; slot < 5; ++slot) {
      // Row 2 asks the host for slot 3, the filled one. Its label joins climate, landscape, play
      // time, date and clock time.
      const std::string expected = slot == 2 ? "Desert Islands 2:05 - Date 7/14 18:03" : "Empty";
      EXPECT_EQ(std::string(menu.GetItemDesc(page, slot)), expected) << page << " " << slot;
    }
    EXPECT_EQ(std::string(menu.GetItemDesc(page, 5)), "Return to the previous menu");
  }
}

// The rows run in order on one menu and state carries over: the first resignation gets a name and
// a message, the second gets neither and stays on page 9. START must stay last, because it sets
// the language again, and with language 0 that turns the translation off for whatever would
// follow. The Return item also needs the right screen: it leads to page 0 from the title and to
// page 7 while playing.
TEST_F(GameMenusTest, ChoosingItemsCarriesOutTheirActionsInEveryLanguage) {
  struct Case {
    GameScreen screen;
    int32_t page;
    int32_t item;
    const char* calls;
    int32_t pageAfter;
  };
  const Case cases[] = {
      {GameScreen::Title, 0, 2, "order page closingad; end", 0},
      {GameScreen::Title, 0, 4, "unit index", 0},
      {GameScreen::Title, 0, 5, "screen 5", 0},
      {GameScreen::Title, 0, 6, "title demo", 0},
      {GameScreen::Title, 1, 0, "", 1},
      {GameScreen::Title, 4, 2, "window", 4},
      {GameScreen::Title, 5, 1, "key page", 5},
      {GameScreen::Title, 6, 0, "", 6},
      {GameScreen::Playing, 15, 1, "restart sound", 15},
      {GameScreen::Playing, 15, 2, "restart sound", 15},
      {GameScreen::Playing, 15, 3, "track 0", 15},
      {GameScreen::Playing, 15, 0, "key page", 15},
      {GameScreen::Title, 13, 5, "", 0},
      {GameScreen::Playing, 13, 5, "", 7},
      {GameScreen::Playing, 14, 5, "", 7},
      {GameScreen::Title, 13, 1, "load slot 2", 13},
      {GameScreen::Playing, 14, 4, "save slot 5", 14},
      {GameScreen::Playing, 7, 0, "resume", 0},
      {GameScreen::Playing, 7, 2, "", 14},
      {GameScreen::Playing, 7, 3, "", 13},
      {GameScreen::Playing, 7, 4, "minimize", 7},
      {GameScreen::Playing, 7, 1, "", 7},
      {GameScreen::Playing, 7, 1, "", 0},
      {GameScreen::Playing, 9, 0, "message Red Wolf has resigned. (4); resume", 0},
      {GameScreen::Playing, 9, 0, "", 9},
      {GameScreen::Playing, 8, 0, "leave game; screen 1", 0},
      {GameScreen::Title, 10, 0, "language 0; help languages\\en tutorial.txt; no mission; screen 2", 10},
  };
  // The actions follow the item's page and place, not its caption: in a translation, even one that gives two
  // items of a page the same caption, every item does what it does in English.
  const uint8_t fullScreen = settings.Fullscreen;
  for (const bool translated : {false, true}) {
    host.translating = translated;
    // The rows toggle full screen and use up the resignation, so both are put back; otherwise the
    // second pass would note "full screen" where "window" is expected.
    settings.Fullscreen = fullScreen;
    host.overrides[245] = host.overrides[247] = "Bildschirm";
    host.overrides[90] = "%s has resigned. (4)";
    host.resigned = false;
    menus.BuildMenus();
    if (translated) {
      // This confirms that the two captions really are equal, without which the translated pass
      // would not test what it is meant to.
      EXPECT_EQ(Item(4, 1), Item(4, 2));
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(Item(c.page, c.item) + " on page " + std::to_string(c.page));
      // The field is set directly, not through ChangeState, so that no screen note mixes with the
      // expected calls.
      host.screen = c.screen;
      host.Take();
      Key(c.page, c.item);
      EXPECT_EQ(host.Take(), c.calls);
      EXPECT_EQ(menu.GetCurrentPage(), c.pageAfter);
    }
  }
  EXPECT_EQ(settings.ShowTutorial, 1);
  EXPECT_EQ(settings.AskTutorial, 1);

  // In a campaign mission Save and Load keep the campaign's own save.
  host.mission = true;
  // Without a mission these two items open pages 14 and 13. Now they call the host at once and
  // resume the game, and both records are read together.
  Key(7, 2);
  Key(7, 3);
  EXPECT_EQ(host.Take(), "save campaign; resume; load campaign; resume");
}

// These menus are put together by hand and not built, to control which page the track item is on.
// The host reports one track at first, which would make the highest value 0, so the 1 that remains
// on page 18 shows that the item was left alone. With seven tracks the item on page 15 gets 6,
// since tracks count from 0. The menu without pages checks that a missing page 15 is tolerated and
// none is added.
TEST_F(GameMenusTest, TheMusicTrackItemFollowsThePlaylist) {
  int32_t trackValue = 0;
  OptionItemRecord track;
  track.name = "Music Track";
  track.kind = OptionIntRange;
  track.value = &trackValue;
  track.max = 1;
  track.step = 1;
  track.format = "%d";
  OptionMenu wide;
  for (int page = 0; page < 19; ++page) wide.AddPage("page", "");
  // An item goes to the page added last, so the number of pages added before this call decides
  // where it ends up.
  wide.AddItem(track);  // on the last page, 18
  GameMenus wideMenus{wide, host, host.Roles(), BindMenuSettings(settings)};
  wideMenus.UpdateMusicTrackOption();
  EXPECT_EQ(wide.GetItem(18, 0)->max, 1.0f) << "only page 15 holds the item";

  OptionMenu small;
  for (int page = 0; page <= 15; ++page) small.AddPage("page", "");
  small.AddItem(track);
  GameMenus smallMenus{small, host, host.Roles(), BindMenuSettings(settings)};
  host.musicTracks = 7;
  smallMenus.UpdateMusicTrackOption();
  EXPECT_EQ(small.GetItem(15, 0)->max, 6.0f);

  OptionMenu empty;
  GameMenus emptyMenus{empty, host, host.Roles(), BindMenuSettings(settings)};
  emptyMenus.UpdateMusicTrackOption();
  EXPECT_EQ(empty.GetPageCount(), 0);
}

TEST_F(GameMenusTest, ALanguageSwitchRebuildsEveryTextWithNothingLeftInTheFreedTable) {
  // Everything the tables and the menu hold is read; under AddressSanitizer a text left in a freed table fails.
  auto readEverything = [this]() {
    size_t total = 0;
    // The loop over each table stops at its null entry, so a table passed in here has to end with
    // one.
    for (const char* const* table : {menus.StanceNames(), menus.PlayerTypeNames(), menus.DifficultyNames(),
                                     menus.MapSizeNames(), menus.VictoryTypeNames(), menus.VictoryTypeDescriptions(),
                                     menus.ResourceAmountNames(), menus.RevealMapNames()})
      for (int32_t i = 0; table[i]; ++i) total += std::string(table[i]).size();
    for (int32_t page = 0; page < menu.GetPageCount(); ++page)
      for (int32_t item = 0; item < menu.GetItemCount(page); ++item)
        total += Item(page, item).size() + Shown(page, item).size();
    return total;
  };

  menu.SelectPage(12);
  ASSERT_TRUE(menu.OnDigitKey('6'));
  EXPECT_EQ(settings.Language, 1);
  // Exactly one note is expected: a single key press must set the language once, although the
  // whole menu is rebuilt while that key is still being handled.
  EXPECT_EQ(host.Take(), "language 1");
  EXPECT_EQ(menu.GetCurrentPage(), 12);
  EXPECT_EQ(menu.GetCurrentItem(), 5) << "the player stays on the Language item";
  EXPECT_EQ(Item(12, 5), "DE Language 374");
  EXPECT_STREQ(menus.DifficultyNames()[0], "DE Adaptive 790");
  EXPECT_EQ(Shown(10, 2), "DE Adaptive 790");
  EXPECT_GT(readEverything(), 0u);

  // Starting a game reads the language's table again: the names and menus follow it.
  const char* before = menus.DifficultyNames()[0];
  menu.SelectPage(10);
  ASSERT_TRUE(menu.OnDigitKey('1'));
  // The "de" in the help path comes from the language list that the host refills in SetLanguage,
  // so the language has to be set before the help window opens.
  EXPECT_EQ(host.Take(), "language 1; help languages\\de tutorial.txt; no mission; screen 2");
  EXPECT_NE(menus.DifficultyNames()[0], before);
  EXPECT_STREQ(menus.DifficultyNames()[0], "DE Adaptive 790");
  EXPECT_EQ(Item(10, 0), "DE START 333");
  EXPECT_GT(readEverything(), 0u);

  // Back to the first language, by the same item.
  menu.SelectPage(12);
  // With two languages, one step up from 1 wraps back to 0.
  ASSERT_TRUE(menu.OnDigitKey('6'));
  EXPECT_EQ(settings.Language, 0);
  EXPECT_EQ(Item(12, 5), "Language");
  EXPECT_GT(readEverything(), 0u);
}

// A translation is used when it has the single %s for the name, as in the first row. With %d in
// its place, or with a second %s and a %n, the English text is used instead, because such a
// pattern does not match the one name there is to fill in.
TEST_F(GameMenusTest, AResignationMessageFillsTheNameInCode) {
  struct Case {
    const char* translation;
    const char* message;
  };
  const Case cases[] = {
      {"%s hat aufgegeben. (4)", "message Red Wolf hat aufgegeben. (4); resume"},
      {"%d hat aufgegeben.", "message Red Wolf has resigned. (4); resume"},
      {"%s %s %n", "message Red Wolf has resigned. (4); resume"},
  };
  // The language and the flag are set by hand, without SetLanguage, so the overrides take effect
  // while nothing is noted and no table is freed.
  settings.Language = 1;
  host.translating = true;
  host.screen = GameScreen::Playing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.translation);
    host.overrides[90] = c.translation;
    // Without this reset the second row would get an empty name and so no message at all.
    host.resigned = false;
    menus.BuildMenus();
    host.Take();
    Key(9, 0);
    EXPECT_EQ(host.Take(), c.message);
  }
}

}  // namespace
