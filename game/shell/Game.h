// The Game: the one game object, its screen states, start-up and exit, the frame, and one object per subsystem.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"
#include "engine/files/Archive.h"
#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/MessageList.h"
#include "engine/gui/OptionMenu.h"
#include "game/ai/ComputerPlayers.h"
#include "game/campaign/Campaign.h"
#include "game/frontend/FrontEnd.h"
#include "game/services/GameScreen.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameClocks.h"
#include "game/shell/GameGuiAnimations.h"
#include "game/shell/GameHosts.h"
#include "game/shell/GamePictureSource.h"
#include "game/shell/GameSound.h"
#include "game/shell/GameStartupData.h"
#include "game/services/GuiLayout.h"
#include "game/shell/GameNewGame.h"
#include "game/shell/Offers.h"
#include "game/shell/PlayingFrame.h"
#include "game/services/Languages.h"
#include "game/services/GameRoles.h"
#include "game/services/LanguageSwitch.h"
#include "game/services/StateSwitch.h"
#include "game/shell/WebServices.h"
#include "game/terrain/TerrainMap.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"

class TiXmlElement;
struct LoadingPanel;

// The screen state switched each frame: the screens the input also knows.
using GameState = GameScreen;

// The game itself: the composition root that owns the world, the terrain map, the world view, the interface,
// the computer players and the campaign, drives them through the screen states, and keeps the services they
// share (log, sound, texts, messages, settings). Its whole state is one serialisable record for saved games.
namespace gametest {
class TestGame;
}

class Game : public GameApplication, public Serializable, public StateSwitch, public LanguageSwitch {
 public:
  // Frames longer than this advance nothing, so a stall never makes the world jump.
  static constexpr float kLongestGameFrame = 0.5f;
  // In test and simulation mode each frame advances the game by this much, whatever its real length.
  static constexpr float kTestFrameStep = 1.0f / 22.0f;
  // The splash stays at least this long after start-up began.
  static constexpr double kSplashSeconds = 2.0;

  Game();
  ~Game() override;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Application hooks.
  int32_t OnActivate() override;
  int32_t OnDisplayReady() override;
  int32_t ExitInstance() override;
  // The run's one summary line of the game being played, ended with the result ("frames": the frame limit).
  void LogGameSummary(const char* result);
  int32_t OnDestroy() override;
  int32_t OnKeyDown(int32_t key, uint32_t flags) override;
  int32_t OnKeyUp(int32_t key, uint32_t flags) override;
  int32_t OnMouseMove(int32_t x, int32_t y) override;
  int32_t OnMouseDown(int32_t x, int32_t y, int32_t button) override;
  int32_t OnMouseUp(int32_t x, int32_t y, int32_t button) override;
  int32_t OnDoubleClick(int32_t x, int32_t y, int32_t button) override;
  int32_t OnMouseWheel(int32_t x, int32_t y, int32_t notches) override;
  int32_t ResetButton(int32_t button) override;
  const char* GetSplashName() override;
  const char* GetPackageName() override;
  int32_t LoadSettings() override;
  int32_t InitializeGame() override;
  int32_t DrawGame() override;

  // The saved-game writer and reader: the bytes moved, or negative.
  int32_t Serialize(Archive& archive) override;

  // Pauses or resumes the game and its sounds, telling every player unless GodMode is on.
  void SetPaused(bool on);
  // Reads (read true) or writes "settings.xml" at the path: 0 done, 1 nothing exchanged, negative on failure.
  int32_t ExchangeSettings(const char* path, bool read);
  // The numbered user-visible text in the chosen language, else the English default given.
  const char* GetText(int32_t number, const char* englishDefault);
  // Applies the Language setting: fonts, texts, help text, players, key bindings, menus and captions.
  void SetLanguage() override;
  // Updates the profile, then opens the order page (with the coupon while it is valid).
  void VisitOrderPage(const char* source);
  // A full-screen picture from "hires\" (".jpg" added to a name without one) through the picture cache.
  int32_t LoadResPicture(const char* name, Bitmap** picture);

  // The front-end screens and the flow between them.
  int32_t DrawTitleScreen();
  void DrawNotification();
  void DrawCredits();
  void DrawUnitIndex(int32_t x, int32_t y);
  void DrawControlsPage();
  int32_t DrawInitGame();
  // The Playing frame of the Playing and TitleDemo states (GamePlaying.cpp): the world's passes in their order,
  // then the drawing.
  int32_t DrawPlayingFrame();
  // Records the finished game in the player profile and saves it.
  void UpdateProfile();

  // New games and the way back (GameNewGame.cpp, GameLoading.cpp). InitGame makes a skirmish world from the
  // settings: 0, E_OUTOFMEMORY, E_FAIL, or a step's failure. ResetGameState clears what a game left. LoadGame
  // reads no saved game: it fails (E_FAIL), leaving the world reset.
  int32_t InitGame();
  void ResetGameState();
  int32_t LoadGame(const char* path);
  int32_t ReturnToTitle();

  // The screen state shown; only ChangeState switches it.
  GameState State() const override { return gameState; }
  // Switches the screen state: the leave step of the state left, then the enter step of the new one. Asking for
  // the state already shown does nothing.
  void ChangeState(GameState next) override;

 private:
  // The adapters of the Game's roles read and change its state.
  friend class GameFrontEndHost;
  friend class GameScreenHost;
  friend class GameMenuHost;
  friend class GameLanguageHooks;
  friend class GameSettingsHooks;
  friend class GameWorldHost;
  friend class GameSessionHost;
  friend class GameLoadingProgress;
  friend class GameSound;
  friend class gametest::TestGame;
  friend int RunGame(Game& game, int argumentCount, const char* const* arguments);

  Array<String> commandLine;  // the program's arguments, without its own path
  GameClocks clocks;
  GameStartupData startup;
  WebServices web;
  // The sound cues every folder plays through, and each frame's sound upkeep.
  GameSound sound{*this};
  MessageList messages;
  // What every schema object's load, update and draw is handed; its pictures come through the picture cache.
  FrameContext frameContext;
  GamePictureSource pictureSource{*this};
  // The interface's background animations, kept outside the world's pools.
  GameGuiAnimations guiAnimationList{frameContext};
  GuiLayout guiLayout{};
  Languages languages;
  ControlSettings controls;
  GameHostSet hosts{*this};
  // The choices and working state of starting games (GameNewGame.cpp, GameLoading.cpp).
  GameStartState newGame;
  // One map attempt of InitGame: 0 made, 1 failed (another map is tried), or a failure that ends the start.
  int32_t StartingObjectsAttempt(int32_t attempt);
  // The steps of DrawInitGame in their order (GameLoading.cpp): an empty world in fresh pools, the mutator,
  // landscape and climate (false once a missing one was told), the loading screen, the coupon request, the
  // definitions, the world itself (false once a failed start was told), the hold that lets the screen be read,
  // and the way into the game.
  int32_t ResetWorldForNewGame();
  bool ChooseGameRules();
  int32_t DrawLoadingScreen();
  void GatherLoadingSettings(Array<String>& lines);
  void DescribeForLoading(const TiXmlElement* element, LoadingPanel& panel);
  void RequestCouponIfDue();
  int32_t LoadDefinitions();
  // The "printinfo" argument's dump of the build menus into the log.
  void LogMenuDump();
  bool MakeWorld();
  void HoldLoadingScreen(double shownSeconds);
  void EnterNewGame();
  // The loading screen shows for at least this long, holding at most kLoadingScreenHoldSeconds after the load.
  static constexpr double kLoadingScreenSeconds = 1.5;
  static constexpr double kLoadingScreenHoldSeconds = 1.0;
  // InitGame's steps: the data a start needs (0, or E_FAIL with newGame.failure set), and the world made from it.
  int32_t CheckNewGameData();
  int32_t MakeNewWorld();
  // Logs why a map attempt was refused and keeps it as newGame.failure; 1.
  int32_t RefuseAttempt(int32_t attempt, const String& reason);
  // The roles every piece is handed at construction.
  GameRoles roles{*this, sound,         hosts.session,   languages.GetTextTable(), languages, settings, guiLayout,
                  *this, pictureSource, HostWallClock(), startup.schema.Document()};
  GameState gameState = GameState::Title;

 public:
  // The composition root's parts, named so the hosts and tests reach them; the game's own state above is private.
  FrontEnd frontEnd{controls, hosts.frontEnd, hosts.screen, hosts.menu, roles, BindMenuSettings(settings)};
  World world;
  TerrainMap terrainMap{world, settings, frameContext};
  WorldView worldView{world, frameContext, settings, startup.schema.Document()};
  Interface gameInterface{frontEnd, roles, worldView, world, *this, controls, &messages};
  ComputerPlayers computerPlayers;
  Campaign campaign;

 private:
  // The enter and leave steps of the screen states (GameStates.cpp).
  struct StateSteps;
  static const StateSteps kStateSteps[];
  void EnterTitleDemo();
  void ReleaseTitlePictures();

  // The background and buttons of the Briefing state, then the briefing itself.
  void DrawBriefingState();
  // The Playing frame's halves, its own state, and the debug overlay's every-frame work (also reached from the
  // title through the screen host).
  void UpdatePlayingWorld();
  int32_t DrawPlayingScreen();
  // The research screen over the cleared screen, with the pictures and fonts the shell holds.
  void DrawResearchScreen();
  void DrawDebugOverlay();
  PlayingFrameState playing;
  // Steps of the Playing frame: the black bands and clip of the map's part of the view, the intelligence reports,
  // the headquarters warnings, the interface refresh, the help box and the confirmation.
  void FrameMapView();
  // Fills what lies outside the world's view black, under the panels.
  void ClearPanelArea();
  void ReportIntelligence();
  void WarnAboutHeadquarters();
  void RefreshInterfaceFlag();
  void DrawHelpBox();
  // The option menu's page over the paused game, alone or with a confirmation's question.
  void DrawInGameMenu();
  void DrawConfirmation();
  // What InitializeGame loads, in order; each returns 0 or a failure that ends the start-up.
  void LoadBitmapStream(Stopwatch& totalWatch);
  int32_t LoadSchema(Stopwatch& sectionWatch);
  int32_t SetUpGui(Stopwatch& sectionWatch);
  int32_t CountSoundVariants();
  void SetUpLanguage();
  void StartMenuSoundsAndMusic();
  // Stores the failure text a piece of the start-up gave (naming what is missing) as the error the player sees.
  int32_t StartupFailure(int32_t code, const String& text, const char* fallback);
  // The widgets that take a share of the layout and the language.
  GuiWidgets Widgets();
  // Writes the settings at exit and logs a failed write.
  void SaveSettingsAtExit();
  void ReleaseBitmapStream();
  // Deletes the interface's and the world's animation definitions.
  void ReleaseAnimations();
};

// Runs the game with the program's arguments (its own path left out): 0 after a normal end, 1 when start-up or a
// frame failed.
int RunGame(Game& game, int argumentCount, const char* const* arguments);
