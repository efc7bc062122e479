// The Game's side of the interfaces its pieces call back through: front-end input, the mouse switchboard,
// language changes and the settings load before the window opens.
#pragma once

#include <cstdint>

#include "engine/core/String.h"
#include "game/frontend/FrontEndInput.h"
#include "game/frontend/FrontEndScreens.h"
#include "game/frontend/GameMenus.h"
#include "game/interface/MouseDispatch.h"
#include "game/services/GuiLayout.h"
#include "game/shell/LanguageChange.h"
#include "game/shell/SettingsLoader.h"
#include "game/world/PictureSource.h"
#include "game/world/WorldHost.h"

class Game;

// What the world asks of the game: sounds, messages and settings. The view lock, the emitters and the command
// menu keep the world's defaults until those layers exist.
class GameWorldHost final : public WorldHost {
 public:
  explicit GameWorldHost(Game& owner) : game(owner) {}

  void StopObjectSounds(const Obj* object) override;
  void ShowMessage(const Player* player, const char* text) override;
  bool PowerOutputBasedOnHealth() const override;
  void RemoveEmittersOf(const Obj* object) override;
  int32_t SpawnEffect(int32_t kind, Unit* object, Unit* source, const Vector2D* position) override;

 private:
  Game& game;
};

// What the front end's keys, clicks and commands ask of the game.
class GameFrontEndHost final : public FrontEndHost {
 public:
  explicit GameFrontEndHost(Game& owner) : game(owner) {}

  GameScreen GetScreen() const override;
  void SetScreen(GameScreen screen) override;
  OptionMenu* GetOptionMenu() override;
  void PlaySoundEvent(const char* name) override;
  void ReleaseBitmap(const char* name) override;
  int32_t ExecuteCommand(int32_t id) override;
  bool IsGodMode() const override;
  void ToggleGodMode() override;
  bool IsSmartphoneControls() const override;
  float GetTitleDemoTime() const override;
  int32_t GetScreenHeight() const override;
  void TakeScreenshot() override;
  void ReturnToTitle() override;
  void SetPaused(bool paused) override;
  void VisitOrderPage(const char* source) override;
  void WaitMilliseconds(int32_t milliseconds) override;
  void EndProgram() override;
  void ShareStats(bool longForm) override;
  void OpenShareUrl(int32_t network, const char* suffix) override;
  void CloseShareMenu() override;
  int32_t GetLanguageCount() const override;
  int32_t GetLanguage() const override;
  void SetLanguage(int32_t index) override;
  CouponOffer GetCouponOffer() const override;
  int64_t GetTimeNow() const override;
  int32_t GetMusicTrackCount() const override;
  void ToggleFullScreen() override;
  void RestartDebriefingClock() override;
  int32_t PlayingKeyDown(int32_t key) override;
  int32_t PlayingKeyUp(int32_t key) override;

 private:
  Game& game;
};

// What the mouse switchboard asks of the game. The playing screen's panels keep the dispatch's defaults, which take
// nothing.
class GameMouseHost final : public MouseHost {
 public:
  explicit GameMouseHost(Game& owner) : game(owner) {}

  GameScreen GetScreen() const override;
  bool IsControlsPageOpen() const override;
  OptionMenu* GetOptionMenu() override;
  MessageDialog* GetMessageDialog() override;
  ButtonPanel* GetButtonPanel() override;
  bool IsMenuArmed() const override;
  void ArmMenu() override;
  void ControlsPageClick(Point point) override;
  void CreditsClick(Point point) override;
  void TitleClick(Point point) override;
  void UnitIndexClick(Point point) override;
  float GetTitleDemoTime() const override;
  int32_t ExecuteCommand(int32_t id) override;
  void PlaySoundEvent(const char* name) override;
  void PopupAnswered(int32_t dialogId, int32_t answer) override;
  Rect GetWorldViewRegion() const override;
  Vector2D GetViewPosition() const override;
  Vector2D MouseToWorld(Point point) const override;

 private:
  Game& game;
};

// What the title, credits and demonstration screens ask of the game. The world's parts (demonstration games,
// definitions, the world reset) keep the screens' defaults, which do nothing.
class GameScreenHost final : public ScreenHost {
 public:
  explicit GameScreenHost(Game& owner) : game(owner) {}

  Bitmap& GetBackBuffer() override;
  FrameInfo GetFrame() const override;
  Font* FindFont(const char* name) override;
  Font* GetMenuFont() override;
  Font* GetMenuDescFont() override;
  int32_t LoadBitmap(const char* name, Bitmap** picture) override;
  int32_t ReleaseBitmap(const char* name) override;
  bool IsHires() const override;
  const char* GetText(int32_t number, const char* englishDefault) override;
  const TiXmlNode* GetSchemaRoot() override;
  int32_t GetLanguage() const override;
  const Array<String>& GetLanguageNames() override;
  GameScreen GetScreen() const override;
  void SetScreen(GameScreen screen) override;
  SoundManager& GetSounds() override;
  const char* GetPackageName() override;
  void PlaySoundEvent(int32_t event) override;
  void SetPaused(bool paused) override;
  bool IsPaused() const override;
  void ClearPausedFlag() override;
  void Present() override;
  CouponOffer GetCouponOffer() const override;
  int32_t GetCouponPercent() const override;
  void SetCouponRect(const Rect& rect) override;
  const char* GetWebHost() const override;
  const char* GetVictoryTypeDescription() override;
  int32_t GetMenuDescY() const override;
  int32_t GetMenuLeft() const override;
  int64_t GetTimeNow() const override;
  bool HasOrderUrl() const override;
  int32_t GetHelpOpacity() const override;
  int32_t GetSoundVolume() const override;
  bool IsSmartphoneControls() const override;
  float GetLowResScale() const override;
  void SetNotifyDay(int32_t day) override;
  void SetShowHelp(int32_t value) override;
  // One more unit type while the title waits for the player.
  void LoadInBackground() override;
  // The unit types, loaded in full again, and the computer players' lists.
  void ReloadDefinitions() override;
  void ResetWorld() override;
  void ClearMessages() override;
  bool IsEditMode() const override;
  bool IsAskTutorial() const override;
  float GetTimePlayed() const override;
  bool IsGodMode() const override;
  int32_t GetShowStats() const override;
  int64_t GetSecondsSinceCouponFailure() const override;

 private:
  Game& game;
  mutable String webHost;  // the last host handed out, kept while the screens read it
};

// What the menus' items ask of the game.
class GameMenuHost final : public MenuHost {
 public:
  explicit GameMenuHost(Game& owner) : game(owner) {}

  const char* GetText(int32_t number, const char* englishDefault) override;
  const TiXmlNode* GetSchemaRoot() override;
  const Array<String>& GetLanguageNames() override;
  const Array<String>& GetCountryNames() override;
  GameScreen GetScreen() const override;
  void SetScreen(GameScreen screen) override;
  bool ApplyLanguageForGame() override;
  const char* GetLanguageCode() override;
  void ShowHelpWindow(const char* fileName) override;
  void SetLanguage() override;
  void SetFullScreen(bool on) override;
  void OpenKeyDefinition() override;
  int32_t ExecuteCommand(int32_t id) override;
  void RestartSound() override;
  void SelectMusicTrack(int32_t track) override;
  void UpdateMusicTrackOption() override;
  void Quit() override;
  void RequestMinimize() override;
  void SetPaused(bool paused) override;

 private:
  Game& game;
};

// The parts of a language change that belong to the game: the key bindings read again, the menus rebuilt.
class GameLanguageHooks final : public LanguageHooks {
 public:
  explicit GameLanguageHooks(Game& owner) : game(owner) {}

  void ReloadKeyBindings() override;
  void BuildMenus() override;

 private:
  Game& game;
};

// The parts of the settings load that touch the Game's own objects: the start clock, the tile picture and the
// world's object pools.
class GameSettingsHooks final : public SettingsLoadHooks {
 public:
  explicit GameSettingsHooks(Game& owner) : game(owner) {}

  void RestartStartClock() override;
  void ReserveCacheRoom() override;
  void ApplyTileSize(const TileSetup& tiles) override;
  int32_t CreatePools(const ObjectPoolSizes& sizes, uint64_t& allocatedBytes) override;
  bool CreateTilePicture(int32_t width, int32_t height) override;

 private:
  Game& game;
};

// The world's pictures through the Game's picture cache and package.
class GamePictureSource final : public PictureSource {
 public:
  explicit GamePictureSource(Game& owner) : game(owner) {}

  int32_t GetBitmap(const String& name, Bitmap** picture) override;
  int32_t ReleaseBitmapObject(Bitmap* picture) override;

 private:
  Game& game;
};

// The interface's background animations of the GUI config, made outside the world's pools and owned by the Game.
class GameGuiAnimations final : public GuiAnimationList {
 public:
  explicit GameGuiAnimations(Game& owner) : game(owner) {}

  int32_t LoadAnimation(const TiXmlElement* element) override;
  int32_t Count() const override;
  void MoveAll(float dx, float dy) override;
  void RemoveLast() override;
  void BuildFirstRunList() override;

 private:
  Game& game;
};
