// The hand-over of the scaled layout to the widgets: command menu, message list, buttons and menu font.
#include "game/shell/GuiHandOver.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageList.h"
#include "engine/gui/OptionMenu.h"
#include "engine/text/Font.h"
#include "game/interface/CommandMenu.h"
#include "game/shell/FontRegistry.h"
#include "game/services/GuiLayout.h"
#include "game/shell/GuiPictures.h"
#include "tests/game/GameTestSupport.h"

namespace {

// Turns a small config string into a layout, scales it for a given screen size, hands it to the
// widgets and checks what arrived, either in their fields or in the pixels they draw. The fixture
// owns the widgets, fonts and pictures, and the structs passed to the hand-over hold pointers to
// them, which SetUp fills before a test body runs. Fonts and widgets keep their state from one
// hand-over to the next within a test, so a test that hands over repeatedly first resets what it
// measures.
class GuiHandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gametest::WriteStrip(folder.Path(), "gui\\fonts\\block.bmp", 8, 12);
    for (const char* name : {"CommandTab", "CommandIcon", "Menu", "MenuDesc", "Messages"}) {
      ASSERT_EQ(fonts.AddFont("gui\\fonts\\block.bmp", name, 0, 0xFFFFFF, 1), 0);
    }
    ASSERT_TRUE(colors.Create(64, 8));
    // Grey everywhere but at the two columns the tests look for, so a colour taken from another
    // column shows up as 0x808080.
    colors.Fill(0x808080);
    colors.PutPixel(14, 0, 0x404040);
    colors.PutPixel(42, 0, 0x7FDEE8);
    pictures.Colors = &colors;
    pictures.Command = &command;
    pictures.Tab = &tab;
    pictures.TabHover = &tabHover;
    pictures.TabDisabled = &tabDisabled;
    ASSERT_TRUE(screen.Create(640, 480));
    widgets.backBuffer = &screen;
    widgets.buttons = &buttons;
    widgets.messages = &messages;
    widgets.optionMenu = &optionMenu;
    widgets.commandMenu = &commandMenu;
  }

  // Reads first and scales second, since scaling works in place on the values just read. The size
  // is given by the two numbers alone and need not match the 640 by 480 screen picture: the
  // command menu test asks for 1024 by 768.
  GuiLayout Layout(const std::string& config, int width, int height) {
    gametest::Xml xml(config);
    GuiLayout layout;
    ReadGuiLayout(xml.Root(), width, height, layout);
    GuiScaleInputs inputs;
    inputs.width = width;
    inputs.height = height;
    ScaleGuiLayout(layout, inputs, nullptr, nullptr);
    return layout;
  }

  gametest::ScratchFolder folder;
  // Has to stay below folder: members are built in declaration order, and this one takes its path.
  gametest::CurrentFolder current{folder.Path()};
  gametest::LooseFiles loose;
  FontRegistry fonts;
  Bitmap colors, command, tab, tabHover, tabDisabled, screen;
  GuiPictures pictures;
  ButtonPanel buttons;
  MessageList messages;
  OptionMenu optionMenu;
  CommandMenu commandMenu;
  GuiWidgets widgets;
};

TEST_F(GuiHandOverTest, CommandMenuTakesItsPicturesFontsAndScaledLayout) {
  GuiLayout layout = Layout(
      "<config CommandPos=\"530 374\" CommandSize=\"292 104\" CommandMenuPos=\"530 356\" CommandMenuSize=\"292 16\""
      " CommandBgPos=\"526 352\" CommandIconSize=\"40\" ButtonSpacing=\"2\" CommandMenuSpacing=\"1 3\"/>",
      1024, 768);
  HandOverGuiLayout(layout, widgets, fonts, pictures, 768);
  EXPECT_EQ(commandMenu.Target, &screen);
  EXPECT_EQ(commandMenu.TabFont, fonts.FindFont("CommandTab"));
  EXPECT_EQ(commandMenu.IconFont, fonts.FindFont("CommandIcon"));
  EXPECT_EQ(commandMenu.Background, &command);
  EXPECT_EQ(commandMenu.SelectedTabFrame, &tab);
  EXPECT_EQ(commandMenu.HoverTabFrame, &tabHover);
  EXPECT_EQ(commandMenu.NormalTabFrame, &tabDisabled);
  EXPECT_EQ(commandMenu.DisabledColour, 0x404040u);
  // The config's y values move down by the height beyond 480, here 768 - 480 = 288: 374 becomes
  // 662, 356 becomes 644 and 352 becomes 640. The x values and the sizes stay as written.
  EXPECT_EQ(commandMenu.ItemAreaPos, Point(530, 662));
  EXPECT_EQ(commandMenu.ItemAreaSize, Point(292, 104));
  EXPECT_EQ(commandMenu.TabBarPos, Point(530, 644));
  EXPECT_EQ(commandMenu.TabSize, Point(58, 16));
  EXPECT_EQ(commandMenu.TabSpacing, Point(1, 3));
  EXPECT_EQ(commandMenu.BackgroundPos, Point(526, 640));
  EXPECT_EQ(commandMenu.IconSize, Point(40, 40));
  EXPECT_EQ(commandMenu.ItemSpacing, Point(2, 2));
  EXPECT_EQ(commandMenu.GetSelectedTab(), -1);  // tab 2 is asked for, but there are no tabs yet
  EXPECT_EQ(layout.ViewRect, Rect(0, 0, 384, 288));
}

TEST_F(GuiHandOverTest, MessageListDrawsDownwardsUnlessTheConfigSaysOtherwise) {
  const Font* font = fonts.FindFont("Messages");
  // 0 has to act like 1, while -1 fills the area from the bottom. The same list serves all three
  // passes, so the old messages and pixels are cleared before each drawing.
  for (const int direction : {0, 1, -1}) {
    SCOPED_TRACE(direction);
    GuiLayout layout = Layout(
        "<config TextPos=\"8 8\" TextSize=\"420 96\" TextScrollDirection=\"" + std::to_string(direction) + "\"/>", 640,
        480);
    HandOverGuiLayout(layout, widgets, fonts, pictures, 480);
    messages.Clear();
    messages.AddText(nullptr, "A");
    messages.AddText(nullptr, "B");
    screen.Fill(0);
    messages.Draw(&screen, const_cast<Font*>(font), nullptr, false);
    // A step of 0 would stack both on the first line; downwards, B follows A; backwards, B ends at the bottom.
    const int lineHeight = font->GetLineHeight();
    if (direction >= 0) {
      EXPECT_EQ(screen.GetPixel(8, 8), 0x010000u | 'A');
      EXPECT_EQ(screen.GetPixel(8, 8 + lineHeight), 0x010000u | 'B');
    } else {
      // The integer division keeps whole lines only. With a line height of 12, bottom is 8 + 12 *
      // 8 = 104, so B starts at 92 and A at 80.
      const int bottom = 8 + lineHeight * (96 / lineHeight);
      EXPECT_EQ(screen.GetPixel(8, bottom - lineHeight), 0x010000u | 'B');
      EXPECT_EQ(screen.GetPixel(8, bottom - 2 * lineHeight), 0x010000u | 'A');
    }
  }
}

TEST_F(GuiHandOverTest, ButtonsHoverInTheSwatchColourAndTheMenuFontLeadingFollowsTheHeight) {
  GuiLayout layout = Layout("<config/>", 640, 480);
  Font* menu = fonts.FindListFont("Menu");
  menu->SetLeading(2);
  HandOverGuiLayout(layout, widgets, fonts, pictures, 767);
  EXPECT_EQ(menu->GetLeading(), 4);
  // The first hand-over changed this shared font, so the leading goes back to 2 before the second.
  // Only the height argument differs between the two: 767 raises the leading to 4, 768 leaves it
  // at 2.
  menu->SetLeading(2);
  HandOverGuiLayout(layout, widgets, fonts, pictures, 768);
  EXPECT_EQ(menu->GetLeading(), 2);

  ASSERT_TRUE(buttons.BeginLayout(1));
  ASSERT_TRUE(buttons.AddButton(7, 100, 100, 0, "", PanelFixedRect, 40, 20, nullptr));
  screen.Fill(0);
  buttons.Draw(&screen, fonts.FindFont("Menu"), 110, 110);
  // The outer hover ring blends colour 42 of the swatch over the black screen at opacity 185.
  const uint32_t ring = ((0x7Fu * 185 / 256) << 16) | ((0xDEu * 185 / 256) << 8) | (0xE8u * 185 / 256);
  // Halfway along the button's top edge, one row in, with the mouse at (110, 110) inside it. Per
  // channel 127, 222 and 232 become 91, 160 and 167, so the pixel is 0x5BA0A7.
  EXPECT_EQ(screen.GetPixel(120, 101), ring);
}

}  // namespace
