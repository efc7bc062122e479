// The message list driven as the playing frame drives it: notices added, the clock advanced, drawn each frame.
#include "engine/gui/MessageList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace {

// Owners are opaque tags, only ever compared.
MessageOwner PlayerAt(int n) { return reinterpret_cast<MessageOwner>(static_cast<uintptr_t>(0x1000 * n)); }

// A 6 x 12 block font, a 120 x 120 screen and a list box of 4 lines at (0, 0).
class MessageListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guitest::MakeBlockFont(font, 6, 12);
    ASSERT_TRUE(screen.Create(120, 120));
    list.SetBox(0, 0, 120, 50);
    list.SetLineStep(1);
  }

  // Draws a frame on a cleared screen and returns the text of every line of the box.
  std::vector<std::string> Frame(MessageOwner player, bool showAll = false) {
    screen.Fill(0);
    drawResult = list.Draw(&screen, &font, player, showAll);
    std::vector<std::string> lines;
    for (int y = 0; y < 48; y += 12) lines.push_back(guitest::ReadRow(screen, 0, y, 6));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  Font font;
  Bitmap screen;
  MessageList list;
  int drawResult = 0;
};

using Lines = std::vector<std::string>;

TEST_F(MessageListTest, MessageLivesForItsLifetimeAndIsDrawnOnceMoreWhenExpired) {
  list.Advance(5.0f);
  ASSERT_EQ(list.AddMessage(nullptr, "Group %d set.", 3), 1);
  list.Advance(10.0f);
  EXPECT_TRUE(list.IsLive(*list.Get(0)));
  EXPECT_EQ(Frame(nullptr), Lines({"Group 3 set."}));
  EXPECT_EQ(drawResult, 12);
  list.Advance(0.01f);
  EXPECT_FALSE(list.IsLive(*list.Get(0)));
  EXPECT_EQ(Frame(nullptr), Lines({"Group 3 set."}));
  EXPECT_EQ(list.GetFirstLive(), 1);
  EXPECT_EQ(Frame(nullptr), Lines());
  EXPECT_EQ(drawResult, 0);
}

TEST_F(MessageListTest, OverfullForwardListScrollsOneMessagePerFrame) {
  for (const char* text : {"a", "b", "c", "d", "e", "f"}) list.AddMessage(nullptr, "%s", text);
  // The box holds 4 whole lines (bottom at 48); the pen passes it on the fourth message.
  EXPECT_EQ(Frame(nullptr), Lines({"a", "b", "c", "d"}));
  EXPECT_EQ(list.GetFirstLive(), 1);
  EXPECT_EQ(Frame(nullptr), Lines({"b", "c", "d", "e"}));
  EXPECT_EQ(Frame(nullptr), Lines({"c", "d", "e", "f"}));
  EXPECT_EQ(Frame(nullptr), Lines({"c", "d", "e", "f"}));
  EXPECT_EQ(list.GetFirstLive(), 2);
  EXPECT_EQ(drawResult, 48);
  // Drawing leaves the screen's clip rectangle as it was.
  int left, top, right, bottom;
  screen.GetClip(left, top, right, bottom);
  EXPECT_EQ(right, 120);
  EXPECT_EQ(bottom, 120);
}

TEST_F(MessageListTest, MessagesForOtherPlayersAreHiddenAndKeepTheirPlace) {
  list.AddMessage(PlayerAt(2), "%s", "theirs");
  list.AddMessage(nullptr, "%s", "all");
  list.AddMessage(PlayerAt(1), "%s", "mine");
  EXPECT_EQ(Frame(PlayerAt(1)), Lines({"all", "mine"}));
  list.Advance(11.0f);
  EXPECT_EQ(Frame(PlayerAt(1)), Lines({"all", "mine"}));
  EXPECT_EQ(list.GetFirstLive(), 3);
}

TEST_F(MessageListTest, BackwardDrawingShowsTheHistoryNewestAtTheBottom) {
  for (const char* text : {"one", "two", "three", "four", "five"}) list.AddMessage(nullptr, "%s", text);
  list.Advance(20.0f);
  list.AddMessage(nullptr, "%s", "six");
  EXPECT_EQ(Frame(nullptr, true), Lines({"three", "four", "five", "six"}));
  EXPECT_EQ(drawResult, 48);
  // Without showAll the backward form (negative line step) shows live messages only.
  list.SetLineStep(-1);
  EXPECT_EQ(Frame(nullptr), Lines({"", "", "", "six"}));
}

TEST_F(MessageListTest, FormattingIsBoundedAndTextsAreNeverFormats) {
  const std::string longest(MessageList::kMaxText, 'x');
  EXPECT_EQ(list.AddMessage(nullptr, "%s", longest.c_str()), 1);
  const std::string tooLong(2000, 'y');
  EXPECT_LT(list.AddMessage(nullptr, "%s", tooLong.c_str()), 0);
  EXPECT_LT(list.AddMessage(nullptr, "%s!", longest.c_str()), 0);
  EXPECT_EQ(list.AddMessage(nullptr, nullptr), 0);
  EXPECT_LT(list.AddText(nullptr, tooLong.c_str()), 0);
  EXPECT_EQ(list.Count(), 1);
  // A translated text with conversions is kept as it is.
  EXPECT_EQ(list.AddText(nullptr, "100% %s %n done"), 2);
  EXPECT_STREQ(list.Get(1)->text.Text(), "100% %s %n done");
}

TEST_F(MessageListTest, ClearRestartsTheClockAndExpireMatchingHidesTexts) {
  list.Advance(30.0f);
  list.AddMessage(nullptr, "%s", "old");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetNow(), 0.0f);
  list.AddMessage(nullptr, "%s", "build done");
  list.AddMessage(nullptr, "%s", "attack");
  list.AddMessage(nullptr, "%s", "build queued");
  list.Advance(1.0f);
  list.ExpireMatching("build");
  list.Advance(0.01f);
  EXPECT_FALSE(list.IsLive(*list.Get(0)));
  EXPECT_TRUE(list.IsLive(*list.Get(1)));
  EXPECT_FALSE(list.IsLive(*list.Get(2)));
  // Only the expired run at the front is passed over: the live message between the two stays on screen.
  EXPECT_EQ(list.GetFirstLive(), 0);
  EXPECT_EQ(Frame(nullptr), Lines({"build done", "attack"}));
  EXPECT_EQ(Frame(nullptr), Lines({"attack"}));
  EXPECT_EQ(list.GetFirstLive(), 1);
}

}  // namespace
