// The four glyph object kinds: building from a region of a bitmap, and drawing.
#include "engine/text/Glyph.h"

#include <new>

namespace {

// Pixels are compared on all 32 bits, so a key-coloured pixel with a nonzero top byte counts as
// visible.
constexpr uint32_t kGlyphKey = 0xFF00FF;

// The region a Build call asks for, with 0 standing for the source's side, or false when it leaves the source.
bool ResolveRegion(const Bitmap* source, int x, int y, int& width, int& height) {
  if (!source || !source->pixels || source->width == 0 || source->height == 0) return false;
  // Zero means the whole side, not what remains after x. On a source 16 wide, x = 4 with width 0
  // gives 4 + 16 > 16 and is refused.
  if (width == 0) width = source->width;
  if (height == 0) height = source->height;
  return x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= source->width && y + height <= source->height;
}

const uint32_t* SourceRow(const Bitmap* source, int x, int y, int row) {
  return source->pixels + size_t(y + row) * source->width + x;
}

// True when (px, py) lies inside the target's clip rectangle.
bool InsideClip(const Bitmap* target, int px, int py) {
  // The right and bottom edges are exclusive: with clipRight at 640, column 639 is the last one
  // inside.
  return px >= target->clipLeft && px < target->clipRight && py >= target->clipTop && py < target->clipBottom;
}

}  // namespace

bool Glyph::Build(const Bitmap*, int, int, int, int) { return false; }

void Glyph::Draw(Bitmap*, int, int, Opacity) {}

bool BitmapGlyph::Build(const Bitmap* source, int x, int y, int width, int height) {
  // ResolveRegion has to come first, because it replaces zero sizes with the real ones that Create
  // then uses.
  if (!ResolveRegion(source, x, y, width, height) || !picture.Create(width, height)) return false;
  picture.Blit(*source, x, y, width, height, 0, 0);
  return true;
}

void BitmapGlyph::Draw(Bitmap* target, int x, int y, Opacity opacity) {
  // Key pixels were copied into the picture as well and are left out only here. This is the one
  // kind that uses the opacity; the others ignore it.
  if (target) target->BlitKeyedOpacityAt(picture, x, y, opacity, kGlyphKey);
}

RunListGlyph::~RunListGlyph() { delete[] runs; }

// Packs the visible pixels as a run count followed by column, row, length and colours for each
// run. A single row of key, A, B, key, C becomes 2, 1, 0, 2, A, B, 4, 0, 1, C: ten entries.
bool RunListGlyph::Build(const Bitmap* source, int x, int y, int width, int height) {
  if (!ResolveRegion(source, x, y, width, height)) return false;
  // First pass sizes the packed list, second fills it.
  int32_t runCount = 0;
  int32_t entries = 1;
  for (int row = 0; row < height; ++row) {
    const uint32_t* line = SourceRow(source, x, y, row);
    // Starting each row closed keeps a run from crossing into the next row. The second pass splits
    // runs the same way, and both must agree or the fill would not match the allocated size.
    bool open = false;
    for (int column = 0; column < width; ++column) {
      const bool visible = line[column] != kGlyphKey;
      if (visible && !open) {
        ++runCount;
        entries += 3;
      }
      if (visible) ++entries;
      open = visible;
    }
  }
  int32_t* packed = new (std::nothrow) int32_t[size_t(entries)];
  if (!packed) return false;
  packed[0] = runCount;
  int32_t at = 1;
  for (int row = 0; row < height; ++row) {
    const uint32_t* line = SourceRow(source, x, y, row);
    int column = 0;
    while (column < width) {
      if (line[column] == kGlyphKey) {
        ++column;
        continue;
      }
      const int start = column;
      while (column < width && line[column] != kGlyphKey) ++column;
      packed[at++] = start;
      packed[at++] = row;
      packed[at++] = column - start;
      for (int i = start; i < column; ++i) packed[at++] = int32_t(line[i]);
    }
  }
  // The old list is dropped only once the new one is complete, so a failed rebuild leaves the
  // glyph drawable as before.
  delete[] runs;
  runs = packed;
  return true;
}

void RunListGlyph::Draw(Bitmap* target, int x, int y, Opacity) {
  if (!runs || !target || !target->pixels) return;
  const int32_t* at = runs + 1;
  for (int32_t run = 0; run < runs[0]; ++run) {
    const int runX = at[0];
    const int runY = at[1];
    const int count = at[2];
    const int32_t* colours = at + 3;
    // Stepping on before the clip test lets a skipped run still lead to the next run's header.
    at += 3 + count;
    const int py = y + runY;
    if (py < target->clipTop || py >= target->clipBottom) continue;
    // Only the part inside the clip rectangle is written.
    int first = 0;
    int last = count;
    // A run of 5 starting at column -3 with clipLeft 0 gets first = 3 and writes columns 0 and 1.
    // A run wholly outside ends with first at or past last, so nothing is written. Writes are
    // checked against the clip rectangle alone, which must therefore lie within the bitmap.
    if (x + runX < target->clipLeft) first = target->clipLeft - (x + runX);
    if (x + runX + count > target->clipRight) last = target->clipRight - (x + runX);
    uint32_t* row = target->pixels + size_t(py) * target->width;
    for (int i = first; i < last; ++i) row[x + runX + i] = uint32_t(colours[i]);
  }
}

// Counts 32-bit entries, not bytes, including the leading run count, by walking the list as Draw
// does.
int RunListGlyph::GetDataSize() const {
  if (!runs) return 0;
  int size = 1;
  const int32_t* at = runs + 1;
  for (int32_t run = 0; run < runs[0]; ++run) {
    size += 3 + at[2];
    at += 3 + at[2];
  }
  return size;
}

bool PixelListGlyph::Build(const Bitmap* source, int x, int y, int width, int height) {
  if (!ResolveRegion(source, x, y, width, height)) return false;
  positions.SetGrowBy(6);
  colours.SetGrowBy(6);
  positions.Clear();
  colours.Clear();
  if (!positions.Resize(width * height, false) || !colours.Resize(width * height / 2, false)) return false;
  for (int row = 0; row < height; ++row) {
    const uint32_t* line = SourceRow(source, x, y, row);
    for (int column = 0; column < width; ++column) {
      if (line[column] == kGlyphKey) continue;
      // Each visible pixel adds two positions and one colour, so colour i belongs to positions 2i
      // and 2i + 1. Coordinates are kept in 16 bits, which limits a region to 65536 pixels a side.
      if (!positions.Add(uint16_t(column)) || !positions.Add(uint16_t(row)) || !colours.Add(line[column])) return false;
    }
  }
  ComputeBounds();
  return true;
}

void PixelListGlyph::Draw(Bitmap* target, int x, int y, Opacity) {
  if (!target || !target->pixels) return;
  for (int32_t i = 0; i < colours.Count() && 2 * i + 1 < positions.Count(); ++i) {
    const int px = x + positions[2 * i];
    const int py = y + positions[2 * i + 1];
    if (InsideClip(target, px, py)) target->pixels[size_t(py) * target->width + px] = colours[i];
  }
}

// The bounds are inclusive and relative to the region's corner. The first pixel seeds all four; a
// glyph with no visible pixel keeps zeros, the same as one with a single pixel at the corner.
void PixelListGlyph::ComputeBounds() {
  minX = maxX = minY = maxY = 0;
  for (int32_t i = 0; 2 * i + 1 < positions.Count(); ++i) {
    const uint16_t px = positions[2 * i];
    const uint16_t py = positions[2 * i + 1];
    if (i == 0 || px < minX) minX = px;
    if (i == 0 || px > maxX) maxX = px;
    if (i == 0 || py < minY) minY = py;
    if (i == 0 || py > maxY) maxY = py;
  }
}

bool MaskedGlyph::Build(const Bitmap* source, int x, int y, int width, int height) {
  if (!ResolveRegion(source, x, y, width, height) || !mask.Create(width, height) || !colour.Create(width, height))
    return false;
  for (int row = 0; row < height; ++row) {
    const uint32_t* line = SourceRow(source, x, y, row);
    uint32_t* maskRow = mask.pixels + size_t(row) * width;
    uint32_t* colourRow = colour.pixels + size_t(row) * width;
    for (int column = 0; column < width; ++column) {
      const bool key = line[column] == kGlyphKey;
      // The pair is made for ANDing the target with the mask, then ORing in the colour. Under a
      // key pixel, 0x123456 & 0xFFFFFF | 0 stays 0x123456; under a visible one the zero mask
      // clears the target and the colour replaces it. Key pixels need colour 0, or the OR would
      // tint the background.
      maskRow[column] = key ? 0xFFFFFFu : 0u;
      colourRow[column] = key ? 0u : line[column];
    }
  }
  return true;
}

void MaskedGlyph::Draw(Bitmap* target, int x, int y, Opacity) {
  if (target) target->BlitAndOr(colour, mask, x, y);
}
