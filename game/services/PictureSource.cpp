// CachePictureSource: pictures through the program's picture cache.
#include "game/services/PictureSource.h"

#include "engine/files/Loader.h"
#include "engine/files/ResourceCache.h"
#include "engine/graphics/Bitmap.h"

int32_t CachePictureSource::GetBitmap(const String& name, Bitmap** picture) {
  return cache.Get(name, picture, package);
}

// The cache has one Release for both ways: a default name goes with the picture here, and a null
// picture goes with the name in ReleaseBitmap, so each call identifies the entry by one key.
int32_t CachePictureSource::ReleaseBitmapObject(Bitmap* picture) { return cache.Release(String(), picture); }

int32_t CachePictureSource::ReleaseBitmap(const String& name) { return cache.Release(name, nullptr); }

String CachePictureSource::DescribeFailure(const String& name) { return DescribePictureFailure(name.Text(), package); }
