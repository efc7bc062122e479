// GamePictureSource: the pictures of every game folder through the Game's picture cache and package.
#pragma once

#include <cstdint>

#include "game/services/PictureSource.h"

class GameApplication;

// Reads through the application's picture cache from the data package the application names at the time.
class GamePictureSource final : public PictureSource {
 public:
  explicit GamePictureSource(GameApplication& owner) : application(owner) {}

  int32_t GetBitmap(const String& name, Bitmap** picture) override;
  int32_t ReleaseBitmapObject(Bitmap* picture) override;
  int32_t ReleaseBitmap(const String& name) override;
  String DescribeFailure(const String& name) override;

 private:
  GameApplication& application;
};
