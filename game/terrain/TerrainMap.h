// The terrain map: the random-map generator and the terrain picture.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/graphics/Bitmap.h"

struct FrameContext;
struct GameSettings;
class LoadingProgress;
class TiXmlNode;

// One set of 32 blend masks: 0-15 by the sides that carry the other region (left 1, up 2, right 4, down 8),
// 16-31 by the corners when no side does (up-left 1, up-right 2, down-right 4, down-left 8). The pictures belong
// to the picture cache; a null entry is a mask that did not load.
using BlendMaskSet = Array<Bitmap*>;

// The terrain map: the random-map generator and the terrain picture.
class TerrainMap {
 public:
  TerrainMap() = default;
  ~TerrainMap() = default;
  TerrainMap(const TerrainMap&) = delete;
  TerrainMap& operator=(const TerrainMap&) = delete;

  // The generator's layout as the rendering reads it: one pixel per tile, each a channel colour.
  Bitmap layoutBitmap;
  Bitmap workBitmap;
  Array<String> channelNames;
  // The layout colour of a channel name, the name joining the channel list when it is new.
  uint32_t ChannelColor(const String& name);

  // Blend masks and the terrain picture (BlendMasks.cpp, TerrainRender.cpp).
  // What the shell hands in: tile size, tile scratch and picture cache; the settings; the schema; the loading bar.
  FrameContext* frameContext = nullptr;
  GameSettings* settings = nullptr;
  const TiXmlNode* schemaRoot = nullptr;
  LoadingProgress* progress = nullptr;

  // Refills one set from "<folder>\sNN.bmp" and "<folder>\cNN.bmp"; resizeMode 0 smooth, 1 nearest.
  void LoadBlendMasks(const char* folder, BlendMaskSet& set, bool whiteKey, int32_t resizeMode);
  void LoadAllBlendMasks();
  void LoadWaterBlendMasks();
  void LoadFogBlendMasks();
  void CycleFogStyle();
  void CycleWaterStyle();
  BlendMaskSet blendMasksTerrain;
  BlendMaskSet blendMasksWater;
  BlendMaskSet blendMasksFogDark;
  BlendMaskSet blendMasksFogLight;
  BlendMaskSet blendMasksStippleTerrain;
  Array<String> failedMasks;  // mask files reported as missing, each reported once

  // Sizes the terrain picture to the layout's tiles: 0, or E_OUTOFMEMORY (logged) when it cannot be had.
  int32_t AllocateTerrainBitmap();
  // Paints the whole map from the climate's "terraintexture": 0, E_FAIL without one, or a failed load's result.
  int32_t RenderTerrain(const String& climate, bool loadTextures, bool paint);
  // A climate picture "hires\<name>" (".jpg" added without a dot) through the picture cache.
  int32_t LoadTerrainPicture(const String& name, Bitmap** picture);
  // Marks the inner tiles where three or more neighbours lie on lower layers with a random splotch.
  void BuildSplotchMap(const Bitmap& textureColours);

  Bitmap terrainBitmap;
  Array<uint32_t> textureColours;  // layout colour of each layer
  Array<uint8_t> tileLayers;       // layer number of each tile
  Bitmap textureMap;               // the layout with merged channels in their layer's colour
  Array<Bitmap*> splotchPictures;
  Array<uint8_t> splotchMap;  // 0, or 1 + a splotch index
  Bitmap splotchScratch;
  int32_t climateWaterReflection = 1;
  int32_t waterMovement = 0;
  String waterAnimation;
  Bitmap* blotPicture = nullptr;
  Bitmap* wornPicture = nullptr;
  Bitmap* trackPicture = nullptr;
  Bitmap trackPictureCopy;
  // Seconds of the last rendering's tile blends and splotch passes.
  float tileBlendSeconds = 0.0f;
  float splotchSeconds = 0.0f;
};
