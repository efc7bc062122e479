// The Game's data start-up on the third frame: the schema, the GUI pictures, fonts and layout, the sound files
// of each event, key names, the language with its texts, menu sounds and music, the log flush, the splash hold.
#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "engine/os/ScreenSaver.h"
#include "game/shell/DataStartup.h"
#include "game/shell/Game.h"
#include "game/shell/GuiHandOver.h"

const char* Game::GetText(int32_t number, const char* englishDefault) {
  return languages.GetText(number, englishDefault);
}

GuiWidgets Game::Widgets() {
  GuiWidgets widgets;
  widgets.backBuffer = &backBuffer;
  widgets.buttons = &frontEnd.buttons;
  widgets.dialog = &frontEnd.dialog;
  widgets.optionMenu = &frontEnd.optionMenu;
  widgets.messages = &messages;
  widgets.commandMenu = &gameInterface.commandMenu;
  widgets.overlay = &gameInterface.overlayLook;
  widgets.commandLook = &gameInterface.commandLook;
  widgets.panels = &gameInterface.panelLook;
  return widgets;
}

int32_t Game::StartupFailure(int32_t code, const String& text, const char* fallback) {
  // The first failure's text is the one the player sees.
  if (!GetErrorText()[0]) HResultText(code, "%s", text.IsEmpty() ? fallback : text.Text());
  return code;
}

int32_t Game::InitializeGame() {
  Stopwatch totalWatch;
  // The player asked for the screen saver to stay off while the game runs; the system's own setting is kept.
  if (settings.DisableScreensaver) SetScreenSaverAllowed(false);
  LoadBitmapStream(totalWatch);
  Stopwatch sectionWatch;
  int32_t result = LoadSchema(sectionWatch);
  if (Failed(result)) return result;
  sectionWatch.Restart();

  result = SetUpGui(sectionWatch);
  if (Failed(result)) return result;
  result = CountSoundVariants();
  if (Failed(result)) return result;
  controls.FillKeyNames();
  SetUpLanguage();
  // The countries are data like the schema: a refused list ends the start here, not every new game later.
  if (!world.playerTables.LoadFailure().IsEmpty())
    return StartupFailure(E_FAIL, world.playerTables.LoadFailure(), "Failed to load players.xml");
  Log("Loaded gui config in %.1f\n", static_cast<double>(sectionWatch.Elapsed()));
  sectionWatch.Restart();
  StartMenuSoundsAndMusic();

  Log("InitializeGame in %.1f\n\n", static_cast<double>(totalWatch.Elapsed()));
  // Everything collected since start-up reaches the file in one write.
  SetLogBuffered(false);

  // The splash stays up until the program has run its while; the time goes to loading what the first game
  // would otherwise load, and once nothing is left the wait gives the processor away.
  while (clocks.programStartWatch.Elapsed() < kSplashSeconds) {
    if (worldView.LoadParticleControllers(1) != S_FALSE) ClockSleep(1);
  }

  // From here on the option menu takes the first click and key, on the title and when the game comes back to it.
  frontEnd.input.menuArmed = 1;
  if (settings.AutoStartGame) ChangeState(GameState::InitGame);
  return S_OK;
}

void Game::LoadBitmapStream(Stopwatch& totalWatch) {
  // A stream that cannot be read leaves its pictures to be loaded from their own files.
  startup.bitmapStream.Load(pictureCache, &totalWatch);
}

void Game::ReleaseBitmapStream() { startup.bitmapStream.Release(); }

int32_t Game::LoadSchema(Stopwatch& sectionWatch) {
  const int32_t result = startup.schema.Load(&sectionWatch);
  if (Failed(result))
    return StartupFailure(result, startup.schema.FailureText(),
                          "Failed to load the schema (schema.xml and the files merged into it)");
  return S_OK;
}

int32_t Game::SetUpGui(Stopwatch& sectionWatch) {
  const TiXmlElement* configs = startup.schema.FindTopLevel("configs");
  if (!configs) return E_FAIL;
  const int32_t width = displayWidth;
  const int32_t height = displayHeight;
  String errorText;

  startup.guiPictures.SetSource(&pictureCache, DataPath().Text(), true);
  int32_t result = startup.guiPictures.LoadBeforeFonts(startup.schema.FindTopLevel("specialconfig"), height,
                                                       &sectionWatch, errorText);
  if (Failed(result)) return StartupFailure(result, errorText, "Failed to load the GUI pictures");

  const TiXmlElement* guiConfig = FindGuiConfig(configs, width, height, errorText);
  if (!guiConfig) return StartupFailure(E_FAIL, errorText, "Resolution not supported.");

  fontRegistry.SetPackageName(DataPath().Text());
  fontRegistry.SetTarget(&backBuffer);
  result = fontRegistry.LoadFonts(configs, guiConfig, height, &sectionWatch, errorText);
  if (Succeeded(result)) result = fontRegistry.CheckRequiredFonts(errorText);
  if (Failed(result)) return StartupFailure(result, errorText, "Failed to load the fonts");
  sectionWatch.Restart();

  // The interface's animations are laid out for the 640 x 480 design like the rest; scaling moves them.
  const uint8_t scaleOn = frameContext.ScaleOn;
  const float scaleX = frameContext.ScaleX;
  const float scaleY = frameContext.ScaleY;
  frameContext.ScaleOn = 0;
  frameContext.ScaleX = 1.0f;
  frameContext.ScaleY = 1.0f;
  result = LoadGuiAnimations(guiConfig, guiAnimationList);
  frameContext.ScaleOn = scaleOn;
  frameContext.ScaleX = scaleX;
  frameContext.ScaleY = scaleY;
  if (Failed(result)) return StartupFailure(result, String(), "Failed to load the GUI animations");

  ReadGuiLayout(guiConfig, width, height, guiLayout);
  result = startup.guiPictures.LoadAfterLayout(height, errorText);
  if (Failed(result)) return StartupFailure(result, errorText, "Failed to load the GUI pictures");
  GuiScaleInputs inputs;
  inputs.width = width;
  inputs.height = height;
  inputs.frameScaleX = frameContext.ScaleX;
  inputs.fastGui = settings.FastGUI;
  inputs.briefingDialogWidth = startup.guiPictures.BriefingDialog ? startup.guiPictures.BriefingDialog->width : 0;
  ScaleGuiLayout(guiLayout, inputs, &guiAnimationList, fontRegistry.FindListFont("Menu"));
  const GuiWidgets widgets = Widgets();
  HandOverGuiLayout(guiLayout, widgets, fontRegistry, startup.guiPictures, height);
  // The world view takes the part of the screen the layout leaves it, and its overlays their pictures and fonts.
  worldView.viewRect = guiLayout.ViewRect;
  worldView.radarBlip = startup.guiPictures.RadarBlip;
  worldView.radarDot = startup.guiPictures.RadarDot;
  worldView.radarFont = fontRegistry.FindFont("Radar");
  worldView.debugFont = fontRegistry.FindFont("Debug");
  result = startup.guiPictures.LoadButtonPictures(frontEnd.buttons, errorText);
  if (Failed(result)) return StartupFailure(result, errorText, "Failed to load the button pictures");
  SetDialogStyle(guiLayout, widgets, fontRegistry, startup.guiPictures, settings.SmoothScrollBorder);
  return S_OK;
}

int32_t Game::CountSoundVariants() {
  sound.soundEvents.CountSoundVariants(&startup.schema.Document());
  return S_OK;
}

void Game::SetUpLanguage() {
  const FirstRunLanguage choice = languages.BuildLanguageList(
      &startup.schema.Document(), startup.settingsLoad.FirstRun,
      startup.settingsLoad.uiLanguage.IsEmpty() ? "" : startup.settingsLoad.uiLanguage.Text());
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
  context.schema = &startup.schema.Document();
  context.language = &settings.Language;
  context.packageName = DataPath().Text();
  context.helpAddress = helpAddress.IsEmpty() ? "" : helpAddress.Text();
  context.screenWidth = displayWidth;
  context.smoothScrollBorder = settings.SmoothScrollBorder;
  context.fonts = &fontRegistry;
  context.layout = &guiLayout;
  context.pictures = &startup.guiPictures;
  context.widgets = Widgets();
  context.helpPanel = &gameInterface.helpPanel;
  context.players = &world.playerTables;
  context.hooks = &hosts.language;
  ApplyLanguage(languages, context);
}

void Game::StartMenuSoundsAndMusic() {
  if (soundManager.IsInitialized()) {
    PreloadSound(String("sounds\\MenuChange.ogg"));
    PreloadSound(String("sounds\\MenuSelect.ogg"));
  }
  SetUpMusicPlaylist(&startup.schema.Document(), soundManager, settings.EnableGameMusic != 0, settings.MusicVolume,
                     &currentTrack);
  // The options' track item follows the playlist.
  frontEnd.menus.MusicTrack = currentTrack;
  frontEnd.menus.UpdateMusicTrackOption();
}
