// The information panel read back from its drawn text: the click at its edges, what a foreign object tells,
// kills and medals, time lines (accelerated, and without a rate), the reload line, a busy factory, and a paused
// accelerated build whose credits the drawing leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/interface/PanelTestSupport.h"

namespace {

using paneltest::PanelTest;

// Puts one unit at a time into the selection, draws the information panel and compares the
// recorded texts, and in places the pixels, with what the unit's fields should give. Detail
// replaces the selection, draws once and returns the texts of that drawing. Credits, build rate
// and agents belong to the shared player and world, so a test sets them before it draws and a
// later row inherits what it does not set.
class InfoPanelTest : public PanelTest {
 protected:
  // The detail view of one selected object.
  std::vector<std::string> Detail(Unit* object) {
    // Without the clearing, the units of earlier calls would stay selected and the panel would no
    // longer be about one object.
    me.Selection.Members.Clear();
    me.Selection.Members.Add(object);
    EXPECT_EQ(ui->DrawInfoPanel(false), 0);
    return Drawn();
  }
};

// The box spans 358 to 524 across and 356 to 476 down. A click on one of these lines misses and
// returns 1, and one pixel further in it hits and returns 0.
TEST_F(InfoPanelTest, AClickCountsOnlyStrictlyInsideThePanel) {
  struct Case {
    Point mouse;
    int32_t result;
  };
  const Case cases[] = {{Point(358, 400), 1}, {Point(524, 400), 1}, {Point(400, 356), 1},
                        {Point(400, 476), 1}, {Point(359, 357), 0}, {Point(523, 475), 0}};
  for (const Case& c : cases) {
    ui->panelClickPoint = Point(0, 0);
    ui->mouseDispatch.mouse = c.mouse;
    EXPECT_EQ(ui->InfoPanelClick(c.mouse), c.result) << c.mouse.x << "," << c.mouse.y;
    // A hit stores the click for later use and a miss leaves it alone. The point is zeroed before
    // each row, so a miss must still read 0.
    EXPECT_EQ(ui->panelClickPoint.x, c.result == 0 ? c.mouse.x : 0);
  }
  // Without the orders picture there is no panel at all.
  ui->panelLook.unitOrders = nullptr;
  EXPECT_EQ(ui->InfoPanelClick(Point(400, 400)), 1);
  EXPECT_EQ(ui->DrawInfoPanel(false), 1);
}

TEST_F(InfoPanelTest, AForeignObjectTellsItsHealthOnlyWithoutAgents) {
  Unit* tank = Own("Tank", 100, 100, ClassFlag::Attackable | ClassFlag::Mobile | ClassFlag::Gun, &enemy);
  tank->Armor = 20;
  tank->Speed = 70;
  view->fogOfWar = 0;
  std::vector<std::string> texts = Detail(tank);
  // The whole list is compared, so a single extra line about a foreign unit fails here. The later
  // checks only look for lines.
  EXPECT_EQ(texts, (std::vector<std::string>{"Tank - Them", "Armor 50 / 100"}));
  // One agent is enough to open the unit's other facts.
  me.ai.AgentsCount = 1;
  texts = Detail(tank);
  EXPECT_TRUE(Has(texts, "Armor 20"));
  EXPECT_TRUE(Has(texts, "Speed 70"));
}

// The number after "Level" follows from the kills, while the medal's row follows from the unit's
// own Level field. Ten kills read "Level 4" with Level 1 as well as with Level 9.
TEST_F(InfoPanelTest, KillsLevelsAndMedalRows) {
  Bitmap medals;
  medals.Create(160, 64);
  // Each row of 16 pixels gets its own colour, 0x100000 for the first up to 0x400000 for the
  // fourth, so one pixel tells which row was drawn. Level 1 takes the first row.
  for (int32_t row = 0; row < 4; ++row)
    medals.FillRect(0, row * 16, 160, row * 16 + 16, 0x100000u * uint32_t(row + 1), 255);
  ui->panelLook.medals = &medals;
  struct Case {
    int16_t kills;
    uint8_t level;
    const char* line;
    uint32_t medalColour;
  };
  const Case cases[] = {{10, 1, "Kills 10/11 Level 4", 0x100000},
                        {64, 2, "Kills 64/0 Level 10", 0x200000},
                        {10, 9, "Kills 10/11 Level 4", 0x400000}};  // a level past the rows takes the last one
  for (const Case& c : cases) {
    Unit* gun = Own("Gun", 100, 100, ClassFlag::Attackable | ClassFlag::Gun);
    gun->Kills = c.kills;
    gun->Level = c.level;
    // Wipes the medal of the row before, which was drawn in the same place.
    screen.Fill(0);
    EXPECT_TRUE(Has(Detail(gun), c.line)) << c.line;
    // The medal is 16 pixels wide and sits 3 inside the panel's top right corner. The sample lies
    // 2 pixels into it, at (507, 361).
    EXPECT_EQ(screen.GetPixel(358 + 166 - 16 - 3 + 2, 356 + 3 + 2), c.medalColour) << c.line;
  }
}

TEST_F(InfoPanelTest, TimeLinesAndTheReloadLine) {
  struct Case {
    const char* what;
    bool accelerate;
    int32_t credits;
    float buildScale;
    const char* line;  // null: no time line
  };
  // 100 seconds of work with 25 done leave 75, shown as 1:15. Acceleration halves that to 37.5,
  // shown as 0:37, but without credits the time stays whole and only the word remains. At a rate
  // of 0 no time can be worked out, so the line is left out.
  const Case cases[] = {
      {"plain", false, 100, 1.0f, "ETA 1:15 "},
      {"accelerated", true, 100, 1.0f, "ETA 0:37 Accelerated"},
      {"accelerated without credits", true, 0, 1.0f, "ETA 1:15 Accelerated"},
      {"no rate of work", false, 100, 0.0f, nullptr},
  };
  for (const Case& c : cases) {
    me.counts.Credits = c.credits;
    world.rules.BuildScale = c.buildScale;
    Unit* building = Own("Depot", 100, 100, ClassFlag::Attackable, nullptr);
    // Only an unfinished building has a time left, so the flag is taken away whatever Own has set.
    building->ClassFlags &= ~ClassFlag::Built;
    if (c.accelerate) building->ClassFlags2 |= ClassFlag2::AccelerateBuild;
    building->BuildTime = 100;
    building->ProductionTime = 25;
    const std::vector<std::string> texts = Detail(building);
    if (c.line)
      EXPECT_TRUE(Has(texts, c.line)) << c.what;
    else
      EXPECT_FALSE(HasPrefix(texts, "ETA")) << c.what;
  }
  // The last row left the rate at 0.
  world.rules.BuildScale = 1.0f;
  // A gun reloading for longer than a second shows what is left of it; a quicker one never does.
  for (const auto& [repeat, shown] : {std::pair{2.0f, true}, std::pair{1.0f, false}}) {
    Unit* gun = Own("Gun", 100, 100, ClassFlag::Attackable | ClassFlag::Gun | ClassFlag::Built);
    Unit* muzzle = Make(0, 0, ClassFlag::Muzzle);
    gun->Children.Add(muzzle);
    gun->RepeatRate = repeat;
    // The timer is the same for both guns, so the repeat rate alone decides. A rate of exactly 1
    // second does not yet show the line.
    gun->FireTimer = 0.5f;
    EXPECT_EQ(HasPrefix(Detail(gun), "Reload"), shown) << repeat;
  }
}

// The same factory is drawn idle and then busy, so the storage and power lines are known to exist
// before the queue replaces them.
TEST_F(InfoPanelTest, ABusyFactoryShowsItsQueueButNotItsStorage) {
  Unit* item = Make(0, 0);
  item->Name = "Tank";
  item->BuildTime = 10;
  Unit* factory = Own("Yard", 100, 100, ClassFlag::Attackable | ClassFlag::Built);
  factory->ClassFlags2 |= ClassFlag2::Factory;
  factory->MetalStorage = 500;
  factory->PowerReserve = 20;
  std::vector<std::string> texts = Detail(factory);
  EXPECT_TRUE(Has(texts, "Storage 500"));
  EXPECT_TRUE(Has(texts, "Power 20"));
  factory->BuildQueue.Add(String("Tank"));
  factory->BuildQueue.Add(String("Tank"));
  // The queue holds names only. The type being produced supplies the name and the 10 seconds
  // behind "ETA 0:10".
  factory->ProducedType = item;
  texts = Detail(factory);
  EXPECT_TRUE(Has(texts, "Units Queued 2"));
  EXPECT_TRUE(Has(texts, "Building Tank"));
  EXPECT_TRUE(Has(texts, "ETA 0:10 "));
  EXPECT_FALSE(Has(texts, "Storage 500"));
  EXPECT_FALSE(Has(texts, "Power 20"));
}

// The panel shows the halved time, 5 of 10 seconds, because credits are at hand, but working it
// out must not spend them.
TEST_F(InfoPanelTest, DrawingAPausedAcceleratedBuildChargesNothing) {
  me.counts.Credits = 100;
  me.ai.AccelerateCharge = 3.5f;
  Unit* item = Make(0, 0);
  item->Name = "Tank";
  item->BuildTime = 10;
  item->Cost = 350;
  Unit* factory = Own("Yard", 100, 100, ClassFlag::Attackable | ClassFlag::Built);
  factory->ClassFlags2 |= ClassFlag2::Factory | ClassFlag2::AccelerateBuild;
  factory->BuildQueue.Add(String("Tank"));
  factory->ProducedType = item;
  roles.pausedFlag = true;
  me.Selection.Members.Add(factory);
  // Repeated because a charge made once per drawing would add up over the frames and show in the
  // credits or in the fraction still owed.
  for (int frame = 0; frame < 100; ++frame) ui->DrawInfoPanel(false);
  EXPECT_EQ(me.counts.Credits, 100);
  EXPECT_FLOAT_EQ(me.ai.AccelerateCharge, 3.5f);
  EXPECT_TRUE(Has(Drawn(), "ETA 0:05 Accelerated"));
}

// The box starts at y 100, so the text ends at 92: row 91 still has ink and row 92 has none.
TEST_F(InfoPanelTest, MessageLineSitsItsSpacingAboveTheBox) {
  screen.Create(640, 480);
  ui->DrawMessageLine("LOCALE", Rect(40, 100, 200, 200));
  EXPECT_EQ(Drawn(), std::vector<std::string>{"LOCALE"});
  // The glyphs end the spacing (8) above the box's top.
  EXPECT_NE(screen.GetPixel(48, 91), 0u);
  EXPECT_EQ(screen.GetPixel(48, 92), 0u);
}

}  // namespace
