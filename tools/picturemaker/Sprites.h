// The sprite painter: a numbered series of frames (angles of a turning unit, or the steps of an idle animation)
// drawn from a vector recipe of shapes in unit space, each frame with its shadow ("s") and team-colour mask ("c").
//
// A sprite recipe lists its shapes as "part" values, drawn in order, each "<form> <numbers> #RRGGBB [options]":
//   box x0 y0 x1 y1 [r]     circle x y radius       ellipse x y rx ry
//   line x0 y0 x1 y1 width  poly x y x y ...        block x0 y0 x1 y1 height (a raised box: roof over a front face)
// Unit space is pixels from the picture's centre, nose up (angle 0), y growing down. Options: team (on the team
// mask), flat (no bevel), mirror (also drawn mirrored across x = 0), noshadow, noise:amount, slide:dx:dy (moved by
// the frame's phase), spin:x:y:degrees (turned about x, y by the phase), show:from:to (drawn only while the
// phase lies in from..to). The recipe's own parameters: angles=N (frame k is turned k * 360 / N degrees clockwise)
// or frames=N (frame k has the phase k / N, or the k-th value of phases=...; a single frame has phase=...), scale,
// shadow=dx:dy or none, team=none, wreck=1 (burnt-out colours) and like="<earlier recipe>" (its parts, scale, shadow
// and team).
#pragma once

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/picturemaker/Canvas.h"
#include "tools/picturemaker/Recipe.h"

namespace art {

// One shape of a sprite with how it is painted.
struct SpritePart {
  enum class Form { Box, Circle, Ellipse, Line, Poly, Block };
  Form form = Form::Box;
  std::vector<float> numbers;
  Rgb colour;
  bool team = false;
  bool flat = false;
  bool mirror = false;
  bool shadow = true;
  float noise = 0;
  float slideX = 0, slideY = 0;
  float spinX = 0, spinY = 0, spinDegrees = 0;
  float showFrom = 0, showTo = 2;
};

inline std::vector<std::string> SplitBlanks(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

inline std::vector<float> SplitNumbers(const std::string& text, char separator) {
  std::vector<float> numbers;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(separator, start), text.size());
    numbers.push_back(float(std::atof(text.substr(start, end - start).c_str())));
    start = end + 1;
  }
  return numbers;
}

// Reads one "part" value; false with the error set when it is malformed.
inline bool ParseSpritePart(const std::string& text, SpritePart& part, std::string& error) {
  const std::vector<std::string> words = SplitBlanks(text);
  struct FormName {
    const char* name;
    SpritePart::Form form;
    size_t minimum;  // numbers needed
  };
  static const FormName forms[] = {{"box", SpritePart::Form::Box, 4},         {"circle", SpritePart::Form::Circle, 3},
                                   {"ellipse", SpritePart::Form::Ellipse, 4}, {"line", SpritePart::Form::Line, 5},
                                   {"poly", SpritePart::Form::Poly, 6},       {"block", SpritePart::Form::Block, 5}};
  const FormName* form = nullptr;
  for (const FormName& candidate : forms)
    if (!words.empty() && words[0] == candidate.name) form = &candidate;
  if (!form) {
    error = "a part starts with box, circle, ellipse, line, poly or block: " + text;
    return false;
  }
  part = SpritePart{};
  part.form = form->form;
  size_t i = 1;
  for (; i < words.size() && words[i][0] != '#'; ++i) {
    char* end = nullptr;
    const float value = std::strtof(words[i].c_str(), &end);
    if (!end || *end != 0) {
      error = "a part's numbers come before its #colour: " + text;
      return false;
    }
    part.numbers.push_back(value);
  }
  uint32_t colour = 0;
  if (i >= words.size() || !ParseHex(words[i].substr(1), colour)) {
    error = "a part needs a #RRGGBB colour: " + text;
    return false;
  }
  part.colour = Hex(colour);
  if (part.numbers.size() < form->minimum || (form->form == SpritePart::Form::Poly && part.numbers.size() % 2 != 0)) {
    error = "a part has too few numbers: " + text;
    return false;
  }
  for (++i; i < words.size(); ++i) {
    const std::string& option = words[i];
    const size_t colon = option.find(':');
    const std::string name = option.substr(0, colon);
    const std::vector<float> values =
        colon == std::string::npos ? std::vector<float>{} : SplitNumbers(option.substr(colon + 1), ':');
    if (name == "team") {
      part.team = true;
    } else if (name == "flat") {
      part.flat = true;
    } else if (name == "mirror") {
      part.mirror = true;
    } else if (name == "noshadow") {
      part.shadow = false;
    } else if (name == "noise" && values.size() == 1) {
      part.noise = values[0];
    } else if (name == "slide" && values.size() == 2) {
      part.slideX = values[0];
      part.slideY = values[1];
    } else if (name == "spin" && values.size() == 3) {
      part.spinX = values[0];
      part.spinY = values[1];
      part.spinDegrees = values[2];
    } else if (name == "show" && values.size() == 2) {
      part.showFrom = values[0];
      part.showTo = values[1];
    } else {
      error = "unknown part option " + option;
      return false;
    }
  }
  return true;
}

// The signed distance of a part (negative inside) at a point of unit space; the block's two faces come apart in
// PaintSpriteFrame, so here a block is its whole outline.
inline float PartDistance(const SpritePart& part, float x, float y) {
  const std::vector<float>& n = part.numbers;
  switch (part.form) {
    case SpritePart::Form::Box:
      return RoundBox{std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]), std::max(n[1], n[3]),
                      n.size() > 4 ? n[4] : 0}(x, y);
    case SpritePart::Form::Circle:
      return Circle{n[0], n[1], n[2]}(x, y);
    case SpritePart::Form::Ellipse:
      return Ellipse{n[0], n[1], n[2], n[3]}(x, y);
    case SpritePart::Form::Line:
      return Segment{n[0], n[1], n[2], n[3], n[4] / 2}(x, y);
    case SpritePart::Form::Poly:
      return Polygon{n}(x, y);
    case SpritePart::Form::Block:
      return RoundBox{n[0], n[1] - n[4], n[2], n[3], 1}(x, y);
  }
  return 1e9f;
}

// What one frame is drawn into: the picture, its shadow silhouette and its team coverage.
struct SpriteLayers {
  Layer frame;
  Layer shadow;
  Layer team;
};

// Paints frame `index` of a sprite: the angle turns the whole sprite clockwise, the phase moves the animated parts.
inline void PaintSpriteFrame(const std::vector<SpritePart>& parts, float angleDegrees, float phase, float scale,
                             bool wreck, float shadowX, float shadowY, SpriteLayers& layers) {
  const int width = layers.frame.width, height = layers.frame.height;
  const float centreX = float(width) / 2, centreY = float(height) / 2;
  const float turn = angleDegrees * float(M_PI) / 180;
  const float cosTurn = std::cos(turn), sinTurn = std::sin(turn);
  // Light falls from the top left of the screen whatever the sprite's angle, so a turning unit stays lit alike.
  const float lightX = -0.7071f, lightY = -0.7071f;
  const float bevel = std::max(1.5f, 1.2f * scale);
  const Rgb burnt = Hex(0x2A2420);

  struct Placed {
    const SpritePart* part;
    bool mirrored;
    bool front;  // a block's front face
  };
  std::vector<Placed> order;
  for (const SpritePart& part : parts) {
    if (phase < part.showFrom || phase >= part.showTo) continue;
    for (int copy = 0; copy < (part.mirror ? 2 : 1); ++copy) {
      if (part.form == SpritePart::Form::Block) order.push_back({&part, copy == 1, true});
      order.push_back({&part, copy == 1, false});
    }
  }

  // A part's distance at a screen point: back through the sprite's turn, its animation and its mirror.
  auto distanceAt = [&](const Placed& placed, float sx, float sy) {
    const float dx = sx - centreX, dy = sy - centreY;
    float ux = (dx * cosTurn + dy * sinTurn) / scale;
    float uy = (-dx * sinTurn + dy * cosTurn) / scale;
    const SpritePart& part = *placed.part;
    // Mirroring first makes the mirrored copy slide and turn the mirrored way.
    if (placed.mirrored) ux = -ux;
    ux -= part.slideX * phase;
    uy -= part.slideY * phase;
    if (part.spinDegrees != 0) {
      const float spin = -part.spinDegrees * phase * float(M_PI) / 180;
      const float rx = ux - part.spinX, ry = uy - part.spinY;
      ux = part.spinX + rx * std::cos(spin) - ry * std::sin(spin);
      uy = part.spinY + rx * std::sin(spin) + ry * std::cos(spin);
    }
    float d;
    if (part.form == SpritePart::Form::Block) {
      const std::vector<float>& n = part.numbers;
      const float x0 = std::min(n[0], n[2]), x1 = std::max(n[0], n[2]);
      const float y0 = std::min(n[1], n[3]), y1 = std::max(n[1], n[3]);
      d = placed.front ? RoundBox{x0, y1 - n[4] - 1, x1, y1, 0.5f}(ux, uy)
                       : RoundBox{x0, y0 - n[4], x1, y1 - n[4], 1}(ux, uy);
    } else {
      d = PartDistance(part, ux, uy);
    }
    return d * scale;
  };

  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float sx = float(x) + 0.5f, sy = float(y) + 0.5f;
      for (const Placed& placed : order) {
        const SpritePart& part = *placed.part;
        const float d = distanceAt(placed, sx, sy);
        if (d >= 0.5f) continue;
        const float coverage = Coverage(d);
        Rgb colour = placed.front ? Scale(part.colour, 0.55f) : part.colour;
        if (part.noise > 0) {
          const float dx = sx - centreX, dy = sy - centreY;
          const float ux = (dx * cosTurn + dy * sinTurn) / scale, uy = (-dx * sinTurn + dy * cosTurn) / scale;
          colour = Scale(colour, 1 + part.noise * (ValueNoise(ux / 2.5f + 40, uy / 2.5f + 40, 7) - 0.5f) * 2);
        }
        if (!part.flat) {
          const float depth = -d;
          if (depth < 0.9f) {
            // A dark rim keeps small shapes apart from what lies under them.
            colour = Scale(colour, 0.62f);
          } else if (depth < 0.9f + bevel) {
            const float gx = distanceAt(placed, sx + 0.5f, sy) - distanceAt(placed, sx - 0.5f, sy);
            const float gy = distanceAt(placed, sx, sy + 0.5f) - distanceAt(placed, sx, sy - 0.5f);
            const float length = std::hypot(gx, gy);
            if (length > 1e-4f) {
              const float facing = (gx * lightX + gy * lightY) / length;
              const float fade = 1 - (depth - 0.9f) / bevel;
              colour = facing > 0 ? Mix(colour, Rgb{1, 1, 1}, 0.35f * facing * fade)
                                  : Scale(colour, 1 + 0.35f * facing * fade);
            }
          }
        }
        if (wreck) {
          const float dx = sx - centreX, dy = sy - centreY;
          const float soot = ValueNoise(dx / 3 + 11, dy / 3 + 5, 19);
          colour = Mix(colour, burnt, 0.55f + 0.35f * soot);
        }
        layers.frame.Over(x, y, colour, coverage);
        layers.team.Over(x, y, part.team && !wreck ? Rgb{1, 1, 1} : Rgb{0, 0, 0}, coverage);
      }
      // The shadow is the whole silhouette, moved away from the light.
      float shadowCoverage = 0;
      for (const Placed& placed : order) {
        if (!placed.part->shadow) continue;
        shadowCoverage = std::max(shadowCoverage, Coverage(distanceAt(placed, sx - shadowX, sy - shadowY)));
      }
      layers.shadow.Over(x, y, Hex(0x808080), shadowCoverage);
    }
}

// The companion name of a frame: a blank and the letter go before the blank and digits of a numbered name, or
// before the ".bmp" of a single one, as the game looks for them.
inline std::string SpriteCompanionName(const std::string& frameName, bool numbered, char letter) {
  size_t at = frameName.rfind(".bmp");
  if (at == std::string::npos) return "";
  if (numbered) {
    while (at > 0 && std::isdigit(static_cast<unsigned char>(frameName[at - 1]))) --at;
    if (at > 0 && frameName[at - 1] == ' ') --at;
  }
  return frameName.substr(0, at) + " " + letter + frameName.substr(at);
}

// Hands each finished picture to the writer by name.
using PictureWriter = std::function<bool(const std::string& name, const Bitmap& picture, std::string& error)>;

// Draws every frame of a sprite recipe with its companions; false with the error set when the recipe is wrong.
inline bool PaintSprite(const PictureRecipe& recipe, const PictureWriter& write, std::string& error) {
  std::vector<SpritePart> parts;
  for (const std::string& text : recipe.List("part")) {
    SpritePart part;
    if (!ParseSpritePart(text, part, error)) return false;
    parts.push_back(part);
  }
  if (parts.empty()) {
    error = "a sprite needs at least one part";
    return false;
  }
  if (recipe.stream) {
    error = "sprite frames get shadows and run lists at load, so they never go into the stream";
    return false;
  }
  const int angles = recipe.Int("angles", 0);
  const int frames = angles > 0 ? angles : recipe.Int("frames", 1);
  if (frames < 1 || frames > 64 || (angles > 0 && recipe.Has("frames"))) {
    error = "a sprite has 1 to 64 angles or frames, not both";
    return false;
  }
  const size_t percent = recipe.name.find("%04d");
  const bool numbered = percent != std::string::npos;
  if (numbered != (frames > 1 || recipe.Has("angles") || recipe.Has("frames")) || recipe.name.size() < 4 ||
      recipe.name.substr(recipe.name.size() - 4) != ".bmp") {
    error = "a series is named with %04d and a single sprite without; sprites are .bmp";
    return false;
  }
  std::vector<float> phases;
  for (const std::string& value : recipe.List("phases")) phases.push_back(float(std::atof(value.c_str())));
  if (!phases.empty() && int(phases.size()) != frames) {
    error = "phases lists one value per frame";
    return false;
  }
  float shadowX = 3, shadowY = 4;
  const std::string shadowText = recipe.Text("shadow", "3:4");
  const bool shadowed = shadowText != "none";
  if (shadowed) {
    const std::vector<float> offset = SplitNumbers(shadowText, ':');
    if (offset.size() != 2) {
      error = "shadow reads dx:dy or none";
      return false;
    }
    shadowX = offset[0];
    shadowY = offset[1];
  }
  const bool wreck = recipe.Int("wreck", 0) != 0;
  // A wreck is burnt out: no team colour is left on it.
  bool teamed = recipe.Text("team") != "none" && !wreck;
  if (teamed) {
    teamed = false;
    for (const SpritePart& part : parts) teamed = teamed || part.team;
  }
  const float scale = recipe.Float("scale", 1);
  for (int k = 0; k < frames; ++k) {
    SpriteLayers layers{Layer(recipe.width, recipe.height), Layer(recipe.width, recipe.height),
                        Layer(recipe.width, recipe.height)};
    const float angle = angles > 0 ? 360.0f * float(k) / float(angles) : 0;
    float phase = angles > 0 ? 0 : (phases.empty() ? float(k) / float(frames) : phases[size_t(k)]);
    if (frames == 1) phase = recipe.Float("phase", 0);
    PaintSpriteFrame(parts, angle, phase, scale, wreck, shadowX, shadowY, layers);
    std::string name = recipe.name;
    if (numbered) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%04d", k);
      name.replace(percent, 4, digits);
    }
    Bitmap frame, shadow, team;
    // Frames stand on the black key with no pure black inside; shadows on white; team masks are coverage on black.
    if (!Flatten(layers.frame, 0x000000u, Rgb{}, frame) ||
        !Flatten(layers.shadow, std::nullopt, Rgb{1, 1, 1}, shadow) ||
        !Flatten(layers.team, std::nullopt, Rgb{}, team)) {
      error = "no memory for the picture";
      return false;
    }
    if (!write(name, frame, error)) return false;
    if (shadowed && !write(SpriteCompanionName(name, numbered, 's'), shadow, error)) return false;
    if (teamed && !write(SpriteCompanionName(name, numbered, 'c'), team, error)) return false;
  }
  return true;
}

}  // namespace art
