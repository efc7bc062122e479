// The layout operations on small layouts drawn as text, and the counts of the random ones.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/SystemHelpers.h"
#include "tests/game/terrain/TerrainTestSupport.h"

namespace terraintest {
namespace {

class LayoutOperationsTest : public TerrainTest {};

// Operations that draw nothing at random: the layout before, the operation, the layout after.
TEST_F(LayoutOperationsTest, PlainOperationsRepaintAsDrawn) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    const char* operation;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"despeckle removes a one-pixel line",
       {"......", "TTTTTT", "......", "......"},
       "<despeckle Channel='Trees'/>",
       {"......", "......", "......", "......"}},
      {"despeckle keeps a 2 x 2 block",
       {"......", ".TT...", ".TT...", "......"},
       "<despeckle Channel='Trees'/>",
       {"......", ".TT...", ".TT...", "......"}},
      {"despeckle repaints in the last differing neighbour, kept from pixel to pixel",
       {"WWW...", "WTW...", "WWW...", "......"},
       "<despeckle Channel='Trees'/>",
       {"WWW...", "WWW...", "WWW...", "......"}},
      {"despeckle with Around takes pixels between two of it",
       {"......", ".WTW..", "..T...", "......"},
       "<despeckle Channel='Trees' Around='Water'/>",
       {"......", ".WWW..", "..T...", "......"}},
      {"despeckle with Around equal to Channel ends",
       {"......", "TTTTTT", "..T...", "......"},
       "<despeckle Channel='Trees' Around='Trees' Border='-1'/>",
       {"......", "TTTTTT", "..T...", "......"}},
      {"removesmallbodies repaints bodies below MinSize, 4-connected",
       {"WW....", "W....W", "...W.W", "..W..W"},
       "<removesmallbodies Replace='Water' With='Sand' MinSize='3'/>",
       {"WW....", "W....W", "...S.W", "..S..W"}},
      {"outline rings Around with With over Replace, diagonals too",
       {"......", "..W...", "......", "T....."},
       "<outline Around='Water' Replace='0' With='Sand'/>",
       {".SSS..", ".SWS..", ".SSS..", "T....."}},
      {"replace repaints one channel everywhere",
       {"W..W..", "......", "..TW..", "......"},
       "<replace Replace='Water' With='Deep'/>",
       {"D..D..", "......", "..TD..", "......"}},
      {"pixel paints the point of the fraction",
       {"......", "......", "......", "......"},
       "<pixel Channel='Rock' Pos='0.5 0.5'/>",
       {"......", "......", "...R..", "......"}},
      {"pixel off the map paints nothing",
       {"......", "......", "......", "......"},
       "<pixel Channel='Rock' Pos='1 0.5'/>",
       {"......", "......", "......", "......"}},
      {"line leaves its end point unpainted",
       {"......", "......", "......", "......"},
       "<line Channel='Water' Pos1='0 0.25' Pos2='0.5 0.25'/>",
       {"......", "WWW...", "......", "......"}},
      {"unknown names and postgen do nothing",
       {"W.....", "......", "......", "......"},
       "<postgen><replace Replace='Water' With='Deep'/></postgen>",
       {"W.....", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    map.channelNames.Clear();
    MakeMap(6, 4);
    UseLegend();
    Draw(c.before);
    EXPECT_EQ(Apply(c.operation), 0) << c.what;
    EXPECT_EQ(Picture(), c.after) << c.what;
  }
}

TEST_F(LayoutOperationsTest, RemoveSmallBodiesKeepsABodyOfExactlyMinSize) {
  for (const int32_t size : {199, 200}) {
    MakeMap(30, 30);
    UseLegend();
    for (int32_t i = 0; i < size; ++i) map.layoutBitmap.PutPixel(i % 30, i / 30, Colour('W'));
    Apply("<removesmallbodies Replace='Water' With='Marsh'/>");
    EXPECT_EQ(CountColour(Colour('W')), size == 200 ? 200 : 0) << size;
    EXPECT_EQ(CountColour(Colour('M')), size == 200 ? 0 : 199) << size;
  }
}

TEST_F(LayoutOperationsTest, LayerMakesItsCountedAttemptsScaledByTheSettings) {
  struct Case {
    const char* what;
    const char* operation;
    int32_t resources;
    float treeDensity;
    int32_t painted;  // channel pixels after the operation
  };
  const Case cases[] = {
      {"Density 10% on 80 x 80 makes 640 attempts", "<layer Channel='Rock' Seeds='1' Density='10%'/>", 1, 1.0f, 641},
      {"Resources setting 2 gives 130 of 100", "<layer Channel='Resources' Seeds='1' Density='100'/>", 2, 1.0f,
       1 + 130},
      {"Resources setting 0 gives 70 of 100", "<layer Channel='Resources' Seeds='1' Density='100'/>", 0, 1.0f, 1 + 70},
      {"TreeDensity 1.0 leaves Trees as written", "<layer Channel='Trees' Seeds='1' Density='100'/>", 1, 1.0f, 101},
      {"TreeDensity 0.5 halves Density, not Seeds", "<layer Channel='Trees' Seeds='1' Density='100'/>", 1, 0.5f, 51},
      {"no Around pixel grows nothing", "<layer Channel='Rock' Around='Water' Density='100'/>", 1, 1.0f, 0},
  };
  for (const Case& c : cases) {
    map.channelNames.Clear();
    MakeMap(80, 80, 0, 7);
    settings.Resources = c.resources;
    settings.TreeDensity = c.treeDensity;
    Apply(c.operation);
    const char* channel = std::string(c.operation).find("Resources") != std::string::npos ? "Resources"
                          : std::string(c.operation).find("Trees") != std::string::npos   ? "Trees"
                                                                                          : "Rock";
    // Hug 0 paints each counted attempt on a new pixel right at the region's edge.
    EXPECT_EQ(CountColour(map.ChannelColor(String(channel))), c.painted) << c.what;
  }
}

TEST_F(LayoutOperationsTest, LayerSeedsOnlyOverItsReplaceColourAndGivesUpAfterAThousandMisses) {
  MakeMap(80, 80, 0, 3);
  UseLegend();
  Apply("<layer Channel='Rock' Seeds='1%' Replace='Water'/>");
  EXPECT_EQ(CountColour(Colour('R')), 0);
  Apply("<layer Channel='Rock' Seeds='1%'/>");
  const int32_t seeded = CountColour(Colour('R'));
  EXPECT_LE(seeded, 64);
  EXPECT_GE(seeded, 55);  // a few seeds may fall on one pixel
}

TEST_F(LayoutOperationsTest, GrowGivesEachPlayerOrSeedOnePixelARound) {
  // Player regions: Density 100 for four players runs 25 rounds.
  MakeMap(60, 60, 4, 11);
  Xml schema(
      "<schema><terrain><terrainlayout Name='L'><createplayerseeds/><grow Density='100'/></terrainlayout>"
      "</terrain></schema>");
  ASSERT_EQ(map.GenerateTerrain(schema.Root(), String("L")), 0);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(CountColour(PlayerColor(i)), 26) << i;

  // Seeds 3, Density 10: 4 rounds (10 / 3 = 3.33).
  map.channelNames.Clear();
  MakeMap(60, 60, 0, 5);
  UseLegend();
  Apply("<grow Channel='Trees' Seeds='3' Density='10'/>");
  const int32_t trees = CountColour(Colour('T'));
  EXPECT_LE(trees, 15);
  EXPECT_GE(trees, 13);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(CountColour(SeedColor(i)), 0);
}

TEST_F(LayoutOperationsTest, GrowWithAChannelAndNoSeedsEndsAtOnceAndAFullMapEndsTheRounds) {
  MakeMap(20, 20, 0, 5);
  UseLegend();
  const int32_t names = map.channelNames.Count();
  const uint32_t state = world.random.State();
  Apply("<grow Channel='Trees' Density='50%'/>");
  EXPECT_EQ(CountColour(0), 400);
  EXPECT_EQ(world.random.State(), state);
  EXPECT_EQ(map.channelNames.Count(), names);
  // Seeds on a full map paint nothing after their own pixels; the huge Density ends with the first idle round.
  map.layoutBitmap.Fill(Colour('W'));
  Apply("<grow Channel='Trees' Seeds='2' Density='1e30'/>");
  EXPECT_GE(CountColour(Colour('T')), 1);
  EXPECT_LE(CountColour(Colour('T')), 2);
}

TEST_F(LayoutOperationsTest, GrowRespectsRadiusAndBorder) {
  MakeMap(30, 30, 0, 9);
  UseLegend();
  Draw({"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ".............................W"});
  Apply("<grow Channel='Trees' Seeds='4' Density='400' Radius='3' Border='5'/>");
  // A seed may fall anywhere; what it grows keeps out of the border band and away from the water.
  int32_t outOfPlace = 0;
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 30; ++x) {
      if (map.layoutBitmap.GetPixel(x, y) != Colour('T')) continue;
      const int32_t dx = x - 29;
      const int32_t dy = y - 15;
      if (dx * dx + dy * dy < 9 || x < 5 || y < 5 || x >= 25 || y >= 25) ++outOfPlace;
    }
  }
  EXPECT_LE(outOfPlace, 4);
  EXPECT_GT(CountColour(Colour('T')), 40);
}

// The grow frontier collected over each colour's box must give the same bitmaps and draws as the whole-map scan.
TEST_F(LayoutOperationsTest, TheBoundedFrontierMatchesTheWholeMapFrontier) {
  const char* layouts[] = {
      "<createplayerseeds/><grow Density='10%' Border='4'/><mergeplayercolors Channel='Base'/>",
      "<createplayerseeds/><grow Density='30%' Radius='2'/>",
      "<layer Channel='Water' Seeds='3'/><grow Channel='Trees' Seeds='1%' Density='20%' Radius='2' Border='1'/>",
      "<grow Channel='Rock' Seeds='5' Density='40%' Border='3'/><grow Channel='Rock' Seeds='2' Density='300'/>",
  };
  for (const char* operations : layouts) {
    for (const uint32_t seed : {1u, 42u, 977u}) {
      std::vector<uint32_t> results[2];
      uint32_t states[2] = {0, 0};
      for (int32_t bounded = 0; bounded < 2; ++bounded) {
        World localWorld;
        TerrainMap local(localWorld, settings, frameContext);
        ASSERT_TRUE(local.CreateMapsOfSide(50, 50));
        for (int32_t i = 0; i < 3; ++i) localWorld.players.Add(new Player());
        localWorld.random.Seed(seed);
        local.boundedFrontier = bounded != 0;
        Xml schema(std::string("<schema><terrain><terrainlayout Name='L'>") + operations +
                   "</terrainlayout></terrain></schema>");
        ASSERT_EQ(local.GenerateTerrain(schema.Root(), String("L")), 0);
        results[bounded].assign(local.layoutBitmap.pixels, local.layoutBitmap.pixels + 2500);
        states[bounded] = localWorld.random.State();
      }
      EXPECT_EQ(results[0], results[1]) << operations << " seed " << seed;
      EXPECT_EQ(states[0], states[1]) << operations << " seed " << seed;
    }
  }
}

TEST_F(LayoutOperationsTest, FrontierAndRadiusHelpersFollowTheirRules) {
  MakeMap(4, 3);
  UseLegend();
  Draw({"....", ".WW.", "...."});
  Array<Point> points;
  TerrainMap::CollectFrontier(map.layoutBitmap, Colour('W'), points);
  // Left, up, right, down of each Water pixel in row order; shared neighbours come twice.
  const int32_t expected[][2] = {{0, 1}, {1, 0}, {1, 2}, {2, 0}, {3, 1}, {2, 2}};
  ASSERT_EQ(points.Count(), 6);
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(points[i].x, expected[i][0]);
    EXPECT_EQ(points[i].y, expected[i][1]);
  }
  EXPECT_TRUE(TerrainMap::IsRadiusFree(map.layoutBitmap, 0, 0, Colour('W'), 3));
  EXPECT_FALSE(TerrainMap::IsRadiusFree(map.layoutBitmap, 0, 0, Colour('T'), 2));
  EXPECT_TRUE(TerrainMap::IsRadiusFree(map.layoutBitmap, 0, 0, Colour('T'), 1));
}

TEST_F(LayoutOperationsTest, UniquesSitOnTheirCircleHeldTwoTilesInWithABlockOfOneColour) {
  struct Case {
    const char* operation;
    int32_t width;
    float nearest;
    float farthest;
  };
  const Case cases[] = {
      {"<uniques RadiusMin='20' RadiusMax='40'><u Name='Rich Ore'/><u Name='Gem'/></uniques>", 120, 10.5f, 24.1f},
      {"<uniques RadiusMin='300' RadiusMax='300'><u Name='Rich Ore'/></uniques>", 40, 17.0f, 25.5f},
  };
  for (const Case& c : cases) {
    maker.placements.clear();
    map.channelNames.Clear();
    MakeMap(c.width, c.width, 0, 21);
    UseLegend();
    map.startSites.Clear();
    for (int32_t i = 0; i < 4; ++i) map.startSites.Add(StartSite());
    map.layoutBitmap.Fill(Colour('T'));
    for (int32_t x = 0; x < c.width; x += 2) map.layoutBitmap.DrawLine(x, 0, x, c.width, Colour('W'));
    Apply(c.operation);
    ASSERT_EQ(maker.placements.size(), 4u) << c.operation;
    const float centre = static_cast<float>(c.width / 2);
    for (const Placement& placed : maker.placements) {
      EXPECT_TRUE(placed.name == "Rich Ore" || placed.name == "Gem");
      EXPECT_GE(placed.x, 2);
      EXPECT_LE(placed.x, c.width - 3);
      EXPECT_GE(placed.y, 2);
      EXPECT_LE(placed.y, c.width - 3);
      const float distance = std::hypot(static_cast<float>(placed.x) - centre, static_cast<float>(placed.y) - centre);
      EXPECT_GE(distance, c.nearest) << c.operation;
      EXPECT_LE(distance, c.farthest) << c.operation;
      const uint32_t colour = map.layoutBitmap.GetPixel(placed.x, placed.y);
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) EXPECT_EQ(map.layoutBitmap.GetPixel(placed.x + dx, placed.y + dy), colour);
    }
  }
  // Without candidates the rule is skipped and draws nothing.
  maker.placements.clear();
  const uint32_t state = world.random.State();
  Apply("<uniques RadiusMin='20'/>");
  EXPECT_TRUE(maker.placements.empty());
  EXPECT_EQ(world.random.State(), state);
}

TEST_F(LayoutOperationsTest, SaveWritesOnlyPlainNamesIntoTheUserFolder) {
  MakeMap(8, 8);
  std::string text = GetAppDataPath(nullptr, "Velmarn\\Tidefront");
  if (!text.empty() && text.back() == '/') text.pop_back();
  const std::filesystem::path folder = text;
  std::filesystem::remove(folder / "layout.bmp");
  Apply("<save/>");
  EXPECT_TRUE(std::filesystem::exists(folder / "layout.bmp"));
  EXPECT_FALSE(std::filesystem::exists("layout.bmp"));
  const std::filesystem::path outside = std::filesystem::temp_directory_path() / "tidefront-save-refused.bmp";
  std::filesystem::remove(outside);
  for (const std::string& name : {std::string("..\\x.bmp"), std::string("../x.bmp"), outside.string(),
                                  std::string("sub\\x.bmp"), std::string("sub/x.bmp"), std::string("")}) {
    Apply("<save File='" + name + "'/>");
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "x.bmp")) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_FALSE(std::filesystem::exists(folder / "sub"));
}

}  // namespace
}  // namespace terraintest
