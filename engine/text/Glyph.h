// Glyph objects: small pictures cut out of a larger bitmap once and drawn many times, in four storage forms.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/graphics/Bitmap.h"

// The common interface; in every kind the colour 0xFF00FF of the source marks transparent pixels.
class Glyph {
 public:
  Glyph() = default;
  virtual ~Glyph() = default;
  Glyph(const Glyph&) = delete;
  Glyph& operator=(const Glyph&) = delete;

  // Cuts the region from the source; a width or height of 0 means the source's width or height.
  virtual bool Build(const Bitmap* source, int x, int y, int width, int height);
  // Puts the glyph's top left at (x, y).
  virtual void Draw(Bitmap* target, int x, int y, Opacity opacity);
};

// A copy of the region, drawn keyed with the given opacity.
class BitmapGlyph : public Glyph {
 public:
  bool Build(const Bitmap* source, int x, int y, int width, int height) override;
  void Draw(Bitmap* target, int x, int y, Opacity opacity) override;

  Bitmap picture;
};

// The horizontal runs of visible pixels: count, then per run x, y, count and the pixel words.
class RunListGlyph : public Glyph {
 public:
  ~RunListGlyph() override;
  bool Build(const Bitmap* source, int x, int y, int width, int height) override;
  void Draw(Bitmap* target, int x, int y, Opacity opacity) override;
  // The packed list's number of int32 entries; 0 before a successful Build.
  int GetDataSize() const;
  void FreeRuns() {}

  int32_t* runs = nullptr;
};

// Every visible pixel as a position and a colour.
class PixelListGlyph : public Glyph {
 public:
  bool Build(const Bitmap* source, int x, int y, int width, int height) override;
  void Draw(Bitmap* target, int x, int y, Opacity opacity) override;
  void ComputeBounds();

  Array<uint16_t> positions;  // x, y pairs relative to the region
  Array<uint32_t> colours;
  uint16_t maxX = 0;
  uint16_t minX = 0;
  uint16_t maxY = 0;
  uint16_t minY = 0;
};

// A colour picture with an AND mask: the target keeps its pixels where the mask is white.
class MaskedGlyph : public Glyph {
 public:
  bool Build(const Bitmap* source, int x, int y, int width, int height) override;
  void Draw(Bitmap* target, int x, int y, Opacity opacity) override;

  Bitmap mask;
  Bitmap colour;
};
