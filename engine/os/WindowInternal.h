// What the window, event, display and message-box sources of the host layer share; included by them only.
#pragma once

#include <SDL.h>

#include <deque>
#include <vector>

#include "engine/os/WindowMessages.h"

// One window of ours and the SDL window behind it.
struct HostWindow {
  SDL_Window* sdlWindow = nullptr;
  uint32_t sdlId = 0;
  WindowProcedure procedure = nullptr;
  void* context = nullptr;
  bool doubleClicks = false;
  std::vector<int32_t> stretchColumns;  // source column of each client column, kept between presents
  // The window surface and picture place the bars beside the picture were last painted for; a new surface or
  // place paints them again, so a present that keeps both copies the picture alone.
  void* barredPixels = nullptr;
  int32_t barredWidth = 0;
  int32_t barredHeight = 0;
  int32_t barredLeft = -1;
  int32_t barredTop = -1;
  int32_t barredFitWidth = 0;
  int32_t barredFitHeight = 0;
};

namespace host {

// Starts SDL's video (and event) subsystem on first use; false when no display can be had.
bool EnsureVideo();

// Whether SDL's video subsystem is running now.
bool VideoRunning();

// True under SDL's dummy or offscreen video driver, where nothing can be shown.
bool IsHeadless();

// Whether the handle names a window that still exists.
bool IsLiveWindow(WindowHandle window);

// The window an SDL window id belongs to; events without a known id go to the first window.
HostWindow* FindWindow(uint32_t sdlId);

// Turns one SDL event into the messages it means (none, one or several).
void TranslateEvent(const SDL_Event& event, std::deque<WindowMessage>& queue);

}  // namespace host
