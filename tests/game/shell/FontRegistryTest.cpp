// The named fonts of the GUI config: which element wins, what each attribute does, the fonts start-up needs,
// and the Unicode fonts that stand in for them.
#include "game/shell/FontRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Result.h"
#include "engine/text/Font.h"
#include "tests/game/GameTestSupport.h"

namespace {

// Loads named fonts from short config texts into a FontRegistry and checks which element wins, how
// its attributes arrive, and what lookups return once a Unicode language is on. SetUp writes three
// bitmap strips whose line heights, 12, 30 and 40, differ, so a line height tells which file a
// font came from. Load passes the parsed root and its first "config" child to LoadFonts; a test
// then reads the outcome from the fixture's registry, error and log. Tests that load in a loop
// build a new registry per pass, because fonts already taken would decide the next pass.
class FontRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gametest::WriteStrip(folder.Path(), "gui\\fonts\\small.bmp", 6, 12);
    gametest::WriteStrip(folder.Path(), "gui\\fonts\\large.bmp", 8, 30);
    gametest::WriteStrip(folder.Path(), "gui\\fonts\\huge.bmp", 8, 40);
  }

  // Loads the fonts of a "configs" element whose first "config" is the GUI config.
  int32_t Load(const std::string& configs, int screenHeight = 480) {
    // The parsed text dies when Load returns, so later checks see just what the registry, the
    // error and the log have kept.
    gametest::Xml xml(configs);
    return fonts.LoadFonts(xml.Root(), xml.Root()->FirstChildElement("config"), screenHeight, nullptr, error);
  }

  // Order matters here: current is built from folder's path, and members are destroyed in reverse,
  // so the registry goes before the folder its files lie in.
  gametest::ScratchFolder folder;
  gametest::CurrentFolder current{folder.Path()};
  gametest::LooseFiles loose;
  gametest::LogCapture log;
  FontRegistry fonts;
  String error;
};

TEST_F(FontRegistryTest, ConfigFontsComeFirstAndTheirAttributesApply) {
  // "Menu" stands in both sets, and the second names a file that does not exist, so trying to load
  // it would spoil the S_OK. "Buttons" gives its file by a property child instead of an attribute.
  ASSERT_EQ(Load("<configs>"
                 "<config Resolution=\"640 480\">"
                 "<font name=\"Menu\" File=\"gui\\fonts\\large.bmp\" Colorize=\"1\" Kerning=\"3\" Leading=\"2\""
                 " Shadow=\"1\" ShadowColor=\"1 2 3\" Color=\"255 128 0\"/>"
                 "<font name=\"Help\" File=\"gui\\fonts\\small.bmp\" Colorize=\"1\" Color=\"300 0 0\"/>"
                 "<font name=\"Plain\" File=\"gui\\fonts\\small.bmp\" Shadow=\"0\"/>"
                 "</config>"
                 "<defaultfonts>"
                 "<font name=\"Menu\" File=\"missing.bmp\" Kerning=\"9\"/>"
                 "<font name=\"Buttons\"><property name=\"File\" value=\"gui\\fonts\\small.bmp\"/></font>"
                 "</defaultfonts></configs>"),
            S_OK);
  EXPECT_TRUE(log.Contains("Loaded fonts in"));
  // Three fonts of the config and "Buttons" make four; the repeated "Menu" adds none.
  ASSERT_EQ(fonts.Count(), 4);

  Font* menu = fonts.FindFont("Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu, fonts.GetListFont(0));  // the default set's "Menu" was skipped without loading its file
  EXPECT_EQ(menu->GetSpacing(), 3);
  EXPECT_EQ(menu->GetLeading(), 2);
  EXPECT_EQ(menu->GetAppearance().style, FontStyleColorized);
  EXPECT_TRUE(menu->GetAppearance().shadow);
  EXPECT_EQ(menu->GetAppearance().shadowColour, 0x010203u);
  // Colours pack as red * 65536 + green * 256 + blue: 255, 128, 0 gives 0xFF8000, as 1, 2, 3 gave
  // 0x010203 above.
  EXPECT_EQ(menu->GetAppearance().colour, 0xFF8000u);

  // Colorized without "Shadow": the shadow the colorizing switched on is off again. Red 300 spills into bit 24.
  Font* help = fonts.FindFont("Help");
  ASSERT_NE(help, nullptr);
  EXPECT_FALSE(help->GetAppearance().shadow);
  EXPECT_EQ(help->GetAppearance().colour, 300u * 65536u);
  EXPECT_EQ(help->GetAppearance().shadowX, 1);

  // Not colorized: the font keeps the look it was made with.
  Font* plain = fonts.FindFont("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetAppearance().style, FontStyleKeyed);
  EXPECT_NE(fonts.FindFont("Buttons"), nullptr);

  EXPECT_EQ(fonts.FindFont("menu"), nullptr);  // names are case-sensitive
  EXPECT_EQ(fonts.FindFont(nullptr), nullptr);
  EXPECT_EQ(fonts.FindFont("Nothing"), nullptr);
}

TEST_F(FontRegistryTest, SmallScreensTakeTheirOwnSetsFirst) {
  // "A" stands in three sets with three strips, so its line height names the winning set. "B" is
  // in the default set alone and must be found at each screen height.
  const std::string configs =
      "<configs><config><font name=\"A\" File=\"gui\\fonts\\large.bmp\"/></config>"
      "<mobilesmallfonts><font name=\"A\" File=\"gui\\fonts\\huge.bmp\"/></mobilesmallfonts>"
      "<defaultfonts><font name=\"A\" File=\"gui\\fonts\\small.bmp\"/><font name=\"B\" File=\"gui\\fonts\\small.bmp\"/>"
      "</defaultfonts></configs>";
  struct Case {
    int screenHeight;
    int lineHeightOfA;
  };
  // The heights sit on both sides of the limits: at 239 the default set's 12 wins even over the
  // config, at 240 and 319 the small-screen set's 40, and from 320 the config's own 30.
  for (const Case& c : {Case{239, 12}, Case{240, 40}, Case{319, 40}, Case{320, 30}, Case{1080, 30}}) {
    FontRegistry registry;
    gametest::Xml xml(configs);
    ASSERT_EQ(registry.LoadFonts(xml.Root(), xml.Root()->FirstChildElement("config"), c.screenHeight, nullptr, error),
              S_OK);
    ASSERT_NE(registry.FindFont("A"), nullptr);
    EXPECT_EQ(registry.FindFont("A")->GetLineHeight(), c.lineHeightOfA) << c.screenHeight;
    EXPECT_NE(registry.FindFont("B"), nullptr);
  }
}

TEST_F(FontRegistryTest, AMissingFontFileStopsStartUpNamingIt) {
  EXPECT_LT(Load("<configs><config><font name=\"Menu\" File=\"gui\\fonts\\none.bmp\"/>"
                 "<font name=\"Help\" File=\"gui\\fonts\\small.bmp\"/></config></configs>"),
            0);
  // The log shows the path with forward slashes, while the error text keeps the backslashes of the
  // config.
  EXPECT_TRUE(log.Contains("Font Menu not found gui/fonts/none.bmp"));
  EXPECT_STREQ(error.Text(), "Font \"Menu\" not found: gui\\fonts\\none.bmp");
  // Loading stops at the failing element, so "Help" is not added although its file exists.
  EXPECT_EQ(fonts.FindFont("Help"), nullptr);
}

TEST_F(FontRegistryTest, EachRequiredFontMissingInTurnStopsStartUp) {
  for (int32_t missing = 0; missing < kRequiredFontCount; ++missing) {
    std::string elements;
    for (int32_t i = 0; i < kRequiredFontCount; ++i) {
      if (i != missing)
        elements += "<font name=\"" + std::string(kRequiredFontNames[i]) + "\" File=\"gui\\fonts\\small.bmp\"/>";
    }
    FontRegistry registry;
    gametest::Xml xml("<configs><config>" + elements + "</config></configs>");
    // Loading succeeds with a required name absent; CheckRequiredFonts is the separate step that
    // reports it.
    ASSERT_EQ(registry.LoadFonts(xml.Root(), xml.Root()->FirstChildElement("config"), 480, nullptr, error), S_OK);
    EXPECT_EQ(registry.CheckRequiredFonts(error), E_FAIL);
    EXPECT_EQ(std::string(error.Text()),
              "Font \"" + std::string(kRequiredFontNames[missing]) + "\" is missing from the GUI config.");
  }
  // The fixture's own registry is still empty here, so these five names alone must satisfy the
  // check. A name added to kRequiredFontNames has to be added here as well.
  for (const char* name : {"TechStats", "ChartTotals", "ChartTitle", "ChartAxis", "Buttons"}) {
    EXPECT_EQ(fonts.AddFont("gui\\fonts\\small.bmp", name, 0, 0xFFFFFF, 1), S_OK);
  }
  EXPECT_EQ(fonts.CheckRequiredFonts(error), S_OK);
}

TEST_F(FontRegistryTest, AUnicodeLanguageHandsOutTheUnicodeFontOfTheLineHeight) {
  ASSERT_EQ(fonts.AddFont("gui\\fonts\\small.bmp", "Small", 1, 0xFFFFFF, 1), S_OK);
  ASSERT_EQ(fonts.AddFont("gui\\fonts\\large.bmp", "Large", 1, 0xFFFFFF, 1), S_OK);
  ASSERT_EQ(fonts.AddFont("gui\\fonts\\huge.bmp", "Huge", 1, 0xFFFFFF, 1), S_OK);
  // Until the language is switched on, the lookup gives the bitmap font itself.
  EXPECT_EQ(fonts.FindFont("Large"), fonts.GetListFont(1));
  fonts.SetUnicodeLanguage(true);
  // Line heights 12, 30 and 40 give the 16, 24 and 30 fonts: the choice goes by ranges of height,
  // not by an equal number.
  EXPECT_EQ(fonts.FindFont("Small"), fonts.GetUnicodeFont(FontRegistry::Unicode16));
  EXPECT_EQ(fonts.FindFont("Large"), fonts.GetUnicodeFont(FontRegistry::Unicode24));
  EXPECT_EQ(fonts.FindFont("Huge"), fonts.GetUnicodeFont(FontRegistry::Unicode30));
  // FindListFont still gives the bitmap font while FindFont gives its Unicode counterpart.
  EXPECT_EQ(fonts.FindListFont("Huge"), fonts.GetListFont(2));
}

TEST_F(FontRegistryTest, UnicodeFontsMapFromTheCurrentFolderAndLogEachOneMissing) {
  // The scratch folder is the current folder and gets f16.dat alone, so the other two fonts must
  // fail to map.
  std::filesystem::copy_file(std::filesystem::path(TIDEFRONT_BINARY_DIR) / "f16.dat", folder.Path() / "f16.dat");
  Bitmap target;
  ASSERT_TRUE(target.Create(64, 64));
  fonts.SetTarget(&target);
  fonts.MapUnicodeFonts();
  Font* font16 = fonts.GetUnicodeFont(FontRegistry::Unicode16);
  Font* font30 = fonts.GetUnicodeFont(FontRegistry::Unicode30);
  EXPECT_TRUE(font16->IsUnicodeMapped());
  EXPECT_EQ(font16->GetTarget(), &target);
  EXPECT_EQ(font16->GetAppearance().style, FontStyleColorized);
  EXPECT_TRUE(font16->GetAppearance().shadow);
  EXPECT_FALSE(fonts.GetUnicodeFont(FontRegistry::Unicode24)->IsUnicodeMapped());
  EXPECT_TRUE(log.Contains("Failed to load f24.\n"));
  EXPECT_TRUE(log.Contains("Failed to load f30.\n"));
  EXPECT_FALSE(log.Contains("Failed to load f16."));
  // Spacing and leading hold for this font although its file was not there to map.
  EXPECT_EQ(font30->GetSpacing(), 2);
  EXPECT_EQ(font30->GetLeading(), -2);
  fonts.UnmapUnicodeFonts();
  EXPECT_FALSE(font16->IsUnicodeMapped());
}

}  // namespace
