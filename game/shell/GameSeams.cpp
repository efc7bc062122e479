// The smallest form of an operation the frame calls that needs the world: the unit index, which draws nothing
// until it exists.
#include "game/shell/Game.h"

void Game::DrawUnitIndex(int32_t, int32_t) {}
