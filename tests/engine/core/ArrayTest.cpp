// Array: growth, removal, deep copies, searches, item copy hooks, allocation failure and SplitStringArray.
#include "engine/core/Array.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

// The tests drive Array through its public calls and compare contents, count, capacity and storage
// pointer with values worked out by hand or found by a simpler search. Contents are first turned
// into standard vectors, so a mismatch prints whole lists. Three item types expose steps that
// plain integers would hide: one refuses storage on request, one can only be assigned through its
// virtual method, and one owns a block that must change hands. The refusal switch is static and
// shared by the whole program, so the test that sets it must also clear it.
std::vector<int> Items(const Array<int>& array) { return std::vector<int>(array.begin(), array.end()); }

// Adding one by one at the default step of 1 leaves a list of up to four values exactly full:
// three values give capacity 3. Later capacity checks depend on this.
Array<int> MakeInts(std::initializer_list<int> values) {
  Array<int> array;
  for (int value : values) array.Add(value);
  return array;
}

std::vector<std::string> Texts(const Array<String>& array) {
  std::vector<std::string> texts;
  // A null Text() reads as an empty string here, because building a std::string from a null
  // pointer is undefined.
  for (const String& s : array) texts.emplace_back(s.Text() ? s.Text() : "");
  return texts;
}

// An item whose storage can be made to fail, to reach the out-of-memory paths.
struct Fragile {
  // Despite the name, every array allocation of this type fails while this is true, not just the
  // next one.
  static inline bool failNext = false;
  int value = 0;
  bool operator==(const Fragile& other) const { return value == other.value; }
  // Declaring this form in the class hides the global ones, so only new (std::nothrow) Fragile[n]
  // compiles. As it is noexcept, returning null makes the new expression yield null without
  // constructing any item.
  static void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    if (failNext) return nullptr;
    return ::operator new[](size, tag);
  }
  static void operator delete[](void* block) noexcept { ::operator delete[](block); }
};

// A polymorphic item copied through its virtual CopyFrom, never by assignment.
struct Shape {
  virtual ~Shape() = default;
  virtual void CopyFrom(const Shape& other) {
    sides = other.sides;
    ++copies;
  }
  // With assignment deleted, an array that assigned its items would not compile for this type.
  Shape& operator=(const Shape&) = delete;
  int sides = 0;
  // Counts the copies received by this object; CopyFrom does not carry the number over from the
  // source.
  int copies = 0;
};

// An item owning a block that moves to the new slot on a kept reallocation (as a picture's pixels do).
struct Owner {
  Owner() = default;
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  ~Owner() { delete[] block; }
  // The slot's own block goes first, or it would leak. Clearing the source pointer leaves one
  // owner, so destroying the old slot later deletes null instead of the moved block.
  void MoveFrom(Owner& other) {
    delete[] block;
    block = other.block;
    other.block = nullptr;
  }
  int* block = nullptr;
};

}  // namespace

TEST(ArrayTest, GrowsByItsStepOrByHalfItsCapacity) {
  struct Case {
    int32_t step;
    int32_t adds;
    std::vector<int32_t> capacities;  // after each add
  };
  // Each growth adds the larger of the step and half the capacity. With step 1, capacity 4 grows
  // by 2 to 6, then by 3 to 9; with step 16, the 17th add takes 16 to 32.
  const Case cases[] = {
      {1, 8, {1, 2, 3, 4, 6, 6, 9, 9}},
      {16, 17, {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 32}},
      {256, 2, {256, 256}},
  };
  for (const Case& c : cases) {
    Array<int> array;
    EXPECT_EQ(array.Data(), nullptr);
    EXPECT_EQ(array.GrowBy(), 1);
    array.SetGrowBy(c.step);
    for (int32_t i = 0; i < c.adds; ++i) {
      ASSERT_TRUE(array.Add(i * 10));
      EXPECT_EQ(array.Capacity(), c.capacities[static_cast<size_t>(i)]) << "step " << c.step << " add " << i;
    }
    EXPECT_EQ(array.Count(), c.adds);
    EXPECT_EQ(*array.Get(c.adds - 1), (c.adds - 1) * 10);
  }
}

TEST(ArrayTest, ManyAddsMoveTheItemsOnlyAFewTimes) {
  // Settings with 160 000 help items or a playlist of 100 000 tracks must not copy the whole list per item.
  Array<String> names;
  int32_t moves = 0;
  const String* block = nullptr;
  for (int32_t i = 0; i < 200000; ++i) {
    ASSERT_TRUE(names.Add(String(i)));
    // A changed storage address marks a reallocation. Growing by half needs about 31 of them to
    // pass 200000 items, where growing by one would need 200000.
    if (names.Data() != block) {
      ++moves;
      block = names.Data();
    }
  }
  EXPECT_LT(moves, 40);
  EXPECT_EQ(names.Count(), 200000);
  EXPECT_TRUE(names[199999] == "199999");
}

TEST(ArrayTest, ResizeAndSetSizeNeverTouchTheCountUnlessTold) {
  Array<int> array = MakeInts({1, 2, 3});
  const int32_t capacity = array.Capacity();
  int* storage = array.Data();
  // Asking for the capacity already in place changes nothing, so the items survive even though
  // keeping them was not requested.
  EXPECT_TRUE(array.Resize(capacity, false));
  EXPECT_EQ(array.Data(), storage);
  EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3}));

  EXPECT_TRUE(array.Resize(5, true));
  EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3}));
  // Nothing is kept here, yet the count stays 3. Only count and capacity are checked, as the old
  // values are no longer promised.
  EXPECT_TRUE(array.Resize(8, false));
  EXPECT_EQ(array.Count(), 3);
  EXPECT_EQ(array.Capacity(), 8);
  EXPECT_TRUE(array.SetSize(5, false));
  EXPECT_EQ(array.Count(), 5);
  EXPECT_EQ(array.Capacity(), 5);

  Array<int> shrunk = MakeInts({7, 8, 9});
  EXPECT_TRUE(shrunk.SetSize(2, true));
  EXPECT_EQ(Items(shrunk), (std::vector<int>{7, 8}));

  // Modes 0 and 1 call Resize with 0 and -1, modes 2 and 3 call SetSize with 0 and -4. All four
  // must release the storage but leave the growth step at 8.
  for (int mode = 0; mode < 4; ++mode) {
    Array<int> emptied = MakeInts({1, 2});
    emptied.SetGrowBy(8);
    EXPECT_TRUE(mode < 2 ? emptied.Resize(mode == 0 ? 0 : -1, true) : emptied.SetSize(mode == 2 ? 0 : -4, false));
    EXPECT_EQ(emptied.Data(), nullptr);
    EXPECT_EQ(emptied.Count(), 0);
    EXPECT_EQ(emptied.Capacity(), 0);
    EXPECT_EQ(emptied.GrowBy(), 8);
  }

  Array<int> reused = MakeInts({4, 5});
  reused.Clear();
  EXPECT_EQ(reused.Count(), 0);
  EXPECT_EQ(reused.Capacity(), 2);
  EXPECT_TRUE(reused.Add(6));
  EXPECT_EQ(reused.Capacity(), 2);
}

TEST(ArrayTest, RemovalKeepsOrderOrMovesTheLastItemIn) {
  struct Case {
    const char* what;
    int first;  // index for RemoveAt, first for RemoveRange, value for Remove
    // Used by the RemoveRange rows only; the other tables leave it at 0.
    int n;
    bool ok;
    std::vector<int> left;
    int indexAfter;  // RemoveAt only
  };
  const Case removeAt[] = {
      {"middle", 1, 0, true, {10, 30}, 0},          {"last", 2, 0, true, {10, 20}, 1},
      {"first", 0, 0, true, {30, 20}, -1},          {"past", 3, 0, false, {10, 20, 30}, 3},
      {"negative", -1, 0, false, {10, 20, 30}, -1},
  };
  for (const Case& c : removeAt) {
    Array<int> array = MakeInts({10, 20, 30});
    int index = c.first;
    // The index is passed by reference. A successful removal lowers it by one, so removing at 0
    // leaves -1, while a refused call leaves it alone.
    EXPECT_EQ(array.RemoveAt(index), c.ok) << c.what;
    EXPECT_EQ(Items(array), c.left) << c.what;
    EXPECT_EQ(index, c.indexAfter) << c.what;
  }
  // The length is cut to what remains, so 10 items from index 1 remove two. A start equal to the
  // count succeeds and removes nothing, but a length of 0 is refused.
  const Case removeRange[] = {
      {"tail", 1, 10, true, {10}, 0},
      {"head", 0, 1, true, {20, 30}, 0},
      {"inner", 1, 1, true, {10, 30}, 0},
      {"none", 1, 0, false, {10, 20, 30}, 0},
      {"before", -1, 2, false, {10, 20, 30}, 0},
      {"at count", 3, 1, true, {10, 20, 30}, 0},
  };
  for (const Case& c : removeRange) {
    Array<int> array = MakeInts({10, 20, 30});
    EXPECT_EQ(array.RemoveRange(c.first, c.n), c.ok) << c.what;
    EXPECT_EQ(Items(array), c.left) << c.what;
  }
  // Removal by value takes the first match and closes the gap in order: 10, 20, 30, 20 becomes 10,
  // 30, 20. Moving the last item in would give 10, 20, 30.
  const Case remove[] = {{"first of two", 20, 0, true, {10, 30, 20}, 0}, {"absent", 40, 0, false, {10, 20, 30, 20}, 0}};
  for (const Case& c : remove) {
    Array<int> array = MakeInts({10, 20, 30, 20});
    EXPECT_EQ(array.Remove(c.first), c.ok) << c.what;
    EXPECT_EQ(Items(array), c.left) << c.what;
  }

  Array<int> none;
  int index = 0;
  EXPECT_FALSE(none.RemoveAt(index));
  EXPECT_FALSE(none.Remove(1));
  EXPECT_FALSE(none.RemoveRange(0, 1));
  EXPECT_EQ(none.Find(1), -1);
  EXPECT_EQ(none.FindSorted(1), -1);
}

TEST(ArrayTest, UpwardWalkWithRemoveAtVisitsTheMovedItem) {
  Array<int> array = MakeInts({2, 4, 5, 6, 8, 7});
  std::vector<int> visited;
  for (int32_t i = 0; i < array.Count(); ++i) {
    visited.push_back(*array.Get(i));
    // Removing 2 at index 0 brings 7 into its place and sets i to -1; the loop's increment returns
    // to 0, so 7 is visited next and not skipped.
    if (*array.Get(i) % 2 == 0) array.RemoveAt(i);
  }
  EXPECT_EQ(visited, (std::vector<int>{2, 7, 4, 8, 6, 5}));
  EXPECT_EQ(Items(array), (std::vector<int>{7, 5}));
}

TEST(ArrayTest, StringItemsCompareByTextAndSurviveSelfReferences) {
  Array<String> names;
  for (const char* name : {"a", "b", "c"}) names.Add(String(name));
  const String copyOfB("b");
  EXPECT_EQ(names.Find(copyOfB), 1);
  EXPECT_EQ(names.FindSorted(String("c")), 2);
  EXPECT_EQ(names.FindSorted(String("bb")), -1);
  EXPECT_TRUE(names.Remove(copyOfB));
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"a", "c"}));

  // Adding an item of the array itself to a full array copies it before the old storage goes.
  Array<String> echo;
  echo.Add(String("first"));
  // At step 1 the capacity runs 1, 2, 3, 4, 6, so each of these four adds meets a full array while
  // its argument still lies in the old storage.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(echo.Add(*echo.Get(0)));
  EXPECT_EQ(Texts(echo), (std::vector<std::string>(5, "first")));
  // The argument is the very item being removed. All five texts are equal, so a count of 4 shows
  // that exactly one went.
  echo.Remove(*echo.Get(0));
  EXPECT_EQ(echo.Count(), 4);
}

TEST(ArrayTest, FindSortedHalvesAsTheClassicBinarySearch) {
  // Among equal items the probe that is met first wins: the middle one, or the lower middle of an even count.
  const int32_t firstProbe[] = {-1, 0, 0, 1, 1, 2, 2, 3};
  for (int32_t size = 0; size < 8; ++size) {
    Array<int> same;
    for (int32_t i = 0; i < size; ++i) same.Add(7);
    EXPECT_EQ(same.FindSorted(7), firstProbe[size]) << "size " << size;
  }
  // Every present value is found at an index holding it, every absent one gives -1, over runs of duplicates.
  for (int size = 0; size <= 40; ++size) {
    Array<int> array;
    // Gives runs of three equal even numbers, 0, 0, 0, 2, 2, 2, 4 for size 7, so odd values fall
    // into gaps and -1 lies below the start.
    for (int i = 0; i < size; ++i) array.Add(i / 3 * 2);
    for (int value = -1; value <= size; ++value) {
      const int32_t found = array.FindSorted(value);
      // The linear search decides what is present, independently of the halving under test.
      const bool present = array.Find(value) >= 0;
      if (present) {
        ASSERT_GE(found, 0) << "size " << size << " value " << value;
        EXPECT_EQ(*array.Get(found), value);
      } else {
        EXPECT_EQ(found, -1) << "size " << size << " value " << value;
      }
    }
  }
}

TEST(ArrayTest, AssignmentMakesDeepCopiesAndCarriesTheStep) {
  Array<Array<String>> nested;
  for (int row = 0; row < 3; ++row) {
    Array<String> line;
    for (int column = 0; column <= row; ++column) line.Add(String(row * 10 + column));
    nested.Add(line);
  }
  nested.SetGrowBy(4);
  Array<Array<String>> copy;
  copy = nested;
  EXPECT_TRUE(copy == nested);
  EXPECT_EQ(copy.GrowBy(), 4);
  // Changes a text two levels down in the source, then the length of an inner array; a copy
  // sharing storage at either level would show it.
  nested.Get(2)->Get(1)->Fill('x');
  nested.Get(1)->Add(String("more"));
  EXPECT_EQ(Texts(*copy.Get(2)), (std::vector<std::string>{"20", "21", "22"}));
  EXPECT_EQ(copy.Get(1)->Count(), 2);
  EXPECT_FALSE(copy == nested);
  nested.Free();
  EXPECT_EQ(Texts(*copy.Get(0)), (std::vector<std::string>{"0"}));

  // Growth of an array of arrays carries every inner array over intact.
  for (int i = 0; i < 5; ++i) copy.Add(*copy.Get(2));
  EXPECT_EQ(Texts(*copy.Get(7)), (std::vector<std::string>{"20", "21", "22"}));

  Array<int> target = MakeInts({1, 2});
  target.SetGrowBy(9);
  // An empty source releases the target's storage but leaves its step at 9, whereas the filled
  // source above passed its step of 4 on.
  target = Array<int>();
  EXPECT_EQ(target.Data(), nullptr);
  EXPECT_EQ(target.GrowBy(), 9);

  Array<int> wide;
  wide.Resize(50, false);
  wide.Add(1);
  wide.Add(2);
  // Equality looks at the count and the items, not at the capacity, which is 50 on the left and 2
  // on the right.
  EXPECT_TRUE(wide == MakeInts({1, 2}));
  EXPECT_FALSE(wide == MakeInts({1, 3}));
  EXPECT_TRUE(Array<int>() == Array<int>());
  // Copying onto itself must not release the storage it is about to read.
  EXPECT_TRUE(wide.Copy(wide));
  EXPECT_EQ(Items(wide), (std::vector<int>{1, 2}));
}

TEST(ArrayTest, ItemTypesUseTheirOwnCopyAndMoveHooks) {
  Array<Shape> shapes;
  Shape triangle;
  triangle.sides = 3;
  shapes.Add(triangle);
  shapes.Add(triangle);
  EXPECT_EQ(shapes.Get(1)->sides, 3);
  Array<Shape> copied(shapes);
  EXPECT_EQ(copied.Get(1)->sides, 3);
  // Only a lower bound, since how often an item is copied on its way is left open.
  EXPECT_GE(copied.Get(1)->copies, 1);

  // Pictures and the like move their resources on a kept reallocation: one owner each, never freed twice.
  Array<Owner> owners;
  ASSERT_TRUE(owners.SetSize(2, false));
  owners.Get(0)->block = new int[4]{1, 2, 3, 4};
  owners.Get(1)->block = new int[1]{5};
  int* firstBlock = owners.Get(0)->block;
  ASSERT_TRUE(owners.Resize(6, true));
  // The same address proves that the block was handed over, not duplicated.
  EXPECT_EQ(owners.Get(0)->block, firstBlock);
  EXPECT_EQ(owners.Get(1)->block[0], 5);
  ASSERT_TRUE(owners.SetSize(1, true));
  EXPECT_EQ(owners.Get(0)->block[3], 4);
}

TEST(ArrayTest, AllocationFailureReportsFalse) {
  Array<Fragile> full;
  full.Add(Fragile{1});
  full.Add(Fragile{2});
  Fragile::failNext = true;
  // Two adds left the capacity at 2, so this one has to allocate. On failure the old storage,
  // count and items must stay usable.
  EXPECT_FALSE(full.Add(Fragile{3}));
  EXPECT_EQ(full.Count(), 2);
  EXPECT_FALSE(full.Resize(10, true));
  EXPECT_EQ(full.Capacity(), 2);
  EXPECT_EQ(full.Get(1)->value, 2);

  Array<Fragile> copy;
  EXPECT_FALSE(copy.Copy(full));
  EXPECT_EQ(copy.Data(), nullptr);
  // Without keeping, a failed SetSize loses the old items and leaves a consistent empty array,
  // unlike the kept Resize above. The final add shows that it can grow again.
  EXPECT_FALSE(full.SetSize(7, false));
  Fragile::failNext = false;
  EXPECT_EQ(full.Data(), nullptr);
  EXPECT_EQ(full.Count(), 0);
  EXPECT_EQ(full.Capacity(), 0);
  EXPECT_TRUE(full.Add(Fragile{4}));
}

TEST(ArrayTest, SplitStringArrayKeepsEmptyPieces) {
  struct Case {
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a,,b", ",", {"a", "", "b"}}, {"a,", ",", {"a", ""}}, {",a", ",", {"", "a"}},           {"", ",", {""}},
      {"abc", "", {"abc"}},          {"abc", ";", {"abc"}},  {"a::b::", "::", {"a", "b", ""}}, {",", ",", {"", ""}},
  };
  for (const Case& c : cases) {
    Array<String> out;
    // An item already present shows that the pieces are appended and the output is not cleared
    // first. Separators number one less than pieces: "a::b::" has two and gives three, the last
    // one empty.
    out.Add(String("kept"));
    SplitStringArray(String(c.text), String(c.separator), &out);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(Texts(out), expected) << c.text << " / " << c.separator;
  }
}

#ifndef NDEBUG
// The asserts exist only without NDEBUG, hence the guard. Each statement runs in a child process,
// so its changes do not reach the array here, which keeps count and capacity 2 throughout.
TEST(ArrayDeathTest, DebugBuildsAssertOnBrokenPromises) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Array<int> array = MakeInts({1, 2});
  EXPECT_DEATH(array.Get(2), "index");
  EXPECT_DEATH(array.Get(-1), "index");
  EXPECT_DEATH(array.SetGrowBy(0), "step");
  // A start equal to the count is allowed, so 3 is the first one refused for two items.
  EXPECT_DEATH(array.RemoveRange(3, 1), "first");
  EXPECT_DEATH(array.SetCount(5), "capacity");
  // Lowering the capacity below the count without setting the count is caught at the next add.
  EXPECT_DEATH(
      {
        array.Resize(1, true);
        array.Add(3);
      },
      "count <= capacity");
}
#endif
