// The Game with its pieces connected, started in-process on a copy of the built default data: what start-up
// fills, the profile and the install report across runs, fatal files missing, a hand-edited "controls.xml", and
// the key page opened from the options menu and driven by real input events through a language change.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/gui/OptionMenu.h"
#include "engine/os/KeyCodes.h"
#include "engine/text/Font.h"
#include "engine/os/Web.h"
#include "game/frontend/GameMenus.h"
#include "game/frontend/FrontEndTexts.h"
#include "game/shell/ProfileTable.h"
#include "game/world/ObjectPools.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/shell/GameTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tools/packer/PackWriter.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

class GameWiringTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UseBuiltData();
  }
  void TearDown() override {
    SetWebHost("");
    GameTest::TearDown();
  }

  std::string ReadFileText(const fs::path& path) const {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Every file below the folder whose name marks it as half written.
  static std::vector<std::string> TemporaryFiles(const fs::path& folder) {
    std::vector<std::string> found;
    if (!fs::exists(folder)) return found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".tmp") != std::string::npos || name.find("~") != std::string::npos) found.push_back(name);
    }
    return found;
  }
};

TEST_F(GameWiringTest, StartUpFillsEveryPieceFromTheDefaultData) {
  TestGame game;
  bool checked = false;
  game.afterFrame = [&](TestGame& running) {
    if (running.passCount != 3) return;
    checked = true;
    EXPECT_EQ(running.State(), GameState::Title);
    EXPECT_GT(running.startup.bitmapStream.Count(), 0);
    EXPECT_NE(running.startup.schema.FindTopLevel("configs"), nullptr);
    // The fonts the widgets draw with, the pictures the panels use, and the interface's animations.
    for (const char* name : {"Menu", "MenuDesc", "Help", "Buttons", "CommandTab", "CommandIcon"})
      EXPECT_NE(running.FindFont(name), nullptr) << name;
    EXPECT_NE(running.startup.guiPictures.Colors, nullptr);
    EXPECT_NE(running.startup.guiPictures.Dialog, nullptr);
    EXPECT_EQ(running.frontEnd.buttons.GetPictureCount(), 7);
    EXPECT_EQ(running.guiAnimationList.Count(), 2);
    // The interface's animations lie outside the world's pools: only the world's own definitions (the effects the
    // splash had time for) take slots.
    EXPECT_EQ(running.world.pools.ani.Used(), static_cast<uint32_t>(running.world.definitions.animations.Count()));
    EXPECT_EQ(CurrentObjectPools(), &running.world.pools);
    // The layout follows the screen and the widgets got their share.
    EXPECT_EQ(running.worldView.viewRect, running.guiLayout.ViewRect);
    EXPECT_GT(running.guiLayout.ViewRect.Width(), 0);
    EXPECT_EQ(running.gameInterface.commandMenu.TabFont, running.FindFont("CommandTab"));
    EXPECT_EQ(running.gameInterface.commandMenu.Background, running.startup.guiPictures.Command);
    EXPECT_EQ(running.gameInterface.helpPanel.font, running.FindFont("Help"));
    EXPECT_FALSE(running.gameInterface.helpPanel.text.IsEmpty());
    // Sound files per event, players, key bindings with their names, the playlist.
    // "UnitSelected" has two files in the schema; every other event one.
    EXPECT_EQ(running.sound.soundEvents.GetVariantCount(kSoundUnitSelected), 2);
    EXPECT_EQ(running.sound.soundEvents.GetVariantCount(kSoundMenuChange), 1);
    // The menus are built in the language, bound to the settings, and the title draws them.
    EXPECT_EQ(running.frontEnd.optionMenu.GetPageCount(), 18);
    EXPECT_GE(running.world.playerTables.Count(), 11);
    EXPECT_EQ(running.controls.map.ActionCount(), 53);
    EXPECT_TRUE(running.controls.map.GetKeyName(27) == "Escape");
    int tracks = 0;
    running.soundManager.GetTrackCount(&tracks);
    EXPECT_EQ(tracks, 3);
    EXPECT_STREQ(running.GetText(627, "Left"), "Left");
    EXPECT_EQ(running.frameContext.Target, &running.backBuffer);
    EXPECT_EQ(running.frameContext.TileScratch, &running.startup.tilePicture);
  };
  EXPECT_EQ(RunFrames(game, 3), 0);
  EXPECT_TRUE(checked);
  EXPECT_STREQ(game.GetErrorText(), "");
  const std::string log = ReadLog();
  EXPECT_TRUE(InOrder(log, {"Loaded stream in ", "Loaded schema in ", "First file open took ", "Loaded fonts in ",
                            "Loaded gui config in ", "InitializeGame in ", "Settings written\n"}));
  for (const char* word : {"FAILED", "ERROR"}) EXPECT_EQ(log.find(word), std::string::npos) << log;
  // The exit let go of the animations.
  EXPECT_EQ(game.guiAnimationList.Count(), 0);
}

TEST_F(GameWiringTest, EachRunCountsASessionInTheProfileAndLeavesNoTemporaryFile) {
  for (int32_t run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    {
      TestGame game;
      EXPECT_EQ(RunFrames(game, 3), 0);
      EXPECT_EQ(game.startup.settingsLoad.FirstRun, run == 1);
    }
    ProfileTable stored;
    ASSERT_TRUE(stored.Load("TDFT"));
    EXPECT_TRUE(stored.Get("Sessions") == std::to_string(run).c_str());
    EXPECT_TRUE(stored.Get("Version") == "2.2");
    EXPECT_TRUE(fs::is_regular_file(UserFolder() / "settings.xml"));
    EXPECT_TRUE(TemporaryFiles(root / "user").empty());
    EXPECT_TRUE(TemporaryFiles(root / "config").empty());
  }
}

TEST_F(GameWiringTest, TheFirstRunSendsItsInstallReportOnlyToTheHostWithConsent) {
  struct Case {
    const char* name;
    bool host;
    int32_t sendReports;
    bool reportArrives;
  };
  const Case cases[] = {
      {"defaults", false, 0, false},
      {"host without consent", true, 0, false},
      {"host with consent", true, 1, true},
  };
  loopback::NoProxy noProxy;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "user");
    fs::remove_all(root / "config");
    loopback::Server server;
    if (c.host) {
      // Written before the first run: without "Version" the run still counts as the first.
      fs::create_directories(UserFolder());
      std::ofstream(UserFolder() / "settings.xml")
          << "<settings><property name=\"WebHost\" value=\"" << server.Base()
          << "\"/><property name=\"SendReports\" value=\"" << c.sendReports << "\"/></settings>";
    }
    {
      TestGame game;
      EXPECT_EQ(RunFrames(game, 3), 0);
      EXPECT_TRUE(game.startup.settingsLoad.FirstRun);
    }
    // The exit waited for the report; the weekly news check, which needs no consent, may also ask the host.
    EXPECT_TRUE(FinishWebFetches(15000));
    bool reported = false;
    for (const std::string& line : server.RequestLines()) {
      reported = reported || line.find("GET /list.html?install=true&product=32&source=vlmn ") == 0;
      const bool known = line.find("GET /list.html?") == 0 || line.find("GET /external/notify-tdft.txt ") == 0;
      EXPECT_TRUE(known) << line;
    }
    EXPECT_EQ(reported, c.reportArrives);
    if (!c.host) {
      EXPECT_EQ(server.Requests(), 0);
    }
    std::string stale;
    TakeWebText(stale);
  }
}

TEST_F(GameWiringTest, ItemsAndButtonsThatOnlyOpenWebPagesShowOnlyWithAWebHost) {
  struct Case {
    const char* name;
    bool host;
    bool shown;
  };
  const Case cases[] = {{"no host", false, false}, {"the maker's host", true, true}};
  loopback::NoProxy noProxy;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "user");
    loopback::Server server;
    if (c.host) {
      fs::create_directories(UserFolder());
      std::ofstream(UserFolder() / "settings.xml")
          << "<settings><property name=\"WebHost\" value=\"" << server.Base() << "\"/></settings>";
    }
    TestGame game;
    std::vector<bool> seen;
    game.afterFrame = [&](TestGame& running) {
      if (running.passCount != 5) return;
      Rect place;
      seen = {running.frontEnd.optionMenu.FindItem(PageMainMenu, OrderCaptionDefault()) >= 0,
              running.frontEnd.buttons.FindButton(118, place), running.frontEnd.buttons.FindButton(119, place),
              running.frontEnd.buttons.FindButton(120, place)};
      running.RequestQuit();
    };
    EXPECT_EQ(RunFrames(game, 20), 0);
    // The order item and button, and the two share buttons.
    EXPECT_EQ(seen, std::vector<bool>(4, c.shown));
    FinishWebFetches(15000);
    std::string stale;
    TakeWebText(stale);
  }
}

TEST_F(GameWiringTest, NoValueOfTheMenusTouchesItsNameOnSmallAndLargeScreens) {
  struct Case {
    int32_t width;
    int32_t height;
  };
  const Case cases[] = {{640, 480}, {1024, 768}, {1920, 1080}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    TestGame game;
    game.adjustParams = [&](StartupParams& params) {
      params.width = c.width;
      params.height = c.height;
    };
    int32_t pagesSeen = 0;
    game.afterFrame = [&](TestGame& running) {
      if (running.passCount != 4) return;
      ASSERT_EQ(running.backBuffer.width, c.width);
      Font* font = running.FindFont("Menu");
      ASSERT_NE(font, nullptr);
      OptionMenu& menu = running.frontEnd.optionMenu;
      const int32_t width = running.backBuffer.width;
      const int32_t margin = font->GetTextWidth(" < ");
      // A translation's long name beside the mode text: the rows between the insets cannot hold both.
      const int32_t resolution = menu.FindItem(PageGraphicsOptions, "Resolution");
      ASSERT_GE(resolution, 0);
      menu.GetItem(PageGraphicsOptions, resolution)->name = "Bildschirmaufloesung";
      // Every page as the menu lays it out: names after the margin from the left, values before it from the right.
      for (int32_t page = 0; page < menu.GetPageCount(); ++page, ++pagesSeen) {
        menu.SelectPage(page);
        const int32_t inset = menu.RowsInset(*font, width, running.guiLayout.MenuLayout.inset);
        for (int32_t index = 0; index < menu.GetItemCount(page); ++index) {
          const OptionItem* item = menu.GetItem(page, index);
          if (!menu.IsAdjustable(page, index) || item->shownValue.IsEmpty()) continue;
          const int32_t nameEnd = inset + margin + font->GetTextWidth(item->name.Text());
          const int32_t valueStart = width - margin - inset - font->GetTextWidth(item->shownValue.Text());
          EXPECT_GE(valueStart - nameEnd, margin) << page << " " << item->name.Text() << " " << item->shownValue.Text();
        }
      }
      menu.SelectPage(PageMainMenu);
      running.RequestQuit();
    };
    EXPECT_EQ(RunFrames(game, 20), 0);
    EXPECT_EQ(pagesSeen, kMenuPageCount);
  }
}

TEST_F(GameWiringTest, AMissingFatalFontOrPictureStopsTheStartNamingTheFile) {
  struct Case {
    const char* name;
    // Takes the file out of the scratch folder's data folder.
    std::function<void(const fs::path& scratch, const fs::path& data)> remove;
    const char* named;
  };
  const Case cases[] = {
      {"glyph strip", [](const fs::path&, const fs::path& data) { fs::remove(data / "fonts" / "sans10.bmp"); },
       "sans10.bmp"},
      {"GUI picture",
       [](const fs::path& scratch, const fs::path& data) {
         // The package made again without the cursor, which the picture stream does not carry either.
         const fs::path staging = scratch / "staging";
         fs::copy(fs::path(TIDEFRONT_BINARY_DIR) / "data-staging" / "package", staging, fs::copy_options::recursive);
         fs::remove(staging / "gui" / "cursor.bmp");
         std::vector<packer::PackItem> items;
         std::string error;
         ASSERT_TRUE(packer::CollectPackItems(staging, data / "data.pak", items, error)) << error;
         ASSERT_TRUE(packer::WritePackage(std::move(items), data / "data.pak", error)) << error;
       },
       "cursor.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The data folder is the current folder: emptied, not removed.
    for (const fs::directory_entry& entry : fs::directory_iterator(dataFolder)) fs::remove_all(entry.path());
    UseBuiltData();
    c.remove(root, dataFolder);
    ClosePackFile();
    TestGame game;
    EXPECT_EQ(RunFrames(game, 5), 1);
    EXPECT_NE(std::string(game.GetErrorText()).find(c.named), std::string::npos) << game.GetErrorText() << ReadLog();
    const std::string log = ReadLog();
    EXPECT_NE(log.find(c.named), std::string::npos);
    // The error's entry ends its line, so the exit's entry after it starts a line of its own.
    const size_t written = log.find("Settings written", log.find("Free mem "));
    ASSERT_NE(written, std::string::npos) << log;
    EXPECT_EQ(log[written - 1], '\n') << log;
  }
}

TEST_F(GameWiringTest, AHandEditedControlsFileStartsCleanlyAndStaysAsItWas) {
  fs::create_directories(UserFolder());
  const std::string edited =
      "<controls>\n"
      "  <control name=\"Pause Game\" value=\"81\" index=\"27\"/>\n"
      "  <control name=\"Hide GUI\" value=\"loud\" index=\"28\"/>\n"
      "</controls>\n";
  std::ofstream(UserFolder() / "controls.xml", std::ios::binary) << edited;
  TestGame game;
  EXPECT_EQ(RunFrames(game, 3), 0);
  EXPECT_STREQ(game.GetErrorText(), "");
  EXPECT_EQ(game.controls.GetBoundKey(kActionPauseGame), 81);
  EXPECT_EQ(game.controls.GetBoundKey(kActionHideGui), 71);
  EXPECT_NE(ReadLog().find("entry 2 of"), std::string::npos) << ReadLog();
  EXPECT_EQ(ReadFileText(UserFolder() / "controls.xml"), edited);
}

TEST_F(GameWiringTest, QuitFromTheMenuLeadsToTheDemonstrationAndLeavingThatEndsTheProgram) {
  TestGame game;
  GameState afterQuit = GameState::Title;
  game.afterFrame = [&](TestGame& running) {
    if (running.passCount == 3) {
      running.frontEnd.optionMenu.SelectPage(PageMainMenu);
      running.frontEnd.optionMenu.SelectItem(running.frontEnd.optionMenu.FindItem(PageMainMenu, "Quit"));
      running.OnKeyDown(VK_RETURN, 0);
      afterQuit = running.State();
    } else if (running.passCount == 6) {
      // The demonstration's "Leave" button.
      running.frontEnd.input.ExecuteCommand(116);
    }
  };
  EXPECT_EQ(RunFrames(game, 50), 0);
  EXPECT_EQ(afterQuit, GameState::TitleDemo);
  // The program ended by itself through the normal exit, well before the run limit.
  EXPECT_EQ(game.passCount, 6);
  EXPECT_STREQ(game.GetErrorText(), "");
  EXPECT_NE(ReadLog().find("Settings written"), std::string::npos);
}

// SDL events as the window delivers them.
SDL_Event MouseButton(uint32_t type, int32_t x, int32_t y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  return event;
}

void Click(int32_t x, int32_t y) {
  SDL_Event down = MouseButton(SDL_MOUSEBUTTONDOWN, x, y);
  SDL_Event up = MouseButton(SDL_MOUSEBUTTONUP, x, y);
  SDL_PushEvent(&down);
  SDL_PushEvent(&up);
}

void Press(SDL_Keycode symbol, SDL_Scancode scancode) {
  for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = symbol;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
  }
}

// The row of the option menu's current page that shows the item, found as the mouse finds it: a point there.
Point ItemPoint(OptionMenu& menu, int32_t item, int32_t width, int32_t height) {
  const int32_t selected = menu.GetCurrentItem();
  Point found(-1, -1);
  for (int32_t y = 0; y < height && found.y < 0; ++y) {
    menu.OnMouseDefault(Point(width / 2, y), 0);
    if (menu.GetCurrentItem() == item) found = Point(width / 2, y + 3);
  }
  menu.SelectItem(selected);
  return found;
}

TEST_F(GameWiringTest, TheFirstClickOnTheTitleMenuChoosesItsItem) {
  TestGame game;
  int32_t pageAfterClick = -1;
  game.afterFrame = [&](TestGame& running) {
    const int32_t width = running.backBuffer.width;
    const int32_t height = running.backBuffer.height;
    if (running.passCount == 4) {
      // The title has been drawn; the player's very first input is this click on "Settings".
      ASSERT_EQ(running.State(), GameState::Title);
      SizeWindowToClient(running.GetWindow(), width, height);
      const Point settings = ItemPoint(running.frontEnd.optionMenu,
                                       running.frontEnd.optionMenu.FindItem(PageMainMenu, "Settings"), width, height);
      ASSERT_GE(settings.y, 0);
      Click(settings.x, settings.y);
    } else if (running.passCount == 5) {
      pageAfterClick = running.frontEnd.optionMenu.GetCurrentPage();
      running.RequestQuit();
    }
  };
  EXPECT_EQ(RunFrames(game, 20), 0);
  EXPECT_EQ(pageAfterClick, PageSettings);
}

TEST_F(GameWiringTest, TheKeyPageOpensFromTheMenuRebindsThroughInputAndALanguageChangeKeepsTheBinding) {
  // A second language: listed in the schema, its texts loose beside the game.
  std::string schema = ReadFileText(dataFolder / "schema.xml");
  const std::string english = "<language Name=\"English\" Code=\"en\" DefaultTeam=\"0\"/>";
  const size_t at = schema.find(english);
  ASSERT_NE(at, std::string::npos);
  schema.insert(at + english.size(), "<language Name=\"Deutsch\" Code=\"de\" DefaultTeam=\"1\"/>");
  std::ofstream(dataFolder / "schema.xml", std::ios::binary) << schema;
  WriteText(dataFolder, "languages\\qrd de.txt", "0622 Auswahl aufheben\n0650 Tasten belegen\n");

  const int32_t action = kActionClearSelection;
  TestGame game;
  std::vector<std::string> failures;
  game.afterFrame = [&](TestGame& running) {
    const int32_t width = running.backBuffer.width;
    const int32_t height = running.backBuffer.height;
    ControlSettings& controls = running.controls;
    switch (running.passCount) {
      case 3: {
        // The options menu's "Customize Controls", chosen with Enter. Events arrive in the picture's own pixels.
        SizeWindowToClient(running.GetWindow(), width, height);
        running.frontEnd.optionMenu.SelectPage(PageControls);
        running.frontEnd.optionMenu.SelectItem(
            running.frontEnd.optionMenu.FindItem(PageControls, "Customize Controls"));
        Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
        break;
      }
      case 4:
        if (!controls.open) failures.push_back("the menu did not open the key page");
        // The page has been drawn and laid out: click the action's row.
        Click(width / 2, controls.listTop + action * controls.rowHeight + controls.rowHeight / 2);
        break;
      case 5:
        if (controls.awaitingRow != action) failures.push_back("the click did not pick the row");
        Press(SDLK_k, SDL_SCANCODE_K);
        break;
      case 6:
        if (controls.GetBoundKey(action) != 'K') failures.push_back("the key was not bound");
        Click(controls.doneButton.left + 4, controls.doneButton.top + 4);
        break;
      case 7:
        if (controls.open) failures.push_back("Done left the page open");
        // The title's language corner steps to the next language.
        Click(5, height - 5);
        break;
      case 8:
        running.RequestQuit();
        break;
      default:
        break;
    }
  };
  EXPECT_EQ(RunFrames(game, 20), 0);
  EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_EQ(game.settings.Language, 1);
  EXPECT_STREQ(game.GetText(622, "Clear Selection"), "Auswahl aufheben");
  EXPECT_TRUE(*game.controls.map.GetActionName(action) == "Auswahl aufheben");
  EXPECT_TRUE(game.controls.captions[0] == "Tasten belegen");
  EXPECT_EQ(game.controls.GetBoundKey(action), 'K');
  EXPECT_EQ(game.controls.GetBoundKey(kActionPauseGame), 'P');
  // The file carries the binding by the action's index, whatever the language of its name.
  const std::string file = ReadFileText(UserFolder() / "controls.xml");
  EXPECT_NE(file.find("value=\"75\" index=\"3\""), std::string::npos) << file;
}

}  // namespace
}  // namespace gametest
