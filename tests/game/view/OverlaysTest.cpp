// The overlays over the world view against small reference pictures: the fog in its styles, the radar's blips,
// leader lines and jammer noise, and the tile debug view.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "game/terrain/TerrainMap.h"
#include "game/world/Player.h"
#include "game/world/World.h"
#include "tests/game/view/ViewTestSupport.h"

namespace {

constexpr uint32_t kGround = 0xC8C8C8;
constexpr uint32_t kHalfDark = 0x646464;
constexpr uint32_t kRadarGreen = 0xA0FFA0;

// The picture as one text row per pixel row: each pixel by its legend letter, '?' for a colour not in it.
std::vector<std::string> Rows(const Bitmap& picture, const std::map<uint32_t, char>& legend) {
  std::vector<std::string> rows;
  for (int y = 0; y < picture.height; ++y) {
    std::string row;
    for (int x = 0; x < picture.width; ++x) {
      const auto found = legend.find(picture.GetPixel(x, y));
      row += found == legend.end() ? '?' : found->second;
    }
    rows.push_back(row);
  }
  return rows;
}

// Visibility words of a map from one letter per tile: 's' seen, 'd' dimmed (explored, not seen), 'u' unexplored.
void SetKnowledge(World& world, const std::vector<std::string>& tiles) {
  Array<uint16_t>& words = world.pathGrid.VisibilityArray;
  for (int32_t row = 0; row < int32_t(tiles.size()); ++row)
    for (int32_t column = 0; column < int32_t(tiles[row].size()); ++column) {
      const char c = tiles[row][column];
      words[column + row * world.mapWidth] = c == 's' ? 0x11 : c == 'd' ? 0x10 : 0;
    }
}

class OverlaysTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(MakeView());
    user.Number = 1;
    user.VisibilityBit = 1;
    user.VisionMask = 1;
    enemy.Number = 2;
    enemy.VisibilityBit = 2;
    enemy.VisionMask = 2;
    world.localPlayer = &user;
    terrain = std::make_unique<TerrainMap>(world, settings, context);
    view->terrainMap = terrain.get();
    view->fogOfWar = 1;
    context.Target = &screen;
  }
  void TearDown() override {
    world.localPlayer = nullptr;
    world.playerObjects.Clear();
    for (Unit* unit : units) delete unit;
    ViewTest::TearDown();
  }

  // A 4 x 3 map of 4-pixel tiles seen through a 16 x 12 view whose top-left pixel is tile (0, 0)'s.
  void UseTinyMap() {
    world.SetMapSize(4, 3, 4, 4);
    ASSERT_TRUE(world.pathGrid.InitPathGrid(4, 3));
    screen.Create(16, 12);
    screen.Fill(kGround);
    view->viewRect = Rect(0, 0, 16, 12);
    view->cameraOffset = Vector2D(-2, -2);
  }

  // Fog masks that show which picture was drawn: a side code covers its sides' outer pixel lines, a corner code
  // its corner pixels. Smooth masks carry coverage in white on black; stippled ones are black on white, drawn as
  // run lists.
  void MakeFogMasks(bool stippled) {
    for (BlendMaskSet* set : {&terrain->blendMasksFogLight, &terrain->blendMasksFogDark}) {
      set->Clear();
      for (int32_t code = 0; code < 32; ++code) {
        auto mask = std::make_unique<Bitmap>();
        mask->Create(4, 4);
        const uint32_t on = stippled ? 0x000000 : 0xFFFFFF, off = stippled ? 0xFFFFFF : 0x000000;
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 4; ++x) {
            bool covered;
            if (code < 16)
              covered =
                  ((code & 1) && x == 0) || ((code & 2) && y == 0) || ((code & 4) && x == 3) || ((code & 8) && y == 3);
            else
              covered = ((code & 1) && x == 0 && y == 0) || ((code & 2) && x == 3 && y == 0) ||
                        ((code & 4) && x == 3 && y == 3) || ((code & 8) && x == 0 && y == 3);
            mask->PutPixel(x, y, covered ? on : off);
          }
        if (stippled) mask->BuildRunList(0xFFFFFF, 0);
        set->Add(mask.get());
        masks.push_back(std::move(mask));
      }
    }
  }

  Unit* AddUnit(Player* owner, Vector2D at, uint32_t classFlags) {
    Unit* unit = new Unit();
    EXPECT_NE(unit, nullptr);
    unit->Owner = owner;
    unit->Pos = at;
    unit->ClassFlags |= classFlags;
    unit->ClassFlags2 |= ClassFlag2::OnScreen;
    unit->CollisionRad = 6;
    units.push_back(unit);
    world.playerObjects.Add(unit);
    return unit;
  }

  Player user, enemy;
  std::unique_ptr<TerrainMap> terrain;
  std::vector<std::unique_ptr<Bitmap>> masks;
  std::vector<Unit*> units;
  Bitmap screen;
};

TEST_F(OverlaysTest, TheFogDarkensWhatTheUserDoesNotSeeWithEdgesTowardIt) {
  const std::map<uint32_t, char> legend = {{kGround, '.'}, {0, '#'}, {kHalfDark, 'h'}};
  struct Case {
    const char* what;
    int32_t style;
    std::vector<std::string> tiles;
    std::vector<std::string> picture;
  };
  const std::vector<std::string> clear(12, "................");
  const Case cases[] = {
      {"all seen", 0, {"ssss", "ssss", "ssss"}, clear},
      {"all unexplored", 0, {"uuuu", "uuuu", "uuuu"}, std::vector<std::string>(12, "################")},
      {"one dimmed tile: half dark, each seen neighbour with the light picture toward it",
       0,
       {"ssss", "sdss", "ssss"},
       {"................", "................", "................", "...######.......", "...#hhhh#.......",
        "...#hhhh#.......", "...#hhhh#.......", "...#hhhh#.......", "...######.......", "................",
        "................", "................"}},
      {"a dimmed column before an unexplored one: the dark picture on the dimmed tile",
       0,
       {"ssdu", "ssdu", "ssdu"},
       std::vector<std::string>(12, ".......#hhh#####")},
      {"stippled fog 1: the dimmed tile in the checker pattern, the edges as run lists",
       1,
       {"ssss", "sdss", "ssss"},
       {"................", "................", "................", "...######.......", "...#.#.##.......",
        "...##.#.#.......", "...#.#.##.......", "...##.#.#.......", "...######.......", "................",
        "................", "................"}},
      {"stippled fog 2: alternate rows",
       2,
       {"ssss", "sdss", "ssss"},
       {"................", "................", "................", "...######.......", "...######.......",
        "...#....#.......", "...######.......", "...#....#.......", "...######.......", "................",
        "................", "................"}},
  };
  UseTinyMap();
  for (const Case& c : cases) {
    settings.StippledFog = c.style;
    MakeFogMasks(c.style != 0);
    SetKnowledge(world, c.tiles);
    screen.Fill(kGround);
    view->DrawFogOverlay();
    EXPECT_EQ(Rows(screen, legend), c.picture) << c.what;
  }

  // No fog with the switch off, while the tactical map shows, or without a user.
  SetKnowledge(world, {"uuuu", "uuuu", "uuuu"});
  for (int32_t variant = 0; variant < 3; ++variant) {
    view->fogOfWar = variant == 0 ? 0 : 1;
    view->tacticalMapShown = variant == 1 ? 1 : 0;
    world.localPlayer = variant == 2 ? nullptr : &user;
    screen.Fill(kGround);
    view->DrawFogOverlay();
    EXPECT_EQ(Rows(screen, legend), clear) << variant;
  }
}

TEST_F(OverlaysTest, TheFogFollowsTheCameraAndSkipsTilesOffTheScreen) {
  const std::map<uint32_t, char> legend = {{kGround, '.'}, {0, '#'}, {kHalfDark, 'h'}};
  UseTinyMap();
  MakeFogMasks(false);
  // Only tile (3, 0) is unexplored; moving the camera two pixels right and one down moves the map left and up.
  // Its left neighbour shows the dark side picture, the tile below the dark top and the one below-left the
  // dark corner; the last two columns lie beyond the map.
  SetKnowledge(world, {"sssu", "ssss", "ssss"});
  view->cameraOffset = Vector2D(0, -1);
  view->DrawFogOverlay();
  const std::vector<std::string> rows = Rows(screen, legend);
  EXPECT_EQ(rows[0], ".........#####..");
  EXPECT_EQ(rows[2], ".........#####..");
  EXPECT_EQ(rows[3], ".........#####..");
  EXPECT_EQ(rows[4], "................");
  // A camera far past the map's corner draws nothing and reads nothing outside the map.
  screen.Fill(kGround);
  view->cameraOffset = Vector2D(5000, 5000);
  view->DrawFogOverlay();
  EXPECT_EQ(screen.CountPixelsNot(kGround), 0);
}

class RadarTest : public OverlaysTest {
 protected:
  void SetUp() override {
    OverlaysTest::SetUp();
    screen.Create(160, 120);
    screen.Fill(0);
    view->viewRect = Rect(0, 0, 160, 120);
    world.pathGrid.InitPathGrid(16, 16);
    blip.Create(8, 8);
    blip.Fill(0x00FF00);
    dot.Create(2, 2);
    dot.Fill(0xFF00FF);
    view->radarBlip = &blip;
    view->radarDot = &dot;
    user.ai.RadarCount = 1;
    radarType.Parse("<unit Name=\"Radar Station\"><classes><class Name=\"Radar\"/></classes></unit>");
    Unit* radar = AddUnit(&user, Vector2D(24, 24), ClassFlag::Built | ClassFlag::Building);
    radar->Element = radarType.FirstChildElement("unit");
  }

  Bitmap blip, dot;
  TiXmlDocument radarType;
};

TEST_F(RadarTest, AnEnemyOutOfSightShowsAsABlipWithItsLeaderLineToTheNearerEdge) {
  Unit* tank = AddUnit(&enemy, Vector2D(40, 60), ClassFlag::Built | ClassFlag::Mobile);
  tank->Velocity = Vector2D(10, 0);
  view->DrawRadarBlips();
  // The blip fills the square of its collision radius (6) about the unit; its frame and the line are light green
  // at half opacity.
  EXPECT_EQ(screen.GetPixel(40, 60), 0x00FF00u);
  EXPECT_EQ(screen.GetPixel(35, 55), 0x00FF00u);
  EXPECT_NE(screen.GetPixel(34, 54), 0x00FF00u) << "the frame over the blip's edge";
  EXPECT_EQ(screen.GetPixel(40, 53), 0u) << "the square is 12 pixels high";
  const uint32_t halfGreen = screen.GetPixel(20, 60);
  EXPECT_GT((halfGreen >> 8) & 0xFF, (halfGreen >> 16) & 0xFF) << std::hex << halfGreen;
  EXPECT_LT((halfGreen >> 8) & 0xFF, (kRadarGreen >> 8) & 0xFF) << std::hex << halfGreen;
  for (int x = 0; x < 34; ++x) EXPECT_EQ(screen.GetPixel(x, 60), halfGreen) << "the line runs to the left edge " << x;
  EXPECT_EQ(screen.GetPixel(100, 60), 0u) << "and not to the right";

  // Past the middle the line runs right.
  screen.Fill(0);
  tank->Pos = Vector2D(120, 60);
  view->DrawRadarBlips();
  EXPECT_EQ(screen.GetPixel(159, 60), halfGreen);
  EXPECT_EQ(screen.GetPixel(10, 60), 0u);

  // What hides the blip: sight of the tile, the owner's side, a dead or cloaked or infantry unit, no radar.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<void()> undo;
  };
  const Case cases[] = {
      {"the user sees the tile", [&] { world.pathGrid.VisibilityArray[2 + 1 * 16] = 1; },
       [&] { world.pathGrid.VisibilityArray[2 + 1 * 16] = 0; }},
      {"an ally", [&] { user.Ally = &enemy; }, [&] { user.Ally = nullptr; }},
      {"dead", [&] { tank->ClassFlags |= ClassFlag::Dead; }, [&] { tank->ClassFlags &= ~ClassFlag::Dead; }},
      {"infantry", [&] { tank->ClassFlags |= ClassFlag::Infantry; }, [&] { tank->ClassFlags &= ~ClassFlag::Infantry; }},
      {"not on screen", [&] { tank->ClassFlags2 &= ~ClassFlag2::OnScreen; },
       [&] { tank->ClassFlags2 |= ClassFlag2::OnScreen; }},
      {"fog off", [&] { view->fogOfWar = 0; }, [&] { view->fogOfWar = 1; }},
      {"no radar count", [&] { user.ai.RadarCount = 0; }, [&] { user.ai.RadarCount = 1; }},
      {"the radar unbuilt", [&] { units[0]->ClassFlags &= ~ClassFlag::Built; },
       [&] { units[0]->ClassFlags |= ClassFlag::Built; }},
      {"no blip picture", [&] { view->radarBlip = nullptr; }, [&] { view->radarBlip = &blip; }},
  };
  tank->Pos = Vector2D(100, 60);
  for (const Case& c : cases) {
    c.change();
    screen.Fill(0);
    view->DrawRadarBlips();
    EXPECT_EQ(screen.CountPixelsNot(0), 0) << c.what;
    c.undo();
  }
  screen.Fill(0);
  view->DrawRadarBlips();
  EXPECT_GT(screen.CountPixelsNot(0), 0) << "every case was undone";
}

TEST_F(RadarTest, AJammedUnitShowsOnlyNoiseFromThePictureStreamAndTheWorldStreamStays) {
  Unit* tank = AddUnit(&enemy, Vector2D(80, 60), ClassFlag::Built | ClassFlag::Mobile);
  tank->Velocity = Vector2D(10, 0);
  // At the jammer's rim the noise scatters least: (1 - 99^2 / 100^2) x 3 x 48 + 24 = 26 pixels about the unit.
  Unit* jammer = AddUnit(&enemy, Vector2D(179, 60), ClassFlag::Built | ClassFlag::Building);
  jammer->RadarRad = 100;
  jammer->ClassFlags2 &= ~ClassFlag2::OnScreen;
  world.random.Seed(7);
  RandomStream untouched(7);
  SeedRand(11);
  view->DrawRadarBlips();
  int32_t noise = 0, other = 0, strays = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const uint32_t pixel = screen.GetPixel(x, y);
      noise += pixel == 0xFF00FF ? 1 : 0;
      other += pixel != 0xFF00FF && pixel != 0 ? 1 : 0;
      strays += pixel == 0xFF00FF && (std::abs(x - 80) > 27 || std::abs(y - 60) > 27) ? 1 : 0;
    }
  EXPECT_GT(noise, 8) << "twenty dots of 2 x 2, some overlapping";
  EXPECT_LE(noise, 20 * 4);
  EXPECT_EQ(strays, 0);
  EXPECT_EQ(other, 0) << "no blip, frame, line or label";
  EXPECT_EQ(world.random.State(), untouched.State()) << "the world's stream is untouched";
  // The same picture stream gives the same noise.
  Bitmap first;
  first.Copy(screen);
  screen.Fill(0);
  SeedRand(11);
  view->DrawRadarBlips();
  EXPECT_TRUE(screen.Equals(first));
}

TEST_F(RadarTest, ADetailedRadarNamesUnitsAndFramesStandingObjects) {
  Unit* depot = AddUnit(&enemy, Vector2D(96, 48), ClassFlag::Built | ClassFlag::Building);
  depot->Width = 2;
  depot->Height = 1;
  view->DrawRadarBlips();
  EXPECT_EQ(screen.GetPixel(96, 48), 0x00FF00u) << "the blip";
  EXPECT_EQ(screen.GetPixel(48, 24), 0u) << "without names, no footprint";
  screen.Fill(0);
  user.ai.DetailedRadarCount = 1;
  view->DrawRadarBlips();
  const uint32_t frame = screen.GetPixel(48, 40);
  EXPECT_NE(frame, 0u) << "the footprint's left side, 2 x 48 by 48 about the centre";
  EXPECT_EQ(screen.GetPixel(143, 40), frame);
  EXPECT_EQ(screen.GetPixel(96, 24), frame) << "its top";
  EXPECT_EQ(screen.GetPixel(47, 40), 0u);
}

TEST_F(OverlaysTest, TheTileDebugViewOutlinesKindsAndOccupantsOnlyWithShowStats3) {
  world.SetMapSize(2, 1, 16, 16);
  ASSERT_TRUE(world.pathGrid.InitPathGrid(2, 1));
  screen.Create(32, 16);
  screen.Fill(kGround);
  view->viewRect = Rect(0, 0, 32, 16);
  view->cameraOffset = Vector2D(-8, -8);
  world.pathGrid.TileCells[0].flags = WithTileTerrain(TileFlag::GroundOccupied | TileFlag::Wall, TerrainKind::Water);
  world.pathGrid.TileCells[1].flags = WithTileTerrain(TileFlag::AirborneOccupied, TerrainKind::Deep);
  view->DrawTileDebug();
  EXPECT_EQ(screen.CountPixelsNot(kGround), 0) << "ShowStats 0";
  settings.ShowStats = 3;
  view->DrawTileDebug();
  EXPECT_EQ(screen.GetPixel(0, 5), 0x000080u) << "a Water tile's outline";
  EXPECT_EQ(screen.GetPixel(1, 5), 0x0000FFu) << "a ground occupant, inset 1";
  EXPECT_EQ(screen.GetPixel(2, 5), kGround);
  EXPECT_EQ(screen.GetPixel(4, 5), 0xFF00FFu) << "a wall, inset 4";
  EXPECT_EQ(screen.GetPixel(16, 5), 0x000060u) << "a Deep tile";
  EXPECT_EQ(screen.GetPixel(19, 5), 0x00FFFFu) << "an airborne occupant, inset 3";
  // The search's closed tile gets the inset 7 outline with the flags on, and the white circle of the nearest
  // closed tile after the grid.
  world.pathGrid.StartGridSearch(1, 0);
  world.pathGrid.FindGridPath(1);
  ASSERT_EQ(world.pathGrid.TileCells[1].flags & TileFlag::SearchMask, TileFlag::SearchClosed);
  view->debugTileFlags = 1;
  screen.Fill(kGround);
  view->DrawTileDebug();
  EXPECT_EQ(screen.GetPixel(23, 7), 0x000000u) << "closed, inset 7";
  EXPECT_EQ(screen.GetPixel(7, 7), 0xFFFFFFu) << "open, inset 7";
  int32_t white = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 16; x < 32; ++x) white += screen.GetPixel(x, y) == 0xFFFFFFu ? 1 : 0;
  EXPECT_GT(white, 3) << "the top of the circle about tile 1's centre (24, 8)";
  view->tacticalMapShown = 1;
  screen.Fill(kGround);
  view->DrawTileDebug();
  EXPECT_EQ(screen.CountPixelsNot(kGround), 0) << "the tactical map shows";
}

}  // namespace

namespace {

TEST_F(OverlaysTest, TerrainLeftOutUnderTheFogLooksTheSameOnceTheFogIsDrawn) {
  // A 6 x 5 map of 8-pixel tiles whose terrain picture has a colour of its own at every pixel.
  world.SetMapSize(6, 5, 8, 8);
  ASSERT_TRUE(world.pathGrid.InitPathGrid(6, 5));
  Bitmap terrainPicture;
  ASSERT_TRUE(terrainPicture.Create(48, 40));
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 48; ++x) terrainPicture.pixels[y * 48 + x] = 0x010000u * uint32_t(x + 1) + uint32_t(y + 1);
  view->terrainPicture = &terrainPicture;
  MakeFogMasks(false);
  SetKnowledge(world, {"uuusuu", "udssdu", "uussuu", "uuuuuu", "suuuud"});
  Bitmap whole;
  ASSERT_TRUE(screen.Create(40, 32));
  ASSERT_TRUE(whole.Create(40, 32));
  view->viewRect = Rect(0, 0, 40, 32);
  for (const Vector2D camera : {Vector2D(0, 0), Vector2D(3.5f, 2.25f), Vector2D(-5, -3), Vector2D(9.75f, 11.5f)}) {
    SCOPED_TRACE(std::to_string(camera.x) + ", " + std::to_string(camera.y));
    view->cameraOffset = camera;
    // The whole terrain copied (as without fog), then the fog: the picture the player always saw.
    context.Target = &whole;
    whole.Fill(0x123456);
    view->fogOfWar = 0;
    view->DrawExploredTerrain(whole);
    view->fogOfWar = 1;
    view->DrawFogOverlay();
    // Only the explored terrain copied, then the fog over stale pixels.
    context.Target = &screen;
    screen.Fill(0x123456);
    view->fogFollows = true;
    view->DrawExploredTerrain(screen);
    view->DrawFogOverlay();
    view->fogFollows = false;
    int32_t differing = 0;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 40; ++x) differing += screen.GetPixel(x, y) != whole.GetPixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
  }
  view->terrainPicture = nullptr;
}

TEST_F(OverlaysTest, WaterLeftOutDeepInTheUnexploredLandLooksTheSameOnceTheFogIsDrawn) {
  // A 10 x 8 map of 8-pixel tiles, water in a band with coasts, its middle unexplored; the view shows it all.
  constexpr uint32_t kDeep = 0x0000FF;
  world.SetMapSize(10, 8, 8, 8);
  ASSERT_TRUE(world.pathGrid.InitPathGrid(10, 8));
  MakeFogMasks(false);
  SetKnowledge(world, {"ssssssssss", "sduuuuuuds", "suuuuuuuus", "suuuuuuuus", "suuuuuuuus", "sduuuuuuss", "ssssssssss",
                       "ssssssssss"});
  Bitmap mask, water, scratch;
  ASSERT_TRUE(mask.Create(10, 8));
  mask.Fill(0);
  for (int32_t row = 1; row < 7; ++row)
    for (int32_t column = 2; column < 9; ++column) mask.PutPixel(column, row, kDeep);
  ASSERT_TRUE(water.Create(24, 24));
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x) water.pixels[y * 24 + x] = 0x020000u * uint32_t(x) + 0x0200u * uint32_t(y) + 0x40u;
  // Coast masks of a tile, each covering its own part of the tile.
  std::vector<std::unique_ptr<Bitmap>> coasts;
  Array<Bitmap*> coastMasks;
  for (int32_t code = 0; code < 32; ++code) {
    coasts.push_back(std::make_unique<Bitmap>());
    coasts.back()->Create(8, 8);
    for (int32_t i = 0; i < 64; ++i) coasts.back()->pixels[i] = ((i * 37 + code * 11) % 256) * 0x010101u;
    coastMasks.Add(coasts.back().get());
  }
  ASSERT_TRUE(scratch.Create(8, 8));
  const int32_t tileWidth = context.TileWidth, tileHeight = context.TileHeight;
  context.TileWidth = context.TileHeight = 8;
  context.TileScratch = &scratch;
  Bitmap whole;
  ASSERT_TRUE(screen.Create(72, 56));
  ASSERT_TRUE(whole.Create(72, 56));
  view->viewRect = Rect(0, 0, 72, 56);
  for (const Vector2D camera : {Vector2D(0, 0), Vector2D(3.5f, 2.25f), Vector2D(7.75f, 5.5f), Vector2D(12, 9)}) {
    SCOPED_TRACE(std::to_string(camera.x) + ", " + std::to_string(camera.y));
    view->cameraOffset = camera;
    const int32_t originX = static_cast<int32_t>(4.0f + camera.x), originY = static_cast<int32_t>(4.0f + camera.y);
    for (int32_t style : {0, 3}) {
      settings.StippledWater = style;
      // All the water drawn, then the fog: the picture the player always saw.
      for (const bool follows : {false, true}) {
        Bitmap& target = follows ? screen : whole;
        context.Target = &target;
        target.Fill(0x606060);
        view->fogFollows = follows;
        view->DrawWaterTiles(context, target, water, mask, kDeep, originX, originY, 5, 3, coastMasks);
        view->DrawFogOverlay();
      }
      view->fogFollows = false;
      int32_t differing = 0;
      for (int32_t y = 0; y < 56; ++y)
        for (int32_t x = 0; x < 72; ++x) differing += screen.GetPixel(x, y) != whole.GetPixel(x, y) ? 1 : 0;
      EXPECT_EQ(differing, 0) << style;
    }
  }
  // Some tile was left out: with the fog gone, the inside of the land shows no water there.
  view->cameraOffset = Vector2D(0, 0);
  settings.StippledWater = 0;
  screen.Fill(0x606060);
  view->fogFollows = true;
  view->DrawWaterTiles(context, screen, water, mask, kDeep, 4, 4, 5, 3, coastMasks);
  view->fogFollows = false;
  EXPECT_EQ(screen.GetPixel(5 * 8 - 4 + 4, 3 * 8 - 4 + 4), 0x606060u);
  EXPECT_NE(screen.GetPixel(2 * 8 - 4 + 4, 6 * 8 - 4 + 4), 0x606060u) << "water on seen tiles";
  context.TileScratch = nullptr;
  context.TileWidth = tileWidth;
  context.TileHeight = tileHeight;
  settings.StippledWater = 0;
}

}  // namespace
