// ObjectRegistry: entering, finding and removing objects by ObjectId, checked against a plain map through growth.
#include "game/world/ObjectRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

#include "engine/core/Result.h"
#include "game/world/Obj.h"
#include "game/world/ObjectPools.h"

namespace {

// With no pools current, objects enter no registry by themselves, so these tests give them any id they like.
TEST(ObjectRegistryTest, FindsExactlyTheEnteredObjectsThroughAnyOrderOfAddsAndRemoves) {
  ASSERT_EQ(CurrentObjectPools(), nullptr);
  constexpr int kObjects = 3000;
  std::unique_ptr<Obj[]> objects(new Obj[kObjects]);
  for (int i = 0; i < kObjects; ++i) {
    // Half the ids are multiples of 2^21, which share home slots once the table outgrows 2048 slots, so long
    // probe runs form and removals in their middle must keep the rest findable.
    objects[i].ObjectId = i % 2 == 0 ? static_cast<uint32_t>(i / 2 + 1) << 21 : static_cast<uint32_t>(i);
  }
  ObjectRegistry registry;
  std::map<uint32_t, Obj*> expected;
  std::mt19937 random(43);
  for (int step = 0; step < 60000; ++step) {
    Obj& object = objects[random() % kObjects];
    // Mostly adds early and mostly removes late, so the table grows through several sizes and then empties.
    const bool add = static_cast<int>(random() % 60000) >= step;
    if (add && !expected.count(object.ObjectId)) {
      ASSERT_EQ(registry.Add(&object), S_OK);
      expected[object.ObjectId] = &object;
    } else if (!add && expected.count(object.ObjectId)) {
      registry.Remove(&object);
      expected.erase(object.ObjectId);
    }
    ASSERT_EQ(registry.Count(), expected.size());
    if (step % 97 == 0) {
      for (int i = 0; i < kObjects; ++i) {
        const auto found = expected.find(objects[i].ObjectId);
        ASSERT_EQ(registry.Find(objects[i].ObjectId), found == expected.end() ? nullptr : found->second)
            << "step " << step << ", object " << i;
      }
    }
  }
}

TEST(ObjectRegistryTest, RefusesNoIdAndATakenIdAndRemovesOnlyTheObjectEnteredUnderItsId) {
  ASSERT_EQ(CurrentObjectPools(), nullptr);
  Obj first;
  Obj second;
  Obj nameless;
  first.ObjectId = 5;
  second.ObjectId = 5;
  nameless.ObjectId = 0;
  ObjectRegistry registry;
  EXPECT_EQ(registry.Find(5), nullptr) << "an empty registry";
  EXPECT_EQ(registry.Add(&nameless), 1);
  EXPECT_EQ(registry.Add(&first), S_OK);
  EXPECT_EQ(registry.Add(&second), 1) << "one id never names two live objects";
  EXPECT_EQ(registry.Add(&first), 1);
  EXPECT_EQ(registry.Find(5), &first);
  EXPECT_EQ(registry.Find(0), nullptr);
  registry.Remove(&second);
  EXPECT_EQ(registry.Find(5), &first) << "another object of the same id leaves the entry alone";
  registry.Remove(&first);
  EXPECT_EQ(registry.Find(5), nullptr);
  EXPECT_EQ(registry.Count(), 0u);
  registry.Remove(&first);
  EXPECT_EQ(registry.Count(), 0u);
}

}  // namespace
