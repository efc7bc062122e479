// The unit index of the UnitIndex state: it draws nothing.
#include "game/shell/Game.h"

void Game::DrawUnitIndex(int32_t, int32_t) {}
