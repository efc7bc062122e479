// From the finished layout to what the game reads: water gaps closed, tile kinds, the water mask and the bodies.
#include "engine/core/String.h"
#include "game/terrain/TerrainMap.h"
#include "game/world/World.h"

// Cleans the layout bitmap in place, turns its colours into terrain kinds in the tile flags and
// into a mask picture, then floods over those flags to count and mark connected bodies. The pixel
// edits have to come before the kinds and the mask are taken, since both copy the layout as it
// stands. The body count reads the tile flags alone, so it needs the kinds set first. Layout
// pixels and tiles share one row-by-row index, mapWidth to a row. Both floods use a growing list
// as their queue and mark a cell on queuing it, so none enters a body twice.
void TerrainMap::CloseWaterGaps(uint32_t waterColour) {
  const int32_t width = mapWidth;
  const int32_t height = mapHeight;
  uint32_t* pixels = layoutBitmap.pixels;
  if (!pixels) return;
  auto at = [pixels, width](int32_t x, int32_t y) -> uint32_t& { return pixels[static_cast<size_t>(y) * width + x]; };
  const uint32_t water = waterColour;
  // Looks for land exactly two pixels wide between water in a row. The bounds keep x - 1, x + 2
  // and the rows above and below inside the map. Edits are made in place, so later positions and
  // the second pass see them.
  for (int32_t y = 1; y <= height - 3; ++y) {
    for (int32_t x = 1; x <= width - 3; ++x) {
      if (at(x, y) == water || at(x + 1, y) == water || at(x - 1, y) != water || at(x + 2, y) != water) continue;
      // The strip must go on for its full width above or below; a two-pixel islet closed off on
      // both sides is left alone.
      const bool openAbove = at(x, y - 1) != water && at(x + 1, y - 1) != water;
      const bool openBelow = at(x, y + 1) != water && at(x + 1, y + 1) != water;
      if (!openAbove && !openBelow) continue;
      // With water at columns 4 and 7 and land at 5 and 6, water above and below column 7 floods 5
      // and 6; otherwise 7 takes the colour of 6 and the strip becomes three wide.
      if (at(x + 2, y - 1) == water && at(x + 2, y + 1) == water) {
        at(x, y) = water;
        at(x + 1, y) = water;
      } else {
        at(x + 2, y) = at(x + 1, y);
      }
    }
  }
  // The same test turned a quarter: land two pixels high between water above and below.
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

// Water and Deep count as one side, all other colours as the other. A smallest of 1 or less
// returns early, as no body has fewer pixels than one.
void TerrainMap::RemoveSpecks(int32_t smallest) {
  const uint32_t water = ChannelColor(String("Water"));
  const uint32_t deep = ChannelColor(String("Deep"));
  const int32_t width = mapWidth;
  const int32_t height = mapHeight;
  uint32_t* pixels = layoutBitmap.pixels;
  if (!pixels || !workBitmap.pixels || smallest <= 1) return;
  auto isWater = [water, deep](uint32_t pixel) { return pixel == water || pixel == deep; };
  // The work bitmap marks each pixel once it belongs to a body.
  workBitmap.Clear();
  const int32_t count = width * height;
  for (int32_t start = 0; start < count; ++start) {
    if (workBitmap.pixels[start] != 0) continue;
    const bool wet = isWater(pixels[start]);
    body.Clear();
    body.Add(Point(start % width, start / width));
    workBitmap.pixels[start] = 1;
    uint32_t shore = 0;  // a colour of the other side next to the body
    bool foundShore = false;
    for (int32_t at = 0; at < body.Count(); ++at) {
      const Point point = body[at];
      const Point next[4] = {Point(point.x + 1, point.y), Point(point.x - 1, point.y), Point(point.x, point.y + 1),
                             Point(point.x, point.y - 1)};
      for (const Point& neighbour : next) {
        if (neighbour.x < 0 || neighbour.y < 0 || neighbour.x >= width || neighbour.y >= height) continue;
        const size_t index = static_cast<size_t>(neighbour.y) * width + neighbour.x;
        // The side is tested before the mark, so a pixel of a body already visited can still
        // supply the shore colour.
        if (isWater(pixels[index]) != wet) {
          if (!foundShore) shore = pixels[index];
          foundShore = true;
          continue;
        }
        if (workBitmap.pixels[index] != 0) continue;
        workBitmap.pixels[index] = 1;
        body.Add(neighbour);
      }
    }
    // A speck of water in the land, or of land in the water, takes the colour around it.
    if (body.Count() >= smallest || !foundShore) continue;
    // Recoloured pixels keep their mark and so never add to another body's size. A dry speck
    // becomes Water even when Deep surrounds it.
    for (const Point& point : body) pixels[static_cast<size_t>(point.y) * width + point.x] = wet ? shore : water;
  }
}

void TerrainMap::SetTileKinds() {
  const uint32_t water = ChannelColor(String("Water"));
  const uint32_t deep = ChannelColor(String("Deep"));
  const uint32_t marsh = ChannelColor(String("Marsh"));
  const int32_t count = mapWidth * mapHeight;
  TileCell* tiles = Tiles();
  if (!layoutBitmap.pixels || !tiles) return;
  for (int32_t index = 0; index < count; ++index) {
    const uint32_t pixel = layoutBitmap.pixels[index];
    TerrainKind kind = TerrainKind::Land;
    if (pixel == water)
      kind = TerrainKind::Water;
    else if (pixel == deep)
      kind = TerrainKind::Deep;
    else if (pixel == marsh)
      kind = TerrainKind::Marsh;
    // An empty pixel is land even when a kind's channel found no colour left in the table.
    if (pixel == 0) kind = TerrainKind::Land;
    tiles[index].flags = WithTileTerrain(tiles[index].flags, kind);
  }
}

void TerrainMap::BuildWaterMask() {
  const uint32_t water = ChannelColor(String("Water"));
  const uint32_t deep = ChannelColor(String("Deep"));
  if (!layoutBitmap.pixels || !waterMask.pixels) return;
  // The merge of the two wet colours is done on a copy, because SetTileKinds needs them distinct
  // in the layout.
  waterMask.BlitAt(layoutBitmap, 0, 0);
  waterMask.ReplaceColour(water, deep);
}

// The two kinds are the ones left out: a body is made of neighbouring tiles of any other kind.
// Passing the same kind twice leaves out just that one.
void TerrainMap::MarkConnectedBodies(TerrainKind kindA, TerrainKind kindB, int32_t bodyType) {
  const int32_t width = mapWidth;
  const int32_t height = mapHeight;
  const int32_t count = width * height;
  TileCell* tiles = Tiles();
  if (!tiles) return;
  // Each call leaves its flood marks set, and joins refuses marked tiles, so the next call would
  // find nothing without this.
  for (int32_t index = 0; index < count; ++index) tiles[index].flags &= ~TileFlag::FloodMark;
  const uint32_t a = static_cast<uint32_t>(kindA);
  const uint32_t b = static_cast<uint32_t>(kindB);
  auto joins = [tiles, a, b](int32_t index) {
    const uint32_t kind = TileTerrain(tiles[index].flags);
    return (tiles[index].flags & TileFlag::FloodMark) == 0 && kind != a && kind != b;
  };
  Array<int32_t> members;
  members.Resize(count, false);
  for (int32_t start = 0; start < count; ++start) {
    if (!joins(start)) continue;
    tiles[start].flags |= TileFlag::FloodMark;
    members.Clear();
    members.Add(start);
    for (int32_t at = 0; at < members.Count(); ++at) {
      const int32_t index = members[at];
      // Column and row stop the flood at the edges: at width 100, index 99 + 1 is the start of the
      // next row, not a neighbour.
      const int32_t x = index % width;
      const int32_t y = index / width;
      // Right, left, down, up.
      const int32_t neighbours[4] = {x + 1 < width ? index + 1 : -1, x > 0 ? index - 1 : -1,
                                     y + 1 < height ? index + width : -1, y > 0 ? index - width : -1};
      for (const int32_t neighbour : neighbours) {
        if (neighbour < 0 || !joins(neighbour)) continue;
        tiles[neighbour].flags |= TileFlag::FloodMark;
        members.Add(neighbour);
      }
    }
    const int32_t size = members.Count();
    uint32_t mark = 0;
    if (bodyType == 0 && size > bodyTileThreshold) {
      ++nonLandBodyCount;
      mark = TileFlag::BodyMark23;
    } else if (bodyType == 1 && size > bodyTileThreshold) {
      ++bigWaterBodyCount;
      mark = TileFlag::BodyMark28;
    } else if (bodyType == 2) {
      if (size > landTileThreshold) {
        ++bigLandBodyCount;
        mark = TileFlag::BodyMark29;
      }
      // Counted apart from landTileThreshold and without a mark of its own; 2500 tiles are not
      // enough, 2501 are.
      if (size > 2500) ++hugeLandBodyCount;
    }
    if (mark) {
      for (const int32_t index : members) tiles[index].flags |= mark;
    }
  }
}

void TerrainMap::ComputeMapBodies() {
  // MarkConnectedBodies only adds to these counts, so they start from zero here.
  nonLandBodyCount = 0;
  bigWaterBodyCount = 0;
  bigLandBodyCount = 0;
  hugeLandBodyCount = 0;
  MarkConnectedBodies(TerrainKind::Land, TerrainKind::Land, 0);
  MarkConnectedBodies(TerrainKind::Land, TerrainKind::Marsh, 1);
  MarkConnectedBodies(TerrainKind::Water, TerrainKind::Deep, 2);
  nonLandTiles = waterTiles = landTiles = 0;
  const int32_t count = mapWidth * mapHeight;
  const TileCell* tiles = Tiles();
  for (int32_t index = 0; tiles && index < count; ++index) {
    const TerrainKind kind = static_cast<TerrainKind>(TileTerrain(tiles[index].flags));
    // Marsh counts as both non-land and land: 60 land, 30 water and 10 marsh tiles give 40, 30 and
    // 70 percent, so the shares can pass 100 together.
    if (kind != TerrainKind::Land) ++nonLandTiles;
    if (kind == TerrainKind::Water || kind == TerrainKind::Deep) ++waterTiles;
    if (kind == TerrainKind::Land || kind == TerrainKind::Marsh) ++landTiles;
  }
  const float share = count > 0 ? 100.0f / static_cast<float>(count) : 0.0f;
  nonLandPercent = share * static_cast<float>(nonLandTiles);
  waterPercent = share * static_cast<float>(waterTiles);
  landPercent = share * static_cast<float>(landTiles);
}
