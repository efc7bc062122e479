// The computer players' sort orders of unit types.
#include "game/ai/AISortOrders.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/world/SortOrders.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

using AISortOrdersTest = worldtest::PoolTest;

// Copies the pointers into the game's own Array, sorts that with the given comparison and hands
// back a vector, so a test can compare a whole order in one EXPECT_EQ. The units themselves stay
// with the caller, who deletes them.
std::vector<Unit*> Sorted(std::vector<Unit*> units, ThreeWayCompare compare) {
  Array<Unit*> list;
  for (Unit* unit : units) list.Add(unit);
  SortArray(list, compare);
  return std::vector<Unit*>(list.begin(), list.end());
}

TEST_F(AISortOrdersTest, UnitTypesSortByTheirKeysAndNeverTie) {
  Unit* negative = MakeUnit(0, 0);
  negative->Level = 0xFF;  // -1 as a signed byte
  Unit* cheap = MakeUnit(0, 0);
  cheap->Level = 1;
  cheap->Cost = 10;
  Unit* dear = MakeUnit(0, 0);
  dear->Level = 1;
  dear->Cost = 90;
  Unit* powerful = MakeUnit(0, 0);
  powerful->Level = 1;
  powerful->PowerReserve = 5;
  Unit* twin = MakeUnit(0, 0);
  twin->Level = 1;
  twin->Cost = 90;
  // The units go in almost in reverse. dear and twin share level, cost and reserve and are passed
  // twin first, yet dear, made earlier, must come out first, so equal keys still give one fixed
  // order.
  EXPECT_EQ(Sorted({twin, powerful, dear, cheap, negative}, CompareAIUnitTypes),
            (std::vector<Unit*>{negative, cheap, dear, twin, powerful}));
  for (Unit* unit : {negative, cheap, dear, powerful, twin}) delete unit;
}

TEST_F(AISortOrdersTest, BaseNavalAndGroundListsPreferTheirDomains) {
  Unit* air = MakeUnit(0, 0, ClassFlag::Airborne);
  air->PowerReserve = 100;
  Unit* ground = MakeUnit(0, 0, ClassFlag::Ground);
  ground->PowerReserve = 1;
  Unit* strongGround = MakeUnit(0, 0, ClassFlag::Ground);
  strongGround->PowerReserve = 9;
  Unit* sub = MakeUnit(0, 0, ClassFlag::Sub);
  Unit* ship = MakeUnit(0, 0, ClassFlag::Surface);
  ship->PowerReserve = 3;
  // air holds the largest reserve, 100, but must come last here: the domain outranks the reserve.
  // Ground and surface units mix by reserve, 9, 3, 1, with the submarine behind them.
  EXPECT_EQ(Sorted({air, ground, strongGround, sub, ship}, CompareAIBaseTypes),
            (std::vector<Unit*>{strongGround, ship, ground, sub, air}));
  EXPECT_EQ(Sorted({air, ground, strongGround, sub, ship}, CompareAITypesNaval),
            (std::vector<Unit*>{ship, sub, air, strongGround, ground}));
  EXPECT_EQ(Sorted({air, ground, strongGround, sub, ship}, CompareAITypesGround),
            (std::vector<Unit*>{strongGround, ground, sub, ship, air}));
  for (Unit* unit : {air, ground, strongGround, sub, ship}) delete unit;
}

}  // namespace
