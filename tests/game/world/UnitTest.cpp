// Unit: the defaults of a new unit, its serial number, its pool slot and its type number.
#include "game/world/Unit.h"

#include <gtest/gtest.h>

#include "game/world/ObjectPools.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using UnitTest = worldtest::PoolTest;

TEST_F(UnitTest, ANewUnitHasTheRecordDefaultsAndTheNextSerialNumber) {
  // The counter is read before either allocation and the numbers are checked relative to it, so
  // the test doesn't depend on the serial number the fixture starts with.
  const uint32_t next = world.ids.nextUnitId;
  Unit* first = new Unit();
  Unit* second = new Unit();
  // ASSERT ends the test on a null pointer, before the checks below dereference it.
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->UnitId, next);
  EXPECT_EQ(second->UnitId, next + 1);
  EXPECT_EQ(world.ids.nextUnitId, next + 2);
  EXPECT_EQ(world.pools.unit.Used(), 2u);

  EXPECT_TRUE(first->HasClassFlags(ClassFlag::Unit));
  EXPECT_EQ(first->Orders.GrowBy(), 16);
  EXPECT_EQ(first->AttackMask, ClassFlag::Ground | ClassFlag::Surface);
  EXPECT_EQ(first->Stance, StanceAttack);
  EXPECT_EQ(first->ViewRad, 64.0f);
  EXPECT_EQ(first->BufferSizeAI, 1);
  EXPECT_EQ(first->RetryCount, 1);
  EXPECT_EQ(first->Width, 1);
  EXPECT_EQ(first->Height, 1);
  EXPECT_EQ(first->Occupy, 1);
  EXPECT_EQ(first->Shootable, 100);
  EXPECT_EQ(first->CutCorner, 1);
  EXPECT_EQ(first->ScavengeAmount, 15);
  EXPECT_EQ(first->ScavengeLimit, 300);
  EXPECT_EQ(first->ScavengeTime, 1.5f);
  EXPECT_EQ(first->ScavengeRange, 16.0f);
  EXPECT_EQ(first->RotVel, 215.0f);
  EXPECT_EQ(first->Attack, 1.0f);
  EXPECT_EQ(first->LaserOn, 1.0f);
  EXPECT_EQ(first->Health, 0.0f);
  EXPECT_EQ(first->Target, nullptr);
  EXPECT_EQ(first->Owner, nullptr);

  // The type number grows with the queued orders and build items.
  EXPECT_EQ(first->GetTypeId(), 220);
  // One queued order adds 24 and one build item adds 4, so the type number goes from 220 to 248.
  first->Orders.Add(Order{});
  first->BuildQueue.Add(String("Tank"));
  EXPECT_EQ(first->GetTypeId(), 220 + 24 + 4);

  // Neither unit was handed to a world list, so the test has to delete both itself.
  delete first;
  delete second;
}

TEST_F(UnitTest, ANewOrderIsAllZero) {
  // A const object without an initialiser compiles only if its type sets its own members, so this
  // line also requires Order to bring its defaults along, with no braces needed from the caller.
  const Order order;
  EXPECT_EQ(order.Tag, 0);
  EXPECT_EQ(order.Flags, 0);
  EXPECT_EQ(order.Kind, OrderNone);
  EXPECT_EQ(order.X, 0.0f);
  EXPECT_EQ(order.Y, 0.0f);
  EXPECT_EQ(order.Target, nullptr);
  EXPECT_EQ(order.Elapsed, 0.0f);
  EXPECT_EQ(order.Limit, 0.0f);
}

}  // namespace
