// The option menu as the game drives it: pages of bound items stepped by the mouse, with change notices.
#include "engine/gui/OptionMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "tests/engine/gui/GuiTestSupport.h"

namespace {

// Records every change notice.
class RecordingListener : public OptionMenuListener {
 public:
  // The subtitle is copied into a string, so a notice can be checked long after the callback's
  // pointer was passed.
  struct Notice {
    int direction, page, item;
    std::string subtitle;
  };
  // SetUp registers the same object as listener and as user data, so comparing userData with this
  // shows that the menu hands the pointer back unchanged. A null subtitle is stored as "", because
  // a std::string must not be built from null.
  void OnMenuSelect(OptionMenu*, void* userData, int direction, int page, const char* subtitle, int item) override {
    EXPECT_EQ(userData, this);
    notices.push_back({direction, page, item, subtitle != nullptr ? subtitle : ""});
  }
  std::vector<Notice> notices;
};

// Fields that are not set here, such as description, choices and targetPage, keep the record's own
// defaults until a test fills them in. The value pointer must fit the kind: a byte for a toggle, a
// float for a float range and an int for an int range or a choice.
OptionItemRecord Record(const char* name, int kind, void* value, float min, float max, float step,
                        const char* format = "%d") {
  OptionItemRecord record;
  record.name = name;
  record.kind = kind;
  record.value = value;
  record.min = min;
  record.max = max;
  record.step = step;
  record.format = format;
  return record;
}

// A 200 x 100 target, a 6 x 10 block font and a page of three items: with offset 0 and inset 10 the lines
// lie from y = 55 in steps of 10, from x = 10 to 190.
class OptionMenuTest : public ::testing::Test {
 protected:
  // AddItem appends to the page added last, not to the one on show. Page 0 therefore gets Speed,
  // Music and More, page 1 gets Gamma, and items that a test adds later land on page 1 while page
  // 0 is still current.
  void SetUp() override {
    guitest::MakeBlockFont(font, 6, 10);
    ASSERT_TRUE(screen.Create(200, 100));
    screen.Fill(0);
    menu.SetLayout(&screen, &font, &font, 0, 10, false, 0, 0, 3);
    menu.SetCallback(nullptr, &listener, &listener);
    menu.AddPage("Options", "options");
    ASSERT_TRUE(menu.AddItem(Record("Speed", OptionIntRange, &speed, 0, 10, 5)));
    ASSERT_TRUE(menu.AddItem(Record("Music", OptionToggle, &music, 0, 1, 1)));
    OptionItemRecord link = Record("More", OptionPageLink, nullptr, 0, 0, 0);
    // 0x101 & 0xFF is 1, the index of the page added just below. The link is accepted before that
    // page exists.
    link.targetPage = 0x101;  // only the low byte counts
    ASSERT_TRUE(menu.AddItem(link));
    menu.AddPage("More", "more");
    ASSERT_TRUE(menu.AddItem(Record("Gamma", OptionFloatRange, &gamma, 0.5f, 2.0f, 0.5f, "%.1f")));
  }

  Font font;
  Bitmap screen;
  OptionMenu menu;
  RecordingListener listener;
  // The menu keeps the addresses of these three variables and writes through them, so tests read
  // them directly after a click. Their starting values matter: one step up takes speed from 5 to
  // its maximum of 10.
  int speed = 5;
  uint8_t music = 1;
  float gamma = 1.0f;
};

// A step past an end jumps to the opposite end and is not clamped: 7 + 5 = 12 exceeds 10 and gives
// 0. Landing exactly on an end is no overrun, so 5 - 5 stays at 0. A toggle treats any nonzero
// byte as on, which is why 2 goes to 0.
TEST_F(OptionMenuTest, SteppingWrapsToTheOtherEnd) {
  struct Case {
    int kind;
    float min, max, step;
    float start;
    bool up;
    float expected;
  };
  const Case cases[] = {
      {OptionIntRange, 0, 10, 5, 10, true, 0},
      {OptionIntRange, 0, 10, 5, 0, false, 10},
      {OptionIntRange, 0, 10, 5, 7, true, 0},
      {OptionIntRange, 0, 10, 5, 5, false, 0},
      {OptionFloatRange, 0.5f, 2, 0.5f, 2, true, 0.5f},
      {OptionFloatRange, 0.5f, 2, 0.5f, 0.5f, false, 2},
      {OptionFloatRange, 0.5f, 2, 0.5f, 1, true, 1.5f},
      {OptionToggle, 0, 1, 1, 2, true, 0},
      {OptionToggle, 0, 1, 1, 0, false, 1},
      {OptionChoice, 1, 3, 1, 3, true, 1},
  };
  for (const Case& c : cases) {
    OptionMenu stepped;
    stepped.AddPage("p", "p");
    // One start value is kept in all three storage types, but only the variable that suits the
    // kind is bound. The menu reads and writes through an untyped pointer, so a wrong choice here
    // would change bytes of another type.
    int number = int(c.start);
    float real = c.start;
    uint8_t flag = uint8_t(c.start);
    void* value = c.kind == OptionFloatRange ? static_cast<void*>(&real)
                  : c.kind == OptionToggle   ? static_cast<void*>(&flag)
                                             : static_cast<void*>(&number);
    ASSERT_TRUE(
        stepped.AddItem(Record("x", c.kind, value, c.min, c.max, c.step, c.kind == OptionFloatRange ? "%.1f" : "%d")));
    // Steps item 0 of page 0 directly, without layout, mouse or listener.
    stepped.StepValue(0, 0, c.up);
    const float result = c.kind == OptionFloatRange ? real : c.kind == OptionToggle ? float(flag) : float(number);
    EXPECT_FLOAT_EQ(result, c.expected) << c.kind << " from " << c.start << (c.up ? " up" : " down");
  }
}

TEST_F(OptionMenuTest, ClicksStepTheBoundVariableAndNotifyTheListener) {
  // A left click anywhere on the line raises the value, a right click lowers it.
  EXPECT_TRUE(menu.OnMouseDefault(Point(50, 55), 1));
  EXPECT_EQ(speed, 10);
  EXPECT_STREQ(menu.GetItemValueText(0, 0), "10");
  // With the first line at y = 55 and a height of 10, 64 is its last row and 65, used by the next
  // click, is the first row of the second line.
  EXPECT_TRUE(menu.OnMouseDefault(Point(150, 64), 2));
  EXPECT_EQ(speed, 5);
  EXPECT_TRUE(menu.OnMouseDefault(Point(10, 65), 1));
  EXPECT_EQ(music, 0);
  EXPECT_STREQ(menu.GetItemValueText(0, 1), "OFF");
  ASSERT_EQ(listener.notices.size(), 3u);
  EXPECT_EQ(listener.notices[0].direction, 1);
  // The right click lowered the value, yet its notice carries direction 1 as well.
  EXPECT_EQ(listener.notices[1].direction, 1);
  EXPECT_EQ(listener.notices[2].item, 1);
  EXPECT_EQ(listener.notices[2].page, 0);
  EXPECT_EQ(listener.notices[2].subtitle, "options");

  // Hovering only selects; off the lines clears the selection.
  EXPECT_FALSE(menu.OnMouseDefault(Point(100, 80), 0));
  // y = 80 lies in the third line, 75 to 84. Button 0 moves the selection there but returns false,
  // as nothing was stepped or opened.
  EXPECT_EQ(menu.GetCurrentItem(), 2);
  EXPECT_STREQ(menu.GetCurrentTitle(), "More");
  // Each point misses the lines by one pixel: x = 9 is left of the inset, x = 190 is the first
  // column past the right edge, y = 54 is above the first line and y = 85 is just below the third.
  for (const Point off : {Point(9, 60), Point(190, 60), Point(100, 54), Point(100, 85)}) {
    // Selecting an item first makes the -1 below proof that the miss cleared it, not a leftover of
    // the round before.
    menu.SelectItem(0);
    EXPECT_FALSE(menu.OnMouseDefault(off, 1));
    EXPECT_EQ(menu.GetCurrentItem(), -1);
  }
  EXPECT_EQ(speed, 5);
  EXPECT_EQ(listener.notices.size(), 3u);

  // A page link opens its page on a left click only, and notifies nobody.
  EXPECT_FALSE(menu.OnMouseDefault(Point(150, 75), 2));
  EXPECT_EQ(menu.GetCurrentPage(), 0);
  EXPECT_TRUE(menu.OnMouseDefault(Point(150, 75), 1));
  EXPECT_EQ(menu.GetCurrentPage(), 1);
  // A page opens with nothing selected, so index 2 of the old page cannot carry over to a page
  // that has one item.
  EXPECT_EQ(menu.GetCurrentItem(), -1);
  EXPECT_EQ(listener.notices.size(), 3u);
  // The one line of page 1 lies at y = 65.
  EXPECT_TRUE(menu.OnMouseDefault(Point(150, 65), 1));
  EXPECT_FLOAT_EQ(gamma, 1.5f);
  EXPECT_STREQ(menu.GetItemValueText(1, 0), "1.5");
  // The notice carries the second argument of AddPage for the page that was clicked, here page 1.
  EXPECT_EQ(listener.notices.back().subtitle, "more");
}

// Going forward, "none" (-1) is a stop between the last item and the first. Going back, item 0
// leads straight to the last item without that stop.
TEST_F(OptionMenuTest, SelectionCyclesThroughNone) {
  std::vector<int> seen;
  menu.SelectItem(1);
  for (int i = 0; i < 4; ++i) {
    menu.NextItem();
    seen.push_back(menu.GetCurrentItem());
  }
  EXPECT_EQ(seen, std::vector<int>({2, -1, 0, 1}));
  menu.SelectItem(-1);
  menu.PrevItem();
  EXPECT_EQ(menu.GetCurrentItem(), 2);
  menu.SelectItem(0);
  menu.PrevItem();
  EXPECT_EQ(menu.GetCurrentItem(), 2);
  // An item index past the end selects nothing, while a page index past the end selects the last
  // page: 9 becomes 1 with two pages.
  menu.SelectItem(7);
  EXPECT_EQ(menu.GetCurrentItem(), -1);
  menu.SelectPage(9);
  EXPECT_EQ(menu.GetCurrentPage(), 1);
  EXPECT_TRUE(menu.IsCurrentPage("More"));
  // A menu without pages has nowhere to put an item, so AddItem refuses it, and selecting must
  // cope with there being no current page.
  OptionMenu empty;
  EXPECT_FALSE(empty.AddItem(Record("x", OptionToggle, &music, 0, 1, 1)));
  empty.SelectItem(0);
  EXPECT_EQ(empty.GetCurrentItem(), -1);
}

TEST_F(OptionMenuTest, ChoicesAreCopiedOnlyAsFarAsTheyWereGiven) {
  const char* const names[] = {"Low", "Mid", "High"};
  int level = 1;
  OptionItemRecord record = Record("Detail", OptionChoice, &level, 0, 2, 1);
  record.choices = names;
  record.choiceCount = 3;
  ASSERT_TRUE(menu.AddItem(record));
  EXPECT_STREQ(menu.GetItemValueText(1, 1), "Mid");
  EXPECT_TRUE(menu.AddChoice(1, 1, "Ultra"));
  // The added text raises the maximum from 2 to 3, so stepping can reach the new choice.
  EXPECT_FLOAT_EQ(menu.GetItem(1, 1)->max, 3.0f);
  // Item 0 of page 1 is Gamma, a float range, which takes no choice texts.
  EXPECT_FALSE(menu.AddChoice(1, 0, "x"));
  level = 3;
  // Value texts are cached. The variable was changed behind the menu's back, so the text follows
  // only after a refresh.
  menu.RefreshItemText(1, 1);
  EXPECT_STREQ(menu.GetItemValueText(1, 1), "Ultra");

  // A range wider than the texts given copies only those; a value past them keeps its old text.
  int other = 2;
  OptionItemRecord shortRecord = Record("Short", OptionChoice, &other, 0, 4, 1);
  shortRecord.choices = names;
  shortRecord.choiceCount = 2;
  ASSERT_TRUE(menu.AddItem(shortRecord));
  EXPECT_EQ(menu.GetItem(1, 2)->choices.Count(), 2);
  // Value 2 is inside the range but past the two copied texts. The item is new and has no older
  // text to keep, hence null.
  EXPECT_EQ(menu.GetItemValueText(1, 2), nullptr);
  other = 0;
  menu.RefreshItemText(1, 2);
  EXPECT_STREQ(menu.GetItemValueText(1, 2), "Low");
}

TEST_F(OptionMenuTest, CaptionsAreRebuiltAndClearRestoresTheDefaults) {
  menu.SetCaptions("AN", "AUS");
  // SetCaptions rebuilds the cached text of existing toggles at once, with no refresh by the
  // caller.
  EXPECT_STREQ(menu.GetItemValueText(0, 1), "AN");
  menu.Clear();
  EXPECT_EQ(menu.GetPageCount(), 0);
  menu.AddPage("p", "p");
  ASSERT_TRUE(menu.AddItem(Record("Music", OptionToggle, &music, 0, 1, 1)));
  // Clear drops the custom captions along with the pages, so a toggle added afterwards reads "ON"
  // again.
  EXPECT_STREQ(menu.GetItemValueText(0, 0), "ON");
  EXPECT_EQ(menu.FindItem(0, "Music"), 0);
  EXPECT_EQ(menu.FindItem(0, "music"), -1);
  EXPECT_EQ(menu.FindItem(3, "Music"), -1);
}

// A format passes with exactly one conversion, of the type that matches the value, and any number
// of "%%". A star would take a second argument, and "%ld" would read a long where an int is
// passed, so both are refused.
TEST_F(OptionMenuTest, ValueFormatsAreCheckedBeforeUse) {
  struct Case {
    const char* format;
    bool isFloat;
    bool accepted;
  };
  const Case cases[] = {
      {"%d", false, true},
      {"%3d%%", false, true},
      {"x%+05d y", false, true},
      {"%.2f", true, true},
      {"%s", false, false},
      {"%d %d", false, false},
      {"%n", false, false},
      {"%*d", false, false},
      {"%ld", false, false},
      {"%f", false, false},
      {"%d", true, false},
      {"plain", false, false},
      {"%", false, false},
      {nullptr, false, false},
      // Width and precision have at most two digits: wider ones cost seconds and gigabytes a draw.
      {"%99d", false, true},
      {"%-08.99f", true, true},
      {"%100d", false, false},
      {"%.999999999f", true, false},
      {"%.100f", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsValueFormat(c.format, c.isFloat), c.accepted) << (c.format != nullptr ? c.format : "null");

  int volume = 42;
  ASSERT_TRUE(menu.AddItem(Record("Volume", OptionIntRange, &volume, 0, 100, 1, "%d%%")));
  EXPECT_STREQ(menu.GetItemValueText(1, 1), "42%");
  // A refused format does not refuse the item: it is added and its value is shown as a plain
  // number.
  ASSERT_TRUE(menu.AddItem(Record("Bad", OptionIntRange, &volume, 0, 100, 1, "%s%n")));
  EXPECT_STREQ(menu.GetItemValueText(1, 2), "42");
}

TEST_F(OptionMenuTest, DrawShowsNamesValuesAndHelpAsPlainText) {
  int count = 3;
  menu.SelectPage(1);
  OptionItemRecord record = Record("A%s", OptionIntRange, &count, 0, 9, 1);
  record.description = "Help %n";
  ASSERT_TRUE(menu.AddItem(record));
  menu.SelectItem(1);
  menu.DrawDefault();
  // Two lines from y = 60; the help text centred at the top; " < " is 18 wide.
  // " <" at the inset, the name after it, the value right-aligned before "> ".
  EXPECT_EQ(guitest::ReadRow(screen, 10, 70, 6), " < A%s" + std::string(20, ' ') + "3 >");
  // Seven characters are 42 pixels wide, and (200 - 42) / 2 = 79.
  EXPECT_EQ(guitest::ReadRow(screen, 79, 0, 6), "Help %n");

  // A help text wider than the target less one line height wraps from half a line height.
  menu.GetItem(1, 1)->description = "aaaaaaaaaaaa bbbbbbbbbbbb cccccccccc";
  // Without clearing, the old help text would still be in the rows read below.
  screen.Fill(0);
  menu.DrawDefault();
  EXPECT_EQ(guitest::ReadRow(screen, 5, 0, 6), "aaaaaaaaaaaa bbbbbbbbbbbb");
  EXPECT_EQ(guitest::ReadRow(screen, 5, 10, 6), "cccccccccc");
}

TEST_F(OptionMenuTest, ItemsAreInsertedCopiedRemovedAndExported) {
  int level = 2;
  // Insertion needs an existing item to go in front of, so index 3 on a page of three is refused
  // and does not append.
  EXPECT_FALSE(menu.InsertItem(0, 3, Record("x", OptionToggle, &music, 0, 1, 1)));
  EXPECT_FALSE(menu.InsertItem(5, 0, Record("x", OptionToggle, &music, 0, 1, 1)));
  ASSERT_TRUE(menu.InsertItem(0, 1, Record("Level", OptionIntRange, &level, 0.9f, 10.5f, 2.7f)));
  ASSERT_EQ(menu.GetItemCount(0), 4);
  EXPECT_EQ(menu.FindItem(0, "Level"), 1);
  EXPECT_EQ(menu.FindItem(0, "Music"), 2);
  // An int range cuts its bounds and step to whole numbers: 10.5 becomes 10 and 2.7 becomes 2.
  EXPECT_FLOAT_EQ(menu.GetItem(0, 1)->max, 10.0f);
  EXPECT_FLOAT_EQ(menu.GetItem(0, 1)->step, 2.0f);
  EXPECT_STREQ(menu.GetItemValueText(0, 1), "2");

  // The copy goes to the end of the last page. Music stands at index 2 here because Level was
  // inserted before it.
  ASSERT_TRUE(menu.CopyItem(0, 2));
  EXPECT_EQ(menu.FindItem(1, "Music"), 1);
  EXPECT_TRUE(menu.RemoveItem(0, 1));
  EXPECT_FALSE(menu.RemoveItem(0, 3));
  EXPECT_EQ(menu.FindItem(0, "Music"), 1);
  EXPECT_EQ(menu.FindItem(0, "More"), 2);

  // Digit keys select and step items of the current page.
  EXPECT_TRUE(menu.OnDigitKey('1'));
  EXPECT_EQ(speed, 10);
  // The digit counts from 1, so '4' would be a fourth item, and the page is back to three.
  EXPECT_FALSE(menu.OnDigitKey('4'));
  EXPECT_FALSE(menu.OnDigitKey('A'));

  String html;
  menu.ExportHtml(html);
  // The export lists what each item can be set to, not its current value: Speed is 10 by now, but
  // its row gives the range. Toggles always show both states, and each page ends with two empty
  // lines.
  EXPECT_STREQ(html.Text(),
               "<tr><td>Speed</td><td></td><td>0 to 10</td></tr>\n"
               "<tr><td>Music</td><td></td><td>On Off</td></tr>\n"
               "<tr><td>More</td><td></td><td></td></tr>\n\n\n"
               "<tr><td>Gamma</td><td></td><td>0.5 to 2.0</td></tr>\n"
               "<tr><td>Music</td><td></td><td>On Off</td></tr>\n\n\n");
}

}  // namespace
