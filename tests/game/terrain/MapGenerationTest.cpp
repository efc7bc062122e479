// Every default layout in every climate generated inside the real Game on the built data: each succeeds, the kinds
// follow the layout, the seas are big enough, one seed repeats, and each small map is drawn to the test output.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/PictureFiles.h"
#include "game/terrain/TerrainMap.h"
#include "tests/game/shell/GameTestSupport.h"
#include "tests/game/terrain/TerrainTestSupport.h"

namespace gametest {
namespace {

using terraintest::kDeep;
using terraintest::kLand;
using terraintest::kMarsh;
using terraintest::kWater;
using terraintest::Placement;
using terraintest::RecordingMaker;

// What one generation left: the layout, the tile flags, the sites, the objects and the stream.
struct MapResult {
  // One colour per tile in row order, the same order as the flags, so one index serves both lists.
  std::vector<uint32_t> layout;
  std::vector<uint32_t> flags;
  std::vector<std::pair<int32_t, int32_t>> sites;
  // Each entry reads "name@x,y" in order of placement, so two runs that place the same objects in
  // another order compare unequal.
  std::vector<std::string> objects;
  // The stream's state after generation catches a run that drew more or fewer numbers yet ended
  // with the same map.
  uint32_t randomState = 0;
  // Being defaulted, the comparison takes in each field, and a field added here joins the repeat
  // check by itself.
  bool operator==(const MapResult&) const = default;
};

// The names of the schema's elements of a kind under an element, in document order.
std::vector<std::string> Names(const TiXmlElement* parent, const char* element) {
  std::vector<std::string> names;
  // A null parent gives an empty list, so callers can pass the result of a failed
  // FirstChildElement straight in.
  for (const TiXmlElement* child = parent ? parent->FirstChildElement(element) : nullptr; child;
       child = child->NextSiblingElement(element)) {
    const char* name = child->Attribute("Name");
    // An element without a name still adds an empty string, which keeps the size of the list equal
    // to the number of elements.
    names.push_back(name ? name : "");
  }
  return names;
}

// The fixture holds the picture folder and Generate, which makes one map on the running game,
// checks it and returns a copy of what can be compared.
class MapGenerationTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    UseBuiltData();
    outputFolder = std::filesystem::path(TIDEFRONT_BINARY_DIR) / "test-output" / "mapgen";
    std::filesystem::create_directories(outputFolder);
  }

  // One map: players made for the sites, the layout, the objects and the bodies, then the players go again.
  MapResult Generate(Game& game, const TiXmlNode* root, const std::string& layout, const std::string& climate,
                     int32_t players, int32_t mapSize, uint32_t seed) {
    MapResult result;
    TerrainMap& map = game.terrainMap;
    RecordingMaker maker;
    // The maker is a local, so the map must let go of it before Generate returns; until then
    // placed objects are recorded in it.
    map.SetObjectMaker(&maker);
    // The checks here are EXPECT and not ASSERT because a fatal assertion returns without a value,
    // which a function returning MapResult can't do.
    EXPECT_TRUE(map.CreateMaps(mapSize));
    // The generator chooses one start site per player, so the players must be in the world before
    // GenerateTerrain runs.
    for (int32_t i = 0; i < players; ++i) game.world.players.Add(new Player());
    // Seeding comes last before generation, so that nothing in the preparation can shift the
    // numbers the generator draws.
    game.world.random.Seed(seed);
    const std::string what = layout + " in " + climate + ", " + std::to_string(players) + " players, size " +
                             std::to_string(mapSize) + ", seed " + std::to_string(seed);
    EXPECT_EQ(map.GenerateTerrain(root, String(layout.c_str())), 0) << what;
    EXPECT_EQ(map.PlaceTerrainObjects(root, String(climate.c_str()), String(layout.c_str())), 0) << what;
    map.ComputeMapBodies();
    // Without this the players would pile up from call to call: a map for two followed by one for
    // three would get five sites. The sites themselves stay in the map and are read below.
    game.world.DeletePlayers();
    map.SetObjectMaker(nullptr);

    // Size 0 gives 80 by 80, so 6400 tiles, and size 3 gives 200 by 200, so 40000.
    const int32_t count = map.mapWidth * map.mapHeight;
    result.layout.assign(map.layoutBitmap.pixels, map.layoutBitmap.pixels + count);
    for (int32_t y = 0; y < map.mapHeight; ++y)
      for (int32_t x = 0; x < map.mapWidth; ++x) result.flags.push_back(map.TileFlags(x, y));
    for (const StartSite& site : map.startSites) result.sites.emplace_back(site.column, site.row);
    for (const Placement& placed : maker.placements)
      result.objects.push_back(placed.name + "@" + std::to_string(placed.x) + "," + std::to_string(placed.y));
    result.randomState = game.world.random.State();

    // The kinds follow the layout's colours.
    const uint32_t water = map.ChannelColor(String("Water"));
    const uint32_t deep = map.ChannelColor(String("Deep"));
    const uint32_t marsh = map.ChannelColor(String("Marsh"));
    int32_t wrongKinds = 0;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t pixel = result.layout[static_cast<size_t>(i)];
      const uint32_t kind = (result.flags[static_cast<size_t>(i)] & TileFlag::TerrainMask) >> TileFlag::TerrainShift;
      // Only three channels decide a kind. Every other colour, bases and unpainted tiles included,
      // must come out as land.
      const uint32_t expected = pixel == water ? kWater : pixel == deep ? kDeep : pixel == marsh ? kMarsh : kLand;
      // The comparison adds 0 or 1, so a bad map gives one failure with a total instead of
      // thousands of messages.
      wrongKinds += kind != expected;
    }
    EXPECT_EQ(wrongKinds, 0) << what;
    // Bases are painted where the players start, and nothing later takes them.
    const uint32_t base = map.ChannelColor(String("Base"));
    for (const StartSite& site : map.startSites)
      EXPECT_EQ(map.layoutBitmap.GetPixel(site.column, site.row), base) << what;
    // The list holds "0" and 17 coloured names. A name past that gets colour 0, which is also what
    // an unpainted tile holds, so the two could no longer be told apart.
    EXPECT_LE(map.channelNames.Count(), kChannelColorCount) << what;
    // Only these two layouts are required to have a big body of water; for the others the test
    // asks nothing.
    if (layout == "Coastline" || layout == "Islands") {
      EXPECT_GE(map.bigWaterBodyCount, 1) << what << ", " << map.waterTiles << " water tiles";
    }
    // The file name leaves out the seed, so the repeat run of a map writes over the picture of the
    // first.
    if (mapSize == 0)
      Draw(map, maker, outputFolder / (layout + "-" + climate + "-" + std::to_string(players) + ".jpg"));
    return result;
  }

  // The map four times enlarged: kinds coloured, bases tan, objects as dark dots, start sites as red squares.
  static void Draw(TerrainMap& map, const RecordingMaker& maker, const std::filesystem::path& file) {
    const int32_t scale = 4;
    Bitmap picture;
    // A failure here leaves only Draw; Generate goes on and still returns its result.
    ASSERT_TRUE(picture.Create(map.mapWidth * scale, map.mapHeight * scale));
    const uint32_t base = map.ChannelColor(String("Base"));
    const uint32_t sand = map.ChannelColor(String("Sand"));
    const uint32_t kindColours[4] = {0x5A9A3C, 0x6B7A3A, 0x3A78C8, 0x1E3C8C};
    for (int32_t y = 0; y < map.mapHeight; ++y) {
      for (int32_t x = 0; x < map.mapWidth; ++x) {
        const uint32_t pixel = map.layoutBitmap.GetPixel(x, y);
        // The mask keeps the index within the four colours whatever TileKind returns.
        uint32_t colour = kindColours[map.TileKind(x, y) & 3];
        if (pixel == base) colour = 0xC8AA78;
        if (pixel == sand) colour = 0xE0D090;
        picture.FillRect(x * scale, y * scale, x * scale + scale, y * scale + scale, colour, 255);
      }
    }
    for (const Placement& placed : maker.placements) {
      // A name that isn't listed falls through to dark green, so a new kind of object shows up
      // without a change here.
      const uint32_t dot = placed.name == "Ore Field" || placed.name == "Rich Ore" ? 0xFFD000
                           : placed.name == "Rock"                                 ? 0x505050
                           : placed.name == "Scrap Heap"                           ? 0xA040A0
                                                                                   : 0x0F4A14;
      // The dot fills the middle of the tile's 4 by 4 square, from 1 to 3 on each axis, and leaves
      // the ground visible round it.
      picture.FillRect(placed.x * scale + 1, placed.y * scale + 1, placed.x * scale + 3, placed.y * scale + 3, dot,
                       255);
    }
    // Sites are drawn last so that no object hides them. Column 10 spans 36 to 48, the site's own
    // tile and one on each side.
    for (const StartSite& site : map.startSites)
      picture.FillRect(site.column * scale - 4, site.row * scale - 4, site.column * scale + 8, site.row * scale + 8,
                       0xE02020, 255);
    EXPECT_EQ(SaveJpeg(file.c_str(), picture.pixels, picture.width, picture.height, 90), 0) << file;
  }

  std::filesystem::path outputFolder;
};

TEST_F(MapGenerationTest, EveryLayoutInEveryClimateGeneratesAndOneSeedRepeats) {
  TestGame game;
  bool ran = false;
  game.afterFrame = [&](TestGame& running) {
    // The merged schema's files sit side by side at the document's top level.
    const TiXmlNode* root = &running.schema.Document();
    const TiXmlElement* terrain = root->FirstChildElement("terrain");
    if (ran || !terrain) return;
    // Set before the assertions, since a failed one returns from the callback and the whole run
    // would otherwise start again on the next frame.
    ran = true;
    const std::vector<std::string> layouts = Names(terrain, "terrainlayout");
    const std::vector<std::string> climates = Names(terrain, "terrainobjects");
    // The counts are pinned: 12 layouts, 4 climates and 3 player counts make 144 small maps, with
    // 12 repeats and 12 large ones besides. A layout added to the data needs a change here.
    ASSERT_EQ(layouts.size(), 12u);
    ASSERT_EQ(climates.size(), 4u);
    const std::vector<std::string> units = Names(root->FirstChildElement("schema"), "unit");
    const std::set<std::string> types(units.begin(), units.end());
    uint32_t seed = 1;
    for (const std::string& layout : layouts) {
      for (const std::string& climate : climates) {
        for (int32_t players = 2; players <= 4; ++players) {
          // The seed rises before use, so the first map is made from 2 * 7919 = 15838 and no two
          // combinations share one.
          ++seed;
          const MapResult first = Generate(running, root, layout, climate, players, 0, seed * 7919u);
          // The part before the "@" must be a unit type of the schema, otherwise the climate names
          // an object the game doesn't define.
          for (const std::string& object : first.objects)
            ASSERT_TRUE(types.count(object.substr(0, object.find('@')))) << object << " in " << layout;
          if (players == 4 && climate == climates[0]) {
            const MapResult again = Generate(running, root, layout, climate, players, 0, seed * 7919u);
            EXPECT_TRUE(first == again) << layout;
          }
        }
      }
      // One map of the largest size per layout, 200 tiles a side with four players, goes through
      // the same checks but isn't drawn.
      Generate(running, root, layout, climates[1], 4, 3, seed);
    }
  };
  EXPECT_EQ(RunFrames(game, 12), 0);
  // The callback does nothing until the schema has its terrain element, so without this check a
  // game that never loaded it would pass.
  EXPECT_TRUE(ran);
  EXPECT_TRUE(std::filesystem::exists(outputFolder / "Coastline-Grassland-2.jpg"));
}

TEST_F(MapGenerationTest, WithoutARecorderTheWorldMakesThePlacedObjectsAndOneSeedGivesOneWorld) {
  TestGame game;
  std::vector<uint64_t> digests;
  int32_t objects = 0;
  game.afterFrame = [&](TestGame& running) {
    const TiXmlNode* root = &running.schema.Document();
    // The list of digests also marks the work as done: once it has an entry, later frames return
    // here.
    if (!digests.empty() || !root->FirstChildElement("terrain")) return;
    World& world = running.world;
    // The first run loads the map objects' types; the next two start from one id and must match.
    const uint32_t firstId = world.ids.nextUnitId + 100000;
    for (int run = 0; run < 3; ++run) {
      world.ResetWorld();
      // Set after the reset, so that the reset can't undo it. Both compared runs then number their
      // objects alike, well above the ids used in the first run.
      if (run > 0) world.ids.nextUnitId = firstId;
      TerrainMap& map = running.terrainMap;
      ASSERT_TRUE(map.CreateMaps(0));
      ASSERT_TRUE(world.SetMapSize(map.mapWidth, map.mapHeight, 48, 48));
      for (int32_t i = 0; i < 2; ++i) world.players.Add(new Player());
      world.random.Seed(4242);
      ASSERT_EQ(map.GenerateTerrain(root, String("Coastline")), 0);
      ASSERT_EQ(map.PlaceTerrainObjects(root, String("Grassland"), String("Coastline")), 0);
      map.ComputeMapBodies();
      objects = world.objects.Count();
      // Taken while the players and objects still exist; after the two calls that clear them there
      // would be little left to compare.
      if (run > 0) digests.push_back(world.Digest());
      world.DeletePlayers();
    }
    // The remaining frames then run without the generated objects.
    world.ResetWorld();
  };
  EXPECT_EQ(RunFrames(game, 12), 0);
  ASSERT_EQ(digests.size(), 2u);
  EXPECT_GT(objects, 100);
  EXPECT_EQ(digests[0], digests[1]);
}

}  // namespace
}  // namespace gametest
