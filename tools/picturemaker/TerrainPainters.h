// The picture maker's terrain kinds: blend-mask sets, splotches and soft masks, and seamless ground textures.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/picturemaker/Canvas.h"
#include "tools/picturemaker/Recipe.h"
#include "tools/picturemaker/Sprites.h"

namespace art {

// Coverage of blend mask `index` at pixel (x, y) of a w x h tile, 0-1. Edge masks (0-15) carry the neighbour's
// side bits (left 1, up 2, right 4, down 8) and fade in from those sides over 0.6 of the tile; corner masks
// (16-31) carry the diagonal bits (up-left 1, up-right 2, down-right 4, down-left 8) as quarter discs.
inline float MaskCoverage(int index, int x, int y, int w, int h) {
  const float u = (float(x) + 0.5f) / float(w);
  const float v = (float(y) + 0.5f) / float(h);
  const int bits = index & 15;
  float coverage = 0;
  if (index < 16) {
    const float distances[4] = {u, v, 1 - u, 1 - v};
    for (int side = 0; side < 4; ++side)
      if (bits & (1 << side)) coverage = std::max(coverage, SmoothStep(0, 1, 1 - distances[side] / 0.6f));
  } else {
    const float cornersX[4] = {0, 1, 1, 0};
    const float cornersY[4] = {0, 0, 1, 1};
    for (int corner = 0; corner < 4; ++corner)
      if (bits & (1 << corner)) {
        const float r = std::hypot(u - cornersX[corner], v - cornersY[corner]);
        coverage = std::max(coverage, SmoothStep(0, 1, 1 - r / 0.6f));
      }
  }
  return coverage;
}

// One set of 32 blend masks written as "<folder>\s00.bmp".."s15.bmp" and "c00.bmp".."c15.bmp". Smooth sets
// hold the coverage as grey (the green channel is read); stippled sets are 1-bit, black drawn on the white key,
// an ordered dither of the same coverage ("cap=checker" keeps at most every other pixel; "cap=half" holds a
// smooth set to half coverage).
inline bool PaintMaskSet(const PictureRecipe& recipe, const PictureWriter& write, std::string& error) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const bool stipple = recipe.Text("style", "smooth") == "stipple";
  const bool checker = recipe.Text("cap") == "checker";
  const float fullest = recipe.Text("cap") == "half" ? 0.5f : 1.0f;
  const uint32_t seed = uint32_t(recipe.Int("seed", 1));
  for (int index = 0; index < 32; ++index) {
    Bitmap picture;
    if (!picture.Create(recipe.width, recipe.height)) {
      error = "no memory for a mask";
      return false;
    }
    for (int y = 0; y < recipe.height; ++y)
      for (int x = 0; x < recipe.width; ++x) {
        float coverage = MaskCoverage(index, x, y, recipe.width, recipe.height);
        // A little noise roughens the border, but never where the mask is empty or full.
        if (coverage > 0 && coverage < 1)
          coverage = Clamp01(coverage + (Hash(x, y, seed + uint32_t(index)) - 0.5f) * (40.0f / 255.0f));
        if (stipple) {
          bool drawn = coverage * 16 > float(kBayer[y & 3][x & 3]) + 0.5f;
          if (checker && ((x + y) & 1)) drawn = false;
          picture.PutPixel(x, y, drawn ? 0x000000 : 0xFFFFFF);
        } else {
          const uint32_t level = uint32_t(std::lround(coverage * fullest * 255));
          picture.PutPixel(x, y, level * 0x010101u);
        }
      }
    char file[16];
    std::snprintf(file, sizeof file, "%c%02d.bmp", index < 16 ? 's' : 'c', index & 15);
    if (!write(recipe.name + "\\" + file, picture, error)) return false;
  }
  return true;
}

// A soft blob whose grey (green) is its coverage, fading to nothing well inside the picture: the splotches
// that break up the tile grid, and the track mask.
inline bool PaintSplotch(const PictureRecipe& recipe, Layer& layer) {
  const float w = float(layer.width), h = float(layer.height);
  const uint32_t seed = uint32_t(recipe.Int("seed", 1));
  const float lobes = float(3 + seed % 4);
  const float phase = Hash(1, 2, seed) * 6.28f;
  for (int y = 0; y < layer.height; ++y)
    for (int x = 0; x < layer.width; ++x) {
      const float dx = (float(x) + 0.5f - w / 2) / (w / 2);
      const float dy = (float(y) + 0.5f - h / 2) / (h / 2);
      const float angle = std::atan2(dy, dx);
      // The radius wobbles with the angle and some noise, so no two splotches are round alike; a splotch reaches
      // well past the tile it is centred on, so a layer's edge breaks out of the tile squares.
      const float radius = std::min(0.95f, 0.8f + 0.12f * std::sin(angle * lobes + phase) +
                                               0.2f * (Fbm(float(x) / w, float(y) / h, seed, 4, 3) - 0.5f));
      const float coverage = SmoothStep(radius, radius * 0.5f, std::hypot(dx, dy));
      layer.Over(x, y, Rgb{coverage, coverage, coverage}, 1);
    }
  return true;
}

// A seamless ground texture: two colours mixed by tiling noise, fine grain, and a style's own pattern.
//   colour, colour2: the light and dark ground; accent: speckles, stones or crests; cells: the noise scale;
//   style: plain, dunes (wind ripples), rock (cracked plates), forest (clumps), water (soft bands).
inline bool PaintTexture(const PictureRecipe& r, Layer& layer) {
  const Rgb light = Hex(r.Colour("colour", 0x70A050));
  const Rgb dark = Hex(r.Colour("colour2", 0x406830));
  const Rgb accent = Hex(r.Colour("accent", 0x808080));
  const int cells = std::max(1, r.Int("cells", 4));
  const std::string style = r.Text("style", "plain");
  const uint32_t seed = uint32_t(r.Int("seed", 1));
  const float w = float(layer.width), h = float(layer.height);
  for (int y = 0; y < layer.height; ++y)
    for (int x = 0; x < layer.width; ++x) {
      const float u = float(x) / w, v = float(y) / h;
      const float broad = Fbm(u, v, seed, cells, 4, true, true);
      const float grain = Fbm(u, v, seed + 7, cells * 8, 2, true, true);
      Rgb c = Mix(dark, light, SmoothStep(0.25f, 0.75f, broad));
      if (style == "dunes") {
        const float ripple = 0.5f + 0.5f * std::sin((v * 12 + broad * 2.0f) * 6.2831853f);
        c = Mix(c, accent, ripple * 0.25f);
      } else if (style == "rock") {
        const float plates = Fbm(u, v, seed + 13, cells * 2, 3, true, true);
        const float crack = std::fabs(plates - 0.5f);
        c = Mix(c, accent, SmoothStep(0.03f, 0.0f, crack) * 0.7f);
      } else if (style == "forest") {
        const float clumps = Fbm(u, v, seed + 19, cells * 4, 3, true, true);
        c = Mix(c, accent, SmoothStep(0.5f, 0.65f, clumps) * 0.8f);
      } else if (style == "water") {
        const float bands = Fbm(u, v, seed + 23, cells * 2, 2, true, true);
        c = Mix(c, accent, SmoothStep(0.55f, 0.8f, bands) * 0.35f);
      } else if (style == "speckle") {
        c = Mix(c, accent, SmoothStep(0.7f, 0.8f, grain));
      }
      c = Scale(c, 0.9f + 0.2f * grain);
      layer.Over(x, y, c, 1);
    }
  return true;
}

}  // namespace art
