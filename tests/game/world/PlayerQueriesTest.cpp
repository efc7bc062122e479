// World: counting a player's live objects and the attack value of an enemy object.
#include <gtest/gtest.h>

#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

class PlayerQueriesTest : public worldtest::PoolTest {
 protected:
  void SetUp() override {
    worldtest::PoolTest::SetUp();
    ASSERT_TRUE(world.SetMapSize(100, 100, 48, 48));
  }
  void TearDown() override {
    world.DeleteAllObjects();
    worldtest::PoolTest::TearDown();
  }
  Unit* Add(Unit* unit, bool owned = true) {
    EXPECT_EQ(world.AddObject(unit), 0);
    if (owned) world.playerObjects.Add(unit);
    return unit;
  }
  Player red;
  Player blue;
};

TEST_F(PlayerQueriesTest, CollectingCountsLiveObjectsOfTheOwnerWithTheFlagsAndName) {
  Unit* tank = Add(MakeUnit(0, 0, ClassFlag::Gun | ClassFlag::Mobile, 0, &red));
  tank->Name = "Tank";
  Add(MakeUnit(0, 0, ClassFlag::Gun, 0, &red))->Name = "Turret";
  Add(MakeUnit(0, 0, ClassFlag::Gun | ClassFlag::Dead, 0, &red))->Name = "Tank";
  Add(MakeUnit(0, 0, ClassFlag::Gun, 0, &blue))->Name = "Tank";
  Add(MakeUnit(0, 0, 0, 0, nullptr), false)->Name = "Tree";
  Add(MakeUnit(0, 0, ClassFlag::Gun, 0, nullptr), false)->Name = "Tank";

  struct Case {
    const Player* owner;
    const char* name;
    uint32_t mask;
    int32_t expected;
  };
  const Case cases[] = {
      {&red, "", 0, 2},      // the dead one never counts
      {&red, "Tank", 0, 1},  // the name narrows
      {&red, "", ClassFlag::Gun | ClassFlag::Mobile, 1},
      {&blue, "", 0, 1},
      {nullptr, "", 0, 2},  // only the ownerless objects
      {nullptr, "Tank", ClassFlag::Gun, 1},
  };
  for (const Case& c : cases) {
    Array<Unit*> found;
    EXPECT_EQ(world.CollectPlayerObjects(c.owner, String(c.name), &found, c.mask), c.expected) << c.name;
    EXPECT_EQ(found.Count(), c.expected);
    for (const Unit* object : found) EXPECT_EQ(object->Owner, c.owner);
  }
  EXPECT_EQ(world.CollectPlayerObjects(&red, String(""), nullptr, 0), 2) << "without a list it only counts";
}

TEST_F(PlayerQueriesTest, AttackValuesFollowWorthDefencesTheWayAndDistance) {
  world.SetMapSize(100, 100, 48, 48);
  const float span = 100 * 48 * 1.4f;  // the distance at which every target is worth 0
  // A lone target: its worth by kind, discounted linearly by distance.
  struct Worth {
    const char* name;
    uint32_t flags;
    uint32_t flags2;
    float metal;
    float power;
    float factor;
  };
  const Worth worths[] = {
      {"Headquarters", 0, ClassFlag2::Factory, 0, 0, 0.5f},
      {"Mine", 0, ClassFlag2::Extractor, 0, 0, 2},
      {"Colossus", ClassFlag::MegaUnit | ClassFlag::Built, 0, 0, 0, 0},
      {"Colossus", ClassFlag::MegaUnit, 0, 0, 0, 1},
      {"Factory", 0, ClassFlag2::Factory, 0, 0, 2},
      {"Storage", 0, 0, 100, 0, 1.5f},
      {"Turbine", 0, 0, 0, 10, 0.5f},
      {"Hut", 0, 0, 0, 0, 1},
  };
  for (const Worth& w : worths) {
    Unit* target = Add(MakeUnit(2400, 100, w.flags, w.flags2, &blue));
    target->Name = w.name;
    target->MaxHealth = 1000;
    target->MetalStorage = w.metal;
    target->PowerReserve = w.power;
    EXPECT_EQ(world.ScoreAttackTarget({2400, 100}, target, world.playerObjects), int32_t(w.factor * 1000)) << w.name;
    EXPECT_EQ(world.ScoreAttackTarget({2400, 100 + span / 2}, target, world.playerObjects),
              int32_t(0.5f * w.factor * 1000))
        << w.name;
    world.playerObjects.Clear();
    world.DeleteAllObjects();
  }

  // Guns of the target's owner: near the target and on the way a built gun counts twice; an unbuilt one near
  // the target adds its MaxHealth and takes it away again on the way.
  Unit* target = Add(MakeUnit(2400, 1000, 0, 0, &blue));
  target->MaxHealth = 1000;
  target->CollisionRad = 20;
  Unit* gun = Add(MakeUnit(2400, 1100, ClassFlag::Gun | ClassFlag::Built, 0, &blue));
  gun->MaxHealth = 100;
  gun->Range = 200;
  const Vector2D origin(2400, 2000);
  const float discount = 1 - 1000 / span;
  EXPECT_EQ(world.ScoreAttackTarget(origin, target, world.playerObjects), int32_t(discount * (1000 - 200)));
  gun->ClassFlags &= ~ClassFlag::Built;
  EXPECT_EQ(world.ScoreAttackTarget(origin, target, world.playerObjects), int32_t(discount * 1000));
  EXPECT_EQ(world.spatial.scratchSelection.Count(), 0) << "the way's list is emptied";

  // A target within 3 tiles of the origin ends the way at once: only what stands near the origin counts.
  gun->ClassFlags |= ClassFlag::Built;
  gun->Pos = {2400, 1500};
  gun->Range = 10;
  EXPECT_EQ(world.ScoreAttackTarget({2400, 1100}, target, world.playerObjects), int32_t((1 - 100 / span) * 1000));
  // Shields and plain neighbours.
  gun->ClassFlags &= ~ClassFlag::Gun;
  gun->ShieldRad = 100;
  gun->Health = 50;
  gun->Pos = {2400, 1050};
  EXPECT_EQ(world.ScoreAttackTarget({2400, 1000}, target, world.playerObjects), 1000 - 150);
  gun->ShieldRad = 0;
  gun->CollisionRad = 20;
  EXPECT_EQ(world.ScoreAttackTarget({2400, 1000}, target, world.playerObjects), 1000 + 15);
  // Objects of another owner change nothing.
  gun->Owner = &red;
  EXPECT_EQ(world.ScoreAttackTarget({2400, 1000}, target, world.playerObjects), 1000);
}

}  // namespace
