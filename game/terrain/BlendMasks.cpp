// The blend-mask sets of the terrain, the water and the fog, and the switch between smooth and stippled styles.
#include <cstdio>

#include "engine/core/EngineLog.h"
#include "engine/core/ShownPath.h"
#include "game/services/GameSettings.h"
#include "game/terrain/TerrainMap.h"
#include "game/world/FrameContext.h"
#include "game/services/PictureSource.h"

namespace {

constexpr int32_t kMasksPerSet = 32;

// Folders whose masks failed to load, so each file is reported once however often the set is reloaded.
bool FirstFailure(Array<String>& reported, const String& name) {
  for (const String& earlier : reported)
    if (earlier == name) return false;
  reported.Add(name);
  return true;
}

}  // namespace

void TerrainMap::LoadBlendMasks(const char* folder, BlendMaskSet& set, bool whiteKey, int32_t resizeMode) {
  set.Clear();
  set.Resize(kMasksPerSet, false);
  PictureSource* pictures = frameContext.Pictures;
  const int32_t tileWidth = frameContext.TileWidth;
  const int32_t tileHeight = frameContext.TileHeight;
  for (int32_t index = 0; index < kMasksPerSet; ++index) {
    String name(folder ? folder : "");
    char file[16];
    std::snprintf(file, sizeof file, "\\%c%02d.bmp", index < 16 ? 's' : 'c', static_cast<int>(index & 15));
    name += file;
    Bitmap* mask = nullptr;
    const int32_t result = pictures ? pictures->GetBitmap(name, &mask) : -1;
    if (result < 0 || !mask) {
      // The entry stays empty and every blend through it is skipped.
      if (FirstFailure(failedMasks, name)) EngineLog("Failed to load blend mask %s\n", ShownPath(name.Text()).Text());
      set.Add(nullptr);
      continue;
    }
    // Only a fresh picture is prepared: one from the cache already has its tile size and run list.
    if (result == 0) {
      mask->Resize(tileWidth, tileHeight, resizeMode == 1 ? ResampleNearest : 0, 0);
      if (whiteKey) mask->BuildRunList(0xFFFFFF, 0);
    }
    set.Add(mask);
  }
}

void TerrainMap::LoadAllBlendMasks() {
  LoadBlendMasks("blend\\terrain", blendMasksTerrain, false, 0);
  LoadWaterBlendMasks();
  LoadFogBlendMasks();
}

void TerrainMap::LoadWaterBlendMasks() {
  const int32_t style = settings.StippledWater;
  if (style == 1 || style == 2)
    LoadBlendMasks("blend\\stipple water", blendMasksWater, true, 1);
  else
    LoadBlendMasks("blend\\fog 50", blendMasksWater, false, 0);
}

void TerrainMap::LoadFogBlendMasks() {
  const int32_t style = settings.StippledFog;
  if (style != 0) {
    LoadBlendMasks("blend\\stipple black", blendMasksFogDark, true, 1);
    LoadBlendMasks("blend\\stipple fog", blendMasksFogLight, true, 1);
  } else {
    LoadBlendMasks("blend\\black", blendMasksFogDark, false, 0);
    LoadBlendMasks("blend\\fog 50", blendMasksFogLight, false, 0);
  }
}

void TerrainMap::CycleFogStyle() {
  if (styleSettings) styleSettings->StippledFog = settings.StippledFog + 1 > 2 ? 0 : settings.StippledFog + 1;
  LoadFogBlendMasks();
}

void TerrainMap::CycleWaterStyle() {
  if (styleSettings) styleSettings->StippledWater = settings.StippledWater + 1 > 3 ? 0 : settings.StippledWater + 1;
  LoadWaterBlendMasks();
}
