// ResourceCache: hits, misses, the memory of failed names, release, clear and the entries it does not own.
#include "engine/files/ResourceCache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Makes ints for the names it knows and counts every call; freed objects are remembered to catch double frees.
class CountingLoader final : public Loader {
 public:
  // The name alone decides the outcome: "broken" and names starting with "missing" give a failure
  // code, and other names except "hollow" give a new int holding the length of the name. The
  // package argument plays no part.
  int32_t Load(const String& name, void** object, const char*) override {
    // Counted before the name is looked at, so failed loads count too. That lets a test tell a
    // remembered failure from a second attempt.
    ++loads;
    std::string key(name.Text());
    if (key == "broken") return E_OUTOFMEMORY;
    if (key == "hollow") return S_OK;  // success without an object
    if (key.rfind("missing", 0) == 0) return E_FAIL;
    *object = new int(static_cast<int>(key.size()));
    return S_OK;
  }
  // The name kept with each address is the one the cache passes in, so a test can see under which
  // name an object was given back.
  int32_t Free(const String& name, void* object) override {
    EXPECT_TRUE(freed.emplace(object, name.Text()).second) << "freed twice: " << name.Text();
    delete static_cast<int*>(object);
    return S_OK;
  }
  int loads = 0;
  std::map<void*, std::string> freed;
};

TEST(ResourceCacheTest, LoadsOnceAndSharesTheObject) {
  CountingLoader loader;
  // A step of 2 is smaller than the three entries cached below, so the third one makes the lists
  // grow.
  ResourceCache<int> cache(&loader, 2);
  int* first = nullptr;
  int* second = nullptr;
  EXPECT_EQ(cache.Get("gui\\a.bmp", &first, "data.pak"), S_OK);
  // S_FALSE marks a hit and S_OK a fresh load; both hand out the object.
  EXPECT_EQ(cache.Get("gui\\a.bmp", &second, "data.pak"), S_FALSE);
  EXPECT_EQ(first, second);
  // The escaped backslash is one character, so the name has 3 + 1 + 5 = 9 bytes, the value the
  // loader stored.
  EXPECT_EQ(*first, 9);
  EXPECT_EQ(loader.loads, 1);
  // A preload without an out pointer still caches, and the lists grow past their step.
  EXPECT_EQ(cache.Get("b", nullptr, "data.pak"), S_OK);
  EXPECT_EQ(cache.Get("cc", nullptr, "data.pak"), S_OK);
  EXPECT_EQ(cache.Count(), 3);
  EXPECT_EQ(cache.Get("cc", &second, "data.pak"), S_FALSE);
  EXPECT_EQ(*second, 2);
  EXPECT_EQ(loader.loads, 3);
  // Names are exact bytes.
  EXPECT_EQ(cache.Get("B", nullptr, "data.pak"), S_OK);
}

TEST(ResourceCacheTest, RemembersNamesThatFailed) {
  CountingLoader loader;
  ResourceCache<int> cache(&loader);
  // Starts as a non-null dummy that is never dereferenced, so the null seen after the failed call
  // must have been written by Get.
  int* object = reinterpret_cast<int*>(1);
  EXPECT_EQ(cache.Get("broken", &object, nullptr), E_OUTOFMEMORY);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(cache.Get("missing.bmp", nullptr, nullptr), E_FAIL);
  EXPECT_EQ(loader.loads, 2);
  // Only the first failure passes on the loader's own code. A remembered name gives plain E_FAIL,
  // whatever the loader said before.
  EXPECT_EQ(cache.Get("broken", nullptr, nullptr), E_FAIL);
  EXPECT_EQ(cache.Get("missing.bmp", nullptr, nullptr), E_FAIL);
  EXPECT_EQ(cache.Clear(), S_OK);
  // Clear drops the objects but not the memory of failed names: the load count stays at 2.
  EXPECT_EQ(cache.Get("missing.bmp", nullptr, nullptr), E_FAIL);
  EXPECT_EQ(loader.loads, 2);
  // A success without an object is a failure that is not remembered.
  EXPECT_EQ(cache.Get("hollow", nullptr, nullptr), E_FAIL);
  EXPECT_EQ(cache.Get("hollow", nullptr, nullptr), E_FAIL);
  // The two remembered failures made 2 loads, and each "hollow" request went to the loader again:
  // 2 + 2 = 4.
  EXPECT_EQ(loader.loads, 4);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(ResourceCacheTest, ReleaseClearAndDestructionFreeThroughTheLoader) {
  CountingLoader loader;
  int* a = nullptr;
  int* b = nullptr;
  int* c = nullptr;
  {
    // The inner scope ends the cache while the loader is still alive, which the destructor needs
    // because it frees through the loader.
    ResourceCache<int> cache(&loader);
    cache.Get("a", &a, nullptr);
    cache.Get("bb", &b, nullptr);
    cache.Get("ccc", &c, nullptr);
    int stranger = 0;
    EXPECT_EQ(cache.Release("zz", nullptr), S_FALSE);
    // A given object decides the match, so the entry named "a" stays although its name fits.
    EXPECT_EQ(cache.Release("a", &stranger), S_FALSE);
    EXPECT_EQ(cache.Count(), 3);
    // Releasing entry 0 of three leaves the other two in their order.
    EXPECT_EQ(cache.Release("a", nullptr), S_OK);
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_STREQ(cache.Name(0).Text(), "bb");
    EXPECT_STREQ(cache.Name(1).Text(), "ccc");
    EXPECT_EQ(cache.Object(1), c);
    // Found by its object, whatever the name argument says. The loader is then given the stored
    // name "ccc", not "ignored".
    EXPECT_EQ(cache.Release("ignored", c), S_OK);
    EXPECT_EQ(loader.freed.size(), 2u);
    EXPECT_EQ(loader.freed[c], "ccc");
  }
  // The destructor frees what was left.
  EXPECT_EQ(loader.freed.size(), 3u);
  EXPECT_EQ(loader.freed[b], "bb");

  ResourceCache<int> cache(&loader);
  cache.Get("dddd", nullptr, nullptr);
  EXPECT_EQ(cache.Clear(), S_OK);
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(loader.freed.size(), 4u);
}

TEST(ResourceCacheTest, InsertedEntriesAreServedButNeverFreed) {
  CountingLoader loader;
  // These ints live on the stack, and the loader's Free deletes what it gets, so no lent pointer
  // may ever reach it.
  int lent[4] = {10, 20, 30, 40};
  {
    ResourceCache<int> cache(&loader);
    ASSERT_TRUE(cache.Insert("stream a", &lent[0]));
    ASSERT_TRUE(cache.Insert("stream b", &lent[1]));
    // A loaded entry between lent ones: it takes index 2, so the lent mark has to be kept for each
    // entry separately.
    cache.Get("own", nullptr, nullptr);
    ASSERT_TRUE(cache.Insert("stream c", &lent[2]));
    ASSERT_TRUE(cache.Insert("stream d", &lent[3]));
    int* found = nullptr;
    EXPECT_EQ(cache.Get("stream b", &found, nullptr), S_FALSE);
    EXPECT_EQ(found, &lent[1]);
    EXPECT_TRUE(cache.IsLent(1));
    EXPECT_FALSE(cache.IsLent(2));

    // Releasing a lent entry, by name or by object, only takes it out.
    EXPECT_EQ(cache.Release("stream a", nullptr), S_OK);
    EXPECT_EQ(cache.Release("ignored", &lent[1]), S_OK);
    EXPECT_TRUE(loader.freed.empty());
    // The entry for this object was released two steps earlier, so there is nothing left to
    // detach.
    EXPECT_EQ(cache.Detach(&lent[1]), S_FALSE);
    EXPECT_EQ(cache.Detach(&lent[3]), S_OK);
    // Of the five entries a, b and d are gone. "stream c" moves from index 3 to 1 and must keep
    // its lent mark on the way.
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_STREQ(cache.Name(0).Text(), "own");
    EXPECT_STREQ(cache.Name(1).Text(), "stream c");
    EXPECT_TRUE(cache.IsLent(1));
    // The destructor frees the loaded entry and leaves the lent one alone.
  }
  EXPECT_EQ(loader.freed.size(), 1u);
  EXPECT_EQ(lent[2], 30);

  ResourceCache<int> cache(&loader);
  ASSERT_TRUE(cache.Insert("lent", &lent[0]));
  // Clear also empties lent entries without calling the loader, so the freed count stays at 1.
  EXPECT_EQ(cache.Clear(), S_OK);
  EXPECT_EQ(loader.freed.size(), 1u);
  ASSERT_TRUE(cache.Insert("stream a", &lent[0]));
  ASSERT_TRUE(cache.Insert("stream b", &lent[1]));
  cache.DetachFirst(1);
  ASSERT_EQ(cache.Count(), 1);
  EXPECT_TRUE(cache.IsLent(0));
  // Asking for more entries than are held takes out what there is: 5 requested, 1 left, 0
  // afterwards.
  cache.DetachFirst(5);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(ResourceCacheTest, DetachIfTakesOutTheChosenEntriesAndKeepsTheOrder) {
  CountingLoader loader;
  int lent[3] = {1, 2, 3};
  ResourceCache<int> cache(&loader);
  cache.Get("own 1", nullptr, nullptr);
  ASSERT_TRUE(cache.Insert("s0", &lent[0]));
  cache.Get("own 2", nullptr, nullptr);
  ASSERT_TRUE(cache.Insert("s1", &lent[1]));
  ASSERT_TRUE(cache.Insert("s2", &lent[2]));
  cache.Get("own 3", nullptr, nullptr);
  // Entries 1, 3 and 4 match. Since 3 and 4 are neighbours, a scan that skipped the entry after a
  // removal would leave "s2" behind.
  const int32_t gone = cache.DetachIf([&](const int* object) { return object >= lent && object < lent + 3; });
  EXPECT_EQ(gone, 3);
  ASSERT_EQ(cache.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::string(cache.Name(i).Text()), "own " + std::to_string(i + 1));
    // Each of the names "own 1" to "own 3" is 5 bytes long.
    EXPECT_EQ(*cache.Object(i), 5);
    EXPECT_FALSE(cache.IsLent(i));
  }
  EXPECT_TRUE(loader.freed.empty());
  EXPECT_EQ(cache.DetachIf([](const int*) { return false; }), 0);
}

TEST(ResourceCacheTest, RefusesWithoutLoaderOrName) {
  ResourceCache<int> cache;
  EXPECT_EQ(cache.Get("a", nullptr, nullptr), E_POINTER);
  EXPECT_EQ(cache.Release("a", nullptr), E_POINTER);
  EXPECT_EQ(cache.Clear(), E_POINTER);
  CountingLoader loader;
  cache.SetLoader(&loader);
  // An empty name is refused before the loader is asked, so the load count stays at 0.
  EXPECT_EQ(cache.Get(String(), nullptr, nullptr), E_POINTER);
  EXPECT_EQ(loader.loads, 0);
}

}  // namespace
