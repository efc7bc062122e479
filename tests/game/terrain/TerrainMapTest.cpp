// The map generator's entry: start sites, channel colours, the maps of a size and the layout look-up.
#include <cmath>

#include "engine/core/Result.h"
#include "tests/game/terrain/TerrainTestSupport.h"

namespace terraintest {
namespace {

class TerrainMapTest : public TerrainTest {};

TEST_F(TerrainMapTest, StartSitesLieEvenlyOnACircleAtSeventyToEightyPercentOfTheHalfWidth) {
  struct Case {
    int32_t players;
    int32_t width;
  };
  const Case cases[] = {{2, 80}, {3, 80}, {4, 80}, {2, 200}, {3, 200}, {4, 200}};
  // The layout has no children and paints nothing, so only the choice of sites is at work.
  Xml schema("<schema><terrain><terrainlayout Name='Empty'/></terrain></schema>");
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed < 40; seed += 7) {
      // A fresh world and map for each seed keep players and sites of the case before out of the
      // count.
      World localWorld;
      GameSettings localSettings;
      FrameContext context;
      TerrainMap local(localWorld, localSettings, context);
      ASSERT_TRUE(local.CreateMapsOfSide(c.width, c.width));
      localWorld.random.Seed(seed);
      for (int32_t i = 0; i < c.players; ++i) localWorld.players.Add(new Player());
      ASSERT_EQ(local.GenerateTerrain(schema.Root(), String("Empty")), S_OK);
      ASSERT_EQ(local.startSites.Count(), c.players);
      // For a width of 80 the half is 40, so the sites belong between 28 and 32 tiles from the
      // centre. With the tolerances below, 26.5 to 32.01 passes.
      const float half = static_cast<float>(c.width / 2);
      std::vector<float> angles;
      for (const StartSite& site : local.startSites) {
        const float dx = static_cast<float>(site.column) - half;
        const float dy = static_cast<float>(site.row) - half;
        const float distance = std::sqrt(dx * dx + dy * dy);
        // Truncation may bring a site up to one tile nearer on each axis.
        EXPECT_GE(distance, 0.7f * half - 1.5f) << c.players << " players, width " << c.width;
        EXPECT_LE(distance, 0.8f * half + 0.01f) << c.players << " players, width " << c.width;
        angles.push_back(std::atan2(dy, dx) * 180.0f / 3.14159265f);
      }
      for (int32_t i = 1; i < c.players; ++i) {
        // Angles from atan2 jump from 180 to -180, so a step may come out negative: 170 to -70 is
        // -240, and one turn added gives the true 120.
        float gap = angles[static_cast<size_t>(i)] - angles[static_cast<size_t>(i - 1)];
        while (gap < 0) gap += 360.0f;
        // The sites follow each other round the circle in list order, 180, 120 or 90 degrees
        // apart. The 5 degrees allow for sites being whole tiles.
        EXPECT_NEAR(gap, 360.0f / static_cast<float>(c.players), 5.0f) << c.players << " players, seed " << seed;
      }
    }
  }
}

TEST_F(TerrainMapTest, ChannelColoursFollowTheOrderOfFirstLookUpAndTheEighteenthNameGetsNone) {
  MakeMap(8, 8);
  EXPECT_EQ(map.ChannelColor(String("Water")), 0xFF0000u);
  // The name "0" holds the first place from the start, so the first real name becomes number 1.
  ASSERT_EQ(map.channelNames.Count(), 2);
  EXPECT_EQ(map.channelNames[0], "0");
  EXPECT_EQ(map.ChannelColor(String("Water")), 0xFF0000u);
  EXPECT_EQ(map.channelNames.Count(), 2);
  // Names are case-sensitive, and the empty name is a channel of its own.
  EXPECT_EQ(map.ChannelColor(String("water")), 0x00FF00u);
  EXPECT_EQ(map.ChannelColor(String()), 0x0000FFu);
  // This name is already in the list and takes no new place. Four names are known at this point,
  // which is why the loop below starts at 4.
  EXPECT_EQ(map.ChannelColor(String("0")), 0u);
  for (int32_t k = 4; k < kChannelColorCount; ++k)
    EXPECT_EQ(map.ChannelColor(String(("Channel " + std::to_string(k)).c_str())), kChannelColorTable[k]);
  EXPECT_EQ(map.channelNames.Count(), 18);
  // An 18th name besides "0" finds no colour left: it paints nothing rather than another channel's colour.
  EXPECT_EQ(map.ChannelColor(String("One too many")), 0u);
  // The repeated look-up finds the name already listed, so the count grows by one and not by two.
  EXPECT_EQ(map.ChannelColor(String("One too many")), 0u);
  EXPECT_EQ(map.channelNames.Count(), 19);
}

TEST_F(TerrainMapTest, TheLayoutIsFoundByItsExactNameAndAnEmptyOneLeavesAnEmptyLandMap) {
  MakeMap(10, 10, 2);
  // The lower-case layout is a decoy that would paint a pixel, so a look-up that ignored case
  // would spoil the count of 100 empty tiles.
  Xml schema(
      "<schema><terrain><terrainlayout Name='water'><pixel Channel='Trees' Pos='0.5 0.5'/></terrainlayout>"
      "<terrainlayout Name='Water'/></terrain></schema>");
  // A colour left over from before shows whether generation really clears the picture.
  map.layoutBitmap.Fill(0x123456);
  EXPECT_EQ(map.GenerateTerrain(schema.Root(), String("WATER")), E_FAIL);
  // A failed look-up still leaves the map cleared and the sites chosen.
  EXPECT_EQ(CountColour(0), 100);
  EXPECT_EQ(map.startSites.Count(), 2);
  ASSERT_EQ(map.GenerateTerrain(schema.Root(), String("Water")), S_OK);
  EXPECT_EQ(CountColour(0), 100);
  map.SetTileKinds();
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(map.TileKind(x, y), TerrainLand);
  // A schema without a terrain element fails in the same way as an unknown name.
  Xml noTerrain("<schema/>");
  EXPECT_EQ(map.GenerateTerrain(noTerrain.Root(), String("Water")), E_FAIL);
}

TEST_F(TerrainMapTest, TheMapsOfEachSizeAreSquaresOfEightyToTwoHundredTiles) {
  const int32_t sides[] = {80, 120, 160, 200};
  for (int32_t size = 0; size < 4; ++size) {
    // One map object goes through all the sizes, so each call must replace the bitmaps of the size
    // before.
    ASSERT_TRUE(map.CreateMaps(size));
    EXPECT_EQ(map.mapWidth, sides[size]);
    EXPECT_EQ(map.layoutBitmap.width, sides[size]);
    EXPECT_EQ(map.workBitmap.height, sides[size]);
    EXPECT_EQ(map.waterMask.width, sides[size]);
  }
  // Sizes outside 0 to 3 are brought to the nearest end: 7 counts as 3 and -1 as 0.
  EXPECT_EQ(TerrainMap::MapSideForSize(7), 200);
  EXPECT_EQ(TerrainMap::MapSideForSize(-1), 80);
}

// The loading bar moves from stage 3 at 0 through one step per layout child.
class RecordingProgress : public LoadingProgress {
 public:
  // Stage and fraction are packed into one number, so stage 3 at one half is stored as 30.5.
  void UpdateLoadingBar(int32_t stage, float fraction) override { steps.push_back(stage * 10 + fraction); }
  std::vector<float> steps;
};

TEST_F(TerrainMapTest, TheLoadingBarAdvancesOncePerLayoutChild) {
  MakeMap(10, 10, 2);
  RecordingProgress progress;
  map.SetProgress(&progress);
  // The note between the two elements must not count as a child. With two children the steps are
  // 0, 1/2 and 1; three would give thirds.
  Xml schema(
      "<schema><terrain><terrainlayout Name='L'><createplayerseeds/><!-- note --><postgen/>"
      "</terrainlayout></terrain></schema>");
  ASSERT_EQ(map.GenerateTerrain(schema.Root(), String("L")), S_OK);
  EXPECT_EQ(progress.steps, (std::vector<float>{30.0f, 30.5f, 31.0f}));
}

}  // namespace
}  // namespace terraintest
