// The row passes of the 12-bit bilinear filter, one set per instruction set, and the filter that runs them.
#pragma once

#include <cstdint>

class Bitmap;

// A cached source row holds, for each destination column, the four bytes' horizontal sums
// H = a(4096 - tx) + b tx split as hi = H >> 12 and lo8 = (H & 0xFFF) x 8, in 16-bit words: columns in
// groups of four, four hi words per column in one array and four lo8 words in another, aligned to 32 bytes.
// Since (H wy) >> 12 = hi wy + ((lo wy) >> 12) exactly, the vertical pass needs only 16-bit multiplies.
struct BilinearRowKernels {
  const char* name;
  // The horizontal pass of source row `in` for `paddedColumns` columns (a multiple of four; the column
  // tables cover them all, the padding repeating the last column).
  void (*fillRow)(const uint32_t* in, const int32_t* column, const int32_t* nextColumn, const uint32_t* weights,
                  int paddedColumns, uint16_t* high, uint16_t* low);
  // The vertical pass: `columns` destination pixels from the upper and lower cached rows at fraction ty.
  void (*blendRows)(const uint16_t* highUpper, const uint16_t* lowUpper, const uint16_t* highLower,
                    const uint16_t* lowLower, uint32_t ty, uint32_t* out, int columns);
};

// The SSE2 set (null where the build has no SSE2), and the AVX2 set when the processor has AVX2 (else null).
const BilinearRowKernels* Sse2BilinearRowKernels();
const BilinearRowKernels* Avx2BilinearRowKernels();

// The 12-bit filter of `source` into all of `destination` with the given row passes; false when its
// working rows cannot be allocated (nothing is drawn then).
bool FixedBilinearWithRows(const Bitmap& source, Bitmap& destination, const BilinearRowKernels& kernels);
