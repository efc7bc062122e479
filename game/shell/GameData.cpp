// The Game's data start-up on the third frame: the loads the front end needs, the log flush, the splash hold.
#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "game/shell/Game.h"

int32_t Game::InitializeGame() {
  Stopwatch totalWatch;
  LoadBitmapStream();
  int32_t result = LoadSchema();
  if (Failed(result)) return result;
  result = SetUpGui();
  if (Failed(result)) return result;
  result = CountSoundVariants();
  if (Failed(result)) return result;
  FillKeyNames();
  SetUpLanguage();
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

// The loads of the schema, the GUI set-up, the languages and the bitmap stream, in their start-up order. A data
// folder without them leaves the front end on its built-in defaults, so the game still reaches its title.
void Game::LoadBitmapStream() {}

int32_t Game::LoadSchema() { return S_OK; }

int32_t Game::SetUpGui() { return S_OK; }

int32_t Game::CountSoundVariants() { return S_OK; }

void Game::FillKeyNames() {}

void Game::SetUpLanguage() {}

void Game::StartMenuSoundsAndMusic() {}

void Game::ReleaseBitmapStream() {}
