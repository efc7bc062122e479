// The terrain picture: the climate's textures painted tile by tile with blended layer edges and splotches.
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "engine/core/EngineLog.h"
#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/core/ShownPath.h"
#include "engine/platform/Stopwatch.h"
#include "game/terrain/TerrainMap.h"
#include "game/world/FrameContext.h"
#include "game/services/PictureSource.h"

namespace {

constexpr int32_t kSplotchCount = 13;
// A picture name from data stays inside the data folder: not empty, not rooted, no "..".
bool SafePictureName(const String& name) {
  const char* text = name.Text();
  if (!text || !*text || text[0] == '\\' || text[0] == '/' || std::strstr(text, "..") || std::strchr(text, ':'))
    return false;
  return true;
}

// "hires\<name>", with ".jpg" when the name has no extension.
String HiresPath(const String& name) {
  String path("hires\\");
  path += name;
  if (path.Find(".", 0) < 0) path += ".jpg";
  return path;
}

const char* Attribute(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? value : "";
}

// A lattice point's value from 0 to 1, the same for one seed wherever it is asked.
float LatticeValue(int32_t x, int32_t y, uint32_t seed) {
  uint32_t hash = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  hash ^= hash >> 13;
  hash *= 0x5BD1E995u;
  hash ^= hash >> 15;
  return static_cast<float>(hash & 0xFFFFu) / 65535.0f;
}

// Smooth value noise from 0 to 1 along one row of the terrain picture: a lattice of the given cell, eased between
// its points, so neighbouring tiles read one continuous field. The lattice values of the cell the row is in are
// kept until the row leaves it, so a point costs its easing alone.
class SmoothNoiseRow {
 public:
  SmoothNoiseRow(int32_t y, int32_t cellSize, uint32_t latticeSeed) : cell(cellSize), seed(latticeSeed) {
    cy = y >= 0 ? y / cell : (y - cell + 1) / cell;
    fy = static_cast<float>(y - cy * cell) / static_cast<float>(cell);
    fy = fy * fy * (3.0f - 2.0f * fy);
  }

  float At(int32_t x) {
    const int32_t cx = x >= 0 ? x / cell : (x - cell + 1) / cell;
    if (cx != cachedX || !cached) {
      cachedX = cx;
      cached = true;
      topLeft = LatticeValue(cx, cy, seed);
      topRight = LatticeValue(cx + 1, cy, seed);
      bottomLeft = LatticeValue(cx, cy + 1, seed);
      bottomRight = LatticeValue(cx + 1, cy + 1, seed);
    }
    float fx = static_cast<float>(x - cx * cell) / static_cast<float>(cell);
    fx = fx * fx * (3.0f - 2.0f * fx);
    const float top = topLeft + (topRight - topLeft) * fx;
    const float bottom = bottomLeft + (bottomRight - bottomLeft) * fx;
    return top + (bottom - top) * fy;
  }

 private:
  int32_t cell;
  uint32_t seed;
  int32_t cy = 0;
  float fy = 0.0f;
  int32_t cachedX = 0;
  bool cached = false;
  float topLeft = 0.0f, topRight = 0.0f, bottomLeft = 0.0f, bottomRight = 0.0f;
};

// The edge bends in this many steps, from pulled far back into the layer's own tile to pushed well past it.
constexpr int32_t kEdgeBends = 17;

// Coverage a bent by power g: 1 - (1 - a)^g keeps full coverage full and none none, so a bent mask still meets
// its own tile and the far side without a seam, while the edge between moves in or out.
struct EdgeBendTable {
  uint8_t value[kEdgeBends][256];
  EdgeBendTable() {
    for (int32_t bend = 0; bend < kEdgeBends; ++bend) {
      const float power = std::exp2(4.0f * static_cast<float>(bend) / static_cast<float>(kEdgeBends - 1) - 2.0f);
      for (int32_t a = 0; a < 256; ++a) {
        const float covered = 1.0f - std::pow(1.0f - static_cast<float>(a) / 255.0f, power);
        value[bend][a] = static_cast<uint8_t>(std::lround(std::clamp(covered, 0.0f, 1.0f) * 255.0f));
      }
    }
  }
};

}  // namespace

int32_t TerrainMap::AllocateTerrainBitmap() {
  const int32_t tileWidth = frameContext.TileWidth;
  const int32_t tileHeight = frameContext.TileHeight;
  const int64_t width = int64_t(layoutBitmap.width) * tileWidth;
  const int64_t height = int64_t(layoutBitmap.height) * tileHeight;
  if (terrainBitmap.pixels && terrainBitmap.width == width && terrainBitmap.height == height) return S_OK;
  terrainBitmap.Free();
  // The largest map's picture is hundreds of megabytes: a refusal is a failed game start, never a crash.
  if (width <= 0 || height <= 0 || !terrainBitmap.Create(int(width), int(height))) {
    EngineLog("FAILED to allocate terrain bitmap of %lld KB\n", static_cast<long long>(width * height * 4 / 1024));
    terrainBitmap.Free();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

int32_t TerrainMap::LoadTerrainPicture(const String& name, Bitmap** picture) {
  *picture = nullptr;
  // The climate being rendered names the picture: a failure says which, and why, in the log and to the player.
  const auto fail = [&](int32_t result, const String& reason) {
    // The name and the cause are shown with this platform's separator.
    failure = ShownPath((String("terrain.xml: the climate \"") + renderingClimate + String("\" names the picture \"") +
                         name + String("\": ") + reason)
                            .Text());
    EngineLog("FAILED to render the terrain: %s\n", failure.Text());
    return result;
  };
  if (!SafePictureName(name)) return fail(E_INVALIDARG, String("the name is refused"));
  PictureSource* pictures = frameContext.Pictures;
  const int32_t result = pictures ? pictures->GetBitmap(HiresPath(name), picture) : E_FAIL;
  if (result < 0 || !*picture) {
    *picture = nullptr;
    return fail(result < 0 ? result : E_FAIL,
                pictures ? pictures->DescribeFailure(HiresPath(name)) : String("there are no pictures"));
  }
  return result;
}

void TerrainMap::BuildSplotchMap(const Bitmap& textureColourMap) {
  const int32_t w = textureColourMap.width;
  const int32_t h = textureColourMap.height;
  splotchMap.SetSize(w * h, false);
  splotchMap.SetCount(w * h);
  const int32_t splotches = splotchPictures.Count();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t& entry = splotchMap[y * w + x];
      entry = 0;
      if (x <= 0 || y <= 0 || x >= w - 1 || y >= h - 1) continue;
      const uint32_t own = textureColourMap.GetPixel(x, y);
      bool differs = false;
      for (int32_t dy = -1; dy <= 1 && !differs; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && textureColourMap.GetPixel(x + dx, y + dy) != own) differs = true;
      if (!differs) continue;
      const int32_t ownLayer = tileLayers.Count() == w * h ? tileLayers[y * w + x] : 0;
      int32_t below = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && tileLayers.Count() == w * h && tileLayers[(y + dy) * w + x + dx] < ownLayer) ++below;
      // Pictures and sounds draw from the shared stream, so the world's sequence never depends on the map's looks.
      if (below > 2) entry = uint8_t(splotches > 0 ? 1 + Rand() % splotches : 1);
    }
}

bool TerrainMap::ScatterTexturePatches(const Bitmap& texture, const Bitmap* colourMap, uint32_t colour,
                                       const std::function<void(int32_t)>& rowDone) {
  if (splotchPictures.Count() == 0 || texture.width <= 0 || texture.height <= 0) return true;
  const int32_t tileWidth = frameContext.TileWidth;
  const int32_t tileHeight = frameContext.TileHeight;
  const int32_t sw = splotchPictures[0]->width, sh = splotchPictures[0]->height;
  if ((splotchScratch.width != sw || splotchScratch.height != sh || !splotchScratch.pixels) &&
      !splotchScratch.Create(sw, sh))
    return false;
  const int32_t mapWidth = layoutBitmap.width;
  const int32_t mapHeight = layoutBitmap.height;
  // Each patch is the texture from a place of its own, laid through a soft splotch about a point strayed up to half
  // a tile from the tile's centre: the layer's edge breaks out of its tile squares in uneven lobes, and inside a
  // region the texture's repeat no longer lines up into a grid. The draws come from the pictures' stream, never
  // the world's.
  const auto wrap = [](int32_t value, int32_t period) { return ((value % period) + period) % period; };
  for (int32_t y = 0; y < mapHeight; ++y) {
    for (int32_t x = 0; x < mapWidth; ++x) {
      if (colourMap ? colourMap->GetPixel(x, y) != colour : RandomRange(0, 3) != 0) continue;
      const int32_t dx = x * tileWidth - (sw - tileWidth) / 2 + RandomRange(-tileWidth / 2, tileWidth / 2 + 1);
      const int32_t dy = y * tileHeight - (sh - tileHeight) / 2 + RandomRange(-tileHeight / 2, tileHeight / 2 + 1);
      const int32_t pick = RandomRange(0, splotchPictures.Count());
      const int32_t shiftX = RandomRange(0, texture.width);
      const int32_t shiftY = RandomRange(0, texture.height);
      splotchScratch.BlitTiled(texture, wrap(dx + shiftX, texture.width), wrap(dy + shiftY, texture.height), sw, sh, 0,
                               0);
      terrainBitmap.BlitMasked(splotchScratch, *splotchPictures[pick], 0, 0, sw, sh, dx, dy);
    }
    if (rowDone) rowDone(y);
  }
  return true;
}

int32_t TerrainMap::RenderTerrain(const String& climate, bool loadTextures, bool paint) {
  Stopwatch total;
  if (progress) progress->UpdateLoadingBar(4, 0.0f);
  // The root may be the merged schema's document or its "schema" element.
  const TiXmlNode* root = schemaRoot;
  if (root && !root->FirstChildElement("terrain") && root->FirstChildElement("schema"))
    root = root->FirstChildElement("schema");
  const TiXmlElement* terrain = root ? root->FirstChildElement("terrain") : nullptr;
  const TiXmlElement* texture = terrain ? terrain->FirstChildElement("terraintexture") : nullptr;
  for (; texture; texture = texture->NextSiblingElement("terraintexture"))
    if (climate == Attribute(texture, "Name")) break;
  if (!texture) {
    failure = String("terrain.xml has no terraintexture \"") + climate + String("\"");
    EngineLog("RenderTerrain: %s\n", failure.Text());
    return E_FAIL;
  }
  renderingClimate = climate;
  PictureSource* pictures = frameContext.Pictures;
  const int32_t tileWidth = frameContext.TileWidth;
  const int32_t tileHeight = frameContext.TileHeight;
  const int32_t mapWidth = layoutBitmap.width;
  const int32_t mapHeight = layoutBitmap.height;

  // Water values of the climate.
  waterMovement = 0;
  int value = 0;
  if (texture->QueryIntAttribute("DrawWaterReflection", &value) == TIXML_SUCCESS) climateWaterReflection = value;
  if (texture->QueryIntAttribute("WaterMovement", &value) == TIXML_SUCCESS) waterMovement = value;
  if (texture->Attribute("WaterAnimation")) waterAnimation = String(texture->Attribute("WaterAnimation"));

  // The 13 splotches, scaled from their 32-pixel design to the tile size when first loaded.
  splotchPictures.Clear();
  for (int32_t index = 0; index < kSplotchCount; ++index) {
    char name[48];
    std::snprintf(name, sizeof name, "effects\\splats\\splotch %04d.jpg", static_cast<int>(index));
    Bitmap* splotch = nullptr;
    const int32_t result = pictures ? pictures->GetBitmap(String(name), &splotch) : E_FAIL;
    if (result < 0 || !splotch) {
      failure = ShownPath((String("the terrain picture \"") + String(name) + String("\": ") +
                           (pictures ? pictures->DescribeFailure(String(name)) : String("there are no pictures")))
                              .Text());
      EngineLog("FAILED to load splotches to render terrain: %s\n", failure.Text());
      return result < 0 ? result : E_FAIL;
    }
    if (result == 0) splotch->Resize(splotch->width * tileWidth / 32, splotch->height * tileHeight / 32, 0, 0);
    // The masked blend needs equal sizes: a splotch unlike the first would blend nothing.
    if (index > 0 && (splotch->width != splotchPictures[0]->width || splotch->height != splotchPictures[0]->height)) {
      EngineLog("FAILED to render terrain: %s is %d x %d, unlike the first splotch's %d x %d\n", ShownPath(name).Text(),
                int(splotch->width), int(splotch->height), int(splotchPictures[0]->width),
                int(splotchPictures[0]->height));
      splotchPictures.Clear();
      return E_FAIL;
    }
    splotchPictures.Add(splotch);
  }

  // The previous climate's pictures leave the cache.
  for (Bitmap** held : {&blotPicture, &wornPicture, &trackPicture}) {
    if (*held && pictures) pictures->ReleaseBitmapObject(*held);
    *held = nullptr;
  }
  textureColours.Clear();

  if (!workBitmap.Copy(layoutBitmap)) return E_OUTOFMEMORY;
  Bitmap& colourMap = workBitmap;
  if (!tileLayers.SetSize(mapWidth * mapHeight, false)) return E_OUTOFMEMORY;
  tileLayers.SetCount(mapWidth * mapHeight);
  for (uint8_t& layer : tileLayers) layer = 0;
  EngineLog("RenderTerrain setup in %.1f\n", static_cast<double>(total.Elapsed()));
  if (paint && loadTextures && AllocateTerrainBitmap() < 0) return E_OUTOFMEMORY;

  // Set-up pass: blits, layers and the names of the climate's pictures.
  Array<String> layerImages;
  String blotName, wornName, trackName;
  int32_t children = 0;
  for (const TiXmlElement* child = texture->FirstChildElement(); child; child = child->NextSiblingElement()) ++children;
  int32_t childIndex = 0;
  for (const TiXmlElement* child = texture->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* kind = child->Value();
    const String image(Attribute(child, "Image"));
    if (std::strcmp(kind, "blit") == 0 && loadTextures) {
      Bitmap* picture = nullptr;
      const int32_t result = LoadTerrainPicture(image, &picture);
      if (result < 0) return result;
      if (paint) {
        terrainBitmap.BlitTiled(*picture, 0, 0, terrainBitmap.width, terrainBitmap.height, 0, 0);
        if (!ScatterTexturePatches(*picture, nullptr, 0)) {
          pictures->ReleaseBitmapObject(picture);
          return E_OUTOFMEMORY;
        }
      }
      pictures->ReleaseBitmapObject(picture);
    } else if (std::strcmp(kind, "texture") == 0) {
      const uint32_t colour = ChannelColor(String(Attribute(child, "Channel")));
      const int32_t last = layerImages.Count() - 1;
      if (last >= 0 && layerImages[last] == image) {
        if (colour != textureColours[last]) colourMap.ReplaceColour(colour, textureColours[last]);
      } else {
        layerImages.Add(image);
        textureColours.Add(colour);
      }
    } else if (std::strcmp(kind, "blotimage") == 0) {
      blotName = image;
    } else if (std::strcmp(kind, "wornimage") == 0) {
      wornName = image;
    } else if (std::strcmp(kind, "trackblend") == 0) {
      trackName = image;
    }
    ++childIndex;
    if (progress) progress->UpdateLoadingBar(4, 0.1f * float(childIndex) / float(children));
  }
  EngineLog("RenderTerrain loading in %.1f\n", static_cast<double>(total.Elapsed()));

  // The blot, worn and track pictures are loaded before any layer is painted, so a missing one fails at once.
  const struct {
    const String& name;
    Bitmap** picture;
  } climatePictures[] = {{blotName, &blotPicture}, {wornName, &wornPicture}, {trackName, &trackPicture}};
  for (const auto& entry : climatePictures) {
    const int32_t result = LoadTerrainPicture(entry.name, entry.picture);
    if (result < 0) return result;
  }
  if (!trackPictureCopy.Copy(*trackPicture)) return E_OUTOFMEMORY;

  Stopwatch passClock;
  tileBlendSeconds = 0.0f;
  splotchSeconds = 0.0f;
  const int32_t layers = textureColours.Count();
  Bitmap ownScratch;
  Bitmap* scratch = frameContext.TileScratch;
  if (!scratch || scratch->width != tileWidth || scratch->height != tileHeight || !scratch->pixels) {
    if (!ownScratch.Create(tileWidth, tileHeight)) return E_OUTOFMEMORY;
    scratch = &ownScratch;
  }
  static const EdgeBendTable bends;
  // The edge noise's seed comes from the pictures' stream, so one seed gives one picture.
  const uint32_t edgeSeed = static_cast<uint32_t>(Rand());
  if ((edgeMaskScratch.width != tileWidth || edgeMaskScratch.height != tileHeight || !edgeMaskScratch.pixels) &&
      !edgeMaskScratch.Create(tileWidth, tileHeight))
    edgeMaskScratch.Free();
  for (int32_t k = 0; loadTextures && k < layers; ++k) {
    const uint32_t c = textureColours[k];
    Bitmap* picture = nullptr;
    const int32_t result = LoadTerrainPicture(layerImages[k], &picture);
    if (result < 0) return result;
    const Bitmap& q = *picture;
    if (paint && q.width > 0 && q.height > 0) {
      passClock.Restart();
      for (int32_t y = 0; y < mapHeight; ++y)
        for (int32_t x = 0; x < mapWidth; ++x) {
          const int32_t dx = x * tileWidth, dy = y * tileHeight;
          const int32_t sx = dx % q.width, sy = dy % q.height;
          if (colourMap.GetPixel(x, y) == c) {
            terrainBitmap.BlitTiled(q, sx, sy, tileWidth, tileHeight, dx, dy);
            continue;
          }
          int32_t mask = 0;
          if (x > 0 && colourMap.GetPixel(x - 1, y) == c) mask |= 1;
          if (y > 0 && colourMap.GetPixel(x, y - 1) == c) mask |= 2;
          if (x < mapWidth - 1 && colourMap.GetPixel(x + 1, y) == c) mask |= 4;
          if (y < mapHeight - 1 && colourMap.GetPixel(x, y + 1) == c) mask |= 8;
          if (mask == 0) {
            if (x > 0 && y > 0 && colourMap.GetPixel(x - 1, y - 1) == c) mask |= 1;
            if (x < mapWidth - 1 && y > 0 && colourMap.GetPixel(x + 1, y - 1) == c) mask |= 2;
            if (x < mapWidth - 1 && y < mapHeight - 1 && colourMap.GetPixel(x + 1, y + 1) == c) mask |= 4;
            if (x > 0 && y < mapHeight - 1 && colourMap.GetPixel(x - 1, y + 1) == c) mask |= 8;
            if (mask != 0) mask += 16;
          }
          if (mask == 0) continue;
          // A mask that did not load, or that is not a tile large, blends nothing.
          const Bitmap* blend = mask < blendMasksTerrain.Count() ? blendMasksTerrain[mask] : nullptr;
          if (!blend || blend->width != tileWidth || blend->height != tileHeight) continue;
          // The mask is bent by a noise field of the whole picture, so the layer's edge wanders in and out of the
          // tile instead of tracing its square.
          const Bitmap* bent = blend;
          if (edgeMaskScratch.pixels) {
            for (int32_t py = 0; py < tileHeight; ++py) {
              SmoothNoiseRow broad(dy + py, 3 * tileWidth / 2, edgeSeed);
              SmoothNoiseRow fine(dy + py, tileWidth / 3 + 1, edgeSeed + 1);
              for (int32_t px = 0; px < tileWidth; ++px) {
                const int32_t wx = dx + px;
                const float noise = 0.65f * broad.At(wx) + 0.35f * fine.At(wx);
                const int32_t step = std::clamp(static_cast<int32_t>(noise * kEdgeBends), 0, kEdgeBends - 1);
                const uint32_t covered = bends.value[step][(blend->pixels[py * tileWidth + px] >> 8) & 0xFF];
                edgeMaskScratch.pixels[py * tileWidth + px] = covered * 0x010101u;
              }
            }
            bent = &edgeMaskScratch;
          }
          scratch->BlitTiled(q, sx, sy, tileWidth, tileHeight, 0, 0);
          terrainBitmap.BlitMasked(*scratch, *bent, 0, 0, tileWidth, tileHeight, dx, dy);
        }
      tileBlendSeconds += float(passClock.Elapsed());

      passClock.Restart();
      const bool scattered = ScatterTexturePatches(q, &colourMap, c, [&](int32_t y) {
        if (progress)
          progress->UpdateLoadingBar(4, 0.1f + 0.9f * (float(k) + float(y) / float(mapHeight)) / float(layers));
      });
      if (!scattered) {
        pictures->ReleaseBitmapObject(picture);
        return E_OUTOFMEMORY;
      }
      splotchSeconds += float(passClock.Elapsed());
    }
    pictures->ReleaseBitmapObject(picture);
    for (int32_t y = 0; y < mapHeight; ++y)
      for (int32_t x = 0; x < mapWidth; ++x)
        if (colourMap.GetPixel(x, y) == c) tileLayers[y * mapWidth + x] = uint8_t(k);
  }

  BuildSplotchMap(colourMap);
  BuildWaterMask();
  if (!textureMap.Copy(colourMap)) return E_OUTOFMEMORY;
  EngineLog("RenderTerrain %.1f/%.1f rendered in %.1f\n", static_cast<double>(tileBlendSeconds),
            static_cast<double>(splotchSeconds), static_cast<double>(total.Elapsed()));
  EngineLog("RenderTerrain unloading %.1f\n", static_cast<double>(total.Elapsed()));
  return S_OK;
}
