// The command panel of a laboratory at 640 x 480 among 20 000 objects: its 14 technologies' states, the menu
// drawn and the overlays (other players' research squares, the item in production) once per redrawn frame; and
// the menu rebuilt for it with the icons in the cache.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/FigureReporter.h"
#include "engine/graphics/Bitmap.h"
#include "engine/platform/Application.h"
#include "engine/text/Font.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"
#include "tests/game/interface/QuietScreens.h"
#include "tests/support/FakeRoles.h"

namespace {

// Times a laboratory's command panel, both rebuilding its menu and redrawing it, in a crowded
// world. LabScene loads a generated schema, creates the players, interface and objects, and
// selects the laboratory so that the panel has something to show. main makes the one scene and
// publishes it through a global pointer before the benchmarks run. The menu has to be built before
// the area is drawn, so each user of DrawCommandArea calls BuildCommandMenu first. main then times
// 2000 single redraws for the median.
constexpr int32_t kObjects = 20000;
constexpr int32_t kTechnologies = 14;

// Adds nothing to Application; the interface takes it as its source of keys, and no window is
// opened.
class KeyTable : public Application {};

// A font of solid 6 x 8 blocks for the codes 32-255, drawn as a plain copy.
void MakeBlockFont(Font& font) {
  Bitmap& strip = font.GetStrip();
  strip.Create(224 * 7, 9);
  strip.Fill(0);
  for (int code = 32; code < 256; ++code) {
    const int pen = (code - 32) * 7;
    for (int x = 0; x < 6; ++x) {
      // Row 0 marks the width of each glyph; the body is in rows 1 to 8.
      strip.PutPixel(pen + x, 0, 0x00FFFF);
      // The code is mixed into the colour, so each glyph differs and none equals the background 0:
      // code 65 gives 0x010041.
      for (int y = 1; y <= 8; ++y) strip.PutPixel(pen + x, y, 0x010000u | uint32_t(code));
    }
  }
  font.BuildGlyphsFromStrip();
  FontAppearance look;
  look.style = FontStylePlain;
  font.SetAppearance(look);
}

// Every icon comes from the cache.
class CachedPictures : public testsupport::FakeRoles {
 public:
  CachedPictures() { icon.Create(40, 40); }
  // Any name gets the same 40 x 40 icon. It stays a member of this object, so the caller must not
  // free it.
  int32_t GetBitmap(const String&, Bitmap** picture) override {
    *picture = &icon;
    return 1;
  }
  Bitmap icon;
};

std::string LabSchema() {
  std::string schema = "<schema><unit Name=\"Lab\" Id=\"9\" Cost=\"1200\" BuildTime=\"30\" MaxHealth=\"1200\">"
                       "<classes><class Name=\"Lab\"/><class Name=\"Factory\"/><class Name=\"Building\"/></classes>"
                       "<menu><group Id=\"308\" Name=\"Research\">";
  // The menu refers to technologies by name, and the next loop defines them, so both must use the
  // same count and spelling. The technologies take the ids 60 to 73, clear of 9 and 33.
  for (int32_t i = 0; i < kTechnologies; ++i) schema += "<item Unit=\"Tech " + std::to_string(i) + "\"/>";
  schema += "</group></menu></unit><unit Name=\"Tank\" Id=\"33\" Cost=\"350\" BuildTime=\"8\" MaxHealth=\"300\"/>";
  for (int32_t i = 0; i < kTechnologies; ++i)
    schema += "<unit Name=\"Tech " + std::to_string(i) + "\" Id=\"" + std::to_string(60 + i) +
              "\" Type=\"Stat\" Cost=\"800\" BuildTime=\"40\" TechPoints=\"1\"/>";
  for (const char* order : {"Build Fast", "Dequeue All", "Lock View", "Salvage"})
    schema += std::string("<unit Name=\"") + order + "\" Id=\"200\" UnitOrder=\"1\"/>";
  return schema + "</schema>";
}

struct LabScene {
  LabScene() {
    world.pools.Size(kObjects / 4);
    world.SetMapSize(128, 128, 48, 48);
    schema.Parse(LabSchema().c_str());
    world.definitions.schemaDocument = &schema;
    // The definitions must be loaded before any object is made, since the laboratory, technologies
    // and tanks below are all created by name.
    world.definitions.LoadUnits(&schema, &context, false);
    for (int32_t i = 0; i < 4; ++i) {
      players[i].Number = i + 1;
      players[i].Color = 0x3060C0u + uint32_t(i) * 0x302010u;
      players[i].counts.Credits = 5000;
      players[i].ResearchPoints = 20;
      players[i].MetalStorageTotal = 10000;
      world.players.Add(&players[i]);
    }
    Player* local = &players[0];
    world.localPlayer = local;
    local->ai.AgentsCount = 1;  // every other player's research shows
    // The view gets an empty schema, unlike the world, which uses the generated one.
    view = std::make_unique<WorldView>(world, context, fake.settingsRecord, emptySchema);
    fake.shownState = GameScreen::Playing;
    fake.layout.ViewRect = Rect(0, 0, 640, 340);
    fake.layout.NarrowGui = true;
    ui = std::make_unique<Interface>(screens, fake.Roles(), *view, world, keys, controls);
    screen.Create(640, 480);
    background.Create(300, 124);
    MakeBlockFont(font);
    CommandMenu& menu = ui->commandMenu;
    menu.Target = &screen;
    menu.TabFont = &font;
    menu.IconFont = &font;
    menu.Background = &background;
    menu.SetLayout(300, 374, 292, 104, 300, 356, 292, 16, 5, 40, 2);
    for (int32_t i = 0; i < Interface::CommandLook::kPaletteSize; ++i) ui->commandLook.palette[i] = 0x010203u * uint32_t(i);

    lab = world.StartBuilding("Lab", local, false);
    // Set by hand, because the building has only just been started and should count as finished.
    lab->ClassFlags |= ClassFlag::Built;
    // "Tech 3" is both the item in production and the queue's entry. A time of 10 against its
    // BuildTime of 40 puts it part of the way through.
    lab->ProducedType = world.definitions.FindUnitDef("Tech 3");
    lab->ProductionTime = 10;
    lab->BuildQueue.Add(String("Tech 3"));
    world.playerObjects.Add(lab);
    // The others hold some technologies each; the rest of the world is tanks of every side.
    for (int32_t i = 1; i < kObjects; ++i) {
      Unit* object = nullptr;
      if (i < 30) {
        object = new Unit();
        world.CreateUnitByName(("Tech " + std::to_string(i % kTechnologies)).c_str(), object);
        object->ClassFlags |= ClassFlag::Built;
        // The owner index runs from 1 to 3, so the local player gets none of these: object 5 is
        // "Tech 5" of players[3]. The 29 objects cover all 14 technologies at least twice.
        object->Owner = &players[1 + i % 3];
      } else {
        object = new Unit();
        world.CreateUnitByName("Tank", object);
        object->Owner = &players[i % 4];
      }
      // Objects go straight into this list, so the destructor has to take them out by hand.
      world.playerObjects.Add(object);
    }
    local->Selection.Members.Add(lab);
  }
  ~LabScene() {
    // The interface holds a reference to the view, and the view to the world, so they are released
    // in that order before the objects go.
    ui.reset();
    view.reset();
    // Unlinking takes an object out of the derived lists, so the list is emptied before.
    Array<Unit*> objects;
    // The copy keeps the pointers, so the objects can still be walked once the world's own list is
    // empty.
    objects.Copy(world.playerObjects);
    world.playerObjects.Clear();
    for (Unit* object : objects) world.UnlinkObject(object);
    world.players.Clear();
    world.localPlayer = nullptr;
  }
  // States come first so that the menu is drawn with current ones; the information is drawn last,
  // over the finished menu.
  void DrawCommandArea() {
    ui->UpdateCommandButtonStates();
    ui->commandMenu.Draw(true);
    ui->DrawCommandInfo();
  }

  World world;
  TiXmlDocument schema;
  TiXmlDocument emptySchema;
  FrameContext context;
  CachedPictures fake;
  interfacetest::QuietScreens screens;
  KeyTable keys;
  ControlSettings controls;
  std::unique_ptr<WorldView> view;
  std::unique_ptr<Interface> ui;
  Bitmap screen;
  Bitmap background;
  Font font;
  Player players[4];
  Unit* lab = nullptr;
};

// Does not own the scene: it points at main's local while the benchmarks run and is null
// otherwise.
LabScene* scene = nullptr;

void BM_BuildCommandMenu(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(scene->ui->BuildCommandMenu());
}

void BM_CommandArea(benchmark::State& state) {
  // Built here, untimed, so this benchmark also works when a filter leaves the other one out.
  scene->ui->BuildCommandMenu();
  for (auto _ : state) {
    scene->DrawCommandArea();
    benchmark::DoNotOptimize(scene->screen.pixels);
  }
}

}  // namespace

BENCHMARK(BM_BuildCommandMenu)->MinTime(0.5);
BENCHMARK(BM_CommandArea)->MinTime(0.5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  LabScene lab;
  scene = &lab;
  benchsupport::FigureReporter reporter(benchsupport::FigureReporter::Clock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The redrawn command area's median over single frames, as a frame sees it.
  lab.ui->BuildCommandMenu();
  std::vector<double> frames;
  for (int32_t i = 0; i < 2000; ++i) {
    const auto start = std::chrono::steady_clock::now();
    lab.DrawCommandArea();
    frames.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  // Only the middle element is needed, so a partial sort is enough: with 2000 frames it puts the
  // right value at index 1000.
  std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
  std::printf("BuildCommandMenu: %.3f ms\n", reporter.Seconds("BM_BuildCommandMenu") * 1e3);
  // These times are already in microseconds, unlike the line above, which converts seconds to
  // milliseconds.
  std::printf("commandmenu: %.1f us\n", frames[frames.size() / 2]);
  std::fflush(stdout);
  // Cleared before the scene is destroyed at the end of main, so the pointer does not outlive it.
  scene = nullptr;
  benchmark::Shutdown();
  return reporter.ExitCode();
}
