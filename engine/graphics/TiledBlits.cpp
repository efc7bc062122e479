// Blits that repeat a source over a rectangle (tiled, checkered, halved, wrapped), copy every n-th row,
// copy mirrored, and the nine-piece frame drawn from a skin picture.
#include "engine/graphics/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// A destination rectangle of the tiled family after clipping, with the source offset already wrapped
// into the source.
struct TiledArea {
  int sx;
  int sy;
  int w;
  int h;
  int dx;
  int dy;
};

// Mathematical modulo: the result lies in 0 .. size - 1 for any sign of value.
int WrapInto(int64_t value, int size) {
  const int64_t rest = value % size;
  return int(rest < 0 ? rest + size : rest);
}

// The destination clipping of the tiled family. The source is not clipped, since it wraps; false when
// nothing is to be drawn, also for a source or destination without pixels or a source of size 0.
bool ClipTiled(const Bitmap& destination, const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy,
               TiledArea& area) {
  if (destination.pixels == nullptr || source.pixels == nullptr || source.width == 0 || source.height == 0)
    return false;
  int64_t srcX = sx, srcY = sy, cols = w, rows = h, dstX = dx, dstY = dy;
  if (dstX < -cols || dstY < -rows || dstX >= destination.clipRight || dstY >= destination.clipBottom) return false;
  if (dstX < destination.clipLeft) {
    const int64_t dropped = destination.clipLeft - dstX;
    srcX += dropped;
    cols -= dropped;
    dstX = destination.clipLeft;
  }
  if (dstY < destination.clipTop) {
    const int64_t dropped = destination.clipTop - dstY;
    srcY += dropped;
    rows -= dropped;
    dstY = destination.clipTop;
  }
  cols = std::min<int64_t>(cols, destination.clipRight - dstX);
  rows = std::min<int64_t>(rows, destination.clipBottom - dstY);
  if (cols <= 0 || rows <= 0) return false;
  area.sx = WrapInto(srcX, source.width);
  area.sy = WrapInto(srcY, source.height);
  area.w = int(cols);
  area.h = int(rows);
  area.dx = int(dstX);
  area.dy = int(dstY);
  return true;
}

// Walks one destination row in pieces that never cross the source's right edge: first from the starting
// column to the edge, then whole source rows, then the rest. `piece` gets (destination, source, length).
template <typename Piece>
void ForEachPiece(uint32_t* to, const uint32_t* sourceRow, int sourceWidth, int startColumn, int count, Piece piece) {
  int column = startColumn;
  while (count > 0) {
    const int length = std::min(count, sourceWidth - column);
    piece(to, sourceRow + column, length);
    to += length;
    count -= length;
    column = 0;
  }
}

// Runs `piece` over every row of a clipped tiled area; the source row wraps once per row.
template <typename Piece>
void TiledRows(Bitmap& destination, const Bitmap& source, const TiledArea& area, Piece piece) {
  int sourceRow = area.sy;
  for (int j = 0; j < area.h; ++j) {
    uint32_t* to = destination.pixels + size_t(area.dy + j) * destination.width + area.dx;
    const uint32_t* from = source.pixels + size_t(sourceRow) * source.width;
    ForEachPiece(
        to, from, source.width, area.sx, area.w,
        [&](uint32_t* pieceTo, const uint32_t* pieceFrom, int length) { piece(j, pieceTo, pieceFrom, length); });
    if (++sourceRow == source.height) sourceRow = 0;
  }
}

}  // namespace

void CopyAlternatePixels(uint32_t* destination, const uint32_t* source, int n) {
  const int count = n >> 1;
  for (int k = 0; k < count; ++k) destination[2 * k] = source[2 * k];
}

void Bitmap::BlitTiled(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy) {
  TiledArea area;
  if (!ClipTiled(*this, source, sx, sy, w, h, dx, dy, area)) return;
  // memmove: a picture tiled into itself may overlap its own rows.
  TiledRows(*this, source, area, [](int, uint32_t* to, const uint32_t* from, int length) {
    std::memmove(to, from, size_t(length) * sizeof(uint32_t));
  });
}

void Bitmap::BlitTiledCheckered(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, int phaseX,
                                int phaseY) {
  TiledArea area;
  if (!ClipTiled(*this, source, sx, sy, w, h, dx, dy, area)) return;
  // Unsigned sums keep the parity of any signed sum without overflow.
  const uint32_t phase = uint32_t(area.dx) + uint32_t(phaseX) + uint32_t(area.dy) + uint32_t(phaseY);
  TiledRows(*this, source, area, [phase](int j, uint32_t* to, const uint32_t* from, int length) {
    const int first = int((phase + uint32_t(j)) & 1u);
    // Each piece restarts at offset `first`, so an odd piece length shifts the pattern at the next piece.
    CopyAlternatePixels(to + first, from + first, length + 1 - first);
  });
}

void Bitmap::BlitOverHalved(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy) {
  TiledArea area;
  if (!ClipTiled(*this, source, sx, sy, w, h, dx, dy, area)) return;
  // A plain 32-bit add: a channel above 255 carries into its neighbour, which the textures never reach.
  TiledRows(*this, source, area, [](int, uint32_t* to, const uint32_t* from, int length) {
    for (int k = 0; k < length; ++k) to[k] = ((to[k] >> 1) & 0x7F7F7F7Fu) + from[k];
  });
}

void Bitmap::BlitWrapped(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy) {
  TiledArea area;
  if (!ClipTiled(*this, source, sx, sy, w, h, dx, dy, area)) return;
  int sourceRow = area.sy;
  for (int j = 0; j < area.h; ++j) {
    uint32_t* to = pixels + size_t(area.dy + j) * width + area.dx;
    const uint32_t* from = source.pixels + size_t(sourceRow) * source.width;
    int column = area.sx;
    for (int i = 0; i < area.w; ++i) {
      to[i] = from[column];
      if (++column == source.width) column = 0;
    }
    if (++sourceRow == source.height) sourceRow = 0;
  }
}

void Bitmap::BlitInterlaced(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, int rowOffset,
                            int step) {
  if (step < 1 || pixels == nullptr || source.pixels == nullptr) return;
  // The copy covers the rectangle's rows from rowOffset on; its top row is one that is copied.
  int64_t top = int64_t(sy) + rowOffset;
  int64_t destinationTop = int64_t(dy) + rowOffset;
  int64_t rows = int64_t(h) - rowOffset;
  if (top < INT32_MIN || top > INT32_MAX || destinationTop < INT32_MIN || destinationTop > INT32_MAX || rows <= 0 ||
      rows > INT32_MAX)
    return;
  int fromX = sx, fromY = int(top), cols = w, height = int(rows), toX = dx, toY = int(destinationTop);
  const int unclippedTop = toY;
  if (!ClipBlit(source.width, source.height, fromX, fromY, cols, height, toX, toY)) return;
  // Rows cut away at the top keep the interlace phase of the whole rectangle, so a picture half off the
  // screen shows the same rows as it does whole.
  const int64_t cut = int64_t(toY) - unclippedTop;
  for (int64_t j = (step - cut % step) % step; j < height; j += step)
    std::memmove(pixels + size_t(toY + j) * width + toX, source.pixels + size_t(fromY + j) * source.width + fromX,
                 size_t(cols) * sizeof(uint32_t));
}

void Bitmap::BlitMirrored(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy) {
  if (pixels == nullptr || source.pixels == nullptr || w <= 0 || h <= 0) return;
  // Pair i of a row reads source column sx + i and writes column dx + w - 1 - i; only the pairs with both
  // ends inside are drawn.
  const int64_t mirror = int64_t(dx) + w - 1;
  const int64_t firstI = std::max({int64_t(0), -int64_t(sx), mirror - (int64_t(clipRight) - 1)});
  const int64_t lastI = std::min({int64_t(w) - 1, int64_t(source.width) - 1 - sx, mirror - clipLeft});
  const int64_t firstJ = std::max({int64_t(0), -int64_t(sy), int64_t(clipTop) - dy});
  const int64_t lastJ = std::min({int64_t(h) - 1, int64_t(source.height) - 1 - sy, int64_t(clipBottom) - 1 - dy});
  if (firstI > lastI || firstJ > lastJ) return;
  const int count = int(lastI - firstI + 1);
  for (int64_t j = firstJ; j <= lastJ; ++j) {
    const uint32_t* from = source.pixels + size_t(sy + j) * source.width + size_t(sx + firstI);
    uint32_t* to = pixels + size_t(dy + j) * width + size_t(mirror - firstI);
    for (int k = 0; k < count; ++k) *(to - k) = from[k];
  }
}

void Bitmap::DrawNineSlice(const Bitmap& skin, int x0, int y0, int x1, int y1, Opacity opacity, uint32_t key,
                           uint8_t useKey, int middleWidth, int middleHeight) {
  if (pixels == nullptr || skin.pixels == nullptr) return;
  if (middleWidth == 0) middleWidth = skin.width / 3;
  if (middleHeight == 0) middleHeight = skin.height / 3;
  // A middle of no width would repeat forever, and one wider than the skin leaves corners of negative size.
  if (middleWidth <= 0 || middleHeight <= 0 || middleWidth > skin.width || middleHeight > skin.height) return;
  const int cornerWidth = (skin.width - middleWidth) / 2;
  const int cornerHeight = (skin.height - middleHeight) / 2;

  auto piece = [&](int sx, int sy, int w, int h, int64_t dx, int64_t dy) {
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) return;
    if (useKey)
      BlitKeyedOpacity(skin, sx, sy, w, h, int(dx), int(dy), opacity, key);
    else
      BlitOpacity(skin, sx, sy, w, h, int(dx), int(dy), opacity);
  };
  // One band: left corner, the middle repeated up to the right corner, right corner. Repeats that would
  // end left of the clip rectangle are skipped, which changes nothing drawn but bounds the loop.
  auto band = [&](int skinRow, int bandHeight, int64_t y) {
    const int64_t middleEnd = int64_t(x1) - cornerWidth;
    piece(0, skinRow, cornerWidth, bandHeight, x0, y);
    int64_t x = int64_t(x0) + cornerWidth;
    if (x + middleWidth <= clipLeft && x < middleEnd) x += ((int64_t(clipLeft) - x) / middleWidth) * middleWidth;
    for (; x < middleEnd && x < clipRight; x += middleWidth)
      piece(cornerWidth, skinRow, int(std::min<int64_t>(middleWidth, middleEnd - x)), bandHeight, x, y);
    piece(cornerWidth + middleWidth, skinRow, cornerWidth, bandHeight, middleEnd, y);
  };

  band(0, cornerHeight, y0);
  const int64_t middleBottom = int64_t(y1) - cornerHeight;
  int64_t y = int64_t(y0) + cornerHeight;
  if (y + middleHeight <= clipTop && y < middleBottom) y += ((int64_t(clipTop) - y) / middleHeight) * middleHeight;
  for (; y < middleBottom && y < clipBottom; y += middleHeight)
    band(cornerHeight, int(std::min<int64_t>(middleHeight, middleBottom - y)), y);
  band(cornerHeight + middleHeight, cornerHeight, middleBottom);
}
