// The picture and text loaders and the two load routines they share with the game.
#include "engine/files/Loader.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/core/ShownPath.h"
#include "engine/files/LoadFile.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"

namespace {

// One shared instance of each loader, handed out by reference below, so callers must not delete
// them.
ImageLoader imageLoader;
TextLoader textLoader;

}  // namespace

ImageLoader& TheImageLoader() { return imageLoader; }
TextLoader& TheTextLoader() { return textLoader; }

// The bytes from LoadFile sit in the shared load buffer, so decoding has to finish before anything
// calls LoadFile again.
int32_t LoadImageFile(const char* name, Bitmap* bitmap, const char* packageName) {
  if (name == nullptr || bitmap == nullptr) return E_INVALIDARG;
  const uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t result = LoadFile(name, packageName, &data, &size);
  if (Failed(result)) return result;
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  // The ".jpg" test comes first, so "x.jpg.bmp" is read as JPEG.
  if (std::strstr(name, ".jpg") != nullptr) {
    result = LoadJpeg(data, static_cast<size_t>(size), &pixels, &width, &height);
  } else if (std::strstr(name, ".tga") != nullptr) {
    result = LoadTga(data, static_cast<size_t>(size), &pixels, &width, &height);
  } else {
    // strstr matches case and looks anywhere in the name, so "a.JPG" and a name without an
    // extension both end up here.
    result = LoadBmp(data, static_cast<size_t>(size), &pixels, &width, &height);
  }
  if (Failed(result)) {
    EngineLog("ERROR: cannot decode the picture %s\n", ShownPath(name).Text());
    return result;
  }
  if (!bitmap->Adopt(pixels, width, height)) {
    EngineLog("ERROR: the picture %s is too large (%d x %d)\n", ShownPath(name).Text(), width, height);
    return E_FAIL;
  }
  return S_OK;
}

// Works out the reason by loading the picture again in two stages, reading and then decoding. An
// empty String means that it loaded this time.
String DescribePictureFailure(const char* name, const char* packageName) {
  if (name == nullptr) return String("it has no name");
  const uint8_t* data = nullptr;
  int32_t size = 0;
  const int32_t read = LoadFile(name, packageName, &data, &size);
  if (Failed(read)) {
    if (read == E_OUTOFMEMORY) return String("it is too large");
    // Fetched before any further load, because the next loose read on this thread clears the text.
    const char* refusal = LastLooseFileRefusal();
    if (*refusal == '\0') return String("it is missing");
    return String("it cannot be read (") + String(refusal) + String(")");
  }
  Bitmap picture;
  // This runs LoadFile a second time and may refill the shared buffer, so data must not be used
  // after it.
  const int32_t loaded = LoadImageFile(name, &picture, packageName);
  if (Succeeded(loaded)) return String();
  return String("it cannot be decoded");
}

// Gives the caller its own copy, which outlives the shared buffer and must be released with
// std::free.
int32_t LoadTextFile(const char* name, char** text, const char* packageName) {
  if (name == nullptr || text == nullptr) return E_INVALIDARG;
  *text = nullptr;
  const uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t result = LoadFile(name, packageName, &data, &size);
  if (Failed(result)) return result;
  // The extra byte holds the terminator: a 10-byte file takes 11 bytes, an empty one takes 1 and
  // becomes "". Widening before the addition keeps a size of INT32_MAX from overflowing.
  char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
  if (copy == nullptr) return E_OUTOFMEMORY;
  if (size > 0) std::memcpy(copy, data, static_cast<size_t>(size));
  copy[size] = '\0';
  *text = copy;
  return S_OK;
}

// On success the caller owns the Bitmap and returns it through Free; on failure the object stays
// null.
int32_t ImageLoader::Load(const String& name, void** object, const char* packageName) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  Bitmap* bitmap = new (std::nothrow) Bitmap();
  if (bitmap == nullptr) return E_OUTOFMEMORY;
  int32_t result = LoadImageFile(name.Text(), bitmap, packageName);
  if (Failed(result)) {
    delete bitmap;
    return result;
  }
  *object = bitmap;
  return S_OK;
}

int32_t ImageLoader::Free(const String&, void* object) {
  // The cast back is needed for the Bitmap destructor to run; null is harmless.
  delete static_cast<Bitmap*>(object);
  return S_OK;
}

int32_t TextLoader::Load(const String& name, void** object, const char* packageName) {
  if (object == nullptr) return E_INVALIDARG;
  // Starts null because LoadTextFile returns early on a null name without setting it, and the
  // value is stored in the object even on failure.
  char* text = nullptr;
  int32_t result = LoadTextFile(name.Text(), &text, packageName);
  *object = text;
  return result;
}

int32_t TextLoader::Free(const String&, void* object) {
  // Pairs with the malloc in LoadTextFile; delete would not match it.
  std::free(object);
  return S_OK;
}
