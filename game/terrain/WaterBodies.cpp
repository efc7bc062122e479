// From the finished layout to what the game reads: water gaps closed, tile kinds, the water mask and the bodies.
#include "engine/core/String.h"
#include "game/terrain/TerrainMap.h"

void TerrainMap::CloseWaterGaps(uint32_t waterColour) {
  const int32_t width = mapWidth;
  const int32_t height = mapHeight;
  uint32_t* pixels = layoutBitmap.pixels;
  if (!pixels) return;
  auto at = [pixels, width](int32_t x, int32_t y) -> uint32_t& { return pixels[static_cast<size_t>(y) * width + x]; };
  const uint32_t water = waterColour;
  for (int32_t y = 1; y <= height - 3; ++y) {
    for (int32_t x = 1; x <= width - 3; ++x) {
      if (at(x, y) == water || at(x + 1, y) == water || at(x - 1, y) != water || at(x + 2, y) != water) continue;
      const bool openAbove = at(x, y - 1) != water && at(x + 1, y - 1) != water;
      const bool openBelow = at(x, y + 1) != water && at(x + 1, y + 1) != water;
      if (!openAbove && !openBelow) continue;
      if (at(x + 2, y - 1) == water && at(x + 2, y + 1) == water) {
        at(x, y) = water;
        at(x + 1, y) = water;
      } else {
        at(x + 2, y) = at(x + 1, y);
      }
    }
  }
  for (int32_t y = 1; y <= height - 3; ++y) {
    for (int32_t x = 1; x <= width - 3; ++x) {
      if (at(x, y) == water || at(x, y + 1) == water || at(x, y - 1) != water || at(x, y + 2) != water) continue;
      const bool openLeft = at(x - 1, y) != water && at(x - 1, y + 1) != water;
      const bool openRight = at(x + 1, y) != water && at(x + 1, y + 1) != water;
      if (!openLeft && !openRight) continue;
      if (at(x - 1, y + 2) == water && at(x + 1, y + 2) == water) {
        at(x, y) = water;
        at(x, y + 1) = water;
      } else {
        at(x, y + 2) = at(x, y + 1);
      }
    }
  }
}

void TerrainMap::SetTileKinds() {
  const uint32_t water = ChannelColor(String("Water"));
  const uint32_t deep = ChannelColor(String("Deep"));
  const uint32_t marsh = ChannelColor(String("Marsh"));
  const int32_t count = mapWidth * mapHeight;
  if (!layoutBitmap.pixels || tileFlags.Count() < count) return;
  for (int32_t index = 0; index < count; ++index) {
    const uint32_t pixel = layoutBitmap.pixels[index];
    uint32_t kind = TerrainLand;
    if (pixel == water)
      kind = TerrainWater;
    else if (pixel == deep)
      kind = TerrainDeep;
    else if (pixel == marsh)
      kind = TerrainMarsh;
    // An empty pixel is land even when a kind's channel found no colour left in the table.
    if (pixel == 0) kind = TerrainLand;
    tileFlags[index] = (tileFlags[index] & ~kTerrainKindMask) | (kind << kTerrainKindShift);
  }
}

void TerrainMap::BuildWaterMask() {
  const uint32_t water = ChannelColor(String("Water"));
  const uint32_t deep = ChannelColor(String("Deep"));
  if (!layoutBitmap.pixels || !waterMask.pixels) return;
  waterMask.BlitAt(layoutBitmap, 0, 0);
  waterMask.ReplaceColour(water, deep);
}

void TerrainMap::MarkConnectedBodies(uint32_t kindA, uint32_t kindB, int32_t bodyType) {
  const int32_t width = mapWidth;
  const int32_t height = mapHeight;
  const int32_t count = width * height;
  if (tileFlags.Count() < count) return;
  uint32_t* flags = tileFlags.Data();
  for (int32_t index = 0; index < count; ++index) flags[index] &= ~kTileBodyVisited;
  auto joins = [flags, kindA, kindB](int32_t index) {
    const uint32_t kind = (flags[index] & kTerrainKindMask) >> kTerrainKindShift;
    return (flags[index] & kTileBodyVisited) == 0 && kind != kindA && kind != kindB;
  };
  Array<int32_t> members;
  members.Resize(count, false);
  for (int32_t start = 0; start < count; ++start) {
    if (!joins(start)) continue;
    flags[start] |= kTileBodyVisited;
    members.Clear();
    members.Add(start);
    for (int32_t at = 0; at < members.Count(); ++at) {
      const int32_t index = members[at];
      const int32_t x = index % width;
      const int32_t y = index / width;
      // Right, left, down, up.
      const int32_t neighbours[4] = {x + 1 < width ? index + 1 : -1, x > 0 ? index - 1 : -1,
                                     y + 1 < height ? index + width : -1, y > 0 ? index - width : -1};
      for (const int32_t neighbour : neighbours) {
        if (neighbour < 0 || !joins(neighbour)) continue;
        flags[neighbour] |= kTileBodyVisited;
        members.Add(neighbour);
      }
    }
    const int32_t size = members.Count();
    uint32_t mark = 0;
    if (bodyType == 0 && size > bodyTileThreshold) {
      ++nonLandBodyCount;
      mark = kTileBigNonLandBody;
    } else if (bodyType == 1 && size > bodyTileThreshold) {
      ++bigWaterBodyCount;
      mark = kTileBigWaterBody;
    } else if (bodyType == 2) {
      if (size > landTileThreshold) {
        ++bigLandBodyCount;
        mark = kTileBigLandBody;
      }
      if (size > 2500) ++hugeLandBodyCount;
    }
    if (mark) {
      for (const int32_t index : members) flags[index] |= mark;
    }
  }
}

void TerrainMap::ComputeMapBodies() {
  nonLandBodyCount = 0;
  bigWaterBodyCount = 0;
  bigLandBodyCount = 0;
  hugeLandBodyCount = 0;
  MarkConnectedBodies(TerrainLand, TerrainLand, 0);
  MarkConnectedBodies(TerrainLand, TerrainMarsh, 1);
  MarkConnectedBodies(TerrainWater, TerrainDeep, 2);
  nonLandTiles = waterTiles = landTiles = 0;
  const int32_t count = mapWidth * mapHeight;
  for (int32_t index = 0; index < count && index < tileFlags.Count(); ++index) {
    const uint32_t kind = (tileFlags[index] & kTerrainKindMask) >> kTerrainKindShift;
    if (kind != TerrainLand) ++nonLandTiles;
    if (kind == TerrainWater || kind == TerrainDeep) ++waterTiles;
    if (kind == TerrainLand || kind == TerrainMarsh) ++landTiles;
  }
  const float share = count > 0 ? 100.0f / static_cast<float>(count) : 0.0f;
  nonLandPercent = share * static_cast<float>(nonLandTiles);
  waterPercent = share * static_cast<float>(waterTiles);
  landPercent = share * static_cast<float>(landTiles);
}
