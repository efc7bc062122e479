// The world digest: one value for one world, whatever order or pool slots its objects came in.
#include <gtest/gtest.h>

#include <vector>

#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

using WorldDigestTest = worldtest::PoolTest;

// Makes the same five units (same serial numbers) and adds them in the given order, after taking `padding`
// slots so the units land elsewhere in the pool.
uint64_t BuildAndDigest(World& world, const std::vector<int>& addOrder, int padding) {
  world.SetMapSize(10, 10, 48, 48);
  Player* player = new Player();
  player->Number = 1;
  world.players.Add(player);
  std::vector<Unit*> pad;
  for (int i = 0; i < padding; ++i) pad.push_back(new Unit());
  UnitIdCounter = 5000;
  std::vector<Unit*> made;
  for (int i = 0; i < 5; ++i) {
    Unit* unit = MakeUnit(40.0f * i, 30, ClassFlag::Mobile, i == 2 ? ClassFlag2::Tree : 0u, i % 2 ? player : nullptr);
    unit->Name = i % 2 ? "Tank" : "Rock";
    unit->Health = 10.0f * i;
    made.push_back(unit);
  }
  Order order;
  order.Kind = OrderMove;
  order.X = 7;
  order.Target = made[4];
  made[1]->Orders.Add(order);
  for (Unit* unit : pad) delete unit;
  for (int index : addOrder) world.AddObject(made[index]);
  world.UpdateObjectList();
  world.UpdatePlayerStats(0.0f, 0.0f);
  return world.Digest();
}

TEST_F(WorldDigestTest, OrderAndPoolSlotsDoNotChangeTheDigest) {
  World first;
  const uint64_t a = BuildAndDigest(first, {0, 1, 2, 3, 4}, 0);
  World second;
  const uint64_t b = BuildAndDigest(second, {4, 2, 0, 3, 1}, 7);
  EXPECT_EQ(a, b);

  // What the view marks is left out; what the world holds is not.
  first.objects[0]->ClassFlags2 |= ClassFlag2::OnScreen | ClassFlag2::InSoundField;
  first.objects[0]->ClassFlags3 |= ClassFlag3::DiscoveredByPlayer;
  EXPECT_EQ(first.Digest(), a);
  first.objects[0]->Pos.x += 1;
  EXPECT_NE(first.Digest(), a);
  second.random.Rand();
  EXPECT_NE(second.Digest(), b);
}

}  // namespace
