// The smallest forms of the operations the frame calls that need the world: the unit index, the loading screen
// and the Playing frame. Each is what a game without a world needs.
#include <cstdio>

#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "game/shell/Game.h"

void Game::DrawUnitIndex(int32_t, int32_t) {}

namespace {

// A game that cannot start is logged and told at once, in a pop-up over the title that comes back, and once:
// the program's exit has nothing left to report.
void ShowStartFailure(Game& game, const char* what, int32_t code) {
  char text[256];
  std::snprintf(text, sizeof(text), "%s\r\n%s\r\nError code: 0x%x.", what, DescribeResult(code),
                static_cast<uint32_t>(code));
  game.Log("%s\n", text);
  game.ChangeState(GameState::Title);
  game.frontEnd.screens.ShowNotice(text);
}

}  // namespace

int32_t Game::DrawInitGame() {
  // Every game starts with the world's pools empty, so the unit types load again into them; the emitters in
  // the pools go first.
  worldView.ResetParticles(0, 0);
  world.ResetPools(settings.MemoryPoolSize);
  Stopwatch watch;
  // The controllers went with the pools; the types name them, so they load first.
  const int32_t effects = worldView.LoadParticleControllers(0);
  if (effects < 0) {
    ShowStartFailure(*this, "Error loading effects.", effects);
    return effects;
  }
  Log("Loaded effects in %.1f\n", static_cast<double>(watch.Elapsed()));
  watch.Restart();
  const int32_t loaded = world.LoadUnits(&startup.schema.Document(), &frameContext, false);
  if (loaded < 0) {
    ShowStartFailure(*this, "Error loading units.  Probably out of memory.", loaded);
    return loaded;
  }
  world.BuildAiBaseLists();
  Log("Loaded units in %.1f\n", static_cast<double>(watch.Elapsed()));
  // This form makes no world, so the player is told the game could not be created.
  constexpr uint32_t kNotMade = 0x80004001u;
  ShowStartFailure(*this, "Error creating game.  Try using a smaller map size.", static_cast<int32_t>(kNotMade));
  return S_OK;
}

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
