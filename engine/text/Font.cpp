// Font set-up, measuring, single lines, one glyph in each style, and glyph objects.
#include "engine/text/Font.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/text/FontCodes.h"
#include "engine/text/Glyph.h"

namespace {

// Row 0 of a strip marks each glyph's columns with a run of this colour.
constexpr uint32_t kMarkerColour = 0x0000FFFF;
constexpr uint32_t kGlyphKey = 0xFF00FF;

// Fills a rectangle (right and bottom exclusive) inside the target's clip rectangle with one colour.
void FillSolid(Bitmap* into, int left, int top, int right, int bottom, uint32_t colour) {
  if (!into->pixels) return;
  // Clipping keeps the writes inside the bitmap: with a left clip edge of 0, columns -3 to 5
  // shrink to 0 to 4. A rectangle wholly outside ends up empty or inverted, and the loops draw
  // nothing.
  left = std::max(left, int(into->clipLeft));
  top = std::max(top, int(into->clipTop));
  right = std::min(right, int(into->clipRight));
  bottom = std::min(bottom, int(into->clipBottom));
  for (int row = top; row < bottom; ++row) {
    uint32_t* line = into->pixels + size_t(row) * into->width;
    for (int column = left; column < right; ++column) line[column] = colour;
  }
}

}  // namespace

Font::Font() {
  advances.SetGrowBy(1);
  stripX.SetGrowBy(1);
  glyphs.SetGrowBy(1);
}

Font::~Font() {
  FreeGlyphs();
  FreeGlyphCache();
}

bool Font::BuildGlyphsFromStrip() {
  if (!strip.pixels || strip.width == 0 || strip.height == 0) return false;
  // The marker row is not part of the glyph pictures, so a strip 17 rows high holds glyphs of 16.
  glyphHeight = strip.height - 1;
  // A second build starts the table afresh instead of appending behind the first.
  advances.Clear();
  stripX.Clear();
  if (!stripX.Resize(glyphCount, true) || !advances.Resize(glyphCount, true)) return false;
  const uint32_t* markers = strip.pixels;
  const int width = strip.width;
  int column = 0;
  // Each pass skips the unmarked columns, then measures one marked run, ignoring the top byte of
  // the pixels. Runs over columns 0 to 5 and 8 to 11 give starts 0 and 8 and advances 6 and 4.
  while (column < width) {
    while (column < width && (markers[column] & 0xFFFFFF) != kMarkerColour) ++column;
    const int start = column;
    while (column < width && (markers[column] & 0xFFFFFF) == kMarkerColour) ++column;
    // A run wider than an advance can hold keeps the widest advance rather than wrapping around.
    if (!stripX.Add(uint16_t(start)) || !advances.Add(uint8_t(std::min(column - start, 255)))) return false;
  }
  return true;
}

int Font::GetCharAdvance(uint16_t code) const {
  // The 16-bit subtraction wraps for codes below firstChar, so one comparison catches both ends:
  // with firstChar 32, code 10 becomes 65514 and is rejected. Such codes get no spacing either.
  const uint16_t index = uint16_t(code - firstChar);
  if (index >= advances.Count()) return 0;
  return advances[index] + spacing;
}

int Font::GetLineHeight() const {
  if (IsUnicodeMapped()) return glyphHeight + leading;
  return (strip.height > 0 ? strip.height - 1 : 0) + leading;
}

int Font::MeasureRun(const uint8_t* text, size_t length, bool* drawable) const {
  int width = 0;
  const bool decoded =
      font_codes::ForEachCode(IsUnicodeMapped(), text, length, [&](uint16_t code) { width += GetCharAdvance(code); });
  // Text that cannot be decoded and text without known glyphs both measure 0; this flag tells them
  // apart for DrawRun.
  if (drawable) *drawable = decoded;
  // Spacing follows the last glyph too: advances 6 and 4 with spacing 1 give 12.
  return decoded ? width : 0;
}

int Font::GetTextWidth(const char* text) const {
  if (!text) return 0;
  return MeasureRun(reinterpret_cast<const uint8_t*>(text), std::strlen(text), nullptr);
}

int Font::GetWordWidth(const char* text) const {
  if (!text) return 0;
  // Only a space ends the word, not a tab or line break, and text that starts with a space
  // measures 0.
  const char* blank = std::strchr(text, ' ');
  const size_t length = blank ? size_t(blank - text) : std::strlen(text);
  return MeasureRun(reinterpret_cast<const uint8_t*>(text), length, nullptr);
}

int Font::GetSpaceWidth() const {
  if (IsUnicodeMapped()) return GetCharAdvance(' ') + spacing;
  if (advances.Count() == 0) return spacing;
  // A strip font uses its average cell width for a space: 640 columns over 64 glyphs with spacing
  // 1 give 11. The test above avoids dividing by zero.
  return strip.width / advances.Count() + spacing;
}

int Font::DrawString(Bitmap* into, int x, int y, int flags, const char* text) {
  if (!text) return 0;
  return DrawRun(into, x, y, flags, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

int Font::DrawText(int x, int y, int flags, const char* text) { return DrawString(target, x, y, flags, text); }

int Font::DrawRun(Bitmap* into, int x, int y, int flags, const uint8_t* text, size_t length) {
  if (!IsReady() || !text || length == 0) return 0;
  bool drawable = false;
  // The whole run is measured before drawing, because alignment needs its width and undecodable
  // text must not be drawn in part.
  const int width = MeasureRun(text, length, &drawable);
  if (!drawable) return 0;
  if (flags & TextMeasureOnly) return width;
  if (flags & TextCentre) x -= width / 2;
  if (flags & TextRight) x -= width;
  if (!into) return width;
  const bool unicode = IsUnicodeMapped();
  const int known = advances.Count();
  // Glyph objects are used only when every table entry has one. After a CreateGlyphs that failed
  // midway the counts differ, and the run is drawn through DrawGlyph instead.
  if (glyphs.Count() == known && known > 0) {
    font_codes::ForEachCode(unicode, text, length, [&](uint16_t code) {
      const int index = int(code) - firstChar;
      if (index >= 0 && index < known && index < glyphs.Count()) {
        glyphs[index]->Draw(into, x, y, 255);
        x += advances[index] + spacing;
      }
    });
    return width;
  }
  font_codes::ForEachCode(unicode, text, length, [&](uint16_t code) {
    const uint16_t index = uint16_t(code - firstChar);
    // Unknown codes neither draw nor move x, which matches their width of 0 in MeasureRun and
    // keeps the alignment right.
    if (index < known) {
      DrawGlyph(into, index, x, y, flags);
      x += advances[index] + spacing;
    }
  });
  return width;
}

void Font::DrawGlyph(Bitmap* into, int index, int x, int y, int flags) {
  if (!into || index < 0 || index >= advances.Count()) return;
  if (IsUnicodeMapped()) {
    const CachedGlyph* glyph = GetCachedGlyph(index);
    // Nothing is drawn without a cached picture, but DrawRun still moves on by the advance.
    if (!glyph) return;
    PutGlyph(into, glyph->picture, 0, 0, glyph->picture.width, glyph->picture.height, x, y + leading + glyph->yOffset,
             flags, y, advances[index]);
    return;
  }
  if (!strip.pixels || index >= stripX.Count()) return;
  // Source row 1 skips the markers, which would otherwise show above the glyph.
  PutGlyph(into, strip, stripX[index], 1, advances[index], strip.height - 1, x, y, flags, y, advances[index]);
}

void Font::PutGlyph(Bitmap* into, const Bitmap& source, int sx, int sy, int w, int h, int x, int y, int flags,
                    int lineTop, int advance) {
  const FontAppearance& look = appearance;
  const bool hasPicture = source.pixels && w > 0 && h > 0;
  switch (look.style) {
    case FontStyleKeyed:
      if (hasPicture) into->BlitKeyed(source, sx, sy, w, h, x, y, kGlyphKey);
      break;
    case FontStyleColorized:
      if (!hasPicture) break;
      if (look.shadow) {
        // The outline adds three shadow copies to the usual one: offsets of 1 and 1 cover all four
        // diagonal neighbours of the glyph.
        if (flags & TextOutline) {
          into->PaintThroughMask(source, look.shadowColour, sx, sy, w, h, x - look.shadowX, y - look.shadowY);
          into->PaintThroughMask(source, look.shadowColour, sx, sy, w, h, x - look.shadowX, y + look.shadowY);
          into->PaintThroughMask(source, look.shadowColour, sx, sy, w, h, x + look.shadowX, y - look.shadowY);
        }
        into->PaintThroughMask(source, look.shadowColour, sx, sy, w, h, x + look.shadowX, y + look.shadowY);
      }
      // The glyph goes on last so that it covers the shadow where they overlap.
      into->PaintThroughMask(source, look.colour, sx, sy, w, h, x, y);
      break;
    case FontStyleTextured:
      if (!hasPicture) break;
      if (look.shadow)
        into->PaintThroughMask(source, look.shadowColour, sx, sy, w, h, x + look.shadowX, y + look.shadowY);
      // BlitMasked itself refuses a fill whose size differs from the glyph source's.
      if (look.fill) into->BlitMasked(*look.fill, source, sx, sy, w, h, x, y);
      break;
    case FontStylePlain:
      if (hasPicture) into->Blit(source, sx, sy, w, h, x, y);
      // In this style the shadow colour fills the gap after the glyph, even for a glyph without a
      // picture. With x 10, advance 6 and spacing 2 it paints columns 16 and 17.
      if (look.shadow && spacing > 0)
        FillSolid(into, x + advance, lineTop, x + advance + spacing, lineTop + glyphHeight, look.shadowColour);
      break;
    default:
      break;
  }
}

bool Font::CreateGlyphs(int kind) {
  if (kind == GlyphKindNone) {
    FreeGlyphs();
    return false;
  }
  // An unknown kind is refused before anything is freed, so the existing glyph objects survive.
  if (kind != GlyphKindMasked && kind != GlyphKindRunList && kind != GlyphKindBitmap) return false;
  FreeGlyphs();
  // GetLineHeight includes the leading, which is not in the strip and so is taken off again.
  const int glyphRows = GetLineHeight() - leading;
  for (int i = 0; i < advances.Count() && i < stripX.Count(); ++i) {
    Glyph* glyph = nullptr;
    if (kind == GlyphKindMasked)
      glyph = new (std::nothrow) MaskedGlyph;
    else if (kind == GlyphKindRunList)
      glyph = new (std::nothrow) RunListGlyph;
    else
      glyph = new (std::nothrow) BitmapGlyph;
    if (!glyph) return false;
    // A glyph belongs to the list only once Add succeeds; until then it must be deleted here.
    // Those added earlier stay listed until FreeGlyphs.
    if (!glyph->Build(&strip, stripX[i], 1, advances[i], glyphRows) || !glyphs.Add(glyph)) {
      delete glyph;
      return false;
    }
  }
  glyphKind = kind;
  return true;
}

void Font::FreeGlyphs() {
  // The list holds plain pointers that the font owns, so they are deleted before the array is
  // released.
  for (Glyph* glyph : glyphs) delete glyph;
  glyphs.Free();
  glyphKind = GlyphKindNone;
}
