// The layout operations that paint the LayoutBitmap: layers, player regions, grow, despeckle, bodies, lines, save.
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/platform/SystemHelpers.h"
#include "game/services/GameSettings.h"
#include "game/terrain/TerrainMap.h"
#include "game/terrain/TerrainXml.h"
#include "game/world/World.h"

namespace {

using terrainxml::Truncate;

// The Resources setting's factor on "Resources" layers; a setting out of range leaves the layer as written.
float ResourcesFactor(int32_t setting) {
  static const float kFactors[3] = {0.7f, 1.0f, 1.3f};
  return setting >= 0 && setting < 3 ? kFactors[setting] : 1.0f;
}

// A float count held where an int can take it.
int32_t CountOf(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 2.0e9f) return 2000000000;
  return static_cast<int32_t>(value);
}

// A "grow" grows at most this many seeds, and a seed tries this many pixels for an open one.
constexpr int32_t kMostGrowSeeds = 4096;
constexpr int32_t kSeedTries = 64;

// One growing colour of a "grow": a player region or a seed.
struct GrowColour {
  uint32_t colour = 0;
};

// The file name a "save" may write: one plain name, no folder, no parent, nothing absolute or unprintable.
bool IsPlainFileName(const String& name) {
  const char* text = name.Text();
  if (!text || name.length == 0 || name.length > 200) return false;
  if (std::strcmp(text, ".") == 0 || std::strstr(text, "..")) return false;
  for (int32_t i = 0; i < name.length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

}  // namespace

int32_t TerrainMap::ApplyLayoutOperation(const TiXmlElement* element) {
  if (!element || !layoutBitmap.pixels) return S_OK;
  using Operation = void (TerrainMap::*)(const TiXmlElement*);
  struct Entry {
    const char* name;
    Operation operation;
  };
  static const Entry kOperations[] = {
      {"layer", &TerrainMap::ApplyLayer},
      {"createplayerseeds", nullptr},
      {"grow", &TerrainMap::ApplyGrow},
      {"mergeplayercolors", &TerrainMap::ApplyMergePlayerColors},
      {"despeckle", &TerrainMap::ApplyDespeckle},
      {"removesmallbodies", &TerrainMap::ApplyRemoveSmallBodies},
      {"outline", &TerrainMap::ApplyOutline},
      {"replace", &TerrainMap::ApplyReplace},
      {"pixel", &TerrainMap::ApplyPixel},
      {"line", &TerrainMap::ApplyLine},
      {"uniques", nullptr},
      {"save", &TerrainMap::ApplySave},
      {"turn", &TerrainMap::ApplyTurn},
  };
  const char* name = element->Value();
  if (!name) return S_OK;
  if (std::strcmp(name, "createplayerseeds") == 0) {
    ApplyCreatePlayerSeeds();
    return S_OK;
  }
  if (std::strcmp(name, "uniques") == 0) return PlaceUniques(element);
  for (const Entry& entry : kOperations) {
    if (entry.operation && std::strcmp(name, entry.name) == 0) {
      (this->*entry.operation)(element);
      break;
    }
  }
  return S_OK;
}

float TerrainMap::PercentAttribute(const TiXmlElement* element, const char* name, float fallback) const {
  const char* text = GetXmlProperty(element, name);
  float value = fallback;
  if (!text || !ScanFloat(text, value)) return value;
  if (text[0] != 0 && std::strchr(text + 1, '%')) value = static_cast<float>(mapWidth * mapHeight) * value * 0.01f;
  return value;
}

void TerrainMap::PaintIfInside(int32_t x, int32_t y, uint32_t colour) {
  if (x >= 0 && y >= 0 && x < mapWidth && y < mapHeight)
    layoutBitmap.pixels[static_cast<size_t>(y) * mapWidth + x] = colour;
}

void TerrainMap::ApplyLayer(const TiXmlElement* element) {
  const String channel = terrainxml::Name(element, "Channel");
  float density = PercentAttribute(element, "Density", 0.0f);
  float seeds = PercentAttribute(element, "Seeds", 0.0f);
  const float hug = terrainxml::Number(element, "Hug", 0.0f);
  const bool hasReplace = terrainxml::Has(element, "Replace");
  if (channel == "Resources") {
    const float factor = ResourcesFactor(settings.Resources);
    density *= factor;
    seeds *= factor;
  } else if (settings.TreeDensity != 1.0f && (channel == "Trees" || channel == "Shrubs")) {
    density *= settings.TreeDensity;
  }
  const float hugDistance = static_cast<float>(mapWidth) * hug * 0.1f;
  const int32_t target = CountOf(density);
  const uint32_t replaceColour = hasReplace ? ChannelColor(terrainxml::Name(element, "Replace")) : 0;
  const uint32_t aroundColour =
      ChannelColor(terrainxml::Has(element, "Around") ? terrainxml::Name(element, "Around") : channel);
  const uint32_t channelColour = ChannelColor(channel);
  uint32_t* pixels = layoutBitmap.pixels;
  const int32_t width = mapWidth;
  const int32_t height = mapHeight;
  RandomStream& random = world.random;

  if (seeds > 0.0f) {
    int32_t misses = 0;
    int32_t placed = 0;
    while (misses < 1000) {
      const int32_t x = width ? random.Rand() % width : 0;
      const int32_t y = random.Range(0, height);
      uint32_t& pixel = pixels[static_cast<size_t>(y) * width + x];
      if (hasReplace && pixel != replaceColour) {
        ++misses;
      } else {
        pixel = channelColour;
        ++placed;
      }
      if (static_cast<float>(placed) >= seeds) break;
    }
  }

  region.Clear();
  const int32_t count = width * height;
  for (int32_t index = 0; index < count; ++index) {
    if (pixels[index] == aroundColour) region.Add(Point(index % width, index / width));
  }
  if (region.Count() == 0 || target <= 0) return;

  // Rays that leave the map count as misses; a region against the edge sends many, so the budget grows with the
  // target and a dense layer still reaches its density on a large map.
  const int32_t missLimit = std::max(1000, target > 500000000 ? 2000000000 : 4 * target);
  int32_t misses = 0;
  int32_t attempts = 0;
  while (misses < missLimit && attempts < target) {
    const Point start = region[random.Range(0, region.Count())];
    float v = random.Fraction() * 2.0f - 1.0f;
    float u = random.Fraction() * 2.0f - 1.0f;
    const float length = std::sqrt(u * u + v * v);
    if (!(length > 0.0f)) {
      // No direction to walk in; the draws are spent, and the attempt lands nowhere.
      ++misses;
      continue;
    }
    u /= length;
    v /= length;
    float x = static_cast<float>(start.x);
    float y = static_cast<float>(start.y);
    for (;;) {
      if (x < 0.0f || y < 0.0f || x >= static_cast<float>(width) || y >= static_cast<float>(height)) break;
      const uint32_t pixel = pixels[static_cast<size_t>(static_cast<int32_t>(y)) * width + static_cast<int32_t>(x)];
      if (pixel != channelColour && pixel != aroundColour) break;
      x += u;
      y += v;
    }
    const float further = random.Fraction() * hugDistance;
    x += u * further;
    y += v * further;
    if (x < 0.0f || y < 0.0f || x >= static_cast<float>(width) || y >= static_cast<float>(height)) {
      ++misses;
      continue;
    }
    ++attempts;
    const int32_t px = static_cast<int32_t>(x);
    const int32_t py = static_cast<int32_t>(y);
    uint32_t& pixel = pixels[static_cast<size_t>(py) * width + px];
    if (hasReplace && pixel != replaceColour) continue;
    pixel = channelColour;
    region.Add(Point(px, py));
  }
}

void TerrainMap::ApplyCreatePlayerSeeds() {
  for (int32_t i = 0; i < startSites.Count(); ++i)
    PaintIfInside(startSites[i].column, startSites[i].row, PlayerColor(i));
}

bool TerrainMap::IsRadiusFree(const Bitmap& bitmap, int32_t x, int32_t y, uint32_t colour, int32_t radius) {
  const int32_t width = bitmap.width;
  const int32_t height = bitmap.height;
  const int32_t left = x - radius > 0 ? x - radius : 0;
  const int32_t top = y - radius > 0 ? y - radius : 0;
  const int32_t right = x + radius < width ? x + radius : width;
  const int32_t bottom = y + radius < height ? y + radius : height;
  const int64_t limit = static_cast<int64_t>(radius) * radius;
  for (int32_t row = top; row < bottom; ++row) {
    const uint32_t* line = bitmap.pixels + static_cast<size_t>(row) * width;
    for (int32_t column = left; column < right; ++column) {
      const uint32_t pixel = line[column];
      if (pixel == 0 || pixel == colour) continue;
      const int64_t dx = column - x;
      const int64_t dy = row - y;
      if (dx * dx + dy * dy < limit) return false;
    }
  }
  return true;
}

void TerrainMap::ApplyGrow(const TiXmlElement* element) {
  const int32_t width = mapWidth;
  const int32_t height = mapHeight;
  const float pixelCount = static_cast<float>(width * height);
  // More rounds or seeds than the map has pixels could paint nothing more.
  float density = PercentAttribute(element, "Density", 0.0f);
  float seeds = PercentAttribute(element, "Seeds", 0.0f);
  if (density > pixelCount) density = pixelCount;
  if (seeds > pixelCount) seeds = pixelCount;
  const bool hasChannel = terrainxml::Has(element, "Channel");
  int32_t border = Truncate(terrainxml::Number(element, "Border", 0.0f));
  // A border keeps the grow that far off the map's edges. The player regions grow from the start sites, which lie a
  // tenth of the map in from its edges, so a wider border keeps every region off its site; a channel's grow has no
  // use for one past the middle.
  const int32_t widestBorder = std::min(width, height) / (hasChannel ? 2 : 10);
  if (border > widestBorder) {
    EngineLog("terrain.xml: a grow's Border of %d does not fit a map of %d x %d tiles; it is held to %d\n", border,
              width, height, widestBorder);
    border = widestBorder;
  }
  const int32_t radius = Truncate(terrainxml::Number(element, "Radius", 0.0f));
  // Inside the border a band this wide thins out towards it, so a region that reaches the border ends in a ragged
  // coast rather than a straight line along the map's edge.
  const int32_t ragged = std::max(Truncate(terrainxml::Number(element, "Ragged", 0.0f)), 0);
  const bool hasAround = hasChannel && terrainxml::Has(element, "Around");
  // The pixels a region may take: empty ones, or those of the Replace channel (a base grown inside an island).
  const uint32_t open = terrainxml::Has(element, "Replace") ? ChannelColor(terrainxml::Name(element, "Replace")) : 0;
  RandomStream& random = world.random;
  uint32_t* pixels = layoutBitmap.pixels;

  Array<GrowColour> colours;
  float rounds = 0.0f;
  if (!hasChannel) {
    const int32_t players = startSites.Count();
    if (players == 0) return;
    rounds = density / static_cast<float>(players);
    colours.SetSize(players, false);
    for (int32_t i = 0; i < players; ++i) colours[i].colour = PlayerColor(i);
  } else if (hasAround) {
    // The seeds are the pixels the layout already painted in the Around channel (placed with "pixel"), in row
    // order, each growing as a region of its own.
    const uint32_t aroundColour = ChannelColor(terrainxml::Name(element, "Around"));
    const int32_t count = width * height;
    int32_t placed = 0;
    for (int32_t index = 0; index < count && placed < kMostGrowSeeds; ++index) {
      if (pixels[index] != aroundColour || aroundColour == 0) continue;
      pixels[index] = SeedColor(placed++);
    }
    if (placed == 0) return;
    rounds = density / static_cast<float>(placed);
    colours.SetSize(placed, false);
    for (int32_t i = 0; i < placed; ++i) colours[i].colour = SeedColor(i);
  } else {
    if (!(seeds > 0.0f)) {
      if (density > 0.0f)
        EngineLog("GenerateTerrain: grow of \"%s\" without Seeds does nothing\n",
                  terrainxml::Name(element, "Channel").Text() ? terrainxml::Name(element, "Channel").Text() : "");
      return;
    }
    // A seed falls only on an open pixel, so it never eats into a base or another channel; one that finds none
    // in its tries is left out.
    int32_t placed = 0;
    for (int32_t i = 0; static_cast<float>(i) < seeds && placed < kMostGrowSeeds; ++i) {
      for (int32_t tries = 0; tries < kSeedTries; ++tries) {
        const int32_t x = width ? random.Rand() % width : 0;
        const int32_t y = height ? random.Rand() % height : 0;
        uint32_t& pixel = pixels[static_cast<size_t>(y) * width + x];
        if (pixel != open) continue;
        pixel = SeedColor(placed++);
        break;
      }
    }
    if (placed == 0) return;
    rounds = density / static_cast<float>(placed);
    colours.SetSize(placed, false);
    for (int32_t i = 0; i < placed; ++i) colours[i].colour = SeedColor(i);
  }

  // Every growing colour keeps the open pixels it touches, once per touching pixel, so a pixel next to more of a
  // region is likelier to be taken. The lists start from one scan in row order and grow with each painted pixel;
  // an entry that has since been painted, or that the radius or the border refuses, leaves its list when drawn
  // (a region never shrinks, so a refusal stands for the rest of the growth).
  Array<uint32_t> distinct;
  for (const GrowColour& entry : colours) distinct.Add(entry.colour);
  std::sort(distinct.begin(), distinct.end());
  distinct.SetCount(static_cast<int32_t>(std::unique(distinct.begin(), distinct.end()) - distinct.begin()));
  Array<Array<int32_t>> candidates;
  candidates.SetSize(distinct.Count(), false);
  const auto addOpenNeighbours = [&](Array<int32_t>& list, int32_t index) {
    const int32_t x = index % width;
    const int32_t y = index / width;
    // Left, up, right, down.
    if (x > 0 && pixels[index - 1] == open) list.Add(index - 1);
    if (y > 0 && pixels[index - width] == open) list.Add(index - width);
    if (x + 1 < width && pixels[index + 1] == open) list.Add(index + 1);
    if (y + 1 < height && pixels[index + width] == open) list.Add(index + width);
  };
  const int32_t count = width * height;
  for (int32_t index = 0; index < count; ++index) {
    const uint32_t pixel = pixels[index];
    if (pixel == 0 || pixel == open) continue;
    const uint32_t* found = std::lower_bound(distinct.begin(), distinct.end(), pixel);
    if (found != distinct.end() && *found == pixel)
      addOpenNeighbours(candidates[static_cast<int32_t>(found - distinct.begin())], index);
  }
  Array<int32_t> listOf;
  listOf.SetSize(colours.Count(), false);
  for (int32_t c = 0; c < colours.Count(); ++c)
    listOf[c] =
        static_cast<int32_t>(std::lower_bound(distinct.begin(), distinct.end(), colours[c].colour) - distinct.begin());

  for (int32_t round = 0; static_cast<float>(round) < rounds; ++round) {
    bool anyPainted = false;
    for (int32_t c = 0; c < colours.Count(); ++c) {
      const uint32_t colour = colours[c].colour;
      Array<int32_t>& list = candidates[listOf[c]];
      while (list.Count() > 0) {
        const int32_t pick = random.Range(0, list.Count());
        const int32_t index = list[pick];
        const int32_t x = index % width;
        const int32_t y = index / width;
        list[pick] = list[list.Count() - 1];
        list.SetCount(list.Count() - 1);
        const bool accepted =
            pixels[index] == open && (radius == 0 || IsRadiusFree(layoutBitmap, x, y, colour, radius)) &&
            (border == 0 || (x >= border && y >= border && x < width - border && y < height - border));
        if (!accepted) continue;
        if (ragged > 0) {
          const int32_t inside = std::min({x, y, width - 1 - x, height - 1 - y}) - border;
          if (inside < ragged && random.Range(0, ragged + 1) > inside) continue;
        }
        pixels[index] = colour;
        addOpenNeighbours(list, index);
        anyPainted = true;
        break;
      }
    }
    // A round that painted nothing has emptied every list: the growth is over.
    if (!anyPainted) break;
  }

  if (hasChannel) {
    const uint32_t channelColour = ChannelColor(terrainxml::Name(element, "Channel"));
    for (const GrowColour& entry : colours) layoutBitmap.ReplaceColour(entry.colour, channelColour);
  }
}

void TerrainMap::ApplyMergePlayerColors(const TiXmlElement* element) {
  const String channel = terrainxml::Name(element, "Channel");
  for (int32_t i = 0; i < startSites.Count(); ++i) layoutBitmap.ReplaceColour(PlayerColor(i), ChannelColor(channel));
}

void TerrainMap::ApplyDespeckle(const TiXmlElement* element) {
  const int32_t border = Truncate(terrainxml::Number(element, "Border", 2.0f));
  const bool hasAround = terrainxml::Has(element, "Around");
  const String around = terrainxml::Name(element, "Around");
  const String channel = terrainxml::Name(element, "Channel");
  const int32_t width = mapWidth;
  const int32_t height = mapHeight;
  uint32_t* pixels = layoutBitmap.pixels;
  // Only a repaint in another colour counts as a change, so a pass that repaints in the channel's own colour ends
  // the repeats; every counted change takes a pixel from the channel, so the passes end.
  bool changed = true;
  while (changed) {
    changed = false;
    const uint32_t aroundColour = hasAround ? ChannelColor(around) : 0;
    const uint32_t colour = ChannelColor(channel);
    uint32_t replacement = 0;
    for (int32_t y = 0; y < height; ++y) {
      uint32_t* row = pixels + static_cast<size_t>(y) * width;
      for (int32_t x = 0; x < width; ++x) {
        if (row[x] != colour) continue;
        int32_t differing = 0;
        int32_t mask = 0;
        // Left 1, up 2, right 4, down 8.
        const bool inside[4] = {x > 0, y > 0, x + 1 < width, y + 1 < height};
        const ptrdiff_t offsets[4] = {-1, -static_cast<ptrdiff_t>(width), 1, static_cast<ptrdiff_t>(width)};
        for (int32_t k = 0; k < 4; ++k) {
          if (!inside[k]) continue;
          const uint32_t neighbour = pixels[static_cast<ptrdiff_t>(y) * width + x + offsets[k]];
          if (hasAround ? neighbour == aroundColour : neighbour != colour) {
            mask |= 1 << k;
            ++differing;
            if (!hasAround) replacement = neighbour;
          }
        }
        if (mask == 5 || mask == 10 || differing > border) {
          const uint32_t newColour = hasAround ? aroundColour : replacement;
          if (newColour != row[x]) changed = true;
          row[x] = newColour;
        }
      }
    }
  }
}

void TerrainMap::FloodFillLayout(int32_t x, int32_t y, uint32_t colour, Array<Point>& list) {
  if (x < 0 || y < 0 || x >= mapWidth || y >= mapHeight) return;
  const size_t index = static_cast<size_t>(y) * mapWidth + x;
  if (layoutBitmap.pixels[index] != colour || workBitmap.pixels[index] != 0) return;
  workBitmap.pixels[index] = 0xFF0000;
  list.Add(Point(x, y));
}

void TerrainMap::RemoveSmallBodies(uint32_t bodyColour, uint32_t newColour, int32_t minimumSize) {
  if (!workBitmap.pixels || !layoutBitmap.pixels) return;
  workBitmap.Clear();
  const int32_t width = mapWidth;
  const int32_t height = mapHeight;
  uint32_t* pixels = layoutBitmap.pixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t index = static_cast<size_t>(y) * width + x;
      if (pixels[index] != bodyColour || workBitmap.pixels[index] != 0) continue;
      body.Clear();
      FloodFillLayout(x, y, bodyColour, body);
      for (int32_t at = 0; at < body.Count(); ++at) {
        const Point point = body[at];
        FloodFillLayout(point.x + 1, point.y, bodyColour, body);
        FloodFillLayout(point.x - 1, point.y, bodyColour, body);
        FloodFillLayout(point.x, point.y + 1, bodyColour, body);
        FloodFillLayout(point.x, point.y - 1, bodyColour, body);
      }
      if (body.Count() > 0 && body.Count() < minimumSize) {
        for (const Point& point : body) pixels[static_cast<size_t>(point.y) * width + point.x] = newColour;
      }
    }
  }
}

void TerrainMap::ApplyRemoveSmallBodies(const TiXmlElement* element) {
  const uint32_t newColour = ChannelColor(terrainxml::Name(element, "With"));
  const uint32_t bodyColour = ChannelColor(terrainxml::Name(element, "Replace"));
  RemoveSmallBodies(bodyColour, newColour, Truncate(terrainxml::Number(element, "MinSize", 200.0f)));
}

void TerrainMap::ApplyOutline(const TiXmlElement* element) {
  const uint32_t newColour = ChannelColor(terrainxml::Name(element, "With"));
  const uint32_t replaceColour = ChannelColor(terrainxml::Name(element, "Replace"));
  const uint32_t aroundColour = ChannelColor(terrainxml::Name(element, "Around"));
  layoutBitmap.Outline(aroundColour, replaceColour, newColour);
}

void TerrainMap::ApplyReplace(const TiXmlElement* element) {
  const uint32_t newColour = ChannelColor(terrainxml::Name(element, "With"));
  const uint32_t oldColour = ChannelColor(terrainxml::Name(element, "Replace"));
  layoutBitmap.ReplaceColour(oldColour, newColour);
}

void TerrainMap::ApplyPixel(const TiXmlElement* element) {
  terrainxml::FractionPoint position = terrainxml::Point2(element, "Pos");
  const terrainxml::FractionPoint variance = terrainxml::Point2(element, "Variance");
  RandomStream& random = world.random;
  position.x += -variance.x + random.Fraction() * 2.0f * variance.x;
  position.y += -variance.y + random.Fraction() * 2.0f * variance.y;
  const uint32_t colour = ChannelColor(terrainxml::Name(element, "Channel"));
  PaintIfInside(Truncate(static_cast<float>(mapWidth) * position.x),
                Truncate(static_cast<float>(mapHeight) * position.y), colour);
}

void TerrainMap::ApplyLine(const TiXmlElement* element) {
  terrainxml::FractionPoint from = terrainxml::Point2(element, "Pos1");
  terrainxml::FractionPoint to = terrainxml::Point2(element, "Pos2");
  const terrainxml::FractionPoint variance = terrainxml::Point2(element, "Variance");
  RandomStream& random = world.random;
  from.x += -variance.x + random.Fraction() * 2.0f * variance.x;
  from.y += -variance.y + random.Fraction() * 2.0f * variance.y;
  to.x += -variance.x + random.Fraction() * 2.0f * variance.x;
  to.y += -variance.y + random.Fraction() * 2.0f * variance.y;
  const uint32_t colour = ChannelColor(terrainxml::Name(element, "Channel"));
  const float width = static_cast<float>(mapWidth);
  const float height = static_cast<float>(mapHeight);
  layoutBitmap.DrawLine(Truncate(width * from.x), Truncate(height * from.y), Truncate(width * to.x),
                        Truncate(height * to.y), colour);
}

void TerrainMap::ApplySave(const TiXmlElement* element) {
  const String name = terrainxml::Has(element, "File") ? terrainxml::Name(element, "File") : String("layout.bmp");
  // The name comes from data: it may only name a file in the user folder, never a path elsewhere.
  if (!IsPlainFileName(name)) {
    EngineLog("GenerateTerrain: save refused the file name \"%s\"; it must be a plain file name\n",
              name.Text() ? name.Text() : "");
    return;
  }
  const char* folder = GetAppDataPath(nullptr, "Velmarn\\Tidefront");
  if (!folder) {
    EngineLog("GenerateTerrain: save found no user folder for \"%s\"\n", name.Text());
    return;
  }
  const String path = String(folder) + name;
  if (!SaveBmp(path.Text(), &layoutBitmap)) EngineLog("GenerateTerrain: save could not write %s\n", path.Text());
}

void TerrainMap::ApplyTurn(const TiXmlElement*) {
  // Only a square map turns onto itself; the draw is made either way, so the stream does not depend on the size.
  const int32_t quarters = world.random.Range(0, 4);
  const int32_t side = mapWidth;
  if (quarters == 0 || mapWidth != mapHeight || !workBitmap.pixels || !layoutBitmap.pixels) return;
  // (x, y) goes to (side - 1 - y, x) per quarter turn clockwise.
  auto turned = [side, quarters](int32_t x, int32_t y) {
    for (int32_t q = 0; q < quarters; ++q) {
      const int32_t oldX = x;
      x = side - 1 - y;
      y = oldX;
    }
    return Point(x, y);
  };
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      const Point to = turned(x, y);
      workBitmap.pixels[static_cast<size_t>(to.y) * side + to.x] =
          layoutBitmap.pixels[static_cast<size_t>(y) * side + x];
    }
  }
  layoutBitmap.BlitAt(workBitmap, 0, 0);
  for (StartSite& site : startSites) {
    const Point to = turned(site.column, site.row);
    site.column = to.x;
    site.row = to.y;
  }
}
