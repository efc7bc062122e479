// Rectangle blits from one bitmap into another: copies, keyed copies, blends, masks and raster operations.
#include "engine/graphics/Bitmap.h"

#include "engine/graphics/Blend.h"

#include <algorithm>
#include <cstring>

namespace {

// A clipped blit: the first source and destination pixels, the row pitches and the size.
struct BlitArea {
  const uint32_t* from;
  uint32_t* to;
  // Pitches count pixels, not bytes, and equal the full bitmap width because rows are stored
  // without padding.
  int fromPitch;
  int toPitch;
  int w;
  int h;
};

// Applies the blit clipping rule; false when either picture has no pixels or nothing is left to draw.
bool ClipArea(Bitmap& destination, const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, BlitArea& area) {
  // Without this check a null pixel pointer would still get an offset added below and then be used
  // as a row.
  if (!destination.pixels || !source.pixels) return false;
  // The pointer arithmetic must stay after this call. Before clipping, sx, sy, dx and dy may be
  // negative, and the size_t casts would turn a negative row into a huge offset.
  if (!destination.ClipBlit(source.width, source.height, sx, sy, w, h, dx, dy)) return false;
  // Widening sy first makes the row product a size_t, so a large bitmap cannot overflow int here.
  area.from = source.pixels + size_t(sy) * source.width + sx;
  area.to = destination.pixels + size_t(dy) * destination.width + dx;
  area.fromPitch = source.width;
  area.toPitch = destination.width;
  area.w = w;
  area.h = h;
  return true;
}

// Runs a row kernel over every row of the area.
template <typename RowFunction>
void ForEachRow(const BlitArea& area, RowFunction row) {
  const uint32_t* from = area.from;
  uint32_t* to = area.to;
  // Arguments go destination first, the order the kernels in BlendKernels use, so a kernel pointer
  // can be passed as `row` directly. Rows run top to bottom, once each, which BlitAndOr relies on.
  for (int y = 0; y < area.h; ++y, from += area.fromPitch, to += area.toPitch) row(to, from, area.w);
}

// Runs a mask kernel over every row; the mask has the source's size, so it shares the source's offset and pitch.
void MaskedRows(const BlitArea& area, const uint32_t* mask,
                void (*row)(uint32_t*, const uint32_t*, const uint32_t*, int)) {
  const uint32_t* from = area.from;
  uint32_t* to = area.to;
  // The mask steps by the source's pitch, so callers must have checked that the two widths match.
  for (int y = 0; y < area.h; ++y, from += area.fromPitch, to += area.toPitch, mask += area.fromPitch)
    row(to, from, mask, area.w);
}

// A raster operation whose result depends only on the pixels, applied where the skip test lets it.
template <typename Rule>
void RopRows(const BlitArea& area, Rule rule) {
  ForEachRow(area, [rule](uint32_t* to, const uint32_t* from, int w) {
    // The rule receives the destination pixel by reference and may leave it unwritten; that is how
    // the skip tests in BlitRop work.
    for (int x = 0; x < w; ++x) rule(to[x], from[x]);
  });
}

}  // namespace

void BlendRow3of8Kernel(uint32_t* destination, const uint32_t* source, int count) {
  // Nothing is clipped or checked here: both rows must hold at least `count` pixels.
  ActiveBlendKernels().blend3of8(destination, source, count);
}

void Bitmap::Blit(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy) {
  BlitArea area;
  if (!ClipArea(*this, source, sx, sy, w, h, dx, dy, area)) return;
  // Whole rows of equal pitch are one contiguous block in both pictures.
  // (A clipped width equal to both widths can only start at column 0 of each.)
  if (area.w == width && source.width == width) {
    // memmove rather than memcpy, because source and destination may be the same bitmap and
    // overlap.
    std::memmove(area.to, area.from, size_t(area.w) * area.h * sizeof(uint32_t));
    return;
  }
  ForEachRow(area, [](uint32_t* to, const uint32_t* from, int count) {
    std::memmove(to, from, size_t(count) * sizeof(uint32_t));
  });
}

void Bitmap::BlitAt(const Bitmap& source, int x, int y) { Blit(source, 0, 0, source.width, source.height, x, y); }

void Bitmap::BlitKeyed(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, uint32_t key) {
  BlitArea area;
  if (!ClipArea(*this, source, sx, sy, w, h, dx, dy, area)) return;
  // Fetched once before the loop, so the kernel set is not looked up again for every row. The key
  // is compared on all 32 bits: key 0x00FF00FF does not skip a pixel of 0xFFFF00FF.
  const auto copyKeyed = ActiveBlendKernels().copyKeyed;
  ForEachRow(area,
             [copyKeyed, key](uint32_t* to, const uint32_t* from, int count) { copyKeyed(to, from, count, key); });
}

void Bitmap::BlitKeyedAt(const Bitmap& source, int x, int y, uint32_t key) {
  BlitKeyed(source, 0, 0, source.width, source.height, x, y, key);
}

void Bitmap::BlitOpacity(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, Opacity opacity) {
  if (opacity == 0) return;
  // Full opacity has to be a copy. The standard blend divides by 256, so at 255 a source channel
  // of 255 over 0 would give 65025 >> 8 = 254. The copy also brings the source's top byte along.
  if (opacity == 255) {
    Blit(source, sx, sy, w, h, dx, dy);
    return;
  }
  BlitArea area;
  if (!ClipArea(*this, source, sx, sy, w, h, dx, dy, area)) return;
  const BlendKernels& kernels = ActiveBlendKernels();
  // 96/256 is exactly 3/8. The fast form truncates four terms separately, so white over white
  // gives 63 + 31 + 31 + 127 = 252, and it clears the top byte that the general blend keeps.
  if (opacity == 96) {
    ForEachRow(area, kernels.blend3of8);
    return;
  }
  // 128/256 is one half; white over white gives 127 + 127 = 254, again with top byte 0.
  if (opacity == 128) {
    ForEachRow(area, kernels.blendHalf);
    return;
  }
  const auto blend = kernels.blend;
  ForEachRow(area,
             [blend, opacity](uint32_t* to, const uint32_t* from, int count) { blend(to, from, count, opacity); });
}

void Bitmap::BlitOpacityAt(const Bitmap& source, int x, int y, Opacity opacity) {
  BlitOpacity(source, 0, 0, source.width, source.height, x, y, opacity);
}

void Bitmap::BlitKeyedOpacity(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, Opacity opacity,
                              uint32_t key) {
  if (opacity == 0) return;
  if (opacity == 255) {
    BlitKeyed(source, sx, sy, w, h, dx, dy, key);
    return;
  }
  BlitArea area;
  if (!ClipArea(*this, source, sx, sy, w, h, dx, dy, area)) return;
  // Opacities 96 and 128 have no fast form here, so their rounding can differ slightly from
  // BlitOpacity.
  const auto blendKeyed = ActiveBlendKernels().blendKeyed;
  ForEachRow(area, [blendKeyed, opacity, key](uint32_t* to, const uint32_t* from, int count) {
    blendKeyed(to, from, count, opacity, key);
  });
}

void Bitmap::BlitKeyedOpacityAt(const Bitmap& source, int x, int y, Opacity opacity, uint32_t key) {
  BlitKeyedOpacity(source, 0, 0, source.width, source.height, x, y, opacity, key);
}

void Bitmap::BlitAlpha(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy) {
  BlitArea area;
  if (!ClipArea(*this, source, sx, sy, w, h, dx, dy, area)) return;
  // The amount comes from each source pixel's top byte, so a source whose top bytes are 0 draws
  // nothing.
  ForEachRow(area, ActiveBlendKernels().blendAlpha);
}

void Bitmap::BlitMasked(const Bitmap& source, const Bitmap& mask, int sx, int sy, int w, int h, int dx, int dy) {
  // The mask is read with the source's offset and pitch, so any difference in size would pair
  // wrong pixels or read past its end.
  if (!mask.pixels || mask.width != source.width || mask.height != source.height) return;
  BlitArea area;
  if (!ClipArea(*this, source, sx, sy, w, h, dx, dy, area)) return;
  // The pointer difference is the clipped start within the source. For a width of 64 and a start
  // at column 3, row 2, it is 2 x 64 + 3 = 131, and the mask begins at the same index.
  MaskedRows(area, mask.pixels + (area.from - source.pixels), ActiveBlendKernels().blendMasked);
}

void Bitmap::BlitMaskedAt(const Bitmap& source, const Bitmap& mask, int x, int y) {
  BlitMasked(source, mask, 0, 0, source.width, source.height, x, y);
}

void Bitmap::BlitMaskedDoubled(const Bitmap& source, const Bitmap& mask, int sx, int sy, int w, int h, int dx, int dy) {
  if (!mask.pixels || mask.width != source.width || mask.height != source.height) return;
  BlitArea area;
  if (!ClipArea(*this, source, sx, sy, w, h, dx, dy, area)) return;
  MaskedRows(area, mask.pixels + (area.from - source.pixels), ActiveBlendKernels().blendMaskedDoubled);
}

void Bitmap::PaintThroughMask(const Bitmap& mask, uint32_t colour, int sx, int sy, int w, int h, int dx, int dy) {
  BlitArea area;
  // The mask takes the source's place in the clipping, so the area's `from` rows are coverage
  // words.
  if (!ClipArea(*this, mask, sx, sy, w, h, dx, dy, area)) return;
  // A mask word of 0 has green 0, and the blend at 0 leaves the destination as it was: no test is needed.
  const auto paintCoverage = ActiveBlendKernels().paintCoverage;
  const uint32_t paint = colour & 0xFFFFFF;
  ForEachRow(area, [paintCoverage, paint](uint32_t* to, const uint32_t* from, int count) {
    paintCoverage(to, from, count, paint, 8);
  });
}

void Bitmap::PaintThroughMaskAt(const Bitmap& mask, uint32_t colour, int x, int y) {
  PaintThroughMask(mask, colour, 0, 0, mask.width, mask.height, x, y);
}

void Bitmap::BlitAndOr(const Bitmap& source, const Bitmap& mask, int x, int y) {
  // The mask is read at the source's positions, so a mask of another size could be read beyond its end.
  if (!pixels || !source.pixels || !mask.pixels || mask.width != source.width || mask.height != source.height) return;
  const int64_t w = source.width;
  const int64_t h = source.height;
  // The 64-bit w and h keep -w and x + w from overflowing for extreme positions.
  if (w == 0 || h == 0 || x < -w || y < -h || x >= clipRight || y >= clipBottom) return;
  const int64_t left = std::max<int64_t>(x, clipLeft);
  const int64_t top = std::max<int64_t>(y, clipTop);
  const int64_t right = std::min<int64_t>(x + w, clipRight);
  const int64_t bottom = std::min<int64_t>(y + h, clipBottom);
  if (right <= left || bottom <= top) return;
  // Skips what the clip cut off: with y = -3 and clipTop 0, top - y is 3, so drawing starts at
  // source row 3.
  const size_t offset = size_t(top - y) * source.width + size_t(left - x);
  BlitArea area{source.pixels + offset, pixels + size_t(top) * width + size_t(left),
                source.width,           width,
                int(right - left),      int(bottom - top)};
  const uint32_t* maskRow = mask.pixels + offset;
  // ForEachRow carries two pointers, so the mask row is captured by reference and advanced here,
  // once per row.
  ForEachRow(area, [&maskRow, &mask](uint32_t* to, const uint32_t* from, int count) {
    // Mask bits of 1 keep the destination and bits of 0 clear it before the source is merged in. A
    // zero mask word therefore yields the source word itself.
    for (int i = 0; i < count; ++i) to[i] = (to[i] & maskRow[i]) | from[i];
    maskRow += mask.width;
  });
}

void Bitmap::BlitRop(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, BlitOp op) {
  BlitArea area;
  if (!ClipArea(*this, source, sx, sy, w, h, dx, dy, area)) return;
  const BlendKernels& kernels = ActiveBlendKernels();
  switch (op) {
    case BlitOp::Add:
      ForEachRow(area, kernels.addSaturate);
      break;
    case BlitOp::Subtract:
      ForEachRow(area, kernels.subtractSaturate);
      break;
    case BlitOp::And:
      RopRows(area, [](uint32_t& d, uint32_t s) { d = d & s & 0xFFFFFF; });
      break;
    case BlitOp::Or:
      RopRows(area, [](uint32_t& d, uint32_t s) {
        // A zero source word leaves the destination whole, top byte included; otherwise the top
        // byte is cleared.
        if (s != 0) d = (d | s) & 0xFFFFFF;
      });
      break;
    case BlitOp::Xor:
      RopRows(area, [](uint32_t& d, uint32_t s) { d = (d ^ s) & 0xFFFFFF; });
      break;
    case BlitOp::Not:
      // All 32 bits are inverted, so a source top byte of 0 is written as 255.
      RopRows(area, [](uint32_t& d, uint32_t s) { d = ~s; });
      break;
    case BlitOp::ReverseSubtract:
      RopRows(area, [](uint32_t& d, uint32_t s) {
        // The arguments are swapped to give source minus destination. Without the test, a zero
        // source would turn the pixel black.
        if (s != 0) d = SubtractSaturate(s, d);
      });
      break;
    case BlitOp::AddOrSubtract:
      RopRows(area, [](uint32_t& d, uint32_t s) {
        // The source's green picks the direction. Over 0x102030, source 0x008000 adds to 0x10A030,
        // while 0x004000 subtracts the destination from itself and gives 0x002000. A zero source
        // is not skipped and writes 0.
        d = ((s >> 8) & 0xFF) >= 128 ? AddSaturate(d, s) : SubtractSaturate(s, d);
      });
      break;
    case BlitOp::ClearWhereZero:
      RopRows(area, [](uint32_t& d, uint32_t s) {
        if (s == 0) d = 0;
      });
      break;
    case BlitOp::HalfBright:
      // The mask drops the bit each channel shifts into its neighbour: 0x010101 >> 1 is 0x008080,
      // which becomes 0.
      RopRows(area, [](uint32_t& d, uint32_t s) { d = (s >> 1) & 0x7F7F7F; });
      break;
    default:
      break;
  }
}

void Bitmap::BlitRopAt(const Bitmap& source, int x, int y, BlitOp op) {
  BlitRop(source, 0, 0, source.width, source.height, x, y, op);
}
