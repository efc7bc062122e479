// The glyph-strip maker: fontstrip renders the 224 codes 32-255 of a typeface into a strip picture a Font loads.
//   fontstrip <typeface> <pixel size> keyed|colorized <output.bmp> [--padding N] [--fill RRGGBB[:RRGGBB]] [--outline
//   RRGGBB]
// Row 0 marks each glyph's columns with 0x00FFFF; one unmarked column separates neighbours. The keyed
// style holds coloured glyphs with a dark rim on 0xFF00FF; the colorized style holds coverage as grey on black.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/text/StripCodePage.h"

namespace {

constexpr uint32_t kMarker = 0x00FFFF;
constexpr uint32_t kKey = 0xFF00FF;
constexpr int kFirstCode = 32;
constexpr int kCodeCount = 224;

struct Options {
  std::string typeface;
  int pixelSize = 0;
  bool keyed = false;
  std::string output;
  int padding = -1;
  uint32_t fillTop = 0xFFFFFF;
  uint32_t fillBottom = 0xFFFFFF;
  uint32_t outline = 0x101010;
};

// One rendered code: its coverage (0-255) in a box placed against the baseline.
struct RenderedGlyph {
  int advance = 0;
  int left = 0;  // ink column relative to the pen
  int top = 0;   // ink row relative to the baseline, upward positive
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;
};

bool ParseColour(const char* text, uint32_t& colour) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 16);
  if (end == text || value > 0xFFFFFF) return false;
  colour = uint32_t(value);
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  if (argc < 5) return false;
  options.typeface = argv[1];
  options.pixelSize = std::atoi(argv[2]);
  if (std::strcmp(argv[3], "keyed") == 0)
    options.keyed = true;
  else if (std::strcmp(argv[3], "colorized") != 0)
    return false;
  options.output = argv[4];
  for (int i = 5; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--padding") {
      options.padding = std::atoi(value);
    } else if (name == "--fill") {
      const char* colon = std::strchr(value, ':');
      if (!ParseColour(value, options.fillTop)) return false;
      options.fillBottom = options.fillTop;
      if (colon && !ParseColour(colon + 1, options.fillBottom)) return false;
    } else if (name == "--outline") {
      if (!ParseColour(value, options.outline)) return false;
    } else {
      return false;
    }
  }
  if ((argc - 5) % 2 != 0) return false;
  if (options.padding < 0) options.padding = options.keyed ? 1 : 0;
  return options.pixelSize >= 4 && options.pixelSize <= 200 && options.padding <= 8;
}

uint32_t Mix(uint32_t from, uint32_t to, int amount) {
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = int((from >> shift) & 0xFF);
    const int b = int((to >> shift) & 0xFF);
    result |= uint32_t(a + (b - a) * amount / 255) << shift;
  }
  return result;
}

// Code 127 has no character in Windows-1252; the game draws it as a check mark in its menus.
constexpr int kCheckMarkCode = 127;
constexpr uint32_t kCheckMark = 0x2713;

bool Render(FT_Face face, int code, RenderedGlyph& glyph) {
  const uint32_t codePoint = code == kCheckMarkCode ? kCheckMark : StripCodeToCodePoint(uint8_t(code));
  const FT_UInt index = codePoint == 0xFFFD ? 0 : FT_Get_Char_Index(face, codePoint);
  if (index == 0) return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  // Bitmap typefaces hand over their strikes as 1 bit a pixel; any other form is not read.
  const bool mono = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!mono && slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && slot->bitmap.rows > 0) return false;
  glyph.advance = int((slot->advance.x + 32) >> 6);
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = int(slot->bitmap.width);
  glyph.rows = int(slot->bitmap.rows);
  glyph.coverage.assign(size_t(glyph.width) * glyph.rows, 0);
  for (int row = 0; row < glyph.rows; ++row)
    for (int column = 0; column < glyph.width; ++column) {
      const uint8_t* line = slot->bitmap.buffer + row * slot->bitmap.pitch;
      glyph.coverage[size_t(row) * glyph.width + column] =
          mono ? ((line[column >> 3] >> (7 - (column & 7))) & 1) * 255 : line[column];
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: fontstrip <typeface> <pixel size> keyed|colorized <output.bmp> [--padding N] "
                 "[--fill RRGGBB[:RRGGBB]] [--outline RRGGBB]\n");
    return 2;
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, options.typeface.c_str(), 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, FT_UInt(options.pixelSize)) != 0) {
    std::fprintf(stderr, "fontstrip: cannot open the typeface %s at %d pixels\n", options.typeface.c_str(),
                 options.pixelSize);
    if (library) FT_Done_FreeType(library);
    return 1;
  }

  std::vector<RenderedGlyph> glyphs(kCodeCount);
  std::vector<bool> present(kCodeCount, false);
  int highest = 1 << 20;  // topmost ink row, measured downward from the baseline
  int lowest = -(1 << 20);
  for (int i = 0; i < kCodeCount; ++i) {
    present[i] = Render(face, kFirstCode + i, glyphs[i]);
    if (present[i] && glyphs[i].rows > 0) {
      highest = std::min(highest, -glyphs[i].top);
      lowest = std::max(lowest, -glyphs[i].top + glyphs[i].rows);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (highest > lowest) {
    std::fprintf(stderr, "fontstrip: the typeface has no ink for codes 32-255\n");
    return 1;
  }

  // Each glyph gets its advance, widened to hold its ink, plus the padding on both sides.
  const int padding = options.padding;
  const int glyphRows = lowest - highest + 2 * padding;
  std::vector<int> cellWidth(kCodeCount), inkShift(kCodeCount, 0);
  int stripWidth = 0;
  for (int i = 0; i < kCodeCount; ++i) {
    const RenderedGlyph& glyph = glyphs[i];
    int width = 1;
    if (present[i]) {
      inkShift[i] = std::max(0, -glyph.left);
      width = std::max(glyph.advance, glyph.left + glyph.width) + inkShift[i] + 2 * padding;
    }
    cellWidth[i] = std::clamp(width, 1, 255);
    stripWidth += cellWidth[i] + (i + 1 < kCodeCount ? 1 : 0);
  }

  Bitmap strip;
  if (!strip.Create(stripWidth, glyphRows + 1)) {
    std::fprintf(stderr, "fontstrip: no memory for a %d x %d strip\n", stripWidth, glyphRows + 1);
    return 1;
  }
  strip.Fill(options.keyed ? kKey : 0);
  int pen = 0;
  std::vector<uint8_t> cell;
  for (int i = 0; i < kCodeCount; ++i) {
    const int width = cellWidth[i];
    for (int column = 0; column < width; ++column) strip.pixels[pen + column] = kMarker;
    if (pen + width < stripWidth) strip.pixels[pen + width] = 0;
    // The glyph's coverage in its cell, rows counted from the top ink row of the whole strip.
    cell.assign(size_t(width) * glyphRows, 0);
    const RenderedGlyph& glyph = glyphs[i];
    if (present[i]) {
      for (int row = 0; row < glyph.rows; ++row) {
        const int y = -glyph.top + row - highest + padding;
        for (int column = 0; column < glyph.width; ++column) {
          const int x = glyph.left + inkShift[i] + padding + column;
          if (x >= 0 && x < width && y >= 0 && y < glyphRows)
            cell[size_t(y) * width + x] = glyph.coverage[size_t(row) * glyph.width + column];
        }
      }
    }
    for (int y = 0; y < glyphRows; ++y) {
      uint32_t* out = strip.pixels + size_t(y + 1) * stripWidth + pen;
      const uint32_t fill = Mix(options.fillTop, options.fillBottom, glyphRows > 1 ? y * 255 / (glyphRows - 1) : 0);
      for (int x = 0; x < width; ++x) {
        const int coverage = cell[size_t(y) * width + x];
        if (!options.keyed) {
          out[x] = uint32_t(coverage) * 0x010101u;
          continue;
        }
        // The rim: blank pixels next to solid ink take the outline colour.
        bool nearInk = false;
        for (int dy = -1; dy <= 1 && !nearInk; ++dy)
          for (int dx = -1; dx <= 1 && !nearInk; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            nearInk = nx >= 0 && nx < width && ny >= 0 && ny < glyphRows && cell[size_t(ny) * width + nx] >= 128;
          }
        uint32_t colour = kKey;
        if (coverage > 0)
          colour = Mix(options.outline, fill, coverage);
        else if (nearInk && padding > 0)
          colour = options.outline;
        else
          continue;
        // No glyph pixel may happen to equal the key.
        out[x] = colour == kKey ? 0xFE00FF : colour;
      }
    }
    pen += width + 1;
  }

  if (!SaveBmp(options.output.c_str(), &strip)) {
    std::fprintf(stderr, "fontstrip: cannot write %s\n", options.output.c_str());
    return 1;
  }
  return 0;
}
