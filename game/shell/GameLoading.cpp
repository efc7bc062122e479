// The loading screen and the way into a game and back: the mutator, landscape and climate picks, the picture,
// notice and panels of the loading screen, the coupon request, the definitions, the new or loaded world, and the
// return to the title.
#include <tinyxml.h>

#include <cstdio>
#include <cstring>

#include "engine/core/Random.h"
#include "engine/os/Clock.h"
#include "engine/core/Result.h"
#include "engine/platform/Stopwatch.h"
#include "engine/text/Font.h"
#include "game/frontend/FrontEndTexts.h"
#include "game/services/UtcDate.h"
#include "game/shell/Game.h"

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
  return HasClassName(element, "Commandable") || HasClassName(element, "Building");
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

}  // namespace

int32_t Game::DrawInitGame() {
  SetLogBuffered(true);
  Stopwatch watch;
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

  TiXmlNode* root = &startup.schema.Document();
  Array<const TiXmlElement*> list;

  // Mutator: held to the list; its units are the ones the game does not allow.
  CollectChildren(root, "mutators", "mutator", list);
  if (list.Count() == 0) {
    ShowStartFailure(*this, "Error creating game.  The data lists no mutators.", E_FAIL);
    return S_OK;
  }
  if (settings.Mutator < 0) settings.Mutator = 0;
  if (settings.Mutator > list.Count() - 1) settings.Mutator = list.Count() - 1;
  newGame.mutatorName = NameOf(list[settings.Mutator]);
  settings.MutatorName = newGame.mutatorName;
  Campaign::ReadUnitList(list[settings.Mutator], world.definitions.missionNotAllowed);

  // Landscape and climate: 0 picks one at random each game, from the world's stream (they make the world);
  // the settings keep 0.
  CollectChildren(root, "terrain", "terrainlayout", list);
  if (list.Count() == 0) {
    ShowStartFailure(*this, "Error creating game.  The data lists no landscapes.", E_FAIL);
    return S_OK;
  }
  int32_t landscape =
      settings.Landscape < 0 ? 0 : (settings.Landscape > list.Count() ? list.Count() : settings.Landscape);
  if (landscape == 0) landscape = 1 + world.random.Range(0, list.Count());
  newGame.landscapeName = NameOf(list[landscape - 1]);
  CollectChildren(root, "terrain", "terraintexture", list);
  if (list.Count() == 0) {
    ShowStartFailure(*this, "Error creating game.  The data lists no climates.", E_FAIL);
    return S_OK;
  }
  int32_t climate = settings.Climate < 0 ? 0 : (settings.Climate > list.Count() ? list.Count() : settings.Climate);
  if (climate == 0) climate = 1 + world.random.Range(0, list.Count());
  newGame.climateName = NameOf(list[climate - 1]);

  // The loading picture, twice side by side, at the back buffer's height.
  Bitmap* picture = nullptr;
  if (Succeeded(LoadResPicture("loading.jpg", &picture)) && picture && picture->pixels) {
    if (picture->height != backBuffer.height && picture->height > 0)
      picture->Resize(backBuffer.height * picture->width / picture->height, backBuffer.height, 0, 0);
    backBuffer.BlitAt(*picture, 0, 0);
    backBuffer.BlitAt(*picture, picture->width, 0);
  }
  ReleaseBitmap("hires\\loading.jpg");

  // The notice line.
  if (Font* notice = FindFont("TechStats")) {
    const char* text = GetText(609, DemoNoticeDefault());
    const int32_t line = notice->GetLineHeight();
    if (backBuffer.width > 240)
      notice->DrawString(&backBuffer, backBuffer.width / 2, line, TextCentre, text);
    else
      notice->DrawTextBox(&backBuffer, 10, line, backBuffer.width - 10, 2 * line, 0, text, nullptr, nullptr, -1);
  }

  // The panels: where the game is, a tip, a unit and a technology.
  const GuiLayout& layout = guiLayout;
  const int32_t s = layout.LoadingScreenSpacing;
  Font* messagesFont = FindFont("Messages");
  Font* titleFont = backBuffer.width < 800 || backBuffer.height < 600 ? messagesFont : FindFont("Buttons");
  if (!titleFont) titleFont = messagesFont;
  if (layout.LoadingLocationSize.x > 0 && messagesFont) {
    int32_t x = layout.LoadingLocationPos.x, y = layout.LoadingLocationPos.y;
    const int32_t w = layout.LoadingLocationSize.x, hh = layout.LoadingLocationSize.y;
    const int32_t h = messagesFont->GetLineHeight();
    gameInterface.DrawMessageLine(GetText(205, "LOCALE"), Rect(x, y, x + w, y + hh));
    x += s;
    y += s;
    char name[160];
    std::snprintf(name, sizeof(name), "climates\\%s.jpg", newGame.climateName.Text() ? newGame.climateName.Text() : "");
    Bitmap* climatePicture = nullptr;
    if (Succeeded(LoadResPicture(name, &climatePicture)) && climatePicture && climatePicture->pixels) {
      // A picture no larger than the panel is shown from its corner.
      const int32_t spanX = climatePicture->width - w, spanY = climatePicture->height - hh;
      const int32_t offsetX = spanX > 0 ? RandomRange(0, spanX) : 0;
      const int32_t offsetY = spanY > 0 ? RandomRange(0, spanY) : 0;
      backBuffer.BlitKeyed(*climatePicture, offsetX, offsetY, w, hh, x, y, 0xFF00FF);
      backBuffer.DrawRect(x, y, x + w, y + hh, 0, 255);
    }
    char shown[192];
    std::snprintf(shown, sizeof(shown), "hires\\%s", name);
    ReleaseBitmap(shown);
    x += s;
    y += s;
    const GameMenus& menus = frontEnd.menus;
    // A name of a null-terminated table, "" past its end.
    const auto nameAt = [](const char* const* names, int32_t index) -> const char* {
      for (int32_t i = 0; names && names[i]; ++i)
        if (i == index) return names[i];
      return "";
    };
    const bool english = settings.Language == 0;
    char line[256];
    const auto print = [&](const char* text) {
      messagesFont->DrawString(&backBuffer, x, y, 0, text);
      y += h;
    };
    // Each number's text is a format of one argument from the language table, checked before it is used.
    const auto printOne = [&](int32_t number, const char* fallback, const char* value) {
      const char* format = GetText(number, fallback);
      const char* percent = std::strchr(format, '%');
      if (!percent || percent[1] != 's' || std::strchr(percent + 1, '%')) format = fallback;
      std::snprintf(line, sizeof(line), format, value ? value : "");
      print(line);
    };
    printOne(610, "Country %s",
             world.localPlayer                                  ? world.localPlayer->Name.Text()
             : world.playerTables.Count() > settings.PlayerTeam ? world.playerTables.GetName(settings.PlayerTeam).Text()
                                                                : "");
    const char* players = GetText(210, "Players %d");
    const char* percent = std::strchr(players, '%');
    if (!percent || percent[1] != 'd' || std::strchr(percent + 1, '%')) players = "Players %d";
    std::snprintf(line, sizeof(line), players, settings.NumPlayers);
    print(line);
    printOne(211, "Difficulty %s", nameAt(menus.PlayerTypeNames(), settings.Difficulty));
    if (english || settings.Landscape != 0)
      printOne(212, "Landscape %s",
               GetText(439 + settings.Landscape, newGame.landscapeName.Text() ? newGame.landscapeName.Text() : ""));
    if (english || settings.Climate != 0)
      printOne(213, "Climate %s",
               GetText(459 + settings.Climate, newGame.climateName.Text() ? newGame.climateName.Text() : ""));
    printOne(214, "Mutator %s",
             GetText(480 + settings.Mutator, newGame.mutatorName.Text() ? newGame.mutatorName.Text() : ""));
    printOne(215, "Victory Type %s", nameAt(menus.VictoryTypeNames(), settings.VictoryType));
    printOne(216, "Reveal Map %s", nameAt(menus.RevealMapNames(), settings.RevealMap));
  }

  // Tips, only in the default language.
  CollectChildren(root, "gametipsall", "item", list);
  Array<const TiXmlElement*> more;
  CollectChildren(root, "gametipspc", "item", more);
  for (const TiXmlElement* element : more) list.Add(element);
  if (list.Count() > 0 && settings.Language == 0 && titleFont) {
    const int32_t x = layout.LoadingDirectivesPos.x, y = layout.LoadingDirectivesPos.y;
    const int32_t w = layout.LoadingDirectivesSize.x, hh = layout.LoadingDirectivesSize.y;
    titleFont->DrawString(&backBuffer, x + s, y - s - (titleFont->GetLineHeight() - titleFont->GetLeading()), 0,
                          "TACTICS");
    const TiXmlElement* tip = list[RandomRange(0, list.Count())];
    const char* description = tip->Attribute("Desc");
    if (description && messagesFont)
      messagesFont->DrawTextBox(&backBuffer, x + s, y + s, w - 2 * s, hh, 0, description, nullptr, nullptr, -1);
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
  const struct {
    int32_t text;
    const char* fallback;
    Point pos, size;
    bool (*qualifies)(const TiXmlElement*);
  } panels[] = {
      {203, "UNIT INTEL", layout.LoadingUnitIntelPos, layout.LoadingUnitIntelSize, IsIntelUnit},
      {206, "TECH BRIEF", layout.LoadingTechIntelPos, layout.LoadingTechIntelSize, IsTechnology},
  };
  for (const auto& panel : panels) {
    if (titleFont)
      titleFont->DrawString(&backBuffer, panel.pos.x + s,
                            panel.pos.y - s - (titleFont->GetLineHeight() - titleFont->GetLeading()), 0,
                            GetText(panel.text, panel.fallback));
    const TiXmlElement* picked = PickQualifying(list, panel.qualifies);
    if (!picked) {
      if (panel.qualifies == IsTechnology) {
        HResultText(E_FAIL, "The data has no technology to show.");
        return E_FAIL;
      }
      continue;
    }
    gameInterface.FormatItemDescription(
        picked, Rect(panel.pos.x + s, panel.pos.y + s, panel.pos.x + panel.size.x, panel.pos.y + s + panel.size.y));
  }
  Log("DrawInitGame loaded units.\n");

  // A coupon is asked for off the main thread when one is due; its answer is taken at a later game start.
  const int64_t now = CurrentUtcSeconds();
  if (IsCouponRequestDue(settings, now) &&
      newGame.couponRequest.Poll(settings, now) != CouponRequest::Status::Waiting) {
    const int32_t hours = static_cast<int32_t>(settings.TimePlayed / 3600.0f);
    if (newGame.couponRequest.Start(hours, profile, settings.SendReports, now)) Log("Coupon requested\n");
  }

  frontEnd.screens.UpdateLoadingBar(0, 0.0f);

  // The definitions: effects, masks, unit types and sounds.
  watch.Restart();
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
  Log("Loaded units in %.1f\n", static_cast<double>(watch.Elapsed()));
  watch.Restart();
  Log("Loaded sounds in %.1f\n", static_cast<double>(watch.Elapsed()));

  // The world: a waiting saved game, or a new one.
  if (!newGame.pendingLoadFile.IsEmpty()) {
    const String path = newGame.pendingLoadFile;
    newGame.pendingLoadFile = String();
    result = LoadGame(path.Text());
    if (Failed(result)) {
      ShowStartFailure(*this, "Error loading game.  Probably out of memory.", result);
      return S_OK;
    }
  } else {
    result = InitGame();
    if (Failed(result)) {
      // Nothing of a half-made world is kept behind the title. The player is told what failed; only a failure
      // with no cause found is put down to the map's size.
      ResetGameState();
      const String what = newGame.failure.IsEmpty() ? String("Error creating game.  Try using a smaller map size.")
                                                    : String("Error creating game.  ") + newGame.failure;
      ShowStartFailure(*this, what.Text(), result);
      return S_OK;
    }
  }

  if (settings.EnableGameMusic == 0) soundManager.StopMusic(nullptr);
  ChangeState(GameState::Playing);
  if (OptionMenu* menu = frontEnd.GetOptionMenu()) menu->SelectPage(0);
  SetLogBuffered(false);
  return S_OK;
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
