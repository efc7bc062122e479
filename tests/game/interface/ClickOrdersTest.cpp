// Orders by click in the world view: the formation of a move, what a click on ground, own and foreign objects
// orders, repairs, the domain messages, placing the waiting object and wall lines by drag.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/world/PathGrid.h"
#include "tests/game/interface/ClickTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using clicktest::ClickTest;

// Drives the interface with simulated left presses, moves and releases, then reads the result from
// the units' order lists, the selection, the message list, the recorded sounds and the player's
// credits. The helpers put units into the human player's selection, or an object into the
// placement slot, so that the next Click or Drag acts on them. Orders are recognised by their tag
// and kind, for plain moves through MoveTarget. Tests that loop over cases share one world, so
// every round empties the selection or cancels the waiting object before it deletes the world's
// objects.
class ClickOrdersTest : public ClickTest {
 public:
  // The object the build menu would hand over for placing, its cost already taken.
  Unit* Pending(const char* name) {
    Unit* object = Make(name, human);
    if (!object) return nullptr;
    // Taking the cost here means that a credit balance read after Pending must stay the same
    // through a successful placement as well as a refused one.
    human->counts.Credits -= int32_t(object->Cost);
    world.placementObject = object;
    return object;
  }
  void Select(std::initializer_list<Unit*> units) {
    Selection().Clear();
    for (Unit* unit : units) Selection().Add(unit);
  }
  // Returns the point of a unit's single plain move order. The checks are EXPECT because gtest's
  // ASSERT needs a void function, so an empty list is caught by hand: (-1, -1) makes the caller's
  // comparison fail instead of reading Orders[0] of nothing.
  static Vector2D MoveTarget(const Unit* unit) {
    EXPECT_EQ(unit->Orders.Count(), 1);
    if (unit->Orders.Count() == 0) return Vector2D(-1, -1);
    EXPECT_EQ(unit->Orders[0].Tag, 50015);
    EXPECT_EQ(unit->Orders[0].Kind, OrderFindPath);
    return Vector2D(unit->Orders[0].X, unit->Orders[0].Y);
  }
  int32_t CountNamed(const char* name) const {
    int32_t count = 0;
    for (const Unit* object : world.objects) count += object->Name == name ? 1 : 0;
    return count;
  }
};

TEST_F(ClickOrdersTest, MoversKeepTheirPlacesNearTheCentreAndCloseInFromAfar) {
  struct Case {
    int32_t movers;
    float spread;  // how far the units from afar end up from the click
  };
  const Vector2D click(400, 300);
  const Vector2D base(1200, 1000);
  // The two cases sit on either side of a change of rule. Nine movers bring the far units to 48
  // pixels from the click, while ten use 48 * 0.5 * sqrt(10), about 75.9. The same formula would
  // give 72 for nine.
  for (const Case& c : {Case{9, 48.0f}, Case{10, 48.0f * 0.5f * std::sqrt(10.0f)}}) {
    SCOPED_TRACE(c.movers);
    std::vector<Unit*> far;
    std::vector<Unit*> near;
    Selection().Clear();
    // Eight units five tiles out, the rest within four tiles of the centre.
    for (int32_t i = 0; i < 8; ++i) {
      // Steps of an eighth of a turn put the eight units evenly on a ring, so their offsets from
      // base sum to nearly zero and only the near units shift the centre.
      const float angle = float(i) * 0.785398f;
      far.push_back(AddTank(base.x + 240.0f * std::cos(angle), base.y + 240.0f * std::sin(angle), human));
    }
    // With nine movers the one near unit pulls the centre to about (1200, 994.4). With ten, the
    // two at x + 0 and x + 30 pull it to about (1203, 990). The ring stays more than 192 pixels,
    // four tiles, from either centre.
    for (int32_t i = 8; i < c.movers; ++i) near.push_back(AddTank(base.x + 30.0f * float(i - 8), base.y - 50, human));
    for (Unit* unit : far) Selection().Add(unit);
    for (Unit* unit : near) Selection().Add(unit);
    Vector2D centre(0, 0);
    for (const Unit* unit : Selection()) centre += unit->Pos;
    centre *= 1.0f / float(Selection().Count());

    Click(Point(int32_t(click.x), int32_t(click.y)));
    // The comparison is exact: a near unit's offset from the centre is carried over unscaled and
    // unrounded. In the ten-mover case the first near unit stands about (-3, -40) from the centre
    // and so goes to about (397, 260).
    for (const Unit* unit : near) EXPECT_EQ(MoveTarget(unit), click + (unit->Pos - centre)) << "an exact offset";
    for (const Unit* unit : far) {
      const Vector2D target = MoveTarget(unit);
      EXPECT_NEAR(std::sqrt(target.DistanceSquared(click)), c.spread, c.spread * 0.01f);
      const Vector2D away = unit->Pos - centre;
      const Vector2D placed = target - click;
      // The cross product of two vectors is zero when they are parallel. It grows with both
      // lengths, so the tolerance is scaled by them, which allows a sine of about 0.02, roughly
      // one degree.
      EXPECT_NEAR(away.x * placed.y - away.y * placed.x, 0.0f, 0.02f * std::sqrt(away.LengthSquared()) * c.spread)
          << "in the direction it stood from the centre";
      EXPECT_EQ(unit->ReturnPoint, target);
      EXPECT_EQ(unit->SearchTimer, 10.0f);
    }
    EXPECT_EQ(gameInterface->orderMarker, Point(400, 300));
    EXPECT_EQ(gameInterface->orderMarkerAttack, 0);
    EXPECT_EQ(Selection().Count(), c.movers) << "a move keeps the selection";
    // The selection holds plain pointers, so it is emptied before the units they point to are
    // deleted. The second case then starts with an empty world.
    Selection().Clear();
    world.DeleteAllObjects();
  }
}

TEST_F(ClickOrdersTest, AMoverWhoseSpotItCannotStandOnGoesToTheClickPoint) {
  Unit* tank = AddTank(1000, 1000, human);
  Unit* other = AddTank(1100, 1000, human);
  Select({tank, other});
  // The tank's own spot (50 pixels left of the click) is water.
  int32_t column = 0, row = 0;
  world.PointToTile(Vector2D(350, 300), column, row);
  SetTerrain(column, row, column, row, TerrainKind::Water);
  Click(Point(400, 300));
  // The centre of the two is (1050, 1000), so their offsets are -50 and +50. Only the tank, whose
  // spot at 350 is water, falls back to the click itself; the other keeps its offset and goes to
  // 450.
  EXPECT_EQ(MoveTarget(tank), Vector2D(400, 300));
  EXPECT_EQ(MoveTarget(other), Vector2D(450, 300));
  // Earlier travel orders are replaced, other orders kept behind the new one.
  other->InsertOrder(7, OrderWait, 1.0f, Vector2D(0, 0), nullptr, -1, 0);
  other->InsertOrder(8, OrderStill, 1.0f, Vector2D(0, 0), nullptr, -1, 0);
  Click(Point(300, 300));
  // Before this click the list held the first move, the OrderWait and the OrderStill. The move and
  // the wait are dropped, the OrderStill stays at index 0 and the new move follows at index 1.
  ASSERT_EQ(other->Orders.Count(), 2);
  EXPECT_EQ(other->Orders[0].Kind, OrderStill);
  EXPECT_EQ(other->Orders[1].Tag, 50015);
}

TEST_F(ClickOrdersTest, WhatAClickOrdersByWhatItHits) {
  struct Case {
    const char* what;
    // Sets up the selection and gives the point to click.
    std::function<Point(ClickOrdersTest&)> setUp;
    std::function<void(ClickOrdersTest&)> check;
  };
  // Static, so that the lambdas below can use both pointers without capturing them: setUp fills
  // them in and check reads them after the click. They are valid only until the round's objects
  // are deleted, and a case that leaves target unset must not read it.
  static Unit* tank;
  static Unit* target;
  const Case cases[] = {
      {"buildings alone give no move: a click on the ground empties the selection",
       [](ClickOrdersTest& t) {
         tank = t.AddUnit("Hut", 100, 100, t.human, ClassFlag::Static | ClassFlag::Building);
         t.Select({tank});
         return Point(300, 300);
       },
       [](ClickOrdersTest& t) {
         EXPECT_TRUE(t.Selected().empty());
         EXPECT_EQ(tank->Orders.Count(), 0);
       }},
      {"buildings alone: a click on another building selects it",
       [](ClickOrdersTest& t) {
         tank = t.AddUnit("Hut", 100, 100, t.human, ClassFlag::Static | ClassFlag::Building);
         target = t.AddUnit("Depot", 300, 300, t.human, ClassFlag::Static | ClassFlag::Building);
         t.Select({tank});
         return Point(300, 300);
       },
       [](ClickOrdersTest& t) { EXPECT_EQ(t.Selected(), std::vector<Unit*>{target}); }},
      {"a click on an own unit selects it",
       [](ClickOrdersTest& t) {
         tank = t.AddTank(100, 100, t.human);
         target = t.AddTank(300, 300, t.human);
         t.Select({tank});
         return Point(300, 300);
       },
       [](ClickOrdersTest& t) {
         EXPECT_EQ(t.Selected(), std::vector<Unit*>{target});
         EXPECT_EQ(tank->Orders.Count(), 0);
       }},
      {"a foreign object that cannot be attacked is a place to go",
       [](ClickOrdersTest& t) {
         tank = t.AddTank(100, 100, t.human);
         target = t.AddUnit("Rock", 300, 300, nullptr, 0);
         // Without this flag the click on the rock falls through to a move. A lone mover is its
         // own centre, so its offset is zero and it goes to the clicked (305, 300), not to the
         // rock's position (300, 300).
         target->ClassFlags &= ~ClassFlag::Attackable;
         t.Select({tank});
         return Point(305, 300);
       },
       [](ClickOrdersTest& t) {
         EXPECT_EQ(MoveTarget(tank), Vector2D(305, 300));
         EXPECT_EQ(t.Selected(), std::vector<Unit*>{tank});
       }},
      {"an enemy they may not engage, out of reach: the armed units go to it",
       [](ClickOrdersTest& t) {
         tank = t.AddTank(100, 100, t.human);
         target = t.AddUnit("Jet", 300, 300, t.computer, ClassFlag::Mobile | ClassFlag::Airborne);
         t.Select({tank});
         return Point(302, 301);
       },
       [](ClickOrdersTest& t) {
         ASSERT_EQ(tank->Orders.Count(), 1);
         EXPECT_EQ(tank->Orders[0].Tag, 50096);
         EXPECT_EQ(tank->Orders[0].Kind, OrderFindPath);
         // The order leads to the jet's own position (300, 300), while the marker below stays at
         // the clicked (302, 301). The different tag tells this approach from a plain move.
         EXPECT_EQ(Vector2D(tank->Orders[0].X, tank->Orders[0].Y), target->Pos);
         EXPECT_EQ(tank->Velocity, Vector2D(0.001f, 0));
         EXPECT_EQ(t.gameInterface->orderMarker, Point(302, 301));
         EXPECT_EQ(t.gameInterface->orderMarkerAttack, 1);
         EXPECT_EQ(t.Selected(), std::vector<Unit*>{tank});
       }},
      {"an enemy the units may engage becomes their target",
       [](ClickOrdersTest& t) {
         tank = t.AddTank(100, 100, t.human);
         target = t.AddTank(300, 300, t.computer);
         t.Select({tank});
         return Point(300, 300);
       },
       [](ClickOrdersTest& t) {
         EXPECT_EQ(tank->Target, target);
         ASSERT_EQ(tank->Orders.Count(), 1);
         EXPECT_EQ(tank->Orders[0].Tag, 18547);
         EXPECT_EQ(t.gameInterface->orderMarkerAttack, 1);
       }},
      {"repairers go to a damaged own building",
       [](ClickOrdersTest& t) {
         tank = t.AddUnit("Fixer", 100, 100, t.human, ClassFlag::Mobile | ClassFlag::Repair);
         target = t.AddUnit("Hut", 300, 300, t.human, ClassFlag::Static | ClassFlag::Building);
         // The lowered health is what makes this a repair. The next case has the same units and
         // the same click but leaves the health alone, and there the building is selected.
         target->Health = 40;
         t.Select({tank});
         return Point(300, 300);
       },
       [](ClickOrdersTest& t) {
         ASSERT_EQ(tank->Orders.Count(), 1);
         EXPECT_EQ(tank->Orders[0].Tag, 50155);
         EXPECT_EQ(tank->Orders[0].Target, target);
         // The building must be recorded both in the order and as the unit's own target.
         EXPECT_EQ(tank->Target, target);
         EXPECT_EQ(t.Selected(), std::vector<Unit*>{tank});
       }},
      {"repairers ignore an undamaged building, which is selected instead",
       [](ClickOrdersTest& t) {
         tank = t.AddUnit("Fixer", 100, 100, t.human, ClassFlag::Mobile | ClassFlag::Repair);
         target = t.AddUnit("Hut", 300, 300, t.human, ClassFlag::Static | ClassFlag::Building);
         t.Select({tank});
         return Point(300, 300);
       },
       [](ClickOrdersTest& t) {
         EXPECT_EQ(tank->Orders.Count(), 0);
         EXPECT_EQ(tank->Target, nullptr);
         EXPECT_EQ(t.Selected(), std::vector<Unit*>{target});
       }},
      {"units the user does not control are left alone",
       [](ClickOrdersTest& t) {
         tank = t.AddTank(100, 100, t.human);
         tank->ClassFlags3 |= ClassFlag3::NotPlayerControlled;
         t.Select({tank});
         return Point(300, 300);
       },
       [](ClickOrdersTest& t) {
         EXPECT_EQ(tank->Orders.Count(), 0);
         EXPECT_TRUE(t.Selected().empty()) << "with no order given the click reselects";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    roles.sounds.clear();
    const Point at = c.setUp(*this);
    Click(at);
    // A failed ASSERT inside a check leaves only that lambda, so the clean-up below still runs and
    // the remaining cases are still tried.
    c.check(*this);
    Selection().Clear();
    world.DeleteAllObjects();
  }
}

// A click on a damaged own building with nothing chosen only selects it: no repair is asked of nobody, so a
// repeatable run's command log stays clean.
TEST_F(ClickOrdersTest, AClickWithNoUnitsChosenIssuesNoCommand) {
  // Switched on for this test only and set back at the end. The log is captured before the click,
  // so a command issued by it would show up as a line containing "Command ".
  world.commands.repeatable = 1;
  testsupport::LogCapture log;
  Unit* hut = AddUnit("Hut", 300, 300, human, ClassFlag::Static | ClassFlag::Building);
  hut->Health = 40;
  Click(Point(300, 300));
  EXPECT_EQ(Selected(), std::vector<Unit*>{hut});
  EXPECT_FALSE(log.Contains("Command ")) << log.Text();
  world.commands.repeatable = 0;
}

TEST_F(ClickOrdersTest, UnitsThatCannotAttackTheTargetSayWhy) {
  // An enemy in range but out of the domains the land and sea guns reach.
  Unit* tank = AddTank(100, 100, human);
  // The name holds printf conversions on purpose: it must reach the message as plain text. Used as
  // a format string it would make %s read, and %n write, through arguments that do not exist.
  tank->Name = "T%s%n";
  // About 71 pixels from the tank. The similar case in the table above puts the jet about 283
  // pixels away, where the tank is sent towards it instead of refusing.
  Unit* jet = AddUnit("Jet", 150, 150, computer, ClassFlag::Mobile | ClassFlag::Airborne);
  Select({tank});
  Click(jet);
  EXPECT_EQ(LastMessage(), "T%s%n can only attack Land Sea units, it can't attack a Air unit.");
  EXPECT_EQ(roles.sounds, (std::vector<std::string>{"CantBuildUnit", "UnitCantAttack"}));
  EXPECT_EQ(Selected(), std::vector<Unit*>{tank});
  EXPECT_EQ(tank->Orders.Count(), 0);

  // With two units chosen the refusal is worded for the group and names neither a unit nor a
  // domain.
  Select({tank, AddTank(120, 100, human)});
  Click(jet);
  EXPECT_EQ(LastMessage(), "The units selected can't attack that type of unit.");

  // The domain words stay inside a small buffer.
  char words[8];
  jet->ClassFlags2 |= ClassFlag2::Deepsea;
  gameInterface->DomainNames(jet, words, sizeof(words));
  // The full text would be longer than the buffer: eight bytes hold seven characters and the
  // terminating zero, so the last word is cut after "Ai".
  EXPECT_STREQ(words, "Deep Ai");
  // The words come out in a fixed order, with Ground shown as Land and Surface as Sea. All five
  // take 24 characters and the terminating zero, which fits the 32 bytes.
  tank->AttackMask = ClassFlag::Ground | ClassFlag::Airborne | ClassFlag::Surface | ClassFlag::Sub | ClassFlag::Missile;
  char all[32];
  gameInterface->AttackDomainNames(tank, all, sizeof(all));
  EXPECT_STREQ(all, "Land Air Sea Sub Missile");
}

TEST_F(ClickOrdersTest, APlacementRefusedLeavesTheObjectWaitingAndTheCreditsAsTheyWere) {
  struct Case {
    const char* what;
    const char* type;
    std::function<void(ClickOrdersTest&)> setUp;
    const char* message;
  };
  const Case cases[] = {
      {"a tile the user does not see", "Hut", [](ClickOrdersTest& t) { t.seen[6 + 6 * kMapTiles] = 0; },
       "You must place Hut in a visible location."},
      {"the wrong ground", "Dock", [](ClickOrdersTest&) {}, "Dock can only be placed on Sea."},
      {"an occupied tile", "Hut", [](ClickOrdersTest& t) { t.Place("Depot", t.human, 6, 6); },
       "Hut can only be placed on Land."},
      {"another building in the way", "Hut",
       [](ClickOrdersTest& t) { t.AddUnit("Depot", 7 * 48, 6 * 48, t.human, ClassFlag::Static | ClassFlag::Ground); },
       "Invalid location for Hut."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    roles.sounds.clear();
    c.setUp(*this);
    Unit* object = Pending(c.type);
    ASSERT_NE(object, nullptr);
    // Read after Pending has taken the cost, so an equal balance later means that the refusal
    // neither gave the cost back nor took it again.
    const int32_t credits = human->counts.Credits;
    const int32_t points = human->ResearchPoints;
    // The point is (293, 285). Tiles are centred on multiples of 48, so tile 6 spans 264 to 312
    // and both coordinates fall into it. Plain division by 48 would give row 5.
    Click(Point(6 * 48 + 5, 6 * 48 - 3));
    EXPECT_EQ(world.placementObject, object);
    EXPECT_EQ(human->counts.Credits, credits);
    EXPECT_EQ(human->ResearchPoints, points);
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(roles.sounds, (std::vector<std::string>{"CantBuildUnit", "NotifyPosition"}));
    EXPECT_EQ(world.objects.Find(object), -1);
    // The refused object is not among the world's objects, as the check above shows, so deleting
    // those would not remove it; it has to be cancelled on its own.
    world.CancelUnit(false);
    world.DeleteAllObjects();
    // The sight word and the occupied flags belong to the map, not to an object, so they are put
    // back by hand for the next case and for the placements after the loop.
    seen[6 + 6 * kMapTiles] = 1;
    for (int32_t row = 5; row <= 8; ++row)
      for (int32_t column = 5; column <= 8; ++column) Tile(column, row) &= ~TileFlag::GroundOccupied;
  }
  // Placed: on the tile under the mouse, the cost taken once, nothing waiting any more.
  Unit* hut = Pending("Hut");
  const int32_t credits = human->counts.Credits;
  Click(Point(6 * 48 + 20, 6 * 48 - 20));
  EXPECT_EQ(world.placementObject, nullptr);
  // The click at (308, 268) lies 20 pixels off in both directions, yet the hut snaps to the centre
  // of tile (6, 6) at (288, 288).
  EXPECT_EQ(hut->Pos, Vector2D(6 * 48, 6 * 48));
  EXPECT_NE(world.objects.Find(hut), -1);
  EXPECT_EQ(human->counts.Credits, credits);
  // A two-tile footprint sits on the corner between four tiles.
  Unit* depot = Pending("Depot");
  Click(Point(10 * 48 + 3, 9 * 48 + 3));
  // The click at (483, 435) falls in tile (10, 9), centred on (480, 432). Half a tile is added
  // each way, so the depot stands at (504, 456) and covers columns 10 and 11, rows 9 and 10.
  EXPECT_EQ(depot->Pos, Vector2D(10 * 48 + 24, 9 * 48 + 24));
}

TEST_F(ClickOrdersTest, DraggingAWallBuildsALine) {
  Unit* wall = Pending("Wall");
  ASSERT_NE(wall, nullptr);
  wall->ClassFlags2 |= ClassFlag2::Draggable;
  // Adds back the 30 that Pending took, which gives the balance from before the wall was picked
  // up. Five pieces then cost 150 in all, not 180.
  const int32_t credits = human->counts.Credits + 30;
  // The release is 10 pixels below the centre line of row 2, still inside that row (72 to 120), so
  // the line stays straight and covers columns 2 to 6.
  Drag(Point(2 * 48, 2 * 48), Point(6 * 48, 2 * 48 + 10));
  EXPECT_EQ(world.placementObject, nullptr);
  EXPECT_EQ(CountNamed("Wall"), 5);
  for (int32_t column = 2; column <= 6; ++column) {
    bool found = false;
    for (const Unit* object : world.objects) found = found || object->Pos == Vector2D(float(column * 48), 96.0f);
    EXPECT_TRUE(found) << column;
  }
  EXPECT_EQ(human->counts.Credits, credits - 5 * 30) << "each piece paid, the dragged one given back";

  // A long straight line of walls gets a gate in its middle.
  world.DeleteAllObjects();
  Pending("Wall")->ClassFlags2 |= ClassFlag2::Draggable;
  // Columns 2 to 12 make eleven places, so the middle one is column 7, at x = 336. The line of
  // five above was too short for a gate: all its pieces were walls.
  Drag(Point(2 * 48, 8 * 48), Point(12 * 48, 8 * 48));
  EXPECT_EQ(CountNamed("Gate Horz"), 1);
  for (const Unit* object : world.objects)
    if (object->Name == "Gate Horz") {
      EXPECT_EQ(object->Pos, Vector2D(7 * 48, 8 * 48));
    }

  // Released where it was pressed, the wall is placed alone.
  world.DeleteAllObjects();
  Pending("Wall")->ClassFlags2 |= ClassFlag2::Draggable;
  // Press and release at one point go through the same drag path, so the Draggable flag alone must
  // not produce a line.
  Click(Point(12 * 48, 5 * 48));
  EXPECT_EQ(CountNamed("Wall"), 1);
}

}  // namespace

TEST_F(ClickOrdersTest, AMissileAloneWaitsForTheLaunchToBeConfirmed) {
  Unit* missile = AddUnit("Missile", 200, 200, human, ClassFlag::Mobile | ClassFlag::Missile | ClassFlag::Commandable);
  Selection().Add(missile);
  Click(Point(400, 300));
  // ASSERT, because the next line indexes the list. The click may only ask the question and store
  // its point in missileTarget.
  ASSERT_EQ(frontEnd.popups.size(), 1u);
  EXPECT_EQ(frontEnd.popups[0], "Launch Initiated");
  EXPECT_EQ(missile->Orders.Count(), 0) << "nothing flies before the answer";
  EXPECT_EQ(gameInterface->missileTarget, Vector2D(400, 300));

  // No forgets the point; yes launches at the point waiting.
  gameInterface->MissileLaunchAnswered(2);
  EXPECT_EQ(missile->Orders.Count(), 0);
  EXPECT_EQ(gameInterface->missileTarget, Vector2D(0, 0));
  Click(Point(420, 310));
  gameInterface->MissileLaunchAnswered(1);
  // The launch uses the point of the second click, not the refused first one. It gives two orders,
  // and the path to (420, 310) is at index 0.
  ASSERT_EQ(missile->Orders.Count(), 2);
  EXPECT_EQ(missile->Orders[0].Kind, OrderFindPath);
  EXPECT_EQ(Vector2D(missile->Orders[0].X, missile->Orders[0].Y), Vector2D(420, 310));
  EXPECT_EQ(gameInterface->missileTarget, Vector2D(0, 0));
}
