// The order of the objects under a click.
#include "game/interface/MouseUpOrder.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/world/SortOrders.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

using MouseUpOrderTest = worldtest::PoolTest;

// Sorts six units stacked on one point with CompareForMouseUp: mobile ones come first, then among
// equals those with a gun, then attackable ones, and the earlier created unit wins a tie.
TEST_F(MouseUpOrderTest, MobileThenArmedThenAttackableThenOldest) {
  Unit* tree = MakeUnit(0, 0);
  Unit* wall = MakeUnit(0, 0, ClassFlag::Attackable);
  Unit* tower = MakeUnit(0, 0, ClassFlag::Gun);
  Unit* truck = MakeUnit(0, 0, ClassFlag::Mobile);
  Unit* tank = MakeUnit(0, 0, ClassFlag::Mobile | ClassFlag::Gun);
  Unit* secondTank = MakeUnit(0, 0, ClassFlag::Mobile | ClassFlag::Gun);
  Array<Unit*> list;
  // secondTank goes in before tank, so keeping the input order would fail the tie.
  for (Unit* unit : {tree, secondTank, wall, truck, tower, tank}) list.Add(unit);
  SortArray(list, CompareForMouseUp);
  EXPECT_EQ(std::vector<Unit*>(list.begin(), list.end()),
            (std::vector<Unit*>{tank, secondTank, truck, tower, wall, tree}));
  for (Unit* unit : list) delete unit;
}

}  // namespace
