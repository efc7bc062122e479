// Stretched blits: a whole source picture drawn nearest-sample into any destination rectangle.
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Blend.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The destination columns and rows a stretched draw covers after clipping, and where sampling starts.
struct StretchArea {
  int left;
  int top;
  int right;
  int bottom;
  float startX;  // source position of the first drawn column
  float startY;  // source position of the first drawn row
};

// Clips the destination rectangle (x, y, w, h) to the clip rectangle; false when nothing is left.
bool ClipStretch(const Bitmap& destination, int x, int y, int w, int h, float stepX, float stepY, StretchArea& area) {
  const int64_t left = std::max<int64_t>(x, destination.clipLeft);
  const int64_t top = std::max<int64_t>(y, destination.clipTop);
  const int64_t right = std::min<int64_t>(int64_t(x) + w, destination.clipRight);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + h, destination.clipBottom);
  if (left >= right || top >= bottom) return false;
  area.left = int(left);
  area.top = int(top);
  area.right = int(right);
  area.bottom = int(bottom);
  area.startX = x < destination.clipLeft ? float(int64_t(destination.clipLeft) - x) * stepX : 0.0f;
  area.startY = y < destination.clipTop ? float(int64_t(destination.clipTop) - y) * stepY : 0.0f;
  return true;
}

// A truncated float position as a source index; accumulated rounding can step past the last pixel, so
// the index is held to it.
inline int SourceIndex(float position, int last) {
  const int index = int(position);
  return index < last ? index : last;
}

// The floating-point stepped draws (key, add, subtract, opacity): combine(d, s) gives the new pixel.
// Every row steps through the same source columns, so they are worked out once per draw when a table
// for them can be had, and per pixel otherwise; the columns are the same either way.
template <typename Combine>
void StretchStepped(Bitmap& destination, const Bitmap& source, const StretchArea& area, float stepX, float stepY,
                    Combine combine) {
  const int lastColumn = source.width - 1;
  const int lastRow = source.height - 1;
  const int columns = area.right - area.left;
  int32_t* sourceColumns = static_cast<int32_t*>(std::malloc(size_t(columns) * sizeof(int32_t)));
  if (sourceColumns != nullptr) {
    float fx = area.startX;
    for (int column = 0; column < columns; ++column, fx += stepX) sourceColumns[column] = SourceIndex(fx, lastColumn);
  }
  float fy = area.startY;
  for (int row = area.top; row < area.bottom; ++row, fy += stepY) {
    const uint32_t* sourceRow = source.pixels + size_t(SourceIndex(fy, lastRow)) * source.width;
    uint32_t* out = destination.pixels + size_t(row) * destination.width + area.left;
    if (sourceColumns != nullptr) {
      for (int column = 0; column < columns; ++column)
        out[column] = combine(out[column], sourceRow[sourceColumns[column]]);
      continue;
    }
    float fx = area.startX;
    for (int column = 0; column < columns; ++column, fx += stepX)
      out[column] = combine(out[column], sourceRow[SourceIndex(fx, lastColumn)]);
  }
  std::free(sourceColumns);
}

// Converts a non-negative float position to 16.16 fixed point by truncation, saturating rather than
// overflowing for absurd sizes.
inline int32_t ToFixed16(float value) {
  const float scaled = value * 65536.0f;
  return scaled < 2147483520.0f ? int32_t(scaled) : INT32_MAX - 127;
}

// The number of columns, from the first, whose 16.16 position start + i * step stays below `limit` pixels.
int ColumnsInside(int32_t start, int32_t step, int columns, int limit) {
  const int64_t end = int64_t(limit) << 16;
  if (start >= end) return 0;
  if (step <= 0) return columns;
  const int64_t inside = (end - start + step - 1) / step;
  return int(std::min<int64_t>(inside, columns));
}

}  // namespace

void StretchRowKernel(uint32_t* destination, int destinationPitch, const uint32_t* source, int sourcePitch,
                      int sourceColumns, int sourceRows, int columns, int rows, int32_t stepX, int32_t stepY,
                      int32_t startX, int32_t startY) {
  if (columns <= 0 || rows <= 0 || sourceColumns <= 0 || sourceRows <= 0) return;
  // Positions grow monotonically, so the columns that would fall past the source's last column are a
  // tail of the row: those take the last column and the rest need no test per pixel.
  const int inside = ColumnsInside(startX, stepX, columns, sourceColumns);
  const int lastRow = sourceRows - 1;
  const uint32_t* previousSource = nullptr;
  const uint32_t* previousRow = nullptr;
  uint32_t positionY = uint32_t(startY);
  for (int row = 0; row < rows; ++row, positionY += uint32_t(stepY), destination += destinationPitch) {
    const int sourceRow = std::min(int(positionY >> 16), lastRow);
    const uint32_t* in = source + size_t(sourceRow) * sourcePitch;
    // Enlarged pictures repeat source rows: a repeated row is the row just drawn.
    if (in == previousSource) {
      std::memcpy(destination, previousRow, size_t(columns) * sizeof(uint32_t));
      continue;
    }
    uint32_t positionX = uint32_t(startX);
    int column = 0;
    for (; column + 4 <= inside; column += 4) {
      destination[column] = in[positionX >> 16];
      destination[column + 1] = in[(positionX + uint32_t(stepX)) >> 16];
      destination[column + 2] = in[(positionX + 2 * uint32_t(stepX)) >> 16];
      destination[column + 3] = in[(positionX + 3 * uint32_t(stepX)) >> 16];
      positionX += 4 * uint32_t(stepX);
    }
    for (; column < inside; ++column, positionX += uint32_t(stepX)) destination[column] = in[positionX >> 16];
    for (; column < columns; ++column) destination[column] = in[sourceColumns - 1];
    previousSource = in;
    previousRow = destination;
  }
}

void Bitmap::StretchBlit(const Bitmap& source, int x, int y, int w, int h, uint32_t key, Opacity opacity,
                         uint8_t useKey, StretchMode mode) {
  if (opacity == 0 || pixels == nullptr || source.pixels == nullptr || w <= 0 || h <= 0) return;
  const float stepX = float(source.width) / float(w);
  const float stepY = float(source.height) / float(h);
  StretchArea area;
  if (!ClipStretch(*this, x, y, w, h, stepX, stepY, area)) return;

  if (opacity != 255) {
    if (useKey) {
      StretchStepped(*this, source, area, stepX, stepY,
                     [key, opacity](uint32_t d, uint32_t s) { return s != key ? StandardBlend(s, d, opacity) : d; });
    } else {
      StretchStepped(*this, source, area, stepX, stepY,
                     [opacity](uint32_t d, uint32_t s) { return StandardBlend(s, d, opacity); });
    }
    return;
  }
  if (useKey) {
    StretchStepped(*this, source, area, stepX, stepY, [key](uint32_t d, uint32_t s) { return s != key ? s : d; });
    return;
  }
  switch (mode) {
    case StretchMode::Copy:
      StretchRowKernel(pixels + size_t(area.top) * width + area.left, width, source.pixels, source.width, source.width,
                       source.height, area.right - area.left, area.bottom - area.top, ToFixed16(stepX),
                       ToFixed16(stepY), ToFixed16(area.startX), ToFixed16(area.startY));
      break;
    case StretchMode::Add:
      StretchStepped(*this, source, area, stepX, stepY,
                     [](uint32_t d, uint32_t s) { return s != 0 ? AddSaturate(d, s) : d; });
      break;
    case StretchMode::Subtract:
      StretchStepped(*this, source, area, stepX, stepY,
                     [](uint32_t d, uint32_t s) { return s != 0 ? SubtractSaturate(d, s) : d; });
      break;
  }
}

void Bitmap::StretchCopy(const Bitmap& source, int x, int y, int w, int h, Opacity opacity) {
  StretchBlit(source, x, y, w, h, 0, opacity, 0, StretchMode::Copy);
}

void Bitmap::StretchAdd(const Bitmap& source, int x, int y, int w, int h) {
  if (pixels == nullptr || source.pixels == nullptr || w <= 0 || h <= 0) return;
  // Full-precision steps: this draw does not round them to 32-bit floats first.
  const double stepX = double(source.width) / w;
  const double stepY = double(source.height) / h;
  StretchArea area;
  if (!ClipStretch(*this, x, y, w, h, 0.0f, 0.0f, area)) return;
  const double startX = x < clipLeft ? double(int64_t(clipLeft) - x) * stepX : 0.0;
  const double startY = y < clipTop ? double(int64_t(clipTop) - y) * stepY : 0.0;
  const auto fixed = [](double value) { return int64_t(value * 65536.0); };
  const int64_t stepX16 = fixed(stepX);
  const int64_t stepY16 = fixed(stepY);
  const int lastColumn = source.width - 1;
  const int lastRow = source.height - 1;
  int64_t positionY = fixed(startY);
  for (int row = area.top; row < area.bottom; ++row, positionY += stepY16) {
    const uint32_t* in = source.pixels + size_t(std::min<int64_t>(positionY >> 16, lastRow)) * source.width;
    uint32_t* out = pixels + size_t(row) * width;
    int64_t positionX = fixed(startX);
    for (int column = area.left; column < area.right; ++column, positionX += stepX16)
      out[column] = AddSaturate(out[column], in[std::min<int64_t>(positionX >> 16, lastColumn)]);
  }
}
