// The front end over the game's own default data in the build folder: the random-map choices and variant counts
// of the merged schema, the help topic of the tutorial's first pop-up, and the menu sounds of the package.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/core/Result.h"
#include "engine/files/LoadFile.h"
#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "engine/os/SoundLibrary.h"
#include "engine/sound/SoundManager.h"
#include "game/frontend/FrontEndScreens.h"
#include "game/frontend/GameMenus.h"
#include "game/services/GameSettings.h"
#include "game/shell/SchemaDocument.h"
#include "game/services/SoundEvents.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/QuietMenuHost.h"

namespace {

// The English game with the built data's schema; the actions are not needed here.
class DataHost : public testsupport::QuietMenuHost, public ScreenHost {
 public:
  explicit DataHost(TiXmlDocument& schema) {
    schemaRoot = &schema;
    FillLanguages({"English"});
    shownState = GameScreen::Playing;
    settingsRecord.AskTutorial = 0;
  }

  const Array<String>& GetCountryNames() override { return countries; }

  Bitmap& GetBackBuffer() override { return backBuffer; }
  FrameInfo GetFrame() const override { return FrameInfo(); }
  Font* FindFont(const char*) override { return nullptr; }
  SoundManager& GetSounds() override { return sounds; }
  const char* GetPackageName() override { return "data.pak"; }
  void Present() override {}

  Array<String> countries;
  Bitmap backBuffer;
  SoundManager sounds;
};

class FrontEndDataTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(schema.Load(), S_OK); }
  // The package stays open between reads: later tests in other folders must not find this one.
  void TearDown() override { ClosePackFile(); }

  // The build folder holds the data, as it does for the game; the folder before is put back.
  filetest::CurrentFolder current{TIDEFRONT_BINARY_DIR};
  SchemaDocument schema;
};

TEST_F(FrontEndDataTest, TheMenusAndPopupsFindTheirEntriesInTheDefaultData) {
  DataHost host(schema.Document());
  GameSettings settings;
  OptionMenu menu;
  GameMenus menus(menu, host, host.Roles(), BindMenuSettings(settings));
  menus.BuildMenus();
  const TiXmlElement* terrain = schema.FindTopLevel("terrain");
  ASSERT_NE(terrain, nullptr);
  int32_t layouts = 0;
  for (const TiXmlElement* layout = terrain->FirstChildElement("terrainlayout"); layout;
       layout = layout->NextSiblingElement("terrainlayout"))
    ++layouts;
  ASSERT_GT(layouts, 0);
  EXPECT_EQ(menu.GetItem(PageRandomMapSettings, 3)->choices.Count(), layouts + 1);
  EXPECT_GT(menu.GetItem(PageRandomMapSettings, 4)->choices.Count(), 1) << "the climates";
  EXPECT_GT(menu.GetItem(PageRandomMapSettings, 5)->choices.Count(), 0) << "the mutators";
  EXPECT_TRUE(settings.MutatorName == "Normal");

  SoundEvents events;
  EXPECT_GT(events.CountSoundVariants(&schema.Document()), 0);
  EXPECT_EQ(events.GetVariantCount(kSoundUnitMove), 2);

  // The tutorial's first pop-up is a help topic of the data, shown as written there.
  Font font;
  guitest::MakeBlockFont(font, 8, 16);
  Bitmap skin;
  ASSERT_TRUE(skin.Create(30, 30));
  ASSERT_TRUE(host.backBuffer.Create(640, 480));
  ButtonPanel buttons;
  MessageDialog popups;
  ASSERT_TRUE(popups.SetStyle(&font, &skin, &skin, nullptr, nullptr, 80, 360, 8, nullptr, DialogCentred));
  FrontEndScreens screens(host, host.Roles(), menu, buttons, popups);
  screens.ShowPopup("System Online", -1, -1);
  EXPECT_EQ(popups.GetCurrentId(), 1);
  EXPECT_EQ(popups.GetCurrentText().Find("System Online\r\n\r\n", 0), 0);
}

TEST_F(FrontEndDataTest, TheMenuSoundsArePlayedFromThePackageByName) {
  ASSERT_TRUE(SetSoundOutput(SoundOutput::None));
  const bool packBefore = SetUsePackFile(true);
  SoundManager sounds;
  ASSERT_EQ(sounds.Init(false, 22050, true), S_OK);
  SoundEvents events;
  SoundEventState state;
  state.packageName = "data.pak";
  for (const char* name : {"MenuSelect", "MenuChange", "NewPopUp"})
    EXPECT_EQ(events.PlaySoundEvent(sounds, state, name), S_OK) << name;
  EXPECT_EQ(sounds.PlayingCount(), 3);
  sounds.Shutdown();
  SetUsePackFile(packBefore);
  SetSoundOutput(SoundOutput::Device);
}

}  // namespace
