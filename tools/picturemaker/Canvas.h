// The picture maker's drawing surface: float colour with coverage, smooth shapes, seeded noise, text from the
// engine's fonts, and the flattening into a 24-bit picture with the key colour its reader expects.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"

namespace art {

// A colour with channels 0-1.
struct Rgb {
  float r = 0;
  float g = 0;
  float b = 0;
};

inline Rgb Hex(uint32_t colour) {
  return {float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f, float(colour & 0xFF) / 255.0f};
}

inline Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

inline Rgb Scale(Rgb c, float f) { return {c.r * f, c.g * f, c.b * f}; }

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

inline float SmoothStep(float edge0, float edge1, float x) {
  const float t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

inline uint32_t ToHex(Rgb c) {
  auto channel = [](float v) { return uint32_t(std::lround(Clamp01(v) * 255.0f)); };
  return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

// Premultiplied colour and coverage per pixel; everything is drawn here before one flattening pass.
class Layer {
 public:
  Layer() = default;
  Layer(int layerWidth, int layerHeight)
      : width(layerWidth), height(layerHeight), pixels(size_t(layerWidth) * layerHeight * 4, 0.0f) {}

  int width = 0;
  int height = 0;
  std::vector<float> pixels;  // r, g, b premultiplied, then coverage

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  float* At(int x, int y) { return &pixels[(size_t(y) * width + x) * 4]; }
  const float* At(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }

  // Source-over of a colour at the given coverage.
  void Over(int x, int y, Rgb c, float coverage) {
    if (coverage <= 0 || !Inside(x, y)) return;
    coverage = std::min(coverage, 1.0f);
    float* p = At(x, y);
    const float keep = 1 - coverage;
    p[0] = c.r * coverage + p[0] * keep;
    p[1] = c.g * coverage + p[1] * keep;
    p[2] = c.b * coverage + p[2] * keep;
    p[3] = coverage + p[3] * keep;
  }

  // Light added on top (glows, stars); the pixel becomes opaque where light lands.
  void Add(int x, int y, Rgb c, float amount) {
    if (amount <= 0 || !Inside(x, y)) return;
    float* p = At(x, y);
    p[0] += c.r * amount;
    p[1] += c.g * amount;
    p[2] += c.b * amount;
    p[3] = std::min(1.0f, p[3] + amount);
  }

  // The straight (not premultiplied) colour of a pixel; black where nothing was drawn.
  Rgb Colour(int x, int y) const {
    const float* p = At(x, y);
    if (p[3] <= 0) return {};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
  }
  float Coverage(int x, int y) const { return At(x, y)[3]; }
};

// Signed distance shapes: negative inside, in pixels; pixel (x, y) is sampled at its centre.
struct Circle {
  float cx, cy, radius;
  float operator()(float x, float y) const { return std::hypot(x - cx, y - cy) - radius; }
};

struct RoundBox {
  float left, top, right, bottom, radius;
  float operator()(float x, float y) const {
    const float hx = (right - left) / 2;
    const float hy = (bottom - top) / 2;
    const float qx = std::fabs(x - (left + hx)) - hx + radius;
    const float qy = std::fabs(y - (top + hy)) - hy + radius;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
  }
};

struct Segment {
  float x0, y0, x1, y1, halfWidth;
  float operator()(float x, float y) const {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float length2 = dx * dx + dy * dy;
    const float t = length2 > 0 ? Clamp01(((x - x0) * dx + (y - y0) * dy) / length2) : 0;
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - halfWidth;
  }
};

struct Ring {
  float cx, cy, radius, halfWidth;
  float operator()(float x, float y) const { return std::fabs(std::hypot(x - cx, y - cy) - radius) - halfWidth; }
};

struct Ellipse {
  float cx, cy, rx, ry;
  // Scaled circle distance: exact enough for the small ovals drawn here.
  float operator()(float x, float y) const {
    const float nx = (x - cx) / rx;
    const float ny = (y - cy) / ry;
    return (std::hypot(nx, ny) - 1) * std::min(rx, ry);
  }
};

// A closed polygon given as x, y pairs (even-odd inside rule).
struct Polygon {
  std::vector<float> points;
  float operator()(float x, float y) const {
    const size_t count = points.size() / 2;
    float best = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
      const float xi = points[2 * i], yi = points[2 * i + 1];
      const float xj = points[2 * j], yj = points[2 * j + 1];
      best = std::min(best, Segment{xi, yi, xj, yj, 0}(x, y));
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside ? -best : best;
  }
};

// A regular star of `points` tips.
inline Polygon Star(float cx, float cy, float outer, float inner, int points, float turn = 0) {
  Polygon star;
  for (int i = 0; i < points * 2; ++i) {
    const float angle = turn + float(M_PI) * float(i) / float(points) - float(M_PI) / 2;
    const float radius = i % 2 == 0 ? outer : inner;
    star.points.push_back(cx + radius * std::cos(angle));
    star.points.push_back(cy + radius * std::sin(angle));
  }
  return star;
}

inline float Coverage(float distance) { return Clamp01(0.5f - distance); }

// Fills a shape in one colour; `opacity` scales the coverage.
template <class Shape>
void Fill(Layer& layer, const Shape& shape, Rgb colour, float opacity = 1) {
  for (int y = 0; y < layer.height; ++y)
    for (int x = 0; x < layer.width; ++x) {
      const float d = shape(float(x) + 0.5f, float(y) + 0.5f);
      if (d < 0.5f) layer.Over(x, y, colour, Coverage(d) * opacity);
    }
}

// Fills a shape whose colour depends on the place: shade(x, y) gives the colour at a pixel centre.
template <class Shape, class Shade>
void FillShaded(Layer& layer, const Shape& shape, const Shade& shade, float opacity = 1) {
  for (int y = 0; y < layer.height; ++y)
    for (int x = 0; x < layer.width; ++x) {
      const float px = float(x) + 0.5f;
      const float py = float(y) + 0.5f;
      const float d = shape(px, py);
      if (d < 0.5f) layer.Over(x, y, shade(px, py), Coverage(d) * opacity);
    }
}

// Draws the shape's border band of the given width, inside the edge.
template <class Shape>
void Stroke(Layer& layer, const Shape& shape, float lineWidth, Rgb colour, float opacity = 1) {
  Fill(
      layer, [&](float x, float y) { return std::fabs(shape(x, y) + lineWidth / 2) - lineWidth / 2; }, colour, opacity);
}

// The whole layer in a vertical gradient through the stops (position 0-1, colour).
inline void VerticalGradient(Layer& layer, const std::vector<std::pair<float, Rgb>>& stops) {
  for (int y = 0; y < layer.height; ++y) {
    const float t = layer.height > 1 ? float(y) / float(layer.height - 1) : 0;
    Rgb colour = stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i)
      if (t <= stops[i].first) {
        const float span = stops[i].first - stops[i - 1].first;
        colour = Mix(stops[i - 1].second, stops[i].second, span > 0 ? (t - stops[i - 1].first) / span : 1);
        break;
      } else {
        colour = stops[i].second;
      }
    for (int x = 0; x < layer.width; ++x) layer.Over(x, y, colour, 1);
  }
}

// Seeded hash of a lattice point, 0-1.
inline float Hash(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

// Smooth value noise on a lattice of unit cells; a positive period wraps the lattice so the noise tiles.
inline float ValueNoise(float x, float y, uint32_t seed, int periodX = 0, int periodY = 0) {
  const int x0 = int(std::floor(x));
  const int y0 = int(std::floor(y));
  const float fx = x - float(x0);
  const float fy = y - float(y0);
  auto wrap = [](int v, int period) { return period > 0 ? ((v % period) + period) % period : v; };
  const int xa = wrap(x0, periodX), xb = wrap(x0 + 1, periodX);
  const int ya = wrap(y0, periodY), yb = wrap(y0 + 1, periodY);
  const float sx = fx * fx * (3 - 2 * fx);
  const float sy = fy * fy * (3 - 2 * fy);
  const float top = Hash(xa, ya, seed) + (Hash(xb, ya, seed) - Hash(xa, ya, seed)) * sx;
  const float bottom = Hash(xa, yb, seed) + (Hash(xb, yb, seed) - Hash(xa, yb, seed)) * sx;
  return top + (bottom - top) * sy;
}

// Fractal sum of octaves, 0-1. `cells` is the lattice size of the first octave across the picture width,
// so a picture with tiling on keeps whole cells and wraps seamlessly.
inline float Fbm(float u, float v, uint32_t seed, int cells, int octaves, bool tileX = false, bool tileY = false) {
  float sum = 0;
  float amplitude = 0.5f;
  float total = 0;
  int frequency = cells;
  for (int octave = 0; octave < octaves; ++octave) {
    sum += amplitude * ValueNoise(u * float(frequency), v * float(frequency), seed + uint32_t(octave) * 101u,
                                  tileX ? frequency : 0, tileY ? frequency : 0);
    total += amplitude;
    amplitude *= 0.5f;
    frequency *= 2;
  }
  return sum / total;
}

// A small seeded generator for scattered details (stars, glints), independent of the C library.
class Random {
 public:
  explicit Random(uint32_t seed) : state(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  float Unit() { return float(Next() & 0xFFFFFF) / float(0x1000000); }
  float Range(float low, float high) { return low + (high - low) * Unit(); }

 private:
  uint32_t state;
};

// Averages a layer down (or copies it up) to a new size, keeping coverage-weighted colour.
inline Layer Resized(const Layer& source, int newWidth, int newHeight) {
  Layer result(newWidth, newHeight);
  const float scaleX = float(source.width) / float(newWidth);
  const float scaleY = float(source.height) / float(newHeight);
  for (int y = 0; y < newHeight; ++y)
    for (int x = 0; x < newWidth; ++x) {
      const float sx0 = float(x) * scaleX, sx1 = sx0 + scaleX;
      const float sy0 = float(y) * scaleY, sy1 = sy0 + scaleY;
      float sum[4] = {0, 0, 0, 0};
      float weight = 0;
      for (int sy = int(sy0); sy < int(std::ceil(sy1)) && sy < source.height; ++sy) {
        const float wy = std::min(sy1, float(sy + 1)) - std::max(sy0, float(sy));
        for (int sx = int(sx0); sx < int(std::ceil(sx1)) && sx < source.width; ++sx) {
          const float w = wy * (std::min(sx1, float(sx + 1)) - std::max(sx0, float(sx)));
          const float* p = source.At(sx, sy);
          for (int c = 0; c < 4; ++c) sum[c] += p[c] * w;
          weight += w;
        }
      }
      float* out = result.At(x, y);
      for (int c = 0; c < 4; ++c) out[c] = weight > 0 ? sum[c] / weight : 0;
    }
  return result;
}

// Puts one layer over another at an offset.
inline void Compose(Layer& target, const Layer& source, int left, int top, float opacity = 1) {
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) {
      if (!target.Inside(left + x, top + y)) continue;
      const float* s = source.At(x, y);
      const float a = s[3] * opacity;
      if (a <= 0) continue;
      float* d = target.At(left + x, top + y);
      for (int c = 0; c < 3; ++c) d[c] = s[c] * opacity + d[c] * (1 - a);
      d[3] = a + d[3] * (1 - a);
    }
}

// How a line of text is painted.
struct TextStyle {
  Rgb colour{1, 1, 1};        // colorized fonts: the ink colour; keyed fonts keep their own colours
  std::optional<Rgb> shadow;  // a drop shadow one pixel down and right at the text's scale
  int centreX = 0;            // the text is centred on this column
  int top = 0;                // and its line starts at this row
  int maxWidth = 0;           // 0: no limit; otherwise the text is scaled down to fit
  float scale = 1;            // scale of the text; below 1 it is averaged down
};

// Draws one line with a glyph-strip font. Keyed strips (glyphs on 0xFF00FF) keep their colours; colorized
// strips (grey coverage on black) take the style's colour. Scaled-down text is averaged, so it stays smooth.
inline void DrawText(Layer& layer, Font& font, bool keyedStrip, const std::string& text, const TextStyle& style) {
  const int width = font.GetTextWidth(text.c_str());
  const int height = font.GetLineHeight();
  if (width <= 0 || height <= 0) return;
  Bitmap canvas;
  if (!canvas.Create(width + 2, height + 2)) return;
  canvas.Fill(keyedStrip ? 0xFF00FF : 0);
  FontAppearance look;
  look.style = keyedStrip ? FontStyleKeyed : FontStyleColorized;
  look.colour = 0xFFFFFF;
  font.SetAppearance(look);
  font.DrawString(&canvas, 1, 1, 0, text.c_str());

  Layer glyphs(canvas.width, canvas.height);
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const uint32_t pixel = canvas.GetPixel(x, y);
      if (keyedStrip) {
        if (pixel != 0xFF00FF) glyphs.Over(x, y, Hex(pixel), 1);
      } else {
        glyphs.Over(x, y, style.colour, float(pixel & 0xFF) / 255.0f);
      }
    }
  float scale = style.scale;
  if (style.maxWidth > 0 && float(canvas.width) * scale > float(style.maxWidth))
    scale = float(style.maxWidth) / float(canvas.width);
  const int outWidth = std::max(1, int(std::lround(float(canvas.width) * scale)));
  const int outHeight = std::max(1, int(std::lround(float(canvas.height) * scale)));
  const Layer placed = scale == 1 ? glyphs : Resized(glyphs, outWidth, outHeight);
  const int left = style.centreX - outWidth / 2;
  if (style.shadow) {
    Layer dark = placed;
    for (int y = 0; y < dark.height; ++y)
      for (int x = 0; x < dark.width; ++x) {
        float* p = dark.At(x, y);
        p[0] = style.shadow->r * p[3];
        p[1] = style.shadow->g * p[3];
        p[2] = style.shadow->b * p[3];
      }
    const int offset = std::max(1, int(std::lround(2 * scale)));
    Compose(layer, dark, left + offset, style.top + offset, 0.8f);
  }
  Compose(layer, placed, left, style.top);
}

// Turns a layer into a picture. Without a key every pixel is opaque over `backdrop`. With a key, pixels of
// little coverage become the key and the rest are put over `backdrop` (a dark rim for keyed sprites); no
// drawn pixel is ever left equal to the key, which would make it vanish.
inline bool Flatten(const Layer& layer, std::optional<uint32_t> key, Rgb backdrop, Bitmap& out) {
  if (!out.Create(layer.width, layer.height)) return false;
  for (int y = 0; y < layer.height; ++y)
    for (int x = 0; x < layer.width; ++x) {
      const float* p = layer.At(x, y);
      const float a = Clamp01(p[3]);
      if (key && a < 0.35f) {
        out.PutPixel(x, y, *key);
        continue;
      }
      uint32_t colour = ToHex({p[0] + backdrop.r * (1 - a), p[1] + backdrop.g * (1 - a), p[2] + backdrop.b * (1 - a)});
      if (key && colour == *key) colour = *key == 0 ? 0x010101 : (colour ^ 0x010101);
      out.PutPixel(x, y, colour);
    }
  return true;
}

}  // namespace art
