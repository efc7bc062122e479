// The row passes of the 12-bit bilinear filter with AVX2, four destination columns per step.
#include "engine/graphics/ResampleRows.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

// Everything up to the matching pop is compiled for AVX2; clang takes the target as a function attribute.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// Two columns' byte pairs in one 128-bit half each: `first` in the low half, `second` in the high half.
inline __m256i BytePairs(const uint32_t* in, const int32_t* column, const int32_t* nextColumn, int first, int second) {
  const __m128i low =
      _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(in[column[first]])), _mm_cvtsi32_si128(int(in[nextColumn[first]])));
  const __m128i high =
      _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(in[column[second]])), _mm_cvtsi32_si128(int(in[nextColumn[second]])));
  return _mm256_unpacklo_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), _mm256_setzero_si256());
}

// The same from one 8-byte load per column where each column's right neighbour is the next pixel in memory.
inline __m256i AdjacentBytePairs(const uint32_t* in, const int32_t* column, int first, int second, __m256i interleave) {
  const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + column[first]));
  const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + column[second]));
  return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), interleave);
}

inline __m256i WeightPairs(const uint32_t* weights, int first, int second) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(int(weights[first]))),
                                 _mm_set1_epi32(int(weights[second])), 1);
}

void FillRowAvx2(const uint32_t* in, const int32_t* column, const int32_t* nextColumn, const uint32_t* weights,
                 int paddedColumns, uint16_t* high, uint16_t* low) {
  const __m256i lowMask = _mm256_set1_epi32(0xFFF);
  // From a, b as two whole pixels to the 16-bit pairs (a0, b0), (a1, b1), (a2, b2), (a3, b3).
  const __m256i interleave = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4, -1, 1,
                                              -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
  for (int x = 0; x < paddedColumns; x += 4) {
    const int c0 = x;
    const int c1 = x + 1;
    const int c2 = x + 2;
    const int c3 = x + 3;
    // Columns x and x + 2 in one register, x + 1 and x + 3 in the other, so that the per-half packs
    // below leave the four columns in order. Source columns only grow along the row, so when the last
    // of the four has its neighbour beside it in memory, all four have.
    const bool adjacent = nextColumn[c3] == column[c3] + 1;
    const __m256i evenPairs =
        adjacent ? AdjacentBytePairs(in, column, c0, c2, interleave) : BytePairs(in, column, nextColumn, c0, c2);
    const __m256i oddPairs =
        adjacent ? AdjacentBytePairs(in, column, c1, c3, interleave) : BytePairs(in, column, nextColumn, c1, c3);
    const __m256i even = _mm256_madd_epi16(evenPairs, WeightPairs(weights, c0, c2));
    const __m256i odd = _mm256_madd_epi16(oddPairs, WeightPairs(weights, c1, c3));
    const __m256i highWords = _mm256_packs_epi32(_mm256_srli_epi32(even, 12), _mm256_srli_epi32(odd, 12));
    const __m256i lowWords = _mm256_packs_epi32(_mm256_slli_epi32(_mm256_and_si256(even, lowMask), 3),
                                                _mm256_slli_epi32(_mm256_and_si256(odd, lowMask), 3));
    _mm256_store_si256(reinterpret_cast<__m256i*>(high + 4 * x), highWords);
    _mm256_store_si256(reinterpret_cast<__m256i*>(low + 4 * x), lowWords);
  }
}

inline __m256i LoadColumns(const uint16_t* words, int x) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(words + 4 * x));
}

// hi pairs times (4096 - ty, ty), plus the lo pairs' (lo wy) >> 12 terms, rounded and scaled back to bytes.
inline __m256i FinishColumns(__m256i highPairs, __m256i lowPairs, __m256i weights, __m256i doubled) {
  const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(highPairs, weights),
                                       _mm256_madd_epi16(_mm256_mulhi_epu16(lowPairs, doubled), _mm256_set1_epi16(1)));
  return _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(2048)), 12);
}

void BlendRowsAvx2(const uint16_t* highUpper, const uint16_t* lowUpper, const uint16_t* highLower,
                   const uint16_t* lowLower, uint32_t ty, uint32_t* out, int columns) {
  const __m256i weights = _mm256_set1_epi32(int((4096 - ty) | ty << 16));
  // Doubled, so that (8 lo) x (2 wy) >> 16 is (lo wy) >> 12.
  const __m256i doubled = _mm256_set1_epi32(int((2 * (4096 - ty)) | (2 * ty) << 16));
  for (int x = 0; x < columns; x += 4) {
    const __m256i hu = LoadColumns(highUpper, x);
    const __m256i hl = LoadColumns(highLower, x);
    const __m256i lu = LoadColumns(lowUpper, x);
    const __m256i ll = LoadColumns(lowLower, x);
    // Each half holds two columns: the unpacks give columns x and x + 2, then x + 1 and x + 3.
    const __m256i first = FinishColumns(_mm256_unpacklo_epi16(hu, hl), _mm256_unpacklo_epi16(lu, ll), weights, doubled);
    const __m256i second =
        FinishColumns(_mm256_unpackhi_epi16(hu, hl), _mm256_unpackhi_epi16(lu, ll), weights, doubled);
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(first, second), _mm256_setzero_si256());
    const __m128i pixels = _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
    if (x + 4 <= columns) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixels);
    } else {
      alignas(16) uint32_t tail[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(tail), pixels);
      for (int index = 0; x + index < columns; ++index) out[x + index] = tail[index];
    }
  }
}

constexpr BilinearRowKernels Avx2Kernels = {"avx2", FillRowAvx2, BlendRowsAvx2};

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const BilinearRowKernels* Avx2BilinearRowKernels() { return __builtin_cpu_supports("avx2") ? &Avx2Kernels : nullptr; }

#else

const BilinearRowKernels* Avx2BilinearRowKernels() { return nullptr; }

#endif
