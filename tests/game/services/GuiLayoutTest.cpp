// The GUI config choice, the layout keys with their defaults, and the scaling to 640 x 480 up to 1920 x 1080.
#include "game/services/GuiLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/text/Font.h"
#include "tests/game/GameTestSupport.h"

namespace {

// The default data's 640 x 480 design (a subset of its keys), as the GUI config holds it.
const char kConfig[] =
    "<config Resolution=\"640 480\" MapPos=\"234 356\" InfoPos=\"358 356\" InfoSize=\"166 120\" InfoIconSize=\"40\""
    " UnitOrdersPos=\"490 440\" CommandPos=\"530 374\" CommandSize=\"292 104\" CommandMenuPos=\"530 356\""
    " CommandBgPos=\"526 352\" MenuBorder=\"180\" MenuOffset=\"40\" MenuDescOffset=\"440\" TacticalSize=\"640 340\""
    " TacticalZoom1=\"12 160\" MobileGuiButtonPos=\"848 358\" CampaignDialogPos=\"236 60\""
    " BriefingSceneSize=\"300 220\" BriefingDialogPos=\"0 40\" LoadingScreenSpacing=\"8\""
    " LoadingUnitIntelPos=\"0 60\" LoadingUnitIntelSize=\"280 170\" LoadingDirectivesPos=\"0 250\""
    " LoadingDirectivesSize=\"280 170\" NamePos=\"236 341\" CreditPos=\"340 341\" ExitButtonPos=\"0 0\""
    " ChartSize=\"600 340\" TotalsPos=\"320 120\" UpdateRegionUL=\"0 0\" UpdateRegionLR=\"640 340\"/>";

// A list of GUI animations that records what the scaling asks of it.
class FakeAnimations final : public GuiAnimationList {
 public:
  explicit FakeAnimations(int count) : positions(count, 0.0f) {}
  // An element named Broken gives -5 and adds nothing; another one, even without a Name, adds an
  // entry and gives 0. So Count shows how many loads succeeded before LoadGuiAnimations stopped.
  int32_t LoadAnimation(const TiXmlElement* element) override {
    const char* name = element->Attribute("Name");
    // Attribute gives null when Name is absent, and building a std::string from null is undefined,
    // so the null check has to come first.
    if (name != nullptr && std::string(name) == "Broken") return -5;
    positions.push_back(0.0f);
    return 0;
  }
  int32_t Count() const override { return static_cast<int32_t>(positions.size()); }
  // The shifts are summed while positions stays as it is, so a second MoveAll in one scaling would
  // show as a doubled sum, 896 instead of 448.
  void MoveAll(float dx, float dy) override {
    movedX += dx;
    movedY += dy;
  }
  void RemoveLast() override { positions.pop_back(); }
  void BuildFirstRunList() override { ++runListsBuilt; }

  std::vector<float> positions;
  float movedX = 0.0f;
  float movedY = 0.0f;
  int runListsBuilt = 0;
};

// Runs the two steps in the order they need: ReadGuiLayout fills the layout from kConfig, then
// ScaleGuiLayout changes it in place. Both get the same size, since the defaults depend on the
// screen too. The scaling accepts a null animation list and a null menu font.
GuiLayout Scaled(int width, int height, int fastGui = 0, GuiAnimationList* animations = nullptr) {
  gametest::Xml xml(kConfig);
  GuiLayout layout;
  ReadGuiLayout(xml.Root(), width, height, layout);
  GuiScaleInputs inputs;
  inputs.width = width;
  inputs.height = height;
  inputs.fastGui = fastGui;
  // This width enters the expected BriefingDialogPos.x: at 1024 wide it is 1024 - 300 - 16 = 708.
  // At 800 the shift of -230 comes on top, 484 - 230 = 254.
  inputs.briefingDialogWidth = 300;
  ScaleGuiLayout(layout, inputs, animations, nullptr);
  return layout;
}

// The lookup is asked for 800 x 600 and still has to pass over the 800 600 entry. The second entry
// is passed over as well, because its two spaces make the text differ from 640 480. The third
// matches through a property child and wins over the fourth by coming first.
TEST(GuiLayoutTest, OnlyThe640By480ConfigIsEverChosen) {
  gametest::Xml xml(
      "<configs><config Resolution=\"800 600\" MapPos=\"1 1\"/><config Resolution=\"640  480\"/>"
      "<config><property name=\"Resolution\" value=\"640 480\"/></config><config Resolution=\"640 480\"/></configs>");
  String error;
  const TiXmlElement* chosen = FindGuiConfig(xml.Root(), 800, 600, error);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen, xml.Root()->FirstChildElement("config")->NextSiblingElement()->NextSiblingElement());

  gametest::Xml only800("<configs><config Resolution=\"800 600\"/></configs>");
  // The capture has to exist before the lookup that logs. The two messages differ: the error
  // string is the short one, while the log line names the config file and ends in a newline.
  gametest::LogCapture log;
  EXPECT_EQ(FindGuiConfig(only800.Root(), 800, 600, error), nullptr);
  EXPECT_STREQ(error.Text(), "Resolution 800 600 not supported.");
  EXPECT_TRUE(log.Contains("Resolution 800 600 not supported by config file.\n"));
  EXPECT_EQ(FindGuiConfig(nullptr, 1024, 768, error), nullptr);
}

// The values end the parsing at different points: x has no number and leaves 10, 36px gives the 36
// in front of the letters, and 5 abc sets x and leaves y at 0. The text nan is not taken as a
// decimal, so the 15 stays. CommandIconSize comes from a property child and is read like an
// attribute.
TEST(GuiLayoutTest, MissingAndMalformedKeysKeepTheirDefaults) {
  gametest::Xml xml(
      "<config Resolution=\"640 480\" ScrollBorder=\"x\" InfoProgress=\"36px\" MapSize=\"7\" GroupPos=\"5 abc\""
      " BulletStreamLength=\"nan\" UpdateGuiRate=\"0.25\" TextScrollDirection=\"-1\">"
      "<property name=\"CommandIconSize\" value=\"44\"/></config>");
  GuiLayout layout;
  ReadGuiLayout(xml.Root(), 1280, 1024, layout);
  EXPECT_EQ(layout.ScrollBorder, 10);
  EXPECT_EQ(layout.InfoProgress, 36);
  EXPECT_EQ(layout.MapSize, Point(7, 150));  // one number changes only the first
  EXPECT_EQ(layout.GroupPos, Point(5, 0));
  EXPECT_EQ(layout.BulletStreamLength, 15.0f);
  EXPECT_EQ(layout.UpdateGuiRate, 0.25f);
  EXPECT_EQ(layout.TextScrollDirection, -1);
  EXPECT_EQ(layout.CommandIconSize, 44);
  // Defaults that follow the screen.
  EXPECT_EQ(layout.MapPos, Point(1280, 1024));
  // At 1280 x 1024 the chart starts at half the width and a quarter of the height, 640 and 256,
  // and covers half of both, 640 x 512. TotalsColumn is a quarter of the width, 320.
  EXPECT_EQ(layout.ChartPos, Point(640, 256));
  EXPECT_EQ(layout.ChartSize, Point(640, 512));
  EXPECT_EQ(layout.TotalsPos, Point(640, 256));
  EXPECT_EQ(layout.TotalsColumn, 320);
  // Plain defaults.
  EXPECT_EQ(layout.UnitOrderIcons, Point(3, 2));
  EXPECT_EQ(layout.InfoIconSize, 52);
  EXPECT_EQ(layout.NumCommandTabs, 5);
  EXPECT_EQ(layout.TabNameLength, 32);
  EXPECT_EQ(layout.BuildQueueIndicators, 6);
  EXPECT_EQ(layout.SelectionButtonDir, 1);
  EXPECT_EQ(layout.UpdateRegionLR, Point(0, 0));
}

// The four widths take different paths: narrow at 640, the fixed shift at 800, no shift at 1024
// and the centring shift at 1920. At 1920, dx is 448 and dy 600, so MapPos goes from 234, 356 to
// 682, 956, and MenuBorder from 180 to 180 + 640 = 820.
TEST(GuiLayoutTest, ScalingMovesPanelsToTheScreen) {
  struct Case {
    int width, height;
    // On the narrow screen InfoPos, InfoSize and UnitOrdersPos do not follow the plain shift: 358
    // - 230 would be 128, but 304 is expected, and the size becomes 276 x 100. At 800 the plain
    // shift applies and gives 128.
    Point mapPos, infoPos, infoSize, unitOrdersPos, commandMenuPos, commandBgPos;
    int menuBorder, menuDescY;
    Point tacticalSize, tacticalZoom1, mobileButtons;
    bool narrow;
    // The scene takes a factor per axis: at 1920 the width factor of 3 is capped, 300 x 1.7 = 510,
    // while the height gets the full 2.25 and becomes 495.
    Point campaignDialog, briefingScene, briefingDialog;
    int loadingSpacing;
    // The two loading panels stay centred as a pair. At 1920 they are 476 wide with a gap of 68,
    // together 1020, which leaves 450 on either side; the second starts at 450 + 476 + 68 = 994.
    Point unitIntelSize, unitIntelPos, directivesPos;
    Point namePos, creditPos, chartSize, totalsPos, updateLR;
    // Half the height of the update region: 340 / 2 = 170 on the smallest screen, and 1080 / 2 =
    // 540 once the region covers the whole 1920 x 1080.
    float soundRadius;
  };
  // dx = -230 below 1024 wide, 0 at 1024, (W - 1024) / 2 above; dy = H - 480; hx = (W - 640) / 2; ex = W - 640.
  // The loading panels scale by W / 640 (capped at 1.7) and H x 0.0020833334, both as floats and rounded up: 60 on
  // a 600-pixel screen becomes 76, since the float factor is a hair above 1.25.
  const Case cases[] = {
      {640,        480,        {4, 356},   {304, 376}, {276, 100}, {540, 420}, {300, 356}, {296, 352}, 180,
       440,        {640, 340}, {12, 160},  {618, 358}, true,       {6, 60},    {300, 220}, {94, 40},   8,
       {280, 170}, {20, 60},   {340, 250}, {6, 341},   {110, 341}, {600, 340}, {320, 120}, {640, 340}, 170.0f},
      {800,        600,        {4, 476},   {128, 476}, {166, 120}, {260, 560}, {300, 476}, {296, 472}, 260,
       560,        {800, 460}, {12, 280},  {618, 478}, false,      {6, 180},   {375, 275}, {254, 160}, 10,
       {350, 213}, {25, 76},   {425, 313}, {6, 461},   {110, 461}, {760, 460}, {400, 120}, {800, 460}, 230.0f},
      {1024,       768,         {234, 644}, {358, 644}, {166, 120}, {490, 728}, {530, 644}, {526, 640},  372,
       728,        {1024, 628}, {12, 448},  {848, 646}, false,      {236, 348}, {480, 352}, {708, 80},   13,
       {448, 273}, {32, 97},    {544, 401}, {236, 629}, {340, 629}, {984, 628}, {512, 120}, {1024, 628}, 314.0f},
      {1920,       1080,        {682, 956}, {806, 956},  {166, 120}, {938, 1040}, {978, 956}, {974, 952},   820,
       1040,       {1920, 940}, {12, 760},  {1296, 958}, false,      {684, 660},  {510, 495}, {1604, 80},   14,
       {476, 383}, {450, 135},  {994, 563}, {684, 941},  {788, 941}, {1880, 940}, {960, 120}, {1920, 1080}, 540.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const GuiLayout layout = Scaled(c.width, c.height);
    EXPECT_EQ(layout.MapPos, c.mapPos);
    EXPECT_EQ(layout.InfoPos, c.infoPos);
    EXPECT_EQ(layout.InfoSize, c.infoSize);
    EXPECT_EQ(layout.UnitOrdersPos, c.unitOrdersPos);
    EXPECT_EQ(layout.CommandMenuPos, c.commandMenuPos);
    EXPECT_EQ(layout.CommandBgPos, c.commandBgPos);
    EXPECT_EQ(layout.MenuBorder, c.menuBorder);
    // MenuLayout takes the scaled border as its inset and the scaled MenuDescOffset as descY,
    // while MenuOffset is passed on unscaled, 40 on all four screens.
    EXPECT_EQ(layout.MenuLayout.inset, c.menuBorder);
    EXPECT_EQ(layout.MenuLayout.offset, 40);
    EXPECT_EQ(layout.MenuLayout.descY, c.menuDescY);
    EXPECT_EQ(layout.TacticalSize, c.tacticalSize);
    EXPECT_EQ(layout.TacticalZoom1, c.tacticalZoom1);
    EXPECT_EQ(layout.MobileGuiButtonPos, c.mobileButtons);
    EXPECT_EQ(layout.NarrowGui, c.narrow);
    EXPECT_EQ(layout.CampaignDialogPos, c.campaignDialog);
    EXPECT_EQ(layout.BriefingSceneSize, c.briefingScene);
    EXPECT_EQ(layout.BriefingDialogPos, c.briefingDialog);
    EXPECT_EQ(layout.LoadingScreenSpacing, c.loadingSpacing);
    EXPECT_EQ(layout.LoadingUnitIntelSize, c.unitIntelSize);
    EXPECT_EQ(layout.LoadingDirectivesSize, c.unitIntelSize);
    EXPECT_EQ(layout.LoadingUnitIntelPos, c.unitIntelPos);
    EXPECT_EQ(layout.LoadingDirectivesPos, c.directivesPos);
    EXPECT_EQ(layout.NamePos, c.namePos);
    EXPECT_EQ(layout.ExitButtonPos, Point(0, 0));  // an x of 0 means none, and it stays
    EXPECT_EQ(layout.CreditPos, c.creditPos);
    EXPECT_EQ(layout.SelectionButtonPos1, Point(c.width - 640, 0));
    EXPECT_EQ(layout.ChartSize, c.chartSize);
    EXPECT_EQ(layout.TotalsPos, c.totalsPos);
    EXPECT_EQ(layout.UpdateRegionLR, c.updateLR);
    EXPECT_EQ(layout.ViewRect, Rect(0, 0, c.updateLR.x, c.updateLR.y));
    EXPECT_EQ(layout.SoundRadius, c.soundRadius);
    EXPECT_EQ(layout.SoundRadiusSquared, c.soundRadius * c.soundRadius);
  }
}

TEST(GuiLayoutTest, ScalingEdgeCases) {
  gametest::Xml xml("<config Resolution=\"640 480\" MapPos=\"900 200\"/>");
  GuiLayout layout;
  ReadGuiLayout(xml.Root(), 1024, 768, layout);
  GuiScaleInputs inputs;
  inputs.width = 1024;
  inputs.height = 768;
  ScaleGuiLayout(layout, inputs, nullptr, nullptr);
  // There is no sideways shift at 1024, so x stays 900; y moves by 768 - 480 = 288 to 488.
  EXPECT_EQ(layout.MapPos, Point(900, 488));

  // Without MapPos it starts at the screen's corner and moves with the rest.
  gametest::Xml bare("<config Resolution=\"640 480\"/>");
  // The layout still holds the scaled values of the run before. Reading again has to put the
  // defaults back, as scaling works on what it finds: 1280 + 128 = 1408 and 1024 + 544 = 1568,
  // with no trace of the earlier 900.
  ReadGuiLayout(bare.Root(), 1280, 1024, layout);
  inputs.width = 1280;
  inputs.height = 1024;
  inputs.frameScaleX = 0.5f;
  ScaleGuiLayout(layout, inputs, nullptr, nullptr);
  EXPECT_EQ(layout.MapPos, Point(1408, 1568));
  EXPECT_EQ(layout.BulletStreamLength, 7.5f);

  // A narrow screen clears the menu font's leading.
  Font menu;
  // A leading other than 0 is needed here, or the check after scaling would pass without a change.
  menu.SetLeading(3);
  inputs.width = 640;
  inputs.height = 480;
  ReadGuiLayout(bare.Root(), 640, 480, layout);
  ScaleGuiLayout(layout, inputs, nullptr, &menu);
  EXPECT_EQ(menu.GetLeading(), 0);
  EXPECT_TRUE(layout.NarrowGui);
}

// Two stages have to hold: ReadGuiLayout brings the numbers down to about a million either way (1
// << 20 is 1048576), and ScaleGuiLayout then adds and multiplies without leaving 32 bits. MapPos
// stands for the other keys in the range check.
TEST(GuiLayoutTest, ValuesAtTheEndsOf32BitsAreHeldSoScalingStaysDefined) {
  // Every pair, number and decimal at INT_MAX or INT_MIN: the test build stops at any signed overflow.
  for (const char* value : {"2147483647 2147483647", "-2147483648 -2147483648", "2147483647 -2147483648"}) {
    SCOPED_TRACE(value);
    std::string config = "<config Resolution=\"640 480\"";
    for (const char* key : {"ScrollBorder",
                            "MapPos",
                            "InfoPos",
                            "InfoSize",
                            "InfoIconSize",
                            "UnitOrdersPos",
                            "CommandPos",
                            "CommandSize",
                            "CommandMenuPos",
                            "CommandBgPos",
                            "MenuBorder",
                            "MenuOffset",
                            "MenuDescOffset",
                            "TacticalSize",
                            "TacticalZoom1",
                            "TacticalZoom2",
                            "TacticalZoomIndicator",
                            "MobileGuiButtonPos",
                            "ItemStatsPos",
                            "CampaignDialogPos",
                            "BriefingSceneSize",
                            "BriefingDialogPos",
                            "LoadingScreenSpacing",
                            "LoadingUnitIntelPos",
                            "LoadingUnitIntelSize",
                            "LoadingDirectivesPos",
                            "NamePos",
                            "CreditPos",
                            "ExitButtonPos",
                            "SelectionButtonPos1",
                            "ChartSize",
                            "TotalsPos",
                            "UpdateRegionUL",
                            "UpdateRegionLR",
                            "BulletStreamLength",
                            "UpdateGuiRate"}) {
      config += std::string(" ") + key + "=\"" + value + "\"";
    }
    config += "/>";
    gametest::Xml xml(config.c_str());
    // 640 brings the narrow path and its negative shift, 1920 the wide one, and 16384 a large
    // shift, dx = (16384 - 1024) / 2 = 7680.
    for (const auto& size : {std::pair{640, 480}, std::pair{1920, 1080}, std::pair{16384, 16384}}) {
      GuiLayout layout;
      ReadGuiLayout(xml.Root(), size.first, size.second, layout);
      EXPECT_LE(layout.MapPos.x, 1 << 20);
      EXPECT_GE(layout.MapPos.y, -(1 << 20));
      GuiScaleInputs inputs;
      inputs.width = size.first;
      inputs.height = size.second;
      inputs.frameScaleX = 2.0f;
      ScaleGuiLayout(layout, inputs, nullptr, nullptr);
      EXPECT_TRUE(std::isfinite(layout.SoundRadius));
    }
  }
}

TEST(GuiLayoutTest, WideScreensKeepThreeAnimationsAndTheWholeViewUnlessFastGui) {
  FakeAnimations animations(5);
  const GuiLayout wide = Scaled(1920, 1080, 0, &animations);
  // Going from five entries to three takes two calls of RemoveLast, and the run list is built
  // once. The list also gets the same shift as the panels: 448 = (1920 - 1024) / 2 and 600 = 1080
  // - 480.
  EXPECT_EQ(animations.Count(), 3);
  EXPECT_EQ(animations.runListsBuilt, 1);
  EXPECT_EQ(animations.movedX, 448.0f);
  EXPECT_EQ(animations.movedY, 600.0f);
  EXPECT_EQ(wide.UpdateRegionLR, Point(1920, 1080));

  FakeAnimations fast(5);
  const GuiLayout fastLayout = Scaled(1920, 1080, 1, &fast);
  EXPECT_EQ(fast.Count(), 5);
  EXPECT_EQ(fast.runListsBuilt, 0);
  // With fastGui set the region keeps the plain sum, 340 + 600 = 940, instead of growing to the
  // full 1080.
  EXPECT_EQ(fastLayout.UpdateRegionLR, Point(1920, 940));

  // Up to 1280 wide nothing is dropped.
  FakeAnimations narrower(5);
  Scaled(1280, 1024, 0, &narrower);
  EXPECT_EQ(narrower.Count(), 5);
  EXPECT_EQ(narrower.runListsBuilt, 0);
}

// LoadGuiAnimations passes over other elements, here the font, and hands the error on unchanged as
// -5. What loaded before it stays in the list. The last element has no Name and the fake would
// take it, so a Count of 1 proves that loading ended at Broken.
TEST(GuiLayoutTest, AnimationsLoadInOrderUntilOneFails) {
  gametest::Xml xml("<config><animation Name=\"Hud\"/><font name=\"x\"/><animation Name=\"HudGroups\"/></config>");
  FakeAnimations animations(0);
  EXPECT_EQ(LoadGuiAnimations(xml.Root(), animations), 0);
  EXPECT_EQ(animations.Count(), 2);
  gametest::Xml broken("<config><animation Name=\"Hud\"/><animation Name=\"Broken\"/><animation/></config>");
  FakeAnimations stopped(0);
  EXPECT_EQ(LoadGuiAnimations(broken.Root(), stopped), -5);
  EXPECT_EQ(stopped.Count(), 1);
}

}  // namespace
