// PictureSource: the program's picture cache as every game folder reaches it, handed in by the shell.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

class Bitmap;
template <typename T>
class ResourceCache;

// Pictures by name, shared between all who ask, and given back one by one.
class PictureSource {
 public:
  // 0 with a newly loaded picture (the caller prepares it), 1 with one already cached (used as it is),
  // negative when it cannot be loaded; *picture is null on failure.
  virtual int32_t GetBitmap(const String& name, Bitmap** picture) = 0;
  // Takes the picture out of the cache and frees it, unless it was lent to the cache (then it only leaves
  // the cache): 0 when released, 1 when not cached.
  virtual int32_t ReleaseBitmapObject(Bitmap* picture) = 0;
  // Takes the picture of that name out of the cache and frees it: 0 when released, 1 when not cached.
  virtual int32_t ReleaseBitmap(const String& name) = 0;
  // Why the picture of that name cannot be loaded ("it is missing", "it cannot be decoded", ...), for the message
  // of a load that failed; "" when it loads.
  virtual String DescribeFailure(const String&) { return String("it cannot be loaded"); }

 protected:
  ~PictureSource() = default;
};

// The picture source over a ResourceCache of Bitmaps that reads from a package first and loose files second.
class CachePictureSource final : public PictureSource {
 public:
  // Neither the cache nor the package name is owned; both outlive this source.
  CachePictureSource(ResourceCache<Bitmap>& pictureCache, const char* packageName)
      : cache(pictureCache), package(packageName) {}

  int32_t GetBitmap(const String& name, Bitmap** picture) override;
  int32_t ReleaseBitmapObject(Bitmap* picture) override;
  int32_t ReleaseBitmap(const String& name) override;
  String DescribeFailure(const String& name) override;

 private:
  ResourceCache<Bitmap>& cache;
  const char* package;
};
