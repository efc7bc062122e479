// Tiled blits, circles, discs and polygon fills at sprite, panel and screen size; tiling next to pixman's repeat.
#include "bench/pictures/PictureBench.h"

#include "engine/core/MathHelpers.h"
#include "engine/graphics/Bitmap.h"

#ifdef TIDEFRONT_HAVE_PIXMAN
#include <pixman.h>
#endif

using picturebench::CountPixels;
using picturebench::MakeBackground;
using picturebench::Sizes;
using picturebench::SizeSlot;
using picturebench::TimeDraws;

namespace {

// A 64 x 64 texture (a terrain tile) and a destination, made once per size.
struct Scene {
  Bitmap texture;
  Bitmap destination;
  int w = 0, h = 0;
};

Scene& SceneFor(const benchmark::State& state) {
  static Scene scenes[3];
  const int w = int(state.range(0)), h = int(state.range(1));
  Scene& scene = scenes[SizeSlot(state)];
  if (scene.w != w) {
    scene.w = w;
    scene.h = h;
    MakeBackground(scene.texture, 64, 64);
    MakeBackground(scene.destination, w, h);
    InitTrigTables();
  }
  return scene;
}

template <typename Draw>
void Run(benchmark::State& state, Draw draw) {
  Scene& scene = SceneFor(state);
  TimeDraws(state, scene.destination, [&] { draw(scene); });
  CountPixels(state, scene.w, scene.h);
}

// The texture tiled over the whole destination from an odd offset, so every row has a partial first piece.
void BM_BlitTiled(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.BlitTiled(s.texture, 13, 7, s.w, s.h, 0, 0); });
}

void BM_BlitWrapped(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.BlitWrapped(s.texture, 13, 7, s.w, s.h, 0, 0); });
}

void BM_BlitOverHalved(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.BlitOverHalved(s.texture, 13, 7, s.w, s.h, 0, 0); });
}

void BM_BlitTiledCheckered(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.BlitTiledCheckered(s.texture, 13, 7, s.w, s.h, 0, 0, 0, 0); });
}

// A disc filling the destination's shorter side, solid and translucent; counted over the whole square.
void BM_FillCircle(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.FillCircle(s.w / 2, s.h / 2, (s.w < s.h ? s.w : s.h) / 2, 0x336699, 255); });
}

void BM_FillCircleTranslucent(benchmark::State& state) {
  Run(state, [](Scene& s) { s.destination.FillCircle(s.w / 2, s.h / 2, (s.w < s.h ? s.w : s.h) / 2, 0x336699, 100); });
}

void BM_DrawCircle(benchmark::State& state) {
  Run(state,
      [](Scene& s) { s.destination.DrawCircle(s.w / 2, s.h / 2, (s.w < s.h ? s.w : s.h) / 2 - 1, 0x336699, 255); });
}

// A concave five-point shape over most of the destination.
void BM_FillPolygon(benchmark::State& state) {
  Run(state, [](Scene& s) {
    const int points[] = {0, 0, s.w / 2, s.h / 2, s.w - 1, 0, s.w - 1, s.h - 1, 0, s.h - 1};
    s.destination.FillPolygon(points, 5, 0x336699, 255);
  });
}

#ifdef TIDEFRONT_HAVE_PIXMAN
// pixman's normal repeat of the same texture, as a peer of BlitTiled.
void BM_PixmanRepeat(benchmark::State& state) {
  Scene& scene = SceneFor(state);
  pixman_image_t* source = pixman_image_create_bits(PIXMAN_x8r8g8b8, 64, 64, scene.texture.pixels, 64 * 4);
  pixman_image_t* destination =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, scene.w, scene.h, scene.destination.pixels, scene.w * 4);
  pixman_image_set_repeat(source, PIXMAN_REPEAT_NORMAL);
  TimeDraws(state, scene.destination, [&] {
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, 13, 7, 0, 0, 0, 0, scene.w, scene.h);
  });
  pixman_image_unref(source);
  pixman_image_unref(destination);
  CountPixels(state, scene.w, scene.h);
}
BENCHMARK(BM_PixmanRepeat)->Apply(Sizes);
#endif

}  // namespace

BENCHMARK(BM_BlitTiled)->Apply(Sizes);
BENCHMARK(BM_BlitWrapped)->Apply(Sizes);
BENCHMARK(BM_BlitOverHalved)->Apply(Sizes);
BENCHMARK(BM_BlitTiledCheckered)->Apply(Sizes);
BENCHMARK(BM_FillCircle)->Apply(Sizes);
BENCHMARK(BM_FillCircleTranslucent)->Apply(Sizes);
BENCHMARK(BM_DrawCircle)->Apply(Sizes);
BENCHMARK(BM_FillPolygon)->Apply(Sizes);
