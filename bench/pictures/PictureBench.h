// Test pictures and counters shared by the picture benchmarks: sprite-like sources and a busy destination.
#pragma once

#include "engine/graphics/Bitmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

namespace picturebench {

constexpr uint32_t Key = 0xFF00FF;

// The three sizes every picture benchmark runs at: a unit sprite, a panel, a full-screen picture.
inline void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({48, 48})->Args({400, 300})->Args({1920, 1080})->MinTime(0.05)->Unit(benchmark::kMicrosecond);
}

// A sprite: a disc of opaque colour on the key colour, with a soft rim in the top byte for alpha draws.
// About a fifth of the square is key, like a unit picture.
inline void MakeSprite(Bitmap& sprite, int w, int h) {
  sprite.Create(w, h);
  std::mt19937 random(1);
  const float cx = (w - 1) * 0.5f, cy = (h - 1) * 0.5f;
  const float radius = 0.56f * (w < h ? w : h);
  const float rim = radius * 0.1f + 1.0f;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float dx = (x - cx) * (float(h) / float(w)), dy = y - cy;
      const float distance = __builtin_sqrtf(dx * dx + dy * dy);
      uint32_t colour = random() & 0xFFFFFF;
      if (colour == Key) colour ^= 1;
      uint32_t alpha = 255;
      if (distance > radius) {
        colour = Key;
        alpha = 0;
      } else if (distance > radius - rim) {
        alpha = uint32_t(255.0f * (radius - distance) / rim);
      }
      sprite.pixels[size_t(y) * w + x] = colour == Key ? Key : (alpha << 24 | colour);
    }
  }
}

// A destination of noise, so no draw can profit from uniform pixels.
inline void MakeBackground(Bitmap& background, int w, int h) {
  background.Create(w, h);
  std::mt19937 random(2);
  for (size_t i = 0; i < size_t(w) * h; ++i) background.pixels[i] = random() & 0xFFFFFF;
}

// Scenes are built once for each size of Sizes() and kept: the slot of the benchmark's size.
inline int SizeSlot(const benchmark::State& state) {
  const int w = int(state.range(0));
  return w == 48 ? 0 : w == 400 ? 1 : 2;
}

// Times draw() over and over; the destination is kept alive so no draw is optimised away.
template <typename Draw>
void TimeDraws(benchmark::State& state, const Bitmap& destination, Draw draw) {
  for (auto _ : state) {
    draw();
    benchmark::DoNotOptimize(destination.pixels);
    benchmark::ClobberMemory();
  }
}

// Pixels and bytes per iteration: each pixel read from the source and written to the destination.
inline void CountPixels(benchmark::State& state, int w, int h) {
  const int64_t pixels = int64_t(w) * h;
  state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
  state.SetBytesProcessed(int64_t(state.iterations()) * pixels * 8);
  state.counters["Mpx/s"] = benchmark::Counter(double(pixels) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace picturebench
