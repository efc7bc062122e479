// Populating the painted layout: the climate's terrain objects on their channels, "postgen", and the uniques.
#include <tinyxml.h>

#include <algorithm>

#include "engine/core/EngineLog.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Result.h"
#include "game/terrain/TerrainMap.h"
#include "game/terrain/TerrainXml.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"

namespace {

// Placements between its making and its end sort the world's object list once, at the end.
class PlacementBatch {
 public:
  explicit PlacementBatch(World& world) : world(world) { world.placement.BeginPlacementBatch(); }
  // Runs on every way out of the scope, so a return on a failed placement still ends the batch.
  ~PlacementBatch() { world.placement.EndPlacementBatch(); }
  // A copy would end the same batch a second time.
  PlacementBatch(const PlacementBatch&) = delete;
  PlacementBatch& operator=(const PlacementBatch&) = delete;

 private:
  World& world;
};

// The schema definition of the type name: the child of "schema" whose "Name" it is; null when there is none.
const TiXmlElement* FindDefinition(const TiXmlNode* schemaRoot, const String& name) {
  const TiXmlElement* schema = schemaRoot ? schemaRoot->FirstChildElement("schema") : nullptr;
  for (const TiXmlElement* element = schema ? schema->FirstChildElement() : nullptr; element;
       element = element->NextSiblingElement()) {
    // The first definition of a name wins; a later duplicate is never reached.
    if (terrainxml::Name(element, "Name") == name) return element;
  }
  return nullptr;
}

// Each pool's count, the larger of the two.
void TakeLarger(ObjectPoolSizes& into, const ObjectPoolSizes& other) {
  // Each count is compared by itself, so the result may mix two definitions: 3 objects with 1 unit
  // against 1 object with 4 units gives 3 and 4, enough for either.
  into.objSlots = std::max(into.objSlots, other.objSlots);
  into.unitSlots = std::max(into.unitSlots, other.unitSlots);
  into.aniSlots = std::max(into.aniSlots, other.aniSlots);
  into.aniInstSlots = std::max(into.aniInstSlots, other.aniInstSlots);
  into.partSlots = std::max(into.partSlots, other.partSlots);
  into.emitterSlots = std::max(into.emitterSlots, other.emitterSlots);
}

// A count held within what a pool can have.
uint32_t Held(int64_t slots) { return static_cast<uint32_t>(std::min<int64_t>(slots, ObjectPool::MaxCapacity)); }

// What a rule's objects take on one tile, added to a channel's.
void AddRule(ObjectPoolSizes& onTile, const ObjectPoolSizes& object, int64_t count) {
  // Only objects, units and animation instances grow with the count; the other three counts of
  // onTile stay as they were.
  onTile.objSlots = Held(onTile.objSlots + object.objSlots * count);
  onTile.unitSlots = Held(onTile.unitSlots + object.unitSlots * count);
  onTile.aniInstSlots = Held(onTile.aniInstSlots + object.aniInstSlots * count);
}

}  // namespace

// Builds an upper bound: the largest candidate of a rule, summed over the rules of a channel, then
// the largest channel of any climate, times the tiles. Rules needing 2 and 3 object slots on one
// channel make 5 a tile, so 32000 on the 80 x 80 map before the cap.
ObjectPoolSizes TerrainMap::MapObjectSlots(int32_t mapSize) const {
  const TiXmlElement* terrain = schemaRoot ? schemaRoot->FirstChildElement("terrain") : nullptr;
  ObjectPoolSizes perTile;
  for (const TiXmlElement* climate = terrain ? terrain->FirstChildElement("terrainobjects") : nullptr; climate;
       climate = climate->NextSiblingElement("terrainobjects")) {
    // A tile holds one channel, and gets the objects of every rule of that channel.
    Array<String> channels;
    Array<ObjectPoolSizes> onTile;
    for (const TiXmlElement* rule = climate->FirstChildElement("object"); rule;
         rule = rule->NextSiblingElement("object")) {
      const String channel = terrainxml::Name(rule, "Channel");
      int32_t index = channels.Find(channel);
      if (index < 0) {
        index = channels.Count();
        // Both arrays share one index, so a failed Add must leave the loop before onTile is read
        // at a place it does not have.
        if (!channels.Add(channel) || !onTile.Add(ObjectPoolSizes{})) break;
      }
      ObjectPoolSizes largest;
      // Placement picks a candidate at random for each object, so the bound assumes the costliest
      // one every time.
      for (const TiXmlElement* candidate = rule->FirstChildElement(); candidate;
           candidate = candidate->NextSiblingElement())
        TakeLarger(largest, DefinitionSlots(FindDefinition(schemaRoot, terrainxml::Name(candidate, "Name"))));
      // A rule without NumPerTile counts once, and a negative number counts as 0, as
      // PlaceTerrainObjects skips such a rule.
      AddRule(onTile[index], largest, std::max(terrainxml::Whole(rule, "NumPerTile", 1), 0));
    }
    // Channels exclude each other on a tile, so their needs are compared here, not added.
    for (const ObjectPoolSizes& channel : onTile) TakeLarger(perTile, channel);
  }
  const int32_t side = MapSideForSize(mapSize);
  ObjectPoolSizes slots;
  AddRule(slots, perTile, int64_t{side} * side);
  return slots;
}

// Stops at the first unknown name, even in a rule whose NumPerTile is 0. A rule with no candidates
// passes, since placement only logs and skips it.
int32_t TerrainMap::CheckTerrainObjects(const String& climateName) {
  const TiXmlElement* terrain = schemaRoot ? schemaRoot->FirstChildElement("terrain") : nullptr;
  const TiXmlElement* objects = terrainxml::FindNamed(terrain, "terrainobjects", climateName);
  if (!objects) {
    failure = String("terrainobjects.xml has no objects for the climate \"") + climateName + String("\"");
    EngineLog("FAILED to start a game: %s\n", failure.Text());
    return E_FAIL;
  }
  for (const TiXmlElement* rule = objects->FirstChildElement("object"); rule;
       rule = rule->NextSiblingElement("object")) {
    for (const TiXmlElement* candidate = rule->FirstChildElement(); candidate;
         candidate = candidate->NextSiblingElement()) {
      const String name = terrainxml::Name(candidate, "Name");
      if (world.definitions.FindUnitDef(name.Text())) continue;
      failure = String("terrainobjects.xml: the climate \"") + climateName + String("\" places \"") + name +
                String("\" on the channel \"") + terrainxml::Name(rule, "Channel") +
                String("\", and schema.xml has no unit of that name");
      EngineLog("FAILED to start a game: %s\n", failure.Text());
      return E_FAIL;
    }
  }
  return S_OK;
}

int32_t TerrainMap::MakeMapObject(const String& typeName, int32_t tileX, int32_t tileY, int32_t nudge) {
  if (objectMaker) return objectMaker->CreateMapObject(typeName, tileX, tileY, nudge, 0);
  // A site the object cannot take (1) leaves the tile bare; only a failure ends the placing.
  return world.CreateMapObject(typeName.Text(), tileX, tileY, nudge, nullptr);
}

// Needs the layout and channel list that GenerateTerrain left. Rules run in file order and tiles
// row by row, each pick drawing from the world's stream, so reordering the loops changes the map a
// seed gives.
int32_t TerrainMap::PlaceTerrainObjects(const TiXmlNode* schemaRoot, const String& climateName,
                                        const String& landscapeName) {
  const TiXmlElement* terrain = schemaRoot ? schemaRoot->FirstChildElement("terrain") : nullptr;
  const TiXmlElement* objects = terrainxml::FindNamed(terrain, "terrainobjects", climateName);
  if (!objects) {
    failure = String("terrainobjects.xml has no objects for the climate \"") + climateName + String("\"");
    EngineLog("PlaceTerrainObjects: %s\n", failure.Text());
    return E_FAIL;
  }
  Array<String> candidates;
  const int32_t count = mapWidth * mapHeight;
  // Stays open through "postgen", so a "uniques" operation run there opens its own batch inside
  // this one.
  PlacementBatch batch(world);
  for (const TiXmlElement* rule = objects->FirstChildElement("object"); rule;
       rule = rule->NextSiblingElement("object")) {
    const String channel = terrainxml::Name(rule, "Channel");
    const int32_t nudgeSetting = terrainxml::Whole(rule, "Nudge", 0);
    const int32_t perTile = terrainxml::Whole(rule, "NumPerTile", 1);
    const uint32_t colour = ChannelColor(channel);
    // Nudge is written for full scale: 10 at a ScaleX of 0.5 becomes 5 pixels.
    const int32_t nudge = terrainxml::Truncate(static_cast<float>(nudgeSetting) * frameContext.ScaleX);
    terrainxml::Candidates(rule, candidates);
    // An empty list must leave here, because the pick below takes a remainder by its count.
    if (candidates.Count() == 0) {
      EngineLog("PlaceTerrainObjects: the object rule of \"%s\" names no objects and is skipped\n",
                channel.Text() ? channel.Text() : "");
      continue;
    }
    if (perTile <= 0) continue;
    for (int32_t index = 0; index < count; ++index) {
      if (layoutBitmap.pixels[index] != colour) continue;
      for (int32_t k = 0; k < perTile; ++k) {
        // Drawn for each object, not for each tile, so a tile with a NumPerTile of 3 may hold a
        // mixture.
        const String& name = candidates[world.random.Rand() % candidates.Count()];
        const int32_t result = MakeMapObject(name, index % mapWidth, index / mapWidth, nudge);
        // Objects placed so far remain, while "postgen" and the tile kinds are not reached.
        if (Failed(result)) return result;
      }
    }
  }
  const TiXmlElement* layout = terrainxml::FindNamed(terrain, "terrainlayout", landscapeName);
  if (!layout) {
    EngineLog("PlaceTerrainObjects: no terrainlayout \"%s\"\n", landscapeName.Text() ? landscapeName.Text() : "");
    return E_FAIL;
  }
  // Runs after the climate's objects, so what it paints cannot change which tiles received them.
  if (const TiXmlElement* postgen = layout->FirstChildElement("postgen")) {
    for (const TiXmlElement* child = postgen->FirstChildElement(); child; child = child->NextSiblingElement())
      ApplyLayoutOperation(child);
  }
  // Comes last so that the tile kinds take in what "postgen" painted.
  SetTileKinds();
  return S_OK;
}

// Takes only the number of start sites, not their positions: the angles are spread evenly from a
// random first one of their own.
int32_t TerrainMap::PlaceUniques(const TiXmlElement* element) {
  const float radiusMin = terrainxml::Number(element, "RadiusMin", 0.0f);
  const float radiusMax = terrainxml::Number(element, "RadiusMax", 100.0f);
  Array<String> candidates;
  terrainxml::Candidates(element, candidates);
  if (candidates.Count() == 0) {
    EngineLog("GenerateTerrain: uniques names no objects and is skipped\n");
    return S_OK;
  }
  const int32_t sites = startSites.Count();
  RandomStream& random = world.random;
  float angle = random.Fraction() * 360.0f;
  const float step = sites > 0 ? 360.0f / static_cast<float>(sites) : 0.0f;
  const float halfWidth = static_cast<float>(mapWidth / 2);
  // Asking for a colour appends a name not yet listed, so the order of these three look-ups can
  // decide the colours of channels named later.
  const uint32_t water = ChannelColor(String("Water"));
  const uint32_t deep = ChannelColor(String("Deep"));
  const uint32_t marsh = ChannelColor(String("Marsh"));
  // Whether the 3 x 3 block about (x, y) is all dry land, where an ore field can stand.
  const auto dryBlock = [&](int32_t x, int32_t y) {
    for (int32_t row = y - 1; row <= y + 1; ++row)
      for (int32_t column = x - 1; column <= x + 1; ++column) {
        const uint32_t pixel = layoutBitmap.pixels[static_cast<size_t>(row) * mapWidth + column];
        if (pixel == water || pixel == deep || pixel == marsh) return false;
      }
    return true;
  };
  for (int32_t i = 0; i < sites; ++i) {
    // The radii are percents of half the width: 40 and 60 with a fraction of 0.5 on a map 160 wide
    // give 50 * 80 * 0.01 = 40 tiles.
    const float radius = (radiusMin + random.Fraction() * (radiusMax - radiusMin)) * halfWidth * 0.01f;
    const int32_t degrees = terrainxml::Truncate(angle);
    angle += step;
    // Drawn before the size and dry-land tests, so a site that places nothing uses up the same
    // draws here as one that does.
    const String& name = candidates[random.Rand() % candidates.Count()];
    // The clamps below need a lower bound no higher than the upper one; a side of 5 just allows
    // it, with 2 to 2.
    if (mapWidth < 5 || mapHeight < 5) continue;
    // A site in the water moves along its ray, nearer first, to the first dry block; on a map with none it
    // places nothing rather than an ore field in the sea.
    int32_t x = 0;
    int32_t y = 0;
    bool found = false;
    // Tries inward before outward at each distance: a radius of 40 goes 40, 39, 41, 38, 42. Once
    // the shift exceeds the radius, the inward try passes the centre to the opposite side.
    for (int32_t shift = 0; shift <= mapWidth && !found; ++shift) {
      for (const int32_t sign : {-1, 1}) {
        if (shift == 0 && sign == 1) continue;
        const float along = radius + static_cast<float>(sign * shift);
        x = mapWidth / 2 + terrainxml::Truncate(CosDeg(degrees) * along);
        y = mapHeight / 2 + terrainxml::Truncate(SinDeg(degrees) * along);
        // Held two tiles in, so the 3 x 3 block below stays on the map.
        x = std::clamp(x, 2, mapWidth - 3);
        y = std::clamp(y, 2, mapHeight - 3);
        if (dryBlock(x, y)) {
          found = true;
          break;
        }
      }
    }
    if (!found) continue;
    {
      PlacementBatch batch(world);
      // The result is dropped, so an object that cannot be placed neither stops the remaining
      // sites nor keeps the ground below from being painted.
      MakeMapObject(name, x, y, 0);
    }
    if (x >= mapWidth || y >= mapHeight) continue;
    // Spreads the centre tile's channel over the whole block, so the object stands on one kind of
    // ground. The centre has passed the dry test, so this never paints water or marsh.
    const uint32_t colour = layoutBitmap.pixels[static_cast<size_t>(y) * mapWidth + x];
    for (int32_t row = y - 1; row <= y + 1; ++row) {
      for (int32_t column = x - 1; column <= x + 1; ++column) PaintIfInside(column, row, colour);
    }
  }
  return S_OK;
}
