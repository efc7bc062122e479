// Cost of the timing the game does every frame: a stopwatch reading, and a profiled section against a full table.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/platform/Profiler.h"
#include "engine/platform/Stopwatch.h"

namespace {

void BM_StopwatchElapsed(benchmark::State& state) {
  Stopwatch watch;
  for (auto _ : state) benchmark::DoNotOptimize(watch.Elapsed());
}
BENCHMARK(BM_StopwatchElapsed);

// A frame's worth of section names; the measured one is found last, as the slowest look-up.
void BM_ProfileSection(benchmark::State& state) {
  ShutdownProfiler();
  InitProfiler();
  std::vector<std::string> names;
  for (int i = 0; i < state.range(0); ++i) names.push_back("upd section " + std::to_string(i));
  for (const std::string& name : names) {
    ProfileBegin();
    ProfileEnd(name.c_str());
  }
  const char* last = names.back().c_str();
  for (auto _ : state) {
    ProfileBegin();
    ProfileEnd(last);
  }
  ShutdownProfiler();
}
BENCHMARK(BM_ProfileSection)->Arg(1)->Arg(40)->Arg(100);

}  // namespace
