// The title screen's pictures, which the front end lets go of once the title and its demonstration are left.
#pragma once

#include "engine/core/String.h"

// The pictures of the title screen, each kept in both resolution folders.
inline constexpr const char* kTitlePictureFolders[] = {"lowres\\", "hires\\"};
inline constexpr const char* kTitlePictures[] = {
    "title.jpg",
    "title2.jpg",
    "title clouds.bmp",
    "title mask.bmp",
    "climates\\Grassland.jpg",
    "climates\\Desert.jpg",
    "climates\\Tundra.jpg",
    "climates\\Volcanic.jpg",
    "loading.jpg",
};

// Calls release(name) with the file name of every title picture in both folders.
template <typename Release>
void ForEachTitlePicture(Release&& release) {
  for (const char* folder : kTitlePictureFolders) {
    for (const char* picture : kTitlePictures) release((String(folder) + String(picture)).Text());
  }
}
