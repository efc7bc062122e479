// World drawing: the draw list's order and margins, who is drawn under fog and cloak, colours, recoil and directions.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "game/world/AniInst.h"
#include "game/world/Player.h"
#include "tests/game/view/ViewTestSupport.h"

namespace {

// Places units in a world seen through a 768 x 768 view and checks the stages of drawing one by
// one: the sorted draw list, the choice of who is drawn and in what colour, the placing of parts,
// and finally a whole picture. Units from Place belong to the world, and TearDown deletes them;
// whatever else a test creates with new or MakeUnit it deletes itself. UpdateObjectList runs
// before BuildDrawList, which fills world.drawList for the drawing calls. Players are locals of a
// test, so world.localPlayer is set back to null before they go.
class DrawListTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(MakeView());
    view->viewRect = Rect(0, 0, 768, 768);
  }
  void TearDown() override {
    world.DeleteAllObjects();
    ViewTest::TearDown();
  }
  Unit* Place(float x, float y, uint8_t layer, Player* owner = nullptr, uint32_t flags = 0) {
    Unit* unit = worldtest::MakeUnit(x, y, flags, 0, owner);
    unit->DrawLayer = layer;
    world.AddObject(unit);
    return unit;
  }
};

TEST_F(DrawListTest, TheListHoldsTheDrawnLayersInDrawOrder) {
  Unit* hidden = Place(100, 100, 0);
  Unit* top = Place(100, 100, 200);
  Unit* low = Place(300, 300, 3);
  Unit* right = Place(300, 100, 20);
  Unit* left = Place(200, 100, 20);
  Unit* twin = Place(200, 100, 20);
  Unit* lower = Place(100, 150, 20);
  Unit* far = Place(700, 700, 20);
  world.UpdateObjectList();
  // The view now ends at 400 and its two-tile margin at 496, which leaves out the unit at 700.
  view->viewRect = Rect(0, 0, 400, 400);
  view->BuildDrawList();
  // Layers come first, from low to high. Within layer 20 a smaller y goes first, so 100 precedes
  // 150; right, left and twin share y 100 and stand in the order they were placed.
  const std::vector<Unit*> expected = {low, right, left, twin, lower, top};
  ASSERT_EQ(world.drawList.Count(), int32_t(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(world.drawList[int32_t(i)], expected[i]) << i;
  EXPECT_FALSE(hidden->HasClassFlags2(ClassFlag2::OnScreen));
  EXPECT_FALSE(far->HasClassFlags2(ClassFlag2::OnScreen)) << "beyond the two-tile margin";
  EXPECT_TRUE(top->HasClassFlags2(ClassFlag2::OnScreen));
  // Layer 200 is listed but never drawn.
  Bitmap target;
  target.Create(64, 64);
  FrameContext drawing = context;
  drawing.Target = &target;
  int32_t index = 0;
  // The call moves index past the entries it deals with: the five below layer 200 are passed and
  // it stops at top, entry 5 of 6.
  view->DrawObjectLayers(drawing, index, 200);
  EXPECT_EQ(index, world.drawList.Count() - 1);
  // The camera moves on: the flags follow the list.
  view->cameraOffset = {400, 400};
  // The view now starts at 400 and its margin at 304, so the unit at 700 comes in and the one at
  // 200 drops out. Rebuilding the list must also take the OnScreen flag off units that have left.
  view->BuildDrawList();
  EXPECT_TRUE(far->HasClassFlags2(ClassFlag2::OnScreen));
  EXPECT_FALSE(left->HasClassFlags2(ClassFlag2::OnScreen));
}

TEST_F(DrawListTest, FogCloakAndOwnershipDecideWhoIsDrawn) {
  Player me, enemy;
  me.Number = 1;
  me.VisionMask = 1;
  me.Color = 0x0000FF;
  enemy.Number = 2;
  enemy.Color = 0xFF0000;
  world.localPlayer = &me;
  // One word for each of the 16 x 16 tiles, whose bits are matched with a player's VisionMask. A
  // unit at (10, 10) stands on the one visible tile, and one at (300, 300) is in the fog.
  Array<uint16_t>& visibility = world.pathGrid.VisibilityArray;
  visibility.SetSize(16 * 16, false);
  visibility.SetCount(16 * 16);
  for (uint16_t& word : visibility) word = 0;
  visibility[0] = 1;  // the player sees tile (0, 0) only
  view->fogOfWar = 1;
  me.counts.PowerOutput = enemy.counts.PowerOutput = 10;
  struct Case {
    const char* what;
    Player* owner;
    Vector2D at;
    uint32_t flags;
    // Time since the last shot: the cases expect an enemy with the Invisible flag to be hidden at
    // 6 but still drawn at 4.
    float fireTimer;
    bool drawn;
  } cases[] = {
      {"own unit in the fog", &me, {300, 300}, 0, 0, true},
      {"enemy tank in the fog", &enemy, {300, 300}, 0, 0, false},
      {"enemy tank in sight", &enemy, {10, 10}, 0, 0, true},
      {"enemy cloaked unit in sight", &enemy, {10, 10}, ClassFlag::Invisible, 6, false},
      {"enemy unit not quiet long enough to cloak", &enemy, {10, 10}, ClassFlag::Invisible, 4, true},
      {"own cloaked unit", &me, {10, 10}, ClassFlag::Invisible, 6, true},
  };
  for (const Case& c : cases) {
    Unit* unit = worldtest::MakeUnit(c.at.x, c.at.y, c.flags, 0, c.owner);
    unit->FireTimer = c.fireTimer;
    // PrepareObjectDraw writes into the context it is given, such as the team colour, so each case
    // starts from a fresh copy.
    FrameContext drawing = context;
    EXPECT_EQ(view->PrepareObjectDraw(unit, true, drawing), c.drawn) << c.what;
    delete unit;
  }
  // A building seen once stays drawn under the fog; a disabled unit is grey.
  Unit* building = worldtest::MakeUnit(10, 10, ClassFlag::Static, 0, &enemy);
  FrameContext drawing = context;
  // This draw in plain sight has to come before the move into the fog, since it is what makes the
  // building count as discovered.
  EXPECT_TRUE(view->PrepareObjectDraw(building, true, drawing));
  EXPECT_EQ(drawing.TeamColor, 0xFF0000u);
  building->Pos = {300, 300};
  building->DisabledTime = 2;
  EXPECT_TRUE(view->PrepareObjectDraw(building, true, drawing)) << "discovered";
  EXPECT_EQ(drawing.TeamColor, 0x808080u);
  delete building;
  world.localPlayer = nullptr;
}

TEST_F(DrawListTest, PartsTakeRecoilAndDirectionsAndDisabledUnitsStandStill) {
  Ani turret;
  turret.NumFrames = 1;
  turret.DirectionalAnimation = 8;
  turret.FPS = 10;
  Unit* tank = Place(100, 100, 20);
  tank->ClassFlags |= ClassFlag::Transform;
  tank->Recoil = 8;
  tank->FireTimer = 0.5f;
  Obj* barrel = new Obj();
  barrel->ClassFlags |= ClassFlag::Transform | ClassFlag::Barrel;
  AniInst* picture = new AniInst();
  picture->Bind(&turret);
  picture->ClassFlags |= ClassFlag::SpriteRot;
  barrel->Children.Add(picture);
  tank->Children.Add(barrel);
  FrameContext drawing = context;
  view->DrawUnit(tank, tank, drawing, {0, 0}, 0);
  EXPECT_FLOAT_EQ(drawing.DrawX, 100);
  EXPECT_FLOAT_EQ(drawing.DrawY, 102) << "half a second after the shot: a quarter of the recoil";
  // Eight directions of 45 degrees, each centred on its heading, put the borders at 22.5 and
  // 337.5. So 22 still gives 0 and 23 gives 1, while 337 gives 7 and 337.5 wraps round to 0.
  struct Case {
    float angle;
    int32_t direction;
  } directions[] = {{22, 0}, {23, 1}, {337, 7}, {337.5f, 0}};
  tank->FireTimer = 2;
  for (const Case& c : directions) {
    tank->Rot = c.angle;
    view->DrawUnit(tank, tank, drawing, {0, 0}, 0);
    // Drawing leaves the direction in the Ani, which instances share, so it is read before the
    // next draw can change it.
    EXPECT_EQ(turret.Direction, c.direction) << c.angle;
  }
  // The update half advances frames; a disabled unit's stand still.
  turret.NumFrames = 4;
  world.UpdateObjectList();
  // At 10 frames a second a frame lasts 0.1 seconds, so 0.15 seconds bring the picture from frame
  // 0 to 1. The same step again would move it further if the tank were not disabled.
  world.AdvanceAnimations(0.15f);
  EXPECT_EQ(picture->Frame, 1);
  tank->DisabledTime = 1;
  world.AdvanceAnimations(0.15f);
  EXPECT_EQ(picture->Frame, 1);
  // The parts are detached before they are deleted, so the tank, which lives until TearDown, keeps
  // no pointers to freed objects.
  tank->Children.Clear();
  barrel->Children.Clear();
  delete picture;
  delete barrel;
}

// A 64 x 64 view compared block by block (4 x 4 pixels) with its reference: the low layer under the ground
// layer, the lower of two ground units over the other, a particle among the ground objects, and an enemy in
// the fog left out.
TEST_F(DrawListTest, ATinySceneMatchesItsReferencePicture) {
  ASSERT_EQ(view->LoadParticleControllers(0), 0);
  Ani* glow = world.definitions.effectAnimations[world.definitions.FindAnimation("Glow")];
  Ani* puff = world.definitions.effectAnimations[world.definitions.FindAnimation("Puff")];
  Ani* flash = world.definitions.effectAnimations[world.definitions.FindAnimation("Flash")];
  ASSERT_TRUE(glow && puff && flash);
  Player me, enemy;
  me.Number = 1;
  me.VisionMask = 1;
  enemy.Number = 2;
  world.localPlayer = &me;
  view->fogOfWar = 1;
  Array<uint16_t>& visibility = world.pathGrid.VisibilityArray;
  visibility.SetSize(16 * 16, false);
  visibility.SetCount(16 * 16);
  for (uint16_t& word : visibility) word = 1;
  visibility[1] = 0;  // tile (1, 0), where the enemy stands
  std::vector<AniInst*> pictures;
  // The world owns the unit, but the picture is also noted in pictures so that the test can delete
  // it at the end.
  auto place = [&](float x, float y, uint8_t layer, Player* owner, Ani* animation) {
    Unit* unit = Place(x, y, layer, owner, ClassFlag::Transform);
    AniInst* picture = new AniInst();
    picture->Bind(animation);
    unit->Children.Add(picture);
    pictures.push_back(picture);
  };
  place(20, 20, 10, &me, glow);
  place(24, 28, 10, &me, puff);
  place(40, 44, 3, &me, glow);
  place(48, 48, 30, &me, puff);
  place(52, 12, 10, &enemy, glow);
  AniInst* spark = view->particles.TakeInstance(flash);
  ASSERT_NE(spark, nullptr);
  Particle particle;
  particle.position = {8, 52};
  particle.lifetime = 100;
  particle.animation = spark;
  view->particles.Append(particle);

  Bitmap terrain, target;
  // One tile larger than the view each way, so the ground still fills all 64 pixels when the
  // picture starts half a tile before world 0.
  terrain.Create(64 + 48, 64 + 48);
  terrain.Fill(0x303030);
  view->terrainPicture = &terrain;
  target.Create(64, 64);
  view->viewRect = Rect(0, 0, 64, 64);
  world.UpdateObjectList();
  view->BuildDrawList();
  FrameContext drawing = context;
  drawing.Target = &target;
  view->DrawWorld(drawing);

  using viewtest::MemoryPictures;
  const std::map<uint32_t, char> legend = {{0x303030, '.'},
                                           {MemoryPictures::ColourOf("effects\\glow.bmp"), 'g'},
                                           {MemoryPictures::ColourOf("effects\\puff big.bmp"), 'p'},
                                           {MemoryPictures::ColourOf("effects\\flash 0000.bmp"), 'f'}};
  // The glow at (20, 20) covers columns 4 and 5 of rows 4 and 5, but the puff at (24, 28) is drawn
  // later and hides row 5. The glow at (40, 44) keeps just column 9, as the puff of layer 30
  // covers column 10. The enemy at (52, 12) would fill columns 12 and 13 of rows 2 and 3, which
  // stay ground.
  const std::vector<std::string> reference = {
      "................", "................", "................", "................",
      "....gg..........", "....pppp........", "....pppp........", "....pppp........",
      "....pppp........", "................", ".........gpppp..", ".........gpppp..",
      ".ff.......pppp..", ".ff.......pppp..", "................", "................"};
  std::vector<std::string> blocks;
  for (int by = 0; by < 16; ++by) {
    std::string row;
    for (int bx = 0; bx < 16; ++bx) {
      const uint32_t first = target.GetPixel(bx * 4, by * 4);
      // A block counts as one colour only if all 16 pixels equal its first; a mixed block becomes
      // '*' and an unknown colour '?', neither of which the reference contains.
      bool even = true;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) even = even && target.GetPixel(bx * 4 + x, by * 4 + y) == first;
      const auto found = legend.find(first);
      row += !even ? '*' : found == legend.end() ? '?' : found->second;
    }
    blocks.push_back(row);
  }
  EXPECT_EQ(blocks, reference);
  world.localPlayer = nullptr;
  view->terrainPicture = nullptr;
  // The units let go of their pictures before these are deleted, and the units themselves go while
  // the players that own them still exist.
  for (Unit* unit : world.objects) unit->Children.Clear();
  for (AniInst* picture : pictures) delete picture;
  world.DeleteAllObjects();
}

}  // namespace
