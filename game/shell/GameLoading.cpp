// The loading screen and the way into a game and back: the mutator, landscape and climate picks, the picture,
// notice and panels of the loading screen, the coupon request, the definitions, the new or loaded world, and the
// return to the title.
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "engine/platform/Stopwatch.h"
#include "engine/text/Font.h"
#include "game/frontend/FrontEndTexts.h"
#include "game/services/UtcDate.h"
#include "game/shell/Game.h"
#include "game/shell/LoadingScreen.h"

namespace {

// A game that cannot start is logged and told at once, in a pop-up over the title that comes back, and once:
// the program's exit has nothing left to report.
void ShowStartFailure(Game& game, const char* what, int32_t code) {
  char text[1024];
  std::snprintf(text, sizeof(text), "%s\r\n%s\r\nError code: 0x%x.", what, DescribeResult(code),
                static_cast<uint32_t>(code));
  game.Log("%s\n", text);
  game.ChangeState(GameState::Title);
  game.frontEnd.screens.ShowNotice(text);
  game.SetLogBuffered(false);
}

// The element children of the top-level elements named parent, in document order (the merged schema keeps each
// file's top-level elements side by side).
void CollectChildren(const TiXmlNode* root, const char* parent, const char* child, Array<const TiXmlElement*>& out) {
  out.Clear();
  for (const TiXmlElement* top = root ? root->FirstChildElement(parent) : nullptr; top;
       top = top->NextSiblingElement(parent)) {
    for (const TiXmlElement* element = top->FirstChildElement(child); element;
         element = element->NextSiblingElement(child))
      out.Add(element);
  }
}

const char* NameOf(const TiXmlElement* element) {
  const char* name = element ? element->Attribute("Name") : nullptr;
  return name ? name : "";
}

// Whether a schema element lists the class among its "classes".
bool HasClassName(const TiXmlElement* element, const char* className) {
  for (const TiXmlElement* classes = element->FirstChildElement("classes"); classes;
       classes = classes->NextSiblingElement("classes")) {
    for (const TiXmlElement* entry = classes->FirstChildElement("class"); entry;
         entry = entry->NextSiblingElement("class")) {
      const char* name = entry->Attribute("Name");
      if (name && std::strcmp(name, className) == 0) return true;
    }
  }
  return false;
}

bool IsIntelUnit(const TiXmlElement* element) {
  // Units the player sees and builds; the hidden ones that only carry statistics are left out.
  return (HasClassName(element, "Commandable") || HasClassName(element, "Building")) &&
         !HasClassName(element, "NotPlayerControlled");
}

bool IsTechnology(const TiXmlElement* element) {
  const char* type = element->Attribute("Type");
  return (type && std::strcmp(type, "Stat") == 0) || HasClassName(element, "Stat");
}

// A random element of the list that qualifies, each tried at most once from a random start; null when none
// does. Picks come from the pictures' and sounds' stream, so a loading screen never changes a world.
template <typename Qualifies>
const TiXmlElement* PickQualifying(const Array<const TiXmlElement*>& list, Qualifies qualifies) {
  const int32_t count = list.Count();
  if (count == 0) return nullptr;
  const int32_t start = RandomRange(0, count);
  for (int32_t i = 0; i < count; ++i) {
    const TiXmlElement* element = list[(start + i) % count];
    if (qualifies(element)) return element;
  }
  return nullptr;
}

// A name of a null-terminated table, "" past its end.
const char* NameAt(const char* const* names, int32_t index) {
  for (int32_t i = 0; names && names[i]; ++i)
    if (i == index) return names[i];
  return "";
}

// The text of a language table's format of one argument of the kind ('s' or 'd'), or the English default when the
// translation's conversion differs.
const char* CheckedFormat(const char* format, const char* fallback, char kind) {
  const char* percent = std::strchr(format, '%');
  if (!percent || percent[1] != kind || std::strchr(percent + 1, '%')) return fallback;
  return format;
}

// Up to three of the element's numbers, "Cost 350  Speed 70  Range 200": the facts line of its panel.
String FactsOf(const TiXmlElement* element) {
  static const char* const kFacts[][2] = {
      {"Cost", "Cost"}, {"MaxHealth", "Health"}, {"Speed", "Speed"}, {"Range", "Range"}, {"BuildTime", "Time"}};
  String facts;
  int32_t shown = 0;
  for (const auto& fact : kFacts) {
    int value = 0;
    if (shown == 3 || element->QueryIntAttribute(fact[0], &value) != TIXML_SUCCESS || value <= 0) continue;
    char part[48];
    std::snprintf(part, sizeof(part), "%s%s %d", shown ? "   " : "", fact[1], value);
    facts += part;
    ++shown;
  }
  return facts;
}

}  // namespace

int32_t Game::DrawInitGame() {
  SetLogBuffered(true);
  Stopwatch shown;
  const int32_t pooled = ResetWorldForNewGame();
  if (Failed(pooled)) return pooled;
  if (!ChooseGameRules()) return S_OK;
  const int32_t drawn = DrawLoadingScreen();
  if (Failed(drawn)) return drawn;
  RequestCouponIfDue();
  frontEnd.screens.UpdateLoadingBar(0, 0.0f);
  shown.Restart();
  const int32_t loaded = LoadDefinitions();
  if (Failed(loaded)) return loaded;
  if (!MakeWorld()) return S_OK;
  HoldLoadingScreen(shown.Elapsed());
  EnterNewGame();
  return S_OK;
}

int32_t Game::ResetWorldForNewGame() {
  const int32_t countries = world.playerTables.Count();
  if (settings.PlayerTeam < 0 || countries <= 0) settings.PlayerTeam = 0;
  if (countries > 0 && settings.PlayerTeam > countries - 1) settings.PlayerTeam = countries - 1;
  frontEnd.input.ReleaseTitlePictures();
  // Every game starts from an empty world in pools of the configured size, with room on top for every object the
  // map may hold; types already in them stay.
  hosts.session.ResetWorld();
  const int32_t pooled = world.ResetPools(settings.MemoryPoolSize, terrainMap.MapObjectSlots(settings.MapSize));
  if (Failed(pooled)) {
    HResultText(pooled, "Error loading units.  The object pools for MemoryPoolSize %d cannot be made.",
                settings.MemoryPoolSize);
    return pooled;
  }
  // The game's world starts from the game's seed before anything of it, its map included, draws from the world's
  // stream: every game of a repeatable run from the run's seed, so each repeats; otherwise a seed of its own.
  world.NewGame(startup.settingsLoad.repeatable ? startup.settingsLoad.seed : RunSeed());
  return pooled;
}

bool Game::ChooseGameRules() {
  TiXmlNode* root = &startup.schema.Document();
  Array<const TiXmlElement*> list;

  // Mutator: held to the list; its units are the ones the game does not allow.
  CollectChildren(root, "mutators", "mutator", list);
  if (list.Count() == 0) {
    ShowStartFailure(*this, "Error creating game.  The data lists no mutators.", E_FAIL);
    return false;
  }
  if (settings.Mutator < 0) settings.Mutator = 0;
  if (settings.Mutator > list.Count() - 1) settings.Mutator = list.Count() - 1;
  newGame.mutatorName = NameOf(list[settings.Mutator]);
  settings.MutatorName = newGame.mutatorName;
  Campaign::ReadUnitList(list[settings.Mutator], world.definitions.mutatorNotAllowed);

  // Landscape and climate: 0 picks one at random each game, from the world's stream (they make the world);
  // the settings keep 0.
  CollectChildren(root, "terrain", "terrainlayout", list);
  if (list.Count() == 0) {
    ShowStartFailure(*this, "Error creating game.  The data lists no landscapes.", E_FAIL);
    return false;
  }
  int32_t landscape =
      settings.Landscape < 0 ? 0 : (settings.Landscape > list.Count() ? list.Count() : settings.Landscape);
  if (landscape == 0) landscape = 1 + world.random.Range(0, list.Count());
  newGame.landscapeName = NameOf(list[landscape - 1]);
  CollectChildren(root, "terrain", "terraintexture", list);
  if (list.Count() == 0) {
    ShowStartFailure(*this, "Error creating game.  The data lists no climates.", E_FAIL);
    return false;
  }
  int32_t climate = settings.Climate < 0 ? 0 : (settings.Climate > list.Count() ? list.Count() : settings.Climate);
  if (climate == 0) climate = 1 + world.random.Range(0, list.Count());
  newGame.climateName = NameOf(list[climate - 1]);
  return true;
}

void Game::GatherLoadingSettings(Array<String>& lines) {
  const GameMenus& menus = frontEnd.menus;
  const bool english = settings.Language == 0;
  char line[256];
  // Each number's text is a format of one argument from the language table, checked before it is used.
  const auto addOne = [&](int32_t number, const char* fallback, const char* value) {
    std::snprintf(line, sizeof(line), CheckedFormat(GetText(number, fallback), fallback, 's'), value ? value : "");
    lines.Add(String(line));
  };
  addOne(610, "Country %s",
         world.localPlayer                                  ? world.localPlayer->Name.Text()
         : world.playerTables.Count() > settings.PlayerTeam ? world.playerTables.GetName(settings.PlayerTeam).Text()
                                                            : "");
  std::snprintf(line, sizeof(line), CheckedFormat(GetText(210, "Players %d"), "Players %d", 'd'), settings.NumPlayers);
  lines.Add(String(line));
  addOne(211, "Difficulty %s", NameAt(menus.PlayerTypeNames(), settings.Difficulty));
  std::snprintf(line, sizeof(line), "%s %s", GetText(353, "Map Size"), NameAt(menus.MapSizeNames(), settings.MapSize));
  lines.Add(String(line));
  if (english || settings.Landscape != 0)
    addOne(212, "Landscape %s",
           GetText(439 + settings.Landscape, newGame.landscapeName.Text() ? newGame.landscapeName.Text() : ""));
  if (english || settings.Climate != 0)
    addOne(213, "Climate %s",
           GetText(459 + settings.Climate, newGame.climateName.Text() ? newGame.climateName.Text() : ""));
  addOne(214, "Mutator %s",
         GetText(480 + settings.Mutator, newGame.mutatorName.Text() ? newGame.mutatorName.Text() : ""));
  addOne(215, "Victory Type %s", NameAt(menus.VictoryTypeNames(), settings.VictoryType));
  addOne(216, "Reveal Map %s", NameAt(menus.RevealMapNames(), settings.RevealMap));
}

void Game::DescribeForLoading(const TiXmlElement* element, LoadingPanel& panel) {
  // The name and the description in the chosen language, as the unit index shows them, and a few of its numbers;
  // the interface draws it all when the type's icon can be had.
  int id = 0;
  element->QueryIntAttribute("Id", &id);
  const char* name = NameOf(element);
  const char* description = element->Attribute("Desc");
  panel.title = GetText(1000 + 2 * id, name);
  panel.text = GetText(1001 + 2 * id, description ? description : "");
  panel.facts = FactsOf(element);
  panel.described = gameInterface.LoadItemIcon(FactsOfElement(element), true) != nullptr;
}

int32_t Game::DrawLoadingScreen() {
  TiXmlNode* root = &startup.schema.Document();
  LoadingScreenContent content;

  // The loading picture, at the back buffer's height.
  Bitmap* picture = nullptr;
  if (Succeeded(LoadResPicture("loading.jpg", &picture)) && picture && picture->pixels) {
    if (picture->height != backBuffer.height && picture->height > 0)
      picture->Resize(backBuffer.height * picture->width / picture->height, backBuffer.height, 0, 0);
    content.background = picture;
  }
  content.notice = GetText(609, DemoNoticeDefault());

  // The climate's picture, shown from a random corner of its own when it is larger than its box.
  char name[160];
  std::snprintf(name, sizeof(name), "climates\\%s.jpg", newGame.climateName.Text() ? newGame.climateName.Text() : "");
  Bitmap* climatePicture = nullptr;
  const GuiLayout& layout = guiLayout;
  if (Succeeded(LoadResPicture(name, &climatePicture)) && climatePicture && climatePicture->pixels) {
    const int32_t spanX = climatePicture->width - layout.LoadingLocationSize.x;
    const int32_t spanY = climatePicture->height - layout.LoadingLocationSize.y;
    content.preview = climatePicture;
    content.previewOffset = Point(spanX > 0 ? RandomRange(0, spanX) : 0, spanY > 0 ? RandomRange(0, spanY) : 0);
  }
  GatherLoadingSettings(content.settings);

  // A tip, only in the default language.
  Array<const TiXmlElement*> list;
  CollectChildren(root, "gametipsall", "item", list);
  Array<const TiXmlElement*> more;
  CollectChildren(root, "gametipspc", "item", more);
  for (const TiXmlElement* element : more) list.Add(element);
  if (list.Count() > 0 && settings.Language == 0) {
    const char* tip = list[RandomRange(0, list.Count())]->Attribute("Desc");
    content.tip.heading = "TACTICS";
    content.tip.text = tip ? tip : "";
  }

  // A unit and a technology of the schema, described from their elements: nothing is made for them, so they
  // take no world ids and no pool slots.
  const TiXmlElement* schemaElement = root->FirstChildElement("schema");
  if (!schemaElement) {
    HResultText(E_FAIL, "The data has no schema element.");
    return E_FAIL;
  }
  list.Clear();
  for (const TiXmlElement* element = schemaElement->FirstChildElement(); element;
       element = element->NextSiblingElement())
    list.Add(element);
  content.unit.heading = GetText(203, "UNIT INTEL");
  const TiXmlElement* unit = PickQualifying(list, IsIntelUnit);
  if (unit) DescribeForLoading(unit, content.unit);
  content.tech.heading = GetText(206, "TECH BRIEF");
  const TiXmlElement* technology = PickQualifying(list, IsTechnology);
  if (!technology) {
    HResultText(E_FAIL, "The data has no technology to show.");
    return E_FAIL;
  }
  DescribeForLoading(technology, content.tech);

  LoadingScreenFonts fonts;
  fonts.notice = FindFont("TechStats");
  fonts.text = FindFont("Messages");
  fonts.heading = backBuffer.width < 800 || backBuffer.height < 600 ? fonts.text : FindFont("Buttons");
  if (!fonts.heading) fonts.heading = fonts.text;
  const LoadingScreenLayout at = ::DrawLoadingScreen(backBuffer, layout, fonts, content);
  // The unit and the technology: described as loaded when their types are, else from their elements' values.
  const int32_t s = std::max(layout.LoadingScreenSpacing, 1);
  const auto describe = [&](const TiXmlElement* element, const LoadingPanel& panel, const Rect& box) {
    if (!element || !panel.described || box.bottom - box.top <= 2 * s) return;
    gameInterface.FormatItemDescription(fonts.text, element,
                                        Rect(box.left + s, box.top + s, box.right - s, box.bottom - s));
  };
  describe(unit, content.unit, at.unitBox);
  describe(technology, content.tech, at.techBox);
  // The location's heading lines up with the other headings.
  if (at.preview.right - at.preview.left > 2 * s)
    gameInterface.DrawMessageLine(GetText(205, "LOCALE"),
                                  Rect(at.preview.left - s, at.preview.top, at.preview.right, at.preview.bottom));
  ReleaseBitmap("hires\\loading.jpg");
  char shownName[192];
  std::snprintf(shownName, sizeof(shownName), "hires\\%s", name);
  ReleaseBitmap(shownName);
  Log("DrawInitGame loaded units.\n");
  return S_OK;
}

void Game::RequestCouponIfDue() {
  // A coupon is asked for off the main thread when one is due; its answer is taken at a later game start.
  const int64_t now = CurrentUtcSeconds();
  if (IsCouponRequestDue(settings, now) &&
      newGame.couponRequest.Poll(settings, now) != CouponRequest::Status::Waiting) {
    const int32_t hours = static_cast<int32_t>(settings.TimePlayed / 3600.0f);
    if (newGame.couponRequest.Start(hours, profile, settings.SendReports, now)) Log("Coupon requested\n");
  }
}

int32_t Game::LoadDefinitions() {
  // The definitions: effects, masks, unit types and sounds.
  TiXmlNode* root = &startup.schema.Document();
  Stopwatch watch;
  int32_t result = worldView.LoadParticleControllers(0);
  if (Failed(result)) {
    HResultText(result, "Error loading effects.  Probably out of memory.");
    return result;
  }
  terrainMap.LoadAllBlendMasks();
  Log("Loaded effects in %.1f\n", static_cast<double>(watch.Elapsed()));
  watch.Restart();
  result = world.definitions.LoadUnits(root, &frameContext, false);
  if (Failed(result)) {
    // The unit and what of it failed, or the pool that ran out; only an unexplained failure is put down to memory.
    const String shortage = world.pools.Shortage();
    const String& cause = !world.definitions.loadFailure.IsEmpty() ? world.definitions.loadFailure : shortage;
    HResultText(result, "Error loading units.  %s", cause.IsEmpty() ? "Probably out of memory." : cause.Text());
    return result;
  }
  world.definitions.BuildAiBaseLists();
  // The command menu's icons come with the types, so play never loads a picture.
  gameInterface.PreloadUnitIcons();
  Log("Loaded units in %.1f\n", static_cast<double>(watch.Elapsed()));
  watch.Restart();
  // Every sound a game may play is read now, so none is read during play; a missing file is only logged.
  worldView.unitSounds.LoadSounds(world, sound.soundEvents, settings, gameState == GameState::TitleDemo,
                                  soundManager.IsInitialized());
  Log("Loaded sounds in %.1f\n", static_cast<double>(watch.Elapsed()));
  if (startup.settingsLoad.printInfo) LogMenuDump();
  return S_OK;
}

void Game::LogMenuDump() {
  // The build menus as HTML, line by line into the log; the dump is bounded and says so when it was cut.
  const TiXmlElement* menu = startup.schema.Document().FirstChildElement("menu");
  const String dump = gameInterface.DumpMenusHtml(menu);
  const char* text = dump.Text() ? dump.Text() : "";
  while (*text) {
    const char* end = std::strchr(text, '\n');
    const int32_t length = end ? static_cast<int32_t>(end - text) : static_cast<int32_t>(std::strlen(text));
    Log("%.*s\n", length, text);
    text += length + (end ? 1 : 0);
  }
}

bool Game::MakeWorld() {
  // The world: a waiting saved game, or a new one.
  if (!newGame.pendingLoadFile.IsEmpty()) {
    const String path = newGame.pendingLoadFile;
    newGame.pendingLoadFile = String();
    const int32_t result = LoadGame(path.Text());
    if (Failed(result)) {
      ShowStartFailure(*this, "Error loading game.  Probably out of memory.", result);
      return false;
    }
    return true;
  }
  const int32_t result = InitGame();
  if (Failed(result)) {
    // Nothing of a half-made world is kept behind the title. The player is told what failed; only a failure
    // with no cause found is put down to the map's size.
    ResetGameState();
    const String what = newGame.failure.IsEmpty() ? String("Error creating game.  Try using a smaller map size.")
                                                  : String("Error creating game.  ") + newGame.failure;
    ShowStartFailure(*this, what.Text(), result);
    return false;
  }
  return true;
}

void Game::HoldLoadingScreen(double shownSeconds) {
  // A small map loads in a fraction of a second; the screen stays long enough to be read, at most a second
  // longer than the load. Self-play has no reader.
  if (clocks.testMode || clocks.simulationMode) return;
  const double wait = std::min(kLoadingScreenHoldSeconds, kLoadingScreenSeconds - shownSeconds);
  if (wait > 0.0) ClockSleep(static_cast<uint32_t>(wait * 1000.0));
}

void Game::EnterNewGame() {
  if (settings.EnableGameMusic == 0) soundManager.StopMusic(nullptr);
  ChangeState(GameState::Playing);
  // The command menu is built for the new game's (empty) selection by the world's next pass.
  world.SelectionChanged();
  if (OptionMenu* menu = frontEnd.GetOptionMenu()) menu->SelectPage(0);
  SetLogBuffered(false);
}

int32_t Game::LoadGame(const char* path) {
  ResetGameState();
  // No saved game is read: every load fails, and the reset world stays empty behind the title.
  const int32_t result = -1;
  Log("load returned %d\n", result);
  (void)path;
  ResetGameState();
  return E_FAIL;
}

int32_t Game::ReturnToTitle() { return frontEnd.screens.ReturnToTitle(); }
