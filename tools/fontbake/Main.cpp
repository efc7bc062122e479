// The Unicode font maker: fontbake renders every code point 0-65535 of a typeface into a Unicode font file.
//   fontbake <typeface> <pixel size> <output.dat>
// Glyphs are one bit per pixel (no anti-aliasing); a code point the typeface lacks gets no record.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/text/UnicodeFontFile.h"

namespace {

FT_UInt GlyphIndex(FT_Face face, int codePoint) {
  // Surrogates are halves of pairs, never characters of their own.
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return FT_Get_Char_Index(face, FT_ULong(codePoint));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fontbake <typeface> <pixel size> <output.dat>\n");
    return 2;
  }
  const int pixelSize = std::atoi(argv[2]);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (pixelSize < 4 || pixelSize > 200 || FT_Init_FreeType(&library) != 0 ||
      FT_New_Face(library, argv[1], 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
    std::fprintf(stderr, "fontbake: cannot open the typeface %s at %d pixels\n", argv[1], pixelSize);
    if (library) FT_Done_FreeType(library);
    return 1;
  }

  // The line's cell: the typeface's ascent over its descent; maxWidth is the widest advance.
  const int ascent = int((face->size->metrics.ascender + 63) >> 6);
  const int descent = int((-face->size->metrics.descender + 63) >> 6);
  const int maxHeight = std::clamp(ascent + descent, 1, 255);
  int maxWidth = 1;
  for (int code = 0; code < kUnicodeFontCodePoints; ++code) {
    const FT_UInt index = GlyphIndex(face, code);
    if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
      maxWidth = std::max(maxWidth, int((face->glyph->advance.x + 32) >> 6));
  }
  maxWidth = std::min(maxWidth, 255);

  UnicodeFontWriter writer;
  if (!writer.Begin(face->family_name ? face->family_name : "", pixelSize, maxWidth, maxHeight)) {
    std::fprintf(stderr, "fontbake: out of memory\n");
    return 1;
  }
  std::vector<uint8_t> bits;
  for (int code = 0; code < kUnicodeFontCodePoints; ++code) {
    const FT_UInt index = GlyphIndex(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
    // A glyph without ink (the blank) comes back with no pixel mode at all.
    const FT_Bitmap& rendered = face->glyph->bitmap;
    const bool empty = rendered.width == 0 || rendered.rows == 0;
    if (!empty && rendered.pixel_mode != FT_PIXEL_MODE_MONO) continue;
    const FT_GlyphSlot slot = face->glyph;
    const int advance = std::clamp(int((slot->advance.x + 32) >> 6), 0, 255);
    int width = std::min(int(slot->bitmap.width), 255);
    // Ink above the line's top is cut off, so the offset from the top is never negative.
    int firstRow = std::max(0, slot->bitmap_top - ascent);
    int yOffset = std::max(0, ascent - slot->bitmap_top);
    int height = std::clamp(int(slot->bitmap.rows) - firstRow, 0, 255);
    if (width == 0 || height == 0) width = height = 0;
    yOffset = std::min(yOffset, 255);
    bits.assign(size_t(BitsToBytes(width * height)), 0);
    for (int row = 0; row < height; ++row) {
      const uint8_t* line = slot->bitmap.buffer + (row + firstRow) * slot->bitmap.pitch;
      for (int column = 0; column < width; ++column) {
        if (line[column / 8] & (0x80 >> (column % 8))) {
          const int i = row * width + column;
          bits[size_t(i / 8)] = uint8_t(bits[size_t(i / 8)] | (1 << (i % 8)));
        }
      }
    }
    // A glyph without ink keeps only its advance, so it draws nothing at all.
    if (std::all_of(bits.begin(), bits.end(), [](uint8_t byte) { return byte == 0; })) width = height = yOffset = 0;
    if (!writer.AddGlyph(code, width, height, advance, yOffset, bits.data())) {
      std::fprintf(stderr, "fontbake: out of memory\n");
      return 1;
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  if (WriteBytesToFile(writer.Data(), writer.Size(), argv[3]) != 0) {
    std::fprintf(stderr, "fontbake: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
