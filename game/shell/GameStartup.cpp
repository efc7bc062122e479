// The Game's start-up and exit: construction, the settings before the window, the display, pausing, the exit.
#include "game/shell/Game.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "engine/core/Result.h"
#include "engine/files/LoadFile.h"
#include "engine/os/Clock.h"
#include "engine/os/FileIO.h"
#include "engine/os/KeyValueStore.h"
#include "engine/os/Window.h"
#include "engine/platform/SystemHelpers.h"
#include "game/shell/MachineFacts.h"
#include "game/shell/Offers.h"
#include "game/services/UtcDate.h"
#include "game/world/ObjectPools.h"

namespace {

constexpr const char* kUserFolder = "Velmarn\\Tidefront";
constexpr int32_t kFirstLoadBufferSize = 204800;
// How long the exit waits for a report still on its way to the maker's host.
constexpr uint32_t kReportWaitMilliseconds = 2000;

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
  sound.pendingUnloads.SetGrowBy(16);
  controls.SetTexts(&languages.GetTextTable());
  frameContext.Target = &backBuffer;
  frameContext.Pictures = &pictureSource;
  world.SetHost(&hosts.world);
  world.definitions.schemaDocument = &startup.schema.Document();
  world.frameContext = &frameContext;
  terrainMap.SetProgress(&hosts.loading);
  terrainMap.schemaRoot = &startup.schema.Document();
  terrainMap.styleSettings = &settings;
  worldView.terrainMap = &terrainMap;
  worldView.terrainPicture = &terrainMap.terrainBitmap;
  worldView.texts = &languages.GetTextTable();
  worldView.loadingProgress = &hosts.loading;
  worldView.soundCues = &sound;
  worldView.unitSounds.SetPlayer(&sound);
}

// The package and the load buffer may already be gone: nothing here loads, it only lets go.
Game::~Game() { ReleaseAnimations(); }

void Game::ReleaseAnimations() {
  guiAnimationList.DestroyAll();
  world.definitions.animations.DeleteAll();
}

const char* Game::GetSplashName() {
  if (displayWidth == 480) return "splash 480.bmp";
  return displayWidth > 480 ? "splash.bmp" : "splash sm.bmp";
}

const char* Game::GetPackageName() { return "data.pak"; }

int32_t Game::ExchangeSettings(const char* path, bool read) { return ::ExchangeSettings(settings, path, read); }

int32_t Game::LoadSettings() {
  // New files of writers killed before their rename would pile up run after run.
  const String userFolder = UserFile(window, "");
  const std::string storeFile = KeyValueStorePath();
  const std::string storeFolder = storeFile.substr(0, storeFile.find_last_of('/'));
  for (const char* folder : {userFolder.Text(), storeFolder.c_str()}) {
    if (!folder || !*folder) continue;
    const int32_t removed = RemoveDeadWritersFiles(folder);
    if (removed > 0) Log("Removed %d unfinished files of ended runs in %s\n", removed, folder);
  }
  SettingsLoadInput input;
  for (const String& argument : commandLine) input.arguments.Add(argument);
  input.machine = ReadMachineFacts();
  input.hiresPictures = true;
  input.repeatable = FixedRunSeed(input.seed);
  if (!input.repeatable) input.seed = RunSeed();
  input.nowSeconds = CurrentUtcSeconds();
  const int32_t result = ::LoadSettings(settings, profile, web, input, params, hosts.settings, startup.settingsLoad);
  // The loader seeds the shared stream; the world's own stream starts from the same seed.
  world.random.Seed(input.seed);
  if (startup.settingsLoad.testMode) clocks.testMode = 1;
  return result;
}

int32_t Game::OnDisplayReady() {
  GameApplication::OnDisplayReady();
  Log("OSRC %d %d\n", displayWidth, displayHeight);
  const int32_t radius = std::max(displayWidth, displayHeight) / 2;
  sound.screenRadius = static_cast<float>(radius);
  sound.screenRadiusSquared = sound.screenRadius * sound.screenRadius;
  sound.screenCentre = Vector2D(static_cast<float>(displayWidth / 2), static_cast<float>(displayHeight / 2));
  worldView.viewRect = Rect(0, 0, displayWidth, displayHeight);
  frameContext.Target = &backBuffer;
  return S_OK;
}

int32_t Game::OnActivate() {
  MarkBufferDirty();
  if (!clocks.paused) {
    soundManager.PauseAll();
    soundManager.ResumeAll();
  }
  return S_OK;
}

int32_t Game::OnDestroy() { return S_OK; }

void Game::SetPaused(bool on) {
  if (on) {
    soundManager.PauseAll();
    clocks.paused = 1;
  } else {
    soundManager.ResumeAll();
    clocks.paused = 0;
    // The next frame refreshes the interface at once.
    clocks.interfaceRefreshTimer = clocks.interfaceRefreshPeriod;
  }
  if (settings.GodMode != 0) return;
  messages.AddText(0, on ? GetText(61, "Game paused.") : GetText(62, "Game resumed."));
}

void Game::SaveSettingsAtExit() {
  const String path = UserFile(window, "settings.xml");
  // What the "test" argument set holds for its run only: the file keeps the player's own values.
  GameSettings written = settings;
  if (startup.settingsLoad.testMode) {
    written.AutoSave = startup.settingsLoad.playerValues.AutoSave;
    written.AutoPlay = startup.settingsLoad.playerValues.AutoPlay;
    written.UpdateScale = startup.settingsLoad.playerValues.UpdateScale;
  }
  const int32_t result = ::ExchangeSettings(written, path.Text(), false);
  // A settings file that could not be written loses the player's changes: say so instead of claiming success,
  // on standard error too, since the log may lie in the very folder that refused the write.
  if (result != S_OK) {
    Log("FAILED to write settings %s: 0x%x\n", path.Text(), static_cast<uint32_t>(result));
    std::fprintf(stderr, "Tidefront: the settings could not be written to %s (%s); this run's changes are lost\n",
                 path.Text(), LastFileError());
  } else {
    Log("Settings written\n");
  }
}

void Game::LogGameSummary(const char* result, int32_t winner) {
  String line;
  char part[160];
  std::snprintf(part, sizeof(part), "Game summary: game=%d result=%s winner=%d time=%.1f victory=%d players=%d",
                newGame.gamesStarted, result, winner, static_cast<double>(world.gameTime), world.rules.VictoryType,
                world.players.Count());
  line += part;
  for (int32_t i = 0; i < world.players.Count(); ++i) {
    const Player* player = world.players[i];
    int32_t totals[kStatisticsTotalCount];
    GetStatisticsTotals(player->stats, totals);
    std::snprintf(part, sizeof(part), " p%d=%d,%d", i + 1, player->Type, player->ai.Defeated);
    line += part;
    for (int32_t total : totals) {
      std::snprintf(part, sizeof(part), ",%d", total);
      line += part;
    }
  }
  std::snprintf(part, sizeof(part), " digest=%016" PRIx64 "\n", world.Digest());
  line += part;
  Log("%s", line.Text());
}

int32_t Game::ExitInstance() {
  // A run ended by its frame limit leaves one line by which two runs of one seed can be compared.
  if (const int64_t frames = RunLimitFramesRun(); frames > 0 && world.players.Count() > 0) {
    // A game decided earlier has its summary already.
    if (!clocks.gameOver) LogGameSummary("frames");
    Log("World digest: %016" PRIx64 " after %" PRId64 " frames\n", world.Digest(), frames);
  }
  SaveSettingsAtExit();
  ReleaseBitmapStream();
  UpdateProfile();
  // The normal exit lets go of the animations here; the Game's destructor does so on any other.
  ReleaseAnimations();
  // A first run's install report may still be on its way; it gets a moment, never a hang.
  if (!web.Finish(kReportWaitMilliseconds)) Log("The install report did not finish before the exit\n");
  return S_OK;
}

void Game::UpdateProfile() {
  ProfileUpdate update;
  update.SessionCount = startup.settingsLoad.SessionCount;
  update.Wins = settings.Wins;
  update.Losses = settings.Losses;
  update.MusicTrack = currentTrack;
  update.Difficulty = settings.Difficulty;
  update.MapSize = settings.MapSize;
  update.Population = settings.Population;
  update.RevealMap = settings.RevealMap;
  update.Language = settings.Language;
  update.gameTimeSeconds = world.gameTime;
  ::UpdateProfile(profile, update, CurrentUtcSeconds());
}

void Game::VisitOrderPage(const char* source) {
  UpdateProfile();
  OpenOrderPage(settings, orderUrl, source, CurrentUtcSeconds());
}

int RunGame(Game& game, int argumentCount, const char* const* arguments) {
  game.commandLine.Clear();
  for (int i = 0; i < argumentCount; ++i)
    if (arguments && arguments[i]) game.commandLine.Add(String(arguments[i]));
  const int32_t result = game.Run(GetProgramInstance());
  return Failed(result) ? 1 : 0;
}
