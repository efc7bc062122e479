// Loaders: the two-operation interface through which a ResourceCache makes and destroys what it caches.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

class Bitmap;

// Turns the bytes of LoadFile into one kind of object and destroys such objects again. Loaders hold no
// state; one instance of each kind serves the whole program.
class Loader {
 public:
  // 0 with a new object in *object; negative with no object on failure.
  virtual int32_t Load(const String& name, void** object, const char* packageName) = 0;
  // Destroys an object this loader made; always 0.
  virtual int32_t Free(const String& name, void* object) = 0;

 protected:
  ~Loader() = default;
};

// Makes Bitmaps from BMP, TGA and JPEG files.
class ImageLoader final : public Loader {
 public:
  int32_t Load(const String& name, void** object, const char* packageName) override;
  int32_t Free(const String& name, void* object) override;
};

// Makes 0-terminated texts (blocks from malloc) from text files.
class TextLoader final : public Loader {
 public:
  int32_t Load(const String& name, void** object, const char* packageName) override;
  int32_t Free(const String& name, void* object) override;
};

// The program's loaders, built before its entry runs.
ImageLoader& TheImageLoader();
TextLoader& TheTextLoader();

// Loads the picture into the bitmap (which then owns the pixels): a name containing ".jpg" is read as
// JPEG, else one containing ".tga" as TGA, else as BMP. E_INVALIDARG for null arguments; otherwise the
// result of LoadFile or of the reader, with a log line naming the picture when it cannot be decoded.
int32_t LoadImageFile(const char* name, Bitmap* bitmap, const char* packageName);

// Why the picture cannot be loaded, read afresh past any cache: "it is missing", "it cannot be read (<why>)", "it
// is too large" (for the load buffer), "it cannot be decoded", or "" when it loads. For the message of a load
// that failed.
String DescribePictureFailure(const char* name, const char* packageName);

// Loads the file as a new 0-terminated text (free it with std::free). E_OUTOFMEMORY when no block of
// size + 1 bytes can be had; otherwise the result of LoadFile.
int32_t LoadTextFile(const char* name, char** text, const char* packageName);
