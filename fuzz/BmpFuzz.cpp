// Fuzz target: LoadBmp over any bytes, read only within them, with no leak on any path.
#include <cstddef>
#include <cstdint>

#include "fuzz/PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzPictureReader(LoadBmp, data, size);
}
