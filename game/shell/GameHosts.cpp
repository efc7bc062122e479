// The Game's side of the interfaces of front-end input, the mouse switchboard, language changes and the settings
// load.
#include "game/shell/GameHosts.h"

#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "game/shell/Game.h"
#include "game/shell/Offers.h"
#include "game/shell/UtcDate.h"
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

// Plays a menu sound from the package while sound is on.
void PlayMenuSound(Game& game, const char* name) {
  if (!name || game.settings.SoundVolume == 0 || !game.soundManager.IsInitialized()) return;
  String file("sounds\\");
  file += name;
  file += ".ogg";
  game.soundManager.PlayCached(file, game.DataPath().Text(), false, 0, 100);
}

}  // namespace

// Front-end input.

GameScreen GameFrontEndHost::GetScreen() const { return static_cast<GameScreen>(game.gameState); }

void GameFrontEndHost::SetScreen(GameScreen screen) { game.gameState = static_cast<GameState>(screen); }

OptionMenu* GameFrontEndHost::GetOptionMenu() { return MadeOptionMenu(game); }

void GameFrontEndHost::PlaySoundEvent(const char* name) { PlayMenuSound(game, name); }

void GameFrontEndHost::ReleaseBitmap(const char* name) { game.ReleaseBitmap(name); }

int32_t GameFrontEndHost::ExecuteCommand(int32_t id) { return game.gameInterface.ExecuteCommand(id); }

bool GameFrontEndHost::IsGodMode() const { return game.settings.GodMode != 0; }

void GameFrontEndHost::ToggleGodMode() { game.settings.GodMode = game.settings.GodMode != 0 ? 0 : 1; }

bool GameFrontEndHost::IsSmartphoneControls() const { return game.settings.SmartphoneControls != 0; }

float GameFrontEndHost::GetTitleDemoTime() const { return game.runningClock; }

int32_t GameFrontEndHost::GetScreenHeight() const { return game.displayHeight; }

void GameFrontEndHost::TakeScreenshot() {}

void GameFrontEndHost::ReturnToTitle() { game.gameState = GameState::Title; }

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
  return offer;
}

int64_t GameFrontEndHost::GetTimeNow() const { return CurrentUtcSeconds(); }

int32_t GameFrontEndHost::GetMusicTrackCount() const {
  int count = 0;
  game.soundManager.GetTrackCount(&count);
  return count;
}

void GameFrontEndHost::ToggleFullScreen() {
  const uint32_t flags = game.GetParams().displayFlags ^ kDisplayFullScreen;
  if (game.SetDisplayMode(flags) == S_OK) game.settings.Fullscreen = (flags & kDisplayFullScreen) != 0 ? 1 : 0;
}

void GameFrontEndHost::RestartDebriefingClock() {}

int32_t GameFrontEndHost::PlayingKeyDown(int32_t key) { return game.gameInterface.OnKeyDown(key, 0); }

int32_t GameFrontEndHost::PlayingKeyUp(int32_t key) { return game.gameInterface.OnKeyUp(key, 0); }

// The mouse switchboard.

GameScreen GameMouseHost::GetScreen() const { return static_cast<GameScreen>(game.gameState); }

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

float GameMouseHost::GetTitleDemoTime() const { return game.runningClock; }

int32_t GameMouseHost::ExecuteCommand(int32_t id) { return RunCommand(game, id); }

void GameMouseHost::PlaySoundEvent(const char* name) { PlayMenuSound(game, name); }

void GameMouseHost::PopupAnswered(int32_t dialogId, int32_t answer) {
  game.frontEndInput.PopupAnswered(dialogId, answer);
}

Rect GameMouseHost::GetWorldViewRegion() const { return game.guiLayout.ViewRect; }

Vector2D GameMouseHost::GetViewPosition() const { return game.worldView.cameraOffset; }

Vector2D GameMouseHost::MouseToWorld(Point point) const {
  return Vector2D(static_cast<float>(point.x) + game.worldView.cameraOffset.x,
                  static_cast<float>(point.y) + game.worldView.cameraOffset.y);
}

// Language changes.

void GameLanguageHooks::ReloadKeyBindings() {
  // The player's bindings always sit on top of the defaults of the new language.
  game.controls.SetDefaults();
  game.controls.Load();
}

void GameLanguageHooks::BuildMenus() {}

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

int32_t GameSettingsHooks::CreatePools(const PoolSizes&, uint64_t& allocatedBytes) {
  // The pools size their slots by the classes they hold; the counts follow the same MemoryPoolSize.
  const int32_t result = SizeObjectPools(game.settings.MemoryPoolSize);
  allocatedBytes = 0;
  for (ObjectPool* pool : {&UnitPool(), &ObjPool(), &AniInstPool(), &AniPool(), &PartPool()})
    allocatedBytes += static_cast<uint64_t>(pool->ObjectSize()) * pool->Capacity();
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
  Ani* animation = new Ani();
  if (!animation) return E_OUTOFMEMORY;
  // The schema stays loaded and unchanged for the whole run; the animation only keeps a pointer into it.
  const int32_t result = animation->LoadXml(&game.frameContext, const_cast<TiXmlElement*>(element));
  if (Failed(result)) {
    delete animation;
    return result;
  }
  animation->Element = const_cast<TiXmlElement*>(element);
  if (!game.guiAnimations.Add(animation)) {
    delete animation;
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
  delete game.guiAnimations[last];
  game.guiAnimations.RemoveAt(last);
}

void GameGuiAnimations::BuildFirstRunList() {
  if (game.guiAnimations.Count() == 0) return;
  if (Bitmap* frame = game.guiAnimations[0]->GetFrame(-1)) frame->BuildRunList(0, 0);
}
