// The key bindings: defaults and names, "controls.xml" read and written, the key page driven and drawn.
#include "game/services/ControlSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "engine/os/KeyCodes.h"
#include "engine/text/Font.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/game/KeyTestSupport.h"

namespace {

std::string NameOf(ControlSettings& settings, int32_t action) {
  const String* name = settings.map.GetActionName(action);
  return name != nullptr && name->Text() != nullptr ? name->Text() : "";
}

std::string KeyNameOf(ControlSettings& settings, int32_t action) {
  const String name = settings.map.GetKeyName(settings.GetBoundKey(action));
  return name.Text() != nullptr ? name.Text() : "";
}

// A language whose action names and captions all differ from the English ones.
keytest::TableTexts Translated() {
  keytest::TableTexts texts;
  texts.texts[619] = "Aktion";
  texts.texts[626] = "Taktische Karte";
  texts.texts[627] = "Links";
  texts.texts[140] = "Gruppe %d";
  texts.texts[28] = "Symbol %d";
  texts.texts[650] = "Steuerung";
  texts.texts[655] = "Seite %d";
  return texts;
}

// Bindings set up as the shell does at start-up, with a private user folder and a 640 x 480 page whose fonts are
// 8 x 16 blocks.
class ControlSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.FillKeyNames();
    settings.SetDefaults();
    guitest::MakeBlockFont(font, 8, 16);
    ASSERT_TRUE(screen.Create(640, 480));
  }

  std::filesystem::path File() const { return folder.GameFolder() / "controls.xml"; }
  void Draw() { ASSERT_EQ(settings.DrawControlsPage(screen, &font, &font), 0); }
  // A click on the middle of the list row that shows action on the current page.
  void ClickRow(int32_t action) {
    settings.OnPageClick(320, settings.listTop + (action % settings.rowsPerPage) * settings.rowHeight + 8);
  }
  void WriteControls(const std::string& text) { filetest::WriteFile(File(), filetest::TextBytes(text)); }

  keytest::PrivateUserFolder folder;
  ControlSettings settings;
  Font font;
  Bitmap screen;
};

TEST_F(ControlSettingsTest, DefaultsBindEveryActionWithItsNameAndShownKey) {
  ASSERT_EQ(settings.map.ActionCount(), kControlActionCount);
  struct Case {
    int32_t action;
    const char* name;
    int32_t key;
    const char* shown;
  };
  const Case cases[] = {
      {kActionAction, "Action", 32, "Space"},
      {kActionSetSelection, "Set Selection", 16, "Shift"},
      {kActionExit, "Exit", 27, "Escape"},
      {kActionMinimize, "Minimize", 'M', "M"},
      {kActionScreenShot, "Screen shot", VK_F9, "F9"},
      {kActionAutoEngage, "Auto Engage", 192, "~"},
      {kActionSetGroupToggle, "Set Group Toggle", -1, "Unassigned"},
      {kActionRotateObject, "Rotate Object", -1, "Unassigned"},
      {kActionLockView, "Lock View", 'V', "V"},
      {kActionGroup1, "Group 1", '1', "1"},
      {kActionGroup1 + 8, "Group 9", '9', "9"},
      // The tenth group and icon take the '0' key after '9' on the top row.
      {kActionGroup1 + 9, "Group 10", '0', "0"},
      {kActionIcon1, "Icon 1", '1', "1"},
      {kActionIcon1 + 9, "Icon 10", '0', "0"},
      {kActionSwitchTabs, "Switch Tabs", -1, "Unassigned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NameOf(settings, c.action), c.name);
    EXPECT_EQ(settings.GetBoundKey(c.action), c.key);
    EXPECT_EQ(KeyNameOf(settings, c.action), c.shown);
  }
  // Codes no key gives show as their character or as a hexadecimal number.
  EXPECT_STREQ(settings.map.GetKeyName(134).Text(), "Dir pad");
  EXPECT_STREQ(settings.map.GetKeyName(0).Text(), "0x00");
  EXPECT_STREQ(settings.map.GetKeyName(58).Text(), ":");
  EXPECT_STREQ(settings.map.GetKeyName(200).Text(), "0xc8");
}

TEST_F(ControlSettingsTest, EveryKeyTheKeyboardDeliversHasAReadableName) {
  int32_t delivered = 0;
  for (int32_t code = 0; code < 256; ++code) {
    if (!IsHostKeyCode(code)) continue;
    ++delivered;
    SCOPED_TRACE(code);
    const std::string name = settings.map.GetKeyName(code).Text();
    EXPECT_EQ(name.rfind("0x", 0), std::string::npos) << name;
    // A letter or a digit is its own name; any other key's code read as a character names a different key.
    const bool ownCharacter = (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
    if (ownCharacter)
      EXPECT_EQ(name, std::string(1, static_cast<char>(code)));
    else
      EXPECT_NE(name, std::string(1, static_cast<char>(code)));
  }
  EXPECT_GT(delivered, 100);
  struct Case {
    int32_t code;
    const char* name;
  };
  const Case cases[] = {
      {VK_HOME, "Home"},
      {VK_END, "End"},
      {VK_PRIOR, "Page Up"},
      {VK_INSERT, "Insert"},
      {VK_NUMPAD0, "Num 0"},
      {VK_NUMPAD9, "Num 9"},
      {VK_DECIMAL, "Num ."},
      {VK_F1, "F1"},
      {VK_F12, "F12"},
      {VK_OEM_1, ";"},
      {VK_OEM_5, "\\"},
      {VK_OEM_7, "'"},
      {VK_SNAPSHOT, "Print Screen"},
  };
  for (const Case& c : cases) EXPECT_STREQ(settings.map.GetKeyName(c.code).Text(), c.name) << c.code;
}

TEST_F(ControlSettingsTest, LanguageNamesActionsAndCaptionsAndSwitchingBackRestoresEnglish) {
  const keytest::TableTexts german = Translated();
  settings.SetTexts(&german);
  settings.SetDefaults();
  EXPECT_EQ(NameOf(settings, kActionAction), "Aktion");
  EXPECT_EQ(NameOf(settings, kActionGroup1 + 9), "Gruppe 10");
  EXPECT_EQ(NameOf(settings, kActionIcon1 + 1), "Symbol 2");
  EXPECT_EQ(NameOf(settings, kActionExit), "Exit");
  EXPECT_STREQ(settings.captions[ControlSettings::kCaptionTitle].Text(), "Steuerung");

  // A translated numbered name whose conversion differs from the English one is never used as a format.
  keytest::TableTexts broken;
  broken.texts[140] = "Gruppe %s%n";
  settings.SetTexts(&broken);
  settings.SetDefaults();
  EXPECT_EQ(NameOf(settings, kActionGroup1 + 2), "Group 3");

  const keytest::TableTexts english;  // no texts: every answer is English
  settings.SetTexts(&english);
  settings.SetDefaults();
  EXPECT_EQ(NameOf(settings, kActionAction), "Action");
  const char* const englishCaptions[] = {
      "Customize Controls",           "Action",  "Button",   "Press a button to define \"%s\".",
      "Or click screen to unassign.", "Page %d", "Defaults", "Done"};
  ASSERT_EQ(settings.captions.Count(), ControlSettings::kCaptionCount);
  for (int32_t k = 0; k < ControlSettings::kCaptionCount; ++k)
    EXPECT_STREQ(settings.captions[k].Text(), englishCaptions[k]);
}

TEST_F(ControlSettingsTest, BindingOnThePageWritesTheFileAndSurvivesALanguageChange) {
  settings.open = true;
  Draw();
  ClickRow(kActionTacticalMap);
  EXPECT_EQ(settings.awaitingRow, kActionTacticalMap);
  ASSERT_FALSE(std::filesystem::exists(File()));
  settings.OnPageKeyDown('Q', false);
  EXPECT_EQ(settings.awaitingRow, -1);
  EXPECT_EQ(settings.GetBoundKey(kActionTacticalMap), 'Q');
  ASSERT_TRUE(std::filesystem::exists(File()));

  const std::string written = keytest::ReadText(File());
  EXPECT_EQ(written.rfind("<controls>\n", 0), 0u) << written;
  EXPECT_NE(written.find("<control name=\"Action\" value=\"32\" index=\"0\" />"), std::string::npos);
  EXPECT_NE(written.find("<control name=\"Tactical Map\" value=\"81\" index=\"7\" />"), std::string::npos);
  EXPECT_NE(written.find("<control name=\"Switch Tabs\" value=\"-1\" index=\"52\" />"), std::string::npos);

  // A language change rebuilds the defaults under the new names and reapplies the file by index.
  const keytest::TableTexts german = Translated();
  settings.SetTexts(&german);
  settings.SetDefaults();
  EXPECT_EQ(settings.Load(), 0);
  EXPECT_EQ(NameOf(settings, kActionTacticalMap), "Taktische Karte");
  EXPECT_EQ(settings.GetBoundKey(kActionTacticalMap), 'Q');
  EXPECT_EQ(settings.GetBoundKey(kActionLeft), VK_LEFT);
  EXPECT_EQ(keytest::ReadText(File()), written) << "loading never rewrites the file";

  // Bound in the other language, the binding holds when the first language comes back.
  settings.awaitingRow = kActionLeft;
  settings.AssignCapturedKey('J');
  const keytest::TableTexts english;  // no texts: every answer is English
  settings.SetTexts(&english);
  settings.SetDefaults();
  EXPECT_EQ(settings.Load(), 0);
  EXPECT_EQ(settings.GetBoundKey(kActionLeft), 'J');
  EXPECT_EQ(settings.GetBoundKey(kActionTacticalMap), 'Q');
}

TEST_F(ControlSettingsTest, AStoredColonOnTheTenthGroupOrIconBecomesTheZeroKey) {
  // Files written before the tenth group and icon had the '0' key hold 58, which no key gives.
  WriteControls(
      "<controls><control index=\"41\" value=\"58\"/><control index=\"51\" value=\"58\"/>"
      "<control index=\"40\" value=\"58\"/></controls>");
  EXPECT_EQ(settings.Load(), 0);
  EXPECT_EQ(settings.GetBoundKey(kActionGroup1 + 9), '0');
  EXPECT_EQ(settings.GetBoundKey(kActionIcon1 + 9), '0');
  // Only those two: any other action keeps what the file says.
  EXPECT_EQ(settings.GetBoundKey(kActionGroup1 + 8), 58);
}

TEST_F(ControlSettingsTest, DefaultsButtonRestoresAndSavesAndClicksWhileWaitingUnbind) {
  settings.open = true;
  Draw();
  settings.GetBoundKey(kActionPauseGame) = 'Z';
  settings.GetBoundKey(kActionHelp) = -1;

  // While a key is awaited, any click (even on a button) unbinds that action and saves.
  ClickRow(kActionExit);
  ASSERT_EQ(settings.awaitingRow, kActionExit);
  settings.OnPageClick(settings.doneButton.left + 1, settings.doneButton.top + 1);
  EXPECT_EQ(settings.GetBoundKey(kActionExit), -1);
  EXPECT_TRUE(settings.open);
  ASSERT_TRUE(std::filesystem::exists(File()));
  EXPECT_NE(keytest::ReadText(File()).find("name=\"Exit\" value=\"-1\""), std::string::npos);

  settings.OnPageClick(settings.defaultsButton.left, settings.defaultsButton.top);
  EXPECT_EQ(settings.GetBoundKey(kActionExit), VK_ESCAPE);
  EXPECT_EQ(settings.GetBoundKey(kActionPauseGame), 'P');
  EXPECT_EQ(settings.GetBoundKey(kActionHelp), 'H');
  ControlSettings reloaded;
  reloaded.SetDefaults();
  reloaded.GetBoundKey(kActionPauseGame) = 0;
  EXPECT_EQ(reloaded.Load(), 0);
  EXPECT_EQ(reloaded.GetBoundKey(kActionPauseGame), 'P');
  EXPECT_EQ(reloaded.GetBoundKey(kActionExit), VK_ESCAPE);

  settings.OnPageClick(settings.doneButton.left, settings.doneButton.bottom - 1);
  EXPECT_FALSE(settings.open);
}

TEST_F(ControlSettingsTest, DamagedFilesBindOnlyTheirSoundEntriesAndStayAsTheyWere) {
  struct Case {
    const char* name;
    const char* file;
    int32_t result;
    int32_t tacticalMapKey;  // default 'W'
    int32_t leftKey;         // default VK_LEFT
    const char* logged;      // a fragment of the log, or "" when nothing may be logged
  };
  const Case cases[] = {
      {"not XML", "<controls><control index=\"7\" value=\"81\"", 1, 'W', VK_LEFT, "not readable XML"},
      {"empty", "", 1, 'W', VK_LEFT, "not readable XML"},
      {"no controls element", "<keys><control index=\"7\" value=\"81\"/></keys>", E_FAIL, 'W', VK_LEFT,
       "no \"controls\" element"},
      {"value not a number", "<controls><control index=\"7\" name=\"Tactical Map\" value=\"abc\"/></controls>", 0, 'W',
       VK_LEFT, "entry 1 of"},
      {"value with trailing text", "<controls><control index=\"7\" value=\"81x\"/></controls>", 0, 'W', VK_LEFT,
       "no numeric value (\"81x\")"},
      {"value missing", "<controls><control index=\"7\" name=\"Tactical Map\"/></controls>", 0, 'W', VK_LEFT,
       "no numeric value"},
      {"value too large", "<controls><control index=\"7\" value=\"99999999999\"/></controls>", 0, 'W', VK_LEFT,
       "no numeric value"},
      {"signed value between blanks", "<controls><control index=\"7\" value=\" +81 \"/></controls>", 0, 'Q', VK_LEFT,
       ""},
      {"unknown index", "<controls><control index=\"53\" name=\"Tactical Map\" value=\"81\"/></controls>", 0, 'W',
       VK_LEFT, "action index \"53\""},
      {"negative index", "<controls><control index=\"-1\" value=\"81\"/></controls>", 0, 'W', VK_LEFT,
       "action index \"-1\""},
      {"index not a number", "<controls><control index=\"seven\" value=\"81\"/></controls>", 0, 'W', VK_LEFT,
       "action index \"seven\""},
      {"names only", "<controls><control name=\"Tactical Map\" value=\"81\"/></controls>", 0, 'Q', VK_LEFT, ""},
      {"name of another language", "<controls><control name=\"Taktische Karte\" value=\"81\"/></controls>", 0, 'W',
       VK_LEFT, "names no action (\"Taktische Karte\")"},
      {"name in other letter case", "<controls><control name=\"tactical map\" value=\"81\"/></controls>", 0, 'W',
       VK_LEFT, "names no action"},
      {"index wins over name", "<controls><control index=\"8\" name=\"Tactical Map\" value=\"81\"/></controls>", 0, 'W',
       'Q', ""},
      {"later entry wins",
       "<controls><control index=\"7\" value=\"81\"/><control name=\"Tactical Map\" value=\"69\"/></controls>", 0, 'E',
       VK_LEFT, ""},
      {"values as properties",
       "<controls><control><property name=\"index\" value=\"8\"/><property name=\"value\" value=\"-1\"/></control>"
       "</controls>",
       0, 'W', -1, ""},
      {"one damaged entry among sound ones",
       "<controls><control index=\"7\" value=\"\"/><other index=\"7\" value=\"70\"/>"
       "<control index=\"8\" value=\" 74 \"/></controls>",
       0, 'W', 'J', "entry 1 of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.SetDefaults();
    WriteControls(c.file);
    keytest::LogCapture log;
    EXPECT_EQ(settings.Load(), c.result);
    EXPECT_EQ(settings.GetBoundKey(kActionTacticalMap), c.tacticalMapKey);
    EXPECT_EQ(settings.GetBoundKey(kActionLeft), c.leftKey);
    EXPECT_EQ(settings.GetBoundKey(kActionExit), VK_ESCAPE);
    if (*c.logged == '\0')
      EXPECT_EQ(log.Text(), "");
    else
      EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
    EXPECT_EQ(keytest::ReadText(File()), c.file);
  }

  // No file at all is the first start: nothing changes and nothing is logged.
  std::filesystem::remove(File());
  keytest::LogCapture log;
  EXPECT_EQ(settings.Load(), 1);
  EXPECT_EQ(log.Text(), "");
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(ControlSettingsTest, AFailedWriteIsReportedAndLeavesNoFile) {
  // A folder where the file should be makes the final rename fail.
  std::filesystem::create_directories(File());
  keytest::LogCapture log;
  EXPECT_LT(settings.Save(), 0);
  EXPECT_NE(log.Text().find("cannot write"), std::string::npos) << log.Text();
  EXPECT_TRUE(std::filesystem::is_directory(File()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.GameFolder()), {}), 1);
}

TEST_F(ControlSettingsTest, KeysMoveTheCursorAndPagesEvenBeforeThePageWasDrawn) {
  settings.open = true;
  // Before the first drawing the page has no rows: the cursor moves, the page stays, nothing divides by zero.
  ASSERT_EQ(settings.rowsPerPage, 0);
  for (int i = 0; i < 30; ++i) settings.OnPageKeyDown(VK_DOWN, false);
  EXPECT_EQ(settings.cursorRow, 30);
  EXPECT_EQ(settings.page, 0);
  EXPECT_EQ(settings.NextPage(), 1);
  settings.OnPageKeyDown('2', true);
  EXPECT_EQ(settings.page, 0);
  settings.OnPageClick(0, 0);
  EXPECT_EQ(settings.awaitingRow, -1);

  Draw();
  ASSERT_EQ(settings.rowsPerPage, 22);
  settings.OnPageKeyDown(VK_UP, false);
  EXPECT_EQ(settings.cursorRow, 29);
  EXPECT_EQ(settings.page, 1);
  for (int i = 0; i < 40; ++i) settings.OnPageKeyDown(VK_DOWN, false);
  EXPECT_EQ(settings.cursorRow, kControlActionCount - 1);
  EXPECT_EQ(settings.page, 2);
  for (int i = 0; i < 60; ++i) settings.OnPageKeyDown(VK_UP, false);
  EXPECT_EQ(settings.cursorRow, 0);
  EXPECT_EQ(settings.page, 0);

  // The page button runs 1, 2 and back to 1; the phone's "2" also puts the cursor on the page's first row.
  const int pages[] = {1, 2, 0};
  for (int expected : pages) {
    settings.OnPageClick(settings.pageButton.left, settings.pageButton.top);
    EXPECT_EQ(settings.page, expected);
  }
  settings.OnPageKeyDown('2', true);
  EXPECT_EQ(settings.page, 1);
  EXPECT_EQ(settings.cursorRow, 22);
  settings.OnPageKeyDown('2', false);
  EXPECT_EQ(settings.page, 1) << "the digits act only with the phone controls";
}

TEST_F(ControlSettingsTest, KeyCaptureTakesTheNextKeyWhateverItIs) {
  settings.open = true;
  settings.cursorRow = kActionPauseGame;
  settings.OnPageKeyDown(VK_RIGHT, false);
  EXPECT_EQ(settings.awaitingRow, kActionPauseGame);
  // Escape while waiting is the new key, not a way out.
  settings.OnPageKeyDown(VK_ESCAPE, false);
  EXPECT_EQ(settings.GetBoundKey(kActionPauseGame), VK_ESCAPE);
  EXPECT_TRUE(settings.open);
  EXPECT_TRUE(std::filesystem::exists(File()));

  // Navigation follows the bindings: with Up rebound, the arrow no longer moves the cursor.
  settings.GetBoundKey(kActionUp) = 'K';
  settings.OnPageKeyDown(VK_UP, false);
  EXPECT_EQ(settings.cursorRow, kActionPauseGame);
  settings.OnPageKeyDown('K', false);
  EXPECT_EQ(settings.cursorRow, kActionPauseGame - 1);

  settings.OnPageKeyDown(' ', false);
  EXPECT_EQ(settings.awaitingRow, kActionPauseGame - 1);
  settings.OnPageKeyDown(VK_F5, false);
  EXPECT_EQ(settings.GetBoundKey(kActionPauseGame - 1), VK_F5);

  // Exit is the Escape binding: it now belongs to "Exit" and to "Pause Game", and closes the page.
  settings.OnPageKeyDown(VK_ESCAPE, false);
  EXPECT_FALSE(settings.open);
  settings.open = true;
  settings.OnPageKeyDown('3', true);
  EXPECT_FALSE(settings.open);
}

TEST_F(ControlSettingsTest, ClicksPickTheRowUnderThePointerOnTheShownPageOnly) {
  Draw();
  settings.page = 2;
  struct Case {
    const char* name;
    int32_t y;
    int32_t row;
  };
  const Case cases[] = {
      {"first row of page 3", 76, 44},
      {"last action", 76 + 8 * 16, 52},
      {"past the last action", 76 + 9 * 16, -1},
      // Division truncates toward zero, so less than a row above the list still counts as its first row.
      {"just above the list", 70, 44},
      {"a whole row above the list", 59, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.awaitingRow = -1;
    settings.OnPageClick(200, c.y);
    EXPECT_EQ(settings.awaitingRow, c.row);
  }
  settings.page = 0;
  settings.awaitingRow = -1;
  settings.OnPageClick(200, 76 + 22 * 16);
  EXPECT_EQ(settings.awaitingRow, -1) << "the next page's first row is not on this page";
}

TEST_F(ControlSettingsTest, PageLayoutAndTextsAreDrawnPlain) {
  settings.awaitingRow = kActionTacticalMap;
  settings.cursorRow = 1;
  screen.Fill(0x123456);
  Draw();
  EXPECT_EQ(settings.defaultsButton, Rect(158, 444, 258, 464));
  EXPECT_EQ(settings.pageButton, Rect(270, 444, 370, 464));
  EXPECT_EQ(settings.doneButton, Rect(382, 444, 482, 464));
  EXPECT_EQ(settings.listTop, 76);
  EXPECT_EQ(settings.rowHeight, 16);
  EXPECT_EQ(settings.rowsPerPage, 22);
  // The page covers what the screen showed in an even grey; its list has the option menu's look, a dark backing
  // with a light rim.
  EXPECT_EQ(screen.GetPixel(0, 0), 0x808080u) << "nothing of the screen behind shows";
  EXPECT_EQ(screen.GetPixel(639, 479), 0x808080u);
  EXPECT_EQ(screen.GetPixel(96, 44), 0xB0C8E0u) << "the list's outline";
  EXPECT_EQ(guitest::ReadRow(screen, 104, 76 + 8, 8).substr(0, 6), "Action");
  EXPECT_EQ(screen.GetPixel(100, 76 + 16), 0xB0C8E0u) << "the cursor row's outline";
  EXPECT_EQ(screen.GetPixel(100, 76 + 7 * 16), 0xFFFFFFu) << "the awaited row's outline";
  // The prompt has a box of its own over the rows: its outline lies just above the prompt's line.
  EXPECT_EQ(screen.GetPixel(320, 240 - 8), 0xFFFFFFu) << "the prompt box's outline";

  const auto centredText = [&](int y, const std::string& expected) {
    const int left = 320 - int(expected.size()) * 8 / 2;
    EXPECT_EQ(guitest::ReadRow(screen, left, y + 8, 8).substr(0, expected.size()), expected);
  };
  centredText(240, "Press a button to define \"Tactical Map\".");

  // Translated captions are filled in code: one that is not a fitting format gives the English one, and a
  // percent sign in a name stays a percent sign.
  keytest::TableTexts texts;
  texts.texts[653] = "%s%s%n";
  texts.texts[626] = "Karte 100%";
  texts.texts[655] = "Seite %d";
  settings.SetTexts(&texts);
  settings.SetDefaults();
  settings.page = 1;
  settings.awaitingRow = kActionTacticalMap;
  Draw();
  centredText(240, "Press a button to define \"Karte 100%\".");
  // The buttons are dimmed while a key is awaited, so the page button is read once the wait is over. It names
  // the page it leads to: from the second page the third, from the last the first.
  settings.awaitingRow = -1;
  Draw();
  const int pageLeft = 320 - 7 * 8 / 2;
  EXPECT_EQ(guitest::ReadRow(screen, pageLeft, 444 + 10, 8).substr(0, 7), "Seite 3");
  settings.page = 2;
  Draw();
  EXPECT_EQ(guitest::ReadRow(screen, pageLeft, 444 + 10, 8).substr(0, 7), "Seite 1");
}

}  // namespace
