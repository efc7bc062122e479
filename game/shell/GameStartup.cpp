// The Game's start-up and exit: construction, the settings before the window, the display, pausing, the exit.
#include "game/shell/Game.h"

#include <algorithm>

#include "engine/core/Result.h"
#include "engine/files/LoadFile.h"
#include "engine/os/Window.h"
#include "engine/platform/Profiler.h"
#include "engine/platform/SystemHelpers.h"

namespace {

constexpr const char* kUserFolder = "Velmarn\\Tidefront";
constexpr int32_t kFirstLoadBufferSize = 204800;
constexpr int32_t kLoadBufferSize = 2000000;

// A file in the user folder, or in the current folder when that cannot be made.
String UserFile(WindowHandle window, const char* name) {
  const char* folder = GetAppDataPath(window, kUserFolder);
  String path(folder ? folder : "");
  path += name;
  return path;
}

}  // namespace

Game::Game() {
  SetLoadBufferSize(kFirstLoadBufferSize);
  commandLine.SetGrowBy(4);
  pendingUnloads.SetGrowBy(16);
}

Game::~Game() {
  // The package and the load buffer may already be gone: nothing here loads, it only lets go.
  for (Font* font : fonts) delete font;
  fonts.Free();
}

const char* Game::GetSplashName() {
  if (displayWidth == 480) return "splash 480.bmp";
  return displayWidth > 480 ? "splash.bmp" : "splash sm.bmp";
}

const char* Game::GetPackageName() { return "data.pak"; }

int32_t Game::ExchangeSettings(const char* path, bool read) { return ::ExchangeSettings(settings, path, read); }

int32_t Game::LoadSettings() {
  programStartWatch.Restart();
  InitProfiler();
  SetUsePackFile(true);
  SetUseLooseFiles(true);
  SetLoadBufferSize(kLoadBufferSize);
  const String path = UserFile(window, "settings.xml");
  ExchangeSettings(path.Text(), true);
  params.width = 640;
  params.height = 480;
  params.refreshRate = 60;
  Log("Setting resolution %dx%d %dHz\n", params.width, params.height, params.refreshRate);
  return S_OK;
}

int32_t Game::OnDisplayReady() {
  GameApplication::OnDisplayReady();
  Log("OSRC %d %d\n", displayWidth, displayHeight);
  const int32_t radius = std::max(displayWidth, displayHeight) / 2;
  screenRadius = static_cast<float>(radius);
  screenRadiusSquared = screenRadius * screenRadius;
  screenCentre = Vector2D(static_cast<float>(displayWidth / 2), static_cast<float>(displayHeight / 2));
  worldView.viewRect = Rect(0, 0, displayWidth, displayHeight);
  return S_OK;
}

int32_t Game::OnActivate() {
  MarkBufferDirty();
  if (!paused) {
    soundManager.PauseAll();
    soundManager.ResumeAll();
  }
  return S_OK;
}

int32_t Game::OnDestroy() { return S_OK; }

void Game::SetPaused(bool on) {
  if (on) {
    soundManager.PauseAll();
    paused = 1;
  } else {
    soundManager.ResumeAll();
    paused = 0;
    // The next frame refreshes the interface at once.
    interfaceRefreshTimer = interfaceRefreshPeriod;
  }
  if (settings.GodMode != 0) return;
  messages.AddText(0, on ? GetText(61, "Game paused.") : GetText(62, "Game resumed."));
}

void Game::SaveSettingsAtExit() {
  const String path = UserFile(window, "settings.xml");
  const int32_t result = ExchangeSettings(path.Text(), false);
  // A settings file that could not be written loses the player's changes: say so instead of claiming success.
  if (result != S_OK)
    Log("FAILED to write settings %s: 0x%x\n", path.Text(), static_cast<uint32_t>(result));
  else
    Log("Settings written\n");
}

int32_t Game::ExitInstance() {
  SaveSettingsAtExit();
  ReleaseBitmapStream();
  UpdateProfile();
  return S_OK;
}

int RunGame(Game& game, int argumentCount, const char* const* arguments) {
  game.commandLine.Clear();
  for (int i = 0; i < argumentCount; ++i)
    if (arguments && arguments[i]) game.commandLine.Add(String(arguments[i]));
  const int32_t result = game.Run(GetProgramInstance());
  return Failed(result) ? 1 : 0;
}
