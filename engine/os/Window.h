// The program's windows and their message queue, termination requests and the run-limit seam.
#pragma once

#include <cstdint>
#include <string>

#include "engine/os/WindowMessages.h"

// How the window system starts: the SDL video drivers to try, or why no window can be had.
struct VideoDriverChoice {
  bool usable = true;
  std::string drivers;  // comma-separated; empty: SDL's own choice (the driver the user named)
  std::string problem;  // what to tell the player when no driver starts
};

// The video drivers for the environment's SDL_VIDEODRIVER, DISPLAY and WAYLAND_DISPLAY (each may be null): the
// driver the user names, else only those of the screens that are named. Without either screen nothing is
// usable, since SDL's fallback would be an invisible offscreen window that never becomes active.
VideoDriverChoice ChooseVideoDriver(const char* requested, const char* display, const char* waylandDisplay);

// The running program, as the start record names it.
struct HostInstance;
using InstanceHandle = HostInstance*;

// The program's instance; never null.
InstanceHandle GetProgramInstance();

// What a new window looks like and where its messages go.
struct WindowDesc {
  const char* title = nullptr;
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  int32_t left = 0;  // frame position, used only by pop-up windows; framed ones are centred on the screen
  int32_t top = 0;
  int32_t iconId = 0;         // 0: the system's default icon
  bool popup = false;         // no frame or caption (a full-screen window)
  bool resizable = false;     // the frame can be dragged to a new size
  bool doubleClicks = false;  // a second click in quick succession arrives as a double-click message
  WindowProcedure procedure = nullptr;
  void* context = nullptr;
};

// Makes a hidden window whose client area is exactly the asked size, centred on the screen, and sends it
// WM_CREATE; null (with the reason in HostWindowError) when the window system refuses.
WindowHandle CreateHostWindow(const WindowDesc& desc);

// Sends WM_DESTROY, then destroys the window and drops its queued messages.
void DestroyHostWindow(WindowHandle window);

// The reason for the last failure of a window or display call.
const char* HostWindowError();

// The client size; 0 x 0 while the window is minimised. False without a window.
bool GetClientSize(WindowHandle window, int32_t* width, int32_t* height);

// The outer size, frame and caption included.
bool GetWindowFrameSize(WindowHandle window, int32_t* width, int32_t* height);

// Gives the client area this size; the frame's top-left corner stays.
bool SetClientSize(WindowHandle window, int32_t width, int32_t height);

// Moves the frame's top-left corner to this screen position.
bool SetWindowFramePosition(WindowHandle window, int32_t left, int32_t top);

// Puts the frame and caption on or takes them off.
void SetWindowFramed(WindowHandle window, bool framed);

// Sets the window's icon from the program's icon resources; an unknown id or 0 gives the system's default.
void SetWindowIcon(WindowHandle window, int32_t iconId);

void ShowHostWindow(WindowHandle window);
void MinimizeHostWindow(WindowHandle window);
void RestoreHostWindow(WindowHandle window);

// Brings the window to the front and asks for the keyboard focus.
void RaiseHostWindow(WindowHandle window);

// The mouse cursor's position relative to the client area's top-left corner.
bool GetCursorClientPosition(WindowHandle window, int32_t* x, int32_t* y);

// Takes the next message, turning waiting input into messages first; false when none waits.
bool PeekWindowMessage(WindowMessage* message);

// Queues a message behind those already waiting.
void PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wordParam, intptr_t longParam);

// Queues WM_QUIT with the exit code as its word parameter.
void PostQuitMessage(int32_t exitCode);

// Hands a message to its window's procedure; 0 when the window is gone.
intptr_t DispatchWindowMessage(const WindowMessage& message);

// Calls the window's procedure at once.
intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wordParam, intptr_t longParam);

// What a message that the procedure leaves alone does: nothing, result 0.
intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wordParam, intptr_t longParam);

// Waits until input arrives or the time runs out; true when something waits.
bool WaitForWindowInput(int32_t milliseconds);

// Whether anyone can see the window: shown and not minimised. False without a window.
bool IsWindowShown(WindowHandle window);

// Whether frames are better run as fast as they come: under a driver that shows nothing (tests, benchmarks,
// servers) or with a run limit, where a repeatable run must not wait for a screen's refresh.
bool FramesRunUnpaced();

// Routes SIGTERM, SIGINT and SIGHUP to WM_QUIT, so a session's end runs the normal exit path; signals that follow
// ask for the same exit, which runs once.
void InstallTerminationHandlers();

// Ends the run after this many frames (0: no limit); TIDEFRONT_RUN_FRAMES in the environment sets it too.
void SetRunFrameLimit(int64_t frames);

// Counts one finished frame; true when the run limit has just been reached.
bool CountRunLimitFrame();
// The frames run when the run limit was reached (the run is ending through it), else 0.
int64_t RunLimitFramesRun();
// Ends the run after this many decided games (0: no limit); TIDEFRONT_RUN_GAMES in the environment sets it too.
void SetRunGameLimit(int64_t games);
// Counts one decided game; true when the game limit has just been reached.
bool CountRunLimitGame();
