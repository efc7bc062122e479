// ObjectHandle and World::FindUnit: a reference by ObjectId that reads as none once its object is gone, however it
// went and whoever takes its slot, and that keeps its object while the lists around it change.
#include "game/world/ObjectHandle.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

using ObjectHandleTest = worldtest::PoolTest;

// Takes handles to a unit, destroys the unit in one of five ways and checks that everything naming
// it reads as none. The checks run twice, first with the pool slot free and then with a new unit
// at the same address, because only the id can tell the two units apart. The later tests turn to
// the opposite risk, a handle losing a living unit when the object list is reordered, and to the
// lookup by id that World offers.
TEST_F(ObjectHandleTest, AHandleReadsNoneOnceItsObjectIsGoneAlsoWhenANewObjectTakesItsSlot) {
  struct Case {
    const char* name;
    bool listed;  // put into the object list first
    std::function<void(World&, Unit*)> destroy;
  } cases[] = {
      {"deleted", false, [](World&, Unit* victim) { delete victim; }},
      {"unlinked", false, [](World& world, Unit* victim) { EXPECT_EQ(world.UnlinkObject(victim), 0); }},
      {"removed by the pass", true,
       [](World& world, Unit* victim) {
         // The flag only marks the unit; the pass over the list is what destroys it.
         victim->ClassFlags2 |= ClassFlag2::Remove;
         world.UpdateObjectList();
       }},
      {"every object deleted", true, [](World& world, Unit*) { world.DeleteAllObjects(); }},
      {"world reset", true, [](World& world, Unit*) { world.ResetWorld(); }},
  };
  Player owner;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.SetMapSize(10, 10, 48, 48);
    Unit* victim = MakeUnit(100, 100, ClassFlag::Mobile, 0, &owner);
    ASSERT_NE(victim, nullptr);
    if (c.listed) {
      ASSERT_EQ(world.AddObject(victim), 0);
    }
    world.UpdateObjectList();
    const ObjectHandle<Unit> handle = victim;
    // A handle to a unit converts to a handle to its base type and has to go dead together with
    // it.
    const ObjectHandle<Obj> asObject = handle;
    Order order;
    order.Target = victim;
    // Copied now, because the unit's memory must not be read once it is destroyed.
    const uint32_t id = victim->ObjectId;
    ASSERT_EQ(handle.Get(), victim);
    ASSERT_EQ(asObject.Get(), victim);
    ASSERT_EQ(world.FindUnit(id), victim);

    // Kept as a bare address, for comparison only.
    const void* slot = victim;
    c.destroy(world, victim);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "slot free" : "slot taken by a new unit");
      EXPECT_EQ(handle.Get(), nullptr);
      EXPECT_FALSE(handle);
      EXPECT_TRUE(handle == nullptr);
      EXPECT_TRUE(handle.Lost());
      EXPECT_EQ(handle.Id(), id) << "the id stays for anyone who asks what it named";
      EXPECT_EQ(handle.LiveId(), 0u) << "a saved game names no dead object";
      EXPECT_EQ(asObject.Get(), nullptr);
      EXPECT_EQ(order.Target, nullptr);
      EXPECT_EQ(world.FindUnit(id), nullptr);
      if (pass == 1) break;
      Unit* successor = MakeUnit(100, 100, ClassFlag::Mobile, 0, &owner);
      ASSERT_EQ(static_cast<const void*>(successor), slot) << "the pool hands the freed slot out again";
      // Both share one address, so a handle that compared pointers would wrongly take the new unit
      // for the old one.
      EXPECT_FALSE(handle == successor);
      EXPECT_EQ(world.FindUnit(successor->ObjectId), successor);
      // Putting the new unit into the list lets DeleteAllObjects free it, so the next case starts
      // without leftovers.
      world.AddObject(successor);
    }
    world.DeleteAllObjects();
  }
}

TEST_F(ObjectHandleTest, AHandleKeepsItsObjectWhileTheListsAroundItChange) {
  Player owner;
  world.SetMapSize(10, 10, 48, 48);
  std::vector<Unit*> units;
  // Units 0, 3, 6 and 9 are trees without an owner, and the other eight are owned. The two removed
  // below, 1 and 4, are both of the second kind.
  for (int i = 0; i < 12; ++i) {
    // Trees sort the list as they come; the others are appended.
    Unit* unit =
        MakeUnit(30.0f * i, 200, ClassFlag::Mobile, i % 3 == 0 ? ClassFlag2::Tree : 0u, i % 3 == 0 ? nullptr : &owner);
    ASSERT_EQ(world.AddObject(unit), 0);
    units.push_back(unit);
  }
  std::vector<ObjectHandle<Unit>> handles(units.begin(), units.end());
  world.UpdateObjectList();
  // The pass fills each removed entry from the end of the list, and the sort reorders the rest.
  units[1]->ClassFlags2 |= ClassFlag2::Remove;
  units[4]->ClassFlags2 |= ClassFlag2::Remove;
  world.UpdateObjectList();
  world.SortObjectList();
  world.UpdateObjectList();
  for (size_t i = 0; i < units.size(); ++i) {
    SCOPED_TRACE(i);
    const bool removed = i == 1 || i == 4;
    // The stored pointers of units 1 and 4 are stale by now, so they are neither compared nor
    // followed.
    EXPECT_EQ(handles[i].Get(), removed ? nullptr : units[i]);
    if (!removed) {
      EXPECT_EQ(world.FindUnit(units[i]->ObjectId), units[i]);
    }
  }
  world.DeleteAllObjects();
}

TEST_F(ObjectHandleTest, FindUnitGivesOnlyLiveUnitsWhereverTheyWereMade) {
  Unit* unit = MakeUnit(0, 0);
  Obj* part = new Obj();
  Unit* gone = MakeUnit(0, 0);
  const uint32_t goneId = gone->ObjectId;
  delete gone;
  // A second world made meanwhile makes its objects in the current pools, and finds them there.
  World other;
  // A freed slot is handed out again, as the first test shows, so this unit can sit where the
  // destroyed one was, and the old id must still find nothing.
  Unit* otherUnit = MakeUnit(0, 0);
  struct Case {
    const char* name;
    const World* asked;
    uint32_t id;
    const Unit* expected;
  } cases[] = {
      {"no id", &world, 0, nullptr},
      {"a live unit", &world, unit->ObjectId, unit},
      {"a plain part", &world, part->ObjectId, nullptr},
      {"a destroyed unit", &world, goneId, nullptr},
      {"an id never given", &world, otherUnit->ObjectId + 1000, nullptr},
      {"a unit made while the other world's pools were current", &other, otherUnit->ObjectId, otherUnit},
  };
  for (const Case& c : cases) EXPECT_EQ(c.asked->FindUnit(c.id), c.expected) << c.name;
  // These objects were never added to a list, so the test has to delete them itself.
  delete unit;
  delete part;
  delete otherUnit;
}

}  // namespace
