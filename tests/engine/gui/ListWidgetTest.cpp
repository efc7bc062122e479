// The list widget: selection, autoscroll, both drawings and the hit test with its scroll bars.
#include "engine/gui/ListWidget.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/Bitmap.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace {

// A 6 x 10 block font and a list at (0, 0) of 120 x 40: four lines.
class ListWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guitest::MakeBlockFont(font, 6, 10);
    ASSERT_TRUE(screen.Create(120, 40));
    screen.Fill(0);
    list.SetLayout(&screen, &font, 0, 0, 120, 40, 0, 0);
  }

  // Item i gets the i-th letter as its text and i * 10 as its value, appended after what the list
  // already holds. The string passed in dies at the end of the statement, so later reads rely on
  // the list's own copy. A failed assertion here leaves only this helper, not the calling test.
  void AddItems(int count) {
    ASSERT_TRUE(list.Reserve(count));
    for (int i = 0; i < count; ++i) ASSERT_TRUE(list.AddItem(std::string(1, char('a' + i)).c_str(), nullptr, i * 10));
  }

  Font font;
  Bitmap screen;
  ListWidget list;
};

TEST_F(ListWidgetTest, PlainDrawingScrollsToTheSelection) {
  AddItems(10);
  list.SetSelection(7);
  list.DrawPlain();
  // With four lines, the smallest scroll that shows item 7 puts it last: 7 - 3 = 4. A selection
  // above the top, such as 1 below, becomes the top line itself.
  EXPECT_EQ(list.GetTopIndex(), 4);
  EXPECT_EQ(font.GetTarget(), &screen);
  // Texts from x + 3; lines e to h.
  EXPECT_EQ(guitest::ReadRow(screen, 3, 0, 6), "e");
  EXPECT_EQ(guitest::ReadRow(screen, 3, 30, 6), "h");
  list.SetSelection(1);
  screen.Fill(0);
  list.DrawPlain();
  EXPECT_EQ(list.GetTopIndex(), 1);
  EXPECT_EQ(guitest::ReadRow(screen, 3, 0, 6), "b");
}

TEST_F(ListWidgetTest, PictureMovesTheText) {
  Bitmap icon;
  ASSERT_TRUE(icon.Create(8, 8));
  icon.Fill(0x00FF00);
  ASSERT_TRUE(list.AddItem("pic", &icon, 1));
  list.DrawPlain();
  EXPECT_EQ(screen.GetPixel(3, 1), 0x00FF00u);
  // The text starts after the icon and another margin: 3 + 8 + 3 = 14.
  EXPECT_EQ(guitest::ReadRow(screen, 14, 0, 6), "pic");
}

TEST_F(ListWidgetTest, SelectionWrapsAndNeedsItems) {
  list.SetSelection(3);
  EXPECT_EQ(list.GetSelection(), -1);
  list.SelectNext();
  EXPECT_EQ(list.GetSelection(), -1);
  AddItems(5);
  list.SetSelection(4);
  list.SelectNext();
  EXPECT_EQ(list.GetSelection(), 0);
  list.SelectPrevious();
  EXPECT_EQ(list.GetSelection(), 4);
  list.SelectPrevious();
  EXPECT_EQ(list.GetSelection(), 3);

  // The top index is clamped to the last item, 4, and drops to 3 when that item is removed.
  list.SetTopIndex(9);
  EXPECT_EQ(list.GetTopIndex(), 4);
  list.RemoveItem(4);
  EXPECT_EQ(list.GetTopIndex(), 3);
  EXPECT_EQ(list.GetSelection(), 3);
  EXPECT_STREQ(list.GetText(3), "d");
  EXPECT_EQ(list.GetValue(3), 30);
  list.SetSelection(-1);
  list.RemoveItem(0);
  // Removing an item while others remain leaves a valid selection, even after SetSelection(-1).
  // Only the emptied list goes back to -1.
  EXPECT_EQ(list.GetSelection(), 0);
  EXPECT_STREQ(list.GetText(0), "b");
  for (int i = 0; i < 3; ++i) list.RemoveItem(0);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetSelection(), -1);
  EXPECT_EQ(list.GetTopIndex(), 0);
}

TEST_F(ListWidgetTest, ScrollBarFormHitsBarsAndItems) {
  AddItems(6);
  list.SetSelection(2);
  struct Case {
    int px, py;
    int result;
    int selection;
  };
  // Rows 0 and 3 are the bars; rows 1 and 2 show items from topIndex.
  const Case cases[] = {
      {5, 5, ListWidget::kHitUp, 1},     {120, 15, 0, 0},  {60, 25, 1, 1},  {60, 35, ListWidget::kHitDown, 2},
      {60, 40, ListWidget::kHitDown, 3}, {121, 15, -1, 3}, {60, 41, -1, 3}, {-1, 15, -1, 3},
  };
  // The cases depend on their order, as each hit changes the selection the next one starts from. A
  // bar moves it by one, from 2 to 1 in the first case, while an item row selects its item. The
  // far edges count as inside here: x = 120 and y = 40 still hit.
  for (const Case& c : cases) {
    EXPECT_EQ(list.HitTest(c.px, c.py), c.result) << c.px << "," << c.py;
    EXPECT_EQ(list.GetSelection(), c.selection) << c.px << "," << c.py;
  }
  // The bars keep the selection on an item.
  list.SetSelection(0);
  EXPECT_EQ(list.HitTest(5, 5), ListWidget::kHitUp);
  EXPECT_EQ(list.GetSelection(), 0);
  list.SetSelection(5);
  EXPECT_EQ(list.HitTest(5, 35), ListWidget::kHitDown);
  EXPECT_EQ(list.GetSelection(), 5);
  list.SetTopIndex(5);
  // The first item row shows item 5, the last one, so the second has nothing to hit.
  EXPECT_EQ(list.HitTest(60, 25), -1);
}

TEST_F(ListWidgetTest, NumberedDrawingWritesNumbersBeforeTexts) {
  ASSERT_TRUE(list.AddItem("%s", nullptr, 0));
  ASSERT_TRUE(list.AddItem("x", nullptr, 0));
  list.SetNumbered(true);
  list.SetColours(0x000080, 0x008000, 0xFF0000);
  list.SetSelection(1);
  list.Draw();
  EXPECT_EQ(guitest::ReadRow(screen, 3, 0, 6, 0x000080), "1. %s");
  // Lines in this drawing are 12 pixels apart, two more than the glyph height, and numbering
  // starts at 1.
  EXPECT_EQ(guitest::ReadRow(screen, 3, 12, 6, 0x000080), "2. x");
  EXPECT_EQ(screen.GetPixel(0, 10), 0xFF0000u);
  EXPECT_EQ(screen.GetPixel(119, 35), 0x000080u);

  // Scroll-bar form: the down bar is active while items lie below the shown lines.
  AddItems(3);
  // Turning the flag off selects the form with bars but keeps the numbers in front of the texts.
  // The up bar takes the first line, so item 0 moves down to y = 12.
  list.SetNumbered(false);
  list.SetSelection(0);
  screen.Fill(0);
  list.Draw();
  EXPECT_EQ(screen.GetPixel(2, 2), 0x000080u);   // nothing above
  EXPECT_EQ(screen.GetPixel(2, 32), 0x008000u);  // more below
  EXPECT_EQ(guitest::ReadRow(screen, 3, 12, 6, 0x000080), "1. %s");
}

}  // namespace
