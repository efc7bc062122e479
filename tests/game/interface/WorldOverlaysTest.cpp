// The player's marks over the world: veteran brackets, the order marker's second, the snap of a building to its
// tile, the previews of a placement under fog and GodMode, and a dragged wall's line of tiles.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/graphics/Bitmap.h"
#include "game/world/Player.h"
#include "tests/game/interface/OverlayTestSupport.h"

namespace {

// Distinct colours that SetUp writes into the overlay palette, so a pixel read back from the
// target tells which palette entry drew it.
constexpr uint32_t kSelection = 0x00C0FF;
constexpr uint32_t kPlaceable = 0x00FF00;
constexpr uint32_t kRefused = 0xFF0000;

// Draws the overlays into a 640 x 480 bitmap in memory and checks single pixels or pixel counts.
// The world has one local player, number 1 with vision bit 1, and a path grid of 16 x 16 tiles.
class WorldOverlaysTest : public overlaytest::OverlayInterfaceTest {
 protected:
  void SetUp() override {
    OverlayInterfaceTest::SetUp();
    me.Number = 1;
    me.VisionMask = 1;
    world.localPlayer = &me;
    world.players.Add(&me);
    ASSERT_TRUE(world.pathGrid.InitPathGrid(16, 16));
    target.Create(640, 480);
    // A copy of the base fixture's context, so only the overlay calls that are given this copy
    // draw into the bitmap.
    drawing = context;
    drawing.Target = &target;
    ui->overlayLook.palette[31] = kSelection;
    ui->overlayLook.palette[28] = kPlaceable;
    ui->overlayLook.palette[29] = kRefused;
    marker.Create(9, 9);
    marker.Fill(0x123456);
    ui->overlayLook.moveOrder = &marker;
  }
  // The world and the selection hold plain pointers to objects of this test, so they are emptied
  // before the base class takes its own part down.
  void TearDown() override {
    me.Selection.Members.Clear();
    world.players.Clear();
    world.localPlayer = nullptr;
    world.placementObject = nullptr;
    OverlayInterfaceTest::TearDown();
  }
  bool HasColour(uint32_t colour) const { return target.CountPixelsNot(colour) < target.width * target.height; }

  Player me;
  Bitmap target, marker;
  FrameContext drawing;
};

TEST_F(WorldOverlaysTest, BracketsTurnGoldAtElevenKillsAndTheMarkerShowsForASecond) {
  Unit* tank = Make(100, 100, ClassFlag::Gun | ClassFlag::Mobile, &me);
  // Bounds of -10 to 10 around (100, 100) put the upper left corner at (90, 90), the pixel read
  // below.
  tank->Bounds[0] = tank->Bounds[1] = -10;
  tank->Bounds[2] = tank->Bounds[3] = 10;
  me.Selection.Members.Add(tank);
  struct Case {
    int16_t kills;
    bool gold;
  };
  for (const Case& c : {Case{10, false}, Case{11, true}}) {
    tank->Kills = c.kills;
    target.Clear();
    drawing.RealTime = 0.0f;
    ui->DrawWorldOverlays(drawing);
    // The corner dots are drawn at full strength in the bracket's colour.
    EXPECT_EQ(target.GetPixel(90, 90), c.gold ? 0xFFEC91u : kSelection) << c.kills;
  }
  me.Selection.Members.Clear();

  ui->orderMarker = Point(300, 200);
  ui->orderMarkerAge = 0.0f;
  // Drawing itself ages the marker by this frame time. The fourth of the five frames would come at
  // 1.2 s, past the marker's second, so it must show nothing.
  view->realFrameTime = 0.4f;
  int32_t shown = 0;
  for (int32_t frame = 0; frame < 5; ++frame) {
    target.Clear();
    ui->DrawWorldOverlays(drawing);
    shown += target.GetPixel(300, 200) == 0x123456u ? 1 : 0;
  }
  EXPECT_EQ(shown, 3) << "at ages 0, 0.4 and 0.8 s";
}

TEST_F(WorldOverlaysTest, ABuildingSnapsSoItsTileIsTheOneAsked) {
  Unit* depot = Make(0, 0, ClassFlag::Building, &me);
  struct Case {
    uint8_t width, height;
    int32_t column, row;
    float x, y;
  };
  // With tiles of 48 pixels an even size puts the centre half a tile past the asked tile's edge,
  // an odd size half a tile before it: 2 wide at column 2 gives 96 + 24 = 120, 1 wide gives 96 -
  // 24 = 72. The 3 x 2 case mixes both, so each axis must go by its own size.
  const Case cases[] = {{2, 2, 2, 2, 120, 120}, {1, 1, 2, 2, 72, 72}, {3, 2, 4, 1, 168, 72}};
  for (const Case& c : cases) {
    depot->Width = c.width;
    depot->Height = c.height;
    ui->SnapObjectToTile(depot, c.column, c.row);
    EXPECT_EQ(depot->Pos, Vector2D(c.x, c.y)) << int(c.width) << "x" << int(c.height);
    int32_t column = 0, row = 0;
    world.GetObjectTile(depot, column, row);
    EXPECT_EQ(std::make_pair(column, row), std::make_pair(c.column, c.row));
  }
}

TEST_F(WorldOverlaysTest, APlacementPreviewMarksOnlySeenTilesUnlessGodMode) {
  Unit* turret = Make(0, 0, ClassFlag::Building, &me);
  turret->Occupy = 1;
  world.placementObject = turret;
  Array<uint16_t>& visibility = world.pathGrid.VisibilityArray;
  for (uint16_t& word : visibility) word = 0;
  // The 16 is the grid width given in SetUp, and the value 1 is the bit in the player's
  // VisionMask.
  visibility[2 * 16 + 2] = 1;  // only tile (2, 2) is seen
  target.Clear();
  ui->DrawPlacementPreview(drawing);
  const int32_t seen = target.CountPixelsNot(0);
  EXPECT_GT(seen, 0);
  EXPECT_EQ(turret->Pos, Vector2D(0, 0)) << "the object goes back where it was";
  settings.GodMode = 1;
  target.Clear();
  ui->DrawPlacementPreview(drawing);
  EXPECT_GT(target.CountPixelsNot(0), seen) << "GodMode shows the spots under the fog";
  settings.GodMode = 0;
}

TEST_F(WorldOverlaysTest, ADraggedWallFillsTheTilesOfItsLine) {
  Unit* wall = Make(0, 0, ClassFlag::Wall, &me);
  wall->ClassFlags2 |= ClassFlag2::Draggable;
  world.placementObject = wall;
  for (uint16_t& word : world.pathGrid.VisibilityArray) word = 1;
  ui->mouseDispatch.held[1] = 1;
  ui->mouseDispatch.mouseMode = kMouseWorldDrag;
  // From tile (3, 3) to (7, 5) the line runs 4 columns and 2 rows; the longer way sets the count,
  // 4 + 1 = 5 tiles.
  ui->mouseDispatch.dragStartWorld = Point(3 * 48, 3 * 48);
  ui->mouseDispatch.mouse = Point(7 * 48, 5 * 48);
  target.Clear();
  ui->DrawPlacementLine(drawing);
  std::set<std::pair<int32_t, int32_t>> tiles;
  for (int32_t row = 0; row < 9; ++row)
    for (int32_t column = 0; column < 13; ++column)
      if (target.GetPixel(column * 48, row * 48) != 0) tiles.insert({column, row});
  EXPECT_EQ(tiles.size(), 5u) << "five tiles, the start among them";
  EXPECT_TRUE(tiles.count({3, 3}));
  EXPECT_TRUE(tiles.count({7, 5}));
  EXPECT_EQ(wall->Pos, Vector2D(0, 0));
}

}  // namespace
