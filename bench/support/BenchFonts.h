// Fonts for the benchmarks, read from the glyph strips the build made ("fonts/*.bmp" in the build folder).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/PictureFiles.h"
#include "engine/os/FileIO.h"
#include "engine/text/Font.h"

namespace benchsupport {

// Reads a BMP glyph strip into the font and builds its glyphs; false when the file is missing or unreadable.
inline bool LoadStripFont(Font& font, const char* path) {
  std::vector<uint8_t> bytes;
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  if (ReadWholeFile(path, bytes) != 0 || LoadBmp(bytes.data(), bytes.size(), &pixels, &width, &height) != 0)
    return false;
  const bool created = font.GetStrip().CreateFrom(pixels, width, height);
  FreePixels(pixels);
  return created && font.BuildGlyphsFromStrip();
}

// The same, drawn as the game sets up its menu fonts: coverage painted in a colour, with a shadow.
inline bool LoadMenuFont(Font& font, const char* path, uint32_t colour = 0xFFFFFF) {
  if (!LoadStripFont(font, path)) return false;
  FontAppearance look;
  look.style = FontStyleColorized;
  look.colour = colour;
  look.shadow = true;
  font.SetAppearance(look);
  return true;
}

}  // namespace benchsupport
