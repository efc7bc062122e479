// Small pictures with known contents for the stretching, rotation, fill and resampling tests.
#pragma once

#include "engine/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace drawtest {

// A picture whose pixel (x, y) is 0x00YYXX plus `base`: every pixel says where it came from. Bitmap::Create
// allocates exactly width x height words, so AddressSanitizer reports any read past the picture.
inline void MakeCoordinatePicture(Bitmap& picture, int width, int height, uint32_t base = 0x00010000) {
  ASSERT_TRUE(picture.Create(width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.pixels[size_t(y) * width + x] = base + (uint32_t(y) << 8) + uint32_t(x);
}

inline void MakeFilled(Bitmap& picture, int width, int height, uint32_t colour) {
  ASSERT_TRUE(picture.Create(width, height));
  for (size_t index = 0; index < size_t(width) * height; ++index) picture.pixels[index] = colour;
}

// Builds a picture from rows of words, top row first.
inline void MakeFromRows(Bitmap& picture, const std::vector<std::vector<uint32_t>>& rows) {
  const int height = int(rows.size());
  const int width = height > 0 ? int(rows[0].size()) : 0;
  ASSERT_TRUE(picture.Create(width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.pixels[size_t(y) * width + x] = rows[size_t(y)][size_t(x)];
}

inline uint32_t At(const Bitmap& picture, int x, int y) { return picture.pixels[size_t(y) * picture.width + x]; }

// The positions of the pixels that are not `background`, row by row.
inline std::vector<std::pair<int, int>> ChangedPixels(const Bitmap& picture, uint32_t background) {
  std::vector<std::pair<int, int>> changed;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (At(picture, x, y) != background) changed.emplace_back(x, y);
  return changed;
}

inline std::vector<uint32_t> PixelsOf(const Bitmap& picture) {
  if (picture.pixels == nullptr) return {};
  return std::vector<uint32_t>(picture.pixels, picture.pixels + size_t(picture.width) * picture.height);
}

// d + floor((s - d) x a / 256) per channel, the slow way; the destination's top byte stays.
inline uint32_t ReferenceBlend(uint32_t source, uint32_t destination, int amount) {
  uint32_t result = destination & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int s = int((source >> shift) & 0xFF);
    const int d = int((destination >> shift) & 0xFF);
    const int product = (s - d) * amount;
    const int quotient = product >= 0 ? product / 256 : -((-product + 255) / 256);
    result |= uint32_t(d + quotient) << shift;
  }
  return result;
}

}  // namespace drawtest
