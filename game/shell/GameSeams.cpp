// The unit index of the UnitIndex state: the loading picture behind it, the index itself drawn by the interface.
#include "engine/core/Result.h"
#include "game/shell/Game.h"

void Game::DrawUnitIndex(int32_t, int32_t) {
  // The loading picture at the screen's height, fitted once and kept in the cache while the index shows.
  Bitmap* picture = nullptr;
  if (Failed(LoadResPicture("loading.jpg", &picture)) || !picture || !picture->pixels) picture = nullptr;
  if (picture && picture->height != backBuffer.height && picture->height > 0)
    picture->Resize(backBuffer.height * picture->width / picture->height, backBuffer.height, 0, 0);
  if (!picture) backBuffer.Clear();
  gameInterface.DrawUnitIndex(false, picture);
}
