// The map generator's entry: the maps of a size, the channel colours, the start sites and the layout run.
#include "game/terrain/TerrainMap.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "engine/core/EngineLog.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Result.h"
#include "game/terrain/TerrainXml.h"
#include "game/world/TileMaths.h"
#include "game/world/World.h"

const uint32_t kChannelColorTable[kChannelColorCount] = {
    0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x808080,
    0x800000, 0x008000, 0x000080, 0x804040, 0x408040, 0x404080, 0x800040, 0x408000, 0x004080,
};

namespace {

// Water or land bodies smaller than this many tiles are specks the map does without.
constexpr int32_t kSmallestBody = 4;

}  // namespace

TerrainMap::TerrainMap(World& world, const GameSettings& settings, const FrameContext& frameContext)
    : world(world), settings(settings), frameContext(frameContext) {
  // The start sites and uniques read the sine table.
  InitTrigTables();
}

int32_t TerrainMap::MapSideForSize(int32_t mapSize) {
  if (mapSize < 0) mapSize = 0;
  if (mapSize > 3) mapSize = 3;
  // The world holds distances of unit data within the largest map, which is this one.
  static_assert(80 + 40 * 3 == kLargestMapSide);
  return 80 + 40 * mapSize;
}

bool TerrainMap::CreateMaps(int32_t mapSize) {
  const int32_t side = MapSideForSize(mapSize);
  return CreateMapsOfSide(side, side);
}

bool TerrainMap::CreateMapsOfSide(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    EngineLog("TerrainMap: no map of %d x %d tiles\n", width, height);
    return false;
  }
  const bool made = layoutBitmap.Create(width, height) && workBitmap.Create(width, height) &&
                    waterMask.Create(width, height) && tileKindPicture.Create(width, height) &&
                    world.pathGrid.InitPathGrid(width, height);
  if (!made) {
    EngineLog("TerrainMap: no memory for the maps of %d x %d tiles\n", width, height);
    mapWidth = mapHeight = 0;
    return false;
  }
  mapWidth = width;
  mapHeight = height;
  layoutBitmap.Clear();
  workBitmap.Clear();
  waterMask.Clear();
  tileKindPicture.Clear();
  // The work lists hold a whole map, so a generation never grows them one entry at a time.
  const int32_t pixels = width * height;
  region.Resize(pixels, false);
  body.Resize(pixels, false);
  return true;
}

TileCell* TerrainMap::Tiles() {
  PathGrid& grid = world.pathGrid;
  if (grid.gridWidth != mapWidth || grid.gridHeight != mapHeight || grid.TileCells.Count() != mapWidth * mapHeight ||
      mapWidth == 0) {
    EngineLog("TerrainMap: the tile grid is %d x %d, the map %d x %d\n", grid.gridWidth, grid.gridHeight, mapWidth,
              mapHeight);
    return nullptr;
  }
  return grid.TileCells.Data();
}

uint32_t TerrainMap::TileFlags(int32_t x, int32_t y) const {
  const PathGrid& grid = world.pathGrid;
  if (!grid.InGrid(x, y) || grid.TileCells.Count() != grid.gridWidth * grid.gridHeight) return 0;
  return grid.TileCells[grid.TileIndex(x, y)].flags;
}

uint32_t TerrainMap::ChannelColor(const String& name) {
  if (channelNames.Count() == 0) channelNames.Add(String("0"));
  for (int32_t k = 0; k < channelNames.Count(); ++k) {
    if (channelNames[k] == name) return k < kChannelColorCount ? kChannelColorTable[k] : 0;
  }
  channelNames.Add(name);
  const int32_t position = channelNames.Count() - 1;
  if (position < kChannelColorCount) return kChannelColorTable[position];
  // The table has no colour left; the channel paints "empty" rather than a colour of another channel.
  EngineLog("GenerateTerrain: channel \"%s\" is past the %d channel colours and paints nothing\n",
            name.Text() ? name.Text() : "", kChannelColorCount - 1);
  return 0;
}

void TerrainMap::ChooseStartSites(const TiXmlElement* seeds) {
  const int32_t players = world.players.Count();
  startSites.SetSize(players, false);
  // Without a shape the players stand evenly round the whole map from a random first angle; a layout may keep
  // them on an arc facing one way (away from its sea), nearer the centre, or about another centre.
  const bool onArc = seeds && terrainxml::Has(seeds, "Facing");
  const float arc = onArc ? std::clamp(terrainxml::Number(seeds, "Arc", 0.0f), 0.0f, 360.0f) : 360.0f;
  // Sites stand from Distance to a tenth beyond it, in fractions of half the side.
  const float distance = seeds ? std::clamp(terrainxml::Number(seeds, "Distance", 0.7f), 0.0f, 0.8f) : 0.7f;
  terrainxml::FractionPoint centre{0.5f, 0.5f};
  if (seeds && terrainxml::Has(seeds, "Centre")) centre = terrainxml::Point2(seeds, "Centre");
  float angle = world.random.Fraction() * 360.0f;
  float step = players > 0 ? 360.0f / static_cast<float>(players) : 0.0f;
  if (onArc) {
    const float facing = terrainxml::Number(seeds, "Facing", 0.0f);
    angle = players > 1 ? facing - arc / 2.0f : facing;
    step = players > 1 ? arc / static_cast<float>(players - 1) : 0.0f;
  }
  const float halfWidth = static_cast<float>(mapWidth / 2);
  for (int32_t i = 0; i < players; ++i) {
    const float radius = (world.random.Fraction() * 0.1f + distance) * halfWidth;
    const int32_t degrees = static_cast<int32_t>(std::floor(angle));
    // Maps are square, so the width serves both axes.
    const int32_t column =
        terrainxml::Truncate(static_cast<float>(mapWidth) * centre.x) + static_cast<int32_t>(CosDeg(degrees) * radius);
    const int32_t row =
        terrainxml::Truncate(static_cast<float>(mapHeight) * centre.y) + static_cast<int32_t>(SinDeg(degrees) * radius);
    startSites[i].column = std::clamp(column, 0, mapWidth - 1);
    startSites[i].row = std::clamp(row, 0, mapHeight - 1);
    angle += step;
  }
}

int32_t TerrainMap::GenerateTerrain(const TiXmlNode* schemaRoot, const String& landscapeName) {
  if (progress) progress->UpdateLoadingBar(3, 0.0f);
  layoutBitmap.Clear();
  const TiXmlElement* terrain = schemaRoot ? schemaRoot->FirstChildElement("terrain") : nullptr;
  const TiXmlElement* layout = terrain ? terrainxml::FindNamed(terrain, "terrainlayout", landscapeName) : nullptr;
  // The sites come first, shaped by the layout's own "createplayerseeds", so every operation may paint round them;
  // a failed look-up still leaves them chosen.
  ChooseStartSites(layout ? layout->FirstChildElement("createplayerseeds") : nullptr);
  if (!terrain) {
    EngineLog("GenerateTerrain: the schema has no \"terrain\"\n");
    return E_FAIL;
  }
  if (!layout) {
    EngineLog("GenerateTerrain: no terrainlayout \"%s\"\n", landscapeName.Text() ? landscapeName.Text() : "");
    return E_FAIL;
  }
  channelNames.Clear();
  overflowLogged = false;
  int32_t operations = 0;
  for (const TiXmlElement* child = layout->FirstChildElement(); child; child = child->NextSiblingElement())
    ++operations;
  int32_t index = 0;
  for (const TiXmlElement* child = layout->FirstChildElement(); child; child = child->NextSiblingElement(), ++index) {
    if (progress) progress->UpdateLoadingBar(3, static_cast<float>(index + 1) / static_cast<float>(operations));
    ApplyLayoutOperation(child);
  }
  CloseWaterGaps(ChannelColor(String("Water")));
  RemoveSpecks(kSmallestBody);
  return S_OK;
}

void TerrainMap::PaintTileKinds() {
  static constexpr uint32_t kKindColours[4] = {0x00FF00u, 0x00FFFFu, 0x0000FFu, 0xFF00FFu};
  tileKindPicture.Clear();
  if (tileKindPicture.width != mapWidth || tileKindPicture.height != mapHeight) return;
  for (int32_t y = 0; y < mapHeight; ++y)
    for (int32_t x = 0; x < mapWidth; ++x) tileKindPicture.PutPixel(x, y, kKindColours[TileKind(x, y) & 3u]);
}
