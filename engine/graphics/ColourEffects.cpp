// Colour-model conversions, colorizing, and the refraction and displacement effects.
#include "engine/graphics/ColourEffects.h"

#include "engine/core/MathHelpers.h"
#include "engine/graphics/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Converts colours between RGB and two hue-based models, tints pictures, and shifts pixels by
// amounts read from a second picture. Tinting takes a pixel through RgbToHls, keeps only its
// lightness, and rebuilds it with HlsToRgb under the requested hue and saturation. Refraction has
// two stages: BuildRefractionOffsets turns a normal map into signed pixel-index offsets, which
// ApplyOffsetMap then uses to fetch source pixels, so the first must run before the second.
// DisplaceBitmap needs no preparation, since it reads its shifts directly from the map's bytes. No
// state is kept between calls; results go to the caller's pictures and references.
constexpr float InverseByte = 0.003921569f;    // 1 / 255
constexpr float InverseSixty = 0.01666666f;    // 1 / 60
constexpr float HlsHueToDegrees = 1.4117647f;  // 360 / 255
constexpr uint32_t NeutralNormal = 0x7F7FFF;
constexpr uint32_t NeutralDisplacement = 0x7F7F7F;

// Truncation toward zero that stays defined for every float: NaN gives 0 and values beyond int saturate.
int TruncToInt(float value) {
  if (!(value == value)) return 0;
  // Casting an out-of-range float to int is undefined in C++, so the limits are tested first. This
  // bound is the largest float below 2^31.
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return int(value);
}

// Masking keeps a component from spilling into its neighbour, but it wraps rather than clamps: 256
// becomes 0.
uint32_t PackRgb(int red, int green, int blue) {
  return (uint32_t(red & 0xFF) << 16) | (uint32_t(green & 0xFF) << 8) | uint32_t(blue & 0xFF);
}

}  // namespace

void RgbToHsv(int red, int green, int blue, float& hue, float& saturation, float& value) {
  const float r = float(red) * InverseByte, g = float(green) * InverseByte, b = float(blue) * InverseByte;
  const float maximum = std::max({r, g, b});
  const float delta = maximum - std::min({r, g, b});
  value = maximum;
  saturation = maximum != 0.0f ? delta / maximum : 0.0f;
  // Greys and black both end here, so delta is not zero in the divisions below.
  if (saturation == 0.0f) {
    hue = 0.0f;
    return;
  }
  if (r == maximum)
    hue = (g - b) / delta;
  else if (g == maximum)
    hue = 2.0f + (b - r) / delta;
  else
    hue = 4.0f + (r - g) / delta;
  hue *= 60.0f;
  // Only the red branch can go negative, when blue exceeds green: (255, 0, 128) gives about -0.5,
  // then -30 degrees, and ends near 330.
  if (hue < 0.0f) hue += 360.0f;
}

void HsvToRgb(float hue, float saturation, float value, int& red, int& green, int& blue) {
  const float scaled = value * 255.0f;
  const int whole = TruncToInt(scaled);
  if (saturation == 0.0f) {
    red = green = blue = whole;
    return;
  }
  // An angle that is not a number has no sector; it reads as 0 degrees.
  float sector = std::isfinite(hue) ? std::fmod(hue, 360.0f) * InverseSixty : 0.0f;
  // fmod keeps the sign of its input, so -30 degrees arrives as -0.5 and becomes 5.5, halfway
  // through sector 5.
  if (sector < 0.0f) sector += 6.0f;
  const int index = TruncToInt(sector);
  const float fraction = sector - float(index);
  // Within a sector one component stays at full value, one at the floor p, and the third moves
  // between them: q falls as the fraction grows, t rises. At hue 90 with saturation and value 1,
  // the sector is about 1.5 and q is 128, giving (128, 255, 0).
  const int p = TruncToInt(scaled * (1.0f - saturation) + 0.5f);
  const int q = TruncToInt(scaled * (1.0f - saturation * fraction) + 0.5f);
  const int t = TruncToInt(scaled * (1.0f - saturation * (1.0f - fraction)) + 0.5f);
  switch (index) {
    case 1:
      red = q;
      green = whole;
      blue = p;
      break;
    case 2:
      red = p;
      green = whole;
      blue = t;
      break;
    case 3:
      red = p;
      green = q;
      blue = whole;
      break;
    case 4:
      red = t;
      green = p;
      blue = whole;
      break;
    case 5:
      red = whole;
      green = p;
      blue = q;
      break;
    default:
      red = whole;
      green = t;
      blue = p;
      break;  // sectors 0 and 6 (a hue just below 0 that rounds up)
  }
}

void RgbToHls(int red, int green, int blue, float& hue, float& lightness, float& saturation) {
  // The integer formulas divide by sums of these; outside 0-255 those sums could reach zero.
  red = std::clamp(red, 0, 255);
  green = std::clamp(green, 0, 255);
  blue = std::clamp(blue, 0, 255);
  const int maximum = std::max({red, green, blue});
  const int minimum = std::min({red, green, blue});
  const int sum = maximum + minimum;
  const int l = ((sum + 1) * 255) / 510;
  // Greys keep this hue, which converts to about 240 degrees; with a saturation of 0 it has no
  // effect on the colour.
  int h = 170;
  int s = 0;
  if (maximum != minimum) {
    const int d = maximum - minimum;
    // Adding half the divisor rounds to nearest. Neither divisor can be zero: a sum of 0 or 510
    // means all three components are equal, which the test above excludes.
    s = l <= 127 ? (d * 255 + sum / 2) / sum : (d * 255 + (510 - sum) / 2) / (510 - sum);
    // Each distance from the maximum is scaled to 0-42, about a sixth of the hue circle. For (255,
    // 128, 0) the three values are 0, 21 and 42, so h is 42 - 21 = 21, or about 30 degrees.
    const int rd = (d / 2 + (maximum - red) * 42) / d;
    const int gd = (d / 2 + (maximum - green) * 42) / d;
    const int bd = (d / 2 + (maximum - blue) * 42) / d;
    if (red == maximum)
      h = bd - gd;
    else if (green == maximum)
      h = 85 + rd - bd;
    else
      h = 170 + gd - rd;
    // The remainder of a negative number is negative in C++, hence the second step: -21 becomes
    // 235.
    h = ((h % 256) + 256) % 256;
  }
  hue = float(h) * HlsHueToDegrees;
  saturation = float(s) / 255.0f;
  lightness = float(l) / 255.0f;
}

float HueToComponent(float m1, float m2, float hue) {
  // Only one turn is corrected, so with the 120-degree shifts in HlsToRgb the caller's hue must
  // lie between -240 and 600.
  if (hue > 360.0f)
    hue -= 360.0f;
  else if (hue < 0.0f)
    hue += 360.0f;
  if (hue < 60.0f) return m1 + (m2 - m1) * hue / 60.0f;
  if (hue < 180.0f) return m2;
  if (hue < 240.0f) return m1 + (m2 - m1) * (240.0f - hue) / 60.0f;
  return m1;
}

void HlsToRgb(float hue, float saturation, float lightness, int& red, int& green, int& blue) {
  if (saturation == 0.0f) {
    red = green = blue = TruncToInt(lightness * 255.0f) & 0xFF;
    return;
  }
  // m2 is the upper bound and m1 its mirror image below the lightness, so their average is the
  // lightness. Lightness 0.5 with saturation 1 gives bounds 1 and 0; hue 120 then yields (0, 255,
  // 0).
  const float m2 =
      lightness <= 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
  const float m1 = 2.0f * lightness - m2;
  red = TruncToInt(HueToComponent(m1, m2, hue + 120.0f) * 255.0f) & 0xFF;
  green = TruncToInt(HueToComponent(m1, m2, hue) * 255.0f) & 0xFF;
  blue = TruncToInt(HueToComponent(m1, m2, hue - 120.0f) * 255.0f) & 0xFF;
}

uint32_t ColorizePixel(uint32_t pixel, float hue, float saturation) {
  if (pixel == 0) return 0;
  float ownHue = 0.0f, lightness = 0.0f, ownSaturation = 0.0f;
  RgbToHls(int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF), ownHue, lightness, ownSaturation);
  int red = 0, green = 0, blue = 0;
  HlsToRgb(hue, saturation, lightness, red, green, blue);
  return PackRgb(red, green, blue);
}

void ColorizePixelInPlace(uint32_t* pixel, float hue, float saturation) {
  if (pixel != nullptr) *pixel = ColorizePixel(*pixel, hue, saturation);
}

void ColorizeBitmap(Bitmap& bitmap, float hue, float saturation) {
  if (bitmap.pixels == nullptr) return;
  const size_t count = size_t(bitmap.width) * bitmap.height;
  for (size_t index = 0; index < count; ++index)
    bitmap.pixels[index] = ColorizePixel(bitmap.pixels[index], hue, saturation);
}

void ColorizeBitmapByGreen(Bitmap& bitmap, float hue, float saturation) {
  if (bitmap.pixels == nullptr) return;
  uint32_t table[256];
  // Multiplying by 0x010101 repeats the level in all three colour bytes, so the costly conversion
  // runs 256 times whatever the picture's size.
  for (uint32_t level = 0; level < 256; ++level) table[level] = ColorizePixel(level * 0x010101u, hue, saturation);
  const size_t count = size_t(bitmap.width) * bitmap.height;
  for (size_t index = 0; index < count; ++index) bitmap.pixels[index] = table[(bitmap.pixels[index] >> 8) & 0xFF];
}

int NormalToByte(float x) { return TruncToInt((x + 1.0f) * 127.5f); }

// No byte maps to exactly zero: 127 gives about -0.004 and 128 about +0.004.
float ByteToNormal(int v) { return (float(v) - 127.5f) * 0.007843138f; }

void BuildRefractionOffsets(const Bitmap& picture, const Bitmap& normals, Bitmap& offsets, float factor,
                            float strength) {
  if (normals.pixels == nullptr || offsets.pixels == nullptr || normals.width != offsets.width ||
      normals.height != offsets.height)
    return;
  const float k = strength * 0.5f;
  const size_t count = size_t(normals.width) * normals.height;
  for (size_t index = 0; index < count; ++index) {
    const uint32_t normal = normals.pixels[index] & 0xFFFFFF;
    int32_t offset = 0;
    // The neutral colour needs its own test because its 127 bytes decode to slightly less than
    // zero, which a large strength could turn into a visible shift.
    if (normal != NeutralNormal) {
      const float nx = ByteToNormal(int(normal & 0xFF));
      const float ny = ByteToNormal(int((normal >> 8) & 0xFF));
      const float nz = ByteToNormal(int((normal >> 16) & 0xFF));
      // Blue feeds only the vector's length, while green drives the row shift and red the column
      // shift. A factor of 0 leaves no shift at all.
      const float vx = -(1.0f - factor) - factor * nx, vy = factor * ny, vz = factor * nz;
      const float length = Sqrt(vx * vx + vy * vy + vz * vz);
      // A vector of no length has no direction to bend the picture by.
      if (length > 0.0f) {
        const int64_t rows = TruncToInt(k * vy / length);
        const int64_t columns = TruncToInt(k * vz / length);
        // With a picture 640 wide, 5 rows down and 3 columns left become 5 * 640 - 3 = 3197. The
        // offset therefore fits only sources of that same width.
        offset = int32_t(std::clamp<int64_t>(rows * picture.width + columns, INT32_MIN, INT32_MAX));
      }
    }
    offsets.pixels[index] = uint32_t(offset);
  }
}

void ApplyOffsetMap(const Bitmap& source, Bitmap& destination, const Bitmap& offsets, int x, int y, int w, int h) {
  if (source.pixels == nullptr || destination.pixels == nullptr || offsets.pixels == nullptr || w <= 0 || h <= 0)
    return;
  const int64_t left = std::max<int64_t>(x, destination.clipLeft);
  const int64_t top = std::max<int64_t>(y, destination.clipTop);
  const int64_t right = std::min<int64_t>(int64_t(x) + w, destination.clipRight);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + h, destination.clipBottom);
  if (left >= right || top >= bottom) return;
  const float stepX = float(offsets.width) / float(w);
  const float stepY = float(offsets.height) / float(h);
  // When clipping cuts off the left side, the map position advances by the same amount, so the
  // effect stays anchored to x. With x at -10, a clip edge of 0 and a step of 0.5, reading starts
  // at map column 5.
  const float startU = x < left ? float(left - x) * stepX : 0.0f;
  float v = y < top ? float(top - y) * stepY : 0.0f;
  const int64_t sourceCount = int64_t(source.width) * source.height;
  for (int64_t row = top; row < bottom; ++row, v += stepY) {
    // Accumulated steps may creep past the map's last row or column; the fetch stays inside it.
    const int mapRow = std::min(TruncToInt(v), offsets.height - 1);
    const uint32_t* mapLine = offsets.pixels + size_t(mapRow) * offsets.width;
    uint32_t* line = destination.pixels + size_t(row) * destination.width;
    float u = startU;
    for (int64_t column = left; column < right; ++column, u += stepX) {
      const auto offset = int32_t(mapLine[std::min(TruncToInt(u), offsets.width - 1)]);
      // A zero offset leaves the destination pixel as it was instead of copying the source, so the
      // destination should already hold the undisturbed picture.
      if (offset == 0) continue;
      const int64_t at = row * source.width + column + offset;
      if (at >= 0 && at < sourceCount) line[column] = source.pixels[at];
    }
  }
}

void DisplaceBitmap(const Bitmap& source, Bitmap& destination, const Bitmap& map, int x, int y) {
  if (map.pixels == nullptr || destination.pixels == nullptr) return;
  for (int j = 0; j < map.height; ++j) {
    for (int i = 0; i < map.width; ++i) {
      const uint32_t shift = map.pixels[size_t(j) * map.width + i] & 0xFFFFFF;
      // All three bytes must be 127 to skip the pixel; with another blue value it is still copied,
      // though with no displacement.
      if (shift == NeutralDisplacement) continue;
      const int64_t toX = int64_t(x) + i, toY = int64_t(y) + j;
      // The bytes say where to read from, not where to write: a red byte of 135 fetches the pixel
      // 8 columns to the right. Shifts range from -127 to 128.
      const int64_t fromX = toX + int((shift >> 16) & 0xFF) - 127;
      const int64_t fromY = toY + int((shift >> 8) & 0xFF) - 127;
      // Positions beyond int lie outside every picture.
      if (toX > INT32_MAX || toY > INT32_MAX || fromX > INT32_MAX || fromY > INT32_MAX || fromX < INT32_MIN ||
          fromY < INT32_MIN)
        continue;
      destination.PutPixel(int(toX), int(toY), source.GetPixel(int(fromX), int(fromY)));
    }
  }
}
