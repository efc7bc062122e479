// Fuzz target: the picture stream file. Any bytes in its place are loaded whole or refused whole; every
// picture lent to the cache lies inside the bytes read, and the stream takes them all back again.
#include <cstddef>
#include <cstdint>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/files/Loader.h"
#include "engine/files/ResourceCache.h"
#include "fuzz/FuzzFiles.h"
#include "game/shell/BitmapStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  const char* path = ScratchPath(".dat");
  WriteScratch(path, data, size);
  ResourceCache<Bitmap> cache{&TheImageLoader()};
  BitmapStream stream;
  const int32_t result = stream.Load(cache, nullptr, path);
  if (result == S_OK) {
    if (stream.Count() <= 0 || cache.Count() != stream.Count()) __builtin_trap();
    uint64_t sum = 0;
    for (int32_t i = 0; i < stream.Count(); ++i) {
      const Bitmap& picture = stream.Picture(i);
      for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) sum += picture.GetPixel(x, y);
    }
    (void)sum;
  } else if (stream.Count() != 0 || cache.Count() != 0) {
    __builtin_trap();
  }
  stream.Release();
  if (cache.Count() != 0) __builtin_trap();
  return 0;
}
