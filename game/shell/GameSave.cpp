// The Game as one serialisable record: the saved-game writer and reader.
#include "game/shell/Game.h"

#include "engine/core/Result.h"

int32_t Game::Serialize(Archive&) {
  // Without a saved-game format every slot reads as empty and nothing is written.
  return -1;
}
