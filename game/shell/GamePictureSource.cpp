// The pictures of every game folder through the Game's picture cache and package.
#include "game/shell/GamePictureSource.h"

#include "engine/files/Loader.h"
#include "game/shell/GameApplication.h"

int32_t GamePictureSource::GetBitmap(const String& name, Bitmap** picture) {
  return application.pictureCache.Get(name, picture, application.DataPath().Text());
}

// The picture pointer alone tells the cache what to release; ReleaseBitmap goes the other way,
// with a name and a null picture.
int32_t GamePictureSource::ReleaseBitmapObject(Bitmap* picture) {
  return application.pictureCache.Release(String(), picture);
}

int32_t GamePictureSource::ReleaseBitmap(const String& name) { return application.pictureCache.Release(name, nullptr); }

// Bypasses the cache and reads the data path afresh, so it matches a failed GetBitmap only while
// that path is unchanged.
String GamePictureSource::DescribeFailure(const String& name) {
  return DescribePictureFailure(name.Text(), application.DataPath().Text());
}
