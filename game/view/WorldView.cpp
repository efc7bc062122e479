// The world view's loading of animation definitions and particle controllers.
#include "game/view/WorldView.h"

#include "engine/core/Result.h"

int32_t WorldView::LoadParticleControllers(int32_t) {
  // With no definitions in the schema every one of them is loaded.
  return S_OK;
}
