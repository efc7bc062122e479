// Every landscape of data/terrain.xml gives what its name says, on every map size and in every climate: its share
// of water, its separate land bodies, where the players stand, its lakes or its sea, and no specks.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/game/terrain/TerrainTestSupport.h"

namespace terraintest {
namespace {

// Where the players stand: all on one body of land, each on a body of its own, or either.
enum class Players { Together, Apart };
// Where the water may lie: only inland (lakes ringed by land), or with a sea that reaches the map's edge.
enum class Shore { Inland, Sea, Either };

// What a landscape's name promises, in shares of the map (percent) and counts of bodies.
struct Promise {
  const char* name;
  float minWater;
  float maxWater;
  int32_t minLandBodies;  // bodies of land of at least kBodyTiles
  Players players;
  Shore shore;
  float maxLake;           // the largest body of water, at most (percent)
  float secondLake;        // the second largest body of water, at least (percent)
  int32_t minWaterBodies;  // bodies of water of at least kBodyTiles
  float minMarsh;
  float maxDeep;
  float minRock;  // of the layout's Rock channel
};

constexpr int32_t kBodyTiles = 16;

const Promise kPromises[] = {
    // name            water       land  players            shore         lake  2nd  lakes marsh deep  rock
    {"Coastline", 18, 40, 1, Players::Together, Shore::Sea, 100, 0, 1, 0, 100, 0},
    {"Islands", 50, 85, 3, Players::Apart, Shore::Sea, 100, 0, 1, 0, 100, 0},
    {"Highlands", 0.5f, 6, 1, Players::Together, Shore::Inland, 2.5f, 0, 1, 0, 100, 2},
    {"Continents", 25, 55, 2, Players::Apart, Shore::Sea, 100, 0, 1, 0, 100, 0},
    {"Lakes", 4, 16, 1, Players::Together, Shore::Inland, 8, 0, 3, 0, 100, 0},
    {"Archipelago", 60, 85, 6, Players::Apart, Shore::Sea, 100, 0, 1, 0, 100, 0},
    {"Peninsula", 30, 55, 1, Players::Together, Shore::Sea, 100, 0, 1, 0, 100, 0},
    {"Twin Lakes", 12, 26, 1, Players::Together, Shore::Inland, 13, 6, 2, 0, 100, 0},
    {"Marshlands", 15, 35, 1, Players::Together, Shore::Sea, 100, 0, 1, 4, 0.5f, 0},
    {"Plateau", 0, 2, 1, Players::Together, Shore::Inland, 1, 0, 0, 0, 100, 1.5f},
    {"Straits", 8, 22, 2, Players::Apart, Shore::Either, 100, 0, 1, 0, 100, 0},
    {"Heartland", 0.3f, 6, 1, Players::Together, Shore::Inland, 2, 0, 1, 0, 100, 0},
};

// What one generated map measures.
struct Measure {
  float water = 0;  // Water and Deep
  float marsh = 0;
  float deep = 0;
  float rock = 0;
  std::vector<int32_t> landBodies;   // sizes, largest first
  std::vector<int32_t> waterBodies;  // sizes, largest first
  bool waterOnEdge = false;
  int32_t specks = 0;  // bodies of land or water under four tiles
  int32_t playersOffLand = 0;
  std::vector<int32_t> playerBody;  // the land body each player stands on
};

class LandscapesTest : public TerrainTest {
 protected:
  void SetUp() override {
    // The landscapes and the climates' objects, side by side in one "terrain" as the merged schema has them.
    TiXmlElement terrain("terrain");
    for (const char* file : {"terrain.xml", "terrainobjects.xml"}) {
      TiXmlDocument part;
      ASSERT_TRUE(part.LoadFile((std::string(TIDEFRONT_SOURCE_DIR) + "/data/" + file).c_str())) << file;
      for (const TiXmlElement* child = part.RootElement()->FirstChildElement(); child;
           child = child->NextSiblingElement())
        terrain.InsertEndChild(*child);
    }
    schema.InsertEndChild(terrain);
  }

  std::vector<std::string> Names(const char* element) {
    std::vector<std::string> names;
    for (const TiXmlElement* child = schema.RootElement()->FirstChildElement(element); child;
         child = child->NextSiblingElement(element))
      names.push_back(child->Attribute("Name"));
    return names;
  }

  Measure Generate(const std::string& layout, const std::string& climate, int32_t mapSize, int32_t players,
                   uint32_t seed) {
    world.DeletePlayers();
    map.channelNames.Clear();
    maker.placements.clear();
    const int32_t side = TerrainMap::MapSideForSize(mapSize);
    MakeMap(side, side, players, seed);
    EXPECT_EQ(map.GenerateTerrain(&schema, String(layout.c_str())), 0);
    EXPECT_EQ(map.PlaceTerrainObjects(&schema, String(climate.c_str()), String(layout.c_str())), 0);
    return MeasureMap();
  }

  Measure MeasureMap() {
    Measure measure;
    const int32_t width = map.mapWidth;
    const int32_t height = map.mapHeight;
    const int32_t count = width * height;
    std::vector<uint32_t> kinds(static_cast<size_t>(count));
    const uint32_t rock = map.ChannelColor(String("Rock"));
    int32_t water = 0, marsh = 0, deep = 0, rocks = 0;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t kind = map.TileKind(i % width, i / width);
      kinds[static_cast<size_t>(i)] = kind;
      water += kind == kWater || kind == kDeep;
      deep += kind == kDeep;
      marsh += kind == kMarsh;
      rocks += map.layoutBitmap.pixels[i] == rock;
    }
    const float share = 100.0f / static_cast<float>(count);
    measure.water = water * share;
    measure.deep = deep * share;
    measure.marsh = marsh * share;
    measure.rock = rocks * share;

    // 4-connected bodies of land (Land and Marsh) and of water (Water and Deep).
    const auto wet = [&](int32_t i) {
      return kinds[static_cast<size_t>(i)] == kWater || kinds[static_cast<size_t>(i)] == kDeep;
    };
    std::vector<int32_t> body(static_cast<size_t>(count), -1);
    std::vector<int32_t> sizes;
    std::vector<bool> bodyWet;
    for (int32_t start = 0; start < count; ++start) {
      if (body[static_cast<size_t>(start)] >= 0) continue;
      const int32_t label = static_cast<int32_t>(sizes.size());
      const bool isWet = wet(start);
      int32_t size = 0;
      std::vector<int32_t> stack{start};
      body[static_cast<size_t>(start)] = label;
      while (!stack.empty()) {
        const int32_t at = stack.back();
        stack.pop_back();
        ++size;
        const int32_t x = at % width, y = at / width;
        if (isWet && (x == 0 || y == 0 || x == width - 1 || y == height - 1)) measure.waterOnEdge = true;
        const int32_t next[4] = {x > 0 ? at - 1 : -1, x + 1 < width ? at + 1 : -1, y > 0 ? at - width : -1,
                                 y + 1 < height ? at + width : -1};
        for (const int32_t n : next) {
          if (n < 0 || body[static_cast<size_t>(n)] >= 0 || wet(n) != isWet) continue;
          body[static_cast<size_t>(n)] = label;
          stack.push_back(n);
        }
      }
      sizes.push_back(size);
      bodyWet.push_back(isWet);
      if (size < 4) ++measure.specks;
      if (size >= kBodyTiles) (isWet ? measure.waterBodies : measure.landBodies).push_back(size);
    }
    std::sort(measure.landBodies.rbegin(), measure.landBodies.rend());
    std::sort(measure.waterBodies.rbegin(), measure.waterBodies.rend());
    for (const StartSite& site : map.startSites) {
      const int32_t at = site.row * width + site.column;
      measure.playersOffLand += kinds[static_cast<size_t>(at)] != kLand;
      measure.playerBody.push_back(body[static_cast<size_t>(at)]);
    }
    return measure;
  }

  void Check(const Promise& promise, const Measure& m, int32_t players, int32_t tiles) {
    const float share = 100.0f / static_cast<float>(tiles);
    EXPECT_GE(m.water, promise.minWater);
    EXPECT_LE(m.water, promise.maxWater);
    EXPECT_GE(static_cast<int32_t>(m.landBodies.size()), promise.minLandBodies);
    EXPECT_EQ(m.playersOffLand, 0);
    const std::set<int32_t> bodies(m.playerBody.begin(), m.playerBody.end());
    if (promise.players == Players::Together) {
      EXPECT_EQ(bodies.size(), 1u) << "the players stand on separate land";
    } else {
      EXPECT_EQ(static_cast<int32_t>(bodies.size()), players) << "players share a body of land";
    }
    if (promise.shore == Shore::Inland) {
      EXPECT_FALSE(m.waterOnEdge) << "water reaches the map's edge";
    } else if (promise.shore == Shore::Sea) {
      EXPECT_TRUE(m.waterOnEdge) << "no sea reaches the map's edge";
    }
    const float lake = m.waterBodies.empty() ? 0.0f : m.waterBodies[0] * share;
    const float second = m.waterBodies.size() < 2 ? 0.0f : m.waterBodies[1] * share;
    EXPECT_LE(lake, promise.maxLake);
    EXPECT_GE(second, promise.secondLake);
    EXPECT_GE(static_cast<int32_t>(m.waterBodies.size()), promise.minWaterBodies);
    EXPECT_GE(m.marsh, promise.minMarsh);
    EXPECT_LE(m.deep, promise.maxDeep);
    EXPECT_GE(m.rock, promise.minRock);
    EXPECT_EQ(m.specks, 0) << "one-tile specks of land or water";
  }

  TiXmlDocument schema;
};

// The table over layouts x sizes x seeds x players; every climate takes its turn. The largest map is made once per
// layout.
TEST_F(LandscapesTest, EveryLandscapeGivesWhatItsNameSays) {
  const std::vector<std::string> layouts = Names("terrainlayout");
  const std::vector<std::string> climates = Names("terrainobjects");
  ASSERT_FALSE(climates.empty());
  // Every landscape of the data has its promise, and every promise its landscape.
  for (const std::string& layout : layouts) {
    const bool described =
        std::any_of(std::begin(kPromises), std::end(kPromises), [&](const Promise& p) { return layout == p.name; });
    EXPECT_TRUE(described) << "no promise for the landscape " << layout;
  }
  struct Run {
    int32_t mapSize;
    int32_t players;
    uint32_t seed;
  };
  const Run runs[] = {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {0, 2, 4}, {1, 3, 5}, {2, 2, 6}, {3, 4, 7}};
  size_t climate = 0;
  for (const Promise& promise : kPromises) {
    ASSERT_NE(std::find(layouts.begin(), layouts.end(), promise.name), layouts.end()) << promise.name;
    for (const Run& run : runs) {
      const std::string& climateName = climates[climate++ % climates.size()];
      SCOPED_TRACE(std::string(promise.name) + " in " + climateName + ", size " + std::to_string(run.mapSize) + ", " +
                   std::to_string(run.players) + " players, seed " + std::to_string(run.seed));
      const Measure measure = Generate(promise.name, climateName, run.mapSize, run.players, run.seed * 7919u);
      Check(promise, measure, run.players, map.mapWidth * map.mapHeight);
    }
  }
}

}  // namespace
}  // namespace terraintest
