// The smallest forms of the front-end operations the frame calls: the screens besides the title, the loading
// screen and the Playing frame. Each is what a game without menus or a world needs.
#include "engine/core/Result.h"
#include "game/shell/Game.h"

void Game::DrawNotification() {}

void Game::DrawCredits() {}

void Game::DrawUnitIndex(int32_t, int32_t) {}

int32_t Game::DrawInitGame() {
  // No world can be made yet: the player is told so and the title comes back.
  HResultText(static_cast<int32_t>(0x80004001u), "Error creating game.  Try using a smaller map size.");
  gameState = GameState::Title;
  return S_OK;
}

int32_t Game::DrawPlayingFrame() { return S_OK; }
