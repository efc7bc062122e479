// GameStartupData: what the start-up loads once and the game keeps: the settings load's result, the picture stream,
// the merged schema, the GUI pictures and the tile-sized picture.
#pragma once

#include "engine/graphics/Bitmap.h"
#include "game/shell/BitmapStream.h"
#include "game/shell/GuiPictures.h"
#include "game/shell/SchemaDocument.h"
#include "game/shell/SettingsLoader.h"

struct GameStartupData {
  // What the settings load left: first run, session count, test flag, interface language, tiles, pools.
  SettingsLoadResult settingsLoad;
  // The prepared pictures lent to the picture cache, and the merged XML schema.
  BitmapStream bitmapStream;
  SchemaDocument schema;
  GuiPictures guiPictures;
  Bitmap tilePicture;  // one map tile's size
};
