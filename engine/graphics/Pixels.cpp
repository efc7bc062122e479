// Bitmap drawing without a source picture: pixels, lines, rectangle outlines and fills, whole-picture colour passes.
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Blend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A rectangle already cut to a bitmap's clip rectangle: columns left..right-1, rows top..bottom-1.
struct Span2D {
  int left;
  int top;
  int right;
  int bottom;
};

// The rejection and intersection shared by the rectangle operations; false when nothing is left.
bool ClipRectangle(const Bitmap& bitmap, int x0, int y0, int x1, int y1, Span2D& out) {
  if (bitmap.pixels == nullptr) return false;
  if (x0 >= bitmap.clipRight || y0 >= bitmap.clipBottom || x1 <= bitmap.clipLeft || y1 <= bitmap.clipTop) return false;
  out.left = std::max(x0, int(bitmap.clipLeft));
  out.top = std::max(y0, int(bitmap.clipTop));
  out.right = std::min(x1, int(bitmap.clipRight));
  out.bottom = std::min(y1, int(bitmap.clipBottom));
  return out.left < out.right && out.top < out.bottom;
}

// The same for an x, y, w, h rectangle, computed wide so that no sum can overflow.
bool ClipRectangleSized(const Bitmap& bitmap, int x, int y, int w, int h, Span2D& out) {
  const int64_t right = int64_t(x) + w;
  const int64_t bottom = int64_t(y) + h;
  return ClipRectangle(bitmap, x, y, int(std::clamp<int64_t>(right, INT32_MIN, INT32_MAX)),
                       int(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX)), out);
}

bool IsInsideClip(const Bitmap& bitmap, int x, int y) {
  return bitmap.pixels != nullptr && x >= bitmap.clipLeft && x < bitmap.clipRight && y >= bitmap.clipTop &&
         y < bitmap.clipBottom;
}

bool ClipCoversWholeBitmap(const Bitmap& bitmap) {
  return bitmap.clipLeft == 0 && bitmap.clipTop == 0 && bitmap.clipRight == bitmap.width &&
         bitmap.clipBottom == bitmap.height;
}

// Applies `change` to every pixel of the rectangle, one row at a time.
template <typename Change>
void ForEachPixel(Bitmap& bitmap, const Span2D& area, Change change) {
  const int columns = area.right - area.left;
  for (int row = area.top; row < area.bottom; ++row) {
    uint32_t* pixel = bitmap.pixels + size_t(row) * bitmap.width + area.left;
    for (int column = 0; column < columns; ++column) pixel[column] = change(pixel[column]);
  }
}

// Applies `change` to the whole pixel array in one pass.
template <typename Change>
void ForEachPixelOfBitmap(Bitmap& bitmap, Change change) {
  const size_t count = size_t(bitmap.width) * bitmap.height;
  uint32_t* pixel = bitmap.pixels;
  for (size_t index = 0; index < count; ++index) pixel[index] = change(pixel[index]);
}

// Writes the colour over the rectangle; whole rows of the bitmap are one contiguous block.
void SolidFill(Bitmap& bitmap, const Span2D& area, uint32_t colour) {
  const int columns = area.right - area.left;
  if (columns == bitmap.width) {
    uint32_t* first = bitmap.pixels + size_t(area.top) * bitmap.width;
    const size_t count = size_t(area.bottom - area.top) * bitmap.width;
    if (colour == 0)
      std::memset(first, 0, count * sizeof(uint32_t));
    else
      std::fill_n(first, count, colour);
    return;
  }
  for (int row = area.top; row < area.bottom; ++row) {
    uint32_t* first = bitmap.pixels + size_t(row) * bitmap.width + area.left;
    // Black, as the fog paints most of a new game's screen, is the library's fastest fill.
    if (colour == 0)
      std::memset(first, 0, size_t(columns) * sizeof(uint32_t));
    else
      std::fill_n(first, columns, colour);
  }
}

// The brightness used by the grey and threshold passes.
inline uint32_t Luminance(uint32_t colour) {
  return (11u * ((colour >> 16) & 0xFFu) + 16u * ((colour >> 8) & 0xFFu) + 5u * (colour & 0xFFu)) >> 5;
}

// Five eighths of the brightness, each term truncated separately; the top byte becomes 0.
inline uint32_t DarkenFiveEighths(uint32_t pixel) { return ((pixel >> 3) & 0x1F1F1Fu) + ((pixel >> 1) & 0x7F7F7Fu); }

inline uint32_t DarkenHalf(uint32_t pixel) { return (pixel >> 1) & 0x7F7F7Fu; }

// Writes at 255, blends at any other opacity; opacity 0 leaves every pixel as it was.
void FillArea(Bitmap& bitmap, const Span2D& area, uint32_t colour, Opacity opacity) {
  if (opacity == 255) {
    SolidFill(bitmap, area, colour);
  } else if (opacity != 0) {
    const BlendKernels& kernels = ActiveBlendKernels();
    for (int row = area.top; row < area.bottom; ++row)
      kernels.fillBlend(bitmap.pixels + size_t(row) * bitmap.width + area.left, area.right - area.left, colour,
                        opacity);
  }
}

// Integer Bresenham from (x0, y0) towards (x1, y1), the end point left out; plot(x, y) for each point.
// The error terms are 64-bit so that no pair of int coordinates can overflow them.
template <typename Plot>
void WalkLine(int x0, int y0, int x1, int y1, Plot plot) {
  const int64_t ex = 2 * std::abs(int64_t(x1) - x0);
  const int64_t ey = 2 * std::abs(int64_t(y1) - y0);
  const int sx = x1 >= x0 ? 1 : -1;
  const int sy = y1 >= y0 ? 1 : -1;
  int x = x0;
  int y = y0;
  if (ey < ex) {
    int64_t err = ey - ex / 2;
    while (x != x1) {
      plot(x, y);
      x += sx;
      if (err >= 0) {
        y += sy;
        err += ey - ex;
      } else {
        err += ey;
      }
    }
  } else {
    int64_t err = ex - ey / 2;
    while (y != y1) {
      plot(x, y);
      if (err >= 0) {
        x += sx;
        err += ex - ey;
      } else {
        err += ex;
      }
      y += sy;
    }
  }
}

// Every point of a line lies inside the box of its end points (grown by `margin`); a box that misses the
// clip rectangle cannot draw, so far-off lines cost nothing.
bool LineMissesClip(const Bitmap& bitmap, int x0, int y0, int x1, int y1, int margin) {
  if (bitmap.pixels == nullptr) return true;
  const int64_t left = int64_t(std::min(x0, x1)) - margin;
  const int64_t right = int64_t(std::max(x0, x1)) + margin;
  const int64_t top = int64_t(std::min(y0, y1)) - margin;
  const int64_t bottom = int64_t(std::max(y0, y1)) + margin;
  return right < bitmap.clipLeft || left >= bitmap.clipRight || bottom < bitmap.clipTop || top >= bitmap.clipBottom;
}

}  // namespace

void Bitmap::BlendPixel(int x, int y, uint32_t colour, Opacity opacity) {
  if (!IsInsideClip(*this, x, y)) return;
  uint32_t& pixel = pixels[size_t(y) * width + x];
  pixel = opacity == 255 ? colour : StandardBlend(colour, pixel, opacity);
}

void Bitmap::MixPixel(int x, int y, uint32_t colour, Opacity opacity) {
  if (!IsInsideClip(*this, x, y)) return;
  uint32_t& pixel = pixels[size_t(y) * width + x];
  pixel = StandardBlend(colour, pixel, opacity);
}

void Bitmap::AddPixel(int x, int y, uint32_t colour) {
  if (!IsInsideClip(*this, x, y)) return;
  uint32_t& pixel = pixels[size_t(y) * width + x];
  pixel = AddSaturate(pixel, colour);
}

void Bitmap::InvertPixel(int x, int y) {
  if (!IsInsideClip(*this, x, y)) return;
  uint32_t& pixel = pixels[size_t(y) * width + x];
  pixel = ~pixel;
}

void Bitmap::PlotSubpixel(float x, float y, uint32_t colour) {
  // Tested in float first: a position outside the bitmap (or not a number) draws nothing and never
  // reaches an int conversion that could overflow.
  if (pixels == nullptr || !(x >= 0.0f && y >= 0.0f && x < float(width) && y < float(height))) return;
  const float floorX = std::floor(x);
  const float floorY = std::floor(y);
  const int ix = int(floorX);
  const int iy = int(floorY);
  if (ix >= width || iy >= height) return;
  const float fx = x - floorX;
  const float fy = y - floorY;
  const int rightX = ix + 1 < width ? ix + 1 : ix;
  const int lowerY = iy + 1 < height ? iy + 1 : iy;
  uint32_t* row = pixels + size_t(iy) * width;
  uint32_t* lowerRow = pixels + size_t(lowerY) * width;
  if (fx < 0.01f && fy < 0.01f) {
    row[ix] = colour;
    return;
  }
  const auto amount = [](float weight) { return uint32_t(int(255.0f * weight)); };
  row[ix] = StandardBlend(colour, row[ix], amount((1.0f - fx) * (1.0f - fy)));
  row[rightX] = StandardBlend(colour, row[rightX], amount(fx * (1.0f - fy)));
  lowerRow[ix] = StandardBlend(colour, lowerRow[ix], amount((1.0f - fx) * fy));
  lowerRow[rightX] = StandardBlend(colour, lowerRow[rightX], amount(fx * fy));
}

void Bitmap::DrawHLine(int y, int x0, int x1, uint32_t colour, Opacity opacity) {
  if (pixels == nullptr || y < clipTop || y >= clipBottom || x1 < clipLeft || x0 >= clipRight) return;
  x0 = std::clamp(x0, int(clipLeft), int(clipRight));
  x1 = std::clamp(x1, int(clipLeft), int(clipRight));
  if (x0 >= x1) return;
  FillArea(*this, Span2D{x0, y, x1, y + 1}, colour, opacity);
}

void Bitmap::DrawVLine(int x, int y0, int y1, uint32_t colour, Opacity opacity) {
  if (pixels == nullptr || x < clipLeft || x >= clipRight || y1 < clipTop || y0 >= clipBottom) return;
  y0 = std::clamp(y0, int(clipTop), int(clipBottom));
  y1 = std::clamp(y1, int(clipTop), int(clipBottom));
  if (y0 >= y1) return;
  FillArea(*this, Span2D{x, y0, x + 1, y1}, colour, opacity);
}

void Bitmap::DrawLine(int x0, int y0, int x1, int y1, uint32_t colour) {
  if (LineMissesClip(*this, x0, y0, x1, y1, 0)) return;
  WalkLine(x0, y0, x1, y1, [this, colour](int x, int y) { PutPixel(x, y, colour); });
}

void Bitmap::DrawLineAdd(int x0, int y0, int x1, int y1, uint32_t colour) {
  if (LineMissesClip(*this, x0, y0, x1, y1, 0)) return;
  WalkLine(x0, y0, x1, y1, [this, colour](int x, int y) { AddPixel(x, y, colour); });
}

void Bitmap::DrawLineBlended(int x0, int y0, int x1, int y1, uint32_t colour, Opacity opacity) {
  if (LineMissesClip(*this, x0, y0, x1, y1, 0)) return;
  WalkLine(x0, y0, x1, y1, [this, colour, opacity](int x, int y) { MixPixel(x, y, colour, opacity); });
}

void Bitmap::DrawThickLine(int x0, int y0, int x1, int y1, int, uint32_t colour) {
  if (LineMissesClip(*this, x0, y0, x1, y1, 1)) return;
  WalkLine(x0, y0, x1, y1, [this, colour](int x, int y) {
    const int left = x == INT32_MIN ? x : x - 1;
    const int right = int(std::min<int64_t>(int64_t(x) + 2, INT32_MAX));
    for (int64_t row = int64_t(y) - 1; row <= int64_t(y) + 1; ++row) {
      if (row >= INT32_MIN && row <= INT32_MAX) DrawHLine(int(row), left, right, colour, 255);
    }
  });
}

void Bitmap::DrawPolyline(const int* points, int count, uint32_t colour, bool closed) {
  if (points == nullptr || count < 3) return;
  // Only whole x, y pairs are points: an odd count leaves its last int unread.
  const int pointCount = count / 2;
  for (int k = 0; k + 1 < pointCount; ++k)
    DrawLine(points[2 * k], points[2 * k + 1], points[2 * k + 2], points[2 * k + 3], colour);
  if (closed) DrawLine(points[2 * (pointCount - 1)], points[2 * (pointCount - 1) + 1], points[0], points[1], colour);
}

void Bitmap::DrawRect(int x0, int y0, int x1, int y1, uint32_t colour, Opacity opacity) {
  if (pixels == nullptr || x0 >= clipRight || y0 >= clipBottom || x1 <= clipLeft || y1 <= clipTop) return;
  x0 = std::max(x0, int(clipLeft));
  y0 = std::max(y0, int(clipTop));
  x1 = std::min(x1, int(clipRight));
  // A rectangle with its bottom above its top has no rows: drawing its top row and a row above it
  // would paint outside the rectangle.
  if (x1 <= x0 || y1 <= y0) return;
  const int bottom = std::min(y1, int(clipBottom)) - 1;
  DrawHLine(y0, x0, x1, colour, opacity);
  DrawHLine(bottom, x0, x1, colour, opacity);
  DrawVLine(x0, y0 + 1, bottom, colour, opacity);
  DrawVLine(x1 - 1, y0 + 1, bottom, colour, opacity);
}

void Bitmap::FillRect(int x0, int y0, int x1, int y1, uint32_t colour, Opacity opacity) {
  Span2D area;
  if (!ClipRectangle(*this, x0, y0, x1, y1, area)) return;
  if (colour == 0 && opacity == 96)
    ForEachPixel(*this, area, DarkenFiveEighths);
  else if (colour == 0 && opacity == 128)
    ForEachPixel(*this, area, DarkenHalf);
  else
    FillArea(*this, area, colour, opacity);
}

void Bitmap::FillRectMode(int x0, int y0, int x1, int y1, uint32_t colour, FillMode mode) {
  Span2D area;
  if (!ClipRectangle(*this, x0, y0, x1, y1, area)) return;
  switch (mode) {
    case FillMode::Add:
      ForEachPixel(*this, area, [colour](uint32_t d) { return AddSaturate(d, colour); });
      break;
    case FillMode::Checker:
      for (int row = area.top; row < area.bottom; ++row) {
        uint32_t* line = pixels + size_t(row) * width;
        // The first column of this row whose x + y is odd.
        const int first = area.left + ((area.left + row + 1) & 1);
        for (int column = first; column < area.right; column += 2) line[column] = colour;
      }
      break;
    case FillMode::AlternateRows:
      for (int row = area.top; row < area.bottom; row += 2)
        std::fill_n(pixels + size_t(row) * width + area.left, area.right - area.left, colour);
      break;
    case FillMode::AlternateRowsTint:
      for (int row = area.top; row < area.bottom; row += 2)
        ForEachPixel(*this, Span2D{area.left, row, area.right, row + 1},
                     [colour](uint32_t d) { return StandardBlend(colour, d, 50); });
      break;
  }
}

void Bitmap::FillRectSpecial(int x0, int y0, int x1, int y1, uint32_t colour, uint32_t protectedColour, int mode) {
  Span2D area;
  if (!ClipRectangle(*this, x0, y0, x1, y1, area)) return;
  const auto paint = [colour, protectedColour](uint32_t d) { return d == protectedColour ? d : colour; };
  if (mode == 11) {
    ForEachPixel(*this, area, paint);
  } else if (mode == 12) {
    ForEachPixel(*this, Span2D{area.left, area.top, area.right, area.top + 1}, paint);
    if (area.bottom - 1 != area.top)
      ForEachPixel(*this, Span2D{area.left, area.bottom - 1, area.right, area.bottom}, paint);
    if (area.bottom - area.top > 2) {
      ForEachPixel(*this, Span2D{area.left, area.top + 1, area.left + 1, area.bottom - 1}, paint);
      if (area.right - 1 != area.left)
        ForEachPixel(*this, Span2D{area.right - 1, area.top + 1, area.right, area.bottom - 1}, paint);
    }
  }
}

void Bitmap::FillRectKernel(int x0, int y0, int x1, int y1, uint32_t colour, Opacity opacity) {
  // The kernel trusts its caller to stay inside the bitmap; it still keeps to the bitmap's bounds so a
  // wrong rectangle cannot write outside the pixel array.
  if (pixels == nullptr) return;
  const Span2D area{std::max(x0, 0), std::max(y0, 0), std::min(x1, int(width)), std::min(y1, int(height))};
  if (area.left >= area.right || area.top >= area.bottom) return;
  FillArea(*this, area, colour, opacity);
}

void Bitmap::AddColour(uint32_t colour) {
  if (pixels == nullptr) return;
  if (ClipCoversWholeBitmap(*this))
    ForEachPixelOfBitmap(*this, [colour](uint32_t d) { return AddSaturate(d, colour); });
  else
    FillRectMode(0, 0, width, height, colour, FillMode::Add);
}

void Bitmap::HalveBrightness() {
  if (pixels == nullptr) return;
  ForEachPixelOfBitmap(*this, [](uint32_t d) { return (d >> 1) & 0x7F7F7F7Fu; });
}

void Bitmap::InvertRect(int x, int y, int w, int h) {
  Span2D area;
  if (ClipRectangleSized(*this, x, y, w, h, area)) ForEachPixel(*this, area, [](uint32_t d) { return ~d; });
}

void Bitmap::ReplaceColour(uint32_t oldColour, uint32_t newColour) {
  if (pixels == nullptr) return;
  const auto replace = [oldColour, newColour](uint32_t d) { return d == oldColour ? newColour : d; };
  if (ClipCoversWholeBitmap(*this)) {
    ForEachPixelOfBitmap(*this, replace);
    return;
  }
  Span2D area;
  if (ClipRectangle(*this, 0, 0, width, height, area)) ForEachPixel(*this, area, replace);
}

void Bitmap::ToGrey(int x, int y, int w, int h) {
  Span2D area;
  if (ClipRectangleSized(*this, x, y, w, h, area))
    ForEachPixel(*this, area, [](uint32_t d) { return Luminance(d) * 0x010101u; });
}

void Bitmap::ToGreyAll() { ToGrey(0, 0, width, height); }

void Bitmap::ThresholdToColour(int threshold, uint32_t colour) {
  Span2D area;
  if (!ClipRectangle(*this, 0, 0, width, height, area)) return;
  ForEachPixel(*this, area, [threshold, colour](uint32_t d) { return int(Luminance(d)) < threshold ? colour : d; });
}
