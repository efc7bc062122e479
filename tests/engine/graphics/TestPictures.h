// Small pictures and plain per-channel reference rules shared by the picture tests.
#pragma once

#include "engine/graphics/Bitmap.h"

#include <cstdint>
#include <random>
#include <vector>

namespace testpictures {

// d + floor((s - d) x a / 256) per channel, written the slow way; the destination's top byte stays.
inline uint32_t ReferenceBlend(uint32_t s, uint32_t d, int amount) {
  uint32_t result = d & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int sc = int((s >> shift) & 0xFF);
    const int dc = int((d >> shift) & 0xFF);
    const int product = (sc - dc) * amount;
    int quotient = product / 256;
    if (product % 256 != 0 && product < 0) --quotient;
    result |= uint32_t(dc + quotient) << shift;
  }
  return result;
}

// Applies a per-channel rule to red, green and blue; top byte 0.
template <typename Rule>
uint32_t PerChannel(uint32_t s, uint32_t d, Rule rule) {
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8)
    result |= uint32_t(rule(int((s >> shift) & 0xFF), int((d >> shift) & 0xFF))) << shift;
  return result;
}

// A picture of random words; `keyShare` of them (0-100) are the key colour, the rest never are.
inline void FillRandom(Bitmap& picture, int w, int h, uint32_t seed, uint32_t key = 0xFF00FF, int keyShare = 0) {
  picture.Create(w, h);
  std::mt19937 random(seed);
  for (int i = 0; i < w * h; ++i) {
    uint32_t word = random();
    if (word == key) word ^= 1;
    if (int(random() % 100) < keyShare) word = key;
    picture.pixels[i] = word;
  }
}

inline std::vector<uint32_t> PixelsOf(const Bitmap& picture) {
  if (!picture.pixels) return {};
  return std::vector<uint32_t>(picture.pixels, picture.pixels + size_t(picture.width) * picture.height);
}

// The blit rule stated pixel by pixel: every source pixel of the rectangle that lies inside the source goes to
// its destination pixel when that lies inside the clip rectangle (mirrored within the rectangle when asked).
// The rule gets the destination pixel, the source pixel and the source pixel's index.
template <typename Rule>
void ReferenceBlit(Bitmap& destination, const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, Rule rule,
                   bool mirror = false) {
  // The mirror runs within the rectangle left after cutting it to the source.
  if (sx < 0) {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  if (sx + w > source.width) w = source.width - sx;
  if (sy + h > source.height) h = source.height - sy;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const int x = mirror ? dx + w - 1 - i : dx + i;
      const int y = dy + j;
      if (x < destination.clipLeft || x >= destination.clipRight || y < destination.clipTop ||
          y >= destination.clipBottom)
        continue;
      uint32_t& d = destination.pixels[size_t(y) * destination.width + x];
      const size_t at = size_t(sy + j) * source.width + sx + i;
      rule(d, source.pixels[at], at);
    }
  }
}

}  // namespace testpictures
