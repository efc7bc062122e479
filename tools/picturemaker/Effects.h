// The effect painter: the frames of the world's effects (flashes, fireballs, sparks, smoke, puffs, arcs, scorch
// marks, tracks and water), each a numbered series drawn by one style as its phase runs from the first frame to
// the last. Black is transparent; glows lie on black for additive drawing.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "tools/picturemaker/Canvas.h"
#include "tools/picturemaker/Recipe.h"
#include "tools/picturemaker/Sprites.h"

namespace art {

// What one effect frame is drawn with: the layer, the phase 0-1 through the series, the recipe's colours.
struct EffectFrame {
  Layer& layer;
  const PictureRecipe& recipe;
  float phase;
  uint32_t seed;
  float W() const { return float(layer.width); }
  float H() const { return float(layer.height); }
  Rgb Colour(const char* name, uint32_t fallback) const { return Hex(recipe.Colour(name, fallback)); }
};

// Sets a pixel to a colour at a strength (premultiplied over black), keeping the stronger of the two.
inline void Glow(Layer& layer, int x, int y, Rgb c, float strength) {
  if (!layer.Inside(x, y) || strength <= 0) return;
  strength = Clamp01(strength);
  float* p = layer.At(x, y);
  if (strength <= p[3]) return;
  p[0] = c.r * strength;
  p[1] = c.g * strength;
  p[2] = c.b * strength;
  p[3] = strength;
}

// A round glow: strength falls from the centre to the radius; hot colour inside, cool colour at the rim.
inline void RadialGlow(EffectFrame& f, float cx, float cy, float radius, Rgb hot, Rgb cool, float brightness,
                       float noise) {
  if (radius <= 0) return;
  for (int y = 0; y < f.layer.height; ++y)
    for (int x = 0; x < f.layer.width; ++x) {
      const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / radius;
      if (d >= 1) continue;
      const float grain = noise > 0 ? 1 - noise + noise * ValueNoise(float(x) * 0.4f, float(y) * 0.4f, f.seed) : 1;
      const float strength = (1 - d * d) * brightness * grain;
      Glow(f.layer, x, y, Mix(hot, cool, d), strength);
    }
}

inline bool EffectDot(EffectFrame& f) {
  Glow(f.layer, 0, 0, f.Colour("colour", 0x202020), 1);
  return true;
}

// A flash or a projectile's glow: brightest at the first frame, shrinking and dimming.
inline bool EffectFlash(EffectFrame& f) {
  const float fade = 1 - 0.6f * f.phase;
  RadialGlow(f, f.W() / 2, f.H() / 2, f.W() / 2 * (1 - 0.3f * f.phase), f.Colour("colour", 0xFFF0B0),
             f.Colour("colour2", 0xC06010), fade, 0);
  return true;
}

// A fireball: grows to the full size, then burns out from the middle into a dark smoky rim.
inline bool EffectBoom(EffectFrame& f) {
  const float grow = 0.35f + 0.65f * std::sqrt(f.phase);
  const float heat = 1 - f.phase;
  const Rgb hot = Mix(Hex(0x603020), Hex(0xFFF0A0), heat);
  const Rgb cool = Mix(Hex(0x201810), Hex(0xE05010), heat);
  RadialGlow(f, f.W() / 2, f.H() / 2, f.W() / 2 * grow, hot, cool, 0.4f + 0.6f * heat, 0.45f);
  return true;
}

// A star of rays, for hits and sparks: the rays shorten as the phase runs.
inline bool EffectStar(EffectFrame& f) {
  const float cx = f.W() / 2, cy = f.H() / 2;
  const int rays = f.recipe.Int("rays", 6);
  const float length = f.W() / 2 * (1 - 0.5f * f.phase);
  const Rgb colour = f.Colour("colour", 0xFFE080);
  for (int y = 0; y < f.layer.height; ++y)
    for (int x = 0; x < f.layer.width; ++x) {
      const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
      const float d = std::hypot(dx, dy);
      if (d >= length) continue;
      const float angle = std::atan2(dy, dx) * float(rays) / 2 + f.phase * 2;
      const float ray = std::pow(std::fabs(std::cos(angle)), 8.0f);
      const float core = std::max(0.0f, 1 - d / (length * 0.4f));
      Glow(f.layer, x, y, colour, (std::max(ray, core) * (1 - d / length)) * (1 - 0.7f * f.phase) * 1.4f);
    }
  return true;
}

// A puff of smoke, dust or vapour: grows and thins; keyed puffs keep every drawn pixel above black.
inline bool EffectPuff(EffectFrame& f) {
  const float grow = 0.45f + 0.55f * f.phase;
  const Rgb colour = f.Colour("colour", 0x808080);
  const float cx = f.W() / 2, cy = f.H() / 2, radius = f.W() / 2 * grow;
  for (int y = 0; y < f.layer.height; ++y)
    for (int x = 0; x < f.layer.width; ++x) {
      const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / radius;
      const float grain = ValueNoise(float(x) * 0.35f + f.phase * 3, float(y) * 0.35f, f.seed);
      const float strength = (1 - d) * 1.6f * (0.6f + 0.4f * grain) * (1 - 0.5f * f.phase);
      if (strength <= 0) continue;
      if (f.recipe.key) {
        // Normal drawing over the ground: the puff is solid where it is drawn at all.
        f.layer.Over(x, y, Scale(colour, 0.75f + 0.25f * grain), strength > 0.2f ? 1.0f : 0.0f);
      } else {
        Glow(f.layer, x, y, colour, strength);
      }
    }
  return true;
}

// A ring that widens and fades: splashes.
inline bool EffectRing(EffectFrame& f) {
  const float cx = f.W() / 2, cy = f.H() / 2;
  const float radius = f.W() / 2 * (0.2f + 0.75f * f.phase);
  const Rgb colour = f.Colour("colour", 0xC0E0FF);
  for (int y = 0; y < f.layer.height; ++y)
    for (int x = 0; x < f.layer.width; ++x) {
      const float d = std::fabs(std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) - radius);
      Glow(f.layer, x, y, colour, (1 - d / 2.5f) * (1 - 0.8f * f.phase));
    }
  return true;
}

// Jagged arcs from the centre outward, different in every frame.
inline bool EffectArc(EffectFrame& f) {
  const float cx = f.W() / 2, cy = f.H() / 2;
  const Rgb colour = f.Colour("colour", 0xA0C8FF);
  const int arcs = f.recipe.Int("arcs", 3);
  const uint32_t frameSeed = f.seed + uint32_t(f.phase * 1000);
  for (int a = 0; a < arcs; ++a) {
    float x = cx, y = cy;
    const float heading = Hash(a, 0, frameSeed) * 6.2831853f;
    for (int step = 0; step < 6; ++step) {
      const float turn = heading + (Hash(a, step + 1, frameSeed) - 0.5f) * 1.6f;
      const float nx = x + std::cos(turn) * f.W() / 12, ny = y + std::sin(turn) * f.H() / 12;
      const Segment segment{x, y, nx, ny, 0.6f};
      for (int py = 0; py < f.layer.height; ++py)
        for (int px = 0; px < f.layer.width; ++px)
          Glow(f.layer, px, py, colour, Coverage(segment(float(px) + 0.5f, float(py) + 0.5f)));
      x = nx;
      y = ny;
    }
  }
  RadialGlow(f, cx, cy, f.W() / 5, Hex(0xFFFFFF), colour, 1 - f.phase * 0.5f, 0);
  return true;
}

// A scorch mark: a grey blot on black, darkest (brightest grey) in the middle, ragged at the edge.
inline bool EffectScorch(EffectFrame& f) {
  const float cx = f.W() / 2, cy = f.H() / 2, radius = f.W() / 2;
  for (int y = 0; y < f.layer.height; ++y)
    for (int x = 0; x < f.layer.width; ++x) {
      const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / radius;
      const float ragged = d + 0.35f * (Fbm(float(x) / f.W(), float(y) / f.H(), f.seed, 4, 3) - 0.5f);
      if (ragged >= 1) continue;
      Glow(f.layer, x, y, Hex(0x606060), 1 - ragged * ragged);
    }
  return true;
}

// A track print on the key colour: two tread bars (tank) or one foot; "alpha=1" draws its coverage mask in green.
inline bool EffectTracks(EffectFrame& f) {
  const bool mask = f.recipe.Int("alpha", 0) != 0;
  const bool foot = f.recipe.Text("shape") == "foot";
  const Rgb colour = mask ? Hex(0x00A000) : f.Colour("colour", 0x302818);
  for (int y = 0; y < f.layer.height; ++y)
    for (int x = 0; x < f.layer.width; ++x) {
      bool inside = false;
      if (foot) {
        inside = Ellipse{f.W() / 2, f.H() / 2, f.W() / 4, f.H() / 2.5f}(float(x) + 0.5f, float(y) + 0.5f) < 0;
      } else {
        const bool bar = x < 5 || x >= f.layer.width - 5;
        inside = bar && (y % 3) != 2;
      }
      if (inside) f.layer.Over(x, y, colour, 1);
    }
  return true;
}

// Water: dark scrolling caustics that tile seamlessly (periods divide the picture) and loop over the series.
inline bool EffectWater(EffectFrame& f) {
  const Rgb base = f.Colour("colour", 0x103050);
  const float tau = 6.2831853f;
  for (int y = 0; y < f.layer.height; ++y)
    for (int x = 0; x < f.layer.width; ++x) {
      const float u = float(x) / f.W(), v = float(y) / f.H();
      const float wave = std::sin(tau * (2 * u + v + f.phase)) + std::sin(tau * (u - 2 * v - f.phase)) +
                         std::sin(tau * (3 * u + 2 * v + 2 * f.phase));
      const float light = 0.8f + 0.12f * wave;
      f.layer.Over(x, y, Scale(base, light), 1);
    }
  return true;
}

// Draws an "effect" recipe: one picture, or "frames=N" pictures from a name with "%04d". Parameters: style (dot,
// flash, boom, star, puff, ring, arc, scorch, tracks, water), colour, colour2, seed and the style's own.
inline bool PaintEffect(const PictureRecipe& recipe, const PictureWriter& write, std::string& error) {
  static const std::map<std::string, std::function<bool(EffectFrame&)>> styles = {
      {"dot", EffectDot},       {"flash", EffectFlash}, {"boom", EffectBoom}, {"star", EffectStar},
      {"puff", EffectPuff},     {"ring", EffectRing},   {"arc", EffectArc},   {"scorch", EffectScorch},
      {"tracks", EffectTracks}, {"water", EffectWater},
  };
  const auto style = styles.find(recipe.Text("style"));
  if (style == styles.end()) {
    error = "unknown effect style " + recipe.Text("style");
    return false;
  }
  const int frames = recipe.Int("frames", 1);
  const size_t pattern = recipe.name.find("%04d");
  if (frames < 1 || frames > 64 || (pattern != std::string::npos) != recipe.Has("frames")) {
    error = "an effect series has 1 to 64 frames and a name with %04d; a single picture neither";
    return false;
  }
  const bool loops = recipe.Text("style") == "water";
  for (int k = 0; k < frames; ++k) {
    Layer layer(recipe.width, recipe.height);
    // A looping series steps through a whole period; a one-shot one ends on its last phase.
    const float phase = frames == 1 ? 0 : float(k) / float(loops ? frames : frames - 1);
    EffectFrame frame{layer, recipe, phase, uint32_t(recipe.Int("seed", 1))};
    if (!style->second(frame)) return false;
    Bitmap picture;
    if (!Flatten(layer, recipe.key, Rgb{}, picture)) {
      error = "no memory for the picture";
      return false;
    }
    std::string name = recipe.name;
    if (pattern != std::string::npos) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%04d", k);
      name.replace(pattern, 4, digits);
    }
    if (!write(name, picture, error)) return false;
  }
  return true;
}

}  // namespace art
