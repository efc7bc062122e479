// Object pool slots against the C library's malloc and free, one pair at a time and in bursts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/core/ObjectPool.h"

namespace {

// A unit-sized object, the pool's common case.
constexpr uint32_t ObjectSize = 184;
constexpr uint32_t Capacity = 28000;

void BM_PoolAllocFreePair(benchmark::State& state) {
  ObjectPool pool;
  pool.Init(ObjectSize, Capacity);
  for (auto _ : state) {
    void* p = pool.Alloc(ObjectSize);
    benchmark::DoNotOptimize(p);
    pool.Free(p);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MallocFreePair(benchmark::State& state) {
  for (auto _ : state) {
    void* p = std::malloc(ObjectSize);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
  state.SetItemsProcessed(state.iterations());
}

// A burst of objects created, then deleted in a scattered order, as when a battle fills and empties the world.
std::vector<size_t> ScatteredOrder(size_t count) {
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = (i * 7919) % count;
  return order;
}

void BM_PoolBurst(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  ObjectPool pool;
  pool.Init(ObjectSize, Capacity);
  std::vector<void*> taken(count);
  const std::vector<size_t> order = ScatteredOrder(count);
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) taken[i] = pool.Alloc(ObjectSize);
    benchmark::DoNotOptimize(taken.data());
    for (size_t i : order) pool.Free(taken[i]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void BM_MallocBurst(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  std::vector<void*> taken(count);
  const std::vector<size_t> order = ScatteredOrder(count);
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) taken[i] = std::malloc(ObjectSize);
    benchmark::DoNotOptimize(taken.data());
    for (size_t i : order) std::free(taken[i]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

}  // namespace

BENCHMARK(BM_PoolAllocFreePair)->MinTime(0.1);
BENCHMARK(BM_MallocFreePair)->MinTime(0.1);
BENCHMARK(BM_PoolBurst)->Arg(1000)->Arg(20000)->MinTime(0.1);
BENCHMARK(BM_MallocBurst)->Arg(1000)->Arg(20000)->MinTime(0.1);
