// Small fonts and picture helpers shared by the widget tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"

namespace guitest {

// A glyph strip of the codes 32-255: every glyph `width` wide and `rows` high under its marker row, a solid
// block of colour 0x010000 | code, so a font made from it draws texts that can be read back from their pixels.
inline void DrawBlockStrip(Bitmap& strip, int width, int rows) {
  ASSERT_TRUE(strip.Create(224 * (width + 1), rows + 1));
  strip.Fill(0);
  for (int code = 32; code < 256; ++code) {
    const int pen = (code - 32) * (width + 1);
    for (int x = 0; x < width; ++x) {
      strip.PutPixel(pen + x, 0, 0x00FFFF);
      for (int y = 1; y <= rows; ++y) strip.PutPixel(pen + x, y, 0x010000u | uint32_t(code));
    }
  }
}

// A block font of the codes 32-255 (see DrawBlockStrip) drawn as a plain copy.
inline void MakeBlockFont(Font& font, int width, int rows) {
  ASSERT_NO_FATAL_FAILURE(DrawBlockStrip(font.GetStrip(), width, rows));
  ASSERT_TRUE(font.BuildGlyphsFromStrip());
  FontAppearance look;
  look.style = FontStylePlain;
  font.SetAppearance(look);
}

// The characters a block font drew along row y, one per `cell` columns from x0; background cells are blanks
// and trailing blanks are dropped.
inline std::string ReadRow(const Bitmap& picture, int x0, int y, int cell, uint32_t background = 0) {
  std::string text;
  for (int x = x0; x + cell <= picture.width; x += cell) {
    const uint32_t pixel = picture.GetPixel(x, y);
    text += pixel == background || (pixel & 0xFF0000) != 0x010000 ? ' ' : char(pixel & 0xFF);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Number of pixels of a rectangle (right and bottom exclusive) that equal the colour.
inline int CountColour(const Bitmap& picture, int left, int top, int right, int bottom, uint32_t colour) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += picture.GetPixel(x, y) == colour ? 1 : 0;
  return count;
}

}  // namespace guitest
