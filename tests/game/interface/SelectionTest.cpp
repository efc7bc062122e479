// Selection by click and box in the world view: the click and box limits, what a box keeps, cycling through a
// stack, trees, the Set Selection and Remove keys, factory rally points, the double click and hidden enemies.
#include <gtest/gtest.h>

#include <functional>

#include "engine/os/WindowMessages.h"
#include "tests/game/interface/ClickTestSupport.h"

namespace {

using clicktest::ClickTest;

constexpr int32_t kShift = 16;
constexpr int32_t kControl = 17;

class SelectionTest : public ClickTest {};

TEST_F(SelectionTest, SixPixelsIsAClickAndSevenABox) {
  // A unit small enough that a click at the drag's end misses it, though a box over it catches it.
  Unit* tank = AddTank(193, 193, human);
  tank->CollisionRad = 2;
  Drag(Point(190, 190), Point(196, 196));
  EXPECT_TRUE(Selected().empty()) << "a 6 x 6 drag is a click beside the unit";
  Drag(Point(190, 190), Point(197, 197));
  EXPECT_EQ(Selected(), std::vector<Unit*>{tank});
  // A box drawn from its lower right corner is the same box.
  Selection().Clear();
  Drag(Point(197, 197), Point(190, 190));
  EXPECT_EQ(Selected(), std::vector<Unit*>{tank});
}

TEST_F(SelectionTest, ABoxKeepsArmedUnitsThenMovingUnitsAndNeverForeignOnes) {
  struct Case {
    const char* what;
    std::function<std::vector<Unit*>(SelectionTest&)> setUp;  // gives the units the box should select
  };
  const Case cases[] = {
      {"armed units and repairers over buildings and unarmed units",
       [](SelectionTest& t) {
         Unit* tank = t.AddTank(100, 100, t.human);
         t.AddUnit("Hut", 150, 100, t.human, ClassFlag::Static | ClassFlag::Building);
         t.AddUnit("Truck", 200, 100, t.human, ClassFlag::Mobile);
         Unit* fixer = t.AddUnit("Fixer", 250, 100, t.human, ClassFlag::Mobile | ClassFlag::Repair);
         return std::vector<Unit*>{tank, fixer};
       }},
      {"moving units over buildings",
       [](SelectionTest& t) {
         t.AddUnit("Hut", 150, 100, t.human, ClassFlag::Static | ClassFlag::Building);
         Unit* truck = t.AddUnit("Truck", 200, 100, t.human, ClassFlag::Mobile);
         return std::vector<Unit*>{truck};
       }},
      {"buildings alone",
       [](SelectionTest& t) {
         Unit* hut = t.AddUnit("Hut", 150, 100, t.human, ClassFlag::Static | ClassFlag::Building);
         Unit* depot = t.AddUnit("Depot", 250, 100, t.human, ClassFlag::Static | ClassFlag::Building);
         return std::vector<Unit*>{hut, depot};
       }},
      {"no foreign or dead objects, projectiles or objects outside",
       [](SelectionTest& t) {
         Unit* tank = t.AddTank(100, 100, t.human);
         t.AddTank(150, 100, t.computer);
         t.AddTank(200, 100, t.human)->ClassFlags |= ClassFlag::Dead;
         t.AddUnit("Shell", 220, 100, t.human, ClassFlag::Ammo | ClassFlag::Gun);
         t.AddTank(300, 100, t.human);  // on the box's right edge, which lies outside
         return std::vector<Unit*>{tank};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Unit*> expected = c.setUp(*this);
    Drag(Point(50, 50), Point(300, 150));
    EXPECT_EQ(Selected(), expected);
    Selection().Clear();
    world.DeleteAllObjects();
  }
}

TEST_F(SelectionTest, RepeatedClicksCycleThroughAStack) {
  // Three like units on one spot: the order goes by serial number, round and round, skipping none.
  Unit* a = AddUnit("A", 300, 300, human, ClassFlag::Mobile);
  Unit* b = AddUnit("B", 300, 300, human, ClassFlag::Mobile);
  Unit* c = AddUnit("C", 300, 300, human, ClassFlag::Mobile);
  // An armed one on top comes first.
  Unit* armed = AddTank(300, 300, human);
  armed->Name = "Armed";
  std::vector<Unit*> seen;
  for (int32_t i = 0; i < 5; ++i) {
    Click(Point(300, 300));
    ASSERT_EQ(Selection().Count(), 1);
    seen.push_back(Selection()[0]);
  }
  EXPECT_EQ(seen, (std::vector<Unit*>{armed, a, b, c, armed}));
}

TEST_F(SelectionTest, ATreeIsHitOnlyByAQuickSecondClick) {
  Unit* tree = AddUnit("Tree", 400, 300, nullptr, 0, ClassFlag2::Tree);
  Click(tree, 1000);
  EXPECT_TRUE(Selected().empty());
  Click(tree, 600);
  EXPECT_TRUE(Selected().empty()) << "0.6 s after the last click is too slow";
  Click(tree, 400);
  EXPECT_EQ(Selected(), std::vector<Unit*>{tree});
}

TEST_F(SelectionTest, SetSelectionAddsRemoveTakesAwayAndEmptyGroundSetsRallyPoints) {
  Unit* first = AddUnit("Truck", 100, 100, human, ClassFlag::Mobile);
  Unit* second = AddUnit("Truck", 200, 100, human, ClassFlag::Mobile);
  Unit* factory = AddUnit("Yard", 300, 100, human, ClassFlag::Static, ClassFlag2::Factory);
  Click(first);
  Key(kShift, true);
  Click(second);
  Click(factory);
  EXPECT_EQ(Selected(), (std::vector<Unit*>{first, second, factory}));
  Click(Point(400, 250));
  EXPECT_EQ(factory->BuildRally, Vector2D(400, 250));
  EXPECT_EQ(first->BuildRally, Vector2D(0, 0)) << "only factories take rally points";
  EXPECT_EQ(first->Orders.Count(), 0) << "a held key gives no move order";
  Key(kShift, false);
  Key(kControl, true);
  Click(second);
  EXPECT_EQ(Selected(), (std::vector<Unit*>{first, factory}));
  Key(kControl, false);
  Click(second);
  EXPECT_EQ(Selected(), std::vector<Unit*>{second});

  // With the smartphone controls one selected factory takes the rally point from a plain click.
  roles.settingsRecord.SmartphoneControls = 1;
  Click(factory);
  Click(Point(420, 260));
  EXPECT_EQ(factory->BuildRally, Vector2D(420, 260));
  EXPECT_EQ(Selected(), std::vector<Unit*>{factory});
}

TEST_F(SelectionTest, ADoubleClickSelectsEveryUnitOfTheTypeOnScreen) {
  Unit* clicked = AddTank(100, 100, human);
  Unit* other = AddTank(500, 400, human);
  AddTank(900, 100, human);  // off screen
  AddTank(200, 200, computer);
  Unit* truck = AddUnit("Truck", 300, 300, human, ClassFlag::Mobile);
  Click(truck);
  // The second press arrives as a double click, as a window that reports them sends it.
  MouseDispatch& mouse = gameInterface->mouseDispatch;
  clock.Advance(1000);
  mouse.OnMouseDown(100, 100, 1);
  mouse.OnMouseUp(100, 100, 1);
  EXPECT_EQ(Selected(), std::vector<Unit*>{clicked});
  clock.Advance(200);
  mouse.OnDoubleClick(101, 99, 1);
  mouse.OnMouseUp(101, 99, 1);
  EXPECT_EQ(Selected(), (std::vector<Unit*>{clicked, other}));

  // Two quick clicks three pixels apart still count; four apart do not.
  Click(truck);
  Click(Point(100, 100));
  Click(Point(103, 97), 200);
  EXPECT_EQ(Selected(), (std::vector<Unit*>{clicked, other}));
  Click(truck);
  Click(Point(100, 100));
  Click(Point(104, 100), 200);
  EXPECT_EQ(Selected(), std::vector<Unit*>{clicked});
}

TEST_F(SelectionTest, AClickOnAnEnemyTheUserCannotSeeChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(SelectionTest&, Unit*)> hide;
  };
  const Case cases[] = {
      {"cloaked",
       [](SelectionTest& t, Unit* enemy) {
         enemy->ClassFlags |= ClassFlag::Invisible;
         enemy->FireTimer = 6;
         t.computer->counts.PowerOutput = 100;
       }},
      {"on a fogged tile",
       [](SelectionTest& t, Unit* enemy) {
         t.view.fogOfWar = 1;
         int32_t column = 0, row = 0;
         t.world.PointToTile(enemy->Pos, column, row);
         t.seen[column + row * kMapTiles] = 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* tank = AddTank(100, 100, human);
    Unit* enemy = AddTank(400, 400, computer);
    Click(tank);
    c.hide(*this, enemy);
    Click(enemy);
    EXPECT_EQ(Selected(), std::vector<Unit*>{tank});
    EXPECT_EQ(tank->Orders.Count(), 0) << "nothing gives the hidden enemy away";
    // The same enemy seen is selected by a click on it with nothing selected.
    view.fogOfWar = 0;
    enemy->ClassFlags &= ~ClassFlag::Invisible;
    Selection().Clear();
    Click(enemy);
    EXPECT_EQ(Selected(), std::vector<Unit*>{enemy});
    Selection().Clear();
    world.DeleteAllObjects();
  }
}

TEST_F(SelectionTest, ARightClickEmptiesTheSelectionOrGivesUpThePlacementAndNeverOrders) {
  Unit* tank = AddTank(100, 100, human);
  Click(tank);
  MouseDispatch& mouse = gameInterface->mouseDispatch;
  mouse.OnMouseDown(300, 300, 3);
  mouse.OnMouseUp(300, 300, 3);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(tank->Orders.Count(), 0);
  // With an object waiting to be placed the right click takes it back and keeps the selection.
  Click(tank);
  Unit* hut = Make("Hut", human);
  ASSERT_NE(hut, nullptr);
  world.placementObject = hut;
  EXPECT_TRUE(gameInterface->HasPlacementObject());
  mouse.OnMouseDown(300, 300, 3);
  mouse.OnMouseUp(300, 300, 3);
  EXPECT_FALSE(gameInterface->HasPlacementObject());
  EXPECT_EQ(Selected(), std::vector<Unit*>{tank});
}

}  // namespace
