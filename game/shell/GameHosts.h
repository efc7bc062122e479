// The Game's side of the interfaces its pieces call back through: front-end input, the mouse switchboard,
// language changes and the settings load before the window opens.
#pragma once

#include <cstdint>

#include "engine/core/String.h"
#include "game/frontend/FrontEndInput.h"
#include "game/frontend/FrontEndScreens.h"
#include "game/frontend/GameMenus.h"
#include "game/services/GuiLayout.h"
#include "game/shell/LanguageChange.h"
#include "game/shell/SettingsLoader.h"
#include "game/terrain/TerrainMap.h"
#include "game/world/WorldHost.h"

class Game;

// What the world tells the game: an object leaving (the view lock, its emitters and sounds go), the object events
// announced by sound, the messages filled in the language, the effects, and the wrecks drawn into the terrain
// picture.
class GameWorldHost final : public WorldHost {
 public:
  explicit GameWorldHost(Game& owner) : game(owner) {}

  void ObjectDestroyed(const Obj* object) override;
  void OnObjectEvent(ObjectEvent event, const Unit* object) override;
  // Fills the message in the language; a detail the VerboseMessages setting hides is dropped.
  void ShowMessage(const WorldMessage& message) override;
  int32_t SpawnEffect(int32_t kind, Unit* object, Unit* source, const Vector2D* position) override;
  // Draws the object through the world view into the terrain picture, in its owner's colour.
  void DrawIntoTerrain(Unit* object) override;
  // The sounds, the shake and the ground marks go to the view and the terrain map.
  void PlaySound(int32_t event, const Unit* object, const Unit* emitter, const Vector2D* position) override;
  void ShakeScreen(float seconds) override;
  void AddScorchMark(const Unit* object) override;
  void UpdateTracks(Unit* object) override;
  // The factory's working sound and the weld sound of work, both in the sound field and now and then.
  void PlayFactoryBuildSound(const Unit* factory) override;
  void SpawnWeldEffect(const Unit* object, Vector2D position) override;
  void RefreshPanels() override;
  // The interface builds the command menu for the local player's selection.
  void RebuildCommandMenu() override;
  void OpenResearchScreen() override;
  // The blasts' and stuns' effects go to the world view; their sounds to the game's sound events.
  void FlashScreen(float seconds) override;
  void AddShockParticles(Vector2D centre, float radius, int32_t count, float duration) override;
  void StopSoundsOf(const Unit* object) override;
  // The view decides whether the victim is seen and the voice has rested.
  void MegaUnitAttacked(const Unit* victim) override;
  void ResetHeadquartersWarning() override;
  // The interface shows the topic's pop-up the first time.
  void ShowHelpTopicOnce(const char* topic) override;

 private:
  Game& game;
};

// What the front end's keys, clicks and commands ask of the game.
class GameFrontEndHost final : public FrontEndHost {
 public:
  explicit GameFrontEndHost(Game& owner) : game(owner) {}

  int32_t RunInterfaceCommand(int32_t id) override;
  int32_t GetScreenHeight() const override;
  void VisitOrderPage(const char* source) override;
  void WaitMilliseconds(int32_t milliseconds) override;
  void EndProgram() override;
  void OpenShareUrl(int32_t network, const char* suffix) override;
  // The share text of the finished game goes to the clipboard; the share choice closes.
  void ShareStats(bool longForm) override;
  void CloseShareMenu() override;
  bool CanOpenOrderPage() const override;
  void MinimizeWindow() override;
  void ToggleFullScreen() override;
  int32_t PlayingKeyDown(int32_t key) override;
  int32_t PlayingKeyUp(int32_t key) override;

 private:
  Game& game;
};

// The running game as the front end reaches it: pause, the world's reset and its loads.
class GameSessionHost final : public GameSession {
 public:
  explicit GameSessionHost(Game& owner) : game(owner) {}

  void SetPaused(bool paused) override;
  bool IsPaused() const override;
  void ClearPausedFlag() override;
  void ResetWorld() override;
  void ClearMessages() override;
  // One more unit type while the title waits for the player.
  void LoadInBackground() override;
  // The unit types, loaded in full again, and the computer players' lists.
  void ReloadDefinitions() override;
  // Leaving a game (GameLeaving.cpp): its end, the local player's resignation, a message to all, the way out.
  bool IsGameOver() const override;
  String ResignLocalPlayer() override;
  void AddMessageForAll(const char* text) override;
  void ToggleSound() override;
  void LeaveGame() override;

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
  SoundManager& GetSounds() override;
  const char* GetPackageName() override;
  void Present() override;
  bool HasOrderUrl() const override;
  float GetLowResScale() const override;
  // The debug overlay's every-frame work under the title as in a game.
  void DrawDebugOverlay() override;

 private:
  Game& game;
};

// What the menus' items ask of the game.
class GameMenuHost final : public MenuHost {
 public:
  explicit GameMenuHost(Game& owner) : game(owner) {}

  const Array<String>& GetCountryNames() override;
  void SetFullScreen(bool on) override;
  void OpenKeyDefinition() override;
  void RestartSound() override;
  int32_t GetMusicTrackCount() const override;
  void SelectMusicTrack(int32_t track) override;
  void RequestMinimize() override;
  // "Please Wait" while the definitions load, the first entry when none was shown yet, then the index.
  void OpenUnitIndex() override;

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
  void ApplyTileSize(const TileSetup& tiles) override;
  int32_t CreatePools(const ObjectPoolSizes& sizes, uint64_t& allocatedBytes) override;
  bool CreateTilePicture(int32_t width, int32_t height) override;

 private:
  Game& game;
};

// The map generator's progress, shown on the loading screen's bar.
class GameLoadingProgress final : public LoadingProgress {
 public:
  explicit GameLoadingProgress(Game& owner) : game(owner) {}

  void UpdateLoadingBar(int32_t stage, float fraction) override;

 private:
  Game& game;
};

// The adapters a Game hands its pieces, made together with it.
struct GameHostSet {
  explicit GameHostSet(Game& game)
      : frontEnd(game),
        screen(game),
        menu(game),
        language(game),
        settings(game),
        world(game),
        session(game),
        loading(game) {}

  GameFrontEndHost frontEnd;
  GameScreenHost screen;
  GameMenuHost menu;
  GameLanguageHooks language;
  GameSettingsHooks settings;
  GameWorldHost world;
  GameSessionHost session;
  GameLoadingProgress loading;
};
