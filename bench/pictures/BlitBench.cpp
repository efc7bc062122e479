// Blits and blends at sprite, panel and screen size, next to memcpy of the same bytes, SDL2's software blitter and
// pixman.
#include "bench/pictures/PictureBench.h"

#include "engine/graphics/Bitmap.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#ifdef TIDEFRONT_HAVE_PIXMAN
#include <pixman.h>
#endif

using picturebench::CountPixels;
using picturebench::Key;
using picturebench::MakeBackground;
using picturebench::MakeSprite;
using picturebench::Sizes;
using picturebench::SizeSlot;
using picturebench::TimeDraws;

namespace {

// One source sprite, its run list and a destination of the same size, made once per size.
struct Scene {
  Bitmap sprite;
  Bitmap haze;  // every pixel translucent at its own random alpha: the worst case of an alpha draw
  Bitmap runList;
  Bitmap destination;
  // Neither field has an initialiser. SceneFor keeps its scenes in static storage, so both start
  // at zero, and a zero width marks a scene that is not built yet.
  int w, h;
};

// Builds the scene of the benchmark's size on first use and hands back the same one afterwards.
// Benchmarks of one size share it, so the destination keeps whatever earlier draws left in it.
// Callers fetch the scene before their timed loop, which keeps the building out of the figures.
Scene& SceneFor(const benchmark::State& state) {
  static Scene scenes[3];
  const int w = int(state.range(0)), h = int(state.range(1));
  Scene& scene = scenes[SizeSlot(state)];
  // Comparing the width is enough because the three sizes all differ in width. Two sizes with the
  // same width would need the height checked too.
  if (scene.w != w) {
    scene.w = w;
    scene.h = h;
    MakeSprite(scene.sprite, w, h);
    // The run list is built on a copy, so the sprite keeps its plain pixels for the other draws.
    scene.runList.Copy(scene.sprite);
    scene.runList.BuildRunList(Key, 0);
    MakeBackground(scene.destination, w, h);
    MakeBackground(scene.haze, w, h);
    // MakeBackground leaves the top byte zero, so the OR sets the alpha exactly. It stays within 1
    // to 254, never fully clear or opaque, and depends only on the index, so every run gets the
    // same picture. Pixel 0 gets 1; for pixel 1 the shift gives 20737779, which is 203 modulo 254,
    // so its alpha is 204.
    for (size_t i = 0; i < size_t(w) * h; ++i) scene.haze.pixels[i] |= uint32_t(1 + (i * 2654435761u >> 7) % 254) << 24;
  }
  return scene;
}

// Hands the whole scene to draw, so each benchmark picks its own source while timing and counting
// stay the same for all of them.
template <typename Draw>
void Run(benchmark::State& state, Draw draw) {
  Scene& scene = SceneFor(state);
  TimeDraws(state, scene.destination, [&] { draw(scene); });
  CountPixels(state, scene.w, scene.h);
}

// The baseline: one call moves the whole picture, 48 * 48 * 4 = 9216 bytes at the smallest size.
// This relies on both bitmaps having equal sizes and rows that follow each other without padding.
void Memcpy(benchmark::State& state) {
  Run(state,
      [](Scene& s) { std::memcpy(s.destination.pixels, s.sprite.pixels, size_t(s.w) * s.h * sizeof(uint32_t)); });
}

void Copy(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.BlitAt(s.sprite, 0, 0); });
}

void Keyed(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.BlitKeyedAt(s.sprite, 0, 0, Key); });
}

void Blend(benchmark::State& state, int opacity) {
  Run(state, [opacity](Scene& s) { s.destination.BlitOpacityAt(s.sprite, 0, 0, Opacity(opacity)); });
}

// The sprite mixes alpha 255 inside the disc, 0 on the key area and values between them on the
// rim, whereas AlphaHaze has no fully clear or opaque pixel.
void Alpha(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.BlitAlpha(s.sprite, 0, 0, s.w, s.h, 0, 0); });
}

void AlphaHaze(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.BlitAlpha(s.haze, 0, 0, s.w, s.h, 0, 0); });
}

void RunListDraw(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.DrawRunList(s.runList, 0, 0, s.w, s.h, 0, 0, 255, 0); });
}

void RunListDrawMirrored(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.DrawRunList(s.runList, 0, 0, s.w, s.h, 0, 0, 255, 1); });
}

// Differs from RunListDraw only in passing 128 instead of 255.
void RunListDraw128(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.DrawRunList(s.runList, 0, 0, s.w, s.h, 0, 0, 128, 0); });
}

// SDL surfaces over the scene's own pixels; the source format decides which SDL blitter runs.
enum class SdlMode { Copy, Keyed, AlphaMod, PixelAlpha, RunLength };

// The surfaces borrow the scene's pixels, so freeing them at the end leaves the bitmaps intact.
// alphaMod is read in AlphaMod mode only and must fit in a byte.
void Sdl(benchmark::State& state, SdlMode mode, int alphaMod) {
  Scene& scene = SceneFor(state);
  // RGB888 has no alpha channel, so SDL ignores the sprite's top byte; only PixelAlpha needs it
  // read as alpha.
  const Uint32 sourceFormat = mode == SdlMode::PixelAlpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
  SDL_Surface* source =
      SDL_CreateRGBSurfaceWithFormatFrom(scene.sprite.pixels, scene.w, scene.h, 32, scene.w * 4, sourceFormat);
  SDL_Surface* destination = SDL_CreateRGBSurfaceWithFormatFrom(scene.destination.pixels, scene.w, scene.h, 32,
                                                                scene.w * 4, SDL_PIXELFORMAT_RGB888);
  if (!source || !destination) {
    state.SkipWithError("SDL surfaces could not be made");
    return;
  }
  // SDL turns blending on by itself for formats with alpha, so every mode starts from a plain copy
  // and the blending modes switch it back on below.
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  if (mode == SdlMode::Keyed || mode == SdlMode::RunLength) SDL_SetColorKey(source, SDL_TRUE, Key);
  // This only requests run-length encoding; SDL encodes the surface at its next blit.
  if (mode == SdlMode::RunLength) SDL_SetSurfaceRLE(source, 1);
  if (mode == SdlMode::AlphaMod) {
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(source, Uint8(alphaMod));
  }
  if (mode == SdlMode::PixelAlpha) SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
  // The first blit builds SDL's run-length form; that is not part of drawing.
  SDL_BlitSurface(source, nullptr, destination, nullptr);
  for (auto _ : state) {
    SDL_BlitSurface(source, nullptr, destination, nullptr);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(source);
  SDL_FreeSurface(destination);
  CountPixels(state, scene.w, scene.h);
}

#ifdef TIDEFRONT_HAVE_PIXMAN
// pixman's SRC copies; OVER blends a premultiplied copy of the sprite with the same alpha.
void Pixman(benchmark::State& state, pixman_op_t op, bool haze) {
  Scene& scene = SceneFor(state);
  const size_t count = size_t(scene.w) * scene.h;
  const Bitmap& picture = haze ? scene.haze : scene.sprite;
  // pixman does not copy the pixels it is given, so this vector has to outlive the source image.
  std::vector<uint32_t> premultiplied(picture.pixels, picture.pixels + count);
  for (uint32_t& p : premultiplied) {
    const uint32_t alpha = p >> 24;
    uint32_t out = alpha << 24;
    // Scales the three colour channels by the alpha, rounding down: a channel of 200 at alpha 128
    // becomes 200 * 128 / 255 = 100. Key pixels have alpha 0 and become 0, which OVER leaves
    // invisible.
    for (int shift = 0; shift < 24; shift += 8) out |= (((p >> shift) & 0xFF) * alpha / 255) << shift;
    p = out;
  }
  const bool over = op == PIXMAN_OP_OVER;
  // SRC reads the sprite itself and ignores its top byte. OVER needs the alpha channel and the
  // premultiplied colours that pixman expects.
  pixman_image_t* source = pixman_image_create_bits(over ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, scene.w, scene.h,
                                                    over ? premultiplied.data() : scene.sprite.pixels, scene.w * 4);
  pixman_image_t* destination =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, scene.w, scene.h, scene.destination.pixels, scene.w * 4);
  for (auto _ : state) {
    pixman_image_composite32(op, source, nullptr, destination, 0, 0, 0, 0, 0, 0, scene.w, scene.h);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(source);
  pixman_image_unref(destination);
  CountPixels(state, scene.w, scene.h);
}
#endif

}  // namespace

BENCHMARK(Memcpy)->Apply(Sizes);
BENCHMARK(Copy)->Apply(Sizes);
BENCHMARK(Keyed)->Apply(Sizes);
// The same three opacities are registered for SDL's AlphaMod below, so the results can be set side
// by side.
BENCHMARK_CAPTURE(Blend, Opacity77, 77)->Apply(Sizes);
BENCHMARK_CAPTURE(Blend, Opacity96, 96)->Apply(Sizes);
BENCHMARK_CAPTURE(Blend, Opacity128, 128)->Apply(Sizes);
BENCHMARK(Alpha)->Apply(Sizes);
BENCHMARK(AlphaHaze)->Apply(Sizes);
BENCHMARK(RunListDraw)->Apply(Sizes);
BENCHMARK(RunListDrawMirrored)->Apply(Sizes);
BENCHMARK(RunListDraw128)->Apply(Sizes);
BENCHMARK_CAPTURE(Sdl, Copy, SdlMode::Copy, 255)->Apply(Sizes);
BENCHMARK_CAPTURE(Sdl, Keyed, SdlMode::Keyed, 255)->Apply(Sizes);
BENCHMARK_CAPTURE(Sdl, AlphaMod77, SdlMode::AlphaMod, 77)->Apply(Sizes);
BENCHMARK_CAPTURE(Sdl, AlphaMod96, SdlMode::AlphaMod, 96)->Apply(Sizes);
BENCHMARK_CAPTURE(Sdl, AlphaMod128, SdlMode::AlphaMod, 128)->Apply(Sizes);
BENCHMARK_CAPTURE(Sdl, PixelAlpha, SdlMode::PixelAlpha, 255)->Apply(Sizes);
BENCHMARK_CAPTURE(Sdl, RunLengthKeyed, SdlMode::RunLength, 255)->Apply(Sizes);
#ifdef TIDEFRONT_HAVE_PIXMAN
BENCHMARK_CAPTURE(Pixman, Src, PIXMAN_OP_SRC, false)->Apply(Sizes);
BENCHMARK_CAPTURE(Pixman, Over, PIXMAN_OP_OVER, false)->Apply(Sizes);
BENCHMARK_CAPTURE(Pixman, OverHaze, PIXMAN_OP_OVER, true)->Apply(Sizes);
#endif
