// Text benchmarks: glyphs per second for strip and Unicode fonts, a wrapped 1 KB box, and heap allocations per line.
// Run from the build folder, where the build put the fonts ("fonts/*.bmp", "f16.dat").
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/BenchFonts.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/os/FileIO.h"
#include "engine/text/Font.h"

static std::atomic<long long> allocationCount{0};

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns the allocator; a sanitized build times the calls without counting allocations.
constexpr bool kCountingAllocations = false;
#else
// Every heap allocation of the program (operator new and the pictures' own malloc) goes through these,
// so a benchmark can count the ones a call makes.
constexpr bool kCountingAllocations = true;
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);

void* malloc(size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(pointer, size);
}
}
#endif

namespace {

const char* const kLine =
    "Refinery 3 of 4: ore 1250, power 87%, Caf\xC3\xA9 \xE2\x82\xAC"
    "42 - units ready";

// Loads a strip font from the build folder, or marks the benchmark skipped when it is missing.
bool LoadStripOrSkip(benchmark::State& state, Font& font, const char* path) {
  if (benchsupport::LoadStripFont(font, path)) return true;
  state.SkipWithError((std::string(path) + " missing: run from the build folder").c_str());
  return false;
}

int CountGlyphs(const char* text) {
  int count = 0;
  for (const char* at = text; *at; ++at) count += (uint8_t(*at) & 0xC0) != 0x80;
  return count;
}

// Draws the line over and over; reports glyphs per second and the heap allocations of one call after warm-up.
void DrawLines(benchmark::State& state, Font& font, const char* text) {
  Bitmap target;
  target.Create(640, 480);
  target.Fill(0x203040);
  font.DrawString(&target, 10, 10, 0, text);
  const long long before = allocationCount.load();
  font.DrawString(&target, 10, 10, 0, text);
  const long long perCall = allocationCount.load() - before;
  int y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(font.DrawString(&target, 10, y, 0, text));
    y = (y + 7) % 440;
  }
  state.SetItemsProcessed(state.iterations() * CountGlyphs(text));
  if (kCountingAllocations) state.counters["allocs_per_call"] = double(perCall);
}

void BM_DrawStringKeyed(benchmark::State& state) {
  Font font;
  if (!LoadStripOrSkip(state, font, "fonts/white14.bmp")) return;
  DrawLines(state, font, kLine);
}
BENCHMARK(BM_DrawStringKeyed)->MinTime(0.2);

void BM_DrawStringColorizedShadow(benchmark::State& state) {
  Font font;
  if (!LoadStripOrSkip(state, font, "fonts/sans16.bmp")) return;
  FontAppearance look;
  look.style = FontStyleColorized;
  look.colour = 0xFFE080;
  look.shadow = true;
  font.SetAppearance(look);
  DrawLines(state, font, kLine);
}
BENCHMARK(BM_DrawStringColorizedShadow)->MinTime(0.2);

void BM_DrawStringUnicodeShadow(benchmark::State& state) {
  Font font;
  if (!font.MapUnicodeFont("f16.dat")) {
    state.SkipWithError("f16.dat missing: run from the build folder");
    return;
  }
  FontAppearance look;
  look.style = FontStyleColorized;
  look.shadow = true;
  font.SetAppearance(look);
  DrawLines(state, font,
            "\xD0\x9D\xD0\xB5\xD1\x84\xD1\x82\xD0\xB5\xD0\xB7\xD0\xB0\xD0\xB2\xD0\xBE\xD0\xB4 3: "
            "\xCE\xB5\xCE\xBD\xCE\xAD\xCF\x81\xCE\xB3\xCE\xB5\xCE\xB9\xCE\xB1 87% Caf\xC3\xA9 \xE2\x82\xAC"
            "42");
}
BENCHMARK(BM_DrawStringUnicodeShadow)->MinTime(0.2);

void BM_DrawTextBox1K(benchmark::State& state) {
  Font font;
  if (!LoadStripOrSkip(state, font, "fonts/sans12.bmp")) return;
  FontAppearance look;
  look.style = FontStyleColorized;
  look.shadow = true;
  font.SetAppearance(look);
  std::string text;
  while (text.size() < 1000)
    text += "Harvesters gather ore from the fields and bring it to the refinery.\r\nPower plants keep ";
  text.resize(1024);
  Bitmap target;
  target.Create(640, 480);
  target.Fill(0);
  font.DrawTextBox(&target, 8, 8, 300, -1, 0, text.c_str(), nullptr, nullptr, -1);
  const long long before = allocationCount.load();
  font.DrawTextBox(&target, 8, 8, 300, -1, 0, text.c_str(), nullptr, nullptr, -1);
  const long long perCall = allocationCount.load() - before;
  for (auto _ : state)
    benchmark::DoNotOptimize(font.DrawTextBox(&target, 8, 8, 300, -1, 0, text.c_str(), nullptr, nullptr, -1));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
  if (kCountingAllocations) state.counters["allocs_per_call"] = double(perCall);
}
BENCHMARK(BM_DrawTextBox1K)->MinTime(0.2);

}  // namespace
