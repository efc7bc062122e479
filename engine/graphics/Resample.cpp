// Resizing whole pictures: nearest, exact 2 x 2 box halving, 12-bit fixed-point and floating-point bilinear.
#include "engine/core/EngineLog.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/ResampleRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Each of the four bytes becomes the floor of its average over the four samples; the lanes sit 16 bits
// apart so a sum of four bytes cannot reach the next lane.
inline uint32_t AverageOfFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  const uint32_t low = (a & 0xFF00FFu) + (b & 0xFF00FFu) + (c & 0xFF00FFu) + (d & 0xFF00FFu);
  const uint32_t high =
      ((a >> 8) & 0xFF00FFu) + ((b >> 8) & 0xFF00FFu) + ((c >> 8) & 0xFF00FFu) + ((d >> 8) & 0xFF00FFu);
  return ((low >> 2) & 0xFF00FFu) | (((high >> 2) & 0xFF00FFu) << 8);
}

// The keyed form of one block, samples in the order (2x, 2y), (2x + 1, 2y), (2x + 1, 2y + 1), (2x, 2y + 1).
// Key samples are replaced by picture samples before averaging so that no trace of the key colour
// reaches the edge of a picture; three or four key samples leave the key itself.
uint32_t AverageOfFourKeyed(uint32_t (&samples)[4], uint32_t key) {
  int keyCount = 0;
  int lastOther = -1;
  int firstOther = -1;
  for (int index = 0; index < 4; ++index) {
    if (samples[index] == key) {
      ++keyCount;
    } else {
      if (firstOther < 0) firstOther = index;
      lastOther = index;
    }
  }
  if (keyCount >= 3) return key;
  if (keyCount == 1) {
    for (uint32_t& sample : samples) {
      if (sample == key) sample = samples[lastOther];
    }
  } else if (keyCount == 2) {
    // Each of the two picture samples stands in for one key sample: the result is their average.
    const uint32_t first = samples[firstOther];
    const uint32_t last = samples[lastOther];
    return AverageOfFour(first, last, first, last);
  }
  return AverageOfFour(samples[0], samples[1], samples[2], samples[3]);
}

void HalveInto(const Bitmap& source, Bitmap& destination, bool keyed, uint32_t key) {
  const int columns = destination.width;
  for (int y = 0; y < destination.height; ++y) {
    const uint32_t* upper = source.pixels + size_t(2 * y) * source.width;
    const uint32_t* lower = upper + source.width;
    uint32_t* out = destination.pixels + size_t(y) * destination.width;
    if (!keyed) {
      for (int x = 0; x < columns; ++x)
        out[x] = AverageOfFour(upper[2 * x], upper[2 * x + 1], lower[2 * x + 1], lower[2 * x]);
      continue;
    }
    for (int x = 0; x < columns; ++x) {
      uint32_t samples[4] = {upper[2 * x], upper[2 * x + 1], lower[2 * x + 1], lower[2 * x]};
      out[x] = AverageOfFourKeyed(samples, key);
    }
  }
}

// One pixel of the floating-point filter, channel by channel:
// trunc((1 - ty)((1 - tx) a + tx b) + ty((1 - tx) c + tx d) + 0.5); the top byte becomes 0.
inline uint32_t FloatBilinearPixel(uint32_t a, uint32_t b, uint32_t c, uint32_t d, float tx, float ty) {
#if defined(__SSE2__)
  // The four bytes in four float lanes, each lane with exactly the scalar operations in the scalar order.
  const __m128i zero = _mm_setzero_si128();
  const auto lanes = [zero](uint32_t pixel) {
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(pixel)), zero), zero));
  };
  const __m128 left = _mm_set1_ps(1.0f - tx);
  const __m128 right = _mm_set1_ps(tx);
  const __m128 upper = _mm_add_ps(_mm_mul_ps(left, lanes(a)), _mm_mul_ps(right, lanes(b)));
  const __m128 lower = _mm_add_ps(_mm_mul_ps(left, lanes(c)), _mm_mul_ps(right, lanes(d)));
  const __m128 mixed = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(1.0f - ty), upper), _mm_mul_ps(_mm_set1_ps(ty), lower));
  const __m128 value = _mm_add_ps(mixed, _mm_set1_ps(0.5f));
  const __m128i bytes = _mm_cvttps_epi32(value);
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes, zero), zero);
  return uint32_t(_mm_cvtsi128_si32(packed)) & 0xFFFFFFu;
#else
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const auto channel = [shift](uint32_t pixel) { return float((pixel >> shift) & 0xFFu); };
    const float value = (1.0f - ty) * ((1.0f - tx) * channel(a) + tx * channel(b)) +
                        ty * ((1.0f - tx) * channel(c) + tx * channel(d)) + 0.5f;
    result |= uint32_t(value) << shift;
  }
  return result;
#endif
}

// Bilinear in floating point; the top byte becomes 0. Every row steps through the same columns and
// fractions, so they are worked out once when a table for them can be had.
void FloatBilinearInto(const Bitmap& source, Bitmap& destination) {
  const float stepX = float(source.width) / float(destination.width);
  const float stepY = float(source.height) / float(destination.height);
  const int lastColumn = source.width - 1;
  const int lastRow = source.height - 1;
  const int columns = destination.width;
  // Accumulated rounding can pass the last column or row; the neighbour is then the column or row itself.
  const auto columnAt = [lastColumn](float fx, int& column, int& nextColumn, float& tx) {
    const float floorX = std::floor(fx);
    column = std::min(int(floorX), lastColumn);
    nextColumn = column < lastColumn ? column + 1 : column;
    tx = fx - floorX;
  };
  // Where one destination column samples: its source column, the neighbour and the fraction between.
  struct ColumnStep {
    int column;
    int nextColumn;
    float tx;
  };
  ColumnStep* steps = static_cast<ColumnStep*>(std::malloc(size_t(columns) * sizeof(ColumnStep)));
  if (steps != nullptr) {
    float fx = 0.0f;
    for (int x = 0; x < columns; ++x, fx += stepX) columnAt(fx, steps[x].column, steps[x].nextColumn, steps[x].tx);
  }
  float fy = 0.0f;
  for (int y = 0; y < destination.height; ++y, fy += stepY) {
    const float floorY = std::floor(fy);
    const int row = std::min(int(floorY), lastRow);
    const int nextRow = row < lastRow ? row + 1 : row;
    const float ty = fy - floorY;
    const uint32_t* upper = source.pixels + size_t(row) * source.width;
    const uint32_t* lower = source.pixels + size_t(nextRow) * source.width;
    uint32_t* out = destination.pixels + size_t(y) * columns;
    float fx = 0.0f;
    for (int x = 0; x < columns; ++x, fx += stepX) {
      ColumnStep step;
      if (steps != nullptr)
        step = steps[x];
      else
        columnAt(fx, step.column, step.nextColumn, step.tx);
      out[x] = FloatBilinearPixel(upper[step.column], upper[step.nextColumn], lower[step.column],
                                  lower[step.nextColumn], step.tx, ty);
    }
  }
  std::free(steps);
}

// The 12-bit steps: trunc(quotient x 4096) of the 32-bit float quotients.
inline uint32_t FixedStep(int sourceSize, int destinationSize) {
  return uint32_t(float(sourceSize) / float(destinationSize) * 4096.0f);
}

// Bilinear in 12-bit fixed point (4096 = 1) over all four bytes, the top byte included, one pixel at a time:
// each byte is ((T >> 12) + (B >> 12) + 2048) >> 12 with T and B the weighted upper and lower pairs.
void FixedBilinearScalar(const Bitmap& source, Bitmap& destination) {
  const uint32_t stepX = FixedStep(source.width, destination.width);
  const uint32_t stepY = FixedStep(source.height, destination.height);
  const int lastColumn = source.width - 1;
  const int lastRow = source.height - 1;
  uint32_t positionY = 0;
  for (int y = 0; y < destination.height; ++y, positionY += stepY) {
    const int row = std::min(int(positionY >> 12), lastRow);
    const int nextRow = row < lastRow ? row + 1 : row;
    const uint32_t ty = positionY & 0xFFFu;
    const uint32_t* upper = source.pixels + size_t(row) * source.width;
    const uint32_t* lower = source.pixels + size_t(nextRow) * source.width;
    uint32_t* out = destination.pixels + size_t(y) * destination.width;
    uint32_t positionX = 0;
    for (int x = 0; x < destination.width; ++x, positionX += stepX) {
      const int column = std::min(int(positionX >> 12), lastColumn);
      const int nextColumn = column < lastColumn ? column + 1 : column;
      const uint32_t tx = positionX & 0xFFFu;
      const uint32_t a = upper[column];
      const uint32_t b = upper[nextColumn];
      const uint32_t c = lower[column];
      const uint32_t d = lower[nextColumn];
      uint32_t result = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t top = (((a >> shift) & 0xFFu) * (4096 - tx) + ((b >> shift) & 0xFFu) * tx) * (4096 - ty);
        const uint32_t bottom = (((c >> shift) & 0xFFu) * (4096 - tx) + ((d >> shift) & 0xFFu) * tx) * ty;
        result |= (((top >> 12) + (bottom >> 12) + 2048) >> 12) << shift;
      }
      out[x] = result;
    }
  }
}

#if defined(__SSE2__)
// The horizontal pass two destination columns per step: each column's byte pairs (a, b) meet their
// weights (4096 - tx, tx) in one multiply-add.
void FillRowSse2(const uint32_t* in, const int32_t* column, const int32_t* nextColumn, const uint32_t* weights,
                 int paddedColumns, uint16_t* high, uint16_t* low) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lowMask = _mm_set1_epi32(0xFFF);
  const auto horizontal = [&](int x) {
    const __m128i pair =
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(in[column[x]])), _mm_cvtsi32_si128(int(in[nextColumn[x]])));
    return _mm_madd_epi16(_mm_unpacklo_epi8(pair, zero), _mm_set1_epi32(int(weights[x])));
  };
  for (int x = 0; x < paddedColumns; x += 2) {
    const __m128i first = horizontal(x);
    const __m128i second = horizontal(x + 1);
    const __m128i highWords = _mm_packs_epi32(_mm_srli_epi32(first, 12), _mm_srli_epi32(second, 12));
    // lo is kept times 8 (at most 32760) so that the signed pack keeps it.
    const __m128i lowWords = _mm_packs_epi32(_mm_slli_epi32(_mm_and_si128(first, lowMask), 3),
                                             _mm_slli_epi32(_mm_and_si128(second, lowMask), 3));
    _mm_store_si128(reinterpret_cast<__m128i*>(high + 4 * x), highWords);
    _mm_store_si128(reinterpret_cast<__m128i*>(low + 4 * x), lowWords);
  }
}

// The vertical pass two destination pixels per step.
void BlendRowsSse2(const uint16_t* highUpper, const uint16_t* lowUpper, const uint16_t* highLower,
                   const uint16_t* lowLower, uint32_t ty, uint32_t* out, int columns) {
  const __m128i weights = _mm_set1_epi32(int((4096 - ty) | ty << 16));
  // Doubled, so that (8 lo) x (2 wy) >> 16 is (lo wy) >> 12.
  const __m128i doubled = _mm_set1_epi32(int((2 * (4096 - ty)) | (2 * ty) << 16));
  const __m128i ones = _mm_set1_epi16(1);
  const __m128i half = _mm_set1_epi32(2048);
  const auto finish = [&](__m128i highPairs, __m128i lowPairs) {
    const __m128i sum =
        _mm_add_epi32(_mm_madd_epi16(highPairs, weights), _mm_madd_epi16(_mm_mulhi_epu16(lowPairs, doubled), ones));
    return _mm_srli_epi32(_mm_add_epi32(sum, half), 12);
  };
  const auto load = [](const uint16_t* words, int x) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(words + 4 * x));
  };
  for (int x = 0; x < columns; x += 2) {
    const __m128i hu = load(highUpper, x);
    const __m128i hl = load(highLower, x);
    const __m128i lu = load(lowUpper, x);
    const __m128i ll = load(lowLower, x);
    const __m128i first = finish(_mm_unpacklo_epi16(hu, hl), _mm_unpacklo_epi16(lu, ll));
    const __m128i second = finish(_mm_unpackhi_epi16(hu, hl), _mm_unpackhi_epi16(lu, ll));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(first, second), _mm_setzero_si128());
    if (x + 1 < columns)
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), bytes);
    else
      out[x] = uint32_t(_mm_cvtsi128_si32(bytes));
  }
}

constexpr BilinearRowKernels Sse2Kernels = {"sse2", FillRowSse2, BlendRowsSse2};
#endif

// The 12-bit filter over cached source rows: every destination row that reads a source row already
// cached reuses its horizontal pass, and the result is bit for bit the per-byte one.
class FixedBilinearRows {
 public:
  FixedBilinearRows(const Bitmap& source, Bitmap& destination, const BilinearRowKernels& kernels)
      : source_(source), destination_(destination), kernels_(kernels) {}
  ~FixedBilinearRows() { std::free(block_); }
  FixedBilinearRows(const FixedBilinearRows&) = delete;
  FixedBilinearRows& operator=(const FixedBilinearRows&) = delete;

  bool Run() {
    const int columns = destination_.width;
    paddedColumns_ = (columns + 3) & ~3;
    const size_t rowWords = size_t(paddedColumns_) * 4;
    const size_t bytes = 4 * rowWords * sizeof(uint16_t) + size_t(paddedColumns_) * 3 * sizeof(uint32_t) + 32;
    block_ = static_cast<uint8_t*>(std::malloc(bytes));
    if (block_ == nullptr) return false;
    uint8_t* aligned = block_ + ((32 - (reinterpret_cast<uintptr_t>(block_) & 31)) & 31);
    for (int slot = 0; slot < 2; ++slot) {
      high_[slot] = reinterpret_cast<uint16_t*>(aligned) + (2 * slot) * rowWords;
      low_[slot] = reinterpret_cast<uint16_t*>(aligned) + (2 * slot + 1) * rowWords;
    }
    column_ = reinterpret_cast<int32_t*>(aligned + 4 * rowWords * sizeof(uint16_t));
    nextColumn_ = column_ + paddedColumns_;
    weights_ = reinterpret_cast<uint32_t*>(nextColumn_ + paddedColumns_);

    const uint32_t stepX = FixedStep(source_.width, columns);
    const int lastColumn = source_.width - 1;
    uint32_t positionX = 0;
    for (int x = 0; x < columns; ++x, positionX += stepX) {
      column_[x] = std::min(int(positionX >> 12), lastColumn);
      nextColumn_[x] = column_[x] < lastColumn ? column_[x] + 1 : column_[x];
      const uint32_t tx = positionX & 0xFFFu;
      weights_[x] = (4096 - tx) | tx << 16;
    }
    // The padding columns repeat the last one, so the row passes need no tests at the end of a row.
    for (int x = columns; x < paddedColumns_; ++x) {
      column_[x] = column_[columns - 1];
      nextColumn_[x] = nextColumn_[columns - 1];
      weights_[x] = weights_[columns - 1];
    }

    const uint32_t stepY = FixedStep(source_.height, destination_.height);
    const int lastRow = source_.height - 1;
    uint32_t positionY = 0;
    for (int y = 0; y < destination_.height; ++y, positionY += stepY) {
      const int row = std::min(int(positionY >> 12), lastRow);
      const int nextRow = row < lastRow ? row + 1 : row;
      int upper = FindRow(row);
      if (upper < 0) {
        upper = cachedRow_[0] == nextRow ? 1 : 0;
        FillRow(upper, row);
      }
      int lower = FindRow(nextRow);
      if (lower < 0) {
        lower = 1 - upper;
        FillRow(lower, nextRow);
      }
      kernels_.blendRows(high_[upper], low_[upper], high_[lower], low_[lower], positionY & 0xFFFu,
                         destination_.pixels + size_t(y) * columns, columns);
    }
    return true;
  }

 private:
  int FindRow(int row) const { return cachedRow_[0] == row ? 0 : cachedRow_[1] == row ? 1 : -1; }

  void FillRow(int slot, int row) {
    cachedRow_[slot] = row;
    kernels_.fillRow(source_.pixels + size_t(row) * source_.width, column_, nextColumn_, weights_, paddedColumns_,
                     high_[slot], low_[slot]);
  }

  const Bitmap& source_;
  Bitmap& destination_;
  const BilinearRowKernels& kernels_;
  uint8_t* block_ = nullptr;
  int paddedColumns_ = 0;
  uint16_t* high_[2] = {};
  uint16_t* low_[2] = {};
  int cachedRow_[2] = {-1, -1};
  int32_t* column_ = nullptr;
  int32_t* nextColumn_ = nullptr;
  uint32_t* weights_ = nullptr;  // 4096 - tx in the low half, tx in the high half
};

void FixedBilinearInto(const Bitmap& source, Bitmap& destination) {
  static const BilinearRowKernels* const best =
      Avx2BilinearRowKernels() != nullptr ? Avx2BilinearRowKernels() : Sse2BilinearRowKernels();
  if (best != nullptr && FixedBilinearWithRows(source, destination, *best)) return;
  // Without working rows (or vector instructions) the pixel-at-a-time form gives the same result.
  FixedBilinearScalar(source, destination);
}

}  // namespace

const BilinearRowKernels* Sse2BilinearRowKernels() {
#if defined(__SSE2__)
  return &Sse2Kernels;
#else
  return nullptr;
#endif
}

bool FixedBilinearWithRows(const Bitmap& source, Bitmap& destination, const BilinearRowKernels& kernels) {
  if (source.pixels == nullptr || destination.pixels == nullptr || source.width == 0 || source.height == 0)
    return false;
  FixedBilinearRows rows(source, destination, kernels);
  return rows.Run();
}

bool Bitmap::ResampleInto(Bitmap& destination, int newWidth, int newHeight, int flags, uint32_t key) const {
  // A run-list picture has no pixel array to read.
  if (pixels == nullptr && size_t(width) * height > 0) {
    EngineLog("ERROR: ResampleInto: the %d x %d picture has no pixels to resample\n", int(width), int(height));
    return false;
  }
  if (newWidth == width && newHeight == height) return &destination == this || destination.Copy(*this);
  // Resampling a picture into itself at a new size must not free the pixels it reads.
  if (&destination == this) return destination.Resize(newWidth, newHeight, flags, key);
  if (newWidth < 0 || newHeight < 0 || newWidth > UINT16_MAX || newHeight > UINT16_MAX) {
    EngineLog("ERROR: ResampleInto: size %d x %d refused\n", newWidth, newHeight);
    return false;
  }
  if (pixels == nullptr) {
    EngineLog("ERROR: ResampleInto: an empty picture cannot be resampled to %d x %d\n", newWidth, newHeight);
    return false;
  }
  if ((destination.width != newWidth || destination.height != newHeight || destination.pixels == nullptr) &&
      !destination.Create(newWidth, newHeight))
    return false;
  if (newWidth == 0 || newHeight == 0 || destination.pixels == nullptr) return true;

  if (flags & ResampleNearest)
    destination.StretchCopy(*this, 0, 0, newWidth, newHeight, 255);
  else if (newWidth == width / 2 && newHeight == height / 2)
    HalveInto(*this, destination, (flags & ResampleKeyedHalving) != 0, key);
  else if (flags & ResampleFloatBilinear)
    FloatBilinearInto(*this, destination);
  else
    FixedBilinearInto(*this, destination);
  return true;
}

bool Bitmap::Resize(int newWidth, int newHeight, int flags, uint32_t key) {
  if (newWidth == width && newHeight == height) return true;
  // Without a pixel array (a run list or an empty picture) there is nothing to resample, and the
  // picture stays as it is.
  if (pixels == nullptr) {
    EngineLog("ERROR: Resize: the %d x %d picture has no pixels to resample\n", int(width), int(height));
    return false;
  }
  Bitmap original;
  if (!original.Copy(*this)) return false;
  return original.ResampleInto(*this, newWidth, newHeight, flags, key);
}

bool Bitmap::ResizeInSteps(int newWidth, int newHeight, int flags, uint32_t key) {
  if (newWidth > width && newHeight > height) return Resize(newWidth, newHeight, flags, key);
  int halfWidth = width / 2;
  int halfHeight = height / 2;
  // Large reductions pass through exact halvings, which take the box filter, before the last step.
  while (2 * newWidth < halfWidth && 2 * newHeight < halfHeight) {
    if (!Resize(halfWidth, halfHeight, flags, key)) return false;
    halfWidth /= 2;
    halfHeight /= 2;
  }
  return Resize(newWidth, newHeight, flags, key);
}

uint32_t DitherComponent(int red, int green, int blue, int x, int y) {
  static constexpr int RowOffset[8] = {1, 5, 2, 7, 4, 0, 6, 3};
  // pattern[n] has n of its 8 bits set, spread out.
  static constexpr uint32_t Pattern[8] = {0x00, 0x10, 0x44, 0x92, 0xAA, 0x6D, 0xBB, 0xEF};
  const int offset = x + RowOffset[y & 7];
  if (red & 7) red += (Pattern[red & 7] >> (offset & 7)) & 1;
  if (blue & 7) blue += (Pattern[blue & 7] >> ((offset + 3) & 7)) & 1;
  if (green & 3) green += (Pattern[2 * (green & 3)] >> ((offset + 2) & 7)) & 1;
  return uint32_t(std::clamp(red, 0, 31)) << 16 | uint32_t(std::clamp(green, 0, 63)) << 8 |
         uint32_t(std::clamp(blue, 0, 31));
}
