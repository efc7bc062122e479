// Colour-model conversions (HSV, HLS), colorizing of pictures, and displacement effects driven by a second picture.
#pragma once

#include <cstdint>

class Bitmap;

// Red, green, blue (0-255) to hue in degrees (0 <= hue < 360), saturation and value (0-1).
void RgbToHsv(int red, int green, int blue, float& hue, float& saturation, float& value);
// Hue in degrees (any angle), saturation and value (0-1) to red, green, blue.
void HsvToRgb(float hue, float saturation, float value, int& red, int& green, int& blue);
// Red, green, blue (0-255, values outside are clamped) to hue in degrees, lightness and saturation (0-1),
// computed on the 0-255 integer scale.
void RgbToHls(int red, int green, int blue, float& hue, float& lightness, float& saturation);
// One colour component (0-1) of the HLS model for a hue in degrees between the bounds m1 and m2.
float HueToComponent(float m1, float m2, float hue);
// Hue in degrees, saturation and lightness (0-1) to red, green, blue (0-255).
void HlsToRgb(float hue, float saturation, float lightness, int& red, int& green, int& blue);

// The pixel's own lightness with the given hue and saturation, as 0x00RRGGBB; 0 stays 0.
uint32_t ColorizePixel(uint32_t pixel, float hue, float saturation);
void ColorizePixelInPlace(uint32_t* pixel, float hue, float saturation);
// ColorizePixel over every pixel of the picture.
void ColorizeBitmap(Bitmap& bitmap, float hue, float saturation);
// Colours a grey picture by one table lookup per pixel, indexed by each pixel's green byte.
void ColorizeBitmapByGreen(Bitmap& bitmap, float hue, float saturation);

// A normal component (-1 to 1) as a byte, and back.
int NormalToByte(float x);
float ByteToNormal(int v);

// Fills the offset map (the normal map's size; each pixel word an int32 pixel-index offset into pictures as
// wide as `picture`) from the normal map; nothing when the two maps differ in size.
void BuildRefractionOffsets(const Bitmap& picture, const Bitmap& normals, Bitmap& offsets, float factor,
                            float strength);
// Copies source pixels into the destination rectangle (x, y, w, h), each displaced by the offset map stretched
// over the rectangle; offsets that leave the source are skipped.
void ApplyOffsetMap(const Bitmap& source, Bitmap& destination, const Bitmap& offsets, int x, int y, int w, int h);
// Copies source pixels displaced by the map's red (across) and green (down) bytes, 127 being no displacement.
void DisplaceBitmap(const Bitmap& source, Bitmap& destination, const Bitmap& map, int x, int y);
