// Interface: the research screen: the chart of the selected lab at 640 x 480 and 1024 x 768 (a narrow chart stands
// in the middle), the cards' status, the clicks that research through the world's commands, and buttons 113-115.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/gui/MessageList.h"
#include "engine/platform/Application.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/services/GameSettings.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "tests/game/interface/QuietScreens.h"
#include "tests/game/world/ProductionTestSupport.h"
#include "tests/support/FakeRoles.h"

namespace {

// Roles whose numbered sound events are noted.
class ResearchRoles : public testsupport::FakeRoles {
 public:
  using FakeRoles::PlaySoundEvent;
  int32_t PlaySoundEvent(int32_t event, const Vector2D*) override {
    sounds.push_back(event);
    return 0;
  }
  std::vector<int32_t> sounds;
};

class ResearchScreenTest : public productiontest::ProductionTest {
 protected:
  void SetUp() override {
    ProductionTest::SetUp();
    controls.SetDefaults();
    gameInterface = std::make_unique<Interface>(frontEnd, roles.Roles(), view, world, application, controls, &messages);
    lab = Add("Lab", human, 10, 10);
    ASSERT_NE(lab, nullptr);
    human->Selection.Members.Add(lab);
    ASSERT_EQ(world.production.QueueBuildItem(lab, "Research", true), 0);
    EXPECT_EQ(host.researchScreens, 1) << "the menu item asks the interface to open the screen";
    gameInterface->OpenResearchScreen();
  }
  void TearDown() override {
    gameInterface.reset();
    ProductionTest::TearDown();
  }

  // The screen drawn into a picture of that size, saved for a look; the cards as drawn.
  std::vector<Interface::ResearchCard> Draw(Bitmap& screen, int32_t width, int32_t height, Point mouse) {
    EXPECT_TRUE(screen.Create(width, height));
    screen.Fill(0);
    gameInterface->DrawResearchScreen(screen, mouse, 0);
    const std::filesystem::path output = std::filesystem::path(TIDEFRONT_BINARY_DIR) / "test-output" / "research";
    std::filesystem::create_directories(output);
    const std::string name = (output / ("research-" + std::to_string(width) + ".bmp")).string();
    EXPECT_TRUE(SaveBmp(name.c_str(), &screen));
    return std::vector<Interface::ResearchCard>(gameInterface->researchCards.begin(),
                                                gameInterface->researchCards.end());
  }
  void Click(Point at, int32_t button = 1) { gameInterface->ResearchScreenClick(at, button); }
  static Point Centre(const Rect& box) { return Point((box.left + box.right) / 2, (box.top + box.bottom) / 2); }

  FrameContext context;
  TiXmlDocument emptySchema;
  GameSettings viewSettings;
  WorldView view{world, context, viewSettings, emptySchema};
  ResearchRoles roles;
  interfacetest::QuietScreens frontEnd;
  Application application;
  ControlSettings controls;
  MessageList messages;
  std::unique_ptr<Interface> gameInterface;
  Unit* lab = nullptr;
};

TEST_F(ResearchScreenTest, TheChartStandsInTheMiddleOfAnyScreenWithItsCardsAtTheirPlaces) {
  // A chart 800 pixels wide: narrower than 1024, wider than 640.
  Bitmap chart;
  ASSERT_TRUE(chart.Create(800, 400));
  chart.Fill(0x203040);
  gameInterface->researchLook.background = &chart;
  struct Case {
    int32_t width;
    int32_t height;
    int32_t scroll;   // asked for
    int32_t originX;  // the chart's left edge drawn
  };
  const Case cases[] = {
      {1024, 768, 500, 112},    // narrower than the screen: centred, whatever the scroll
      {640, 480, 0, -80},       // wider: it scrolls between its edges
      {640, 480, 5000, 0},      // held at its left edge
      {640, 480, -5000, -160},  // and its right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    gameInterface->researchScroll = c.scroll;
    Bitmap screen;
    const std::vector<Interface::ResearchCard> cards = Draw(screen, c.width, c.height, Point(c.width / 2, 1));
    // "Nothing Known" names no type: three cards, each at its technology's Pos.
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].box.left, c.originX + 40);
    EXPECT_EQ(cards[0].box.top, (c.height - 400) / 2 + 60);
    EXPECT_EQ(cards[0].box.right - cards[0].box.left, 160);
    EXPECT_EQ(gameInterface->mouseDispatch.mouseMode, kMouseResearchScreen);
  }
}

TEST_F(ResearchScreenTest, CardsAreLockedOpenQueuedOrResearchedAndOnlyOpenOnesTakeAClick) {
  Bitmap screen;
  std::vector<Interface::ResearchCard> cards = Draw(screen, 1024, 768, Point(0, 0));
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_FALSE(cards[0].locked);
  EXPECT_TRUE(cards[2].locked) << "Tech 3 waits for Tech 2";
  // A locked card only sounds the refusal.
  Click(Centre(cards[2].box));
  EXPECT_EQ(lab->BuildQueue.Count(), 0);
  ASSERT_FALSE(roles.sounds.empty());
  EXPECT_EQ(roles.sounds.back(), 52);
  // An open card is researched through the commands, charged, and sounds the change.
  const int32_t credits = human->counts.Credits;
  Click(Centre(cards[0].box), 3);
  EXPECT_EQ(lab->BuildQueue.Count(), 0) << "only the left button";
  Click(Centre(cards[0].box));
  ASSERT_EQ(lab->BuildQueue.Count(), 1);
  EXPECT_EQ(lab->BuildQueue[0], "Plating");
  EXPECT_EQ(human->counts.Credits, credits - 500);
  EXPECT_EQ(roles.sounds.back(), 55);
  cards = Draw(screen, 1024, 768, Point(0, 0));
  EXPECT_TRUE(cards[0].queued);
  Click(Centre(cards[0].box));
  EXPECT_EQ(lab->BuildQueue.Count(), 1) << "a queued card takes no click";
  // Once researched the card stays so.
  Run(1.0f, 11);
  cards = Draw(screen, 1024, 768, Point(0, 0));
  EXPECT_TRUE(cards[0].researched);
  EXPECT_FALSE(cards[0].queued);
}

TEST_F(ResearchScreenTest, ButtonsScrollAndCloseAndTheScreenClosesWithoutALab) {
  Bitmap screen;
  Draw(screen, 640, 480, Point(0, 0));
  gameInterface->researchScroll = 0;
  Click(Centre(Interface::ResearchButton(Interface::kCommandResearchLeft, 640, 480)));
  EXPECT_EQ(gameInterface->researchScroll, gameInterface->researchScrollStep);
  Click(Centre(Interface::ResearchButton(Interface::kCommandResearchRight, 640, 480)));
  EXPECT_EQ(gameInterface->researchScroll, 0);
  Click(Centre(Interface::ResearchButton(Interface::kCommandResearchClose, 640, 480)));
  EXPECT_EQ(gameInterface->mouseDispatch.mouseMode, kMouseIdle);
  // With anything but one lab selected the screen closes itself.
  gameInterface->OpenResearchScreen();
  human->Selection.Members.Clear();
  EXPECT_EQ(gameInterface->DrawResearchScreen(screen, Point(0, 0), 0), 1);
  EXPECT_EQ(gameInterface->mouseDispatch.mouseMode, kMouseIdle);
}

}  // namespace
