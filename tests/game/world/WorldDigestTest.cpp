// The world digest: one value for one world, whatever order or pool slots its objects came in, and one for every
// game of one seed.
#include <gtest/gtest.h>

#include <vector>

#include "game/world/PathBudget.h"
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
  // The units are made in the current pools and take their ids from those pools' counters.
  CurrentObjectIds().nextUnitId = 5000;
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

// A short game: two players' units at random places, one of them hurt, walking to random points for a second
// and a half of game time; the digest at its end.
uint64_t PlayShortGame(World& world) {
  world.SetMapSize(16, 16, 48, 48);
  EXPECT_TRUE(world.pathGrid.InitPathGrid(16, 16));
  for (uint32_t i = 0; i < 2; ++i) {
    Player* player = new Player();
    player->Number = static_cast<int32_t>(i) + 1;
    player->VisibilityBit = 1u << i;
    world.players.Add(player);
  }
  world.localPlayer = world.players[0];
  const auto anywhere = [&world] { return static_cast<float>(world.random.Range(48, 700)); };
  for (int32_t i = 0; i < 8; ++i) {
    Unit* unit = MakeUnit(anywhere(), anywhere(), ClassFlag::Mobile | ClassFlag::Built | ClassFlag::Ground, 0,
                          world.players[i % 2]);
    unit->Name = "Rover";
    unit->Speed = 40;
    unit->CollisionRad = 14;
    unit->MaxHealth = 100;
    unit->Health = i == 0 ? 40.0f : 100.0f;
    unit->InsertOrder(1, OrderFindPath, 1.0f, Vector2D(anywhere(), anywhere()), nullptr, -1, 1);
    world.AddObject(unit);
  }
  world.UpdateObjectList();
  for (int32_t frame = 0; frame < 33; ++frame) {
    ExpansionBudget budget(PathRequests::kPathExpansionsPerFrame);
    world.Step(1.0f / 22.0f, false, budget);
  }
  return world.Digest();
}

TEST_F(WorldDigestTest, EveryNewGameOfOneSeedPlaysAsTheWorldsFirst) {
  world.NewGame(99);
  const uint64_t first = PlayShortGame(world);
  EXPECT_GT(world.ids.nextUnitId, 8u);
  world.NewGame(99);
  EXPECT_EQ(world.ids.nextUnitId, 1u) << "the ids count from 1 again";
  EXPECT_EQ(PlayShortGame(world), first);
  world.NewGame(100);
  EXPECT_NE(PlayShortGame(world), first) << "another seed, another game";
  world.ResetWorld();
}

}  // namespace
