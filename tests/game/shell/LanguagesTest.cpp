// The language list, the first-run choice and the language switch with everything it re-sets: texts, fonts,
// help panel, players, hooks and the captions read back from the widgets.
#include "game/shell/LanguageChange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "engine/text/Font.h"
#include "game/interface/CommandMenu.h"
#include "game/interface/TextPanel.h"
#include "game/shell/FontRegistry.h"
#include "game/services/GuiLayout.h"
#include "game/shell/GuiPictures.h"
#include "game/world/PlayerTables.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/LanguageWidgets.h"

namespace {

// Switches languages on real widgets and reads the results back from the places a player would see
// them. The fixture writes text files, fonts and players to a scratch folder, lays the widgets out
// and builds the language list; after that, Apply stores an index and runs ApplyLanguage on the
// shared context. Pop-up captions are recovered from drawn pixels, while panels, fonts, players
// and hook counters are read directly. State carries over from one Apply to the next within a
// test, so switching back to English also shows that nothing of the previous language is left.
const char kSchema[] =
    "<languages>"
    "<language Name=\"English\" Code=\"en\" DefaultTeam=\"0\"/>"
    "<language Name=\"Deutsch\" Code=\"de\" DefaultTeam=\"3\" Kerning1=\"4\" Leading1=\"5\"/>"
    "<language Name=\"Nihongo\" Code=\"ja\" Unicode=\"1\"/>"
    "</languages>";

constexpr int kGlyph = 8;  // width of every glyph of the test strips

// The words a block font drew along row y: runs of glyph pixels read one glyph per kGlyph columns.
std::vector<std::string> WordsInRow(const Bitmap& screen, int y, int left, int right) {
  // Colour is used as data here: a glyph pixel has 01 in its red byte and the character code in
  // its lowest byte, so 0x01004F reads as O. The green byte is masked out. Codes below 32 count as
  // background.
  std::vector<std::string> words;
  std::string word;
  for (int x = left; x < right;) {
    const uint32_t pixel = screen.GetPixel(x, y);
    if ((pixel & 0xFF0000) == 0x010000 && (pixel & 0xFF) >= 32) {
      word += char(pixel & 0xFF);
      // Skipping a whole glyph width stops the same letter from being read again from its next
      // column. With OK drawn at x = 100, O is read at 100, K at 108, and the background at 116
      // ends the word.
      x += kGlyph;
      continue;
    }
    if (!word.empty()) words.push_back(word);
    word.clear();
    ++x;
  }
  // A word that runs up to the right limit has no background column after it, so it is still
  // pending when the loop ends.
  if (!word.empty()) words.push_back(word);
  return words;
}

// The button captions of the open pop-up: the lowest row of its box that holds text.
std::vector<std::string> ButtonCaptions(MessageDialog& dialog, Bitmap& screen, int flags) {
  // Pixels of an earlier pop-up would be read as captions, so the screen is wiped and the dialog
  // emptied before the new item is added. This lets one test call the helper repeatedly with
  // different flags.
  screen.Fill(0);
  dialog.Clear();
  dialog.Add(&screen, "?", -1, -1, flags, 1, -1, -1);
  dialog.SkipDelay();
  dialog.Draw(&screen, 255, 0, 0);
  const DialogItem* item = dialog.GetCurrentItem();
  if (item == nullptr) return {};
  // The bottom edge is exclusive, hence the start at bottom - 1. Going upwards meets the button
  // row before the message, so the question mark is not returned as a caption.
  for (int y = item->bottom - 1; y >= item->top; --y) {
    std::vector<std::string> words = WordsInRow(screen, y, item->left, item->right);
    if (!words.empty()) return words;
  }
  return {};
}

// Counts the calls the language switch makes to its hooks. The counters are not reset between
// switches, so a test compares them with the number of Apply calls made so far.
class RecordingHooks final : public LanguageHooks {
 public:
  void ReloadKeyBindings() override { ++keyBindings; }
  void BuildMenus() override { ++menus; }
  int keyBindings = 0;
  int menus = 0;
};

// The widgets are a base, so they outlive the language that captions them.
class LanguagesTest : public ::testing::Test, protected testsupport::LanguageWidgets {
 protected:
  // The order matters: the files must exist before the fonts are loaded from them, and the list
  // must be built before the first Apply. A failed ASSERT here leaves SetUp at once, and
  // GoogleTest then skips the test body.
  void SetUp() override {
    const std::filesystem::path& root = folder.Path();
    // Text 47 takes %s here but %d in the English file, while text 90 takes %d in both; the
    // caption test needs this difference. There is no German tutorial and no Japanese text file,
    // and tests depend on those gaps too.
    gametest::WriteText(root, "languages\\qrd de.txt",
                        "0227 JA\r\n0229 NEIN\r\n0048 GUT\r\n0500 Nordia\r\n0937 Hilfe gibt es hier:\r\n"
                        "0047 Gruppe %s gesetzt.\r\n0090 Seite %d\r\n");
    gametest::WriteText(root, "languages\\qrd en.txt", "0047 Group %d set.\r\n0090 Page %d\r\n");
    gametest::WriteText(root, "languages\\en tutorial.txt", "English help");
    gametest::WriteText(root, "players.xml",
                        "<players><player Name=\"Aurelia\" Color=\"60 120 240\"/>"
                        "<player Name=\"Borealis\" Color=\"224 60 60\"/></players>");
    gametest::WriteStrip(root, "gui\\fonts\\block.bmp", kGlyph, 12);
    for (const char* name : {"f16.dat", "f24.dat", "f30.dat"}) {
      std::filesystem::copy_file(std::filesystem::path(TIDEFRONT_BINARY_DIR) / name, root / name);
    }
    for (const char* name : {"Help", "Menu", "MenuDesc", "CommandTab", "CommandIcon"}) {
      ASSERT_EQ(fonts.AddFont("gui\\fonts\\block.bmp", name, 0, 0xFFFFFF, 1), 0);
    }
    ASSERT_TRUE(screen.Create(1024, 768));
    fonts.SetTarget(&screen);
    ASSERT_TRUE(skin.Create(30, 30));
    skin.Fill(0x203040);
    pictures.Dialog = &skin;

    gametest::Xml config(
        "<config TextPos=\"8 8\" TextSize=\"420 96\" ScrollBorder=\"8\" MapPos=\"234 356\" MenuBorder=\"180\""
        " UpdateRegionLR=\"640 340\"/>");
    LayOut(config.Root());

    Connect(schema.Document());
    context.helpAddress = "https://example.test/qrd/help.html";
    context.smoothScrollBorder = 4;
    context.hooks = &hooks;
    languages.BuildLanguageList(&schema.Document(), false, "en");
  }

  // The index reaches ApplyLanguage through the context instead of as an argument, because the
  // switch may write a clamped value back. In this schema 0 is English, 1 Deutsch and 2 Nihongo.
  void Apply(int32_t chosen) {
    language = chosen;
    ApplyLanguage(languages, context);
  }

  // Members are built in the order they are declared, so the folder has to come before the member
  // that takes its path.
  gametest::ScratchFolder folder;
  gametest::CurrentFolder current{folder.Path()};
  gametest::LooseFiles loose;
  gametest::LogCapture log;
  gametest::Xml schema{kSchema};
  RecordingHooks hooks;
  Languages languages;
};

// A language matches when its code begins with the interface code: de finds de and de-ch but not
// ade, whereas ad does find ade. An empty interface code matches nothing, and without a first run
// no choice is made. A match other than English also turns the English voices off.
TEST_F(LanguagesTest, FirstRunPicksTheLanguageOfTheInterfaceCode) {
  gametest::Xml many(
      "<languages><language Name=\"English\" Code=\"en\"/><language Name=\"Deutsch\" Code=\"de\" DefaultTeam=\"3\"/>"
      "<language Name=\"Schwiizerdütsch\" Code=\"de-ch\"/><language Name=\"Other\" Code=\"ade\" DefaultTeam=\"9\"/>"
      "<language Code=\"fr\"/></languages>");
  struct Case {
    const char* code;
    bool firstRun;
    bool matched;
    int language;
    bool hasTeam;
    int team;
    bool voicesOff;
  };
  const Case cases[] = {
      {"de", true, true, 2, true, 3, true},  // de and de-ch match, the last wins; the team came from de
      {"en", true, true, 0, false, 0, false},   {"fr", true, true, 4, false, 0, true},
      {"ad", true, true, 3, true, 9, true},     {"it", true, false, 0, false, 0, false},
      {"de", false, false, 0, false, 0, false}, {"", true, false, 0, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << (c.firstRun ? " first run" : ""));
    // A fresh list for each case keeps an earlier choice from showing up in the next one.
    Languages list;
    const FirstRunLanguage choice = list.BuildLanguageList(&many.Document(), c.firstRun, c.code);
    EXPECT_EQ(choice.matched, c.matched);
    EXPECT_EQ(choice.language, c.language);
    EXPECT_EQ(choice.hasTeam, c.hasTeam);
    EXPECT_EQ(choice.playerTeam, c.team);
    EXPECT_EQ(choice.englishVoicesOff, c.voicesOff);
    // The list does not depend on the choice, and a language without a name keeps its place as an
    // empty entry. Leaving it out would shift the indices that the language setting stores.
    ASSERT_EQ(list.GetLanguageNames().Count(), 5);
    EXPECT_STREQ(list.GetLanguageNames()[2].Text(), "Schwiizerdütsch");
    EXPECT_TRUE(list.GetLanguageNames()[4].IsEmpty());
  }
}

TEST_F(LanguagesTest, TheLanguageSettingIsClampedIntoTheList) {
  gametest::Xml five(
      "<languages><language Name=\"A\" Code=\"a\"/><language Name=\"B\" Code=\"b\"/><language Name=\"C\" Code=\"c\"/>"
      "<language Name=\"D\" Code=\"d\"/><language Name=\"E\"/></languages>");
  Languages list;
  list.BuildLanguageList(&five.Document(), false, "en");
  // Just the schema and the setting are filled in, so this also requires the switch to work
  // without widgets, players or hooks.
  LanguageContext bare;
  bare.schema = &five.Document();
  int32_t chosen = 7;
  bare.language = &chosen;
  ApplyLanguage(list, bare);
  // Five languages give the indices 0 to 4, so 7 becomes 4 and, further down, -3 becomes 0. The
  // corrected value is written back through the pointer.
  EXPECT_EQ(chosen, 4);
  EXPECT_STREQ(list.GetLanguageCode().Text(), "en");  // a language without a code uses English file names
  chosen = -3;
  ApplyLanguage(list, bare);
  EXPECT_EQ(chosen, 0);
  EXPECT_STREQ(list.GetLanguageCode().Text(), "a");

  // A schema without languages leaves only the built-in one.
  gametest::Xml none("<other/>");
  Languages empty;
  empty.BuildLanguageList(&none.Document(), true, "de");
  bare.schema = &none.Document();
  chosen = 2;
  ApplyLanguage(empty, bare);
  EXPECT_EQ(chosen, 0);
  EXPECT_STREQ(empty.GetLanguageCode().Text(), "en");
  EXPECT_STREQ(empty.GetText(227, "YES"), "YES");
}

TEST_F(LanguagesTest, ALanguageChangeResetsEveryCaptionAndText) {
  Apply(0);
  // The English file has no entry for this caption, so OK is the built-in fallback. The German
  // file replaces it with text 48.
  EXPECT_EQ(ButtonCaptions(dialog, screen, DialogOk), std::vector<std::string>({"OK"}));
  ASSERT_EQ(players.Count(), 2);
  EXPECT_STREQ(players.GetName(0).Text(), "Aurelia");
  EXPECT_STREQ(helpPanel.text.Text(), "English help");

  // A screen shows its buttons with captions from the text table.
  ASSERT_TRUE(buttons.BeginLayout(5));
  buttons.AddButton(29, 10, 10, 0, languages.GetText(227, "YES"), PanelFixedRect, 40, 20, nullptr);

  Apply(1);
  EXPECT_EQ(ButtonCaptions(dialog, screen, DialogOk), std::vector<std::string>({"GUT"}));
  EXPECT_EQ(ButtonCaptions(dialog, screen, DialogYesNo), std::vector<std::string>({"JA", "NEIN"}));
  // Text 500 replaces the first player's name. The German file offers nothing for the second,
  // which keeps the name from players.xml.
  EXPECT_STREQ(players.GetName(0).Text(), "Nordia");
  EXPECT_STREQ(players.GetName(1).Text(), "Borealis");
  // No German tutorial: the help panel points at the help page, in German.
  EXPECT_STREQ(helpPanel.text.Text(), "Hilfe gibt es hier:\r\nhttps://example.test/qrd/help.html");
  // The panel forgot its buttons, so the screen adds them again in the new language.
  ASSERT_TRUE(buttons.BeginLayout(5));
  buttons.AddButton(29, 10, 10, 0, languages.GetText(227, "YES"), PanelFixedRect, 40, 20, nullptr);
  EXPECT_STREQ(buttons.GetButton(0)->caption.Text(), "JA");
  // Checked against the English table as it loaded: a changed conversion falls back to English.
  EXPECT_STREQ(languages.GetText(47, "Group %d set."), "Group %d set.");
  EXPECT_TRUE(log.Contains("Text 47 refused"));
  // The conversion agrees with the English text, so this translation is accepted, unlike text 47
  // above.
  EXPECT_STREQ(languages.GetText(90, "Page %d"), "Seite %d");
  EXPECT_EQ(hooks.keyBindings, 2);
  EXPECT_EQ(hooks.menus, 2);
  EXPECT_EQ(layout.MenuLayout.inset, layout.MenuBorder / 2);

  // Returning to English must bring back the fallback captions and the name from players.xml, so
  // German texts may not linger where the English file has no entry of its own.
  Apply(0);
  EXPECT_EQ(ButtonCaptions(dialog, screen, DialogYesNo), std::vector<std::string>({"YES", "NO"}));
  EXPECT_STREQ(players.GetName(0).Text(), "Aurelia");
  EXPECT_STREQ(languages.GetText(90, "Page %d"), "Page %d");
}

TEST_F(LanguagesTest, HelpPanelTakesItsBoxFromTheLayout) {
  Apply(0);
  // s = ScrollBorder x SmoothScrollBorder = 32; view (0, 0, 1024, 628); map at y 644.
  EXPECT_EQ(helpPanel.left, 32);
  EXPECT_EQ(helpPanel.top, 104);
  EXPECT_EQ(helpPanel.right, 32 + 400);
  // The height is 628 - 32 - 104 = 492, which puts the bottom at 596. That leaves the same 32
  // pixels below the panel as to its left.
  EXPECT_EQ(helpPanel.bottom, 104 + (628 - 32 - 104));
  EXPECT_EQ(helpPanel.font, fonts.FindFont("Help"));
  EXPECT_EQ(helpPanel.picture1, &skin);
  EXPECT_EQ(helpPanel.value1, 6);
  EXPECT_EQ(helpPanel.value2, 14);
}

TEST_F(LanguagesTest, AUnicodeLanguageMapsTheUnicodeFontsAndTheWidgetsTakeThem) {
  Apply(1);
  // The pointer is fetched once and used after every later switch, so the registry has to change
  // this font in place instead of replacing it.
  Font* font16 = fonts.GetUnicodeFont(FontRegistry::Unicode16);
  EXPECT_FALSE(font16->IsUnicodeMapped());
  // These are Kerning1 and Leading1 of the German entry. They apply although the font is not
  // mapped for Unicode.
  EXPECT_EQ(font16->GetSpacing(), 4);
  EXPECT_EQ(font16->GetLeading(), 5);
  EXPECT_EQ(commandMenu.TabFont, fonts.GetListFont(3));

  Apply(2);
  EXPECT_TRUE(languages.IsUnicodeLanguage());
  EXPECT_TRUE(font16->IsUnicodeMapped());
  EXPECT_TRUE(fonts.GetUnicodeFont(FontRegistry::Unicode30)->IsUnicodeMapped());
  // The Japanese entry sets no kerning or leading, so 2 and 1 are defaults. Had the German values
  // stayed behind, 4 and 5 would appear here.
  EXPECT_EQ(font16->GetSpacing(), 2);
  EXPECT_EQ(font16->GetLeading(), 1);
  EXPECT_EQ(fonts.GetUnicodeFont(FontRegistry::Unicode24)->GetLeading(), -2);
  EXPECT_EQ(commandMenu.TabFont, font16);
  EXPECT_EQ(commandMenu.IconFont, font16);
  EXPECT_EQ(helpPanel.font, font16);
  // Its text file is missing: every text stays English.
  EXPECT_TRUE(log.Contains("Language file languages/qrd ja.txt not found"));
  EXPECT_STREQ(languages.GetText(227, "YES"), "YES");

  Apply(0);
  EXPECT_FALSE(font16->IsUnicodeMapped());
  // The widgets must let go of the Unicode font once it is unmapped, so the tab goes back to the
  // list font it had under German.
  EXPECT_EQ(commandMenu.TabFont, fonts.GetListFont(3));
}

}  // namespace
