// World drawing: the draw list's order and margins, who is drawn under fog and cloak, colours, recoil and directions.
#include <gtest/gtest.h>

#include "engine/graphics/Bitmap.h"
#include "game/world/AniInst.h"
#include "tests/game/view/ViewTestSupport.h"

namespace {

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
  view->viewRect = Rect(0, 0, 400, 400);
  view->BuildDrawList();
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
  view->DrawObjectLayers(drawing, index, 200);
  EXPECT_EQ(index, world.drawList.Count() - 1);
  // The camera moves on: the flags follow the list.
  view->cameraOffset = {400, 400};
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
  Array<uint16_t> visibility;
  visibility.SetSize(16 * 16, false);
  visibility.SetCount(16 * 16);
  for (uint16_t& word : visibility) word = 0;
  visibility[0] = 1;  // the player sees tile (0, 0) only
  view->visibility = &visibility;
  view->fogOfWar = 1;
  me.counts.PowerOutput = enemy.counts.PowerOutput = 10;
  struct Case {
    const char* what;
    Player* owner;
    Vector2D at;
    uint32_t flags;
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
    FrameContext drawing = context;
    EXPECT_EQ(view->PrepareObjectDraw(unit, true, drawing), c.drawn) << c.what;
    delete unit;
  }
  // A building seen once stays drawn under the fog; a disabled unit is grey.
  Unit* building = worldtest::MakeUnit(10, 10, ClassFlag::Static, 0, &enemy);
  FrameContext drawing = context;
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
  struct Case {
    float angle;
    int32_t direction;
  } directions[] = {{22, 0}, {23, 1}, {337, 7}, {337.5f, 0}};
  tank->FireTimer = 2;
  for (const Case& c : directions) {
    tank->Rot = c.angle;
    view->DrawUnit(tank, tank, drawing, {0, 0}, 0);
    EXPECT_EQ(turret.Direction, c.direction) << c.angle;
  }
  // The update half advances frames; a disabled unit's stand still.
  turret.NumFrames = 4;
  world.UpdateObjectList();
  world.Update(0.15f);
  EXPECT_EQ(picture->Frame, 1);
  tank->DisabledTime = 1;
  world.Update(0.15f);
  EXPECT_EQ(picture->Frame, 1);
  tank->Children.Clear();
  barrel->Children.Clear();
  delete picture;
  delete barrel;
}

}  // namespace
