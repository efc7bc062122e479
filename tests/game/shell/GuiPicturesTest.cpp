// The GUI pictures of start-up: the full set loads and is prepared, each needed picture missing in turn stops
// start-up naming it, and the optional ones may be missing.
#include "game/shell/GuiPictures.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/files/Loader.h"
#include "engine/gui/ButtonPanel.h"
#include "tests/game/GameTestSupport.h"

namespace {

// Writes a stand-alone set of picture files to a scratch folder and runs the three loading stages
// of start-up over it, with the full set and with files moved away. One table drives both the
// writing and the missing-file tests, and its required flag decides which outcome a missing file
// must have. The folder is shared by the whole suite, so a test that moves a file has to put it
// back. Pictures are loaded through a new cache for each run, which keeps an earlier run's
// pictures from hiding a missing file.
struct PictureFile {
  const char* name;
  int width;
  int height;
  bool required;
};

// Every GUI picture of start-up with a size of its own, so each can be told apart.
const PictureFile kPictures[] = {
    {"gui\\cursor.bmp", 24, 24, true},
    {"gui\\order move.bmp", 24, 24, true},
    {"gui\\exclamation.bmp", 12, 24, true},
    {"gui\\star rating.bmp", 16, 16, true},
    {"gui\\star rating gray.bmp", 16, 16, true},
    {"gui\\order attack.bmp", 24, 24, true},
    {"gui\\nuke.bmp", 32, 32, true},
    {"gui\\mega unit.bmp", 32, 32, true},
    {"gui\\gather.bmp", 16, 16, true},
    {"gui\\unit orders.bmp", 112, 16, true},
    {"gui\\radar blip.jpg", 16, 16, true},
    {"gui\\radar dot.jpg", 4, 4, true},
    {"gui\\group moving.bmp", 12, 12, true},
    {"gui\\group attacking.bmp", 12, 12, true},
    {"gui\\medals.bmp", 160, 64, true},
    {"gui\\medals mega.bmp", 20, 20, true},
    {"gui\\tactical shapes.bmp", 12, 144, true},
    {"gui\\tactical shapes big.bmp", 16, 192, true},
    {"gui\\tactical symbols.bmp", 8, 184, true},
    {"gui\\icon order selected.bmp", 40, 40, true},
    {"hires\\terrain\\track blend map small.bmp", 16, 16, true},
    {"hires\\cloaked.jpg", 24, 24, true},
    {"hires\\tech chart.jpg", 20, 1480, true},
    {"hires\\tactical map bg.jpg", 64, 48, true},
    {"gui\\pc\\tactical overlay.bmp", 20, 140, true},
    {"gui\\pc\\tactical zoom.bmp", 20, 8, true},
    {"gui\\pc\\ad button bg.jpg", 120, 26, false},
    {"gui\\pc\\command.bmp", 300, 128, false},
    {"gui\\pc\\tab disabled.bmp", 58, 16, false},
    {"gui\\pc\\tab.bmp", 58, 17, false},
    {"gui\\pc\\tab hover.bmp", 58, 18, false},
    {"gui\\pc\\info1.bmp", 200, 118, false},
    {"gui\\pc\\info3.bmp", 104, 104, false},
    {"gui\\pc\\colors.bmp", 64, 8, true},
    {"gui\\pc\\stats bg.bmp", 400, 60, false},
    {"gui\\pc\\campaign header.bmp", 180, 16, false},
    {"gui\\pc\\campaign checkbox empty.bmp", 12, 12, false},
    {"gui\\pc\\campaign checkbox checked.bmp", 12, 12, false},
    {"gui\\pc\\campaign checkbox failed.bmp", 12, 12, false},
    {"gui\\pc\\campaign dialog 2.bmp", 300, 150, false},
    {"gui\\pc\\briefing dialog.bmp", 300, 380, true},
    {"gui\\pc\\button small.bmp", 48, 20, true},
    {"gui\\pc\\button med.bmp", 40, 16, true},
    {"gui\\pc\\button large.bmp", 120, 26, true},
    {"gui\\pc\\button large short.bmp", 32, 26, true},
    {"gui\\pc\\button facebook.bmp", 26, 26, true},
    {"gui\\pc\\button twitter.bmp", 27, 26, true},
    {"gui\\pc\\dialog.bmp", 30, 30, true},
    {"gui\\pc\\button unselect.bmp", 20, 16, true},
};

// The first entry is a decoy whose image has no file, so the loader must pick the entry by its
// name. "tech chart" has neither folder nor extension and has to resolve to "hires\tech
// chart.jpg".
const char kSpecialConfig[] =
    "<specialconfig><animation name=\"Other\" Image=\"x\"/><animation name=\"Tech\" Image=\"tech "
    "chart\"/></specialconfig>";

// One start-up's worth of picture loading over a fresh cache.
struct StartUp {
  // Declared before pictures, which is given a pointer to it, so it is destroyed after them.
  ResourceCache<Bitmap> cache{&TheImageLoader()};
  GuiPictures pictures;
  ButtonPanel buttons;
  String error;

  // Runs the stages in order and stops at the first failure, so error and the result belong to the
  // stage that failed. The source has to be set before the first stage. The second stage gets an
  // eighth of the screen height: 768 gives 96.
  int32_t Run(int screenHeight = 768) {
    pictures.SetSource(&cache, nullptr, true);
    gametest::Xml special(kSpecialConfig);
    int32_t result = pictures.LoadBeforeFonts(special.Root(), screenHeight, nullptr, error);
    if (Succeeded(result)) result = pictures.LoadAfterLayout(screenHeight / 8, error);
    if (Succeeded(result)) result = pictures.LoadButtonPictures(buttons, error);
    return result;
  }
};

class GuiPicturesTest : public ::testing::Test {
 protected:
  // Runs once for all tests. The table loop also writes a plain colors.bmp, so the real swatch
  // must be saved after it to replace that file.
  static void SetUpTestSuite() {
    folder = new gametest::ScratchFolder;
    for (const PictureFile& file : kPictures)
      gametest::WritePicture(folder->Path(), file.name, file.width, file.height);
    // Row 0 of the colour swatch: the command menu's disabled shade and the buttons' highlight.
    Bitmap colors;
    ASSERT_TRUE(colors.Create(64, 8));
    colors.Fill(0x808080);
    colors.PutPixel(14, 0, 0x404040);
    colors.PutPixel(42, 0, 0x7FDEE8);
    ASSERT_TRUE(SaveBmp(gametest::DiskPath(folder->Path(), "gui\\pc\\colors.bmp").c_str(), &colors));
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }

  // Static because the suite set-up creates it before any fixture object exists.
  static gametest::ScratchFolder* folder;
  gametest::CurrentFolder current{folder->Path()};
  gametest::LooseFiles loose;
  gametest::LogCapture log;
};

gametest::ScratchFolder* GuiPicturesTest::folder = nullptr;

TEST_F(GuiPicturesTest, TheFullSetLoadsAndIsPrepared) {
  StartUp startUp;
  ASSERT_EQ(startUp.Run(768), S_OK) << startUp.error.Text();
  GuiPictures& pictures = startUp.pictures;
  EXPECT_EQ(pictures.UnitOrders->width, 112);
  // Drawn as run lists: the symbols keyed on white, the selection ring and the zoom bar on black.
  EXPECT_NE(pictures.TacticalSymbols->runs, nullptr);
  EXPECT_NE(pictures.IconOrderSelected->runs, nullptr);
  EXPECT_NE(pictures.TacticalOverlay->runs, nullptr);
  EXPECT_NE(pictures.TacticalZoom->runs, nullptr);
  // The game's own copy of the track mask is not the cached picture.
  EXPECT_EQ(pictures.TrackBlendMapCopy.width, 16);
  EXPECT_NE(pictures.TrackBlendMapCopy.pixels, pictures.TrackBlendMapSmall->pixels);
  // A research picture taller than the screen is brought to its height, keeping its proportions.
  EXPECT_EQ(pictures.TechPicture->height, 768);
  // The file is 20 by 1480, so the width becomes 20 * 768 / 1480 = 10.4, cut to 10.
  EXPECT_EQ(pictures.TechPicture->width, 10);
  // The scale is taken against 740, half the file's height, and not against the full 1480.
  EXPECT_NEAR(pictures.TechPictureScale, 768.0f / 740.0f, 1e-4f);
  EXPECT_NE(pictures.TechPicture->runs, nullptr);
  // The tactical map's background always takes the screen's height (96 here).
  EXPECT_EQ(pictures.TacticalMapBg->height, 96);
  // The file is 64 by 48. Doubling the height to 96 doubles the width as well.
  EXPECT_EQ(pictures.TacticalMapBg->width, 128);
  EXPECT_EQ(pictures.GetGuiColour(14), 0x404040u);
  EXPECT_EQ(pictures.GetGuiColour(42), 0x7FDEE8u);
  // The swatch is 64 pixels wide, so 63 is the last column. An index past it gives 0 instead of
  // reading beyond the row.
  EXPECT_EQ(pictures.GetGuiColour(64), 0u);
  // The three tab pictures share the width 58 and differ only in height, 16, 17 and 18, so the
  // height tells which one was loaded.
  EXPECT_EQ(pictures.Tab->height, 17);
  EXPECT_EQ(pictures.BriefingDialog->width, 300);
  // The button pictures in their fixed order: the small button twice, then medium, large, short, two brands.
  ASSERT_EQ(startUp.buttons.GetPictureCount(), 7);
  // The last two files are both 26 high, and only the widths 26 and 27 show that they were not
  // swapped.
  const int widths[] = {48, 48, 40, 120, 32, 26, 27};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(startUp.buttons.GetPictureWidth(i), widths[i]) << i;
  EXPECT_EQ(pictures.Dialog->width, 30);

  // A second request is served from the cache.
  Bitmap* cursor = nullptr;
  // The result is 1 and not S_OK when the picture was already in the cache, and the pointer is the
  // same as before. Callers should therefore test for success and not compare with S_OK.
  EXPECT_EQ(pictures.LoadBitmap("gui\\cursor.bmp", &cursor), 1);
  EXPECT_EQ(cursor, pictures.Cursor);
  EXPECT_EQ(pictures.LoadBitmap(nullptr, &cursor), E_INVALIDARG);
}

TEST_F(GuiPicturesTest, EachNeededPictureMissingInTurnStopsStartUpNamingIt) {
  for (const PictureFile& file : kPictures) {
    if (!file.required) continue;
    SCOPED_TRACE(file.name);
    const std::filesystem::path path = gametest::DiskPath(folder->Path(), file.name);
    const std::filesystem::path aside = path.string() + ".aside";
    // Renaming keeps the content, so the same file can come back unchanged after the run.
    std::filesystem::rename(path, aside);
    StartUp startUp;
    const int32_t result = startUp.Run();
    // Put back before the checks, because the next pass and the other tests need the full set
    // again.
    std::filesystem::rename(aside, path);
    EXPECT_LT(result, 0);
    EXPECT_EQ(std::string(startUp.error.Text()), std::string("Missing GUI picture: ") + file.name);
    // The error text keeps the name's backslashes while the log line uses forward slashes, so the
    // name is converted before the search. The log collects lines from all passes, but the full
    // name in the text ties the match to this file.
    std::string shown = file.name;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    EXPECT_TRUE(log.Contains("GUI picture " + shown + " could not be loaded"));
    if (std::string(file.name) == "gui\\pc\\colors.bmp") {
      EXPECT_EQ(result, E_FAIL);
    }
  }
}

TEST_F(GuiPicturesTest, OptionalPicturesMayBeMissing) {
  // Keeps the original paths, from which the names with ".aside" are formed again when the files
  // go back.
  std::vector<std::filesystem::path> moved;
  for (const PictureFile& file : kPictures) {
    if (file.required) continue;
    const std::filesystem::path path = gametest::DiskPath(folder->Path(), file.name);
    std::filesystem::rename(path, path.string() + ".aside");
    moved.push_back(path);
  }
  StartUp startUp;
  const int32_t result = startUp.Run();
  for (const std::filesystem::path& path : moved) std::filesystem::rename(path.string() + ".aside", path);
  // Exactly S_OK: a missing optional picture may not leave its own failure code, or any other
  // code, in the result.
  EXPECT_EQ(result, S_OK) << startUp.error.Text();
  EXPECT_EQ(startUp.pictures.Command, nullptr);
  EXPECT_EQ(startUp.pictures.Tab, nullptr);
  EXPECT_EQ(startUp.pictures.AdButtonBg, nullptr);
  EXPECT_EQ(startUp.pictures.CampaignDialog2, nullptr);
  // A required picture that is loaded along with the missing ones still arrives, so a gap does not
  // end the loading early.
  EXPECT_NE(startUp.pictures.BriefingDialog, nullptr);
}

TEST_F(GuiPicturesTest, WithoutATechAnimationThereIsNoResearchPicture) {
  ResourceCache<Bitmap> cache(&TheImageLoader());
  GuiPictures pictures;
  pictures.SetSource(&cache, nullptr, true);
  String error;
  // The name differs from "Tech" only in its case, and that is enough for it not to match. The
  // stage still succeeds, with no research picture.
  gametest::Xml special("<specialconfig><animation name=\"tech\" Image=\"tech chart\"/></specialconfig>");
  EXPECT_EQ(pictures.LoadBeforeFonts(special.Root(), 768, nullptr, error), S_OK);
  EXPECT_EQ(pictures.TechPicture, nullptr);
  // A missing config root is accepted too, like a config without the entry.
  EXPECT_EQ(pictures.LoadBeforeFonts(nullptr, 768, nullptr, error), S_OK);

  String name;
  // A name without an extension gets ".jpg", while "cloaked.bmp" below keeps its own. The last
  // argument of SetSource selects the folder: true gives "hires", false gives "lowres".
  pictures.MakeHiresName("terrain\\grass", name);
  EXPECT_STREQ(name.Text(), "hires\\terrain\\grass.jpg");
  pictures.SetSource(&cache, nullptr, false);
  pictures.MakeHiresName("cloaked.bmp", name);
  EXPECT_STREQ(name.Text(), "lowres\\cloaked.bmp");
}

}  // namespace
