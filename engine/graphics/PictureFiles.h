// Picture files: BMP, TGA and JPEG readers from memory, and the BMP and JPEG writers.
#pragma once

#include <cstddef>
#include <cstdint>

class Bitmap;

// The largest picture a reader hands out: a Bitmap's 16-bit sides, and a pixel budget that keeps a
// hostile header from asking for gigabytes.
constexpr int32_t kMaxPictureSide = 65535;
constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;

// The three readers share one shape: the whole file in memory and its size in bytes. On success the
// result is 0 and a new width x height array of 0x00RRGGBB pixels (top row first, no padding) goes
// to the caller, who frees it with FreePixels or hands it to a Bitmap. On failure (E_FAIL for a file
// the reader does not accept, a damaged or truncated one; E_OUTOFMEMORY; E_INVALIDARG for null
// arguments) the pixel pointer is null. No reader looks past `size` bytes, and none hands out a
// picture its bytes do not hold: image data that ends early, run-length data that codes almost none
// of a large picture, and a JPEG header that claims far more pixels than its file could code are
// refused (the last two before anything is allocated).
//
// LoadBmp takes the 40-byte info header and the later 108- and 124-byte ones, reads the pixels at the
// stored offset, honours a shortened palette, and the colour masks of 16- and 32-bit bit-field pictures.
int32_t LoadBmp(const uint8_t* data, size_t size, uint32_t** pixels, int32_t* width, int32_t* height);
int32_t LoadTga(const uint8_t* data, size_t size, uint32_t** pixels, int32_t* width, int32_t* height);
int32_t LoadJpeg(const uint8_t* data, size_t size, uint32_t** pixels, int32_t* width, int32_t* height);

// Allocates and frees the pixel arrays the readers hand out (the heap a Bitmap frees its pixels to).
uint32_t* AllocatePixels(int64_t count);
void FreePixels(uint32_t* pixels);

// Writes the bitmap as an uncompressed bottom-up 24-bit BMP; pixels outside its clip rectangle are
// written black. The file is replaced whole or not at all; false when the bitmap is missing or empty
// or the file cannot be written.
bool SaveBmp(const char* fileName, const Bitmap* bitmap);

// Writes width x height pixels 0x00RRGGBB (top row first) as a JPEG at the libjpeg quality 0-100.
// The file is replaced whole or not at all. 0, E_INVALIDARG for a missing or empty picture, E_FAIL
// when encoding or writing fails, E_OUTOFMEMORY.
int32_t SaveJpeg(const char* fileName, const uint32_t* pixels, int32_t width, int32_t height, int32_t quality);

// Builds 0x00RRGGBB from three channels.
constexpr uint32_t PackRgb(uint32_t red, uint32_t green, uint32_t blue) {
  return ((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
}

// Converts one stored TGA pixel of 2, 3 or 4 bytes. 16-bit pixels carry their attribute bit as
// 0x80000000; 32-bit pixels carry their alpha in the top byte.
void TgaPixelToRgb(uint32_t* value, const uint8_t* stored, int bytesPerPixel);
