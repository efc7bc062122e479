// Rotated and scaled blits (nearest and bilinear), solid quadrilaterals from the same scan converter, span kernels.
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Blend.h"
#include "engine/graphics/SpanKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A corner of the quadrilateral: its screen position and the texture coordinate it carries.
struct QuadVertex {
  float x;
  float y;
  float u;
  float v;
};

// Rows and columns far beyond any bitmap; float values outside are held here before becoming ints.
constexpr float CoordinateLimit = 1073741824.0f;

// ceil(value) as an int, held inside +-CoordinateLimit so the conversion cannot overflow.
inline int CeilToInt(float value) {
  const float limit = CoordinateLimit;
  const float held = value > -limit ? (value < limit ? value : limit) : -limit;
  return int(std::ceil(held));
}

// One chain of edges from the top vertex to the bottom one, stepping forwards or backwards through the corners.
class EdgeChain {
 public:
  EdgeChain(const QuadVertex* corners, int top, int bottom, int direction, float sampleOffset)
      : corners_(corners),
        bottom_(bottom),
        direction_(direction),
        sampleOffset_(sampleOffset),
        upper_(top),
        endRow_(CeilToInt(corners[top].y - sampleOffset)) {}

  // Moves onto the edge that covers `row`, entering it at that row; false when the chain has reached
  // the bottom vertex without one.
  bool Reach(int row) {
    if (endRow_ > row) return true;
    while (endRow_ <= row) {
      if (upper_ == bottom_) return false;
      upper_ = (upper_ + direction_ + 4) & 3;
      endRow_ = CeilToInt(corners_[upper_].y - sampleOffset_);
    }
    Enter(row);
    return true;
  }

  // Enters the current edge at an arbitrary row of it (used to jump over rows far above the clip).
  void Enter(int row) {
    const QuadVertex& from = corners_[(upper_ - direction_ + 4) & 3];
    const QuadVertex& to = corners_[upper_];
    const float height = to.y - from.y;
    slopeX_ = (to.x - from.x) / height;
    slopeU_ = (to.u - from.u) / height;
    slopeV_ = (to.v - from.v) / height;
    const float offset = float(row) + sampleOffset_ - from.y;
    x = from.x + offset * slopeX_;
    u = from.u + offset * slopeU_;
    v = from.v + offset * slopeV_;
  }

  void Step() {
    x += slopeX_;
    u += slopeU_;
    v += slopeV_;
  }

  float x = 0.0f;
  float u = 0.0f;
  float v = 0.0f;

 private:
  const QuadVertex* corners_;
  int bottom_;
  int direction_;
  float sampleOffset_;
  int upper_;   // the lower end of the current edge, as a corner index
  int endRow_;  // the first row the current edge no longer covers
  float slopeX_ = 0.0f;
  float slopeU_ = 0.0f;
  float slopeV_ = 0.0f;
};

// Rows skipped above the clip rectangle are stepped one by one so that every drawn row sees the same
// accumulated edge values; only a run longer than this is jumped over by re-entering the edges.
constexpr int MaxSteppedRows = 1 << 16;

// Scan-converts a convex quadrilateral given clockwise on screen; the other order draws nothing. A row
// belongs to an edge from Y0 to Y1 when ceil(Y0 - o) <= row < ceil(Y1 - o), and the edge values are taken at
// row + o, where o is the sample offset: 0 samples at the pixels' top-left corners, 0.5 at their centres.
// For each row in firstRow..endRow - 1 whose span is not empty it calls span(row, left, right).
template <typename SpanFunction>
void ScanQuad(const QuadVertex (&corners)[4], float sampleOffset, int firstRow, int endRow, SpanFunction span) {
  for (const QuadVertex& corner : corners) {
    if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !std::isfinite(corner.u) || !std::isfinite(corner.v))
      return;
  }
  int top = 0;
  int bottom = 0;
  for (int index = 1; index < 4; ++index) {
    if (corners[index].y < corners[top].y) top = index;
    if (corners[index].y > corners[bottom].y) bottom = index;
  }
  // The right chain follows the corners forwards from the top, the left chain backwards.
  EdgeChain left(corners, top, bottom, -1, sampleOffset);
  EdgeChain right(corners, top, bottom, +1, sampleOffset);
  int row = CeilToInt(corners[top].y - sampleOffset);
  const int lastRow = std::min(CeilToInt(corners[bottom].y - sampleOffset), endRow);
  if (firstRow - row > MaxSteppedRows) {
    row = firstRow;
    if (!left.Reach(row) || !right.Reach(row)) return;
    left.Enter(row);
    right.Enter(row);
  }
  for (; row < lastRow; ++row) {
    if (!left.Reach(row) || !right.Reach(row)) return;
    if (row >= firstRow && right.x > left.x) span(row, left, right);
    left.Step();
    right.Step();
  }
}

// Rotated draws sample at pixel centres, so that a right-angle rotation at scale 1 shows every texel once.
constexpr float PixelCentre = 0.5f;

// Places the source's corners for a rotated draw: scaled about the pivot, rotated, moved to (x, y). The
// texture coordinates span the whole picture, texel (i, j) covering i..i+1 and j..j+1.
void PlaceCorners(const Bitmap& source, int x, int y, float pivotX, float pivotY, float cosine, float sine, float scale,
                  QuadVertex (&corners)[4]) {
  const float w = float(source.width);
  const float h = float(source.height);
  const float cornerX[4] = {0.0f, w, w, 0.0f};
  const float cornerY[4] = {0.0f, 0.0f, h, h};
  for (int index = 0; index < 4; ++index) {
    const float a = scale * (cornerX[index] - pivotX);
    const float b = scale * (cornerY[index] - pivotY);
    corners[index].x = float(x) + cosine * a - sine * b;
    corners[index].y = float(y) + sine * a + cosine * b;
    corners[index].u = cornerX[index];
    corners[index].v = cornerY[index];
  }
}

// A span of one row: its first column and count after clipping, with the texture position and step there.
struct TextureSpan {
  int first;
  int count;
  float u;
  float v;
  float du;
  float dv;
};

// Cuts a row's span to columns clipLeft..clipRight - 1 and finds the texture coordinates at the centre of
// its first pixel.
bool ClipSpan(const EdgeChain& left, const EdgeChain& right, int clipLeft, int clipRight, TextureSpan& span) {
  const int first = std::max(CeilToInt(left.x - PixelCentre), clipLeft);
  const int end = std::min(CeilToInt(right.x - PixelCentre), clipRight);
  if (first >= end) return false;
  const float width = right.x - left.x;
  span.first = first;
  span.count = end - first;
  span.du = (right.u - left.u) / width;
  span.dv = (right.v - left.v) / width;
  span.u = left.u + (float(first) + PixelCentre - left.x) * span.du;
  span.v = left.v + (float(first) + PixelCentre - left.x) * span.dv;
  return true;
}

// Converts to 16.16 fixed point by truncation; values beyond the widest picture are held just outside it
// instead of overflowing.
inline int64_t ToFixed16(float value) {
  // Written so that a value that is not a number lands on the low end instead of reaching the conversion.
  const float held = value > -65536.0f ? (value < 65536.0f ? value : 65536.0f) : -65536.0f;
  return int64_t(held * 65536.0f);
}

// Walks one span nearest-sample; put(d, texel) gives each new pixel. Every fetch is held inside the
// texture: positions are linear along the span, so when both end points lie inside, every pixel does and
// the loop runs without tests.
template <typename Put>
void NearestSpan(const Bitmap& source, uint32_t* out, const TextureSpan& span, int shift, Put put) {
  const int64_t stepU = ToFixed16(span.du);
  const int64_t stepV = ToFixed16(span.dv);
  const int64_t firstU = ToFixed16(span.u);
  const int64_t firstV = ToFixed16(span.v);
  const int64_t lastU = firstU + int64_t(span.count - 1) * stepU;
  const int64_t lastV = firstV + int64_t(span.count - 1) * stepV;
  const int64_t limitU = int64_t(source.width) << 16;
  const int64_t limitV = int64_t(source.height) << 16;
  const uint32_t* texels = source.pixels;
  const int textureWidth = source.width;
  if (std::min(firstU, lastU) >= 0 && std::max(firstU, lastU) < limitU && std::min(firstV, lastV) >= 0 &&
      std::max(firstV, lastV) < limitV) {
    // Unsigned stepping: every position used lies in 0..limit (below 2^32), so wrapping steps still
    // land on it, and the one after the last may wrap freely.
    uint32_t u = uint32_t(firstU);
    uint32_t v = uint32_t(firstV);
    if (shift > 0) {
      for (int index = 0; index < span.count; ++index, u += uint32_t(stepU), v += uint32_t(stepV))
        out[index] = put(out[index], texels[((v >> 16) << shift) + (u >> 16)]);
    } else {
      for (int index = 0; index < span.count; ++index, u += uint32_t(stepU), v += uint32_t(stepV))
        out[index] = put(out[index], texels[(v >> 16) * uint32_t(textureWidth) + (u >> 16)]);
    }
    return;
  }
  const int64_t lastColumn = source.width - 1;
  const int64_t lastRow = source.height - 1;
  int64_t u = firstU;
  int64_t v = firstV;
  for (int index = 0; index < span.count; ++index, u += stepU, v += stepV) {
    const int64_t column = std::clamp<int64_t>(u >> 16, 0, lastColumn);
    const int64_t row = std::clamp<int64_t>(v >> 16, 0, lastRow);
    out[index] = put(out[index], texels[row * textureWidth + column]);
  }
}

// Draws a rotated picture nearest-sample with put(d, texel) deciding each pixel.
template <typename Put>
void DrawRotated(Bitmap& destination, const Bitmap& source, const QuadVertex (&corners)[4], Put put) {
  const int shift = Log2OfPowerOfTwo(source.width);
  ScanQuad(corners, PixelCentre, destination.clipTop, destination.clipBottom,
           [&](int row, const EdgeChain& left, const EdgeChain& right) {
             TextureSpan span;
             if (!ClipSpan(left, right, destination.clipLeft, destination.clipRight, span)) return;
             uint32_t* out = destination.pixels + size_t(row) * destination.width + span.first;
             NearestSpan(source, out, span, shift, put);
           });
}

// Each of red, green and blue becomes (sum of byte x weight) >> 8, two channels per multiplication; the
// weights add up to at most 256, so no channel's sum reaches the next; the top byte is 0.
inline uint32_t WeightedColour(const uint32_t (&samples)[4], const uint32_t (&weights)[4]) {
  uint32_t redBlue = 0;
  uint32_t green = 0;
  for (int sample = 0; sample < 4; ++sample) {
    redBlue += (samples[sample] & 0xFF00FFu) * weights[sample];
    green += (samples[sample] & 0xFF00u) * weights[sample];
  }
  return ((redBlue >> 8) & 0xFF00FFu) | ((green >> 8) & 0xFF00u);
}

}  // namespace

int Log2OfPowerOfTwo(int n) {
  for (int power = 1; power <= 12; ++power) {
    if (n == 1 << power) return power;
  }
  return 0;
}

void Bitmap::BlitRotated(const Bitmap& source, int x, int y, float pivotX, float pivotY, float cosine, float sine,
                         float scale, Opacity opacity, uint32_t key, int mode) {
  if (opacity == 0 || pixels == nullptr || source.pixels == nullptr || source.width == 0 || source.height == 0) return;
  QuadVertex corners[4];
  PlaceCorners(source, x, y, pivotX, pivotY, cosine, sine, scale, corners);
  if (mode == 2) {
    // The shadow halves red and green and sets blue to 0x1F wherever the picture has any texel.
    DrawRotated(*this, source, corners,
                [](uint32_t d, uint32_t texel) { return texel != 0 ? (d & 0xFEFEFEu) >> 1 : d; });
  } else if (opacity == 255) {
    DrawRotated(*this, source, corners, [key](uint32_t d, uint32_t texel) { return texel != key ? texel : d; });
  } else {
    DrawRotated(*this, source, corners, [key, opacity](uint32_t d, uint32_t texel) {
      return texel != key ? StandardBlend(texel, d, opacity) : d;
    });
  }
}

void Bitmap::BlitRotatedScaled(const Bitmap& source, int x, int y, float pivotX, float pivotY, float cosine, float sine,
                               float scale, int, uint32_t key) {
  // Run-list and empty pictures have no texels to filter.
  if (pixels == nullptr || source.pixels == nullptr || source.width == 0 || source.height == 0) return;
  QuadVertex corners[4];
  PlaceCorners(source, x, y, pivotX, pivotY, cosine, sine, scale, corners);
  ScanQuad(corners, PixelCentre, clipTop, clipBottom, [&](int row, const EdgeChain& left, const EdgeChain& right) {
    TextureSpan span;
    if (!ClipSpan(left, right, clipLeft, clipRight, span)) return;
    // The filter weighs texels by their distance from texel centres, which lie half a texel in.
    RotatedSpanKernel(source.pixels, source.width, source.height, pixels + size_t(row) * width + span.first, span.count,
                      span.u - PixelCentre, span.v - PixelCentre, span.du, span.dv, key);
  });
}

void RotatedSpanKernel(const uint32_t* texture, int textureWidth, int textureHeight, uint32_t* span, int count, float u,
                       float v, float du, float dv, uint32_t key) {
  if (texture == nullptr || span == nullptr || textureWidth <= 0 || textureHeight <= 0) return;
  const auto toFixed15 = [](float value) {
    const float held = value > -32768.0f ? (value < 32768.0f ? value : 32768.0f) : -32768.0f;
    return int64_t(held * 32768.0f);
  };
  const int64_t stepU = toFixed15(du);
  const int64_t stepV = toFixed15(dv);
  int64_t positionU = toFixed15(u);
  int64_t positionV = toFixed15(v);
  const int lastColumn = textureWidth - 1;
  const int lastRow = textureHeight - 1;
  for (int index = 0; index < count; ++index, positionU += stepU, positionV += stepV) {
    // A position before the texture sits on its first texel; one past the end keeps its fraction, and
    // the neighbour beyond the edge counts as missing.
    int column = 0;
    int fractionU = 0;
    if (positionU >= 0) {
      column = int(std::min<int64_t>(positionU >> 15, lastColumn));
      fractionU = int(positionU & 0x7FFF);
    }
    int row = 0;
    int fractionV = 0;
    if (positionV >= 0) {
      row = int(std::min<int64_t>(positionV >> 15, lastRow));
      fractionV = int(positionV & 0x7FFF);
    }
    const bool hasRight = column < lastColumn;
    const bool hasBelow = row < lastRow;
    const uint32_t* texel = texture + size_t(row) * textureWidth + column;
    uint32_t weights[4] = {
        uint32_t(((0x8000 - fractionV) * (0x8000 - fractionU)) >> 22),
        uint32_t(((0x8000 - fractionU) * fractionV) >> 22),
        uint32_t(((0x8000 - fractionV) * fractionU) >> 22),
        uint32_t((fractionV * fractionU) >> 22),
    };
    // Inside the picture all four samples exist and usually none is the key: full coverage, no rescaling.
    if (hasRight && hasBelow) {
      const uint32_t samples[4] = {texel[0], texel[textureWidth], texel[1], texel[textureWidth + 1]};
      if (samples[0] != key && samples[1] != key && samples[2] != key && samples[3] != key) {
        span[index] = WeightedColour(samples, weights);
        continue;
      }
    }
    const uint32_t samples[4] = {
        texel[0],
        hasBelow ? texel[textureWidth] : key,
        hasRight ? texel[1] : key,
        hasRight && hasBelow ? texel[textureWidth + 1] : key,
    };
    const bool exists[4] = {true, hasBelow, hasRight, hasRight && hasBelow};
    uint32_t weightSum = 0;
    int counting = 0;
    int missing = 0;
    for (int sample = 0; sample < 4; ++sample) {
      if (!exists[sample]) {
        ++missing;
        weights[sample] = 0;
      } else if (samples[sample] == key) {
        weights[sample] = 0;
      } else {
        ++counting;
        weightSum += weights[sample];
      }
    }
    if (weightSum == 0) continue;
    if (counting != 4) {
      const uint32_t scaleUp = 256 / weightSum;
      for (uint32_t& weight : weights) weight *= scaleUp;
    }
    const uint32_t colour = WeightedColour(samples, weights);
    const int coverage = 64 * (missing + counting);
    span[index] = coverage >= 256 ? colour : StandardBlend(colour, span[index], uint32_t(coverage));
  }
}

void Bitmap::FillQuad(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour,
                      Opacity opacity) {
  if (opacity == 0 || pixels == nullptr) return;
  const QuadVertex corners[4] = {
      {float(x0), float(y0), 0.0f, 0.0f},
      {float(x1), float(y1), 0.0f, 0.0f},
      {float(x2), float(y2), 0.0f, 0.0f},
      {float(x3), float(y3), 0.0f, 0.0f},
  };
  ScanQuad(corners, 0.0f, clipTop, clipBottom, [&](int row, const EdgeChain& left, const EdgeChain& right) {
    const int first = std::max(CeilToInt(left.x), 0);
    const int end = std::min(CeilToInt(right.x), int(width));
    DrawHLine(row, first, end, colour, opacity);
  });
}

namespace {

// The value held to 0..last; a value that is not a number becomes 0.
inline float HoldInside(float value, float last) { return value >= 0.0f ? (value < last ? value : last) : 0.0f; }

// One bilinear sample at texture position (u, v): the four texels around it, each held inside the texture.
inline uint32_t BilinearSample(const uint32_t* texture, int textureWidth, int textureHeight, float u, float v) {
  const float floorU = std::floor(HoldInside(u, float(textureWidth - 1)));
  const float floorV = std::floor(HoldInside(v, float(textureHeight - 1)));
  const int column = int(floorU);
  const int row = int(floorV);
  const float fx = HoldInside(u - floorU, 1.0f);
  const float fy = HoldInside(v - floorV, 1.0f);
  const int nextColumn = column + 1 < textureWidth ? column + 1 : column;
  const int nextRow = row + 1 < textureHeight ? row + 1 : row;
  const uint32_t* upper = texture + size_t(row) * textureWidth;
  const uint32_t* lower = texture + size_t(nextRow) * textureWidth;
  const uint32_t a = upper[column];
  const uint32_t b = upper[nextColumn];
  const uint32_t c = lower[column];
  const uint32_t d = lower[nextColumn];
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const auto byte = [shift](uint32_t pixel) { return float((pixel >> shift) & 0xFFu); };
    const float value = (1.0f - fx) * (1.0f - fy) * byte(a) + fx * (1.0f - fy) * byte(b) + (1.0f - fx) * fy * byte(c) +
                        fx * fy * byte(d);
    result |= uint32_t(value) << shift;
  }
  return result;
}

bool IsDrawableSpan(const uint32_t* texture, int textureWidth, int textureHeight, const uint32_t* span) {
  return texture != nullptr && span != nullptr && textureWidth > 0 && textureHeight > 0;
}

}  // namespace

void BilinearSpanKernel(const uint32_t* texture, int textureWidth, int textureHeight, uint32_t* span, int count,
                        float u, float v, float du, float dv) {
  if (!IsDrawableSpan(texture, textureWidth, textureHeight, span)) return;
  for (int index = 0; index < count; ++index, u += du, v += dv)
    span[index] = BilinearSample(texture, textureWidth, textureHeight, u, v);
}

void BilinearCentredSpanKernel(const uint32_t* texture, int textureWidth, int textureHeight, uint32_t* span, int count,
                               float u, float v, float du, float dv) {
  if (!IsDrawableSpan(texture, textureWidth, textureHeight, span)) return;
  for (int index = 0; index < count; ++index, u += du, v += dv)
    span[index] = BilinearSample(texture, textureWidth, textureHeight, u - 0.5f, v - 0.5f);
}

void NearestKeyedSpanKernel(const uint32_t* texture, int textureWidth, int textureHeight, uint32_t* span, int count,
                            float u, float v, float du, float dv) {
  if (!IsDrawableSpan(texture, textureWidth, textureHeight, span)) return;
  // Rows are held to the last row (not the last column), and positions before the texture to its first texel.
  const int64_t stepU = ToFixed16(du);
  const int64_t stepV = ToFixed16(dv);
  int64_t positionU = ToFixed16(u);
  int64_t positionV = ToFixed16(v);
  for (int index = 0; index < count; ++index, positionU += stepU, positionV += stepV) {
    const int64_t column = std::clamp<int64_t>(positionU >> 16, 0, textureWidth - 1);
    const int64_t row = std::clamp<int64_t>(positionV >> 16, 0, textureHeight - 1);
    const uint32_t texel = texture[row * textureWidth + column];
    if (texel != 0xFF00FFu) span[index] = texel;
  }
}
