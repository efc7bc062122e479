// Fonts and pictures shared by the text tests: synthetic strips, the strips and files the font makers built, and log
// capture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/os/FileIO.h"
#include "engine/text/Font.h"
#include "tests/support/LogCapture.h"

namespace texttest {

constexpr uint32_t kMarker = 0x00FFFF;

// Fills the font's strip with one glyph per width (codes from 32 on), each glyph rows high; the glyph
// of code c is a solid block of colour 0x010000 | c, so a drawn text can be read back from its pixels.
inline void MakeBlockStrip(Font& font, const std::vector<int>& widths, int rows) {
  int total = 0;
  for (int w : widths) total += w + 1;
  Bitmap& strip = font.GetStrip();
  ASSERT_TRUE(strip.Create(total, rows + 1));
  strip.Fill(0);
  int pen = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    for (int x = 0; x < widths[i]; ++x) {
      strip.PutPixel(pen + x, 0, kMarker);
      for (int y = 1; y <= rows; ++y) strip.PutPixel(pen + x, y, 0x010000u | uint32_t(32 + i));
    }
    pen += widths[i] + 1;
  }
  ASSERT_TRUE(font.BuildGlyphsFromStrip());
}

// A block font of the 224 codes 32-255, every glyph `width` wide, drawn as a plain copy.
inline void MakeMonospaceFont(Font& font, int width, int rows) {
  MakeBlockStrip(font, std::vector<int>(224, width), rows);
  FontAppearance look;
  look.style = FontStylePlain;
  font.SetAppearance(look);
}

// Reads the text a block font drew on each line: one character per `cell` columns of the line's top row,
// a blank for every cell of background; trailing blanks are dropped.
inline std::vector<std::string> ReadLines(const Bitmap& target, int lineHeight, int cell) {
  std::vector<std::string> lines;
  for (int top = 0; top + lineHeight <= target.height; top += lineHeight) {
    std::string line;
    for (int x = 0; x + cell <= target.width; x += cell) {
      const uint32_t pixel = target.GetPixel(x, top);
      line += pixel == 0 ? ' ' : char(pixel & 0xFF);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

inline std::string BuiltFile(const char* name) { return std::string(TIDEFRONT_BINARY_DIR) + "/" + name; }

// Loads a BMP strip made by the glyph-strip maker at build time into the font.
inline void LoadToolStrip(Font& font, const char* name) {
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile(BuiltFile(name).c_str(), bytes), 0) << name;
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  ASSERT_EQ(LoadBmp(bytes.data(), bytes.size(), &pixels, &width, &height), 0) << name;
  const bool created = font.GetStrip().CreateFrom(pixels, width, height);
  FreePixels(pixels);
  ASSERT_TRUE(created);
  ASSERT_TRUE(font.BuildGlyphsFromStrip());
}

// The box (right and bottom exclusive) of every pixel that is not the background; all 0 when there is none.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};
inline Box InkBox(const Bitmap& picture, uint32_t background) {
  Box box{picture.width, picture.height, 0, 0};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.GetPixel(x, y) != background) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box.right == 0 ? Box{} : box;
}

using testsupport::LogCapture;

}  // namespace texttest
