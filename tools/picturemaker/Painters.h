// The painters of the picture maker: one per kind of picture, each drawing a recipe at its size. Every
// painter is deterministic: its randomness comes from the recipe's seed (default 1).
#pragma once

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "tools/picturemaker/Canvas.h"
#include "tools/picturemaker/Effects.h"
#include "tools/picturemaker/Glyphs.h"
#include "tools/picturemaker/Recipe.h"
#include "tools/picturemaker/Sprites.h"
#include "tools/picturemaker/TerrainPainters.h"

namespace art {

// Hands out a glyph-strip font by its file name in the fonts folder (without ".bmp"), and whether its strip is
// keyed (coloured glyphs on 0xFF00FF) rather than colorized; null when the font cannot be had.
using FontSource = std::function<Font*(const std::string& name, bool& keyed)>;

// What a painter works with.
struct PaintJob {
  const PictureRecipe& recipe;
  const FontSource& fonts;
  Layer& layer;
  std::string& error;
  int W() const { return layer.width; }
  int H() const { return layer.height; }
  uint32_t Seed() const { return uint32_t(recipe.Int("seed", 1)); }
};

// Draws one line of text with a named font; false (with the error set) when the font is missing.
inline bool Text(PaintJob& job, const std::string& fontName, const std::string& text, TextStyle style) {
  bool keyed = false;
  Font* font = job.fonts ? job.fonts(fontName, keyed) : nullptr;
  if (!font) {
    job.error = "the font " + fontName + " is not there";
    return false;
  }
  DrawText(job.layer, *font, keyed, text, style);
  return true;
}

// A raised panel: a rounded box in a vertical gradient with a light top edge and a dark lower edge.
inline void Bevel(Layer& layer, float left, float top, float right, float bottom, float radius, Rgb topColour,
                  Rgb bottomColour, Rgb edge, float edgeWidth = 1) {
  const RoundBox box{left, top, right, bottom, radius};
  FillShaded(layer, box,
             [&](float, float y) { return Mix(topColour, bottomColour, Clamp01((y - top) / (bottom - top))); });
  Stroke(layer, box, edgeWidth, edge);
  // Light from above: the upper rim brightens, the lower rim darkens.
  FillShaded(
      layer,
      [&](float x, float y) {
        return std::max(std::fabs(box(x, y) + edgeWidth * 1.5f) - 0.5f, y - (top + radius + 2));
      },
      [&](float, float) {
        return Mix(topColour, Rgb{1, 1, 1}, 0.35f);
      },
      0.8f);
}

inline bool PaintGlyph(PaintJob& job) {
  const PictureRecipe& r = job.recipe;
  const float side = float(std::min(job.W(), job.H()));
  const float outlineWidth = r.Float("outlinewidth", std::max(1.0f, side / 16));
  std::optional<Rgb> outline;
  if (r.Text("outline") != "none") outline = Hex(r.Colour("outline", 0x101010));
  const float x0 = (float(job.W()) - side) / 2 + outlineWidth * 0.5f;
  const float y0 = (float(job.H()) - side) / 2 + outlineWidth * 0.5f;
  const float inner = side - outlineWidth;
  if (r.Has("plate")) {
    const Rgb plate = Hex(r.Colour("plate", 0x304860));
    Bevel(job.layer, 0, 0, float(job.W()), float(job.H()), r.Float("plateradius", side / 6),
          Mix(plate, Rgb{1, 1, 1}, 0.2f), Scale(plate, 0.7f), Hex(r.Colour("plateedge", 0x101010)));
  }
  const float inset = r.Float("inset", 0) * side;
  if (!DrawGlyph(job.layer, r.Text("glyph"), x0 + inset, y0 + inset, inner - 2 * inset,
                 Hex(r.Colour("colour", 0xFFFFFF)), Hex(r.Colour("colour2", 0x202020)), outline, outlineWidth)) {
    job.error = "unknown glyph " + r.Text("glyph");
    return false;
  }
  return true;
}

// A row or column of symbols in square cells.
inline bool PaintStrip(PaintJob& job) {
  const PictureRecipe& r = job.recipe;
  const std::vector<std::string> glyphs = r.List("glyphs");
  const bool down = r.Text("direction", "right") == "down";
  const int cell = down ? job.W() : job.H();
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const float x = down ? 0 : float(i) * float(cell);
    const float y = down ? float(i) * float(cell) : 0;
    if (!DrawGlyph(job.layer, glyphs[i], x + 1, y + 1, float(cell) - 2, Hex(r.Colour("colour", 0xE0E8F0)),
                   Hex(r.Colour("colour2", 0x303848)), Hex(r.Colour("outline", 0x101010)), 1)) {
      job.error = "unknown glyph " + glyphs[i];
      return false;
    }
  }
  return true;
}

// The tactical map's object shapes: a column of square cells, 0x00FF00 where the player's colour goes, a
// one-pixel black outline, the rest the key. Hard pixels: the game recolours by exact value.
inline bool PaintShapes(PaintJob& job) {
  const int s = job.W();
  const float S = float(s);
  std::vector<Shape> shapes;
  auto poly = [&](int cell, std::initializer_list<float> uv) {
    Polygon p;
    bool isX = true;
    for (float v : uv) {
      p.points.push_back(isX ? v * S : (v + float(cell)) * S);
      isX = !isX;
    }
    return Shape(p);
  };
  auto box = [&](int cell, float u0, float v0, float u1, float v1, float radius) {
    return Shape(RoundBox{u0 * S, (v0 + float(cell)) * S, u1 * S, (v1 + float(cell)) * S, radius * S});
  };
  shapes.push_back(poly(0, {0.5f, 0.08f, 0.96f, 0.82f, 0.5f, 0.62f, 0.04f, 0.82f}));    // bomber
  shapes.push_back(poly(1, {0.5f, 0.04f, 0.86f, 0.92f, 0.5f, 0.7f, 0.14f, 0.92f}));     // aircraft
  shapes.push_back(Circle{0.5f * S, 2.5f * S, 0.4f * S});                               // helicopter
  shapes.push_back(box(3, 0.06f, 0.22f, 0.94f, 0.78f, 0));                              // land unit
  shapes.push_back(box(4, 0.06f, 0.2f, 0.94f, 0.8f, 0.28f));                            // hovercraft
  shapes.push_back(poly(5, {0.02f, 0.26f, 0.98f, 0.26f, 0.76f, 0.76f, 0.24f, 0.76f}));  // ship
  shapes.push_back(Ellipse{0.5f * S, 6.5f * S, 0.46f * S, 0.24f * S});                  // submarine
  {
    Polygon octagon;  // mega unit
    for (int i = 0; i < 8; ++i) {
      const float a = float(M_PI) * (float(i) + 0.5f) / 4;
      octagon.points.push_back((0.5f + 0.48f * std::cos(a)) * S);
      octagon.points.push_back((7.5f + 0.48f * std::sin(a)) * S);
    }
    shapes.push_back(octagon);
  }
  shapes.push_back(poly(8, {0.06f, 0.94f, 0.06f, 0.36f, 0.36f, 0.1f, 0.36f, 0.36f, 0.64f, 0.1f, 0.64f, 0.36f, 0.94f,
                            0.1f, 0.94f, 0.94f}));           // factory
  shapes.push_back(box(9, 0.1f, 0.1f, 0.9f, 0.9f, 0));       // building
  shapes.push_back(Circle{0.5f * S, 10.5f * S, 0.3f * S});   // infantry
  shapes.push_back(box(11, 0.26f, 0.26f, 0.74f, 0.74f, 0));  // wall
  if (job.H() != 12 * s) {
    job.error = "a shape strip is 12 square cells high";
    return false;
  }
  std::vector<uint8_t> inside(size_t(job.W()) * job.H(), 0);
  for (int y = 0; y < job.H(); ++y) {
    const Shape& shape = shapes[size_t(y / s)];
    for (int x = 0; x < job.W(); ++x) inside[size_t(y) * job.W() + x] = shape(float(x) + 0.5f, float(y) + 0.5f) < 0;
  }
  for (int y = 0; y < job.H(); ++y)
    for (int x = 0; x < job.W(); ++x) {
      if (!inside[size_t(y) * job.W() + x]) continue;
      // A pixel at the edge of its shape (or of its cell) is the outline.
      bool edge = x == 0 || x == job.W() - 1 || y % s == 0 || y % s == s - 1;
      const int dx[] = {-1, 1, 0, 0};
      const int dy[] = {0, 0, -1, 1};
      for (int k = 0; k < 4 && !edge; ++k) edge = !inside[size_t(y + dy[k]) * job.W() + x + dx[k]];
      job.layer.Over(x, y, edge ? Rgb{0, 0, 0} : Rgb{0, 1, 0}, 1);
    }
  return true;
}

// The tactical map's symbols: a column of 8 x 8 cells (scaled by whole pixels for larger cells), dark ink on the
// white key.
inline bool PaintSymbols(PaintJob& job) {
  const int q = job.W();
  const auto& symbols = TacticalSymbols();
  if (job.H() != q * int(symbols.size()) || q % 8 != 0) {
    job.error = "a symbol strip is 23 cells of a multiple of 8 pixels";
    return false;
  }
  const Rgb ink = Hex(job.recipe.Colour("colour", 0x182028));
  const int zoom = q / 8;
  for (size_t cell = 0; cell < symbols.size(); ++cell)
    for (int y = 0; y < q; ++y)
      for (int x = 0; x < q; ++x)
        if (symbols[cell][size_t(y / zoom)][x / zoom] == '#') job.layer.Over(x, int(cell) * q + y, ink, 1);
  return true;
}

// Veteran medals: 10 columns (veteran level 1-10) by 4 rows (unit level 1-4) of equal cells.
inline bool PaintMedals(PaintJob& job) {
  const float cw = float(job.W()) / 10;
  const float ch = float(job.H()) / 4;
  const Rgb metals[4] = {Hex(0xC88848), Hex(0xC8D0D8), Hex(0xF0C840), Hex(0x98E0F0)};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 10; ++column) {
      const float x0 = float(column) * cw;
      const float y0 = float(row) * ch;
      const Rgb metal = metals[row];
      Bevel(job.layer, x0 + 0.5f, y0 + 0.5f, x0 + cw - 0.5f, y0 + ch - 0.5f, cw / 5, Scale(metal, 0.45f),
            Scale(metal, 0.3f), Hex(0x101010));
      const int level = column + 1;
      const int chevrons = level <= 5 ? level : level - 5;
      float top = y0 + ch * 0.16f;
      if (level > 5) {
        Fill(job.layer, Star(x0 + cw / 2, y0 + ch * 0.3f, cw * 0.26f, cw * 0.11f, 5), metal);
        top = y0 + ch * 0.52f;
      }
      // Chevrons keep one size however many there are; a short stack sits in the middle of the space left.
      const float space = y0 + ch * 0.86f - top;
      const float step = std::min(space / float(std::max(chevrons, 1)), ch * 0.17f);
      top += (space - step * float(chevrons)) / 2;
      for (int k = 0; k < chevrons; ++k) {
        const float y = top + step * float(k) + step * 0.2f;
        Fill(job.layer,
             Union(Shape(Segment{x0 + cw * 0.22f, y + step * 0.3f, x0 + cw / 2, y, std::max(0.6f, step * 0.22f)}),
                   Shape(Segment{x0 + cw / 2, y, x0 + cw * 0.78f, y + step * 0.3f, std::max(0.6f, step * 0.22f)})),
             metal);
      }
    }
  return true;
}

// The colour swatch "colors.bmp": every column of every row is the colour of its index.
inline bool PaintPalette(PaintJob& job) {
  std::vector<uint32_t> colours(size_t(job.W()), job.recipe.Colour("fill", 0x808080));
  for (const std::string& entry : job.recipe.List("colors")) {
    const size_t colon = entry.find(':');
    uint32_t value = 0;
    const int index = std::atoi(entry.substr(0, colon).c_str());
    if (colon == std::string::npos || !ParseHex(entry.substr(colon + 1), value) || index < 0 || index >= job.W()) {
      job.error = "a palette entry reads INDEX:RRGGBB inside the width: " + entry;
      return false;
    }
    colours[size_t(index)] = value;
  }
  for (int y = 0; y < job.H(); ++y)
    for (int x = 0; x < job.W(); ++x) job.layer.Over(x, y, Hex(colours[size_t(x)]), 1);
  return true;
}

// Panels and dialog skins: a bevelled, rounded body; optional header bar and rows of icon wells.
inline bool PaintPanel(PaintJob& job) {
  const PictureRecipe& r = job.recipe;
  const float w = float(job.W()), h = float(job.H());
  const Rgb fill = Hex(r.Colour("fill", 0x243448));
  const Rgb fill2 = Hex(r.Colour("fill2", 0x141C28));
  const Rgb edge = Hex(r.Colour("edge", 0x5A7896));
  const float radius = r.Float("radius", std::min(w, h) / 8);
  Bevel(job.layer, 0, 0, w, h, radius, fill, fill2, edge, r.Float("edgewidth", 1));
  if (r.Has("header")) {
    const float headerHeight = r.Float("header", 16);
    const Rgb bar = Hex(r.Colour("headercolour", 0x3A5878));
    FillShaded(job.layer,
               Both(Shape(RoundBox{2, 2, w - 2, headerHeight, std::max(0.0f, radius - 2)}),
                    Shape(RoundBox{0, 0, w, h, radius})),
               [&](float, float y) {
                 return Mix(Mix(bar, Rgb{1, 1, 1}, 0.2f), bar, y / headerHeight);
               });
  }
  // Rows of recessed wells: "wells=columns,rows,left,top,size,gap".
  const std::vector<std::string> wells = r.List("wells");
  if (wells.size() == 6) {
    const int columns = std::atoi(wells[0].c_str()), rows = std::atoi(wells[1].c_str());
    const float left = float(std::atof(wells[2].c_str())), top = float(std::atof(wells[3].c_str()));
    const float size = float(std::atof(wells[4].c_str())), gap = float(std::atof(wells[5].c_str()));
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) {
        const float x = left + float(column) * (size + gap), y = top + float(row) * (size + gap);
        const RoundBox well{x, y, x + size, y + size, 3};
        Fill(job.layer, well, Scale(fill2, 0.6f));
        Stroke(job.layer, well, 1, Scale(edge, 0.6f));
      }
  }
  return true;
}

// Buttons: a bevelled body filling the picture (the game writes the caption), or a symbol button.
inline bool PaintButton(PaintJob& job) {
  const PictureRecipe& r = job.recipe;
  const float w = float(job.W()), h = float(job.H());
  Bevel(job.layer, 0, 0, w, h, r.Float("radius", std::min(w, h) / 4), Hex(r.Colour("fill", 0x4A7098)),
        Hex(r.Colour("fill2", 0x203A58)), Hex(r.Colour("edge", 0x0C1420)));
  if (r.Has("glyph")) {
    const float side = std::min(w, h) * 0.62f;
    if (!DrawGlyph(job.layer, r.Text("glyph"), (w - side) / 2, (h - side) / 2, side, Hex(r.Colour("colour", 0xF0F4F8)),
                   Hex(0x203040), Hex(0x101820), 1)) {
      job.error = "unknown glyph " + r.Text("glyph");
      return false;
    }
  }
  return true;
}

// Command-menu tabs: a trapezoid with rounded top corners, open at the bottom.
inline bool PaintTab(PaintJob& job) {
  const PictureRecipe& r = job.recipe;
  const float w = float(job.W()), h = float(job.H());
  Polygon tab;
  tab.points = {0, h, 3, 1, w - 3, 1, w, h};
  const Rgb fill = Hex(r.Colour("fill", 0x2C4460));
  const Rgb fill2 = Hex(r.Colour("fill2", 0x1A2A3C));
  FillShaded(job.layer, tab, [&](float, float y) { return Mix(fill, fill2, y / h); });
  Stroke(job.layer, tab, 1, Hex(r.Colour("edge", 0x6A88A8)));
  return true;
}

inline bool PaintCheckbox(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  Bevel(job.layer, 0, 0, w, h, 2, Hex(0x1C2836), Hex(0x101820), Hex(0x8098B0));
  const std::string state = job.recipe.Text("state", "empty");
  if (state == "checked") DrawGlyph(job.layer, "check", 1, 1, w - 2, Hex(0x60E060), Hex(0), std::nullopt, 0);
  if (state == "failed") DrawGlyph(job.layer, "cross", 1.5f, 1.5f, w - 3, Hex(0xFF6060), Hex(0), std::nullopt, 0);
  return true;
}

// The frame drawn over the active command icons: corner brackets and a thin ring, on black.
inline bool PaintRing(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  const Rgb colour = Hex(job.recipe.Colour("colour", 0xFFE040));
  const RoundBox outer{1, 1, w - 1, h - 1, 4};
  Stroke(job.layer, outer, 1, colour);
  const float arm = w * 0.3f;
  for (int corner = 0; corner < 4; ++corner) {
    const float x = corner % 2 == 0 ? 2.0f : w - 2.0f;
    const float y = corner < 2 ? 2.0f : h - 2.0f;
    const float sx = corner % 2 == 0 ? 1.0f : -1.0f;
    const float sy = corner < 2 ? 1.0f : -1.0f;
    Fill(job.layer, Union(Shape(Segment{x, y, x + sx * arm, y, 1.2f}), Shape(Segment{x, y, x, y + sy * arm, 1.2f})),
         colour);
  }
  return true;
}

// The tactical map's zoom bar (a track with ticks) and its knob, on black.
inline bool PaintZoomBar(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  const Rgb colour = Hex(job.recipe.Colour("colour", 0x80A8C8));
  Fill(job.layer, RoundBox{w / 2 - 2, 2, w / 2 + 2, h - 2, 2}, Scale(colour, 0.5f));
  Stroke(job.layer, RoundBox{w / 2 - 2, 2, w / 2 + 2, h - 2, 2}, 1, colour);
  for (int tick = 0; tick <= 10; ++tick) {
    const float y = 6 + (h - 12) * float(tick) / 10;
    const float half = tick % 5 == 0 ? w * 0.42f : w * 0.25f;
    Fill(job.layer, Segment{w / 2 - half, y, w / 2 + half, y, 0.5f}, colour);
  }
  return true;
}

inline bool PaintKnob(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  Bevel(job.layer, 0.5f, 0.5f, w - 0.5f, h - 0.5f, h / 3, Hex(0xE8F0F8), Hex(0x8098B0), Hex(0x202830));
  return true;
}

// Sky, sea and far islands: the shared backdrop of the title, splash and credits pictures.
struct SeaScene {
  Rgb skyTop, skyHorizon, seaHorizon, seaBottom, islands;
  float horizon = 0.62f;  // fraction of the height
  bool glints = true;
};

inline void PaintSeaScene(PaintJob& job, const SeaScene& scene, float sunX, float sunY, Rgb sun, float sunGlow) {
  Layer& layer = job.layer;
  const float w = float(job.W()), h = float(job.H());
  const float horizonY = h * scene.horizon;
  const uint32_t seed = job.Seed();
  for (int y = 0; y < job.H(); ++y)
    for (int x = 0; x < job.W(); ++x) {
      const float fy = float(y) + 0.5f;
      Rgb c;
      if (fy < horizonY) {
        c = Mix(scene.skyTop, scene.skyHorizon, std::pow(fy / horizonY, 1.6f));
      } else {
        const float t = (fy - horizonY) / (h - horizonY);
        c = Mix(scene.seaHorizon, scene.seaBottom, std::sqrt(t));
        // Swell: long bright and dark bands that get wider toward the viewer.
        const float swell = Fbm(float(x) / w * 3, t * t * 3, seed + 7, 8, 3);
        c = Mix(c, Scale(c, 1.35f), Clamp01((swell - 0.5f) * 2.5f) * 0.6f);
      }
      // The sun's glow on sky and sea.
      const float d = std::hypot((float(x) - sunX) / w, (fy - sunY) / h * 0.6f);
      c = Mix(c, sun, sunGlow * std::exp(-d * d * 40));
      layer.Over(x, y, c, 1);
    }
  // Hazy islands on the horizon, left and right of the middle.
  for (int x = 0; x < job.W(); ++x) {
    const float u = float(x) / w;
    const float mask = std::max(1 - SmoothStep(0.08f, 0.34f, u), SmoothStep(0.66f, 0.92f, u));
    const float ridge = mask * (0.5f + Fbm(u * 2, 0.5f, seed + 3, 6, 4)) * h * 0.07f;
    for (int y = int(horizonY - ridge); y < int(horizonY); ++y) {
      const float cover = Clamp01(float(y) - (horizonY - ridge) + 1);
      layer.Over(x, y, scene.islands, cover);
    }
  }
  if (!scene.glints) return;
  // Glitter under the sun.
  Random random(seed + 11);
  for (int i = 0; i < job.W() * job.H() / 400; ++i) {
    const float x = sunX + (random.Unit() - 0.5f) * w * 0.5f;
    const float y = horizonY + 2 + random.Unit() * random.Unit() * (h - horizonY);
    const float length = 2 + random.Unit() * w / 160;
    const float strength = std::exp(-std::pow((x - sunX) / (w * 0.12f), 2)) * random.Unit();
    for (int k = 0; k < int(length); ++k) layer.Add(int(x) + k, int(y), sun, strength * 0.5f);
  }
}

// The title picture: a bright coastal morning and the name on top. With part=mask it is only the name's coverage,
// white on black, by which the title draws its name again over the drifting clouds.
inline bool PaintTitle(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  const bool mask = job.recipe.Text("part") == "mask";
  SeaScene scene{Hex(0x78A8D8), Hex(0xE6F0F8), Hex(0x4E8CBC), Hex(0x0E3454), Hex(0x8CA8C0), 0.64f, true};
  if (!mask) PaintSeaScene(job, scene, w * 0.68f, h * 0.6f, Hex(0xFFF4D8), 0.55f);
  const float scale = h / 720;
  TextStyle style;
  style.centreX = job.W() / 2;
  style.top = int(h * 0.05f);
  style.scale = scale;
  style.maxWidth = int(w * 0.7f);
  style.shadow = Hex(0x102030);
  if (!Text(job, job.recipe.Text("font", "logo72"), job.recipe.Text("text", "TIDEFRONT"), style)) return false;
  if (job.recipe.Has("subtitle")) {
    TextStyle sub;
    sub.centreX = job.W() / 2;
    sub.top = int(h * 0.05f + 96 * scale);
    sub.scale = scale;
    sub.colour = Hex(0x203C64);
    if (!Text(job, job.recipe.Text("subfont", "sansbold32"), job.recipe.Text("subtitle"), sub)) return false;
  }
  if (mask) {
    for (int y = 0; y < job.H(); ++y)
      for (int x = 0; x < job.W(); ++x) {
        float* pixel = job.layer.At(x, y);
        pixel[0] = pixel[1] = pixel[2] = pixel[3];
        pixel[3] = 1;
      }
  }
  return true;
}

// The start-up splash: a dusk sea, the name and a line under it; drawn at any of the three display sizes.
inline bool PaintSplash(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  SeaScene scene{Hex(0x0C1830), Hex(0x3A5A88), Hex(0x26486E), Hex(0x060E1C), Hex(0x1C2C44), 0.6f, true};
  PaintSeaScene(job, scene, w * 0.5f, h * 0.6f, Hex(0xFFC880), 0.45f);
  const float scale = h / 480;
  TextStyle style;
  style.centreX = job.W() / 2;
  style.top = int(h * 0.22f);
  style.scale = scale * 0.9f;
  style.maxWidth = int(w * 0.9f);
  style.shadow = Hex(0x000000);
  if (!Text(job, job.recipe.Text("font", "logo72"), job.recipe.Text("text", "TIDEFRONT"), style)) return false;
  const float lineY = h * 0.22f + 78 * scale;
  Fill(job.layer, Segment{w * 0.3f, lineY, w * 0.7f, lineY, std::max(0.6f, 1.2f * scale)}, Hex(0xF0C060));
  if (job.recipe.Has("subtitle")) {
    TextStyle sub;
    sub.centreX = job.W() / 2;
    sub.top = int(lineY + 8 * scale);
    sub.scale = scale * 0.5f;
    sub.colour = Hex(0xD8E4F0);
    if (!Text(job, job.recipe.Text("subfont", "sansbold32"), job.recipe.Text("subtitle"), sub)) return false;
  }
  return true;
}

// The credits background: the sea at night under a moon; dark enough for the credits' light text.
inline bool PaintCredits(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  SeaScene scene{Hex(0x02040C), Hex(0x14284A), Hex(0x10223C), Hex(0x020408), Hex(0x060C18), 0.7f, false};
  const float moonX = w * 0.82f, moonY = h * 0.18f;
  PaintSeaScene(job, scene, moonX, moonY, Hex(0x405878), 0.5f);
  Random random(job.Seed() + 5);
  for (int i = 0; i < job.W() * job.H() / 900; ++i) {
    const int x = int(random.Unit() * w);
    const int y = int(random.Unit() * random.Unit() * h * 0.66f);
    job.layer.Add(x, y, Hex(0xE0E8FF), 0.2f + 0.6f * random.Unit());
  }
  Fill(job.layer, Circle{moonX, moonY, h * 0.045f}, Hex(0xF4F0DC));
  // The moon's path on the water.
  for (int y = int(h * 0.7f); y < job.H(); ++y)
    for (int x = 0; x < job.W(); ++x) {
      const float spread = (float(y) - h * 0.7f) * 0.25f + h * 0.02f;
      const float glow = std::exp(-std::pow((float(x) - moonX) / spread, 2));
      const float ripple = Fbm(float(x) / w * 2, float(y) / h * 40, job.Seed() + 9, 6, 2);
      job.layer.Add(x, y, Hex(0xC8D4E8), glow * Clamp01((ripple - 0.45f) * 3) * 0.4f);
    }
  return true;
}

// Soft clouds on black, tiling across: the title adds them over its picture and lets them drift.
inline bool PaintClouds(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  for (int y = 0; y < job.H(); ++y)
    for (int x = 0; x < job.W(); ++x) {
      const float u = float(x) / w, v = float(y) / h;
      const float n = Fbm(u, v * h / w, job.Seed(), 6, 5, true, false);
      const float band = 1 - SmoothStep(0.2f, 0.85f, v);
      const float amount = SmoothStep(0.45f, 0.75f, n) * band * 0.6f;
      job.layer.Add(x, y, Hex(0xFFFFFF), amount);
    }
  return true;
}

// A weather layer on black, which is nothing: rain streaks, soft cloud shadows or snow flakes, tiling both ways
// so the game can repeat it over the map.
inline bool PaintWeather(PaintJob& job) {
  const std::string style = job.recipe.Text("style", "rain");
  const int w = job.W(), h = job.H();
  if (style == "clouds") {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float n = Fbm(float(x) / float(w), float(y) / float(h), job.Seed(), 4, 5, true, true);
        job.layer.Add(x, y, Hex(0x606060), SmoothStep(0.45f, 0.8f, n));
      }
    return true;
  }
  uint32_t state = job.Seed() * 2654435761u + 17u;
  auto next = [&state](int below) {
    state = state * 1664525u + 1013904223u;
    return int((state >> 8) % uint32_t(below));
  };
  const bool rain = style == "rain";
  const int count = rain ? w * h / 180 : w * h / 260;
  for (int i = 0; i < count; ++i) {
    const int x0 = next(w), y0 = next(h);
    if (rain) {
      // A streak falling to the right, as the layer drifts.
      const int length = 6 + next(8);
      for (int k = 0; k < length; ++k)
        job.layer.Add((x0 + k * 5 / 12) % w, (y0 + k) % h, Hex(0x5A6A80), 0.5f + 0.5f * float(k) / float(length));
    } else {
      const int size = 1 + next(2);
      for (int dy = 0; dy < size; ++dy)
        for (int dx = 0; dx < size; ++dx) job.layer.Add((x0 + dx) % w, (y0 + dy) % h, Hex(0xFFFFFF), 0.9f);
    }
  }
  return true;
}

// The loading screen's background: dark steel with a faint grid, tiling across (it is drawn twice side by side).
inline bool PaintLoading(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  const int cell = std::max(4, job.W() / 20);
  for (int y = 0; y < job.H(); ++y)
    for (int x = 0; x < job.W(); ++x) {
      const float u = float(x) / w, v = float(y) / h;
      Rgb c = Mix(Hex(0x223244), Hex(0x0C121A), v);
      c = Mix(c, Hex(0x304A64), (Fbm(u, v, job.Seed(), 5, 4, true, false) - 0.5f) * 0.5f);
      if (x % cell == 0 || y % cell == 0) c = Mix(c, Hex(0x40607E), 0.35f);
      job.layer.Over(x, y, c, 1);
    }
  return true;
}

// A climate seen from above, for the loading screen's location panel.
inline bool PaintClimate(PaintJob& job) {
  const std::string climate = job.recipe.Text("climate", "grassland");
  const float w = float(job.W()), h = float(job.H());
  const uint32_t seed = job.Seed();
  for (int y = 0; y < job.H(); ++y)
    for (int x = 0; x < job.W(); ++x) {
      const float u = float(x) / w, v = float(y) / h * h / w;
      const float height = Fbm(u, v, seed, 3, 6);
      const float detail = Fbm(u, v, seed + 50, 24, 3);
      const float patches = Fbm(u, v, seed + 90, 6, 4);
      Rgb c;
      if (climate == "desert") {
        const float dunes = 0.5f + 0.5f * std::sin(u * 90 + v * 40 + patches * 12);
        c = Mix(Hex(0xE0C088), Hex(0xB08450), height * 0.8f + dunes * 0.25f);
        if (height < 0.3f) c = Mix(Hex(0x3C7090), Hex(0xC8B078), SmoothStep(0.26f, 0.3f, height));
        if (height > 0.72f) c = Mix(c, Hex(0x8A6444), SmoothStep(0.72f, 0.8f, height));
      } else if (climate == "tundra") {
        c = Mix(Hex(0xF0F4F8), Hex(0xB8C8D8), height);
        if (height < 0.34f) c = Mix(Hex(0x7898B4), Hex(0xD0DCE8), SmoothStep(0.3f, 0.34f, height));
        if (height > 0.68f) c = Mix(c, Hex(0x5A6470), SmoothStep(0.68f, 0.78f, height) * 0.8f);
        if (patches > 0.62f && height > 0.36f) c = Mix(c, Hex(0x2C4438), SmoothStep(0.62f, 0.7f, patches) * detail);
      } else if (climate == "volcanic") {
        c = Mix(Hex(0x5C544C), Hex(0x2E2A28), height);
        if (height < 0.32f) c = Mix(Hex(0x283028), Hex(0x4A443E), SmoothStep(0.28f, 0.32f, height));
        const float crack = std::fabs(patches - 0.5f);
        if (crack < 0.02f && height > 0.34f) c = Mix(Hex(0xFF6818), c, crack / 0.02f);
      } else {
        c = Mix(Hex(0x6AA048), Hex(0x2E6028), height);
        if (patches > 0.58f) c = Mix(c, Hex(0x1C441C), SmoothStep(0.58f, 0.66f, patches));
        if (height < 0.36f) c = Mix(Hex(0xD8C890), c, SmoothStep(0.34f, 0.37f, height));
        if (height < 0.33f) c = Mix(Hex(0x2A5A88), Hex(0x4A8AB0), SmoothStep(0.2f, 0.33f, height));
        if (height > 0.76f) c = Mix(c, Hex(0x8A8A80), SmoothStep(0.76f, 0.82f, height));
      }
      c = Scale(c, 0.85f + 0.3f * detail);
      job.layer.Over(x, y, c, 1);
    }
  return true;
}

// The research screen's chart: a blueprint grid without any pure black (the game keys black away).
inline bool PaintTechChart(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  const int minor = 20, major = 100;
  for (int y = 0; y < job.H(); ++y)
    for (int x = 0; x < job.W(); ++x) {
      Rgb c = Mix(Hex(0x142030), Hex(0x101820), float(y) / h);
      if (x % minor == 0 || y % minor == 0) c = Hex(0x1A2838);
      if (x % major == 0 || y % major == 0) c = Hex(0x24384C);
      job.layer.Over(x, y, c, 1);
    }
  Stroke(job.layer, RoundBox{3, 3, w - 3, h - 3, 6}, 2, Hex(0x4A6A88));
  if (job.recipe.Has("text")) {
    TextStyle title;
    title.centreX = job.W() / 2;
    title.top = 14;
    title.colour = Hex(0xC8C8B4);
    if (!Text(job, job.recipe.Text("font", "sansbold32"), job.recipe.Text("text"), title)) return false;
  }
  return true;
}

// The tactical map's backdrop: a dark grid with a soft vignette.
inline bool PaintGrid(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  const int cell = std::max(4, job.recipe.Int("cell", 24));
  for (int y = 0; y < job.H(); ++y)
    for (int x = 0; x < job.W(); ++x) {
      Rgb c = Hex(0x0C1610);
      if (x % cell == 0 || y % cell == 0) c = Hex(0x16281C);
      if (x % (cell * 4) == 0 || y % (cell * 4) == 0) c = Hex(0x1E3828);
      const float d = std::hypot(float(x) / w - 0.5f, float(y) / h - 0.5f);
      job.layer.Over(x, y, Scale(c, 1.15f - d * 0.6f), 1);
    }
  return true;
}

// The plate under the language name on the title: a bevelled bar with a globe at its left end.
inline bool PaintPlate(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  Bevel(job.layer, 0, 0, w, h, h / 4, Hex(0x2C3C54), Hex(0x141C28), Hex(0x6A88A8));
  const float side = h - 6;
  DrawGlyph(job.layer, "globe", 4, 3, side, Hex(0x3878B8), Hex(0xB8D8F0), std::nullopt, 0);
  return true;
}

// Two small footprints whose green channel is the coverage of an infantry track.
inline bool PaintFootprints(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  Fill(job.layer, Ellipse{w * 0.32f, h * 0.62f, w * 0.14f, h * 0.26f}, Rgb{0, 1, 0});
  Fill(job.layer, Ellipse{w * 0.68f, h * 0.38f, w * 0.14f, h * 0.26f}, Rgb{0, 1, 0});
  return true;
}

// A radar blip: a green glow fading to black.
inline bool PaintBlip(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  const Rgb colour = Hex(job.recipe.Colour("colour", 0x80FF80));
  const float radius = std::min(w, h) / 2;
  for (int y = 0; y < job.H(); ++y)
    for (int x = 0; x < job.W(); ++x) {
      const float d = std::hypot(float(x) + 0.5f - w / 2, float(y) + 0.5f - h / 2) / radius;
      job.layer.Add(x, y, colour, Clamp01(1 - d) * Clamp01(1 - d));
    }
  return true;
}

// A mission banner: its word in light capitals between two thin rules on black, which the game keys away.
inline bool PaintBanner(PaintJob& job) {
  const Rgb colour = Hex(job.recipe.Colour("colour", 0xF0E0A0));
  for (int x = 6; x < job.W() - 6; ++x) {
    job.layer.Over(x, 1, colour, 0.8f);
    job.layer.Over(x, job.H() - 2, colour, 0.8f);
  }
  TextStyle style;
  style.colour = colour;
  style.centreX = job.W() / 2;
  style.top = 3;
  style.maxWidth = job.W() - 16;
  style.scale = job.recipe.Float("scale", 0.9f);
  return Text(job, job.recipe.Text("font", "sansbold32"), job.recipe.Text("text", "BANNER"), style);
}

// A speck of radar noise.
inline bool PaintDot(PaintJob& job) {
  Random random(job.Seed());
  for (int y = 0; y < job.H(); ++y)
    for (int x = 0; x < job.W(); ++x) job.layer.Add(x, y, Hex(0x60C060), 0.3f + 0.5f * random.Unit());
  return true;
}

// The hidden page's surprise: a cat.
inline bool PaintKitty(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  const float s = std::min(w, h);
  VerticalGradient(job.layer, {{0, Hex(0xF8E0EC)}, {1, Hex(0xD8B8E0)}});
  const float cx = w / 2, cy = h * 0.56f;
  const Rgb fur = Hex(0xF0A040);
  Fill(job.layer,
       Polygon{{cx - s * 0.36f, cy - s * 0.12f, cx - s * 0.3f, cy - s * 0.46f, cx - s * 0.08f, cy - s * 0.28f}}, fur);
  Fill(job.layer,
       Polygon{{cx + s * 0.36f, cy - s * 0.12f, cx + s * 0.3f, cy - s * 0.46f, cx + s * 0.08f, cy - s * 0.28f}}, fur);
  Fill(job.layer,
       Polygon{{cx - s * 0.3f, cy - s * 0.18f, cx - s * 0.28f, cy - s * 0.38f, cx - s * 0.14f, cy - s * 0.27f}},
       Hex(0xF4B0C0));
  Fill(job.layer,
       Polygon{{cx + s * 0.3f, cy - s * 0.18f, cx + s * 0.28f, cy - s * 0.38f, cx + s * 0.14f, cy - s * 0.27f}},
       Hex(0xF4B0C0));
  Fill(job.layer, Ellipse{cx, cy, s * 0.36f, s * 0.3f}, fur);
  for (int k = -1; k <= 1; ++k)
    Fill(job.layer,
         Segment{cx + float(k) * s * 0.07f, cy - s * 0.28f, cx + float(k) * s * 0.06f, cy - s * 0.18f, s * 0.018f},
         Hex(0xC87020));
  for (int side = -1; side <= 1; side += 2) {
    const float ex = cx + float(side) * s * 0.13f, ey = cy - s * 0.04f;
    Fill(job.layer, Ellipse{ex, ey, s * 0.07f, s * 0.055f}, Hex(0x70C050));
    Fill(job.layer, Ellipse{ex, ey, s * 0.018f, s * 0.05f}, Hex(0x101010));
    Fill(job.layer, Circle{ex + s * 0.02f, ey - s * 0.02f, s * 0.012f}, Hex(0xFFFFFF));
    for (int k = -1; k <= 1; ++k)
      Fill(job.layer,
           Segment{cx + float(side) * s * 0.1f, cy + s * 0.1f, cx + float(side) * s * 0.42f,
                   cy + s * 0.06f + float(k) * s * 0.05f, s * 0.006f},
           Hex(0x402010));
  }
  Fill(job.layer, Polygon{{cx - s * 0.04f, cy + s * 0.06f, cx + s * 0.04f, cy + s * 0.06f, cx, cy + s * 0.11f}},
       Hex(0xE07090));
  Fill(job.layer, Ring{cx - s * 0.035f, cy + s * 0.11f, s * 0.035f, s * 0.006f}, Hex(0x402010));
  Fill(job.layer, Ring{cx + s * 0.035f, cy + s * 0.11f, s * 0.035f, s * 0.006f}, Hex(0x402010));
  return true;
}

// The glowing name drawn additively over the title and the demonstration games; black is nothing.
inline bool PaintLogo(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  TextStyle style;
  style.centreX = job.W() / 2;
  style.top = 1;
  style.maxWidth = job.W() - 8;
  if (!Text(job, job.recipe.Text("font", "logo72"), job.recipe.Text("text", "TIDEFRONT"), style)) return false;
  const float lineY = h - 4;
  Fill(job.layer, Segment{w * 0.15f, lineY, w * 0.85f, lineY, 1}, Hex(0x40A0FF));
  return true;
}

// The HUD: the status strip, the minimap well and the corner buttons (bottom), or the group panel (groups).
inline bool PaintHud(PaintJob& job) {
  const float w = float(job.W()), h = float(job.H());
  const Rgb top = Hex(0x2C3848), bottom = Hex(0x1C2430), rim = Hex(0x607894);
  Bevel(job.layer, 0, 0, w, h + 8, 0, top, bottom, rim);
  if (job.recipe.Text("part") == "groups") {
    Fill(job.layer, RoundBox{4, 16, w - 4, h - 4, 4}, Hex(0x1A2028));
    Stroke(job.layer, RoundBox{4, 16, w - 4, h - 4, 4}, 1, Scale(rim, 0.7f));
    for (int row = 1; row < 10; ++row) {
      const float y = 16 + float(row) * (h - 20) / 10;
      Fill(job.layer, Segment{8, y, w - 8, y, 0.4f}, Hex(0x2A3440));
    }
    return true;
  }
  // The status strip along the top, where names, credits and power are written.
  Fill(job.layer, RoundBox{0, 0, w, 13, 0}, Hex(0x1A2028));
  Fill(job.layer, Segment{0, 13, w, 13, 0.5f}, rim);
  // The minimap well: its inside stays black, so the minimap shows through.
  const float mapLeft = float(job.recipe.Int("mapx", 4)), mapTop = float(job.recipe.Int("mapy", 16));
  const float mapSize = float(job.recipe.Int("mapsize", 120));
  Stroke(job.layer, RoundBox{mapLeft - 3, mapTop - 3, mapLeft + mapSize + 3, mapTop + mapSize + 3, 3}, 2, rim);
  for (int y = int(mapTop); y < int(mapTop + mapSize); ++y)
    for (int x = int(mapLeft); x < int(mapLeft + mapSize); ++x) std::fill_n(job.layer.At(x, y), 4, 0.0f);
  // The recess between the minimap and the command area, where the selection's details appear.
  const float recessLeft = mapLeft + mapSize + 8;
  const RoundBox recess{recessLeft, mapTop, std::max(recessLeft + 8, w - 348), h - 4, 4};
  Fill(job.layer, recess, Hex(0x202834));
  Stroke(job.layer, recess, 1, Scale(rim, 0.6f));
  // Corner buttons: two columns of small symbol buttons at the right edge.
  struct CornerButton {
    float x, y;
    const char* glyph;
  } buttons[] = {{w - 22, 18, "grid"}, {w - 22, 38, "pause"}, {w - 22, 58, "question"}, {w - 22, 78, "menu"},
                 {w - 44, 18, "hide"}, {w - 44, 38, "home"},  {w - 44, 58, "selectall"}};
  for (const CornerButton& b : buttons) {
    Bevel(job.layer, b.x, b.y, b.x + 20, b.y + 20, 4, Hex(0x46688C), Hex(0x22364C), Hex(0x0C1420));
    DrawGlyph(job.layer, b.glyph, b.x + 4, b.y + 4, 12, Hex(0xE8F0F8), Hex(0x203040), std::nullopt, 0);
  }
  return true;
}

// Draws a recipe into a picture of its size; false with the error set when the kind or a parameter is wrong.
inline bool PaintPicture(const PictureRecipe& recipe, const FontSource& fonts, Bitmap& out, std::string& error) {
  static const std::map<std::string, std::function<bool(PaintJob&)>> painters = {
      {"glyph", PaintGlyph},
      {"strip", PaintStrip},
      {"shapes", PaintShapes},
      {"symbols", PaintSymbols},
      {"medals", PaintMedals},
      {"palette", PaintPalette},
      {"panel", PaintPanel},
      {"button", PaintButton},
      {"tab", PaintTab},
      {"checkbox", PaintCheckbox},
      {"ring", PaintRing},
      {"zoombar", PaintZoomBar},
      {"knob", PaintKnob},
      {"title", PaintTitle},
      {"splash", PaintSplash},
      {"credits", PaintCredits},
      {"clouds", PaintClouds},
      {"weather", PaintWeather},
      {"loading", PaintLoading},
      {"climate", PaintClimate},
      {"techchart", PaintTechChart},
      {"grid", PaintGrid},
      {"plate", PaintPlate},
      {"footprints", PaintFootprints},
      {"blip", PaintBlip},
      {"banner", PaintBanner},
      {"dot", PaintDot},
      {"kitty", PaintKitty},
      {"logo", PaintLogo},
      {"hud", PaintHud},
      {"splotch", [](PaintJob& job) { return PaintSplotch(job.recipe, job.layer); }},
      {"texture", [](PaintJob& job) { return PaintTexture(job.recipe, job.layer); }},
  };
  auto painter = painters.find(recipe.kind);
  if (painter == painters.end()) {
    error = recipe.name + ": unknown kind " + recipe.kind;
    return false;
  }
  Layer layer(recipe.width, recipe.height);
  PaintJob job{recipe, fonts, layer, error};
  if (!painter->second(job)) {
    error = recipe.name + ": " + error;
    return false;
  }
  // Keyed sprites get a dark rim where their edges meet the key; unkeyed pictures lie on black.
  const Rgb backdrop = recipe.key && *recipe.key != 0 ? Hex(0x101010) : Rgb{};
  if (!Flatten(layer, recipe.key, backdrop, out)) {
    error = recipe.name + ": no memory for the picture";
    return false;
  }
  return true;
}

// A command icon from a sprite recipe: its first frame (angle 0) on a dark bevelled plate, opaque, and holding
// neither key colour. plate=RRGGBB asks for it; zoom scales the sprite onto the icon.
inline bool PaintSpriteIcon(const PictureRecipe& recipe, const PictureWriter& write, std::string& error) {
  std::vector<SpritePart> parts;
  for (const std::string& text : recipe.List("part")) {
    SpritePart part;
    if (!ParseSpritePart(text, part, error)) return false;
    parts.push_back(part);
  }
  if (parts.empty() || recipe.name.find("%04d") != std::string::npos) {
    error = "an icon is one picture drawn from at least one part";
    return false;
  }
  const int width = recipe.width, height = recipe.height;
  SpriteLayers layers{Layer(width, height), Layer(width, height), Layer(width, height)};
  const Rgb plate = Hex(recipe.Colour("plate", 0x202830));
  Bevel(layers.frame, 0, 0, float(width), float(height), 0, Mix(plate, Rgb{1, 1, 1}, 0.12f), Scale(plate, 0.75f),
        Hex(recipe.Colour("plateedge", 0x0C1014)));
  const float scale = recipe.Float("scale", 1) * recipe.Float("zoom", 1);
  PaintSpriteFrame(parts, 0, recipe.Float("phase", 0), scale, false, 0, 0, layers);
  Bitmap icon;
  if (!Flatten(layers.frame, std::nullopt, plate, icon)) {
    error = "no memory for the picture";
    return false;
  }
  // Icons are drawn without a key: neither key colour may appear in them.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = icon.GetPixel(x, y);
      if (colour == 0x000000) icon.PutPixel(x, y, 0x010101);
      if (colour == 0xFF00FF) icon.PutPixel(x, y, 0xFE00FE);
    }
  return write(recipe.name, icon, error);
}

// Draws a recipe and hands every picture it makes to the writer: a sprite gives its whole series with shadows and
// team masks, an effect its frames, a mask set its 32 masks, every other kind the one picture of the recipe's name.
inline bool PaintPictures(const PictureRecipe& recipe, const FontSource& fonts, const PictureWriter& write,
                          std::string& error) {
  if (recipe.kind == "maskset") {
    if (!PaintMaskSet(recipe, write, error)) {
      error = recipe.name + ": " + error;
      return false;
    }
    return true;
  }
  if (recipe.kind == "sprite") {
    if (!(recipe.Has("plate") ? PaintSpriteIcon(recipe, write, error) : PaintSprite(recipe, write, error))) {
      error = recipe.name + ": " + error;
      return false;
    }
    return true;
  }
  if (recipe.kind == "effect") {
    if (!PaintEffect(recipe, write, error)) {
      error = recipe.name + ": " + error;
      return false;
    }
    return true;
  }
  Bitmap picture;
  return PaintPicture(recipe, fonts, picture, error) && write(recipe.name, picture, error);
}

}  // namespace art
