// A small world of the default data drawn headless at 640 x 480: units of every domain, a contrail, an
// explosion and the fog; and the same frames leave one world digest whether the camera sees them or not.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/files/LoadFile.h"
#include "engine/files/Loader.h"
#include "engine/files/ResourceCache.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "game/services/GameSettings.h"
#include "game/terrain/TerrainMap.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "game/services/PictureSource.h"
#include "game/world/World.h"
#include "tests/support/LogCapture.h"

using testsupport::LogCapture;

namespace {

namespace fs = std::filesystem;
const fs::path kDataFolder = TIDEFRONT_BINARY_DIR;

// The default data's effects and unit types loaded into a world, with a view over a 16 x 12 tile map.
class DefaultScene {
 public:
  DefaultScene()
      : schema((kDataFolder / "schema.xml").string().c_str()),
        cache(&TheImageLoader()),
        package((kDataFolder / "data.pak").string()),
        pictures(cache, package.c_str()),
        view(world, context, settings, schema) {
    packageBefore = SetUsePackFile(true);
    looseBefore = SetUseLooseFiles(false);
    context.Pictures = &pictures;
    loaded = schema.LoadFile() && world.pools.Size(kDefaultMemoryPoolSize) == 0;
    world.SetMapSize(16, 12, 48, 48);
    view.viewRect = Rect(0, 0, 640, 480);
    view.ResetParticles(16 * 48, 12 * 48);
  }
  ~DefaultScene() {
    view.ResetParticles(0, 0);
    world.DeleteAllObjects();
    world.localPlayer = nullptr;
    for (Player* player : owners) delete player;
    SetUsePackFile(packageBefore);
    SetUseLooseFiles(looseBefore);
  }
  // Effects first: the unit types name their controllers.
  bool Load() {
    return loaded && view.LoadParticleControllers(0) == 0 && world.definitions.LoadUnits(&schema, &context, false) == 0;
  }
  Player* Owner(uint32_t colour, uint32_t vision) {
    Player* player = new Player();
    player->Number = static_cast<int32_t>(owners.size()) + 1;
    player->Color = colour;
    player->VisionMask = vision;
    owners.push_back(player);
    return player;
  }
  // An instance of a type at a point, its parts cloned, only its idle pictures shown.
  Unit* Place(const char* type, float x, float y, Player* owner, float rot = 0) {
    Unit* definition = world.definitions.FindUnitDef(type);
    EXPECT_NE(definition, nullptr) << type;
    if (!definition) return nullptr;
    Unit* unit = new Unit();
    if (!unit || world.definitions.CloneUnitDefinition(nullptr, definition, unit) != 0) {
      ADD_FAILURE() << "cannot clone " << type;
      delete unit;
      return nullptr;
    }
    for (Obj* part : unit->Children)
      if (part->StateGroup != 0 && part->StateGroup != StateIdle) part->DrawLayer = 0;
    unit->Pos = {x, y};
    unit->Rot = rot;
    unit->Owner = owner;
    world.AddObject(unit);
    return unit;
  }
  // One frame of play: the world's update half, then the draw list, the particle pass and the drawing.
  void Frame(float step, Bitmap* target) {
    world.AdvanceAnimations(step);
    view.BuildDrawList();
    view.UpdateParticles(step);
    if (!target) return;
    FrameContext drawing = context;
    drawing.Target = target;
    drawing.ShadowOp = 11;
    view.DrawWorld(drawing);
  }

  World world;
  TiXmlDocument schema;
  ResourceCache<Bitmap> cache;
  std::string package;
  CachePictureSource pictures;
  FrameContext context;
  GameSettings settings;
  WorldView view;
  std::vector<Player*> owners;
  bool loaded = false;
  bool packageBefore = false;
  bool looseBefore = false;
};

// Grass with a lake on the right, in the terrain picture's frame (world plus half a tile).
void PaintGround(Bitmap& terrain, int32_t width, int32_t height) {
  terrain.Create(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const bool water = x > 440 && y > 150 && y < 480;
      const uint32_t shade = static_cast<uint32_t>((x * 7 + y * 13) % 23);
      terrain.PutPixel(x, y, water ? 0x183858 + shade : 0x3A6A2A + (shade << 8));
    }
}

// Runs the scene's frames: a tank column, a boat and a submarine on the lake, an interceptor with its contrail,
// a gunship, a building, an explosion, and an enemy tank in the fog.
uint64_t PlayScene(DefaultScene& scene, bool drawn, Vector2D camera, Bitmap* target) {
  SeedRand(7);
  // Each scene's units take the same serial numbers, which the digest covers.
  scene.world.ids.nextUnitId = 100000;
  Player* me = scene.Owner(0x2060FF, 1);
  Player* enemy = scene.Owner(0xE03020, 2);
  scene.world.localPlayer = me;
  scene.Place("Headquarters", 150, 150, me);
  scene.Place("Rover Tank", 300, 260, me, 45);
  scene.Place("Flak Track", 340, 300, me, 45);
  scene.Place("Rifleman", 260, 330, me);
  scene.Place("Gunboat", 540, 300, me, 270);
  Unit* sub = scene.Place("Submarine", 600, 380, me, 300);
  scene.Place("Gunship", 380, 140, me, 100);
  Unit* jet = scene.Place("Interceptor", 120, 400, me, 60);
  Unit* hidden = scene.Place("Rover Tank", 600, 80, enemy, 180);
  Unit* doomed = scene.Place("Engineer", 440, 230, enemy);
  if (!sub || !jet || !hidden || !doomed) return 0;
  jet->Altitude = 1;
  jet->Velocity = {150, -90};
  scene.world.UpdateObjectList();
  // The player sees all but the three right-hand columns of the map.
  Array<uint16_t>& fog = scene.world.pathGrid.VisibilityArray;
  fog.SetSize(16 * 12, false);
  fog.SetCount(16 * 12);
  for (int32_t row = 0; row < 12; ++row)
    for (int32_t column = 0; column < 16; ++column) fog[row * 16 + column] = column < 11 ? 1 : column < 13 ? 0x10 : 0;
  scene.view.fogOfWar = 1;
  scene.view.cameraOffset = camera;
  constexpr float kStep = 1.0f / 22.0f;
  scene.Frame(kStep, nullptr);
  scene.view.SpawnEffect(9, jet, jet, nullptr);
  for (int32_t frame = 0; frame < 30; ++frame) {
    jet->Pos += jet->Velocity * kStep;
    if (frame == 20) {
      scene.view.SpawnEffect(6, doomed, doomed, &doomed->Pos);
      scene.view.SpawnEffect(7, doomed, doomed, &doomed->Pos);
    }
    scene.Frame(kStep, drawn ? target : nullptr);
  }
  return scene.world.Digest();
}

TEST(WorldSceneTest, DefaultDataDrawsASmallWorldAt640x480) {
  LogCapture log;
  DefaultScene scene;
  ASSERT_TRUE(scene.Load()) << LogCapture::Text();
  EXPECT_FALSE(LogCapture::Contains("ERROR")) << LogCapture::Text();
  EXPECT_FALSE(LogCapture::Contains("not found in PCD")) << LogCapture::Text();
  Bitmap terrain;
  PaintGround(terrain, 16 * 48, 12 * 48);
  scene.view.terrainPicture = &terrain;
  Bitmap screen;
  ASSERT_TRUE(screen.Create(640, 480));
  PlayScene(scene, true, {0, 0}, &screen);
  EXPECT_GT(scene.view.particles.particles.Count() + scene.view.airborneParticles.particles.Count(), 5);
  // The fog over it with the data's smooth masks: two dimmed columns, then unexplored ones in black.
  TerrainMap masks(scene.world, scene.settings, scene.context);
  masks.LoadFogBlendMasks();
  scene.view.terrainMap = &masks;
  scene.context.Target = &screen;
  const uint32_t lakeBefore = screen.GetPixel(528, 300);
  scene.view.DrawFogOverlay();
  EXPECT_EQ(screen.GetPixel(620, 300), 0u) << "unexplored";
  EXPECT_EQ(screen.GetPixel(528, 300), (lakeBefore >> 1) & 0x7F7F7Fu) << "dimmed";
  const fs::path saved = kDataFolder / "worldscene.bmp";
  EXPECT_TRUE(SaveBmp(saved.string().c_str(), &screen));
  // The enemy tank in the fog left its tile dark: no team red on it.
  bool red = false;
  for (int32_t y = 56; y < 104; ++y)
    for (int32_t x = 576; x < 624; ++x) red = red || screen.GetPixel(x, y) == 0xE03020;
  EXPECT_FALSE(red);
}

TEST(WorldSceneTest, TheCameraAndTheDrawingLeaveTheWorldAlone) {
  struct Case {
    bool drawn;
    Vector2D camera;
  } cases[] = {{true, {0, 0}}, {true, {2000, 2000}}, {false, {0, 0}}};
  std::vector<uint64_t> digests;
  for (const Case& c : cases) {
    DefaultScene scene;
    ASSERT_TRUE(scene.Load());
    Bitmap screen;
    ASSERT_TRUE(screen.Create(640, 480));
    digests.push_back(PlayScene(scene, c.drawn, c.camera, &screen));
  }
  EXPECT_EQ(digests[0], digests[1]);
  EXPECT_EQ(digests[0], digests[2]);
}

}  // namespace
