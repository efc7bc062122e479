// ObjectPool: filling, freeing in any order, reuse, and refusal of foreign and repeated frees.
#include "engine/core/ObjectPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"

namespace {

std::vector<std::string> logged;

void CaptureLog(const char* text) { logged.emplace_back(text); }

// Captures engine log lines for one test so that refusals can be seen.
class ObjectPoolTest : public testing::Test {
 protected:
  void SetUp() override {
    logged.clear();
    SetEngineLogSink(CaptureLog);
  }
  void TearDown() override { SetEngineLogSink(nullptr); }
};

TEST_F(ObjectPoolTest, FillsToCapacityWithConsecutiveSlots) {
  ObjectPool pool;
  ASSERT_EQ(pool.Init(64, 3), S_OK);
  auto* first = static_cast<unsigned char*>(pool.Alloc(64));
  auto* second = static_cast<unsigned char*>(pool.Alloc(64));
  auto* third = static_cast<unsigned char*>(pool.Alloc(64));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first + 64);
  EXPECT_EQ(third, first + 128);
  EXPECT_EQ(pool.Alloc(64), nullptr);
  EXPECT_EQ(pool.Used(), 3u);
  EXPECT_EQ(pool.Peak(), 3u);
  // Slots never used come zero-filled.
  EXPECT_TRUE(std::all_of(first, first + 3 * 64, [](unsigned char b) { return b == 0; }));
}

TEST_F(ObjectPoolTest, RequestsLargerThanASlotAreRefused) {
  ObjectPool pool;
  ASSERT_EQ(pool.Init(64, 2), S_OK);
  EXPECT_EQ(pool.Alloc(65), nullptr);
  EXPECT_NE(pool.Alloc(40), nullptr);
  EXPECT_EQ(pool.Used(), 1u);
}

TEST_F(ObjectPoolTest, MostRecentlyFreedSlotIsHandedOutNext) {
  ObjectPool pool;
  ASSERT_EQ(pool.Init(64, 3), S_OK);
  void* slots[3] = {pool.Alloc(64), pool.Alloc(64), pool.Alloc(64)};
  pool.Free(slots[1]);
  EXPECT_EQ(pool.Alloc(64), slots[1]);
  pool.Free(slots[0]);
  pool.Free(slots[2]);
  EXPECT_EQ(pool.Alloc(64), slots[2]);
  EXPECT_EQ(pool.Alloc(64), slots[0]);
  EXPECT_EQ(pool.Peak(), 3u);
  EXPECT_TRUE(logged.empty());
}

TEST_F(ObjectPoolTest, FreeingInAnyOrderGivesEverySlotBack) {
  constexpr uint32_t capacity = 50;
  ObjectPool pool;
  ASSERT_EQ(pool.Init(24, capacity), S_OK);
  for (int round = 0; round < 3; ++round) {
    std::vector<void*> taken;
    while (void* p = pool.Alloc(24)) {
      std::memset(p, 0xA5, 24);  // a slot's whole size is usable
      taken.push_back(p);
    }
    ASSERT_EQ(taken.size(), capacity);
    EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), capacity);
    // A different order each round: interleaved ends, then reversed, then forward.
    std::vector<void*> order = taken;
    if (round == 0) {
      for (size_t i = 0; i < order.size() / 2; i += 2) std::swap(order[i], order[order.size() - 1 - i]);
    } else if (round == 1) {
      std::reverse(order.begin(), order.end());
    }
    for (void* p : order) pool.Free(p);
    EXPECT_EQ(pool.Used(), 0u);
    EXPECT_EQ(pool.Peak(), capacity);
  }
  // Each round ends at a full pool; the first end is logged, the others only counted.
  EXPECT_EQ(logged.size(), 1u);
  EXPECT_EQ(pool.Refused(), 3u);
}

TEST_F(ObjectPoolTest, ForeignAndRepeatedFreesAreRefusedAndLogged) {
  ObjectPool pool;
  ASSERT_EQ(pool.Init(32, 4), S_OK);
  ObjectPool other;
  ASSERT_EQ(other.Init(32, 4), S_OK);
  void* a = pool.Alloc(32);
  void* b = pool.Alloc(32);
  void* elsewhere = other.Alloc(32);
  int onStack = 0;

  struct Case {
    const char* what;
    void* p;
  };
  const Case refused[] = {
      {"a slot of another pool", elsewhere},
      {"a stack address", &onStack},
      {"one past the last slot", static_cast<unsigned char*>(a) + 4 * 32},
      {"a slot never handed out", static_cast<unsigned char*>(a) + 3 * 32},
  };
  for (const Case& c : refused) {
    logged.clear();
    pool.Free(c.p);
    EXPECT_EQ(pool.Used(), 2u) << c.what;
    EXPECT_EQ(logged.size(), 1u) << c.what;
  }

  pool.Free(b);
  logged.clear();
  pool.Free(b);
  EXPECT_EQ(pool.Used(), 1u);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("already free"), std::string::npos);

  // The refused frees left the stack intact: the three free slots come back once each, then the pool is full.
  std::set<void*> handedOut = {a};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(handedOut.insert(pool.Alloc(32)).second);
  EXPECT_EQ(pool.Alloc(32), nullptr);
  EXPECT_EQ(handedOut.count(nullptr), 0u);

  pool.Free(nullptr);
  EXPECT_EQ(pool.Used(), 4u);
}

TEST_F(ObjectPoolTest, FreeOnAnEmptyPoolChangesNothing) {
  ObjectPool pool;
  ASSERT_EQ(pool.Init(16, 2), S_OK);
  void* p = pool.Alloc(16);
  pool.Free(p);
  pool.Free(p);
  EXPECT_EQ(pool.Used(), 0u);
  EXPECT_EQ(pool.Alloc(16), p);
  EXPECT_NE(pool.Alloc(16), p);
  EXPECT_EQ(pool.Alloc(16), nullptr);
}

TEST_F(ObjectPoolTest, InitChecksCapacityAndSize) {
  struct Case {
    uint32_t objectSize, capacity;
    int32_t result;
  };
  const Case cases[] = {{64, ObjectPool::MaxCapacity + 1, E_FAIL},
                        {64, ObjectPool::MaxCapacity, S_OK},
                        {0, 5, E_INVALIDARG},
                        {64, 0, S_OK}};
  for (const Case& c : cases) {
    ObjectPool pool;
    EXPECT_EQ(pool.Init(c.objectSize, c.capacity), c.result) << c.objectSize << " x " << c.capacity;
    if (Failed(c.result) || c.capacity == 0) {
      // A failed or empty pool hands out nothing.
      EXPECT_EQ(pool.Alloc(1), nullptr);
      EXPECT_EQ(pool.Capacity(), 0u);
    } else {
      EXPECT_EQ(pool.Capacity(), c.capacity);
      EXPECT_NE(pool.Alloc(c.objectSize), nullptr);
    }
  }
}

// The largest map's trees alone take more slots than 16-bit slot numbers could name.
TEST_F(ObjectPoolTest, SlotsPastSixteenBitsAreDistinctAndComeBack) {
  constexpr uint32_t capacity = 70000;
  ObjectPool pool;
  ASSERT_EQ(pool.Init(8, capacity), S_OK);
  std::set<void*> taken;
  for (uint32_t i = 0; i < capacity; ++i) taken.insert(pool.Alloc(8));
  EXPECT_EQ(taken.size(), capacity);
  EXPECT_EQ(taken.count(nullptr), 0u);
  for (void* p : taken) pool.Free(p);
  EXPECT_EQ(pool.Used(), 0u);
  EXPECT_TRUE(logged.empty());
}

// A pool that runs out says so once, by name and with what was asked; every refusal is counted.
TEST_F(ObjectPoolTest, RunningOutIsLoggedOnceByNameWithTheCountAsked) {
  ObjectPool pool;
  ASSERT_EQ(pool.Init(8, 3, "Unit"), S_OK);
  EXPECT_TRUE(pool.CanTake(3));
  ASSERT_NE(pool.Alloc(8), nullptr);
  EXPECT_FALSE(pool.CanTake(3));
  ASSERT_NE(pool.Alloc(8), nullptr);
  ASSERT_NE(pool.Alloc(8), nullptr);
  EXPECT_EQ(pool.Alloc(8), nullptr);
  EXPECT_EQ(pool.Alloc(8), nullptr);
  EXPECT_EQ(pool.Refused(), 3u);
  EXPECT_STREQ(pool.Name(), "Unit");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "Object pool Unit ran out: 1 of its 3 slots are taken and 3 more were asked for\n");
  // A new start counts afresh.
  ASSERT_EQ(pool.Init(8, 1, "Unit"), S_OK);
  EXPECT_EQ(pool.Refused(), 0u);
}

TEST_F(ObjectPoolTest, PeakSurvivesFreesAndReinit) {
  ObjectPool pool;
  ASSERT_EQ(pool.Init(8, 10), S_OK);
  std::vector<void*> taken;
  for (int i = 0; i < 7; ++i) taken.push_back(pool.Alloc(8));
  for (void* p : taken) pool.Free(p);
  pool.Alloc(8);
  EXPECT_EQ(pool.Peak(), 7u);
  ASSERT_EQ(pool.Init(8, 4), S_OK);
  EXPECT_EQ(pool.Used(), 0u);
  EXPECT_EQ(pool.Peak(), 7u);
}

TEST_F(ObjectPoolTest, SlotsSuitAnyAlignment) {
  ObjectPool pool;
  ASSERT_EQ(pool.Init(76, 5), S_OK);
  for (int i = 0; i < 5; ++i) {
    void* p = pool.Alloc(76);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
  }
}

}  // namespace
