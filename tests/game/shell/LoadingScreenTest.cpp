// The loading screen at every resolution the data lays out: every heading above its own box, the settings on a
// backing inside the picture, nothing overlapping and nothing under the loading bar; and the screen held long
// enough to be read, at most a second past the load.
#include "game/shell/LoadingScreen.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "game/services/GuiLayout.h"
#include "tests/game/shell/GameTestSupport.h"

namespace gametest {
namespace {

// Lays out the loading screen from the shipped GUI data at five resolutions and checks the
// resulting rectangles, then checks how long the screen is held after a load. The layout passes
// through four steps in a fixed order: find the configuration for the resolution, read it, scale
// it, and place the parts from the scaled layout and the text measures. The hold test runs on a
// simulated clock, so it compares tick counts instead of really waiting.
bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
// Right and bottom edges are exclusive, so a box ending at 40 and another starting at 40 touch
// without overlapping. An empty rectangle overlaps nothing, which is why the layout test checks
// for emptiness separately: a collapsed part would otherwise pass.
bool Overlap(const Rect& a, const Rect& b) {
  return !Empty(a) && !Empty(b) && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
std::string Text(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(LoadingScreenTest, PartsKeepApartAtEveryResolution) {
  TiXmlDocument gui((std::string(TIDEFRONT_SOURCE_DIR) + "/data/gui.xml").c_str());
  ASSERT_TRUE(gui.LoadFile());
  struct Screen {
    // The two text heights take the place of measured fonts, so the test needs no font files. They
    // grow with the resolution, from 14 and 14 to 28 and 18.
    int32_t width, height, headingHeight, lineHeight;
  };
  const Screen screens[] = {
      {640, 480, 14, 14}, {800, 600, 22, 15}, {1024, 768, 24, 15}, {1280, 1024, 26, 16}, {1920, 1080, 28, 18}};
  for (const Screen& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    String error;
    const TiXmlElement* config = FindGuiConfig(gui.RootElement(), screen.width, screen.height, error);
    // The message may hold no text, and streaming a null character pointer is not allowed, hence
    // the fallback to an empty string.
    ASSERT_NE(config, nullptr) << (error.Text() ? error.Text() : "");
    GuiLayout layout;
    ReadGuiLayout(config, screen.width, screen.height, layout);
    GuiScaleInputs inputs;
    inputs.width = screen.width;
    inputs.height = screen.height;
    inputs.briefingDialogWidth = 300;
    ScaleGuiLayout(layout, inputs, nullptr, nullptr);
    LoadingScreenMeasures measures;
    measures.width = screen.width;
    measures.height = screen.height;
    measures.headingHeight = screen.headingHeight;
    measures.lineHeight = screen.lineHeight;
    measures.settingsWidth = 200;
    measures.settingsLines = 9;
    const LoadingScreenLayout at = LayOutLoadingScreen(layout, measures);

    // The settings box is left out because it lies inside the picture and would fail the overlap
    // check. It gets its own checks below.
    const std::vector<std::pair<const char*, Rect>> parts = {{"unit heading", at.unitHeading},
                                                             {"unit box", at.unitBox},
                                                             {"tech heading", at.techHeading},
                                                             {"tech box", at.techBox},
                                                             {"picture", at.preview},
                                                             {"tip heading", at.tipHeading},
                                                             {"tip box", at.tipBox}};
    // The constant is a fraction of the screen height, and the cast rounds down to a whole pixel
    // row. Parts may end exactly on this row since their bottom edge is exclusive.
    const int32_t bar = static_cast<int32_t>(screen.height * kLoadingBarHeight);
    for (size_t i = 0; i < parts.size(); ++i) {
      const Rect& r = parts[i].second;
      EXPECT_FALSE(Empty(r)) << parts[i].first;
      EXPECT_GE(r.left, 0) << parts[i].first << " " << Text(r);
      EXPECT_GE(r.top, 0) << parts[i].first << " " << Text(r);
      EXPECT_LE(r.right, screen.width) << parts[i].first << " " << Text(r);
      EXPECT_LE(r.bottom, bar) << parts[i].first << " " << Text(r);
      // Starting at i + 1 compares each pair once and no part with itself, 21 pairs for the seven
      // parts.
      for (size_t j = i + 1; j < parts.size(); ++j)
        EXPECT_FALSE(Overlap(r, parts[j].second))
            << parts[i].first << " " << Text(r) << " and " << parts[j].first << " " << Text(parts[j].second);
    }
    EXPECT_LE(at.unitHeading.bottom, at.unitBox.top);
    EXPECT_LE(at.techHeading.bottom, at.techBox.top);
    EXPECT_LE(at.tipHeading.bottom, at.tipBox.top);
    EXPECT_GE(at.tipHeading.top, at.preview.bottom) << "the tip's heading stands clear of the picture";
    // The settings lie on their backing inside the picture, all nine lines.
    EXPECT_GT(at.settingsBox.left, at.preview.left);
    EXPECT_GT(at.settingsBox.top, at.preview.top);
    EXPECT_LT(at.settingsBox.right, at.preview.right);
    EXPECT_LT(at.settingsBox.bottom, at.preview.bottom);
    // At 640 x 480 the nine lines need 9 x 14 = 126 pixels, at 1920 x 1080 they need 9 x 18 = 162.
    EXPECT_GE(at.settingsBox.bottom - at.settingsBox.top, 9 * screen.lineHeight);
  }
}

class LoadingHoldTest : public GameTest {};

// A quick load is held until the screen has shown for 1.5 s, never more than a second longer; self-play is not.
TEST_F(LoadingHoldTest, TheScreenStaysLongEnoughToReadAndAtMostASecondMore) {
  TestGame game;
  // With a step of 0, reading the clock adds no time, so the ticks counted below come from the
  // hold alone.
  clock.readStepMilliseconds = 0;
  struct Case {
    double shown;
    bool selfPlay;
    uint32_t waited;  // milliseconds
  };
  // The wait is what is missing to 1.5 s, cut off at one second. After 0.9 s, 600 ms are missing
  // and are waited in full; after 0.27 s, 1230 ms are missing but just 1000 are waited. From 1.5 s
  // on nothing is missing.
  const Case cases[] = {{0.05, false, 1000}, {0.27, false, 1000}, {0.9, false, 600},
                        {1.5, false, 0},     {3.0, false, 0},     {0.27, true, 0}};
  for (const Case& c : cases) {
    game.clocks.testMode = c.selfPlay ? 1 : 0;
    // The clock runs on from case to case, so the wait is measured as a difference.
    const uint32_t before = clock.tickMilliseconds;
    game.HoldLoadingScreen(c.shown);
    EXPECT_NEAR(static_cast<double>(clock.tickMilliseconds - before), c.waited, 1.0) << c.shown;
  }
}

}  // namespace
}  // namespace gametest
