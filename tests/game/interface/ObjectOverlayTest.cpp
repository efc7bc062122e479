// The in-world object overlay: the hit test, the gauge's pixels, who shows indicators through fog and cloak,
// hovering, medals, the health shown after a hit, production pips, repair beams and the line walk.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Random.h"
#include "game/world/Player.h"
#include "tests/game/interface/OverlayTestSupport.h"

namespace {

using overlaytest::OverlayInterfaceTest;

// Distinct palette colours, so every pixel tells which part of which gauge painted it.
constexpr uint32_t kFrame = 0x101010;
constexpr uint32_t kHealthFilled = 0x00C000;
constexpr uint32_t kHealthEmpty = 0xC00000;
constexpr uint32_t kLoadFilled = 0x0000C0;
constexpr uint32_t kProgressFilled = 0xC0C000;
constexpr uint32_t kProgressEmpty = 0x00C0C0;
constexpr uint32_t kBackground = 0x202020;

class ObjectOverlayTest : public OverlayInterfaceTest {
 protected:
  void SetUp() override {
    OverlayInterfaceTest::SetUp();
    uint32_t* palette = ui->overlayLook.palette;
    palette[19] = kFrame;
    palette[20] = kHealthFilled;
    palette[21] = kHealthEmpty;
    palette[22] = kLoadFilled;
    palette[23] = 0x606000;
    palette[24] = 0x600060;
    palette[25] = kProgressFilled;
    palette[26] = kProgressEmpty;
    palette[27] = 0x006060;
    me.Number = 1;
    me.VisionMask = 1;
    me.Color = 0x2060FF;
    friendOf.Number = 2;
    friendOf.VisionMask = 1;
    me.Ally = &friendOf;
    enemy.Number = 3;
    enemy.VisionMask = 2;
    enemy.Color = 0xE03020;
    world.localPlayer = &me;
    screen.Create(320, 240);
    screen.Fill(kBackground);
    context.Target = &screen;
    world.gameTime = 100.0f;
  }
  void TearDown() override {
    world.localPlayer = nullptr;
    OverlayInterfaceTest::TearDown();
  }
  // An attackable unit of half health, collision radius 10.
  Unit* Soldier(float x, float y, Player* owner, uint32_t flags = 0) {
    Unit* unit = Make(x, y, ClassFlag::Attackable | ClassFlag::Built | flags, owner);
    unit->CollisionRad = 10;
    unit->MaxHealth = 100;
    unit->Health = 50;
    return unit;
  }
  // The filled colour of the gauge whose top edge is centred on the screen point, or 0 when no gauge is there.
  uint32_t GaugeAt(int32_t x, int32_t y) {
    const int32_t left = x - (world.tileWidth - 2) / 2;
    if (screen.GetPixel(left, y) != kFrame) return 0;
    return screen.GetPixel(left + 1, y + 1);
  }
  void Overlay(Unit* unit, Vector2D mouse) { ui->DrawObjectOverlay(context, unit, mouse); }

  Player me, friendOf, enemy;
  Bitmap screen;
};

TEST_F(ObjectOverlayTest, HitTestTakesTheMinimumRadiusAndTheSpheresWithTheEdgeInside) {
  Unit* plain = Make(100, 100);
  plain->CollisionRad = 4;
  Unit* shaped = Make(200, 100);
  shaped->CollisionRad = 20;
  shaped->Spheres.Add(Sphere{5, 210, 100});
  struct Case {
    const Unit* unit;
    float x, y, minimum;
    bool hit;
  } cases[] = {
      {plain, 104, 100, 0, true},       // on the edge
      {plain, 104.1f, 100, 0, false},   // just beyond
      {plain, 110, 100, 10, true},      // the minimum widens the circle, edge inside
      {plain, 110.2f, 100, 10, false},  //
      {plain, 100, 108, 10, true},      //
      {shaped, 214, 103, 0, true},      // inside circle and sphere
      {shaped, 190, 100, 0, false},     // inside the circle only
      {shaped, 200, 100, 0, false},     //
      {shaped, 200, 100, 10, true},     // the sphere raised to the minimum
      {shaped, 215, 100, 0, true},      // the sphere's edge
      {shaped, 221, 100, 30, true},     // both raised to the minimum
      {shaped, 221, 100, 0, false},     // beyond both
  };
  for (const Case& c : cases)
    EXPECT_EQ(Interface::ObjectContainsPoint(c.unit, c.x, c.y, c.minimum), c.hit)
        << c.x << "," << c.y << " minimum " << c.minimum;
  EXPECT_FALSE(Interface::ObjectContainsPoint(nullptr, 0, 0, 100));
  EXPECT_FALSE(Interface::ObjectContainsPoint(plain, std::numeric_limits<float>::quiet_NaN(), 100, 10));
}

TEST_F(ObjectOverlayTest, GaugeSplitsAtTheFractionHeldToZeroToOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinite = std::numeric_limits<float>::infinity();
  // One character per pixel of the second row from x = 22 to 41: F frame, A filled, B empty.
  struct Case {
    float fraction;
    const char* row;
  } cases[] = {
      {0.0f, "FBBBBBBBBBBBBBBBBBBF"},     {0.5f, "FAAAAAAAAFFBBBBBBBBF"}, {1.0f, "FAAAAAAAAAAAAAAAAAAF"},
      {2.0f, "FAAAAAAAAAAAAAAAAAAF"},     {nan, "FBBBBBBBBBBBBBBBBBBF"},  {-infinite, "FBBBBBBBBBBBBBBBBBBF"},
      {infinite, "FAAAAAAAAAAAAAAAAAAF"},
  };
  for (const Case& c : cases) {
    screen.Fill(kBackground);
    ui->DrawGauge(screen, 32.7f, 2.9f, c.fraction, kHealthFilled, kHealthEmpty, kFrame, 0, 20);
    std::string row;
    for (int32_t x = 22; x <= 41; ++x) {
      const uint32_t pixel = screen.GetPixel(x, 3);
      row += pixel == kFrame ? 'F' : pixel == kHealthFilled ? 'A' : pixel == kHealthEmpty ? 'B' : '?';
    }
    EXPECT_EQ(row, c.row) << "fraction " << c.fraction;
    // The frame: the rows above and below and nothing outside.
    EXPECT_EQ(screen.GetPixel(30, 2), kFrame);
    EXPECT_EQ(screen.GetPixel(30, 5), kFrame);
    EXPECT_EQ(screen.GetPixel(30, 6), kBackground);
    EXPECT_EQ(screen.GetPixel(21, 3), kBackground);
    EXPECT_EQ(screen.GetPixel(42, 3), kBackground);
  }
  // Width 0 is a tile width less two.
  screen.Fill(kBackground);
  ui->DrawGauge(screen, 100, 50, 1.0f, kHealthFilled, kHealthEmpty, kFrame, 0, 0);
  EXPECT_EQ(screen.GetPixel(100 - 23, 50), kFrame);
  EXPECT_EQ(screen.GetPixel(100 + 22, 50), kFrame);
  EXPECT_EQ(screen.GetPixel(100 + 23, 50), kBackground);
}

TEST_F(ObjectOverlayTest, FogAndCloakHideForeignObjectsButNotAllies) {
  // The view reads the tiles' sight from the world's visibility words.
  Array<uint16_t>& visibility = world.pathGrid.VisibilityArray;
  visibility.Clear();
  for (int32_t i = 0; i < 16 * 16; ++i) visibility.Add(1);
  friendOf.counts.PowerOutput = 10;
  enemy.counts.PowerOutput = 10;
  struct Case {
    const char* what;
    Player* owner;
    bool fogged, cloaked, shown;
  } cases[] = {
      {"enemy in sight", &enemy, false, false, true}, {"enemy in the fog", &enemy, true, false, false},
      {"enemy cloaked", &enemy, false, true, false},  {"ally in the fog", &friendOf, true, false, true},
      {"ally cloaked", &friendOf, false, true, true}, {"own in the fog", &me, true, true, true},
  };
  for (const Case& c : cases) {
    screen.Fill(kBackground);
    view->fogOfWar = 1;
    Unit* unit = Soldier(150, 100, c.owner, c.cloaked ? ClassFlag::Invisible : 0);
    unit->FireTimer = 6;
    // The unit's tile is column 3, row 2.
    visibility[2 * 16 + 3] = c.fogged ? 0 : 1;
    Overlay(unit, unit->Pos);
    EXPECT_EQ(GaugeAt(150, 96) != 0, c.shown) << c.what;
  }
  visibility.Clear();
}

TEST_F(ObjectOverlayTest, NothingForObjectsWithoutOwnerNotAttackableOrDead) {
  Unit* unowned = Soldier(50, 50, nullptr);
  Unit* scenery = Make(100, 50, ClassFlag::Built, &me);
  scenery->MaxHealth = scenery->Health = 10;
  Unit* dead = Soldier(150, 50, &me, ClassFlag::Dead);
  for (Unit* unit : {unowned, scenery, dead}) Overlay(unit, unit->Pos);
  for (int32_t x : {50, 100, 150}) EXPECT_EQ(GaugeAt(x, 46), 0u) << x;
  EXPECT_EQ(ui->hoveredObject, nullptr);
}

TEST_F(ObjectOverlayTest, HoveringShowsGaugesAndCirclesAndOnlyFriendsBecomeTheHoveredObject) {
  Unit* site = Soldier(100, 100, &me);
  site->ClassFlags &= ~ClassFlag::Built;
  site->BuildTime = 10;
  site->ProductionTime = 5;
  Overlay(site, Vector2D(105, 100));
  EXPECT_EQ(GaugeAt(100, 96), kHealthFilled);
  EXPECT_EQ(GaugeAt(100, 101), kProgressFilled);  // the construction gauge 5 pixels lower
  EXPECT_EQ(ui->hoveredObject, site);

  ui->hoveredObject = nullptr;
  Unit* foe = Soldier(200, 150, &enemy);
  foe->Range = 40;
  Overlay(foe, foe->Pos);
  EXPECT_EQ(GaugeAt(200, 146), kHealthFilled);
  EXPECT_NE(screen.GetPixel(240, 150), kBackground);  // the range circle
  EXPECT_EQ(ui->hoveredObject, nullptr);

  // While the mouse is busy the object under it counts as not hovered: no gauge, no circle, not hovered.
  screen.Fill(kBackground);
  ui->mouseDispatch.mouseMode = kMouseWorldDrag;
  Overlay(site, site->Pos);
  foe->Pos = Vector2D(200, 150);
  Overlay(foe, foe->Pos);
  EXPECT_EQ(GaugeAt(100, 96), 0u);
  EXPECT_EQ(screen.GetPixel(240, 150), kBackground);
  EXPECT_EQ(ui->hoveredObject, nullptr);
}

TEST_F(ObjectOverlayTest, TheOverlayPassClearsTheHoveredObjectAndSkipsHiddenInterfaces) {
  Unit* unit = Soldier(100, 100, &me);
  world.drawList.Add(unit);
  ui->hoveredObject = unit;
  view->guiHidden = 1;
  ui->DrawObjectOverlays(context, unit->Pos);
  EXPECT_EQ(ui->hoveredObject, nullptr);
  EXPECT_EQ(GaugeAt(100, 96), 0u);
  view->guiHidden = 0;
  view->tacticalMapShown = 1;
  ui->DrawObjectOverlays(context, unit->Pos);
  EXPECT_EQ(GaugeAt(100, 96), 0u);
  view->tacticalMapShown = 0;
  ui->DrawObjectOverlays(context, unit->Pos);
  EXPECT_EQ(ui->hoveredObject, unit);
  EXPECT_EQ(GaugeAt(100, 96), kHealthFilled);
  world.drawList.Clear();
}

TEST_F(ObjectOverlayTest, MedalsByKillsWithTheRowHeldToThePicture) {
  // Each 16 x 16 cell of the 10 x 4 medal picture is one colour that names its column and row.
  Bitmap medals;
  medals.Create(160, 64);
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t column = 0; column < 10; ++column)
      medals.FillRect(column * 16, row * 16, column * 16 + 16, row * 16 + 16, 0x400000 + column * 0x100 + row + 1, 255);
  ui->overlayLook.medals = &medals;
  EXPECT_EQ(Interface::VeteranLevel(0), 1);
  EXPECT_EQ(Interface::VeteranLevel(1), 1);
  EXPECT_EQ(Interface::VeteranLevel(2), 2);
  EXPECT_EQ(Interface::VeteranLevel(63), 9);
  EXPECT_EQ(Interface::VeteranLevel(64), 10);
  EXPECT_EQ(Interface::VeteranLevel(30000), 10);
  struct Case {
    int16_t kills;
    uint8_t level;
    uint32_t colour;  // 0: no medal
  } cases[] = {{1, 0, 0}, {2, 0, 0x400101}, {64, 0, 0x400901}, {64, 3, 0x400903}, {64, 200, 0x400904}};
  for (const Case& c : cases) {
    screen.Fill(kBackground);
    Unit* veteran = Soldier(100, 100, &me, ClassFlag::Gun);
    veteran->Kills = c.kills;
    veteran->Level = c.level;
    Overlay(veteran, veteran->Pos);
    // The medal's cell lies left of the gauge: x from 100 - 24 - 2 - 16, y from 96 + 5 - 5 - 8.
    const uint32_t pixel = screen.GetPixel(100 - 24 - 2 - 16 + 8, 96 + 5 - 5 - 8 + 8);
    EXPECT_EQ(pixel, c.colour ? c.colour : kBackground) << c.kills << " kills, level " << int(c.level);
  }
}

TEST_F(ObjectOverlayTest, HealthShowsForFourSecondsAfterAHit) {
  fake.settingsRecord.DrawHealthWhenAttacked = 1;
  struct Case {
    float since;
    bool shown;
  } cases[] = {{0.0f, true}, {3.9f, true}, {4.0f, false}, {10.0f, false}};
  for (const Case& c : cases) {
    screen.Fill(kBackground);
    Unit* unit = Soldier(100, 100, &enemy);
    unit->LastHitTime = 50.0f;
    world.gameTime = 50.0f + c.since;
    Overlay(unit, Vector2D(300, 300));
    EXPECT_EQ(GaugeAt(100, 96) == kHealthFilled, c.shown) << c.since << " s";
  }
  // Without the setting a hit shows nothing.
  fake.settingsRecord.DrawHealthWhenAttacked = 0;
  screen.Fill(kBackground);
  Unit* unit = Soldier(100, 100, &enemy);
  unit->LastHitTime = 50.0f;
  world.gameTime = 51.0f;
  Overlay(unit, Vector2D(300, 300));
  EXPECT_EQ(GaugeAt(100, 96), 0u);
}

TEST_F(ObjectOverlayTest, FactoriesShowProductionAndOnePipPerQueuedItemUpToTheLimit) {
  Unit* item = Make(0, 0, ClassFlag::Stat);
  item->BuildTime = 0;  // a share over nothing shows an empty gauge, not garbage
  struct Case {
    int32_t queued;
    int32_t pips;
  } cases[] = {{1, 0}, {3, 3}, {9, 6}};
  for (const Case& c : cases) {
    screen.Fill(kBackground);
    Unit* factory = Soldier(100, 100, &me);
    factory->ProducedType = item;
    factory->ProductionTime = 3;
    for (int32_t i = 0; i < c.queued; ++i) factory->BuildQueue.Add(String("Rover Tank"));
    Overlay(factory, Vector2D(300, 300));
    EXPECT_EQ(GaugeAt(100, 96), 0x606000u) << "production gauge, empty";
    int32_t pips = 0;
    for (int32_t x = 85; x < 115; x += 5) pips += screen.GetPixel(x + 2, 103) == kLoadFilled;
    EXPECT_EQ(pips, c.pips) << c.queued << " queued";
  }
  // Another player's factory shows nothing of its production.
  screen.Fill(kBackground);
  Unit* foreign = Soldier(100, 100, &enemy);
  foreign->ProducedType = item;
  Overlay(foreign, Vector2D(300, 300));
  EXPECT_EQ(GaugeAt(100, 96), 0u);
}

TEST_F(ObjectOverlayTest, RepairBeamsDrawFromTheSharedStreamAndLeaveTheWorldsAlone) {
  Unit* patient = Soldier(160, 100, &me);
  Unit* medic = Soldier(130, 100, &me, ClassFlag::Repair);
  medic->Range = 30;
  medic->Target = patient;
  const uint32_t worldStream = world.random.State();
  auto draw = [&](uint32_t seed) {
    screen.Fill(kBackground);
    SeedRand(seed);
    Overlay(medic, Vector2D(300, 300));
    std::string picture;
    int32_t touched = 0;
    for (int32_t y = 80; y < 120; ++y)
      for (int32_t x = 120; x < 180; ++x) {
        const uint32_t pixel = screen.GetPixel(x, y);
        touched += pixel != kBackground;
        picture += std::to_string(pixel) + ",";
      }
    EXPECT_GT(touched, 20) << "beams drawn";
    return picture;
  };
  EXPECT_EQ(draw(5), draw(5));
  EXPECT_NE(draw(5), draw(6));
  EXPECT_EQ(world.random.State(), worldStream);
  // Out of reach: no beams.
  patient->Pos = Vector2D(250, 100);
  screen.Fill(kBackground);
  Overlay(medic, Vector2D(300, 300));
  EXPECT_EQ(screen.GetPixel(140, 100), kBackground);
}

TEST_F(ObjectOverlayTest, MinesPulseWhileTheMissionAsksWithRingsByTheTimeWithinTheSecond) {
  Unit* mine = Soldier(150, 120, &enemy);
  mine->ClassFlags2 |= ClassFlag2::Mine;
  mine->CollisionRad = 8;
  struct Case {
    uint8_t flash;
    float time;
    int32_t radius;  // 0: no ring
  } cases[] = {{1, 100.05f, 24}, {1, 100.15f, 24}, {1, 100.5f, 32}, {1, 100.7f, 0}, {0, 100.05f, 0}};
  for (const Case& c : cases) {
    screen.Fill(kBackground);
    ui->flashMines = c.flash;
    world.gameTime = c.time;
    Overlay(mine, Vector2D(300, 300));
    int32_t rings = 0;
    for (int32_t radius : {24, 24 + 1, 32}) rings += screen.GetPixel(150 + radius, 120) != kBackground;
    if (c.radius == 0)
      EXPECT_EQ(rings, 0) << c.time;
    else
      EXPECT_NE(screen.GetPixel(150 + c.radius, 120), kBackground) << c.time;
  }
  // Infantry mines never pulse.
  mine->ClassFlags |= ClassFlag::Infantry;
  ui->flashMines = 1;
  world.gameTime = 100.05f;
  screen.Fill(kBackground);
  Overlay(mine, Vector2D(300, 300));
  EXPECT_EQ(screen.GetPixel(150 + 24, 120), kBackground);
}

TEST_F(ObjectOverlayTest, LineWalkCollectsOnceInSourceOrderAndStopsAtTheEndOrTheMap) {
  Unit* a = Make(100, 100);
  Unit* b = Make(300, 100);
  Unit* c = Make(200, 110);
  Unit* far = Make(200, 400);
  Array<Unit*> source;
  for (Unit* unit : {a, b, c, far}) source.Add(unit);
  Array<Unit*> out;
  out.Add(b);
  ui->CollectObjectsAlongLine(source, out, Vector2D(100, 100), Vector2D(400, 100), 30);
  ASSERT_EQ(out.Count(), 3);
  EXPECT_EQ(out[0], b);  // already there: kept, not added twice
  EXPECT_EQ(out[1], a);
  EXPECT_EQ(out[2], c);

  // A start within reach of the end looks at the start alone.
  out.Clear();
  ui->CollectObjectsAlongLine(source, out, Vector2D(100, 100), Vector2D(120, 100), 30);
  ASSERT_EQ(out.Count(), 1);
  EXPECT_EQ(out[0], a);

  // An end beyond the map stops the walk at its edge.
  out.Clear();
  ui->CollectObjectsAlongLine(source, out, Vector2D(700, 100), Vector2D(100000, 100), 30);
  EXPECT_EQ(out.Count(), 0);
}

}  // namespace
