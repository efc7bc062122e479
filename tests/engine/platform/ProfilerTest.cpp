// The section profiler: nesting, the table's rows and calls, the per-second update and unmatched ends.
#include "engine/platform/Profiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/graphics/Bitmap.h"
#include "engine/os/Clock.h"
#include "engine/text/Font.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {

// Drives the section profiler with a clock that moves only as a test directs, so section times can
// be checked against exact values. ProfileEnd carries the name, so a row comes into being when a
// section closes, not when it opens. Tests then read the table through Row and Names, and call
// DrawProfile to end a frame. The clock, the log sink and the profiler are shared by the whole
// process, so the fixture sets them up for each test and puts them back afterwards.
std::vector<std::string>* capturedLog = nullptr;

// The sink gets no context argument, so it reaches the running test's vector through the global
// pointer, which must be set before the sink is installed.
void CaptureLog(const char* text) { capturedLog->push_back(text); }

// A fresh, enabled profiler on a hand-set clock.
class ProfilerTest : public testing::Test {
 protected:
  void SetUp() override {
    SetTestClock(&clock);
    capturedLog = &log;
    SetEngineLogSink(CaptureLog);
    ShutdownProfiler();
    InitProfiler();
  }
  // The sink is removed before capturedLog becomes null; the other way round, a line logged in
  // between would go through a null pointer.
  void TearDown() override {
    ShutdownProfiler();
    SetEngineLogSink(nullptr);
    capturedLog = nullptr;
    SetTestClock(nullptr);
  }

  // Compares the text, since the table holds its own copy of each name. The pointer leads into the
  // live table, and DrawProfile may reorder that, so look the row up again after each profiler
  // call.
  const ProfileSection* Row(const char* name) const {
    for (const ProfileSection& section : ProfileSections()) {
      if (std::string(section.name) == name) return &section;
    }
    return nullptr;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const ProfileSection& section : ProfileSections()) names.push_back(section.name);
    return names;
  }

  TestClock clock;
  std::vector<std::string> log;
};

// The inner section runs from 10 to 15 ms and the outer from 0 to 17 ms, so the outer time of 17
// ms contains the inner 5 ms.
TEST_F(ProfilerTest, NestedSectionsIncludeTheirInnerTime) {
  ProfileBegin();
  clock.Advance(10);
  ProfileBegin();
  clock.Advance(5);
  ProfileEnd("upd units");
  EXPECT_EQ(ProfileDepth(), 1);
  clock.Advance(2);
  ProfileEnd("upd update");
  EXPECT_EQ(ProfileDepth(), 0);

  ASSERT_NE(Row("upd units"), nullptr);
  ASSERT_NE(Row("upd update"), nullptr);
  EXPECT_FLOAT_EQ(Row("upd units")->time, 0.005f);
  EXPECT_FLOAT_EQ(Row("upd update")->time, 0.017f);
  // Rows are added as sections end, which puts the inner one first.
  EXPECT_EQ(Names(), (std::vector<std::string>{"upd units", "upd update"}));
}

TEST_F(ProfilerTest, RepeatedSectionAddsUpInOneRow) {
  for (uint32_t ms : {3u, 4u}) {
    ProfileBegin();
    clock.Advance(ms);
    ProfileEnd("draw gui");
  }
  ASSERT_EQ(ProfileSections().Count(), 1);
  EXPECT_EQ(Row("draw gui")->calls, 2);
  EXPECT_FLOAT_EQ(Row("draw gui")->time, 0.007f);
}

TEST_F(ProfilerTest, EndWithoutBeginIsIgnoredAndLogged) {
  ProfileEnd("draw fog");
  EXPECT_EQ(ProfileSections().Count(), 0);
  EXPECT_EQ(ProfileDepth(), 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("draw fog"), std::string::npos);

  // A stray end does not disturb a later matched pair.
  ProfileBegin();
  clock.Advance(1);
  ProfileEnd("draw fog");
  ASSERT_NE(Row("draw fog"), nullptr);
  EXPECT_EQ(Row("draw fog")->calls, 1);
}

// Once shut down, even the end call is silent: it is not logged as unmatched.
TEST_F(ProfilerTest, DisabledProfilerRecordsNothing) {
  ShutdownProfiler();
  ProfileBegin();
  ProfileEnd("AI");
  EXPECT_EQ(ProfileSections().Count(), 0);
  EXPECT_EQ(ProfileDepth(), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(ProfilerTest, AReservedProfilerReadsNoClockUntilItsTableIsShown) {
  ShutdownProfiler();
  ReserveProfiler();
  // Every read of the clock would move it on.
  clock.readStepMilliseconds = 1;
  // Read straight from the field, because a read through the clock would itself move it.
  const uint32_t before = clock.tickMilliseconds;
  ProfileBegin();
  ProfileEnd("world step");
  EXPECT_FALSE(IsProfilerOn());
  EXPECT_EQ(clock.tickMilliseconds, before);
  EXPECT_EQ(ProfileSections().Count(), 0);

  SetProfilerShown(true);
  ProfileBegin();
  ProfileEnd("world step");
  ASSERT_NE(Row("world step"), nullptr);
  EXPECT_EQ(Row("world step")->calls, 1);
  // A section still open when the table goes away is dropped with it.
  ProfileBegin();
  SetProfilerShown(false);
  EXPECT_EQ(ProfileDepth(), 0);
  const uint32_t hidden = clock.tickMilliseconds;
  ProfileBegin();
  ProfileEnd("world step");
  EXPECT_EQ(clock.tickMilliseconds, hidden);
  // Hiding the table keeps its rows. Neither the dropped section nor the pair run while hidden
  // adds to the count.
  EXPECT_EQ(Row("world step")->calls, 1);
}

// Two arrays guarantee two addresses, whereas equal literals might share one.
TEST_F(ProfilerTest, OneNameAtTwoAddressesIsOneRow) {
  const char first[] = "draw gui";
  const char second[] = "draw gui";
  for (const char* name : {first, second, first, second}) {
    ProfileBegin();
    ProfileEnd(name);
  }
  ASSERT_EQ(ProfileSections().Count(), 1);
  EXPECT_EQ(ProfileSections()[0].calls, 4);
}

TEST_F(ProfilerTest, LongNamesAreCutTo31Characters) {
  const std::string longName(40, 'x');
  // The second round must find the row by its cut name; comparing all 40 characters with the
  // stored 31 would add a second row.
  for (int i = 0; i < 2; ++i) {
    ProfileBegin();
    ProfileEnd(longName.c_str());
  }
  ASSERT_EQ(ProfileSections().Count(), 1);
  EXPECT_EQ(std::string(ProfileSections()[0].name), std::string(31, 'x'));
  EXPECT_EQ(ProfileSections()[0].calls, 2);
}

TEST_F(ProfilerTest, EachSecondTakesAveragesAndSortsByName) {
  auto frame = [&](uint32_t unitsMs, uint32_t aiMs) {
    ProfileBegin();
    clock.Advance(unitsMs);
    ProfileEnd("upd units");
    if (aiMs) {
      ProfileBegin();
      clock.Advance(aiMs);
      ProfileEnd("AI");
    }
  };
  frame(4, 0);
  // Ends the frame without a font: each row's time goes into its statistics, then time and calls
  // return to zero.
  DrawProfile(0, 0, nullptr, true, true, 0);
  frame(8, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"upd units", "AI"}));
  EXPECT_EQ(Row("AI")->calls, 1);
  DrawProfile(0, 0, nullptr, true, true, 0);
  EXPECT_EQ(Row("AI")->calls, 0);
  EXPECT_FLOAT_EQ(Row("upd units")->time, 0.0f);
  EXPECT_FLOAT_EQ(Row("upd units")->minimum, 0.004f);
  EXPECT_FLOAT_EQ(Row("upd units")->maximum, 0.008f);
  EXPECT_FLOAT_EQ(Row("upd units")->average, 0.0f);

  // The second is over: uppercase sorts before lowercase, and the averages cover the frames of that second.
  clock.Advance(1000);
  frame(6, 3);
  DrawProfile(0, 0, nullptr, true, true, 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"AI", "upd units"}));
  // An average counts only the frames in which the section ran: (4 + 8 + 6) / 3 = 6 ms for the
  // units, but (2 + 3) / 2 = 2.5 ms for the AI.
  EXPECT_FLOAT_EQ(Row("upd units")->average, 0.006f);
  EXPECT_FLOAT_EQ(Row("AI")->average, 0.0025f);
  EXPECT_EQ(Row("upd units")->frames, 0);
  EXPECT_FLOAT_EQ(Row("upd units")->sum, 0.0f);
}

TEST_F(ProfilerTest, TableIsDrawnCompactOrFull) {
  Font font;
  texttest::MakeMonospaceFont(font, 1, 1);
  Bitmap target;
  ASSERT_TRUE(target.Create(200, 8));
  font.SetTarget(&target);
  const int32_t lineHeight = font.GetLineHeight();
  // One pixel per character makes a drawing position equal to a column in the lines read back,
  // which the expected texts rely on.
  ASSERT_EQ(font.GetTextWidth("0000"), 4);
  auto frame = [&](int aiCalls) {
    ProfileBegin();
    clock.Advance(12);
    ProfileEnd("upd units");
    for (int i = 0; i < aiCalls; ++i) {
      ProfileBegin();
      clock.Advance(1);
      ProfileEnd("AI");
    }
  };
  auto draw = [&](bool showCalls, bool compact) {
    target.Fill(0);
    DrawProfile(0, 0, &font, showCalls, compact, 0);
    return texttest::ReadLines(target, lineHeight, 1);
  };
  // Builds an expected line by writing each piece at its column and filling gaps with blanks.
  auto placed = [](std::vector<std::pair<int, std::string>> pieces) {
    std::string line;
    for (const auto& [x, text] : pieces) {
      if (line.size() < x + text.size()) line.resize(x + text.size(), ' ');
      line.replace(x, text.size(), text);
    }
    return line;
  };

  frame(2);
  EXPECT_EQ(draw(true, true), (std::vector<std::string>{"0.0 upd units 1", "0.0 AI 2"}));
  clock.Advance(1000);
  frame(1);
  EXPECT_EQ(draw(true, false), (std::vector<std::string>{
                                   placed({{0, "0"}, {4, "upd units"}, {100, "12.0"}, {130, "0.0"}, {160, "1"}}),
                                   placed({{0, "1"}, {4, "AI"}, {100, "1.0"}, {130, "0.0"}, {160, "1"}}),
                               }));
  // That draw closed the second: averages over its two frames, rows in name order, calls shown only when asked.
  frame(0);
  // The averages are (12 + 12) / 2 = 12.0 and (2 + 1) / 2 = 1.5. The name starts at column 4, so a
  // four-character value touches it.
  EXPECT_EQ(draw(false, true), (std::vector<std::string>{"1.5 AI", "12.0upd units"}));
}

TEST(ProfileSectionOrderTest, NamesCompareAsUnsignedBytes) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // The byte E9 is 233 unsigned and sorts after z, which is 122; as a signed char it would be
  // negative and sort first.
  const Case cases[] = {{"AI", "upd units", -1}, {"draw", "draw gui", -1}, {"z", "\xE9t\xE9", -1}, {"AI", "AI", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    ProfileSection a{};
    ProfileSection b{};
    std::snprintf(a.name, sizeof(a.name), "%s", c.a);
    std::snprintf(b.name, sizeof(b.name), "%s", c.b);
    EXPECT_EQ(CompareProfileSections(a, b), c.order);
    EXPECT_EQ(CompareProfileSections(b, a), -c.order);
  }
}

}  // namespace
