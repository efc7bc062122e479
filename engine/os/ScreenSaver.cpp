// The system screen saver over SDL, which holds it off only while its video runs.
#include "engine/os/ScreenSaver.h"

#include <SDL.h>

#include "engine/os/WindowInternal.h"

namespace {

// SDL's own default keeps the saver off while a window exists.
bool screenSaverAllowed = false;

}  // namespace

void SetScreenSaverAllowed(bool allowed) {
  screenSaverAllowed = allowed;
  // The hint is read when the video starts, so a window made later follows the choice too.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, allowed ? "1" : "0");
  if (!host::VideoRunning()) return;
  if (allowed) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

bool IsScreenSaverAllowed() {
  if (host::VideoRunning()) return SDL_IsScreenSaverEnabled() == SDL_TRUE;
  return screenSaverAllowed;
}
