// The plain scalar and SSE2 row kernels, and the choice of the fastest set the processor runs.
#include "engine/graphics/Blend.h"

#include <cstring>

#include <emmintrin.h>

// Supplies sets of row functions that share one table layout, so drawing code can call through a
// table without knowing the processor. The scalar set handles one pixel at a time. The SSE2 set is
// built by including the shared row code with Sse2 as its vector type, which supplies the
// four-pixel operations. ActiveBlendKernels picks one set at its first call and keeps it, while
// SupportedBlendKernels lists the usable ones. Avx2BlendKernels may return null, and both callers
// allow for that.
const BlendKernels* Avx2BlendKernels();

namespace {

namespace scalar {

// The key is compared with all 32 bits, so a pixel that differs from it only in the top byte is
// copied.
void CopyKeyedRow(uint32_t* destination, const uint32_t* source, int count, uint32_t key) {
  for (int i = 0; i < count; ++i)
    if (source[i] != key) destination[i] = source[i];
}

void BlendRow(uint32_t* destination, const uint32_t* source, int count, uint32_t amount) {
  for (int i = 0; i < count; ++i) destination[i] = StandardBlend(source[i], destination[i], amount);
}

void BlendKeyedRow(uint32_t* destination, const uint32_t* source, int count, uint32_t amount, uint32_t key) {
  for (int i = 0; i < count; ++i)
    if (source[i] != key) destination[i] = StandardBlend(source[i], destination[i], amount);
}

void Blend3of8Row(uint32_t* destination, const uint32_t* source, int count) {
  for (int i = 0; i < count; ++i) destination[i] = Blend3of8(source[i], destination[i]);
}

void BlendHalfRow(uint32_t* destination, const uint32_t* source, int count) {
  for (int i = 0; i < count; ++i) destination[i] = BlendHalf(source[i], destination[i]);
}

// Alpha is the source's top byte. At 0 the destination is left exactly as it was, whatever colour
// the source holds.
void BlendAlphaRow(uint32_t* destination, const uint32_t* source, int count) {
  for (int i = 0; i < count; ++i)
    if (source[i] >> 24) destination[i] = AlphaBlend(source[i], destination[i]);
}

void AddSaturateRow(uint32_t* destination, const uint32_t* source, int count) {
  for (int i = 0; i < count; ++i)
    if (source[i] != 0) destination[i] = AddSaturate(destination[i], source[i]);
}

// The destination comes first here, unlike in the blends, because it is the value being reduced. A
// source word of 0 leaves the destination untouched.
void SubtractSaturateRow(uint32_t* destination, const uint32_t* source, int count) {
  for (int i = 0; i < count; ++i)
    if (source[i] != 0) destination[i] = SubtractSaturate(destination[i], source[i]);
}

void FillBlendRow(uint32_t* destination, int count, uint32_t colour, uint32_t amount) {
  for (int i = 0; i < count; ++i) destination[i] = StandardBlend(colour, destination[i], amount);
}

template <bool Doubled>
void BlendMaskedRowOf(uint32_t* destination, const uint32_t* source, const uint32_t* mask, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t m = mask[i];
    if (m == 0) continue;
    // The shift doubles the whole word at once, so channels stay separate only while each is below
    // 128: 0x00404040 becomes 0x00808080, but 0x00000080 becomes 0x00000100.
    const uint32_t s = Doubled ? source[i] << 1 : source[i];
    // Only the exact word 0x00FFFFFF copies the source outright. Other masks use their green byte
    // as the amount, so 0x00808080 blends with 128.
    destination[i] = m == 0x00FFFFFF ? s : StandardBlend(s, destination[i], (m >> 8) & 0xFF);
  }
}

void BlendMaskedRow(uint32_t* destination, const uint32_t* source, const uint32_t* mask, int count) {
  BlendMaskedRowOf<false>(destination, source, mask, count);
}

void BlendMaskedDoubledRow(uint32_t* destination, const uint32_t* source, const uint32_t* mask, int count) {
  BlendMaskedRowOf<true>(destination, source, mask, count);
}

// The shift chooses the coverage byte: 0 for blue, 8 for green, 16 for red. The skip looks at the
// whole word, not just at that byte.
void PaintCoverageRow(uint32_t* destination, const uint32_t* coverage, int count, uint32_t colour, int shift) {
  for (int i = 0; i < count; ++i)
    if (coverage[i] != 0) destination[i] = StandardBlend(colour, destination[i], (coverage[i] >> shift) & 0xFF);
}

// Copies whole runs until the first one that is damaged or lies outside the rows, which it returns; mirrored
// runs land reflected about the picture's vertical centre line.
template <bool Mirrored>
const int32_t* CopyRunsOf(uint32_t* origin, int pitch, const int32_t* runs, int width, int height) {
  const int32_t* entry = runs;
  for (;;) {
    const int count = entry[0];
    // The 0 that ends the list stops here too, so the caller must look at the returned entry to
    // tell a finished list from a rejected run. Checking count first also keeps width - count
    // below from going negative.
    if (count <= 0 || count > width) return entry;
    const int32_t x = entry[1], y = entry[2];
    // As unsigned, a negative y becomes huge, so one comparison covers both ends. Writing x >
    // width - count avoids the overflow that x + count could have.
    if (unsigned(y) >= unsigned(height) || x < 0 || x > width - count) return entry;
    uint32_t* row = origin + size_t(y) * size_t(pitch);
    if constexpr (Mirrored) {
      // Column x lands on width - 1 - x, and the run is then written leftwards. With width 10, x 2
      // and count 3, the pixels go to columns 7, 6 and 5.
      uint32_t* last = row + (width - 1 - x);
      for (int i = 0; i < count; ++i) last[-i] = uint32_t(entry[3 + i]);
    } else {
      uint32_t* to = row + x;
      for (int i = 0; i < count; ++i) to[i] = uint32_t(entry[3 + i]);
    }
    entry += 3 + count;
  }
}

const int32_t* CopyRuns(uint32_t* origin, int pitch, const int32_t* runs, int width, int height) {
  return CopyRunsOf<false>(origin, pitch, runs, width, height);
}

const int32_t* CopyRunsMirrored(uint32_t* origin, int pitch, const int32_t* runs, int width, int height) {
  return CopyRunsOf<true>(origin, pitch, runs, width, height);
}

}  // namespace scalar

// SSE2 is part of every x86-64 processor, so this set needs no check.
struct Sse2 {
  using V = __m128i;
  static constexpr int Lanes = 4;
  // The unaligned forms are needed because a row may start at any pixel, not just at a multiple of
  // 16 bytes.
  static V Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static V Set1(uint32_t x) { return _mm_set1_epi32(int(x)); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V Or(V a, V b) { return _mm_or_si128(a, b); }
  static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  // Keeps the low 16 bits of each product, which is exact for unsigned values up to 65535: 255 *
  // 255 = 65025 still fits.
  static V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
  static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
  // Each byte stops at its limit instead of carrying into its neighbour: 200 + 100 gives 255, and
  // in SubSat8 100 - 200 gives 0.
  static V AddSat8(V a, V b) { return _mm_adds_epu8(a, b); }
  static V SubSat8(V a, V b) { return _mm_subs_epu8(a, b); }
  // The count is a template parameter because the shift takes an immediate value. Bits do not
  // cross from one 16-bit lane to the next.
  template <int N>
  static V Shl16(V v) {
    return _mm_slli_epi16(v, N);
  }
  template <int N>
  static V Shr16(V v) {
    return _mm_srli_epi16(v, N);
  }
  template <int N>
  static V Shl32(V v) {
    return _mm_slli_epi32(v, N);
  }
  template <int N>
  static V Shr32(V v) {
    return _mm_srli_epi32(v, N);
  }
  // Equal lanes become all ones and the others 0, the form that Select and AllSet work with.
  static V Eq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
  // Chooses bit by bit, so a lane that is neither all ones nor all zeros would mix both inputs.
  static V Select(V mask, V ifSet, V ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
  }
  // The move mask gathers the top bit of each of the 16 bytes, so 0xFFFF means that all four lanes
  // matched.
  static bool AllSet(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
  // Turns pixels a, b, c, d into d, c, b, a.
  static V Reverse(V v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)); }
};

namespace sse2 {
using Vec = Sse2;
#include "engine/graphics/BlendRows.inl"
}  // namespace sse2

// The entries are matched to the table's fields by position. Several functions share a signature,
// such as the saturating add and subtract, so swapping them would compile and draw wrongly.
const BlendKernels ScalarKernels = {
    "scalar",
    scalar::CopyKeyedRow,
    scalar::BlendRow,
    scalar::BlendKeyedRow,
    scalar::Blend3of8Row,
    scalar::BlendHalfRow,
    scalar::BlendAlphaRow,
    scalar::AddSaturateRow,
    scalar::SubtractSaturateRow,
    scalar::FillBlendRow,
    scalar::BlendMaskedRow,
    scalar::BlendMaskedDoubledRow,
    scalar::PaintCoverageRow,
    scalar::CopyRuns,
    scalar::CopyRunsMirrored,
};

const BlendKernels Sse2Kernels = {
    "sse2",
    sse2::CopyKeyedRow,
    sse2::BlendRow,
    sse2::BlendKeyedRow,
    sse2::Blend3of8Row,
    sse2::BlendHalfRow,
    sse2::BlendAlphaRow,
    sse2::AddSaturateRow,
    sse2::SubtractSaturateRow,
    sse2::FillBlendRow,
    sse2::BlendMaskedRow,
    sse2::BlendMaskedDoubledRow,
    sse2::PaintCoverageRow,
    sse2::CopyRuns,
    sse2::CopyRunsMirrored,
};

}  // namespace

const BlendKernels& ActiveBlendKernels() {
  // The static is initialised once, even when threads race to the first call. The tables
  // themselves have static storage, so the returned reference stays valid.
  static const BlendKernels* const chosen = [] {
    const BlendKernels* wide = Avx2BlendKernels();
    return wide ? wide : &Sse2Kernels;
  }();
  return *chosen;
}

// Writes at most capacity pointers, the scalar set first, and returns how many it wrote. A
// capacity of 2 yields scalar and SSE2 even where AVX2 is available.
int SupportedBlendKernels(const BlendKernels** sets, int capacity) {
  const BlendKernels* all[] = {&ScalarKernels, &Sse2Kernels, Avx2BlendKernels()};
  int found = 0;
  for (const BlendKernels* set : all)
    if (set && found < capacity) sets[found++] = set;
  return found;
}
