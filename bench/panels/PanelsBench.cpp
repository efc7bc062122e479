// The panels at 640 x 480: the information panel of a tank with its pop-up, the selection panel of 1 000 units
// of 8 kinds, the army panel of 2 000 own objects among 20 000, a unit-index frame, the view centred on 1 000
// units, and the "printinfo" dump of the default data.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchFonts.h"
#include "bench/support/FigureReporter.h"
#include "engine/graphics/Bitmap.h"
#include "engine/platform/Application.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "game/world/Player.h"
#include "game/world/Unit.h"
#include "game/world/World.h"
#include "tests/game/interface/QuietScreens.h"
#include "tests/support/FakeRoles.h"

namespace {

// Times the interface's panels, its unit index, its view centring and its menu dump on one large
// scene shared by all figures. Each work function first puts the shared state it depends on, such
// as the selection or the shown screen, in place and then makes one interface call. The benchmarks
// loop over these functions; main then runs them again through Median, and the printed figures
// come from those single runs. A missing font or schema file makes the benchmarks that need it
// skip with an error.
constexpr int32_t kWorldObjects = 20000;
constexpr int32_t kOwnObjects = 2000;
constexpr int32_t kSelected = 1000;
constexpr int32_t kKinds = 8;
constexpr int32_t kUnitTypes = 80;

using interfacetest::QuietScreens;

class KeyTable : public Application {};

// Roles whose pictures are one icon for every name asked for.
class IconRoles : public testsupport::FakeRoles {
 public:
  IconRoles() {
    icon.Create(40, 40);
    icon.Fill(0x406080);
  }
  // The caller gets a pointer to the shared icon, which stays owned by the roles and lives as long
  // as they do.
  int32_t GetBitmap(const String&, Bitmap** picture) override {
    *picture = &icon;
    return 1;
  }
  Bitmap icon;
};

// A world of 20 000 objects, 2 000 of them the local player's, with the interface over it at 640 x 480.
struct PanelScene {
  PanelScene() {
    // Covers the 20 000 objects and the 80 unit types, 20 080 Units.
    world.pools.Size(4100);  // 20 500 Unit slots
    world.SetMapSize(128, 128, 48, 48);
    view = std::make_unique<WorldView>(world, context, roles.settingsRecord, schema);
    roles.shownState = GameScreen::Playing;
    GuiLayout& layout = roles.layout;
    layout.ViewRect = Rect(0, 0, 640, 340);
    layout.UpdateRegionLR = Point(640, 340);
    // InfoPanelWork repeats these numbers for its mouse position: 358 + 166 - 20 = 504 and 356 +
    // 20 = 376. Change both together, or the pop-up drops out of the figure.
    layout.InfoPos = Point(358, 356);
    layout.InfoSize = Point(166, 120);
    layout.InfoIconSize = 40;
    layout.InfoProgress = 36;
    layout.ItemStatsPos = Point(536, 226);
    layout.ItemStatsSize = Point(100, 44);
    layout.ItemDescPos = Point(536, 268);
    layout.ItemDescSize = Point(100, 68);
    layout.ItemBigIconSize = Point(96, 96);
    layout.LoadingScreenSpacing = 8;
    ui = std::make_unique<Interface>(screens, roles.Roles(), *view, world, keys, controls);
    // The chain stops at the first font that fails to load, and Run then skips its benchmarks.
    fontsLoaded = benchsupport::LoadMenuFont(small, "fonts/sans10.bmp") &&
                  benchsupport::LoadMenuFont(text, "fonts/sans12.bmp") &&
                  benchsupport::LoadMenuFont(menu, "fonts/sansbold15.bmp");
    screen.Create(640, 480);
    unitOrders.Create(112, 16);
    PanelLook& look = ui->panelLook;
    look.target = &screen;
    look.itemStats = look.status = look.groupIcon = look.radar = look.techStats = look.buttons = &small;
    look.itemDesc = look.messages = &text;
    look.menu = &menu;
    look.unitOrders = &unitOrders;
    for (int32_t i = 0; i < PanelLook::kPaletteSize; ++i) look.palette[i] = 0x050505u * uint32_t(i);
    me.Number = 1;
    me.Name = "Me";
    other.Number = 2;
    world.localPlayer = &me;
    static const char* const kNames[kKinds] = {"Rover Tank", "Flak Track", "Rifleman", "Gunship",
                                               "Gunboat",    "Engineer",   "Salvager", "Submarine"};
    for (int32_t i = 0; i < kWorldObjects; ++i) {
      Unit* unit = new Unit();
      // 20000 / 2000 = 10, so every tenth object, from index 0 on, is the local player's.
      const bool own = i % (kWorldObjects / kOwnObjects) == 0;
      unit->Owner = own ? &me : &other;
      unit->Name = kNames[i % kKinds];
      unit->ClassFlags |= ClassFlag::Unit | ClassFlag::Attackable | ClassFlag::Built | ClassFlag::Gun |
                          (i % 3 == 0   ? ClassFlag::Ground
                           : i % 3 == 1 ? ClassFlag::Airborne
                                        : ClassFlag::Surface);
      // Multiples of 50 are also multiples of 10, so all 400 buildings are the local player's.
      if (i % 50 == 0) unit->ClassFlags |= ClassFlag::Building | ClassFlag::Static;
      if (i % 70 == 0) unit->PowerReserve = 10;
      unit->MaxHealth = 100;
      unit->Health = float(10 + i % 90);
      // Coordinates stay below 6000, within the map's 128 * 48 = 6144.
      unit->Pos = Vector2D(float((i * 97) % 6000), float((i * 61) % 6000));
      world.objects.Add(unit);
      world.playerObjects.Add(unit);
      // Takes the first 1 000 own objects, indices 0 to 9990. These are borrowed pointers; the
      // objects are deleted through world.objects.
      if (own && selection.Count() < kSelected) selection.Add(unit);
    }
    // Object 0 is an own "Rover Tank"; it alone gets range, attack and repeat rate, for the
    // information panel to show.
    tank = world.objects[0];
    tank->Range = 200;
    tank->Attack = 30;
    tank->RepeatRate = 1.5f;
    for (int32_t i = 0; i < kUnitTypes; ++i) {
      Unit* type = new Unit();
      type->Name = String("Type ") + String(static_cast<int>(i));
      type->ClassFlags |= ClassFlag::Unit | (i % 4 == 0 ? ClassFlag::Building : ClassFlag::Commandable);
      type->Cost = float(100 + i);
      type->BuildTime = 10;
      world.definitions.unitTypes.Add(type);
    }
    background.Create(640, 480);
    background.Fill(0x203040);
    // The interface reads its schema through the roles, from the document they hold.
    schemaLoaded = roles.schemaDocument.LoadFile("schema.xml");
    // Null when the document has no top-level menu; a menu is then built from the schema's types.
    dumpMenu = roles.schemaDocument.FirstChildElement("menu");
    if (!dumpMenu) {
      everyType.Parse("<menu><group Name=\"All\"/></menu>");
      TiXmlElement* group = everyType.FirstChildElement()->FirstChildElement();
      const TiXmlElement* types = roles.schemaDocument.FirstChildElement("schema");
      // Without a schema element the loop does not run and the group stays empty.
      for (const TiXmlElement* type = types ? types->FirstChildElement() : nullptr; type;
           type = type->NextSiblingElement()) {
        TiXmlElement item("item");
        // A type without a Name gives an empty Unit, so no null pointer reaches SetAttribute.
        item.SetAttribute("Unit", type->Attribute("Name") ? type->Attribute("Name") : "");
        // TinyXML inserts a copy, so the local item may go out of scope.
        group->InsertEndChild(item);
      }
      dumpMenu = everyType.FirstChildElement();
    }
  }
  // Each object is also listed in playerObjects and perhaps in a selection, so only world.objects
  // is used for deleting. The lists are then cleared so that none keeps dangling pointers, and the
  // interface goes before the fonts and bitmaps its look points to.
  ~PanelScene() {
    for (Unit* unit : world.objects) delete unit;
    for (Unit* type : world.definitions.unitTypes) delete type;
    world.objects.Clear();
    world.playerObjects.Clear();
    world.definitions.unitTypes.Clear();
    me.Selection.Members.Clear();
    world.localPlayer = nullptr;
    ui.reset();
    view.reset();
  }
  // Replaces the selection. The argument must not be the player's own Members array, which is
  // emptied before the copy.
  void Select(const Array<Unit*>& units) {
    me.Selection.Members.Clear();
    for (Unit* unit : units) me.Selection.Members.Add(unit);
  }

  World world;
  TiXmlDocument schema;
  FrameContext context;
  IconRoles roles;
  QuietScreens screens;
  KeyTable keys;
  ControlSettings controls;
  std::unique_ptr<WorldView> view;
  std::unique_ptr<Interface> ui;
  Font small, text, menu;
  bool fontsLoaded = false;
  Bitmap screen, unitOrders, background;
  Player me, other;
  Unit* tank = nullptr;
  Array<Unit*> selection;
  TiXmlDocument everyType;
  const TiXmlElement* dumpMenu = nullptr;
  bool schemaLoaded = false;
};

// Built at the first call and kept until the program exits. The benchmarks make that call in their
// font or schema check, so the building stays out of the timed loop.
PanelScene* Scene() {
  static PanelScene scene;
  return &scene;
}

// The work of each figure, on the shared scene.
void InfoPanelWork() {
  PanelScene& scene = *Scene();
  Array<Unit*> one;
  one.Add(scene.tank);
  scene.Select(one);
  // The mouse rests on the icon, so the tank's pop-up shows too.
  scene.ui->mouseDispatch.mouse = Point(358 + 166 - 20, 356 + 20);
  scene.ui->DrawInfoPanel(false);
}
void SelectionPanelWork() {
  PanelScene& scene = *Scene();
  // Moves the mouse off the icon where InfoPanelWork leaves it.
  scene.ui->mouseDispatch.mouse = Point(1, 1);
  // Refills only when another figure has changed the selection, so repeated runs time the drawing
  // and not 1 000 additions.
  if (scene.me.Selection.Members.Count() != kSelected) scene.Select(scene.selection);
  scene.ui->DrawInfoPanel(false);
}
void ArmyPanelWork() {
  PanelScene& scene = *Scene();
  // The same DrawInfoPanel call shows the army panel when nothing is selected.
  scene.me.Selection.Members.Clear();
  scene.ui->DrawInfoPanel(false);
}
void UnitIndexWork() {
  PanelScene& scene = *Scene();
  scene.roles.shownState = GameScreen::UnitIndex;
  scene.ui->DrawUnitIndex(false, &scene.background);
  // The other figures share the scene and expect the Playing screen.
  scene.roles.shownState = GameScreen::Playing;
}
void CentreWork() {
  PanelScene& scene = *Scene();
  scene.ui->CenterViewOnCluster(scene.selection);
}

// The dump of the default data's build menus: the schema's top-level menu, or, before it has one, a menu of every
// type.
size_t dumpBytes = 0;
void DumpWork() {
  PanelScene& scene = *Scene();
  // Keeps the size of the last dump for main to print.
  dumpBytes = size_t(scene.ui->DumpMenusHtml(scene.dumpMenu).length);
}

// The median of single runs, in seconds.
double Median(const std::function<void()>& work, int32_t runs) {
  std::vector<double> times;
  for (int32_t i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    // The clock is read before the vector can grow, so that cost is not counted.
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  // Needs at least one run. An odd count has a true middle: 301 runs give index 150.
  return times[times.size() / 2];
}

void Run(benchmark::State& state, void (*work)()) {
  if (!Scene()->fontsLoaded) {
    state.SkipWithError("the build's fonts are missing (run from the build folder)");
    return;
  }
  for (auto _ : state) work();
}

void BM_InfoPanel(benchmark::State& state) { Run(state, InfoPanelWork); }
void BM_SelectionPanel(benchmark::State& state) { Run(state, SelectionPanelWork); }
void BM_ArmyPanel(benchmark::State& state) { Run(state, ArmyPanelWork); }
void BM_UnitIndex(benchmark::State& state) { Run(state, UnitIndexWork); }
void BM_CenterViewOnCluster(benchmark::State& state) { Run(state, CentreWork); }
void BM_PrintInfo(benchmark::State& state) {
  // Checks the schema instead of going through Run, whose condition is the fonts.
  if (!Scene()->schemaLoaded) {
    state.SkipWithError("schema.xml is missing (run from the build folder)");
    return;
  }
  for (auto _ : state) DumpWork();
}

}  // namespace

BENCHMARK(BM_InfoPanel)->MinTime(0.3);
BENCHMARK(BM_SelectionPanel)->MinTime(0.3);
BENCHMARK(BM_ArmyPanel)->MinTime(0.3);
BENCHMARK(BM_UnitIndex)->MinTime(0.3);
BENCHMARK(BM_CenterViewOnCluster)->MinTime(0.3);
BENCHMARK(BM_PrintInfo)->MinTime(0.3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::FigureReporter reporter(benchsupport::FigureReporter::Clock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A nonzero code ends the program before any median is taken or printed.
  if (reporter.ExitCode() != 0) return reporter.ExitCode();
  // Seconds to microseconds: 0.00025 s prints as 250.0 us.
  const double info = Median(InfoPanelWork, 301) * 1e6;
  const double selection = Median(SelectionPanelWork, 301) * 1e6;
  const double army = Median(ArmyPanelWork, 301) * 1e6;
  std::printf("info panel: %.1f us\n", info);
  std::printf("selection panel: %.1f us\n", selection);
  std::printf("army panel: %.1f us\n", army);
  std::printf("unit index: %.3f ms\n", Median(UnitIndexWork, 101) * 1e3);
  std::printf("CenterViewOnCluster: %.3f ms\n", Median(CentreWork, 101) * 1e3);
  std::printf("printinfo: %.3f ms\n", Median(DumpWork, 21) * 1e3);
  // Valid only after the dump's median above, whose runs set dumpBytes.
  std::printf("printinfo bytes: %zu bytes\n", dumpBytes);
  // The slowest of the three panels stands for them all.
  std::printf("panels: %.1f us\n", std::max(info, std::max(selection, army)));
  benchmark::Shutdown();
  return 0;
}
