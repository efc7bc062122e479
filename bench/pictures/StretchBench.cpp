// Stretching, rotation and resampling at sprite, panel and screen size, next to SDL2's scaler and pixman's transforms.
#include "bench/pictures/PictureBench.h"

#include "engine/graphics/Bitmap.h"

#include <SDL.h>

#include <cmath>
#include <vector>

#ifdef TIDEFRONT_HAVE_PIXMAN
#include <pixman.h>
#endif

using picturebench::Key;
using picturebench::MakeBackground;
using picturebench::MakeSprite;
using picturebench::Sizes;
using picturebench::SizeSlot;
using picturebench::TimeDraws;

namespace {

// The rotation every rotated benchmark draws.
constexpr double RotationDegrees = 37.0;

// What a benchmark draws: the stretched and resampled ones fill their whole destination, the rotated ones
// cover the source's area (scale 1) inside a destination that holds the turned picture.
enum class Target { Double, Half, Rotated, ThreeQuarters };

// Products come before divisions so that integer arithmetic keeps the fraction: 48 * 3 / 4 is 36,
// while 3 / 4 alone would be 0.
int TargetWidth(Target target, int w, int h) {
  switch (target) {
    case Target::Double:
      return 2 * w;
    case Target::Half:
      return w / 2;
    case Target::ThreeQuarters:
      return w * 3 / 4;
    case Target::Rotated:
      break;
  }
  const double radians = RotationDegrees * M_PI / 180.0;
  // The width of the box around the turned picture, rounded up, plus two spare pixels. For 48 x 48
  // that is 48 * 0.799 + 48 * 0.602 = 67.2, so 68 + 2 = 70.
  return int(std::ceil(w * std::cos(radians) + h * std::sin(radians))) + 2;
}

int TargetHeight(Target target, int w, int h) {
  if (target == Target::Rotated) {
    const double radians = RotationDegrees * M_PI / 180.0;
    return int(std::ceil(w * std::sin(radians) + h * std::cos(radians))) + 2;
  }
  // Swapping the arguments makes the width rule scale the height: Half at 400 x 300 returns 300 /
  // 2 = 150.
  return TargetWidth(target, h, w);
}

// The sprite of each size and one destination per target, made once.
struct Scene {
  Bitmap sprite;
  // Indexed by the value of Target, so the array length and the loop in SceneFor must match the
  // number of enumerators.
  Bitmap destinations[4];
  int w = 0;
  int h = 0;
};

// Builds the sprite and all four destinations the first time a size is asked for, even if the
// caller draws to just one. This happens before the timed loop. Later benchmarks of that size
// reuse them, with the destinations as the last draw left them.
Scene& SceneFor(const benchmark::State& state) {
  static Scene scenes[3];
  const int w = int(state.range(0));
  const int h = int(state.range(1));
  Scene& scene = scenes[SizeSlot(state)];
  // A new scene has width 0, which no benchmark size uses. The width identifies the size because
  // the three sizes differ in it.
  if (scene.w != w) {
    scene.w = w;
    scene.h = h;
    MakeSprite(scene.sprite, w, h);
    for (int target = 0; target < 4; ++target)
      MakeBackground(scene.destinations[target], TargetWidth(Target(target), w, h), TargetHeight(Target(target), w, h));
  }
  return scene;
}

// Mpx/s counts the pixels a draw produces: the whole destination for stretches and resamples, the source's
// area for rotations (which keep the area at scale 1).
void CountDrawn(benchmark::State& state, Target target, int w, int h) {
  // At 48 x 48, Double counts 96 * 96 = 9216 pixels, while Rotated counts 48 * 48 = 2304 and not
  // the 70 * 70 of its destination. Widening to 64 bits comes before the multiplication.
  const int64_t pixels =
      target == Target::Rotated ? int64_t(w) * h : int64_t(TargetWidth(target, w, h)) * TargetHeight(target, w, h);
  state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
  state.counters["Mpx/s"] = benchmark::Counter(double(pixels) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// Picks the destination that belongs to the target and passes it with the sprite to draw. The same
// target goes to CountDrawn, so the counted pixels match the bitmap drawn to.
template <typename Draw>
void Run(benchmark::State& state, Target target, Draw draw) {
  Scene& scene = SceneFor(state);
  Bitmap& destination = scene.destinations[int(target)];
  TimeDraws(state, destination, [&] { draw(scene.sprite, destination); });
  CountDrawn(state, target, scene.w, scene.h);
}

void Stretch(benchmark::State& state, Target target) {
  Run(state, target, [](const Bitmap& source, Bitmap& destination) {
    // The size comes from the destination, so one body serves both Double and Half.
    destination.StretchCopy(source, 0, 0, destination.width, destination.height, 255);
  });
}

void StretchKeyed(benchmark::State& state, Target target) {
  Run(state, target, [](const Bitmap& source, Bitmap& destination) {
    destination.StretchBlit(source, 0, 0, destination.width, destination.height, Key, 255, 1, StretchMode::Copy);
  });
}

// The sine and cosine are computed once, outside the timed draws. Both variants turn the sprite
// about its own centre at scale 1 and differ only in the method called.
void Rotate(benchmark::State& state, bool bilinear) {
  const float radians = float(RotationDegrees * M_PI / 180.0);
  const float cosine = std::cos(radians);
  const float sine = std::sin(radians);
  Run(state, Target::Rotated, [=](const Bitmap& source, Bitmap& destination) {
    // The source's centre lands on this whole pixel of the destination, for instance (35, 35) in
    // the 70 x 70 target. Pixman below uses the same integer halves, so both place the picture
    // alike.
    const int x = destination.width / 2;
    const int y = destination.height / 2;
    const float pivotX = source.width * 0.5f;
    const float pivotY = source.height * 0.5f;
    if (bilinear)
      destination.BlitRotatedScaled(source, x, y, pivotX, pivotY, cosine, sine, 1.0f, 0, Key);
    else
      destination.BlitRotated(source, x, y, pivotX, pivotY, cosine, sine, 1.0f, 255, Key, 0);
  });
}

void Resample(benchmark::State& state, int flags) {
  Run(state, Target::ThreeQuarters, [flags](const Bitmap& source, Bitmap& destination) {
    // Called on the source, unlike the other draws. The size passed is the one the destination
    // already has.
    source.ResampleInto(destination, destination.width, destination.height, flags, Key);
  });
}

// SDL surfaces over the scene's own pixels, same format on both sides so SDL takes its direct stretchers.
void Sdl(benchmark::State& state, Target target, bool linear) {
  Scene& scene = SceneFor(state);
  Bitmap& out = scene.destinations[int(target)];
  // Both surfaces borrow bitmap memory with rows of width * 4 bytes, and freeing them leaves that
  // memory to the scene.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(scene.sprite.pixels, scene.w, scene.h, 32, scene.w * 4,
                                                           SDL_PIXELFORMAT_RGB888);
  SDL_Surface* destination =
      SDL_CreateRGBSurfaceWithFormatFrom(out.pixels, out.width, out.height, 32, out.width * 4, SDL_PIXELFORMAT_RGB888);
  if (!source || !destination) {
    state.SkipWithError("SDL surfaces could not be made");
    return;
  }
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  // Covers the destination exactly, so SDL scales to its full size and has nothing to clip.
  SDL_Rect whole = {0, 0, out.width, out.height};
  for (auto _ : state) {
    if (linear)
      SDL_SoftStretchLinear(source, nullptr, destination, &whole);
    else
      SDL_BlitScaled(source, nullptr, destination, &whole);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(source);
  SDL_FreeSurface(destination);
  CountDrawn(state, target, scene.w, scene.h);
}

#ifdef TIDEFRONT_HAVE_PIXMAN
// pixman draws through a destination-to-source transform. Stretches and resamples copy (SRC); rotations
// composite (OVER) a copy of the sprite whose key pixels are transparent, the equal of a keyed draw.
void Pixman(benchmark::State& state, Target target, pixman_filter_t filter) {
  Scene& scene = SceneFor(state);
  Bitmap& out = scene.destinations[int(target)];
  const size_t count = size_t(scene.w) * scene.h;
  std::vector<uint32_t> masked(scene.sprite.pixels, scene.sprite.pixels + count);
  // Key pixels become fully transparent and all others fully opaque, which drops the soft rim:
  // 0x80123456 becomes 0xFF123456. With alpha only 0 or 255, the colours already count as
  // premultiplied. The comparison takes in all 32 bits and works because MakeSprite stores key
  // pixels with a zero top byte.
  for (uint32_t& pixel : masked) pixel = pixel == Key ? 0 : (pixel | 0xFF000000u);
  const bool rotated = target == Target::Rotated;
  pixman_image_t* source =
      rotated ? pixman_image_create_bits(PIXMAN_a8r8g8b8, scene.w, scene.h, masked.data(), scene.w * 4)
              : pixman_image_create_bits(PIXMAN_x8r8g8b8, scene.w, scene.h, scene.sprite.pixels, scene.w * 4);
  pixman_image_t* destination =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, out.width, out.height, out.pixels, out.width * 4);

  // Maps destination points back to source points, so it is the inverse of the drawn rotation or
  // scale.
  pixman_f_transform inverse;
  if (rotated) {
    const double radians = RotationDegrees * M_PI / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double dcx = out.width / 2;
    const double dcy = out.height / 2;
    const double scx = scene.w * 0.5;
    const double scy = scene.h * 0.5;
    // The last column moves the destination's centre onto the source's centre. At 48 x 48, (35,
    // 35) maps to (24, 24), and one pixel further right maps to about (24.8, 23.4).
    const double matrix[3][3] = {{c, s, scx - c * dcx - s * dcy}, {-s, c, scy + s * dcx - c * dcy}, {0, 0, 1}};
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column) inverse.m[row][column] = matrix[row][column];
  } else {
    // Source size over destination size: Double gives 0.5, Half gives 2 and ThreeQuarters about
    // 1.33.
    pixman_f_transform_init_scale(&inverse, double(scene.w) / out.width, double(scene.h) / out.height);
  }
  pixman_transform transform;
  // pixman samples with 16.16 fixed-point numbers, so the matrix is worked out in doubles and
  // converted once.
  pixman_transform_from_pixman_f_transform(&transform, &inverse);
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, filter, nullptr, 0);
  const pixman_op_t op = rotated ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
  for (auto _ : state) {
    // Covers the whole destination. In a rotation, points that fall outside the sprite read as
    // transparent, so OVER leaves the corners as they were.
    pixman_image_composite32(op, source, nullptr, destination, 0, 0, 0, 0, 0, 0, out.width, out.height);
    benchmark::ClobberMemory();
  }
  // This releases the images only; masked and the scene's bitmaps keep their own pixels.
  pixman_image_unref(source);
  pixman_image_unref(destination);
  CountDrawn(state, target, scene.w, scene.h);
}
#endif

}  // namespace

BENCHMARK_CAPTURE(Stretch, Double, Target::Double)->Apply(Sizes);
BENCHMARK_CAPTURE(Stretch, Half, Target::Half)->Apply(Sizes);
BENCHMARK_CAPTURE(StretchKeyed, Double, Target::Double)->Apply(Sizes);
BENCHMARK_CAPTURE(StretchKeyed, Half, Target::Half)->Apply(Sizes);
BENCHMARK_CAPTURE(Rotate, Nearest37, false)->Apply(Sizes);
BENCHMARK_CAPTURE(Rotate, Bilinear37, true)->Apply(Sizes);
// The two Resample runs share source and target size and differ only in the flags, so they compare
// the filters alone.
BENCHMARK_CAPTURE(Resample, Bilinear12BitThreeQuarters, 0)->Apply(Sizes);
BENCHMARK_CAPTURE(Resample, BilinearFloatThreeQuarters, int(ResampleFloatBilinear))->Apply(Sizes);
BENCHMARK_CAPTURE(Sdl, BlitScaledDouble, Target::Double, false)->Apply(Sizes);
BENCHMARK_CAPTURE(Sdl, BlitScaledHalf, Target::Half, false)->Apply(Sizes);
BENCHMARK_CAPTURE(Sdl, StretchLinearThreeQuarters, Target::ThreeQuarters, true)->Apply(Sizes);
#ifdef TIDEFRONT_HAVE_PIXMAN
BENCHMARK_CAPTURE(Pixman, NearestDouble, Target::Double, PIXMAN_FILTER_NEAREST)->Apply(Sizes);
BENCHMARK_CAPTURE(Pixman, NearestHalf, Target::Half, PIXMAN_FILTER_NEAREST)->Apply(Sizes);
// The rotated runs use the angle and target of Rotate, once for each filter, to pair with
// Nearest37 and Bilinear37.
BENCHMARK_CAPTURE(Pixman, NearestRotate37, Target::Rotated, PIXMAN_FILTER_NEAREST)->Apply(Sizes);
BENCHMARK_CAPTURE(Pixman, BilinearRotate37, Target::Rotated, PIXMAN_FILTER_BILINEAR)->Apply(Sizes);
BENCHMARK_CAPTURE(Pixman, BilinearThreeQuarters, Target::ThreeQuarters, PIXMAN_FILTER_BILINEAR)->Apply(Sizes);
#endif
