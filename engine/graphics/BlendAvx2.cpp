// The AVX2 row kernels, compiled for that instruction set and used only when the processor reports it.
#include "engine/graphics/Blend.h"

#include <cstring>

#include <immintrin.h>

// Everything up to the matching pop is compiled for AVX2; clang takes the target as a function attribute.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

struct Avx2 {
  using V = __m256i;
  static constexpr int Lanes = 8;
  static V Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static V Set1(uint32_t x) { return _mm256_set1_epi32(int(x)); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
  static V AddSat8(V a, V b) { return _mm256_adds_epu8(a, b); }
  static V SubSat8(V a, V b) { return _mm256_subs_epu8(a, b); }
  template <int N>
  static V Shl16(V v) {
    return _mm256_slli_epi16(v, N);
  }
  template <int N>
  static V Shr16(V v) {
    return _mm256_srli_epi16(v, N);
  }
  template <int N>
  static V Shl32(V v) {
    return _mm256_slli_epi32(v, N);
  }
  template <int N>
  static V Shr32(V v) {
    return _mm256_srli_epi32(v, N);
  }
  static V Eq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
  static V Select(V mask, V ifSet, V ifClear) { return _mm256_blendv_epi8(ifClear, ifSet, mask); }
  static bool AllSet(V mask) { return _mm256_movemask_epi8(mask) == -1; }
  static V Reverse(V v) { return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0)); }
};

namespace avx2 {
using Vec = Avx2;
#include "engine/graphics/BlendRows.inl"
}  // namespace avx2

const BlendKernels Avx2Kernels = {
    "avx2",
    avx2::CopyKeyedRow,
    avx2::BlendRow,
    avx2::BlendKeyedRow,
    avx2::Blend3of8Row,
    avx2::BlendHalfRow,
    avx2::BlendAlphaRow,
    avx2::AddSaturateRow,
    avx2::SubtractSaturateRow,
    avx2::FillBlendRow,
    avx2::BlendMaskedRow,
    avx2::BlendMaskedDoubledRow,
    avx2::PaintCoverageRow,
    avx2::CopyRuns,
    avx2::CopyRunsMirrored,
};

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Null when the processor lacks AVX2, so callers keep the SSE2 set.
const BlendKernels* Avx2BlendKernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &Avx2Kernels : nullptr;
}
