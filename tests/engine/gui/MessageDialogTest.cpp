// The pop-up queue driven as the game drives it: pop-ups added, opened over frames, clicked and answered by id.
#include "engine/gui/MessageDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/gui/GuiTestSupport.h"

namespace {

constexpr uint32_t kSkinColour = 0x203040;

// An 8 x 16 block font, a 30 x 30 skin (edges 10 x 10), a 640 x 480 screen and buttons 80 wide.
class MessageDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guitest::MakeBlockFont(font, 8, 16);
    ASSERT_TRUE(skin.Create(30, 30));
    skin.Fill(kSkinColour);
    ASSERT_TRUE(screen.Create(640, 480));
    screen.Fill(0);
    ASSERT_TRUE(dialog.SetStyle(&font, &skin, &skin, nullptr, nullptr, 80, 360, 8, nullptr, DialogCentred));
  }

  // The current pop-up, opened at once.
  const DialogItem& Opened() {
    dialog.SkipDelay();
    return *dialog.GetCurrentItem();
  }

  Font font;
  Bitmap skin;
  Bitmap screen;
  MessageDialog dialog;
};

TEST_F(MessageDialogTest, StyleNeedsAFont) {
  MessageDialog other;
  EXPECT_FALSE(other.SetStyle(nullptr, &skin, &skin, nullptr, nullptr, 80, 360, 8, nullptr, 0));
  EXPECT_EQ(other.GetMaxWidth(), 0);
}

TEST_F(MessageDialogTest, LayoutSizesAndPlacesBoxes) {
  struct Case {
    const char* name;
    int placement;
    const char* text;
    int x, y, flags, screenWidth;
    int left, top, width, height;
  };
  const Case cases[] = {
      // One line with YES and NO: at least 3 x 10 + 160 wide, 16 + 20 + 16 + 20 high, centred.
      {"ask", DialogCentred, "Quit?", -1, -1, DialogYesNo, 640, 225, 204, 190, 72},
      // The text keeps 34 pixels clear for the paging marks: 2 x 16 + 8 + 4 less the 10 of the edge.
      {"top right", DialogTopRight, "abcd", -1, -1, 0, 640, 640 - 8 - 86, 8, 86, 36},
      // Five lines make a box 100 high: 480 - 8 - 100 - 150.
      {"bottom right", DialogBottomRight, "a\r\nb\r\nc\r\nd\r\ne", -1, -1, 0, 640, 640 - 8 - 62, 222, 62, 100},
      // A bubble goes above its point, right edge kept inside the margin.
      {"bubble above", DialogCentred, "abcd", 630, 300, 0, 640, 546, 300 - 10 - 36, 86, 36},
      // Too close to the top: below the point at y + edge width, unclamped.
      {"bubble below", DialogCentred, "abcd", 100, 30, 0, 640, 90, 40, 86, 36},
      // A long text wraps at the widest box less the marks: 360 - 20 - 34 pixels of text, 38 glyphs a line.
      {"wrapped", DialogCentred, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", -1, -1, 0, 640, 141, 214, 358,
       52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageDialog placed;
    ASSERT_TRUE(placed.SetStyle(&font, &skin, &skin, nullptr, nullptr, 80, 360, 8, nullptr, c.placement));
    placed.Add(&screen, c.text, c.x, c.y, c.flags, 1, c.screenWidth, -1);
    const DialogItem& item = *placed.GetCurrentItem();
    EXPECT_EQ(item.left, c.left);
    EXPECT_EQ(item.top, c.top);
    EXPECT_EQ(item.width, c.width);
    EXPECT_EQ(item.height, c.height);
    EXPECT_EQ(item.right - item.left, item.width);
    EXPECT_EQ(item.bottom - item.top, item.height);
  }
}

TEST_F(MessageDialogTest, NarrowScreenLowersTheWidestBoxForGood) {
  Bitmap narrow;
  ASSERT_TRUE(narrow.Create(320, 240));
  dialog.Add(&narrow, "x", -1, -1, 0, 1, -1, -1);
  EXPECT_EQ(dialog.GetMaxWidth(), 320);
  dialog.Add(&screen, "x", -1, -1, 0, 2, -1, -1);
  EXPECT_EQ(dialog.GetMaxWidth(), 320);
}

TEST_F(MessageDialogTest, PopUpOpensOverFramesAndDrawsItsTextOnlyWhenOpen) {
  dialog.Add(&screen, "Hello", -1, -1, 0, 4, -1, -1);
  const DialogItem item = *dialog.GetCurrentItem();
  EXPECT_FALSE(dialog.IsReady());
  EXPECT_FALSE(dialog.Update(0.2f));
  screen.Fill(0);
  dialog.Draw(&screen, 255, 0, 0);
  // Two thirds open: a smaller frame round the centre, no text.
  EXPECT_EQ(screen.GetPixel(item.left, item.top), 0u);
  EXPECT_NE(screen.GetPixel((item.left + item.right) / 2, (item.top + item.bottom) / 2), 0u);
  EXPECT_EQ(guitest::ReadRow(screen, item.left + 10, item.top + 24, 8, kSkinColour), "");

  EXPECT_TRUE(dialog.Update(0.2f));
  EXPECT_FALSE(dialog.Update(0.2f));
  EXPECT_TRUE(dialog.IsReady());
  screen.Fill(0);
  dialog.Draw(&screen, 255, 0, 0);
  EXPECT_EQ(screen.GetPixel(item.left, item.top), kSkinColour);
  EXPECT_EQ(guitest::ReadRow(screen, item.left + 10, item.top + 24, 8, kSkinColour), "Hello");
  // The font's own appearance is back after drawing.
  EXPECT_EQ(font.GetAppearance().style, FontStylePlain);
}

TEST_F(MessageDialogTest, ALongFirstLineStopsShortOfThePagingMarks) {
  // Each line of text and both marks stay readable: the marks stand on the first line's row.
  dialog.Ask(&screen, std::string(49, 'a').c_str(), 3, -1, -1);
  dialog.Ask(&screen, "And then?", 4, -1, -1);
  const DialogItem& item = Opened();
  dialog.Draw(&screen, 255, 0, 0);
  EXPECT_EQ(guitest::ReadRow(screen, item.left + 10, item.top + 18, 8, kSkinColour), std::string(38, 'a') + " < >");
  EXPECT_EQ(guitest::ReadRow(screen, item.left + 10, item.top + 34, 8, kSkinColour), std::string(11, 'a'));
}

// A question shows YES and NO, a statement one OK; the paging marks show, and take clicks, only while the queue
// holds more than one pop-up.
TEST_F(MessageDialogTest, ButtonsFollowTheKindAndMarksTheQueue) {
  // The widest text of the rows along the box's button band, and its first line of text.
  const auto buttons = [this](const DialogItem& item) {
    std::string widest;
    for (int y = item.bottom - 36; y < item.bottom; ++y) {
      const std::string row = guitest::ReadRow(screen, item.left, y, 8, kSkinColour);
      if (row.size() > widest.size()) widest = row;
    }
    return widest;
  };
  struct Case {
    bool question;
    int queued;
    bool yesNo;
    bool ok;
    bool marks;
  };
  const Case cases[] = {
      {true, 1, true, false, false},
      {false, 1, false, true, false},
      {true, 2, true, false, true},
      {false, 3, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.question ? "question" : "statement") + ", " + std::to_string(c.queued) + " queued");
    dialog.Clear();
    for (int i = 0; i < c.queued; ++i) {
      if (c.question)
        dialog.Ask(&screen, "Launch?", 2, -1, -1);
      else
        dialog.Add(&screen, "Base online.", -1, -1, DialogOk, 1, -1, -1);
    }
    const DialogItem item = Opened();
    screen.Fill(0);
    dialog.Draw(&screen, 255, 0, 0);
    const std::string row = buttons(item);
    EXPECT_EQ(row.find("YES") != std::string::npos, c.yesNo) << row;
    EXPECT_EQ(row.find("NO") != std::string::npos, c.yesNo) << row;
    EXPECT_EQ(row.find("OK") != std::string::npos, c.ok) << row;
    const std::string first = guitest::ReadRow(screen, item.left + 10, item.top + 18, 8, kSkinColour);
    EXPECT_EQ(first.find('<') != std::string::npos, c.marks) << first;
    EXPECT_EQ(dialog.ShowsPageMarks(), c.marks);
    // Where ">" stands: with marks it pages on, a question too; without them the click is an ordinary one inside
    // the box, which a question does not take.
    const int before = dialog.GetPendingCount();
    const bool taken = dialog.OnClick(Point(item.right - 16 - 8, item.top + 8));
    EXPECT_EQ(taken, c.marks || !c.question);
    EXPECT_EQ(dialog.GetPendingCount(), taken ? before - 1 : before);
  }
}

TEST_F(MessageDialogTest, TextsWithConversionsAreShownAsTheyAre) {
  dialog.Add(&screen, "%s%n%%", -1, -1, 0, 4, -1, -1);
  const DialogItem& item = Opened();
  dialog.Draw(&screen, 255, 0, 0);
  EXPECT_EQ(guitest::ReadRow(screen, item.left + 10, item.top + 24, 8, kSkinColour), "%s%n%%");
  EXPECT_STREQ(dialog.GetCurrentText().Text(), "%s%n%%");
}

TEST_F(MessageDialogTest, YesAndNoClicksLeaveAnswersByIdAndStepTheQueue) {
  dialog.Ask(&screen, "First?", 7, -1, -1);
  dialog.Ask(&screen, "Second?", 9, -1, -1);
  EXPECT_EQ(dialog.GetPendingCount(), 2);
  const DialogItem first = Opened();
  ASSERT_EQ(first.left, 225);
  // Buttons: gap 10; YES 235..315, NO 325..405; the click row 230..266.
  EXPECT_FALSE(dialog.OnClick(Point(320, 250)));  // between the buttons
  EXPECT_FALSE(dialog.OnClick(Point(240, 229)));  // above the row
  EXPECT_FALSE(dialog.OnClick(Point(100, 100)));  // outside the box
  EXPECT_EQ(dialog.GetCurrentId(), 7);
  EXPECT_TRUE(dialog.OnClick(Point(235, 230)));
  EXPECT_EQ(dialog.GetCurrentId(), 9);
  EXPECT_TRUE(dialog.OnClick(Point(404, 265)));
  EXPECT_EQ(dialog.GetCurrentId(), -1);
  EXPECT_EQ(dialog.GetPendingCount(), 0);

  EXPECT_EQ(dialog.TakeAnswer(9), 2);
  EXPECT_EQ(dialog.TakeAnswer(7), 1);
  EXPECT_EQ(dialog.TakeAnswer(7), 0);
  EXPECT_EQ(dialog.TakeAnswer(3), 0);
}

TEST_F(MessageDialogTest, AnswersForOneIdComeBackInTheirOrder) {
  dialog.Ask(&screen, "One?", 5, -1, -1);
  dialog.Ask(&screen, "Two?", 5, -1, -1);
  Opened();
  ASSERT_TRUE(dialog.OnClick(Point(330, 250)));  // NO
  Opened();
  ASSERT_TRUE(dialog.OnClick(Point(240, 250)));  // YES
  EXPECT_EQ(dialog.TakeAnswer(5), 2);
  EXPECT_EQ(dialog.TakeAnswer(5), 1);
}

TEST_F(MessageDialogTest, PagingMarksStepThroughAndPastTheQueue) {
  dialog.Add(&screen, "one", -1, -1, 0, 1, -1, -1);
  dialog.Add(&screen, "two", -1, -1, 0, 2, -1, -1);
  const DialogItem first = Opened();
  const int markY = first.top + 8;
  // "<" on the first pop-up does nothing.
  EXPECT_FALSE(dialog.OnClick(Point(first.right - 2 * 16 - 8, markY)));
  EXPECT_EQ(dialog.GetCurrentId(), 1);
  EXPECT_TRUE(dialog.OnClick(Point(first.right - 16 - 8, markY)));
  const DialogItem second = Opened();
  EXPECT_EQ(dialog.GetCurrentId(), 2);
  EXPECT_TRUE(dialog.OnClick(Point(second.right - 2 * 16 - 8, second.top + 8)));
  EXPECT_EQ(dialog.GetCurrentId(), 1);
  EXPECT_TRUE(dialog.OnClick(Point(first.right - 16 - 8, markY)));
  EXPECT_TRUE(dialog.OnClick(Point(second.right - 9, second.top + 8 + 15)));
  // Past the end: nothing is shown and clicks fall through.
  EXPECT_EQ(dialog.GetCurrentId(), -1);
  EXPECT_TRUE(dialog.GetCurrentText().IsEmpty());
  EXPECT_FALSE(dialog.OnClick(Point(second.left + 1, second.top + 1)));
  EXPECT_TRUE(dialog.SkipDelay());
  EXPECT_FALSE(dialog.Update(1.0f));
  EXPECT_FLOAT_EQ(dialog.GetIdleTime(), 1.0f);
  // A pop-up added afterwards shows at once.
  dialog.Add(&screen, "three", -1, -1, 0, 3, -1, -1);
  EXPECT_EQ(dialog.GetCurrentId(), 3);
  dialog.Update(0.1f);
  EXPECT_FLOAT_EQ(dialog.GetIdleTime(), 0.0f);
}

TEST_F(MessageDialogTest, CornerPictureMustBeClickedToClose) {
  Bitmap corner;
  ASSERT_TRUE(corner.Create(8, 8));
  corner.Fill(0xFFFFFF);
  MessageDialog cornered;
  ASSERT_TRUE(cornered.SetStyle(&font, &skin, &skin, nullptr, nullptr, 80, 360, 8, &corner, DialogCentred));
  cornered.Add(&screen, "Sure?", -1, -1, DialogYesNo | DialogCorner, 11, -1, -1);
  cornered.SkipDelay();
  const DialogItem item = *cornered.GetCurrentItem();
  EXPECT_TRUE(cornered.OnClick(Point(240, 250)));  // YES answers but does not close
  EXPECT_EQ(cornered.GetCurrentId(), 11);
  EXPECT_EQ(cornered.TakeAnswer(11), 1);
  // The corner picture sits at (right - 5 - 4, top + 5); it stays clickable on a YES/NO box.
  EXPECT_FALSE(cornered.OnClick(Point(item.left + 2, item.top + 2)));
  EXPECT_EQ(cornered.GetCurrentId(), 11);
  EXPECT_TRUE(cornered.OnClick(Point(item.right - 9, item.top + 5)));
  EXPECT_EQ(cornered.GetCurrentId(), -1);
  cornered.Clear();
  EXPECT_EQ(cornered.GetPendingCount(), 0);
}

}  // namespace
