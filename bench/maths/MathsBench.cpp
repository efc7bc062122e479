// Speed of the table sines, the fast direction and the fast inverse square root against the C library, with the
// largest error of each reported beside its time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/MathHelpers.h"

namespace {

constexpr double Pi = std::numbers::pi;
// The generators divide by this count, which a float holds exactly. Index 0 gives a sweep's start
// and the last index stops one step short of its end.
constexpr size_t InputCount = 4096;

// Inputs spread over several turns, so every quadrant and the reduction are exercised.
std::vector<float> Angles() {
  std::vector<float> angles(InputCount);
  // Steps are about 0.53 degrees. The 0.37 shifts the sweep off exact multiples, so index 2048
  // gives 0.37 rather than 0.
  for (size_t i = 0; i < InputCount; ++i) angles[i] = -1080.0f + 2160.0f * static_cast<float>(i) / InputCount + 0.37f;
  return angles;
}

// Spaced evenly by exponent from 0.001 to just under 1,000,000, so each decade gets equal weight;
// index 2048 gives 10^1.5, about 31.6. Every value is above zero, which the reciprocal root needs.
std::vector<float> Magnitudes() {
  std::vector<float> values(InputCount);
  for (size_t i = 0; i < InputCount; ++i)
    values[i] = std::pow(10.0f, -3.0f + 9.0f * static_cast<float>(i) / InputCount);
  return values;
}

struct Direction {
  float x, y;
};

// One full turn with radii cycling from 1 to 97, so no vector has zero length and the length
// varies independently of the angle. The 0.001 radian offset keeps the first vector off the x
// axis.
std::vector<Direction> Directions() {
  std::vector<Direction> directions(InputCount);
  for (size_t i = 0; i < InputCount; ++i) {
    const double radians = 2.0 * Pi * static_cast<double>(i) / InputCount + 0.001;
    const double radius = 1.0 + static_cast<double>(i % 97);
    directions[i] = {static_cast<float>(radius * std::cos(radians)), static_cast<float>(radius * std::sin(radians))};
  }
  return directions;
}

// Compares angles around the circle, so results in 0 to 360 and in -180 to 180 can be matched. For
// 359.9 against 0.1, the difference 359.8 folds to -0.2 and the error is 0.2.
double AngleError(double got, double want) {
  double difference = std::fmod(got - want, 360.0);
  if (difference > 180.0) difference -= 360.0;
  if (difference < -180.0) difference += 360.0;
  return std::abs(difference);
}

// Runs f once over every input per iteration; items per second is calls per second.
template <typename Input, typename F>
void RunOver(benchmark::State& state, const std::vector<Input>& inputs, F f) {
  for (auto _ : state) {
    float sum = 0.0f;
    for (const Input& input : inputs) sum += f(input);
    // Using the sum keeps the compiler from dropping the calls; its one addition per input is part
    // of the measured time.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}

void BM_SinDeg(benchmark::State& state) {
  InitTrigTables();
  std::vector<int32_t> degrees(InputCount);
  double maxError = 0.0;
  for (size_t i = 0; i < InputCount; ++i) {
    degrees[i] = static_cast<int32_t>(i) - 2048;
    // The error scan runs before the timed loop, so it adds nothing to the reported time.
    maxError = std::max(maxError, std::abs(SinDeg(degrees[i]) - std::sin(degrees[i] * Pi / 180.0)));
  }
  RunOver(state, degrees, [](int32_t d) { return SinDeg(d); });
  state.counters["max_error"] = maxError;
}

void BM_SinDegF(benchmark::State& state) {
  InitTrigTables();
  const std::vector<float> angles = Angles();
  double maxError = 0.0;
  for (float a : angles) maxError = std::max(maxError, std::abs(SinDegF(a) - std::sin(a * Pi / 180.0)));
  RunOver(state, angles, [](float a) { return SinDegF(a); });
  state.counters["max_error"] = maxError;
}

void BM_LibmSinOfDegrees(benchmark::State& state) {
  const std::vector<float> angles = Angles();
  RunOver(state, angles, [](float a) { return std::sin(a * 0.017453292f); });
  // The library's result is the reference here, so zero is set by definition, not measured.
  state.counters["max_error"] = 0.0;
}

void BM_FastAngleDeg(benchmark::State& state) {
  const std::vector<Direction> directions = Directions();
  double maxError = 0.0;
  for (const Direction& d : directions) {
    maxError = std::max(maxError, AngleError(FastAngleDeg(d.x, d.y), std::atan2(d.y, d.x) * 180.0 / Pi));
  }
  RunOver(state, directions, [](const Direction& d) { return FastAngleDeg(d.x, d.y); });
  state.counters["max_error"] = maxError;
}

void BM_LibmAtan2Degrees(benchmark::State& state) {
  const std::vector<Direction> directions = Directions();
  RunOver(state, directions, [](const Direction& d) {
    const float degrees = std::atan2(d.y, d.x) * 57.29578f;
    // atan2 returns -180 to 180 degrees after scaling; negatives move up a turn, so -90 becomes
    // 270. This fold is timed too.
    return degrees < 0.0f ? degrees + 360.0f : degrees;
  });
  state.counters["max_error"] = 0.0;
}

void BM_FastInvSqrt(benchmark::State& state) {
  const std::vector<float> values = Magnitudes();
  double maxError = 0.0;
  for (float v : values) {
    const double exact = 1.0 / std::sqrt(static_cast<double>(v));
    // Relative error, because exact results run from about 31.6 down to 0.001 and an absolute
    // figure would mostly reflect the smallest inputs.
    maxError = std::max(maxError, std::abs(FastInvSqrt(v) - exact) / exact);
  }
  RunOver(state, values, [](float v) { return FastInvSqrt(v); });
  state.counters["max_rel_error"] = maxError;
}

void BM_LibmInvSqrt(benchmark::State& state) {
  const std::vector<float> values = Magnitudes();
  RunOver(state, values, [](float v) { return 1.0f / std::sqrt(v); });
  state.counters["max_rel_error"] = 0.0;
}

}  // namespace

// The library may call a function several times with growing iteration counts to reach the minimum
// time, so its setup must be repeatable.
BENCHMARK(BM_SinDeg)->MinTime(0.1);
BENCHMARK(BM_SinDegF)->MinTime(0.1);
BENCHMARK(BM_LibmSinOfDegrees)->MinTime(0.1);
BENCHMARK(BM_FastAngleDeg)->MinTime(0.1);
BENCHMARK(BM_LibmAtan2Degrees)->MinTime(0.1);
BENCHMARK(BM_FastInvSqrt)->MinTime(0.1);
BENCHMARK(BM_LibmInvSqrt)->MinTime(0.1);
