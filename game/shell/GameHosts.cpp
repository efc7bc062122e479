// The Game's side of the interfaces of front-end input, the mouse switchboard, language changes and the settings
// load.
#include "game/shell/GameHosts.h"

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "engine/os/Web.h"
#include "engine/platform/SystemHelpers.h"
#include "engine/text/Font.h"
#include "game/shell/Game.h"
#include "game/shell/Offers.h"
#include "game/services/SoundEvents.h"
#include "game/world/ObjectPools.h"
#include "game/world/WorldMessage.h"

namespace {

// Toggles full screen or the window and keeps the setting in step with what the display did.
void SwitchFullScreen(Game& game, bool on) {
  const uint32_t flags =
      on ? game.GetParams().displayFlags | kDisplayFullScreen : game.GetParams().displayFlags & ~kDisplayFullScreen;
  if (game.SetDisplayMode(flags) == S_OK) game.settings.Fullscreen = on ? 1 : 0;
}

}  // namespace

// Front-end input.

int32_t GameFrontEndHost::RunInterfaceCommand(int32_t id) { return game.gameInterface.ExecuteCommand(id); }

int32_t GameFrontEndHost::GetScreenHeight() const { return game.displayHeight; }

void GameFrontEndHost::VisitOrderPage(const char* source) { game.VisitOrderPage(source); }

void GameFrontEndHost::WaitMilliseconds(int32_t milliseconds) {
  if (milliseconds > 0) ClockSleep(static_cast<uint32_t>(milliseconds));
}

void GameFrontEndHost::EndProgram() { game.RequestQuit(); }

void GameFrontEndHost::OpenShareUrl(int32_t network, const char* suffix) { ::OpenShareUrl(network, suffix); }

void GameFrontEndHost::ShareStats(bool longForm) {
  const String text = game.gameInterface.ShareStats(longForm, static_cast<uint32_t>(RandomRange(0, 10)));
  // A clipboard that refuses the text leaves the share page to open without it.
  SetClipboardText(text.Text());
}

void GameFrontEndHost::CloseShareMenu() { game.gameInterface.shareMenuShown = 0; }

bool GameFrontEndHost::CanOpenOrderPage() const { return !game.settings.WebHost.IsEmpty() || game.orderUrlFound; }

void GameFrontEndHost::MinimizeWindow() { game.RequestMinimize(); }

void GameFrontEndHost::ToggleFullScreen() {
  SwitchFullScreen(game, (game.GetParams().displayFlags & kDisplayFullScreen) == 0);
}

int32_t GameFrontEndHost::PlayingKeyDown(int32_t key) { return game.gameInterface.OnKeyDown(key, 0); }

int32_t GameFrontEndHost::PlayingKeyUp(int32_t key) { return game.gameInterface.OnKeyUp(key, 0); }

// The front end's screens.

Bitmap& GameScreenHost::GetBackBuffer() { return game.backBuffer; }

FrameInfo GameScreenHost::GetFrame() const {
  FrameInfo frame;
  frame.frameTime = game.realFrameTime;
  frame.runningClock = game.clocks.runningClock;
  frame.idleTime = game.frontEnd.input.idleTime;
  frame.mouse = Point(game.mouseX, game.mouseY);
  frame.buttonHeld = game.gameInterface.mouseDispatch.held[1] != 0 || game.gameInterface.mouseDispatch.held[2] != 0 ||
                     game.gameInterface.mouseDispatch.held[3] != 0;
  return frame;
}

Font* GameScreenHost::FindFont(const char* name) { return game.FindFont(name); }

SoundManager& GameScreenHost::GetSounds() { return game.soundManager; }

const char* GameScreenHost::GetPackageName() { return game.DataPath().Text(); }

void GameSessionHost::SetPaused(bool paused) { game.SetPaused(paused); }

bool GameSessionHost::IsPaused() const { return game.clocks.paused != 0; }

void GameSessionHost::ClearPausedFlag() { game.clocks.paused = 0; }

void GameScreenHost::Present() { game.Present(); }

bool GameScreenHost::HasOrderUrl() const { return game.orderUrlFound; }

float GameScreenHost::GetLowResScale() const { return game.frameContext.ScaleOn ? game.frameContext.ScaleX : 1.0f; }

void GameScreenHost::DrawDebugOverlay() { game.DrawDebugOverlay(); }

void GameSessionHost::ResetWorld() {
  game.clocks.gameOver = 0;
  game.gameInterface.mouseDispatch.mouseMode = kMouseIdle;
  game.gameInterface.statisticsShown = 0;
  game.gameInterface.statisticsPage = 1;
  game.gameInterface.shareMenuShown = 0;
  game.gameInterface.pendingGroupMode = 0;
  game.gameInterface.rallyPointMode = 0;
  game.computerPlayers.ResetScheduler();
  game.worldView.guiHidden = 0;
  game.worldView.tacticalMapShown = 0;
  game.worldView.tacticalZoom = 1.0f;
  game.worldView.zoomMode = 0;
  game.worldView.cameraOffset = Vector2D(0.0f, 0.0f);
  // The object held for placement lies outside the world list, so nothing else would give its slots back.
  game.world.CancelUnit(false);
  // Emitters follow world objects, so they go first. The weather, its rain and the screen's effects end with the
  // game.
  game.worldView.ResetParticles(0, 0);
  game.worldView.SetWeather(false, WorldView::WeatherRainSound);
  game.worldView.shakeTime = 0.0f;
  game.worldView.flashTime = game.worldView.flashDuration = 0.0f;
  game.world.ResetWorld();
  // The old game's buttons go with it.
  game.gameInterface.commandMenu.Clear();
  // A run that repeats from its seed logs every command with its step, so the game can be followed again.
  game.world.commands.repeatable = game.startup.settingsLoad.repeatable;
  // The Playing frame's clocks and flags start afresh; the message list goes back to its own place.
  game.playing.ShiftMessages(game.messages, 0);
  game.playing = PlayingFrameState{};
}

void GameSessionHost::LoadInBackground() {
  // One effect animation, then one type, per idle frame, so the loading screen finds most of the work done; the
  // types name the controllers, so those come first. Effects that fail to load do not hold the types back: the
  // loading screen reports that failure.
  if (game.worldView.LoadParticleControllers(1) == 1) return;
  game.world.definitions.LoadUnits(&game.startup.schema.Document(), &game.frameContext, true);
  // The command menu's icons are fetched as the types arrive, so play never waits for a picture.
  game.gameInterface.PreloadUnitIcons();
}

void GameSessionHost::ReloadDefinitions() {
  Stopwatch watch;
  TerrainMap& terrain = game.terrainMap;
  terrain.LoadBlendMasks("blend\\terrain", terrain.blendMasksTerrain, false, 0);
  terrain.LoadBlendMasks("blend\\stipple terrain", terrain.blendMasksStippleTerrain, true, 1);
  terrain.LoadWaterBlendMasks();
  terrain.LoadFogBlendMasks();
  // Failures are not checked here: the loading screen loads what is left and reports its failure.
  game.worldView.LoadParticleControllers(0);
  game.Log("Loaded effects in %.1f\n", static_cast<double>(watch.Elapsed()));
  watch.Restart();
  game.world.definitions.LoadUnits(&game.startup.schema.Document(), &game.frameContext, false);
  game.world.definitions.BuildAiBaseLists();
  game.gameInterface.PreloadUnitIcons();
  game.Log("Loaded units in %.1f\n", static_cast<double>(watch.Elapsed()));
}

void GameSessionHost::ClearMessages() { game.messages.Clear(); }

void GameSessionHost::ToggleSound() {
  if (game.soundManager.IsInitialized())
    game.soundManager.Shutdown();
  else
    game.InitSound();
}

// The menus.

const Array<String>& GameMenuHost::GetCountryNames() { return game.world.playerTables.GetNames(); }

void GameMenuHost::SetFullScreen(bool on) { SwitchFullScreen(game, on); }

void GameMenuHost::OpenKeyDefinition() {
  game.controls.open = true;
  game.controls.awaitingRow = -1;
}

void GameMenuHost::RestartSound() { game.InitSound(); }

void GameMenuHost::OpenUnitIndex() {
  if (Font* font = game.FindFont("Menu")) {
    font->DrawString(&game.backBuffer, game.backBuffer.width / 2, static_cast<int32_t>(game.backBuffer.height * 0.75f),
                     TextCentre, "Please Wait");
    game.Present();
  }
  game.hosts.session.ReloadDefinitions();
  if (game.gameInterface.unitIndexEntry == 0) game.gameInterface.ExecuteCommand(124);
  game.ChangeState(GameState::UnitIndex);
}

int32_t GameMenuHost::GetMusicTrackCount() const {
  int count = 0;
  game.soundManager.GetTrackCount(&count);
  return count;
}

void GameMenuHost::SelectMusicTrack(int32_t track) {
  if (Succeeded(game.soundManager.SelectTrack(track))) game.currentTrack = track;
}

void GameMenuHost::RequestMinimize() { game.RequestMinimize(); }

// Language changes.

void GameLanguageHooks::ReloadKeyBindings() {
  // The player's bindings always sit on top of the defaults of the new language.
  game.controls.SetDefaults();
  game.controls.Load();
}

void GameLanguageHooks::BuildMenus() {
  game.frontEnd.menus.BuildMenus();
  game.frontEnd.menus.MusicTrack = game.currentTrack;
  game.frontEnd.menus.UpdateMusicTrackOption();
}

// The settings load.

void GameSettingsHooks::RestartStartClock() { game.clocks.programStartWatch.Restart(); }

void GameSettingsHooks::ApplyTileSize(const TileSetup& tiles) {
  FrameContext& context = game.frameContext;
  context.TileWidth = tiles.TileWidth;
  context.TileHeight = tiles.TileHeight;
  context.ScaleOn = tiles.scaling ? 1 : 0;
  context.ScaleX = tiles.scaleX;
  context.ScaleY = tiles.scaleY;
}

int32_t GameSettingsHooks::CreatePools(const ObjectPoolSizes&, uint64_t& allocatedBytes) {
  game.worldView.ResetParticles(0, 0);
  // The pools size their slots by the classes they hold; the counts follow the same MemoryPoolSize.
  const int32_t result = game.world.ResetPools(game.settings.MemoryPoolSize);
  allocatedBytes = game.world.pools.HeldBytes();
  return result;
}

bool GameSettingsHooks::CreateTilePicture(int32_t width, int32_t height) {
  if (!game.startup.tilePicture.Create(width, height)) return false;
  game.frameContext.TileScratch = &game.startup.tilePicture;
  return true;
}

void GameWorldHost::ObjectDestroyed(const Obj* object) {
  game.gameInterface.ReleaseViewLock(object);
  // Only whole objects are sources of emitters and sounds; their parts go with them.
  if (!object || !object->HasClassFlags(ClassFlag::Unit)) return;
  game.worldView.RemoveEmittersOf(object);
  game.soundManager.Stop(-1, reinterpret_cast<uintptr_t>(object), 0);
}

void GameWorldHost::OnObjectEvent(ObjectEvent event, const Unit* object) {
  game.worldView.unitSounds.Announce(event, object);
}

void GameWorldHost::ShowMessage(const WorldMessage& message) {
  if (message.verbose && game.settings.VerboseMessages == 0) return;
  game.messages.AddText(message.player, FillWorldMessage(message, &game.languages.GetTextTable()).Text());
}

int32_t GameWorldHost::SpawnEffect(int32_t kind, Unit* object, Unit* source, const Vector2D* position) {
  return game.worldView.SpawnEffect(kind, object, source, position);
}

void GameWorldHost::DrawIntoTerrain(Unit* object) {
  Bitmap& terrain = game.terrainMap.terrainBitmap;
  if (!object || !terrain.pixels) return;
  FrameContext stamp = game.frameContext;
  stamp.Target = &terrain;
  if (object->Owner) stamp.TeamColor = object->Owner->Color;
  stamp.OverlayColor = 0;
  stamp.Opacity = 255;
  stamp.ShadowDX = stamp.ShadowDY = 0;
  // The view draws at the world point minus the camera; starting the tree at the camera plus half a tile puts
  // the picture at the object's own terrain pixel.
  WorldView& view = game.worldView;
  const Vector2D origin(view.cameraOffset.x + float(game.world.tileWidth / 2),
                        view.cameraOffset.y + float(game.world.tileHeight / 2));
  view.DrawUnit(object, object, stamp, origin, 0);
}

void GameWorldHost::PlaySound(int32_t event, const Unit* object, const Unit* emitter, const Vector2D* position) {
  game.worldView.unitSounds.PlayWorldSound(event, object, emitter, position);
}

void GameWorldHost::ShakeScreen(float seconds) {
  // The world counts in game time; the shake runs on the frame's real time, as long as at normal speed.
  const float scale = game.settings.UpdateScale > 0 ? game.settings.UpdateScale : 1.0f;
  game.worldView.ShakeScreen(seconds / scale);
}

void GameWorldHost::AddScorchMark(const Unit* object) { game.terrainMap.AddScorchMark(object); }

void GameWorldHost::UpdateTracks(Unit* object) {
  if (game.settings.DrawTracks != 0) game.terrainMap.UpdateTracks(game.frameContext, object);
}

void GameWorldHost::PlayFactoryBuildSound(const Unit* factory) {
  game.worldView.unitSounds.PlayFactoryBuildSound(factory);
}

void GameWorldHost::SpawnWeldEffect(const Unit* object, Vector2D position) {
  // The view shows the spark (placed from the camera) when its turn comes; the weld is heard then.
  const Vector2D onScreen = position - game.worldView.cameraOffset;
  if (game.worldView.SpawnWeldEffect(object, onScreen.x, onScreen.y)) game.sound.PlaySoundEvent(kSoundWeld, &position);
}

void GameWorldHost::RefreshPanels() { game.world.commandMenuDirty = 1; }

void GameWorldHost::RebuildCommandMenu() { game.gameInterface.BuildCommandMenu(); }

void GameWorldHost::OpenResearchScreen() { game.gameInterface.OpenResearchScreen(); }

void GameWorldHost::FlashScreen(float seconds) { game.worldView.StartFlash(seconds); }

void GameWorldHost::AddShockParticles(Vector2D centre, float radius, int32_t count, float duration) {
  game.worldView.AddShockParticles(centre, radius, count, duration);
}

void GameWorldHost::StopSoundsOf(const Unit* object) {
  game.soundManager.Stop(-1, reinterpret_cast<uintptr_t>(object), 0);
}

void GameWorldHost::MegaUnitAttacked(const Unit* victim) {
  if (game.worldView.TakeMegaVoice(victim)) game.sound.PlaySoundEvent(kSoundMegaUnitResponse, nullptr);
}

void GameWorldHost::ResetHeadquartersWarning() { game.playing.headquartersWarningTimer = 0.0f; }

void GameWorldHost::ShowHelpTopicOnce(const char* topic) { game.gameInterface.ShowHelpTopicOnce(topic); }

void GameLoadingProgress::UpdateLoadingBar(int32_t stage, float fraction) {
  game.frontEnd.screens.UpdateLoadingBar(stage, fraction);
}
