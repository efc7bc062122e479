// Small vector symbols (order markers, stances, buttons) and the pixel-art symbols of the tactical map.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/picturemaker/Canvas.h"

namespace art {

using Shape = std::function<float(float, float)>;

inline Shape Union(Shape a, Shape b) {
  return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
inline Shape Cut(Shape a, Shape b) {
  return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
inline Shape Both(Shape a, Shape b) {
  return [a, b](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

// One part of a symbol and which of the symbol's two colours it takes.
struct GlyphPart {
  Shape shape;
  int tone = 0;
};

// The parts of a named symbol drawn in the square at (x0, y0) of side s; empty for an unknown name.
inline std::vector<GlyphPart> MakeGlyph(const std::string& name, float x0, float y0, float s) {
  // Unit coordinates: u and v run 0-1 across the square; distances scale with the side.
  auto X = [=](float u) { return x0 + u * s; };
  auto Y = [=](float v) { return y0 + v * s; };
  auto W = [=](float w) { return w * s; };
  auto poly = [&](std::initializer_list<float> uv) {
    Polygon p;
    bool isX = true;
    for (float value : uv) {
      p.points.push_back(isX ? X(value) : Y(value));
      isX = !isX;
    }
    return Shape(p);
  };
  auto seg = [&](float u0, float v0, float u1, float v1, float w) {
    return Shape(Segment{X(u0), Y(v0), X(u1), Y(v1), W(w)});
  };
  auto circle = [&](float u, float v, float r) { return Shape(Circle{X(u), Y(v), W(r)}); };
  auto ring = [&](float u, float v, float r, float w) { return Shape(Ring{X(u), Y(v), W(r), W(w)}); };
  auto box = [&](float u0, float v0, float u1, float v1, float r) {
    return Shape(RoundBox{X(u0), Y(v0), X(u1), Y(v1), W(r)});
  };

  if (name == "arrow")  // the mouse pointer, its tip at the top-left corner
    return {{poly({0.04f, 0.04f, 0.04f, 0.76f, 0.22f, 0.60f, 0.36f, 0.90f, 0.48f, 0.85f, 0.34f, 0.56f, 0.58f, 0.56f})}};
  if (name == "move") {  // four chevrons closing on the target
    Shape all = ring(0.5f, 0.5f, 0.12f, 0.05f);
    all = Union(all, poly({0.5f, 0.36f, 0.36f, 0.12f, 0.64f, 0.12f}));
    all = Union(all, poly({0.5f, 0.64f, 0.36f, 0.88f, 0.64f, 0.88f}));
    all = Union(all, poly({0.36f, 0.5f, 0.12f, 0.36f, 0.12f, 0.64f}));
    all = Union(all, poly({0.64f, 0.5f, 0.88f, 0.36f, 0.88f, 0.64f}));
    return {{all}};
  }
  if (name == "attack" || name == "crosshair") {
    Shape all = ring(0.5f, 0.5f, 0.32f, 0.06f);
    all = Union(all, seg(0.5f, 0.06f, 0.5f, 0.34f, 0.05f));
    all = Union(all, seg(0.5f, 0.66f, 0.5f, 0.94f, 0.05f));
    all = Union(all, seg(0.06f, 0.5f, 0.34f, 0.5f, 0.05f));
    all = Union(all, seg(0.66f, 0.5f, 0.94f, 0.5f, 0.05f));
    return {{all}, {circle(0.5f, 0.5f, 0.07f), 1}};
  }
  if (name == "exclamation")
    return {{Union(poly({0.30f, 0.04f, 0.70f, 0.04f, 0.58f, 0.66f, 0.42f, 0.66f}), circle(0.5f, 0.84f, 0.13f))}};
  if (name == "star") return {{Shape(Star(X(0.5f), Y(0.54f), W(0.48f), W(0.2f), 5))}};
  if (name == "nuke") {  // a warning disc with three dark blades
    Shape blades = [=](float x, float y) {
      const float angle = std::atan2(y - Y(0.5f), x - X(0.5f)) + float(M_PI) / 2;
      const float sector = std::fmod(angle + 8 * float(M_PI), 2 * float(M_PI) / 3) - float(M_PI) / 3;
      const float r = std::hypot(x - X(0.5f), y - Y(0.5f));
      return std::max({std::fabs(sector) * r - W(0.17f), W(0.12f) - r, r - W(0.4f)});
    };
    return {{circle(0.5f, 0.5f, 0.47f)}, {Union(blades, circle(0.5f, 0.5f, 0.07f)), 1}};
  }
  if (name == "mega") {  // a shield with a star
    Shape shield = poly({0.12f, 0.08f, 0.88f, 0.08f, 0.88f, 0.5f, 0.5f, 0.94f, 0.12f, 0.5f});
    return {{shield}, {Shape(Star(X(0.5f), Y(0.44f), W(0.26f), W(0.11f), 5)), 1}};
  }
  if (name == "flag")  // the rally flag
    return {{seg(0.25f, 0.08f, 0.25f, 0.94f, 0.06f), 1}, {poly({0.3f, 0.08f, 0.9f, 0.26f, 0.3f, 0.46f})}};
  if (name == "hold") {  // a stop sign
    Polygon octagon;
    for (int i = 0; i < 8; ++i) {
      const float angle = float(M_PI) * (float(i) + 0.5f) / 4;
      octagon.points.push_back(X(0.5f + 0.46f * std::cos(angle)));
      octagon.points.push_back(Y(0.5f + 0.46f * std::sin(angle)));
    }
    return {{Shape(octagon)}, {box(0.24f, 0.42f, 0.76f, 0.58f, 0.02f), 1}};
  }
  if (name == "defend") return {{poly({0.14f, 0.08f, 0.86f, 0.08f, 0.86f, 0.48f, 0.5f, 0.94f, 0.14f, 0.48f})}};
  if (name == "engage") {  // two chevrons charging forward
    Shape a = Cut(poly({0.1f, 0.5f, 0.5f, 0.06f, 0.9f, 0.5f}), poly({0.24f, 0.56f, 0.5f, 0.28f, 0.76f, 0.56f}));
    Shape b = Cut(poly({0.1f, 0.9f, 0.5f, 0.46f, 0.9f, 0.9f}), poly({0.24f, 0.96f, 0.5f, 0.68f, 0.76f, 0.96f}));
    return {{Union(a, b)}};
  }
  if (name == "patrol") {  // a loop with an arrow head
    Shape loop = Cut(ring(0.5f, 0.5f, 0.33f, 0.08f), poly({0.5f, 0.5f, 1.0f, 0.0f, 1.0f, 0.5f}));
    return {{Union(loop, poly({0.66f, 0.1f, 0.96f, 0.34f, 0.62f, 0.44f}))}};
  }
  if (name == "explore")  // a compass needle in a ring
    return {{ring(0.5f, 0.5f, 0.4f, 0.06f)},
            {Union(poly({0.5f, 0.12f, 0.62f, 0.5f, 0.38f, 0.5f}), poly({0.38f, 0.5f, 0.62f, 0.5f, 0.5f, 0.88f})), 1}};
  if (name == "scavenge") {  // a gear
    Shape gear = [=](float x, float y) {
      const float angle = std::atan2(y - Y(0.5f), x - X(0.5f));
      const float r = std::hypot(x - X(0.5f), y - Y(0.5f));
      const float teeth = std::cos(angle * 8) > 0.2f ? W(0.44f) : W(0.32f);
      return std::max(r - teeth, W(0.12f) - r);
    };
    return {{gear}};
  }
  if (name == "right")
    return {{poly({0.1f, 0.3f, 0.5f, 0.3f, 0.5f, 0.08f, 0.94f, 0.5f, 0.5f, 0.92f, 0.5f, 0.7f, 0.1f, 0.7f})}};
  if (name == "cross" || name == "x")
    return {{Union(seg(0.18f, 0.18f, 0.82f, 0.82f, 0.11f), seg(0.82f, 0.18f, 0.18f, 0.82f, 0.11f))}};
  if (name == "check") return {{Union(seg(0.14f, 0.52f, 0.4f, 0.8f, 0.1f), seg(0.4f, 0.8f, 0.88f, 0.18f, 0.1f))}};
  if (name == "cloak") {  // shimmering rings: the cloaked unit's outline
    Shape rings = Union(ring(0.5f, 0.5f, 0.38f, 0.05f), ring(0.5f, 0.5f, 0.22f, 0.05f));
    return {{Union(rings, circle(0.5f, 0.5f, 0.07f))}};
  }
  if (name == "share")  // three joined dots
    return {{Union(Union(seg(0.3f, 0.5f, 0.7f, 0.25f, 0.05f), seg(0.3f, 0.5f, 0.7f, 0.75f, 0.05f)),
                   Union(Union(circle(0.3f, 0.5f, 0.13f), circle(0.7f, 0.25f, 0.13f)), circle(0.7f, 0.75f, 0.13f)))}};
  if (name == "chat")  // a speech bubble
    return {{Union(box(0.1f, 0.14f, 0.9f, 0.68f, 0.16f), poly({0.26f, 0.6f, 0.5f, 0.6f, 0.24f, 0.9f}))}};
  if (name == "grid") {  // the tactical map
    Shape frame = Cut(box(0.12f, 0.12f, 0.88f, 0.88f, 0.04f), box(0.2f, 0.2f, 0.8f, 0.8f, 0.0f));
    return {{Union(Union(frame, seg(0.5f, 0.2f, 0.5f, 0.8f, 0.04f)), seg(0.2f, 0.5f, 0.8f, 0.5f, 0.04f))}};
  }
  if (name == "pause") return {{Union(box(0.24f, 0.16f, 0.42f, 0.84f, 0.03f), box(0.58f, 0.16f, 0.76f, 0.84f, 0.03f))}};
  if (name == "question") {
    Shape hook = Cut(ring(0.5f, 0.34f, 0.2f, 0.08f), poly({0.5f, 0.34f, 0.0f, 0.42f, 0.0f, 0.9f, 0.5f, 0.9f}));
    return {{Union(Union(hook, seg(0.5f, 0.54f, 0.5f, 0.64f, 0.08f)), circle(0.5f, 0.84f, 0.08f))}};
  }
  if (name == "menu")
    return {{Union(Union(box(0.16f, 0.2f, 0.84f, 0.32f, 0.03f), box(0.16f, 0.44f, 0.84f, 0.56f, 0.03f)),
                   box(0.16f, 0.68f, 0.84f, 0.8f, 0.03f))}};
  if (name == "hide") return {{poly({0.14f, 0.3f, 0.86f, 0.3f, 0.5f, 0.76f})}};
  if (name == "home")
    return {{Union(poly({0.5f, 0.1f, 0.92f, 0.5f, 0.08f, 0.5f}), box(0.2f, 0.46f, 0.8f, 0.9f, 0.0f))}};
  if (name == "selectall") {
    Shape frame = Cut(box(0.12f, 0.12f, 0.88f, 0.88f, 0.0f), box(0.22f, 0.22f, 0.78f, 0.78f, 0.0f));
    Shape dashes = [=](float x, float y) {
      const float u = (x - x0) / s;
      const float v = (y - y0) / s;
      return (std::fmod(u + v, 0.25f) < 0.13f) ? -1.0f : 1.0f;
    };
    return {{Both(frame, dashes)}, {box(0.36f, 0.36f, 0.64f, 0.64f, 0.0f), 1}};
  }
  if (name == "globe")
    return {{circle(0.5f, 0.5f, 0.44f)},
            {Union(Union(ring(0.5f, 0.5f, 0.44f, 0.04f), Shape(Ellipse{X(0.5f), Y(0.5f), W(0.18f), W(0.44f)})),
                   seg(0.08f, 0.5f, 0.92f, 0.5f, 0.03f)),
             1}};
  // The command menu's order and technology symbols.
  if (name == "eye")  // an eye: a lens with its pupil
    return {{Both(circle(0.5f, 1.02f, 0.72f), circle(0.5f, -0.02f, 0.72f))}, {circle(0.5f, 0.5f, 0.13f), 1}};
  if (name == "bolt")  // a lightning bolt
    return {{poly({0.58f, 0.04f, 0.2f, 0.56f, 0.46f, 0.56f, 0.36f, 0.96f, 0.8f, 0.4f, 0.54f, 0.4f, 0.66f, 0.04f})}};
  if (name == "infinity") return {{Union(ring(0.3f, 0.5f, 0.17f, 0.07f), ring(0.7f, 0.5f, 0.17f, 0.07f))}};
  if (name == "plus") return {{Union(box(0.42f, 0.14f, 0.58f, 0.86f, 0.02f), box(0.14f, 0.42f, 0.86f, 0.58f, 0.02f))}};
  if (name == "minus") return {{box(0.14f, 0.42f, 0.86f, 0.58f, 0.02f)}};
  if (name == "wrench") {  // an open-jawed spanner on a diagonal
    Shape head = Cut(circle(0.3f, 0.3f, 0.2f), poly({0.3f, 0.3f, 0.06f, 0.14f, 0.14f, 0.06f}));
    return {{Union(Cut(head, circle(0.22f, 0.22f, 0.09f)), seg(0.38f, 0.38f, 0.86f, 0.86f, 0.14f))}};
  }
  if (name == "gate")  // two posts with a bar between them
    return {{Union(Union(box(0.08f, 0.18f, 0.26f, 0.86f, 0.02f), box(0.74f, 0.18f, 0.92f, 0.86f, 0.02f)),
                   Union(box(0.26f, 0.34f, 0.74f, 0.46f, 0.0f), box(0.26f, 0.58f, 0.74f, 0.7f, 0.0f)))}};
  if (name == "flask")  // a laboratory flask
    return {{Union(box(0.4f, 0.08f, 0.6f, 0.4f, 0.02f), poly({0.4f, 0.36f, 0.6f, 0.36f, 0.88f, 0.9f, 0.12f, 0.9f}))},
            {poly({0.3f, 0.62f, 0.7f, 0.62f, 0.82f, 0.86f, 0.18f, 0.86f}), 1}};
  if (name == "rank2" || name == "rank3") {  // rank chevrons, two or three
    auto chevron = [&](float v) {
      return poly({0.1f, v + 0.26f, 0.5f, v, 0.9f, v + 0.26f, 0.9f, v + 0.4f, 0.5f, v + 0.14f, 0.1f, v + 0.4f});
    };
    if (name == "rank2") return {{Union(chevron(0.14f), chevron(0.44f))}};
    return {{Union(Union(chevron(0.04f), chevron(0.31f)), chevron(0.58f))}};
  }
  if (name == "bullets")  // three rounds side by side
    return {{Union(Union(box(0.14f, 0.3f, 0.3f, 0.88f, 0.06f), box(0.42f, 0.3f, 0.58f, 0.88f, 0.06f)),
                   box(0.7f, 0.3f, 0.86f, 0.88f, 0.06f))},
            {Union(Union(circle(0.22f, 0.26f, 0.08f), circle(0.5f, 0.26f, 0.08f)), circle(0.78f, 0.26f, 0.08f)), 1}};
  return {};
}

// Draws a named symbol with an outline around all its parts; false for an unknown name.
inline bool DrawGlyph(Layer& layer, const std::string& name, float x0, float y0, float side, Rgb colour, Rgb second,
                      std::optional<Rgb> outline, float outlineWidth) {
  const std::vector<GlyphPart> parts = MakeGlyph(name, x0, y0, side);
  if (parts.empty()) return false;
  if (outline) {
    Shape all = parts[0].shape;
    for (size_t i = 1; i < parts.size(); ++i) all = Union(all, parts[i].shape);
    Fill(
        layer, [&](float x, float y) { return all(x, y) - outlineWidth; }, *outline);
  }
  for (const GlyphPart& part : parts) Fill(layer, part.shape, part.tone == 0 ? colour : second);
  return true;
}

// The 23 tactical-map symbols as 8 x 8 pixel art ('#' = ink), cell 0 blank.
inline const std::vector<std::vector<const char*>>& TacticalSymbols() {
  static const std::vector<std::vector<const char*>> symbols = {
      {"........", "........", "........", "........", "........", "........", "........", "........"},
      // 1 anti mix: crossed lines
      {"##....##", "###..###", ".######.", "..####..", "..####..", ".######.", "###..###", "##....##"},
      // 2 anti land: a gun over the ground
      {"........", ".######.", ".######.", "...##...", "...##...", "........", "########", "########"},
      // 3 anti air: two chevrons up
      {"...##...", "..####..", ".##..##.", "##....##", "...##...", "..####..", ".##..##.", "##....##"},
      // 4 anti sea: waves
      {"........", ".##..##.", "##.##.##", "#..##..#", ".##..##.", "##.##.##", "#..##..#", "........"},
      // 5 electric: a bolt
      {"....###.", "...###..", "..###...", ".######.", "..####..", "..###...", ".###....", ".##....."},
      // 6 land factory: L
      {"........", ".##.....", ".##.....", ".##.....", ".##.....", ".##.....", ".######.", ".######."},
      // 7 air factory: A
      {"...##...", "..####..", ".##..##.", ".##..##.", ".######.", ".##..##.", ".##..##.", "........"},
      // 8 sea factory: S
      {"..####..", ".##..##.", ".##.....", "..####..", ".....##.", ".##..##.", "..####..", "........"},
      // 9 intel: an eye
      {"........", "..####..", ".#....#.", "#..##..#", "#..##..#", ".#....#.", "..####..", "........"},
      // 10 anti intel: a struck-out eye
      {".......#", "..####..", ".#...##.", "#..##..#", "#.###..#", ".##...#.", "..####..", "#......."},
      // 11 transport: T
      {"........", ".######.", ".######.", "...##...", "...##...", "...##...", "...##...", "........"},
      // 12 artillery: a raised barrel
      {"......##", ".....##.", "....##..", ".####...", "######..", "######..", ".#..#...", "........"},
      // 13 engineer: a cross
      {"...##...", "...##...", "...##...", "########", "########", "...##...", "...##...", "...##..."},
      // 14 missile: a slim arrow
      {"...##...", "..####..", "...##...", "...##...", "...##...", "...##...", "..####..", ".##..##."},
      // 15 anti missile: a ringed cross
      {"..####..", ".#.##.#.", "#..##..#", "########", "########", "#..##..#", ".#.##.#.", "..####.."},
      // 16 shield
      {"########", "#......#", "#.####.#", "#.####.#", ".#.##.#.", ".#....#.", "..#..#..", "...##..."},
      // 17 energy: a battery
      {"..####..", ".######.", ".#....#.", ".#.##.#.", ".#.##.#.", ".#....#.", ".#....#.", ".######."},
      // 18 disruptor: rings
      {"..####..", ".#....#.", "#..##..#", "#.#..#.#", "#.#..#.#", "#..##..#", ".#....#.", "..####.."},
      // 19 ore storage: a stacked crystal
      {"...##...", "..####..", ".######.", "########", ".######.", "..####..", "...##...", "........"},
      // 20 specialized mine: a burst
      {"#..##..#", ".#.##.#.", "..####..", "########", "########", "..####..", ".#.##.#.", "#..##..#"},
      // 21 research lab: R
      {".#####..", ".##..##.", ".##..##.", ".#####..", ".####...", ".##.##..", ".##..##.", "........"},
      // 22 headquarters: H
      {".##..##.", ".##..##.", ".##..##.", ".######.", ".######.", ".##..##.", ".##..##.", "........"},
  };
  return symbols;
}

}  // namespace art
