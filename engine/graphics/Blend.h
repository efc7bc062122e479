// Per-pixel blend rules and the row kernels that apply them, chosen once for the processor the game runs on.
#pragma once

#include <cstdint>

// The standard blend of s into d at amount a (0-255): per channel d + floor((s - d) x a / 256), d's top byte kept.
// Two channels per multiplication: the borrow of a negative difference never reaches the neighbouring channel
// after the mask, which is what makes the paired form exact.
inline uint32_t StandardBlend(uint32_t s, uint32_t d, uint32_t a) {
  const uint32_t redBlue = ((d & 0xFF00FF) + ((((s & 0xFF00FF) - (d & 0xFF00FF)) * a) >> 8)) & 0xFF00FF;
  const uint32_t green = ((d & 0xFF00) + ((((s & 0xFF00) - (d & 0xFF00)) * a) >> 8)) & 0xFF00;
  return (d & 0xFF000000) | redBlue | green;
}

// Three eighths of s and five eighths of d, each term truncated on its own; top byte 0.
inline uint32_t Blend3of8(uint32_t s, uint32_t d) {
  return ((s >> 2) & 0x3F3F3F) + ((s >> 3) & 0x1F1F1F) + ((d >> 3) & 0x1F1F1F) + ((d >> 1) & 0x7F7F7F);
}

// Half of each, each half truncated; top byte 0.
inline uint32_t BlendHalf(uint32_t s, uint32_t d) { return ((d >> 1) & 0x7F7F7F) + ((s >> 1) & 0x7F7F7F); }

// Red, green and blue each min(d + s, 255); top byte 0. A channel that overflows sets the bit above it,
// which is spread back into a full channel of ones.
inline uint32_t AddSaturate(uint32_t d, uint32_t s) {
  const uint32_t redBlue = (d & 0xFF00FF) + (s & 0xFF00FF);
  const uint32_t green = (d & 0xFF00) + (s & 0xFF00);
  const uint32_t carries = (redBlue & 0x1000100) | (green & 0x10000);
  return (redBlue & 0xFF00FF) | (green & 0xFF00) | (carries - (carries >> 8));
}

// Red, green and blue each max(d - s, 0); top byte 0. A guard bit above each channel survives exactly when
// the channel did not go below zero, and becomes the mask that keeps it.
inline uint32_t SubtractSaturate(uint32_t d, uint32_t s) {
  const uint32_t redBlue = ((d & 0xFF00FF) | 0x1000100) - (s & 0xFF00FF);
  const uint32_t green = ((d & 0xFF00) | 0x10000) - (s & 0xFF00);
  const uint32_t kept = (redBlue & 0x1000100) | (green & 0x10000);
  return ((redBlue & 0xFF00FF) | (green & 0xFF00)) & (kept - (kept >> 8));
}

// Per-pixel alpha: top byte 255 copies s whole, 0 keeps d, anything else is the standard blend at that amount.
inline uint32_t AlphaBlend(uint32_t s, uint32_t d) {
  const uint32_t alpha = s >> 24;
  if (alpha == 255) return s;
  return StandardBlend(s, d, alpha);
}

// One set of row kernels. Every kernel works on `count` pixels of a destination row; none allocates.
struct BlendKernels {
  const char* name;
  // d = s where s differs from the key (32-bit compare).
  void (*copyKeyed)(uint32_t* destination, const uint32_t* source, int count, uint32_t key);
  // The standard blend at one amount (0-255) for the whole row.
  void (*blend)(uint32_t* destination, const uint32_t* source, int count, uint32_t amount);
  // The standard blend where s differs from the key.
  void (*blendKeyed)(uint32_t* destination, const uint32_t* source, int count, uint32_t amount, uint32_t key);
  // Blend3of8 and BlendHalf, the fast forms of opacity 96 and 128.
  void (*blend3of8)(uint32_t* destination, const uint32_t* source, int count);
  void (*blendHalf)(uint32_t* destination, const uint32_t* source, int count);
  // AlphaBlend by each source pixel's top byte.
  void (*blendAlpha)(uint32_t* destination, const uint32_t* source, int count);
  // AddSaturate and SubtractSaturate, skipping source words equal to 0.
  void (*addSaturate)(uint32_t* destination, const uint32_t* source, int count);
  void (*subtractSaturate)(uint32_t* destination, const uint32_t* source, int count);
  // The standard blend of one colour at one amount over the row.
  void (*fillBlend)(uint32_t* destination, int count, uint32_t colour, uint32_t amount);
  // BlitMasked's rule (mask 0 skips, 0x00FFFFFF copies, other masks blend by green), plain and with the
  // source word shifted left by one.
  void (*blendMasked)(uint32_t* destination, const uint32_t* source, const uint32_t* mask, int count);
  void (*blendMaskedDoubled)(uint32_t* destination, const uint32_t* source, const uint32_t* mask, int count);
  // The standard blend of one colour by each coverage word's byte at `shift` (8 green, 0 blue).
  void (*paintCoverage)(uint32_t* destination, const uint32_t* coverage, int count, uint32_t colour, int shift);
  // Copies the runs of a run list drawn whole and unclipped (origin: the picture's top left in the destination);
  // returns the entry it stopped at: the list's end, or a run that is damaged or leaves the picture.
  const int32_t* (*copyRuns)(uint32_t* origin, int pitch, const int32_t* runs, int width, int height);
  // The same, mirrored left to right within the picture's width.
  const int32_t* (*copyRunsMirrored)(uint32_t* origin, int pitch, const int32_t* runs, int width, int height);
};

// The fastest kernel set this processor runs; chosen on first use.
const BlendKernels& ActiveBlendKernels();

// Every kernel set this processor can run, plain scalar first; for checking each against the others.
int SupportedBlendKernels(const BlendKernels** sets, int capacity);
