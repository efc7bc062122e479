// Array::Add of 100 000 items at the growth steps owners use: 1 (every add on a full array reallocates), 16, 256.
#include <benchmark/benchmark.h>

#include "engine/core/Array.h"

namespace {

constexpr int32_t kItems = 100000;

void AddInts(benchmark::State& state) {
  const int32_t step = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    Array<int32_t> array;
    array.SetGrowBy(step);
    for (int32_t i = 0; i < kItems; ++i) array.Add(i);
    benchmark::DoNotOptimize(array.Data());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

void AddStrings(benchmark::State& state) {
  const int32_t step = static_cast<int32_t>(state.range(0));
  const String name("units\\tank");
  for (auto _ : state) {
    Array<String> array;
    array.SetGrowBy(step);
    for (int32_t i = 0; i < kItems; ++i) array.Add(name);
    benchmark::DoNotOptimize(array.Data());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

}  // namespace

// Step 1 copies every item on every add (about 5 billion item copies): one pass of plain items is enough to
// show it. Strings, which reallocate item by item, are measured at the large step only (smaller ones run for minutes).
BENCHMARK(AddInts)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(AddInts)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(AddStrings)->Arg(256)->Unit(benchmark::kMillisecond);
