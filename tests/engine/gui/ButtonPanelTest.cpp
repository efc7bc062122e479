// The button panel as screens use it: layouts built once per id, buttons hit and hovered at their edges.
#include "engine/gui/ButtonPanel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/EngineLog.h"
#include "engine/graphics/Bitmap.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace {

// Drives a panel of rectangles and one picture through layout, hit testing, by-id changes and
// drawing, then compares return values and screen pixels. Each test gets a fresh fixture whose
// picture, 30 by 20, is the only one registered and so has index 0. Every test calls BeginLayout
// before it adds buttons. Drawing tests pass the mouse position to Draw and read the result back
// through a font whose glyph pixels carry their character codes.
constexpr uint32_t kPicture = 0x336699;

class ButtonPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guitest::MakeBlockFont(font, 4, 6);
    ASSERT_TRUE(picture.Create(30, 20));
    picture.Fill(kPicture);
    ASSERT_TRUE(screen.Create(100, 60));
    screen.Fill(0);
    panel.AddPicture(&picture);
  }

  Font font;
  Bitmap picture;
  Bitmap screen;
  ButtonPanel panel;
};

// A true result from BeginLayout tells the caller to add the buttons; a false one means the
// existing ones stay. A new id empties the panel, and ClearButtons also forgets the id, so 6 is
// accepted a second time.
TEST_F(ButtonPanelTest, LayoutIsRebuiltOnlyForANewId) {
  EXPECT_TRUE(panel.BeginLayout(5));
  ASSERT_TRUE(panel.AddButton(1, 0, 0, 0, "a", 0, 10, 10, nullptr));
  EXPECT_FALSE(panel.BeginLayout(5));
  EXPECT_EQ(panel.GetButtonCount(), 1);
  EXPECT_TRUE(panel.BeginLayout(6));
  EXPECT_EQ(panel.GetButtonCount(), 0);
  ASSERT_TRUE(panel.AddButton(1, 0, 0, 0, "a", 0, 10, 10, nullptr));
  panel.ClearButtons();
  EXPECT_EQ(panel.GetButtonCount(), 0);
  EXPECT_TRUE(panel.BeginLayout(6));
}

TEST_F(ButtonPanelTest, HitTestIncludesLeftAndTopEdgesOnly) {
  panel.BeginLayout(1);
  ASSERT_TRUE(panel.AddButton(7, 10, 10, 0, nullptr, 0, 40, 20, nullptr));
  struct Case {
    int x, y, id;
  };
  // The button covers x 10 to 49 and y 10 to 29, since 10 + 40 = 50 and 10 + 20 = 30 are already
  // outside.
  const Case cases[] = {
      {10, 10, 7}, {49, 29, 7}, {30, 20, 7}, {50, 20, -1}, {30, 30, -1}, {9, 20, -1}, {30, 9, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(panel.HitTest(c.x, c.y, false), c.id) << c.x << "," << c.y;

  // The last argument of HitTest lets disabled buttons count as hits. It does not bring back
  // hidden ones.
  panel.SetEnabled(7, 0);
  EXPECT_EQ(panel.HitTest(10, 10, false), -1);
  EXPECT_EQ(panel.HitTest(10, 10, true), 7);
  panel.SetEnabled(7, 1);
  panel.SetHidden(7, 1);
  EXPECT_EQ(panel.HitTest(10, 10, true), -1);
}

TEST_F(ButtonPanelTest, HoverNeedsThePointingStrictlyInsideAnEnabledButton) {
  panel.BeginLayout(1);
  ASSERT_TRUE(panel.AddButton(7, 10, 10, 0, nullptr, 0, 40, 20, nullptr));
  ASSERT_TRUE(panel.AddButton(8, 60, 10, 0, nullptr, PanelNoHover, 30, 20, nullptr));
  struct Case {
    int mouseX, mouseY;
    bool outlined;
  };
  // Hovering is one pixel stricter than hitting on the left and top: x = 10 would hit the button
  // but gives no outline.
  const Case cases[] = {{10, 20, false}, {11, 11, true}, {49, 29, true}, {50, 20, false}};
  for (const Case& c : cases) {
    screen.Fill(0);
    panel.Draw(&screen, &font, c.mouseX, c.mouseY);
    EXPECT_EQ(screen.GetPixel(11, 11) != 0, c.outlined) << c.mouseX << "," << c.mouseY;
    // The outline leaves the interior alone, and a button with a fixed size does not paint picture
    // 0 although it names that index.
    EXPECT_EQ(screen.GetPixel(15, 15), 0u);
  }
  // A button with flag 1 shows no outline.
  screen.Fill(0);
  panel.Draw(&screen, &font, 70, 20);
  // All 30 x 20 = 600 pixels of the button stay black.
  EXPECT_EQ(guitest::CountColour(screen, 60, 10, 90, 30, 0), 600);
  // A disabled button is never hovered, and is darkened instead.
  panel.SetEnabled(7, 0);
  screen.Fill(0x808080);
  panel.Draw(&screen, &font, 20, 20);
  // Each channel drops to three quarters, 0x80 to 0x60, and the outermost pixel of the button
  // keeps its colour.
  EXPECT_EQ(screen.GetPixel(11, 11), 0x606060u);
  EXPECT_EQ(screen.GetPixel(10, 10), 0x808080u);
}

TEST_F(ButtonPanelTest, PictureButtonsTakeTheirSizeFromThePicture) {
  panel.BeginLayout(1);
  // A width of 0 selects the picture's size, so the height of 40 is ignored and the box ends at 5
  // + 30 and 5 + 20.
  ASSERT_TRUE(panel.AddButton(3, 5, 5, 0, nullptr, 0, 0, 40, nullptr));
  Rect box;
  ASSERT_TRUE(panel.FindButton(3, box));
  EXPECT_EQ(box, Rect(5, 5, 35, 25));
  panel.MoveButton(3, 20, 30);
  ASSERT_TRUE(panel.FindButton(3, box));
  EXPECT_EQ(box, Rect(20, 30, 50, 50));
  panel.Draw(&screen, &font, -1, -1);
  EXPECT_EQ(screen.GetPixel(20, 30), kPicture);
  EXPECT_EQ(screen.GetPixel(49, 49), kPicture);

  ASSERT_TRUE(panel.AddButtonPair(10, 11, 0, 0, 4, 0, "x", "y"));
  ASSERT_TRUE(panel.FindButton(11, box));
  // The second button of a pair starts after the first one's picture width and the gap: 0 + 30 + 4
  // = 34.
  EXPECT_EQ(box, Rect(34, 0, 64, 20));
  // A fixed rectangle keeps its size when moved.
  ASSERT_TRUE(panel.AddButton(12, 0, 0, 0, nullptr, 0, 8, 6, nullptr));
  panel.MoveButton(12, 50, 50);
  ASSERT_TRUE(panel.FindButton(12, box));
  EXPECT_EQ(box, Rect(50, 50, 58, 56));
}

TEST_F(ButtonPanelTest, UnknownPictureIndexAddsNoButton) {
  std::string logged;
  // A lambda without captures is needed to convert to a plain function pointer, so the text
  // reaches the local string through a static pointer. The sink is reset before that string goes
  // out of scope.
  static std::string* sink = nullptr;
  sink = &logged;
  SetEngineLogSink([](const char* text) { *sink += text; });
  panel.BeginLayout(1);
  EXPECT_FALSE(panel.AddButton(3, 0, 0, 1, "x", 0, 0, 0, nullptr));
  EXPECT_FALSE(panel.AddButton(3, 0, 0, -1, "x", 0, 0, 20, nullptr));
  SetEngineLogSink(nullptr);
  EXPECT_EQ(panel.GetButtonCount(), 0);
  EXPECT_NE(logged.find("picture 1"), std::string::npos);
  EXPECT_EQ(panel.GetPictureWidth(1), 0);
  EXPECT_EQ(panel.GetPictureHeight(-1), 0);
  EXPECT_EQ(panel.GetPictureWidth(0), 30);
}

TEST_F(ButtonPanelTest, ByIdOperationsActOnTheFirstButtonWithTheId) {
  panel.BeginLayout(1);
  ASSERT_TRUE(panel.AddButton(4, 0, 0, 0, nullptr, 0, 10, 10, nullptr));
  ASSERT_TRUE(panel.AddButton(4, 20, 0, 0, nullptr, 0, 10, 10, nullptr));
  ASSERT_TRUE(panel.AddButton(5, 40, 0, 0, nullptr, 0, 10, 10, nullptr));
  EXPECT_EQ(panel.HitTest(5, 5, false), 4);
  EXPECT_EQ(panel.HitTest(25, 5, false), 4);
  panel.SetHidden(4, 1);
  EXPECT_EQ(panel.HitTest(5, 5, false), -1);
  EXPECT_EQ(panel.HitTest(25, 5, false), 4);
  // Removal takes the hidden first button, so the one at x = 20 moves down to index 0.
  EXPECT_TRUE(panel.RemoveButton(4));
  EXPECT_FALSE(panel.RemoveButton(9));
  ASSERT_EQ(panel.GetButtonCount(), 2);
  EXPECT_EQ(panel.GetButton(0)->left, 20);
  EXPECT_EQ(panel.GetButton(1)->id, 5);
  // Two widths of 10 and a gap of 10 make 30, so the row starts at (100 - 30) / 2 = 35. The
  // result, 75, is one gap past the row's end at 65.
  EXPECT_EQ(panel.CentreRow(100, 10), 75);
  EXPECT_EQ(panel.GetButton(0)->left, 35);
  EXPECT_EQ(panel.GetButton(1)->left, 55);
}

TEST_F(ButtonPanelTest, CaptionsAreOwnedCopiesDrawnAsPlainText) {
  panel.BeginLayout(1);
  char table[16];
  std::strcpy(table, "OK%s");
  ASSERT_TRUE(panel.AddButton(1, 0, 0, 0, table, 0, 40, 20, nullptr));
  std::strcpy(table, "ZZ");
  panel.SetCaption(2, table);  // no such button
  panel.Draw(&screen, &font, -1, -1);
  // Four glyphs of 4 pixels centred in 40: from x = 12, at y = (20 - 6) / 2.
  EXPECT_EQ(guitest::ReadRow(screen, 12, 7, 4), "OK%s");
  // Overwriting the buffer after each call shows that later drawing does not depend on it. "No" is
  // 8 pixels wide and starts at (40 - 8) / 2 = 16.
  std::strcpy(table, "No");
  panel.SetCaption(1, table);
  std::strcpy(table, "??");
  screen.Fill(0);
  panel.Draw(&screen, &font, -1, -1);
  EXPECT_EQ(guitest::ReadRow(screen, 16, 7, 4), "No");
}

TEST_F(ButtonPanelTest, WideCaptionWrapsOnTwoCentredLines) {
  panel.BeginLayout(1);
  // The caption needs 11 x 4 = 44 pixels against a width of 24, while each word alone takes 20.
  ASSERT_TRUE(panel.AddButton(1, 0, 0, 0, "abcde fghij", 0, 24, 20, nullptr));
  panel.Draw(&screen, &font, -1, -1);
  // Two lines of 6 pixels from y = (20 - 12) / 2; the box is centred on 12 + 8 and its lines start at
  // 20 - 24 / 2.
  EXPECT_EQ(guitest::ReadRow(screen, 8, 4, 4), "abcde");
  EXPECT_EQ(guitest::ReadRow(screen, 8, 10, 4), "fghij");
}

}  // namespace
