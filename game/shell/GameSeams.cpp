// The smallest forms of the operations the frame calls that need the world: the unit index, the loading screen
// and the Playing frame. Each is what a game without a world needs.
#include <cstdio>

#include "engine/core/Result.h"
#include "game/shell/Game.h"

void Game::DrawUnitIndex(int32_t, int32_t) {}

int32_t Game::DrawInitGame() {
  // Every game starts with the world's pools empty.
  world.ResetPools(settings.MemoryPoolSize);
  // No world is made here. The player learns it at once, in a pop-up over the title that comes back, and once:
  // the program's exit has nothing left to report.
  constexpr uint32_t kNotMade = 0x80004001u;
  char text[256];
  std::snprintf(text, sizeof(text), "Error creating game.  Try using a smaller map size.\r\n%s\r\nError code: 0x%x.",
                DescribeResult(static_cast<int32_t>(kNotMade)), kNotMade);
  Log("%s\n", text);
  ChangeState(GameState::Title);
  screens.ShowNotice(text);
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
