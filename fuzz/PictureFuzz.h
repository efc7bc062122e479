// The harness the picture readers' fuzz targets share: one reader over any bytes, read only within them, no leak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/Result.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/core/EngineLog.h"

// A picture reader as PictureFiles.h declares them.
using PictureReader = int32_t (*)(const uint8_t* data, size_t size, uint32_t** pixels, int32_t* width, int32_t* height);

// Runs read over one input; a picture claimed but not delivered, or pixels left behind on failure, traps.
inline int FuzzPictureReader(PictureReader read, const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  // A block of exactly the input's size, so any read past it is caught.
  uint8_t* copy = new uint8_t[size > 0 ? size : 1];
  if (size > 0) std::memcpy(copy, data, size);
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  const int32_t result = read(copy, size, &pixels, &width, &height);
  if (result == S_OK) {
    if (pixels == nullptr || width < 1 || height < 1) __builtin_trap();
    // Touch the last pixel so a short allocation shows.
    volatile uint32_t last = pixels[static_cast<size_t>(width) * static_cast<size_t>(height) - 1];
    (void)last;
    FreePixels(pixels);
  } else if (pixels != nullptr) {
    __builtin_trap();
  }
  delete[] copy;
  return 0;
}
