// Windows over SDL2, the message queue, termination signals and the run limit.
#include "engine/os/Window.h"

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "engine/os/RunSwitches.h"
#include "engine/os/WindowInternal.h"

struct HostInstance {
  int unused = 0;
};

namespace {

HostInstance programInstance;
std::vector<HostWindow*> windows;
std::deque<WindowMessage> queue;
volatile sig_atomic_t terminationRequested = 0;

int64_t runFrameLimit = 0;
int64_t runFramesCounted = 0;
bool runLimitRead = false;
int64_t runGameLimit = 0;
int64_t runGamesCounted = 0;
bool runGameLimitRead = false;

constexpr int32_t kProgramIconId = 101;

constexpr const char* kHeadlessHint = "To run without a screen, start it with SDL_VIDEODRIVER=dummy.";
constexpr int32_t kIconSize = 32;

void OnTerminationSignal(int) { terminationRequested = 1; }

// TIDEFRONT_RUN_FRAMES, read once unless SetRunFrameLimit came first.
void ReadRunFrameLimit() {
  if (runLimitRead) return;
  runLimitRead = true;
  uint64_t frames = 0;
  if (ReadRunSwitch(kRunFramesSwitch, frames)) runFrameLimit = static_cast<int64_t>(frames);
}

// The program's icon: a sea-blue disc with a light crest of a wave, drawn here because Linux has no resources.
SDL_Surface* MakeProgramIcon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kIconSize, kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return nullptr;
  const float centre = (kIconSize - 1) / 2.0f;
  for (int32_t y = 0; y < kIconSize; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
    for (int32_t x = 0; x < kIconSize; ++x) {
      const float dx = x - centre;
      const float dy = y - centre;
      if (dx * dx + dy * dy > centre * centre) {
        row[x] = 0;
        continue;
      }
      const float crest = centre + 4.0f * std::sin(x * 0.4f);
      uint32_t colour = 0xFF10307Au + static_cast<uint32_t>(y * 3);
      if (y > crest - 2.0f && y < crest + 2.0f)
        colour = 0xFFE8F4FFu;
      else if (y >= crest + 2.0f)
        colour = 0xFF0A5A8Cu;
      row[x] = colour;
    }
  }
  return icon;
}

}  // namespace

VideoDriverChoice ChooseVideoDriver(const char* requested, const char* display, const char* waylandDisplay) {
  VideoDriverChoice choice;
  // A driver the user names is theirs to choose, the offscreen one included.
  if (requested && *requested) return choice;
  const bool x11 = display && *display;
  const bool wayland = waylandDisplay && *waylandDisplay;
  if (!x11 && !wayland) {
    choice.usable = false;
    choice.problem = std::string(
                         "No display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the game has no screen "
                         "to open its window on. ") +
                     kHeadlessHint;
    return choice;
  }
  // X11 first, as SDL itself prefers it; each only when its screen is named.
  if (x11) choice.drivers = "x11";
  if (wayland) choice.drivers += x11 ? ",wayland" : "wayland";
  choice.problem = "Cannot open the display";
  if (x11) choice.problem += std::string(" DISPLAY=") + display;
  if (wayland) choice.problem += std::string(x11 ? " or" : "") + " WAYLAND_DISPLAY=" + waylandDisplay;
  return choice;
}

namespace host {

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool EnsureVideo() {
  if (VideoRunning()) return true;
  const VideoDriverChoice choice =
      ChooseVideoDriver(std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  if (!choice.usable) {
    SDL_SetError("%s", choice.problem.c_str());
    return false;
  }
  // Termination signals are ours to route (InstallTerminationHandlers), not SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The game draws every pixel itself, so the window's picture goes to the screen as it is: SDL would otherwise put
  // it through OpenGL, which without a graphics card is a software renderer many times slower than the copy.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The game decides itself what a lost focus means in full screen.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Only the drivers of the named screens are tried: SDL would otherwise end at its offscreen driver.
  if (!choice.drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.drivers.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  if (!choice.drivers.empty()) {
    const std::string reason = SDL_GetError();
    SDL_SetError("%s (%s). %s", choice.problem.c_str(), reason.c_str(), kHeadlessHint);
  }
  return false;
}

bool IsHeadless() {
  const char* driver = VideoRunning() ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
  if (!driver) return false;
  return std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

bool IsLiveWindow(WindowHandle window) {
  return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

HostWindow* FindWindow(uint32_t sdlId) {
  for (HostWindow* window : windows)
    if (window->sdlId == sdlId) return window;
  return windows.empty() ? nullptr : windows.front();
}

}  // namespace host

InstanceHandle GetProgramInstance() { return &programInstance; }

WindowHandle CreateHostWindow(const WindowDesc& desc) {
  if (desc.clientWidth <= 0 || desc.clientHeight <= 0 || !desc.procedure) {
    SDL_SetError("Invalid window size or procedure.");
    return nullptr;
  }
  if (!host::EnsureVideo()) return nullptr;

  uint32_t flags = SDL_WINDOW_HIDDEN;
  if (desc.popup) flags |= SDL_WINDOW_BORDERLESS;
  if (desc.resizable && !desc.popup) flags |= SDL_WINDOW_RESIZABLE;
  const int x = desc.popup ? desc.left : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = desc.popup ? desc.top : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  SDL_Window* sdlWindow =
      SDL_CreateWindow(desc.title ? desc.title : "", x, y, desc.clientWidth, desc.clientHeight, flags);
  if (!sdlWindow) return nullptr;

  auto* window = new (std::nothrow) HostWindow;
  if (!window) {
    SDL_DestroyWindow(sdlWindow);
    SDL_SetError("Out of memory.");
    return nullptr;
  }
  window->sdlWindow = sdlWindow;
  window->sdlId = SDL_GetWindowID(sdlWindow);
  window->procedure = desc.procedure;
  window->context = desc.context;
  window->doubleClicks = desc.doubleClicks;
  windows.push_back(window);
  SetWindowIcon(window, desc.iconId);
  SendWindowMessage(window, WM_CREATE, 0, 0);
  return window;
}

void DestroyHostWindow(WindowHandle window) {
  if (!host::IsLiveWindow(window)) return;
  SendWindowMessage(window, WM_DESTROY, 0, 0);
  windows.erase(std::find(windows.begin(), windows.end(), window));
  std::erase_if(queue, [window](const WindowMessage& message) { return message.window == window; });
  SDL_DestroyWindow(window->sdlWindow);
  delete window;
  if (windows.empty() && host::VideoRunning()) {
    // Nothing is left to show; events of the closed window must not reach a later one.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

const char* HostWindowError() { return SDL_GetError(); }

bool GetClientSize(WindowHandle window, int32_t* width, int32_t* height) {
  if (!host::IsLiveWindow(window) || !width || !height) return false;
  // A minimised window has no client area to draw on or point into.
  if (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_MINIMIZED) {
    *width = 0;
    *height = 0;
    return true;
  }
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window->sdlWindow, &w, &h);
  *width = w;
  *height = h;
  return true;
}

bool GetWindowFrameSize(WindowHandle window, int32_t* width, int32_t* height) {
  if (!host::IsLiveWindow(window) || !width || !height) return false;
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window->sdlWindow, &w, &h);
  int top = 0, left = 0, bottom = 0, right = 0;
  // Without a window manager (or before it has framed the window) there is no frame to add.
  if (SDL_GetWindowBordersSize(window->sdlWindow, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  *width = w + left + right;
  *height = h + top + bottom;
  return true;
}

bool SetClientSize(WindowHandle window, int32_t width, int32_t height) {
  if (!host::IsLiveWindow(window) || width <= 0 || height <= 0) return false;
  SDL_SetWindowSize(window->sdlWindow, width, height);
  return true;
}

bool SetWindowFramePosition(WindowHandle window, int32_t left, int32_t top) {
  if (!host::IsLiveWindow(window)) return false;
  int borderTop = 0, borderLeft = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window->sdlWindow, &borderTop, &borderLeft, &bottom, &right) != 0)
    borderTop = borderLeft = 0;
  // SDL places the client area; the frame sits around it.
  SDL_SetWindowPosition(window->sdlWindow, left + borderLeft, top + borderTop);
  return true;
}

void SetWindowFramed(WindowHandle window, bool framed) {
  if (host::IsLiveWindow(window)) SDL_SetWindowBordered(window->sdlWindow, framed ? SDL_TRUE : SDL_FALSE);
}

void SetWindowIcon(WindowHandle window, int32_t iconId) {
  if (!host::IsLiveWindow(window) || iconId != kProgramIconId) return;
  SDL_Surface* icon = MakeProgramIcon();
  if (!icon) return;
  SDL_SetWindowIcon(window->sdlWindow, icon);
  SDL_FreeSurface(icon);
}

void ShowHostWindow(WindowHandle window) {
  if (host::IsLiveWindow(window)) SDL_ShowWindow(window->sdlWindow);
}

void MinimizeHostWindow(WindowHandle window) {
  if (host::IsLiveWindow(window)) SDL_MinimizeWindow(window->sdlWindow);
}

void RestoreHostWindow(WindowHandle window) {
  if (host::IsLiveWindow(window)) SDL_RestoreWindow(window->sdlWindow);
}

void RaiseHostWindow(WindowHandle window) {
  if (host::IsLiveWindow(window)) SDL_RaiseWindow(window->sdlWindow);
}

bool GetCursorClientPosition(WindowHandle window, int32_t* x, int32_t* y) {
  if (!host::IsLiveWindow(window) || !x || !y) return false;
  int screenX = 0;
  int screenY = 0;
  SDL_GetGlobalMouseState(&screenX, &screenY);
  int windowX = 0;
  int windowY = 0;
  SDL_GetWindowPosition(window->sdlWindow, &windowX, &windowY);
  *x = screenX - windowX;
  *y = screenY - windowY;
  return true;
}

bool PeekWindowMessage(WindowMessage* message) {
  if (!message) return false;
  if (terminationRequested) {
    terminationRequested = 0;
    *message = WindowMessage{nullptr, WM_QUIT, 0, 0};
    return true;
  }
  if (queue.empty() && host::VideoRunning()) {
    SDL_Event event;
    while (queue.empty() && SDL_PollEvent(&event)) host::TranslateEvent(event, queue);
  }
  if (queue.empty()) return false;
  *message = queue.front();
  queue.pop_front();
  return true;
}

void PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wordParam, intptr_t longParam) {
  queue.push_back(WindowMessage{window, message, wordParam, longParam});
}

void PostQuitMessage(int32_t exitCode) {
  PostWindowMessage(nullptr, WM_QUIT, static_cast<uintptr_t>(static_cast<uint32_t>(exitCode)), 0);
}

intptr_t DispatchWindowMessage(const WindowMessage& message) {
  return SendWindowMessage(message.window, message.message, message.wordParam, message.longParam);
}

intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wordParam, intptr_t longParam) {
  if (!host::IsLiveWindow(window)) return 0;
  return window->procedure(window->context, window, message, wordParam, longParam);
}

intptr_t DefaultWindowProc(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

bool WaitForWindowInput(int32_t milliseconds) {
  if (!queue.empty() || terminationRequested) return true;
  if (!host::VideoRunning()) {
    SDL_Delay(static_cast<uint32_t>(std::max(milliseconds, 0)));
    return false;
  }
  // A null event leaves what arrived in SDL's queue for the next peek.
  return SDL_WaitEventTimeout(nullptr, std::max(milliseconds, 0)) == 1;
}

bool IsWindowShown(WindowHandle window) {
  if (!host::IsLiveWindow(window)) return false;
  const uint32_t flags = SDL_GetWindowFlags(window->sdlWindow);
  return (flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

bool FramesRunUnpaced() {
  if (host::IsHeadless()) return true;
  ReadRunFrameLimit();
  return runFrameLimit > 0;
}

void InstallTerminationHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // The handler stays for every later signal: a second TERM from `timeout` or a closed terminal's HUP arriving
  // while the exit runs only asks for the exit again, so the session is saved once. SIGKILL alone skips it.
  // Calls the signal interrupts go on, so a write of the settings in progress is not cut short.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void SetRunFrameLimit(int64_t frames) {
  runLimitRead = true;
  runFrameLimit = std::max<int64_t>(frames, 0);
  runFramesCounted = 0;
}

bool CountRunLimitFrame() {
  ReadRunFrameLimit();
  if (runFrameLimit <= 0) return false;
  return ++runFramesCounted == runFrameLimit;
}

void SetRunGameLimit(int64_t games) {
  runGameLimitRead = true;
  runGameLimit = std::max<int64_t>(games, 0);
  runGamesCounted = 0;
}

bool CountRunLimitGame() {
  // TIDEFRONT_RUN_GAMES, read once unless SetRunGameLimit came first.
  if (!runGameLimitRead) {
    runGameLimitRead = true;
    uint64_t games = 0;
    if (ReadRunSwitch(kRunGamesSwitch, games)) runGameLimit = static_cast<int64_t>(games);
  }
  if (runGameLimit <= 0) return false;
  return ++runGamesCounted == runGameLimit;
}

int64_t RunLimitFramesRun() { return runFrameLimit > 0 && runFramesCounted >= runFrameLimit ? runFramesCounted : 0; }
