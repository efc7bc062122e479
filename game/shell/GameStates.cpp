// The Game's one state switch: the leave and enter steps of each screen state.
#include "game/shell/Game.h"

// A state's steps; a null step does nothing.
struct Game::StateSteps {
  GameState state;
  void (Game::*leave)();
  void (Game::*enter)();
};

// The credits and the unit index show over the title's pictures, which are dropped from the picture cache on the
// way in and out.
// The demonstration behind the title starts unpaused and at game speed 1; its world's clock starts with the
// world it loads.
const Game::StateSteps Game::kStateSteps[] = {
    {GameState::Credits, &Game::ReleaseTitlePictures, &Game::ReleaseTitlePictures},
    {GameState::UnitIndex, &Game::ReleaseTitlePictures, &Game::ReleaseTitlePictures},
    {GameState::TitleDemo, nullptr, &Game::EnterTitleDemo},
};

void Game::ChangeState(GameState next) {
  if (next == gameState) return;
  for (const StateSteps& steps : kStateSteps)
    if (steps.state == gameState && steps.leave) (this->*steps.leave)();
  gameState = next;
  for (const StateSteps& steps : kStateSteps)
    if (steps.state == next && steps.enter) (this->*steps.enter)();
}

void Game::EnterTitleDemo() {
  clocks.paused = 0;
  settings.UpdateScale = 1.0f;
}

void Game::ReleaseTitlePictures() { frontEnd.input.ReleaseTitlePictures(); }
