// The Game's data start-up on the third frame: the schema, the GUI pictures, fonts and layout, the sound files
// of each event, key names, the language with its texts, menu sounds and music, the log flush, the splash hold.
#include <cstring>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "game/shell/Game.h"
#include "game/shell/GuiHandOver.h"
#include "game/world/XmlValues.h"

namespace {

// The files merged into the schema, in order, with the line logged when one fails.
struct MergedFile {
  const char* name;
  const char* failure;
};
constexpr MergedFile kMergedFiles[] = {
    {"gui.xml", "FAILED to merge gui.xml\n"},
    {"terrain.xml", "FAILED to merge terrain.xml\n"},
    {"terrainobjects.xml", "FAILED to merge terrainobjects.xml\n"},
};

// The number of sound events, 1 to 108, with 0 unused.
constexpr int32_t kSoundEventSlots = 109;

// Appends the file's top-level elements to the schema: children of an element the schema already has at the top
// go under the schema's first element of that name; other elements become new top-level elements. Comments,
// text and the merged element's own attributes are dropped.
int32_t MergeInto(TiXmlDocument& schema, const char* name) {
  TiXmlDocument file(name);
  TiXmlBase::SetCondenseWhiteSpace(false);
  if (!file.LoadFile()) return E_FAIL;
  for (const TiXmlElement* element = file.FirstChildElement(); element; element = element->NextSiblingElement()) {
    TiXmlElement* target = schema.FirstChildElement(element->Value());
    if (!target) {
      if (!schema.InsertEndChild(*element)) return E_OUTOFMEMORY;
      continue;
    }
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
      if (!target->InsertEndChild(*child)) return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}

}  // namespace

const char* Game::GetText(int32_t number, const char* englishDefault) {
  return languages.GetText(number, englishDefault);
}

GuiWidgets Game::Widgets() {
  GuiWidgets widgets;
  widgets.backBuffer = &backBuffer;
  widgets.buttons = &buttons;
  widgets.dialog = &dialog;
  widgets.optionMenu = &optionMenu;
  widgets.messages = &messages;
  widgets.commandMenu = &commandMenu;
  return widgets;
}

int32_t Game::StartupFailure(int32_t code, const String& text, const char* fallback) {
  // The first failure's text is the one the player sees.
  if (!GetErrorText()[0]) HResultText(code, "%s", text.IsEmpty() ? fallback : text.Text());
  return code;
}

int32_t Game::InitializeGame() {
  Stopwatch totalWatch;
  Stopwatch sectionWatch;
  LoadBitmapStream();
  int32_t result = LoadSchema();
  if (Failed(result)) return result;
  Log("Loaded schema in %.1f\n", static_cast<double>(sectionWatch.Elapsed()));
  sectionWatch.Restart();

  result = SetUpGui(sectionWatch);
  if (Failed(result)) return result;
  result = CountSoundVariants();
  if (Failed(result)) return result;
  controls.FillKeyNames();
  SetUpLanguage();
  Log("Loaded gui config in %.1f\n", static_cast<double>(sectionWatch.Elapsed()));
  sectionWatch.Restart();
  StartMenuSoundsAndMusic();

  Log("InitializeGame in %.1f\n\n", static_cast<double>(totalWatch.Elapsed()));
  // Everything collected since start-up reaches the file in one write.
  SetLogBuffered(false);

  // The splash stays up until the program has run its while; the time goes to loading what the first game
  // would otherwise load, and once nothing is left the wait gives the processor away.
  while (programStartWatch.Elapsed() < kSplashSeconds) {
    if (worldView.LoadParticleControllers(1) == S_OK) ClockSleep(1);
  }

  if (settings.AutoStartGame) {
    gameState = GameState::InitGame;
    menuOpen = 1;
  }
  return S_OK;
}

// The picture stream file comes with its reader; until then every picture is read from its own file.
void Game::LoadBitmapStream() {}

void Game::ReleaseBitmapStream() {}

int32_t Game::LoadSchema() {
  TiXmlBase::SetCondenseWhiteSpace(false);
  schema.Clear();
  schema.SetValue("schema.xml");
  if (!schema.LoadFile()) {
    Log("FAILED to load schema.xml\n");
    return StartupFailure(E_FAIL, String(), "Failed to load schema.xml");
  }
  for (const MergedFile& file : kMergedFiles) {
    const int32_t result = MergeInto(schema, file.name);
    if (Failed(result)) {
      Log("%s", file.failure);
      String text("Failed to merge ");
      text += file.name;
      return StartupFailure(result, text, file.name);
    }
  }
  return S_OK;
}

int32_t Game::SetUpGui(Stopwatch& sectionWatch) {
  const TiXmlElement* configs = schema.FirstChildElement("configs");
  if (!configs) return E_FAIL;
  const int32_t width = displayWidth;
  const int32_t height = displayHeight;
  String errorText;

  guiPictures.SetSource(&pictureCache, DataPath().Text(), true);
  int32_t result =
      guiPictures.LoadBeforeFonts(schema.FirstChildElement("specialconfig"), height, &sectionWatch, errorText);
  if (Failed(result)) return StartupFailure(result, errorText, "Failed to load the GUI pictures");

  const TiXmlElement* guiConfig = FindGuiConfig(configs, width, height, errorText);
  if (!guiConfig) return StartupFailure(E_FAIL, errorText, "Resolution not supported.");

  fontRegistry.SetPackageName(DataPath().Text());
  fontRegistry.SetTarget(&backBuffer);
  result = fontRegistry.LoadFonts(configs, guiConfig, height, &sectionWatch, errorText);
  if (Succeeded(result)) result = fontRegistry.CheckRequiredFonts(errorText);
  if (Failed(result)) return StartupFailure(result, errorText, "Failed to load the fonts");
  sectionWatch.Restart();

  ReadGuiLayout(guiConfig, width, height, guiLayout);
  result = guiPictures.LoadAfterLayout(height, errorText);
  if (Failed(result)) return StartupFailure(result, errorText, "Failed to load the GUI pictures");
  GuiScaleInputs inputs;
  inputs.width = width;
  inputs.height = height;
  inputs.fastGui = settings.FastGUI;
  inputs.briefingDialogWidth = guiPictures.BriefingDialog ? guiPictures.BriefingDialog->width : 0;
  ScaleGuiLayout(guiLayout, inputs, nullptr, fontRegistry.FindListFont("Menu"));
  const GuiWidgets widgets = Widgets();
  HandOverGuiLayout(guiLayout, widgets, fontRegistry, guiPictures, height);
  // The world view takes the part of the screen the layout leaves it.
  worldView.viewRect = guiLayout.ViewRect;
  result = guiPictures.LoadButtonPictures(buttons, errorText);
  if (Failed(result)) return StartupFailure(result, errorText, "Failed to load the button pictures");
  SetDialogStyle(guiLayout, widgets, fontRegistry, guiPictures, settings.SmoothScrollBorder);
  return S_OK;
}

int32_t Game::CountSoundVariants() {
  soundVariantCounts.Clear();
  for (int32_t i = 0; i < kSoundEventSlots; ++i) {
    if (!soundVariantCounts.Add(1)) return E_OUTOFMEMORY;
  }
  return S_OK;
}

void Game::SetUpLanguage() {
  const FirstRunLanguage choice = languages.BuildLanguageList(
      &schema, startup.FirstRun, startup.uiLanguage.IsEmpty() ? "" : startup.uiLanguage.Text());
  if (choice.matched) {
    settings.Language = choice.language;
    if (choice.hasTeam) settings.PlayerTeam = choice.playerTeam;
    if (choice.englishVoicesOff) {
      settings.PercChanceVoice = 0;
      settings.EnableNotifyVoices = 0;
    }
  }
  SetLanguage();
}

void Game::SetLanguage() {
  String helpAddress;
  MakeServiceAddress(WebService::Help, helpAddress);
  LanguageContext context;
  context.schema = &schema;
  context.language = &settings.Language;
  context.packageName = DataPath().Text();
  context.helpAddress = helpAddress.IsEmpty() ? "" : helpAddress.Text();
  context.screenWidth = displayWidth;
  context.smoothScrollBorder = settings.SmoothScrollBorder;
  context.fonts = &fontRegistry;
  context.layout = &guiLayout;
  context.pictures = &guiPictures;
  context.widgets = Widgets();
  context.helpPanel = &helpPanel;
  context.players = &players;
  context.hooks = &languageHooks;
  languages.SetLanguage(context);
}

void Game::StartMenuSoundsAndMusic() {
  if (soundManager.IsInitialized()) {
    PreloadSound(String("sounds\\MenuChange.ogg"));
    PreloadSound(String("sounds\\MenuSelect.ogg"));
  }
  if (!settings.EnableGameMusic) return;
  const TiXmlElement* music = schema.FirstChildElement("music");
  int32_t tracks = 0;
  for (const TiXmlElement* track = music ? music->FirstChildElement("track") : nullptr; track;
       track = track->NextSiblingElement("track")) {
    const char* name = GetXmlProperty(track, "Name");
    // Music files are read as loose files beside the game.
    if (name && Succeeded(soundManager.AddTrack(String(name), nullptr, true))) ++tracks;
  }
  if (settings.MusicVolume > 0 && tracks > 0) {
    currentTrack = RandomRange(0, tracks);
    soundManager.SelectTrack(currentTrack);
  }
}
