// The Game's side of the interfaces of front-end input, the mouse switchboard, language changes and the settings
// load.
#include "game/shell/GameHosts.h"

#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "engine/os/Web.h"
#include "game/shell/Game.h"
#include "game/shell/Offers.h"
#include "game/services/SoundEvents.h"
#include "game/services/UtcDate.h"
#include "game/world/Ani.h"
#include "game/world/ObjectPools.h"

namespace {

// A command: the button under the mouse for a negative id; the front end's own, else the interface's.
int32_t RunCommand(Game& game, int32_t id) {
  if (id < 0) {
    id = game.buttons.HitTest(game.mouseX, game.mouseY, false);
    if (id < 0) return 0;
  }
  const int32_t done = game.frontEndInput.ExecuteCommand(id);
  return done != 0 ? done : game.gameInterface.ExecuteCommand(id);
}

// The option menu once the menus are made; before that there are no pages to send input to.
OptionMenu* MadeOptionMenu(Game& game) { return game.optionMenu.GetPageCount() > 0 ? &game.optionMenu : nullptr; }

// Toggles full screen or the window and keeps the setting in step with what the display did.
void SwitchFullScreen(Game& game, bool on) {
  const uint32_t flags =
      on ? game.GetParams().displayFlags | kDisplayFullScreen : game.GetParams().displayFlags & ~kDisplayFullScreen;
  if (game.SetDisplayMode(flags) == S_OK) game.settings.Fullscreen = on ? 1 : 0;
}

}  // namespace

// Front-end input.

GameScreen GameFrontEndHost::GetScreen() const { return game.State(); }

void GameFrontEndHost::SetScreen(GameScreen screen) { game.ChangeState(screen); }

OptionMenu* GameFrontEndHost::GetOptionMenu() { return MadeOptionMenu(game); }

void GameFrontEndHost::PlaySoundEvent(const char* name) { game.PlaySoundEvent(FindSoundEvent(name)); }

void GameFrontEndHost::ReleaseBitmap(const char* name) { game.ReleaseBitmap(name); }

int32_t GameFrontEndHost::ExecuteCommand(int32_t id) { return game.gameInterface.ExecuteCommand(id); }

bool GameFrontEndHost::IsGodMode() const { return game.settings.GodMode != 0; }

void GameFrontEndHost::ToggleGodMode() { game.settings.GodMode = game.settings.GodMode != 0 ? 0 : 1; }

bool GameFrontEndHost::IsSmartphoneControls() const { return game.settings.SmartphoneControls != 0; }

float GameFrontEndHost::GetTitleDemoTime() const { return game.screens.titleClock; }

int32_t GameFrontEndHost::GetScreenHeight() const { return game.displayHeight; }

void GameFrontEndHost::TakeScreenshot() {}

void GameFrontEndHost::ReturnToTitle() { game.screens.ReturnToTitle(); }

void GameFrontEndHost::SetPaused(bool paused) { game.SetPaused(paused); }

void GameFrontEndHost::VisitOrderPage(const char* source) { game.VisitOrderPage(source); }

void GameFrontEndHost::WaitMilliseconds(int32_t milliseconds) {
  if (milliseconds > 0) ClockSleep(static_cast<uint32_t>(milliseconds));
}

void GameFrontEndHost::EndProgram() { game.RequestQuit(); }

void GameFrontEndHost::ShareStats(bool) {}

void GameFrontEndHost::OpenShareUrl(int32_t network, const char* suffix) { ::OpenShareUrl(network, suffix); }

void GameFrontEndHost::CloseShareMenu() {}

int32_t GameFrontEndHost::GetLanguageCount() const { return game.languages.GetLanguageNames().Count(); }

int32_t GameFrontEndHost::GetLanguage() const { return game.settings.Language; }

void GameFrontEndHost::SetLanguage(int32_t index) {
  game.settings.Language = index;
  game.SetLanguage();
}

CouponOffer GameFrontEndHost::GetCouponOffer() const {
  CouponOffer offer;
  offer.code = game.settings.BaseConfig;
  offer.validHours = static_cast<float>(game.settings.SpecialConfig);
  offer.startTime = game.settings.StartTime;
  offer.rect = game.couponRect;
  return offer;
}

int64_t GameFrontEndHost::GetTimeNow() const { return CurrentUtcSeconds(); }

int32_t GameFrontEndHost::GetMusicTrackCount() const {
  int count = 0;
  game.soundManager.GetTrackCount(&count);
  return count;
}

void GameFrontEndHost::ToggleFullScreen() {
  SwitchFullScreen(game, (game.GetParams().displayFlags & kDisplayFullScreen) == 0);
}

void GameFrontEndHost::RestartDebriefingClock() {}

int32_t GameFrontEndHost::PlayingKeyDown(int32_t key) { return game.gameInterface.OnKeyDown(key, 0); }

int32_t GameFrontEndHost::PlayingKeyUp(int32_t key) { return game.gameInterface.OnKeyUp(key, 0); }

// The mouse switchboard.

GameScreen GameMouseHost::GetScreen() const { return game.State(); }

bool GameMouseHost::IsControlsPageOpen() const { return game.controls.open; }

OptionMenu* GameMouseHost::GetOptionMenu() { return MadeOptionMenu(game); }

MessageDialog* GameMouseHost::GetMessageDialog() { return &game.dialog; }

ButtonPanel* GameMouseHost::GetButtonPanel() { return &game.buttons; }

bool GameMouseHost::IsMenuArmed() const { return game.frontEndInput.menuArmed != 0; }

void GameMouseHost::ArmMenu() { game.frontEndInput.menuArmed = 1; }

void GameMouseHost::ControlsPageClick(Point point) { game.frontEndInput.ControlsPageClick(point); }

void GameMouseHost::CreditsClick(Point point) { game.frontEndInput.CreditsClick(point); }

void GameMouseHost::TitleClick(Point point) { game.frontEndInput.TitleClick(point); }

void GameMouseHost::UnitIndexClick(Point) {}

float GameMouseHost::GetTitleDemoTime() const { return game.screens.titleClock; }

int32_t GameMouseHost::ExecuteCommand(int32_t id) { return RunCommand(game, id); }

void GameMouseHost::PlaySoundEvent(const char* name) { game.PlaySoundEvent(FindSoundEvent(name)); }

void GameMouseHost::PopupAnswered(int32_t dialogId, int32_t answer) {
  game.frontEndInput.PopupAnswered(dialogId, answer);
}

Rect GameMouseHost::GetWorldViewRegion() const { return game.guiLayout.ViewRect; }

Vector2D GameMouseHost::GetViewPosition() const { return game.worldView.cameraOffset; }

Vector2D GameMouseHost::MouseToWorld(Point point) const {
  return Vector2D(static_cast<float>(point.x) + game.worldView.cameraOffset.x,
                  static_cast<float>(point.y) + game.worldView.cameraOffset.y);
}

// The front end's screens.

Bitmap& GameScreenHost::GetBackBuffer() { return game.backBuffer; }

FrameInfo GameScreenHost::GetFrame() const {
  FrameInfo frame;
  frame.frameTime = game.realFrameTime;
  frame.runningClock = game.runningClock;
  frame.idleTime = game.frontEndInput.idleTime;
  frame.mouse = Point(game.mouseX, game.mouseY);
  frame.buttonHeld =
      game.mouseDispatch.held[1] != 0 || game.mouseDispatch.held[2] != 0 || game.mouseDispatch.held[3] != 0;
  return frame;
}

Font* GameScreenHost::FindFont(const char* name) { return game.FindFont(name); }

Font* GameScreenHost::GetMenuFont() { return game.FindFont("Menu"); }

Font* GameScreenHost::GetMenuDescFont() { return game.FindFont("MenuDesc"); }

int32_t GameScreenHost::LoadBitmap(const char* name, Bitmap** picture) { return game.LoadBitmap(name, picture); }

int32_t GameScreenHost::ReleaseBitmap(const char* name) { return game.ReleaseBitmap(name); }

bool GameScreenHost::IsHires() const { return true; }

const char* GameScreenHost::GetText(int32_t number, const char* englishDefault) {
  return game.GetText(number, englishDefault);
}

const TiXmlNode* GameScreenHost::GetSchemaRoot() { return &game.schema.Document(); }

int32_t GameScreenHost::GetLanguage() const { return game.settings.Language; }

const Array<String>& GameScreenHost::GetLanguageNames() { return game.languages.GetLanguageNames(); }

GameScreen GameScreenHost::GetScreen() const { return game.State(); }

void GameScreenHost::SetScreen(GameScreen screen) { game.ChangeState(screen); }

SoundManager& GameScreenHost::GetSounds() { return game.soundManager; }

const char* GameScreenHost::GetPackageName() { return game.DataPath().Text(); }

void GameScreenHost::PlaySoundEvent(int32_t event) { game.PlaySoundEvent(event); }

void GameScreenHost::SetPaused(bool paused) { game.SetPaused(paused); }

bool GameScreenHost::IsPaused() const { return game.paused != 0; }

void GameScreenHost::ClearPausedFlag() { game.paused = 0; }

void GameScreenHost::Present() { game.Present(); }

CouponOffer GameScreenHost::GetCouponOffer() const { return game.frontEndHost.GetCouponOffer(); }

int32_t GameScreenHost::GetCouponPercent() const { return game.settings.TowerAmount; }

void GameScreenHost::SetCouponRect(const Rect& rect) { game.couponRect = rect; }

const char* GameScreenHost::GetWebHost() const {
  const std::string host = WebHost();
  webHost = host.c_str();
  return webHost.IsEmpty() ? "" : webHost.Text();
}

const char* GameScreenHost::GetVictoryTypeDescription() {
  const char* const* descriptions = game.menus.VictoryTypeDescriptions();
  const int32_t type = game.settings.VictoryType;
  // The table ends with a null entry; a type past it has no description.
  for (int32_t i = 0; descriptions && descriptions[i]; ++i)
    if (i == type) return descriptions[i];
  return nullptr;
}

int32_t GameScreenHost::GetMenuDescY() const { return game.guiLayout.MenuLayout.descY; }

int32_t GameScreenHost::GetMenuLeft() const { return game.guiLayout.MenuLayout.inset; }

int64_t GameScreenHost::GetTimeNow() const { return CurrentUtcSeconds(); }

bool GameScreenHost::HasOrderUrl() const { return game.orderUrlFound; }

int32_t GameScreenHost::GetHelpOpacity() const { return game.settings.HelpOpacity; }

int32_t GameScreenHost::GetSoundVolume() const { return game.settings.SoundVolume; }

bool GameScreenHost::IsSmartphoneControls() const { return game.settings.SmartphoneControls != 0; }

float GameScreenHost::GetLowResScale() const { return game.frameContext.ScaleOn ? game.frameContext.ScaleX : 1.0f; }

void GameScreenHost::SetNotifyDay(int32_t day) { game.settings.NotifyDay = day; }

void GameScreenHost::SetShowHelp(int32_t value) { game.settings.ShowHelp = value; }

void GameScreenHost::ResetWorld() {
  game.gameTime = 0.0f;
  // Emitters follow world objects, so they go first.
  game.worldView.ResetParticles(0, 0);
  game.world.ResetWorld();
}

void GameScreenHost::LoadInBackground() {
  // One effect animation, then one type, per idle frame, so the loading screen finds most of the work done; the
  // types name the controllers, so those come first.
  if (game.worldView.LoadParticleControllers(1) != S_OK) return;
  game.world.LoadUnits(&game.schema.Document(), &game.frameContext, true);
}

void GameScreenHost::ReloadDefinitions() {
  Stopwatch watch;
  // Failures are not checked here: the loading screen loads what is left and reports its failure.
  game.worldView.LoadParticleControllers(0);
  game.Log("Loaded effects in %.1f\n", static_cast<double>(watch.Elapsed()));
  watch.Restart();
  game.world.LoadUnits(&game.schema.Document(), &game.frameContext, false);
  game.world.BuildAiBaseLists();
  game.Log("Loaded units in %.1f\n", static_cast<double>(watch.Elapsed()));
}

void GameScreenHost::ClearMessages() { game.messages.Clear(); }

bool GameScreenHost::IsEditMode() const { return game.settings.EditMode != 0; }

bool GameScreenHost::IsAskTutorial() const { return game.settings.AskTutorial != 0; }

float GameScreenHost::GetTimePlayed() const { return game.settings.TimePlayed; }

bool GameScreenHost::IsGodMode() const { return game.settings.GodMode != 0; }

int32_t GameScreenHost::GetShowStats() const { return game.settings.ShowStats; }

int64_t GameScreenHost::GetSecondsSinceCouponFailure() const {
  return CurrentUtcSeconds() - static_cast<int64_t>(game.settings.TacticalSlow);
}

// The menus.

const char* GameMenuHost::GetText(int32_t number, const char* englishDefault) {
  return game.GetText(number, englishDefault);
}

const TiXmlNode* GameMenuHost::GetSchemaRoot() { return &game.schema.Document(); }

const Array<String>& GameMenuHost::GetLanguageNames() { return game.languages.GetLanguageNames(); }

const Array<String>& GameMenuHost::GetCountryNames() { return game.world.playerTables.GetNames(); }

GameScreen GameMenuHost::GetScreen() const { return game.State(); }

void GameMenuHost::SetScreen(GameScreen screen) { game.ChangeState(screen); }

bool GameMenuHost::ApplyLanguageForGame() {
  game.SetLanguage();
  return game.settings.Language != 0;
}

const char* GameMenuHost::GetLanguageCode() {
  const String& code = game.languages.GetLanguageCode();
  return code.IsEmpty() ? "en" : code.Text();
}

void GameMenuHost::ShowHelpWindow(const char*) {}

void GameMenuHost::SetLanguage() { game.SetLanguage(); }

void GameMenuHost::SetFullScreen(bool on) { SwitchFullScreen(game, on); }

void GameMenuHost::OpenKeyDefinition() {
  game.controls.open = true;
  game.controls.awaitingRow = -1;
}

int32_t GameMenuHost::ExecuteCommand(int32_t id) { return RunCommand(game, id); }

void GameMenuHost::RestartSound() { game.InitSound(); }

void GameMenuHost::SelectMusicTrack(int32_t track) {
  if (Succeeded(game.soundManager.SelectTrack(track))) game.currentTrack = track;
}

void GameMenuHost::UpdateMusicTrackOption() { game.frontEndInput.UpdateMusicTrackOption(); }

void GameMenuHost::Quit() { game.frontEndInput.Quit(); }

void GameMenuHost::RequestMinimize() { game.RequestMinimize(); }

void GameMenuHost::SetPaused(bool paused) { game.SetPaused(paused); }

// Language changes.

void GameLanguageHooks::ReloadKeyBindings() {
  // The player's bindings always sit on top of the defaults of the new language.
  game.controls.SetDefaults();
  game.controls.Load();
}

void GameLanguageHooks::BuildMenus() {
  game.menus.BuildMenus();
  game.menus.MusicTrack = game.currentTrack;
  game.frontEndInput.UpdateMusicTrackOption();
}

// The settings load.

void GameSettingsHooks::RestartStartClock() { game.programStartWatch.Restart(); }

void GameSettingsHooks::ReserveCacheRoom() {
  // The picture cache and the sound caches grow in steps of their own; nothing is set aside ahead.
}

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
  if (!game.tilePicture.Create(width, height)) return false;
  game.frameContext.TileScratch = &game.tilePicture;
  return true;
}

// The world's pictures.

int32_t GamePictureSource::GetBitmap(const String& name, Bitmap** picture) {
  return game.pictureCache.Get(name, picture, game.DataPath().Text());
}

int32_t GamePictureSource::ReleaseBitmapObject(Bitmap* picture) { return game.pictureCache.Release(String(), picture); }

// The GUI animations.

int32_t GameGuiAnimations::LoadAnimation(const TiXmlElement* element) {
  Ani* animation = MakeInterfaceAni();
  if (!animation) return E_OUTOFMEMORY;
  // The schema stays loaded and unchanged for the whole run; the animation only keeps a pointer into it.
  const int32_t result = animation->LoadXml(&game.frameContext, const_cast<TiXmlElement*>(element));
  if (Failed(result)) {
    DestroyInterfaceAni(animation);
    return result;
  }
  animation->Element = const_cast<TiXmlElement*>(element);
  if (!game.guiAnimations.Add(animation)) {
    DestroyInterfaceAni(animation);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

int32_t GameGuiAnimations::Count() const { return game.guiAnimations.Count(); }

void GameGuiAnimations::MoveAll(float dx, float dy) {
  for (Ani* animation : game.guiAnimations) animation->Pos += Vector2D(dx, dy);
}

void GameGuiAnimations::RemoveLast() {
  int32_t last = game.guiAnimations.Count() - 1;
  if (last < 0) return;
  DestroyInterfaceAni(game.guiAnimations[last]);
  game.guiAnimations.RemoveAt(last);
}

void GameGuiAnimations::BuildFirstRunList() {
  if (game.guiAnimations.Count() == 0) return;
  if (Bitmap* frame = game.guiAnimations[0]->GetFrame(-1)) frame->BuildRunList(0, 0);
}

void GameWorldHost::StopObjectSounds(const Obj* object) {
  game.soundManager.Stop(-1, reinterpret_cast<uintptr_t>(object), 0);
}

void GameWorldHost::ShowMessage(const Player* player, const char* text) { game.messages.AddText(player, text); }

bool GameWorldHost::PowerOutputBasedOnHealth() const { return game.settings.PowerOutputBasedOnHealth != 0; }

void GameWorldHost::RemoveEmittersOf(const Obj* object) { game.worldView.RemoveEmittersOf(object); }

int32_t GameWorldHost::SpawnEffect(int32_t kind, Unit* object, Unit* source, const Vector2D* position) {
  return game.worldView.SpawnEffect(kind, object, source, position);
}
