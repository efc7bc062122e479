// The smallest forms of the operations the frame calls that need the world: the unit index, the loading screen
// and the Playing frame. Each is what a game without a world needs.
#include "engine/core/Result.h"
#include "game/shell/Game.h"

void Game::DrawUnitIndex(int32_t, int32_t) {}

int32_t Game::DrawInitGame() {
  // Every game starts with the world's pools empty.
  world.ResetPools(settings.MemoryPoolSize);
  // No world is made here: the player is told so and the title comes back. The first failure's text stays.
  if (!GetErrorText()[0])
    HResultText(static_cast<int32_t>(0x80004001u), "Error creating game.  Try using a smaller map size.");
  ChangeState(GameState::Title);
  return S_OK;
}

int32_t Game::DrawPlayingFrame() {
  world.Update(timeStep);
  // Without a world there is nothing to draw behind the title's demonstration overlay.
  if (gameState == GameState::TitleDemo) {
    backBuffer.Clear();
    screens.DrawTitleDemoScreen();
    DrawNotification();
  }
  return S_OK;
}
