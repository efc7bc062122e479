// The world's sort orders and the sorting of the object list into draw order.
#include "game/world/SortOrders.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

using SortOrdersTest = worldtest::PoolTest;

// Sorts small lists with the world's comparison functions and checks the exact order that results.
// Sorted copies the pointers into an engine array, sorts that and returns a standard vector, so
// the expected order can be compared in one step and the caller's list stays as it was. Units made
// for Sorted are deleted by the test itself, while those of the tree test are added to a world.
std::vector<Unit*> Sorted(std::vector<Unit*> units, ThreeWayCompare compare) {
  Array<Unit*> list;
  for (Unit* unit : units) list.Add(unit);
  SortArray(list, compare);
  return std::vector<Unit*>(list.begin(), list.end());
}

// The layer outranks the row: low comes first although top stands higher on the map. In one row
// the larger x leads, so 90 goes before 10. The twins start in both orders and end the same, so
// the comparison itself breaks the tie and does not lean on the input order.
TEST_F(SortOrdersTest, DrawItemsOrderByLayerRowThenLargerXAndNeverTie) {
  Unit* low = MakeUnit(0, 50);
  low->DrawLayer = 0;
  Unit* top = MakeUnit(10, 10);
  Unit* right = MakeUnit(90, 50);
  Unit* left = MakeUnit(10, 50);
  Unit* twin = MakeUnit(10, 50);  // same place as left, made later
  const std::vector<Unit*> expected = {low, top, right, left, twin};
  EXPECT_EQ(Sorted({twin, left, right, top, low}, CompareDrawItems), expected);
  EXPECT_EQ(Sorted({left, twin, low, top, right}, CompareDrawItems), expected);
  for (Unit* unit : expected) delete unit;
}

// Ownership outranks the layer: the unowned object of layer 3 still precedes the owned one of
// layer 0. Layers decide only inside a group, as with 1 before 3 among the unowned.
TEST_F(SortOrdersTest, TheObjectListPutsUnownedFirstAndTheDeadLast) {
  Player owner;
  Unit* owned = MakeUnit(0, 0, 0, 0, &owner);
  owned->DrawLayer = 0;
  Unit* unowned = MakeUnit(0, 0);
  unowned->DrawLayer = 3;
  Unit* dead = MakeUnit(0, 0, ClassFlag::Dead, 0, &owner);
  dead->DrawLayer = 0;
  Unit* scenery = MakeUnit(0, 0);
  scenery->DrawLayer = 1;
  EXPECT_EQ(Sorted({dead, owned, unowned, scenery}, CompareObjectDrawOrder),
            (std::vector<Unit*>{scenery, unowned, owned, dead}));
  for (Unit* unit : {owned, unowned, dead, scenery}) delete unit;
}

// The eight scenery objects share layer 5, so a tree of layer 0 sorts to index 0 and one of layer
// 9 to index 8, or 9 when both are there. Without trees both indices are 0, the same as for a
// single tree at the front.
TEST_F(SortOrdersTest, SortObjectListFindsTheFirstAndLastTree) {
  struct Case {
    std::vector<int> treeLayers;  // draw layers of trees among eight scenery objects of layer 5
    int32_t first;
    int32_t last;
  } cases[] = {{{}, 0, 0}, {{0}, 0, 0}, {{9}, 8, 8}, {{0, 9}, 0, 9}};
  for (const Case& c : cases) {
    World world;
    world.SetMapSize(10, 10, 48, 48);
    for (int i = 0; i < 8; ++i) {
      Unit* scenery = MakeUnit(10, 10);
      scenery->DrawLayer = 5;
      // Goes straight into the list, so SortObjectList is tested without the usual path for new
      // objects.
      world.objects.Add(scenery);
    }
    for (int layer : c.treeLayers) {
      Unit* tree = MakeUnit(10, 10, 0, ClassFlag2::Tree);
      tree->DrawLayer = static_cast<uint8_t>(layer);
      world.objects.Add(tree);
    }
    EXPECT_EQ(world.SortObjectList(), 8 + static_cast<int32_t>(c.treeLayers.size()));
    EXPECT_EQ(world.firstTreeIndex, c.first);
    EXPECT_EQ(world.lastTreeIndex, c.last);
  }
}

// Queue lengths 0, 1 and 3 give the ascending order idle, some, busy.
TEST_F(SortOrdersTest, FactoriesCandidatesAndNames) {
  Unit* busy = MakeUnit(0, 0);
  Unit* idle = MakeUnit(0, 0);
  Unit* some = MakeUnit(0, 0);
  for (int i = 0; i < 3; ++i) busy->BuildQueue.Add(String("Tank"));
  some->BuildQueue.Add(String("Jeep"));
  EXPECT_EQ(Sorted({busy, idle, some}, CompareBuildQueueLength), (std::vector<Unit*>{idle, some, busy}));
  for (Unit* unit : {busy, idle, some}) delete unit;

  Array<Vector3D> places;
  // The score to sort by is carried in z; the largest comes first.
  for (float score : {2.0f, 5.0f, 3.5f}) places.Add(Vector3D(0, 0, score));
  SortArray(places, CompareByValueDescending);
  EXPECT_EQ(places[0].z, 5.0f);
  EXPECT_EQ(places[2].z, 2.0f);

  Array<String> names;
  // The third name consists of bytes above 0x7F. It must sort after the letters, which holds only
  // if bytes are compared as unsigned; as signed values they would be negative and come before
  // "a".
  for (const char* name : {"b", "", "\xC3\xA9", "a"}) names.Add(String(name));
  SortArray(names, CompareStrings);
  EXPECT_TRUE(names[0].IsEmpty());
  EXPECT_STREQ(names[1].Text(), "a");
  EXPECT_STREQ(names[3].Text(), "\xC3\xA9");
}

}  // namespace
