// The smallest forms of the operations the frame calls that need the world: the unit index and the Playing
// frame.
#include <cstdio>

#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "game/shell/Game.h"

void Game::DrawUnitIndex(int32_t, int32_t) {}

int32_t Game::DrawPlayingFrame() {
  world.Update(clocks.timeStep);
  // Without a world there is nothing to draw behind the title's demonstration overlay.
  if (gameState == GameState::TitleDemo) {
    backBuffer.Clear();
    frontEnd.screens.DrawTitleDemoScreen();
    DrawNotification();
  }
  return S_OK;
}
