// The terrain map: the random-map generator with its layout picture, channels, start sites, tile kinds and bodies.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/String.h"
#include "engine/graphics/Bitmap.h"
#include "game/terrain/TrackStamps.h"
#include "game/world/ObjectPools.h"
#include "game/world/PathGrid.h"

class TiXmlElement;
class TiXmlNode;
class Unit;
class World;
struct FrameContext;
struct GameSettings;

// What the generator tells the loading screen: the bar's stage and the fraction of it done.
class LoadingProgress {
 public:
  virtual ~LoadingProgress() = default;
  virtual void UpdateLoadingBar(int32_t stage, float fraction) = 0;
};

// Where the generator's map objects go when a test records them: the named type at the tile, strayed up to nudge
// pixels. 0 or negative. Without one the world makes and places them.
class MapObjectMaker {
 public:
  virtual ~MapObjectMaker() = default;
  virtual int32_t CreateMapObject(const String& typeName, int32_t tileX, int32_t tileY, int32_t nudge,
                                  int32_t flags) = 0;
};

// Draws the source turned by the angle (whole degrees) about its pivot, the pivot on the target point, opaque with
// 0xFF00FF as the key; scaled takes the filtered span drawing.
void BlitRotatedScaled(Bitmap& target, const Bitmap& source, int32_t x, int32_t y, float pivotX, float pivotY,
                       float angle, float scale, bool scaled);

// A player's start: the tile its starting objects are placed at.
struct StartSite {
  int32_t column = 0;
  int32_t row = 0;
};

// One set of 32 blend masks: 0-15 by the sides that carry the other region (left 1, up 2, right 4, down 8),
// 16-31 by the corners when no side does (up-left 1, up-right 2, down-right 4, down-left 8). The pictures belong
// to the picture cache; a null entry is a mask that did not load.
using BlendMaskSet = Array<Bitmap*>;

// The colours a layout's channels get, by the position of the channel's name in the channel list.
constexpr int32_t kChannelColorCount = 18;
extern const uint32_t kChannelColorTable[kChannelColorCount];

// A player's region colour while regions are unmerged, and a grow seed's colour inside one "grow".
constexpr uint32_t PlayerColor(int32_t player) { return 0x00FF00u | (static_cast<uint32_t>(player) << 21); }
constexpr uint32_t SeedColor(int32_t seed) {
  const uint32_t i = static_cast<uint32_t>(seed);
  return ((8u + i) << 16) | ((i / 256u) << 8) | (i * 8u);
}

// The terrain map: paints a named layout into the LayoutBitmap, derives tile kinds, bodies and the water mask from
// it, and places the terrain objects. Every random number comes from the world's stream, in a fixed order, so one
// seed, settings and data give one map.
class TerrainMap {
 public:
  TerrainMap(World& world, const GameSettings& settings, const FrameContext& frameContext);
  ~TerrainMap() = default;
  TerrainMap(const TerrainMap&) = delete;
  TerrainMap& operator=(const TerrainMap&) = delete;

  // The loading bar the generator advances; null shows nothing.
  void SetProgress(LoadingProgress* newProgress) { progress = newProgress; }
  // Where placed objects go; null places none (and each placement counts as done).
  void SetObjectMaker(MapObjectMaker* newMaker) { objectMaker = newMaker; }

  // The side of the square map for a MapSize setting: 80, 120, 160 or 200 (out of range is held to 0..3).
  static int32_t MapSideForSize(int32_t mapSize);
  // Makes the LayoutBitmap, the work bitmap and the water mask for the MapSize, all cleared, and sizes the world's
  // tile grid to match; false when memory runs out.
  bool CreateMaps(int32_t mapSize);
  // The same for any side (tests use small maps).
  bool CreateMapsOfSide(int32_t width, int32_t height);

  // Map generator.
  // Paints the named layout of the schema's "terrain" into the LayoutBitmap and chooses the start sites (one per
  // world player): 0, or E_FAIL when the layout is missing.
  int32_t GenerateTerrain(const TiXmlNode* schemaRoot, const String& landscapeName);
  // The layout colour of a channel name, appending the name when it is new. Names past the table's 18 get 0.
  uint32_t ChannelColor(const String& name);

  // Layout operations.
  // Runs one layout operation; an element of an unknown name does nothing. Always 0.
  int32_t ApplyLayoutOperation(const TiXmlElement* element);
  // Whether no pixel other than 0 or colour lies closer than radius to (x, y).
  static bool IsRadiusFree(const Bitmap& bitmap, int32_t x, int32_t y, uint32_t colour, int32_t radius);
  // Repaints 4-connected bodies of bodyColour smaller than minimumSize in newColour.
  void RemoveSmallBodies(uint32_t bodyColour, uint32_t newColour, int32_t minimumSize);
  // The flood step: appends (x, y) to the body when it is inside, of the colour and not yet visited.
  void FloodFillLayout(int32_t x, int32_t y, uint32_t colour, Array<Point>& body);

  // Water, bodies and tile kinds.
  void CloseWaterGaps(uint32_t waterColour);
  // Repaints every 4-connected body of water (Water and Deep) or of land smaller than smallest pixels in a colour
  // of what surrounds it, so no coast is left with one-tile specks.
  void RemoveSpecks(int32_t smallest);
  void SetTileKinds();
  void BuildWaterMask();
  void MarkConnectedBodies(TerrainKind kindA, TerrainKind kindB, int32_t bodyType);
  void ComputeMapBodies();

  // Terrain objects and uniques.
  // Places the climate's objects on their channels, runs the layout's "postgen" and writes the tile kinds: 0,
  // E_FAIL when the climate or layout is missing, or the first failed placement.
  int32_t PlaceTerrainObjects(const TiXmlNode* schemaRoot, const String& climateName, const String& landscapeName);
  // Whether the climate's terrain objects can be placed: the climate has them, and each names a loaded unit type.
  // 0, or E_FAIL with failure set.
  int32_t CheckTerrainObjects(const String& climateName);
  // The "uniques" operation: one object per start site on a circle about the centre. Always 0.
  int32_t PlaceUniques(const TiXmlElement* element);
  // The pool slots the terrain objects of a map of the MapSize may take at most, whatever the climate, landscape
  // and TreeDensity: every tile holding the objects of each channel's rules, of their most-parted candidates. The
  // world's pools are sized with this on top of the MemoryPoolSize's share, so every setting makes a game.
  ObjectPoolSizes MapObjectSlots(int32_t mapSize) const;

  // The flags of tile (x, y) in the world's tile grid, and its TerrainKind.
  uint32_t TileFlags(int32_t x, int32_t y) const;
  uint32_t TileKind(int32_t x, int32_t y) const { return TileTerrain(TileFlags(x, y)); }
  // Paints the tile-kind picture from the tiles' terrain kinds: land green, marsh cyan, water blue, deep water
  // magenta.
  void PaintTileKinds();

  // What in the data made the last generation, placement or rendering fail: the file, the element and the reason,
  // for the player's message (the log has it too). Whoever starts a game empties it.
  String failure;

  Bitmap layoutBitmap;     // one pixel per tile: the channel colours the layout painted
  Bitmap workBitmap;       // scratch of the map's size; each user clears or overwrites it first
  Bitmap waterMask;        // the layout with every Water pixel in the Deep colour
  Bitmap tileKindPicture;  // one pixel per tile in its terrain kind's colour, for the map overviews
  Array<String> channelNames;
  Array<StartSite> startSites;
  int32_t mapWidth = 0;
  int32_t mapHeight = 0;

  int32_t bodyTileThreshold = 1500;  // a non-Land or water body counts when larger
  int32_t landTileThreshold = 1000;  // a land body counts when larger
  int32_t nonLandBodyCount = 0;
  int32_t bigWaterBodyCount = 0;
  int32_t bigLandBodyCount = 0;
  int32_t hugeLandBodyCount = 0;
  int32_t nonLandTiles = 0;
  int32_t waterTiles = 0;
  int32_t landTiles = 0;
  float nonLandPercent = 0;
  float waterPercent = 0;
  float landPercent = 0;

  // Blend masks and the terrain picture (BlendMasks.cpp, TerrainRender.cpp).
  // The schema root the climates are read from, and the settings the fog and water styles are switched in.
  const TiXmlNode* schemaRoot = nullptr;
  GameSettings* styleSettings = nullptr;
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
  String renderingClimate;    // the climate RenderTerrain paints, for its failures' texts
  // Sizes the terrain picture to the layout's tiles: 0, or E_OUTOFMEMORY (logged) when it cannot be had.
  int32_t AllocateTerrainBitmap();
  // Paints the whole map from the climate's "terraintexture": 0, E_FAIL without one, or a failed load's result.
  int32_t RenderTerrain(const String& climate, bool loadTextures, bool paint);
  // A climate picture "hires\<name>" (".jpg" added without a dot) through the picture cache; a failure is set in
  // failure with the climate being rendered, the picture and why.
  int32_t LoadTerrainPicture(const String& name, Bitmap** picture);
  // Lays patches of the texture, each from a random place of it, through the soft splotches centred on tiles: on
  // every tile of the colour in the colour map, or without a map on a random third of all tiles. rowDone hears of
  // each finished row. False when no scratch picture can be had.
  bool ScatterTexturePatches(const Bitmap& texture, const Bitmap* colourMap, uint32_t colour,
                             const std::function<void(int32_t)>& rowDone = nullptr);
  // Marks the inner tiles where three or more neighbours lie on lower layers with a random splotch.
  void BuildSplotchMap(const Bitmap& textureColourMap);
  // The small whole-map picture of the tactical map: 0 (the tactical map draws from the terrain picture).
  int32_t RenderMapOverview() { return 0; }
  Bitmap terrainBitmap;
  Array<uint32_t> textureColours;  // layout colour of each layer
  Array<uint8_t> tileLayers;       // layer number of each tile
  Bitmap textureMap;               // the layout with merged channels in their layer's colour
  Array<Bitmap*> splotchPictures;
  Array<uint8_t> splotchMap;  // 0, or 1 + a splotch index
  Bitmap splotchScratch;
  Bitmap edgeMaskScratch;  // a blend mask bent by the edge noise, one tile large
  int32_t climateWaterReflection = 1;
  int32_t waterMovement = 0;
  String waterAnimation;
  Bitmap* blotPicture = nullptr;
  Bitmap* wornPicture = nullptr;
  Bitmap* trackPicture = nullptr;
  Bitmap trackPictureCopy;
  // Ground marks (TerrainMarks.cpp), painted once into the terrain picture and kept only there.
  // The object's scorch picture (its Scorch effect's current frame) darkens the ground under it, stretched to
  // its ScorchSize when it has one.
  void AddScorchMark(const Unit* object);
  // Lays the moving ground unit's next wear and track stamps once it has covered a track's length since the
  // last; nothing off land, without pictures or with DrawTracks 0 (the caller's test).
  void UpdateTracks(const FrameContext& context, Unit* unit);
  Bitmap* footprintPicture = nullptr;  // the infantry's track mask, from the picture cache
  Bitmap footprintPictureCopy;
  TrackStamps trackStamps;        // the track frames turned to each whole degree the units took
  uint8_t footprintTried = 0;     // the footprint mask was asked for once this climate
  float tileBlendSeconds = 0.0f;  // of the last rendering's tile blends
  float splotchSeconds = 0.0f;    // and its splotch passes

 private:
  void ApplyLayer(const TiXmlElement* element);
  void ApplyCreatePlayerSeeds();
  void ApplyGrow(const TiXmlElement* element);
  void ApplyMergePlayerColors(const TiXmlElement* element);
  void ApplyDespeckle(const TiXmlElement* element);
  void ApplyRemoveSmallBodies(const TiXmlElement* element);
  void ApplyOutline(const TiXmlElement* element);
  void ApplyReplace(const TiXmlElement* element);
  void ApplyPixel(const TiXmlElement* element);
  void ApplyLine(const TiXmlElement* element);
  void ApplySave(const TiXmlElement* element);
  // Turns the layout and the start sites by a random number of quarter turns, so a layout drawn with its sea on
  // one side may meet the players on any side.
  void ApplyTurn(const TiXmlElement* element);
  // One site per world player on a circle about the centre; the layout's "createplayerseeds" (or null) may set
  // the circle's "Centre" and "Distance" and keep the sites on an "Arc" about a "Facing" angle.
  void ChooseStartSites(const TiXmlElement* seeds);
  // A number attribute, or a percent of the map's pixels when its text holds "%" after the first character.
  float PercentAttribute(const TiXmlElement* element, const char* name, float fallback) const;
  // The world's tile grid when it has the map's size, else null (logged).
  TileCell* Tiles();
  // Paints the pixel when it lies on the map.
  void PaintIfInside(int32_t x, int32_t y, uint32_t colour);
  // Makes one map object through the maker a test set, else through the world: 0, 1 not placed, or a failure.
  int32_t MakeMapObject(const String& typeName, int32_t tileX, int32_t tileY, int32_t nudge);

  World& world;
  const GameSettings& settings;
  const FrameContext& frameContext;
  LoadingProgress* progress = nullptr;
  MapObjectMaker* objectMaker = nullptr;
  // Work lists kept between operations so a generation allocates them once.
  Array<Point> region;
  Array<Point> body;
  bool overflowLogged = false;
};
