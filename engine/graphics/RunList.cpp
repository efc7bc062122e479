// Building run lists from keyed pictures and drawing them: copies, blends, textures through shapes, raster operations.
#include "engine/graphics/RunList.h"

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Blend.h"
#include "engine/graphics/BlitClip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

namespace {

// Where a run-list draw lands: the source rectangle after clipping to the picture, the destination rows
// after clipping, and the rectangle columns c in [columnBegin, columnEnd) whose destination is inside the
// clip rectangle. A plain draw puts column c at dx + c, a mirrored one at dx + w - 1 - c.
struct RunArea {
  int sx, sy, w, h, dx, dy;
  int columnBegin, columnEnd;
  bool mirror;
};

bool ClipRunArea(const Bitmap& destination, const Bitmap& shape, int sx, int sy, int w, int h, int dx, int dy,
                 bool mirror, RunArea& area) {
  if (!destination.pixels || !shape.runs || !IsWalkableRunCount(shape.runs[0], shape.width)) return false;
  // The blit clipping rule, with the columns kept whole until the mirror is known.
  int64_t srcX = sx, srcY = sy, cols = w, rows = h, dstX = dx, dstY = dy;
  if (!ClipToSource(shape.width, shape.height, srcX, srcY, cols, rows, dstX, dstY)) return false;
  if (dstY < destination.clipTop) {
    const int64_t dropped = destination.clipTop - dstY;
    srcY += dropped;
    dstY = destination.clipTop;
    rows -= dropped;
  }
  rows = std::min<int64_t>(rows, destination.clipBottom - dstY);
  if (cols <= 0 || rows <= 0) return false;
  int64_t begin, end;
  if (mirror) {
    begin = std::max<int64_t>(0, dstX + cols - destination.clipRight);
    end = std::min<int64_t>(cols, dstX + cols - destination.clipLeft);
  } else {
    begin = std::max<int64_t>(0, destination.clipLeft - dstX);
    end = std::min<int64_t>(cols, destination.clipRight - dstX);
  }
  if (end <= begin) return false;
  area = {int(srcX), int(srcY), int(cols), int(rows), int(dstX), int(dstY), int(begin), int(end), mirror};
  return true;
}

// Walks the runs that meet the area and hands each visible piece to `draw` as (destination row pointer,
// first rectangle column c, number of columns, the run's pixel words from column c or null for shape-only
// lists, the run's row within the area). The walk stops at the first damaged count and at the first run
// below the area, so it never reads beyond a list.
template <typename Draw>
void WalkRuns(Bitmap& destination, const Bitmap& shape, const RunArea& area, Draw draw,
              const int32_t* entry = nullptr) {
  if (!entry) entry = shape.runs;
  const int stride = shape.runsShapeOnly ? 0 : 1;
  while (IsWalkableRunCount(entry[0], shape.width)) {
    const int count = entry[0];
    const int64_t row = int64_t(entry[2]) - area.sy - shape.firstRow;
    if (row >= area.h) break;
    if (row >= 0) {
      const int64_t start = int64_t(entry[1]) - area.sx;
      const int64_t first = std::max<int64_t>(start, area.columnBegin);
      const int64_t last = std::min<int64_t>(start + count, area.columnEnd);
      if (first < last) {
        const int32_t* words = stride ? entry + RunHeaderEntries + (first - start) : nullptr;
        uint32_t* line = destination.pixels + size_t(area.dy + row) * destination.width;
        draw(line, int(first), int(last - first), reinterpret_cast<const uint32_t*>(words), int(row));
      }
    }
    entry += RunHeaderEntries + stride * count;
  }
}

// Short runs (a sprite's rows) copy as a few overlapping vectors with no loop; long ones go to memcpy.
inline void CopyRun(uint32_t* to, const uint32_t* from, int count) {
  using Vector = __m128i;
  const auto copy4 = [](uint32_t* t, const uint32_t* f) {
    _mm_storeu_si128(reinterpret_cast<Vector*>(t), _mm_loadu_si128(reinterpret_cast<const Vector*>(f)));
  };
  if (count >= 4 && count <= 16) {
    // The first and last eight (or four) words; overlapping stores write the same words twice.
    copy4(to, from);
    copy4(to + count - 4, from + count - 4);
    if (count > 8) {
      copy4(to + 4, from + 4);
      copy4(to + count - 8, from + count - 8);
    }
    return;
  }
  if (count > 16) {
    std::memcpy(to, from, size_t(count) * sizeof(uint32_t));
    return;
  }
  for (int i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace

bool Bitmap::BuildRunList(uint32_t key, uint8_t shapeOnly) {
  if (!pixels) return false;
  const bool withPixels = shapeOnly == 0;
  size_t entries = 0;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      if (row[x] == key) continue;
      if (x == 0 || row[x - 1] == key) entries += RunHeaderEntries;
      if (withPixels) ++entries;
    }
  }
  int32_t* list = static_cast<int32_t*>(std::malloc((entries + 1) * sizeof(int32_t)));
  if (!list) return false;
  int32_t* out = list;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + size_t(y) * width;
    int x = 0;
    while (x < width) {
      if (row[x] == key) {
        ++x;
        continue;
      }
      int end = x;
      while (end < width && row[end] != key) ++end;
      out[0] = end - x;
      out[1] = x;
      out[2] = y;
      out += RunHeaderEntries;
      if (withPixels) {
        std::memcpy(out, row + x, size_t(end - x) * sizeof(uint32_t));
        out += end - x;
      }
      x = end;
    }
  }
  *out = 0;
  if (ownsRuns) std::free(runs);
  runs = list;
  ownsRuns = 1;
  runsShapeOnly = withPixels ? 0 : 1;
  // Wrapped pixels belong to someone else: the list is this picture's own copy, and they are only forgotten.
  if (ownsPixels) std::free(pixels);
  pixels = nullptr;
  ownsPixels = 0;
  return true;
}

int Bitmap::GetRunListSize() const {
  if (!runs) return 0;
  const int32_t* entry = runs;
  while (IsWalkableRunCount(entry[0], width)) entry += RunHeaderEntries + (runsShapeOnly ? 0 : entry[0]);
  return int(entry - runs) + 1;
}

int32_t* Bitmap::FindRunRow(int row) const {
  if (!runs) return nullptr;
  int32_t* entry = runs;
  while (IsWalkableRunCount(entry[0], width) && entry[2] < row)
    entry += RunHeaderEntries + (runsShapeOnly ? 0 : entry[0]);
  return entry;
}

bool Bitmap::CopyRunListSwapped(const int32_t* list, int entries) {
  if (!list || entries < 1) return false;
  // One extra entry guarantees the copy ends even when the given list was cut short.
  int32_t* copy = static_cast<int32_t*>(std::malloc((size_t(entries) + 1) * sizeof(int32_t)));
  if (!copy) return false;
  std::memcpy(copy, list, size_t(entries) * sizeof(int32_t));
  copy[entries] = 0;
  int index = 0;
  while (index + RunHeaderEntries <= entries && copy[index] > 0 && copy[index] <= entries - index - RunHeaderEntries) {
    const int count = copy[index];
    uint32_t* words = reinterpret_cast<uint32_t*>(copy + index + RunHeaderEntries);
    for (int i = 0; i < count; ++i) words[i] = __builtin_bswap32(words[i]);
    index += RunHeaderEntries + count;
  }
  copy[std::min(index, entries)] = 0;
  if (ownsRuns) std::free(runs);
  runs = copy;
  ownsRuns = 1;
  runsShapeOnly = 0;
  return true;
}

void Bitmap::DrawRunList(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, Opacity opacity,
                         uint8_t mirror) {
  // The standard blend at 0 leaves every pixel as it was, so nothing needs drawing.
  if (opacity == 0 || source.runsShapeOnly) return;
  RunArea area;
  if (!ClipRunArea(*this, source, sx, sy, w, h, dx, dy, mirror != 0, area)) return;
  const BlendKernels& kernels = ActiveBlendKernels();
  // The usual sprite draw shows the whole picture: its well-formed runs need no clipping at all.
  const bool whole = area.sx == 0 && area.sy == 0 && area.w == source.width && area.h == source.height &&
                     source.firstRow == 0 && area.columnBegin == 0 && area.columnEnd == area.w;
  if (area.mirror) {
    const int32_t* entry = source.runs;
    if (whole && opacity == 255)
      entry = kernels.copyRunsMirrored(pixels + size_t(area.dy) * width + area.dx, width, source.runs, source.width,
                                       source.height);
    const int lastColumn = area.dx + area.w - 1;
    WalkRuns(
        *this, source, area,
        [&](uint32_t* line, int first, int count, const uint32_t* words, int) {
          uint32_t* to = line + (lastColumn - first);
          if (opacity == 255) {
            // Four words at a time, reversed in the register.
            int i = 0;
            for (; i + 4 <= count; i += 4) {
              const __m128i forwards = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i));
              _mm_storeu_si128(reinterpret_cast<__m128i*>(to - i - 3),
                               _mm_shuffle_epi32(forwards, _MM_SHUFFLE(0, 1, 2, 3)));
            }
            for (; i < count; ++i) to[-i] = words[i];
          } else if (opacity == 128) {
            for (int i = 0; i < count; ++i) to[-i] = BlendHalf(words[i], to[-i]);
          } else {
            for (int i = 0; i < count; ++i) to[-i] = StandardBlend(words[i], to[-i], opacity);
          }
        },
        entry);
    return;
  }
  if (opacity == 255) {
    const auto copy = [&](uint32_t* line, int first, int count, const uint32_t* words, int) {
      CopyRun(line + area.dx + first, words, count);
    };
    const int32_t* entry = source.runs;
    if (whole)
      entry =
          kernels.copyRuns(pixels + size_t(area.dy) * width + area.dx, width, source.runs, source.width, source.height);
    WalkRuns(*this, source, area, copy, entry);
  } else if (opacity == 128) {
    const auto blendHalf = kernels.blendHalf;
    WalkRuns(*this, source, area, [&](uint32_t* line, int first, int count, const uint32_t* words, int) {
      blendHalf(line + area.dx + first, words, count);
    });
  } else {
    const auto blend = kernels.blend;
    WalkRuns(*this, source, area, [&](uint32_t* line, int first, int count, const uint32_t* words, int) {
      blend(line + area.dx + first, words, count, opacity);
    });
  }
}

void Bitmap::BlitThroughRunList(const Bitmap& shape, const Bitmap& texture, int sx, int sy, int w, int h, int dx,
                                int dy) {
  if (!texture.pixels || texture.width != shape.width || texture.height != shape.height) return;
  RunArea area;
  if (!ClipRunArea(*this, shape, sx, sy, w, h, dx, dy, false, area)) return;
  // The texture row is the run's row within the picture the list describes, which keeps it inside the texture.
  WalkRuns(*this, shape, area, [&](uint32_t* line, int first, int count, const uint32_t*, int row) {
    const uint32_t* from = texture.pixels + size_t(area.sy + row) * texture.width + area.sx + first;
    std::memcpy(line + area.dx + first, from, size_t(count) * sizeof(uint32_t));
  });
}

void Bitmap::PaintRunList(const Bitmap& shape, int sx, int sy, int w, int h, int dx, int dy, uint32_t colour) {
  if (shape.runsShapeOnly) return;
  RunArea area;
  if (!ClipRunArea(*this, shape, sx, sy, w, h, dx, dy, false, area)) return;
  const auto paintCoverage = ActiveBlendKernels().paintCoverage;
  WalkRuns(*this, shape, area, [&](uint32_t* line, int first, int count, const uint32_t* words, int) {
    paintCoverage(line + area.dx + first, words, count, colour, 0);
  });
}

void Bitmap::PaintRunListAt(const Bitmap& shape, int x, int y, uint32_t colour) {
  PaintRunList(shape, 0, 0, shape.width, shape.height, x, y, colour);
}

void Bitmap::DrawRunListBlend(const Bitmap& shape, int x, int y, RunListOp op) {
  const bool usesValues = op != RunListOp::MaskBits && op != RunListOp::Stipple && op != RunListOp::Shadow;
  if (usesValues && shape.runsShapeOnly) return;
  RunArea area;
  if (!ClipRunArea(*this, shape, 0, 0, shape.width, shape.height, x, y, false, area)) return;
  // Each operation gets its own walk so the per-pixel loop carries no switch.
  const auto each = [&](auto rule) {
    WalkRuns(*this, shape, area, [&](uint32_t* line, int first, int count, const uint32_t* words, int row) {
      const int column = area.dx + first;
      uint32_t* to = line + column;
      for (int i = 0; i < count; ++i) rule(to[i], words ? words[i] : 0u, column + i, area.dy + row);
    });
  };
  switch (op) {
    case RunListOp::Add:
      each([](uint32_t& d, uint32_t s, int, int) { d = AddSaturate(d, s); });
      break;
    case RunListOp::ReverseSubtract:
      each([](uint32_t& d, uint32_t s, int, int) { d = SubtractSaturate(s, d); });
      break;
    case RunListOp::Subtract:
      each([](uint32_t& d, uint32_t s, int, int) { d = SubtractSaturate(d, s); });
      break;
    case RunListOp::AddOrSubtract:
      each([](uint32_t& d, uint32_t s, int, int) {
        d = ((s >> 8) & 0xFF) >= 128 ? AddSaturate(d, s) : SubtractSaturate(s, d);
      });
      break;
    case RunListOp::MaskBits:
      each([](uint32_t& d, uint32_t, int, int) { d &= 0xFF5555AA; });
      break;
    case RunListOp::Stipple:
      each([](uint32_t& d, uint32_t, int column, int row) {
        if (((column + row) & 1) == 0) d = 0x00000020;
      });
      break;
    case RunListOp::Shadow:
      // Every channel halved: a neutral dark shadow on any ground, never a tinted one.
      each([](uint32_t& d, uint32_t, int, int) { d = (d & 0xFEFEFE) >> 1; });
      break;
    default:
      break;
  }
}
