// The application framework: start-up steps, message loop, idle step, dispatcher, display and full screen.
#include "engine/platform/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/core/String.h"
#include "engine/os/Clock.h"
#include "engine/os/KeyCodes.h"
#include "engine/os/WindowMessageBox.h"

namespace {

constexpr const char* kDefaultTitle = "VLMN Application";
constexpr const char* kClassSuffix = " WndCls";
constexpr int32_t kInputWaitMilliseconds = 250;
// The rate frames are paced at when the screen does not tell its own.
constexpr int32_t kDefaultRefreshRate = 60;
// What the window shows where the game draws nothing: black, as the game's own screens are framed.
constexpr uint32_t kWindowColour = 0x00000000;

// Display pixels from client pixels, truncated toward zero; kept inside int32_t whatever the sizes.
int32_t ScaleCoordinate(int32_t value, int32_t displaySize, int32_t clientSize) {
  const double scaled = static_cast<double>(displaySize) * value / clientSize;
  return static_cast<int32_t>(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

}  // namespace

const Application::DispatchEntry Application::kDispatchTable[] = {
    {WM_CREATE, &Application::HandleNothing, 0},
    // Closing the window (its close box, or the window manager's close request) ends the game the normal way.
    {WM_CLOSE, &Application::HandleClose, 0},
    {WM_DESTROY, &Application::HandleDestroy, 0},
    {WM_SIZE, &Application::HandleSize, 0},
    {WM_ACTIVATE, &Application::HandleActivate, 0},
    {WM_SHOWWINDOW, &Application::HandleShow, 0},
    {WM_PAINT, &Application::HandlePaint, 0},
    {WM_ERASEBKGND, &Application::HandleEraseBackground, 0},
    {WM_KEYDOWN, &Application::HandleKey, 0},
    {WM_KEYUP, &Application::HandleKey, 0},
    {WM_CHAR, &Application::HandleChar, 0},
    {WM_SYSKEYDOWN, &Application::HandleSystemKey, 0},
    {WM_SYSKEYUP, &Application::HandleSystemKey, 0},
    {WM_SYSCOMMAND, &Application::HandleSystemCommand, 0},
    {WM_MOUSEMOVE, &Application::HandleMouseMove, 0},
    {WM_LBUTTONDOWN, &Application::HandleButtonDown, 1},
    {WM_LBUTTONUP, &Application::HandleButtonUp, 1},
    {WM_LBUTTONDBLCLK, &Application::HandleDoubleClick, 1},
    {WM_RBUTTONDOWN, &Application::HandleButtonDown, 3},
    {WM_RBUTTONUP, &Application::HandleButtonUp, 3},
    {WM_RBUTTONDBLCLK, &Application::HandleDoubleClick, 3},
    {WM_MBUTTONDOWN, &Application::HandleButtonDown, 2},
    {WM_MBUTTONUP, &Application::HandleButtonUp, 2},
    {WM_MBUTTONDBLCLK, &Application::HandleDoubleClick, 2},
    {WM_MOUSEWHEEL, &Application::HandleMouseWheel, 0},
    {kMinimizeRequestMessage, &Application::HandleMinimizeRequest, 0},
};

Application::Application() {
  std::memset(errorText, 0, sizeof(errorText));
  std::memset(windowClassName, 0, sizeof(windowClassName));
  std::memset(keyStates, 0, sizeof(keyStates));
}

Application::~Application() { CloseDisplay(); }

int32_t Application::Run(InstanceHandle instance) {
  StartupParams startParams;
  startParams.instance = instance;
  startParams.width = 640;
  startParams.height = 480;
  startParams.bitsPerPixel = 32;
  return Start(startParams);
}

int32_t Application::Start(const StartupParams& startParams) {
  params = startParams;
  window = nullptr;
  mouseRefreshRequested = 0;
  skipCount = 0;
  quitRequested = 0;
  minimizeRequested = 0;
  waited = 0;
  active = 1;
  errorText[0] = 0;
  // From here on a termination signal ends the loop (or keeps it from starting) instead of killing the program.
  InstallTerminationHandlers();

  PreInit();
  if (!params.title) params.title = kDefaultTitle;
  CopyBounded(windowClassName, params.title, kApplicationTextSize);
  AppendBounded(windowClassName, kClassSuffix, kApplicationTextSize);

  int32_t result = PreCreateWindow();
  if (Failed(result)) {
    log.Write("PCW FAILED\n");
    DestroyMainWindow();
    return result;
  }
  if (!params.instance || !params.title) {
    SetErrorText("Invalid hinstance or title.", 0);
    DestroyMainWindow();
    return E_FAIL;
  }
  result = CreateMainWindow();
  if (Failed(result)) {
    log.Write("CMW FAILED\n");
    DestroyMainWindow();
    return result;
  }
  result = OpenDisplay();
  if (Failed(result)) {
    log.Write("OD FAILED\n");
    DestroyMainWindow();
    return result;
  }

  quitRequested = 0;
  // A failing InitInstance or frame still runs ExitInstance and the teardown, and its failure is the result,
  // so the program's exit status tells of it.
  int32_t outcome = InitInstance();
  if (Failed(outcome)) {
    log.Write("II FAILED\n");
    quitRequested = 1;
  } else {
    outcome = S_OK;
  }
  while (!quitRequested) {
    WindowMessage message;
    if (PeekWindowMessage(&message)) {
      if (message.message == WM_QUIT) break;
      DispatchWindowMessage(message);
      continue;
    }
    const int32_t idleResult = Idle();
    if (Failed(idleResult)) {
      outcome = idleResult;
      quitRequested = 1;
    }
  }

  ExitInstance();
  CloseDisplay();
  DestroyMainWindow();
  return outcome;
}

int32_t Application::RequestQuit() {
  quitRequested = 1;
  return S_OK;
}

int32_t Application::RequestMinimize() {
  minimizeRequested = 1;
  return S_OK;
}

int32_t Application::SkipFrames(int32_t count) {
  if (count == 0) return E_FAIL;
  skipCount = count;
  return S_OK;
}

int32_t Application::SetDisplayMode(uint32_t flags) {
  if (!active) return S_FALSE;
  params.displayFlags = flags;
  SetFullScreen((flags & kDisplayFullScreen) != 0);
  mouseRefreshRequested = 1;
  return S_OK;
}

int32_t Application::NotifyDisplayReady(int32_t) { return OnDisplayReady(); }

int32_t Application::SetErrorText(const char* text, int32_t code) {
  const int32_t result = text ? S_OK : E_FAIL;
  CopyBounded(errorText, text ? text : "Invalid error code description.", kApplicationTextSize);
  if (code != 0) {
    // The code line is cut with the rest when the text already fills the buffer.
    char codeLine[40];
    std::snprintf(codeLine, sizeof(codeLine), "\nError code: 0x%x.", static_cast<uint32_t>(code));
    AppendBounded(errorText, codeLine, kApplicationTextSize);
  }
  return result;
}

int32_t Application::MarkBufferDirty() {
  bufferChanged = 1;
  return S_OK;
}

int32_t Application::OnActivate() { return S_OK; }
int32_t Application::OnDeactivate() { return S_OK; }
int32_t Application::OnSizeRestored() { return S_OK; }
int32_t Application::OnMinimized() { return S_OK; }
int32_t Application::OnMaximized() { return S_OK; }
int32_t Application::OnDisplayReady() { return S_OK; }
int32_t Application::PreInit() { return S_OK; }
int32_t Application::PreCreateWindow() { return S_OK; }
int32_t Application::InitInstance() { return S_OK; }
int32_t Application::ExitInstance() { return S_OK; }
int32_t Application::PreDestroyWindow() { return S_OK; }
int32_t Application::OnDestroy() { return S_OK; }
int32_t Application::Frame() { return S_OK; }
int32_t Application::OnChar(int32_t, uint32_t) { return S_OK; }
int32_t Application::OnKeyDown(int32_t, uint32_t) { return S_OK; }
int32_t Application::OnKeyUp(int32_t, uint32_t) { return S_OK; }
int32_t Application::OnMouseMove(int32_t, int32_t) { return S_OK; }
int32_t Application::OnMouseDown(int32_t, int32_t, int32_t) { return S_OK; }
int32_t Application::OnMouseUp(int32_t, int32_t, int32_t) { return S_OK; }
int32_t Application::OnDoubleClick(int32_t, int32_t, int32_t) { return S_OK; }
int32_t Application::OnMouseWheel(int32_t, int32_t, int32_t) { return S_OK; }
int32_t Application::ResetButton(int32_t) { return S_OK; }

void Application::ScaleMousePos(Point* point) const {
  if (!point) return;
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  // A minimised window has a 0 x 0 client area: there is nothing to scale against.
  if (!GetClientSize(window, &clientWidth, &clientHeight) || clientWidth <= 0 || clientHeight <= 0) return;
  // The picture keeps its shape in the window, so the point is measured from the picture's place; a point on the
  // bars beside it lands on the picture's nearest edge, where the view scrolls.
  const PictureFit fit = FitPictureToClient(clientWidth, clientHeight, params.width, params.height);
  if (fit.width <= 0 || fit.height <= 0) return;
  point->x = std::clamp(ScaleCoordinate(point->x - fit.left, params.width, fit.width), 0, params.width - 1);
  point->y = std::clamp(ScaleCoordinate(point->y - fit.top, params.height, fit.height), 0, params.height - 1);
}

int32_t Application::Present() {
  if (!active) return S_FALSE;
  if (!window || !display) return E_FAIL;
  const int32_t width = params.displayWidth ? params.displayWidth : displayWidth;
  const int32_t height = params.displayHeight ? params.displayHeight : displayHeight;
  return PresentDisplayPicture(window, *display, width, height) ? S_OK : E_FAIL;
}

int32_t Application::CreateMainWindow() {
  WindowDesc desc;
  desc.title = params.title;
  desc.clientWidth = params.width;
  desc.clientHeight = params.height;
  desc.iconId = params.iconId;
  desc.popup = IsFullScreen();
  // The standard window has a sizing frame; the picture is stretched to whatever size it is given.
  desc.resizable = params.extraWindowStyle == 0;
  desc.doubleClicks = params.doubleClicks != 0;
  desc.procedure = &Application::MainWindowProcedure;
  desc.context = this;
  GetScreenSize(&params.screenWidth, &params.screenHeight);

  window = CreateHostWindow(desc);
  if (!window) {
    EngineLog("Main window: %s\n", HostWindowError());
    // The reason goes to the player too: without a screen it is the only thing they see.
    char text[kApplicationTextSize];
    CopyBounded(text, "Could not create main window.\n", kApplicationTextSize);
    AppendBounded(text, HostWindowError(), kApplicationTextSize);
    SetErrorText(text, 0);
    return E_FAIL;
  }
  ShowHostWindow(window);
  // Until the first frame is presented the window would show the window system's white.
  FillClientArea(window, kWindowColour);
  RaiseHostWindow(window);
  SetFullScreen(true);
  return S_OK;
}

int32_t Application::OpenDisplay() {
  if (params.displayFlags == 0) {
    SetErrorText("Display mode not set.", E_FAIL);
    return E_FAIL;
  }
  if (window) display = CreateDisplayPicture(params.width, params.height, params.bitsPerPixel);
  if (!display) {
    SetErrorText("Could not create GDI buffer.\n", E_FAIL);
    return E_FAIL;
  }
  displayPixels = display->pixels;
  displayWidth = display->width;
  displayHeight = display->height;
  displayBitsPerPixel = display->bitsPerPixel;
  params.displayWidth = displayWidth;
  params.displayHeight = displayHeight;
  params.pixels = displayPixels;
  return NotifyDisplayReady(static_cast<int32_t>(kDisplayBuffer));
}

int32_t Application::CloseDisplay() {
  DestroyDisplayPicture(display);
  // The record's pointer would dangle once the picture is gone.
  if (params.pixels == displayPixels) params.pixels = nullptr;
  display = nullptr;
  displayPixels = nullptr;
  displayWidth = 0;
  displayHeight = 0;
  displayBitsPerPixel = 0;
  OnDisplayClosed();
  return S_OK;
}

int32_t Application::DestroyMainWindow() {
  SetFullScreen(false);
  PreDestroyWindow();
  if (errorText[0]) {
    char caption[kApplicationTextSize];
    CopyBounded(caption, params.title ? params.title : kDefaultTitle, kApplicationTextSize);
    AppendBounded(caption, " Error", kApplicationTextSize);
    ShowMessageBox(window, errorText, caption, MB_SETFOREGROUND | MB_ICONERROR);
  }
  if (window) {
    DestroyHostWindow(window);
    window = nullptr;
  }
  return S_OK;
}

int32_t Application::SetFullScreen(bool enter) {
  if (enter && (params.displayFlags & kDisplayFullScreen)) {
    if (IsFullScreen()) return S_OK;
    int32_t refreshRate = params.refreshRate;
    DisplayMode current;
    if (GetDesktopDisplayMode(&current) && (refreshRate == 0 || refreshRate > current.refreshRate))
      refreshRate = current.refreshRate;
    DisplayMode mode;
    if (!FindDisplayMode(&mode, params.width, params.height, params.bitsPerPixel, refreshRate))
      mode = DisplayMode{params.width, params.height, params.bitsPerPixel, 0};
    // A refused switch leaves the window as it was, windowed.
    if (EnterFullScreen(window, mode)) params.windowStateFlags |= kWindowStateFullScreen;
    return S_OK;
  }
  if (!IsFullScreen() || !LeaveFullScreen(window)) return S_OK;
  params.windowStateFlags &= ~kWindowStateFullScreen;
  if (active) {
    SetWindowFramed(window, true);
    SizeWindowToClient(window, params.width, params.height);
    CenterWindow(window);
  }
  return S_OK;
}

bool Application::FindDisplayMode(DisplayMode* mode, int32_t width, int32_t height, int32_t bitsPerPixel,
                                  int32_t maxRefresh) {
  if (!mode) return false;
  *mode = DisplayMode{};
  bool found = false;
  DisplayMode candidate;
  for (int32_t index = 0; GetDisplayModeAt(index, &candidate); ++index) {
    if (candidate.width != width || candidate.height != height || candidate.bitsPerPixel != bitsPerPixel) continue;
    if (candidate.refreshRate <= mode->refreshRate || candidate.refreshRate > maxRefresh) continue;
    *mode = candidate;
    found = true;
    if (candidate.refreshRate == maxRefresh) return true;
  }
  return found;
}

int32_t Application::Idle() {
  if (mouseRefreshRequested) {
    Point cursor{0, 0};
    if (GetCursorClientPosition(window, &cursor.x, &cursor.y)) {
      ScaleMousePos(&cursor);
      OnMouseMove(cursor.x, cursor.y);
    }
    mouseRefreshRequested = 0;
  }
  if (minimizeRequested) {
    PostWindowMessage(window, kMinimizeRequestMessage, 0, 0);
    minimizeRequested = 0;
  }
  const bool running = active || params.runWhileInactive;
  // A window nobody can see draws nothing: it sleeps until input or its showing wakes it.
  if (running && !IsWindowShown(window) && IsFramePaced()) {
    WaitForWindowInput(kInputWaitMilliseconds);
    waited = 1;
    painted = 1;
    return S_OK;
  }
  if (running && WaitForNextFrame()) {
    painted = 1;
    return S_OK;
  }
  if (running) {
    if (skipCount > 0) {
      --skipCount;
    } else {
      const int32_t result = Frame();
      if (Failed(result)) return result;
      if (CountRunLimitFrame()) PostQuitMessage(0);
    }
    waited = 0;
  } else {
    WaitForWindowInput(kInputWaitMilliseconds);
    waited = 1;
  }
  painted = 1;
  return S_OK;
}

bool Application::IsFramePaced() const {
  if (framePacing == FramePacing::Automatic) return !FramesRunUnpaced();
  return framePacing == FramePacing::On;
}

int32_t Application::PacedFrameRate() const {
  const int32_t rate = WindowRefreshRate(window);
  return rate > 0 ? rate : kDefaultRefreshRate;
}

bool Application::WaitForNextFrame() {
  if (!IsFramePaced()) {
    nextFrameDue = 0;
    return false;
  }
  const uint64_t frequency = ClockCounterFrequency();
  uint64_t now = 0;
  if (frequency == 0 || !ReadClockCounter(now)) return false;
  const uint64_t period = frequency / static_cast<uint64_t>(PacedFrameRate());
  if (nextFrameDue != 0 && now < nextFrameDue) {
    // Waiting for input instead of sleeping keeps clicks and keys as quick as the frames; whole milliseconds
    // only, so a frame may come up to one early and the rate still holds on average.
    const auto milliseconds = static_cast<int32_t>((nextFrameDue - now) * 1000 / frequency);
    if (milliseconds > 0) {
      WaitForWindowInput(milliseconds);
      return true;
    }
  }
  // Due times follow each other by one period, so the rate holds however the waits fall; a frame later than a
  // whole period starts the count again rather than hurrying to catch up.
  nextFrameDue = nextFrameDue != 0 && now < nextFrameDue + period ? nextFrameDue + period : now + period;
  return false;
}

int32_t Application::FilterKey(int32_t*) { return 0; }

void Application::OnReactivate() {}

intptr_t Application::MainWindowProcedure(void* context, WindowHandle window, uint32_t message, uintptr_t wordParam,
                                          intptr_t longParam) {
  return static_cast<Application*>(context)->WindowProc(window, message, wordParam, longParam);
}

intptr_t Application::WindowProc(WindowHandle messageWindow, uint32_t message, uintptr_t wordParam,
                                 intptr_t longParam) {
  MessageArgs args{messageWindow, message, wordParam, longParam, Point{PositionX(longParam), PositionY(longParam)}, 0};
  ScaleMousePos(&args.position);
  for (const DispatchEntry& entry : kDispatchTable) {
    if (entry.message != message) continue;
    args.button = entry.button;
    return (this->*entry.handler)(args);
  }
  return DefaultWindowProc(messageWindow, message, wordParam, longParam);
}

intptr_t Application::HandleNothing(const MessageArgs&) { return 0; }

intptr_t Application::HandleClose(const MessageArgs&) {
  RequestQuit();
  return 0;
}

intptr_t Application::HandleDestroy(const MessageArgs&) {
  OnDestroy();
  return 0;
}

intptr_t Application::HandleSize(const MessageArgs& args) {
  switch (args.wordParam) {
    case SIZE_RESTORED:
      OnSizeRestored();
      break;
    case SIZE_MINIMIZED:
    case SIZE_MAXHIDE:
      OnMinimized();
      PostWindowMessage(window, kMinimizeRequestMessage, 0, 0);
      active = 0;
      break;
    case SIZE_MAXSHOW:
      OnMinimized();
      active = 0;
      break;
    case SIZE_MAXIMIZED:
      OnMaximized();
      break;
    default:
      break;
  }
  return 0;
}

intptr_t Application::HandleActivate(const MessageArgs& args) {
  if (LowWord(args.wordParam) != WA_INACTIVE) {
    if (!active) {
      OnReactivate();
      active = 1;
      SetFullScreen(true);
    }
    OnActivate();
    return 0;
  }
  // The window system names no related window here, so in full screen every loss of focus minimises the game.
  if (IsFullScreen()) RequestMinimize();
  OnDeactivate();
  return 0;
}

intptr_t Application::HandleShow(const MessageArgs& args) {
  // A window shown again after it was hidden runs as if it had the focus: drivers without a keyboard focus
  // (offscreen) never send one, and the game would wait for it for good.
  if (args.wordParam == 0 || active) return 0;
  OnReactivate();
  active = 1;
  SetFullScreen(true);
  OnActivate();
  return 0;
}

intptr_t Application::HandlePaint(const MessageArgs& args) {
  if (painted) {
    if (quitRequested || (!active && (params.windowStateFlags & kWindowStatePaintInactive)))
      FillClientArea(window, kWindowColour);
    else
      Frame();
  }
  return DefaultWindowProc(args.window, args.message, args.wordParam, args.longParam);
}

intptr_t Application::HandleEraseBackground(const MessageArgs&) { return 1; }

intptr_t Application::HandleKey(const MessageArgs& args) {
  int32_t key = static_cast<int32_t>(args.wordParam);
  if (FilterKey(&key)) return 0;
  const bool down = args.message == WM_KEYDOWN;
  if (key >= 0 && static_cast<uint32_t>(key) < kKeyStateCount) keyStates[key] = down ? 1 : 0;
  const auto flags = static_cast<uint32_t>(args.longParam);
  if (down)
    OnKeyDown(key, flags);
  else
    OnKeyUp(key, flags);
  return 0;
}

intptr_t Application::HandleChar(const MessageArgs& args) {
  OnChar(static_cast<int32_t>(args.wordParam), static_cast<uint32_t>(args.longParam));
  return 0;
}

intptr_t Application::HandleSystemKey(const MessageArgs& args) {
  // F10 is the only system key the game sees; it never enters the held-key table.
  int32_t key = static_cast<int32_t>(args.wordParam);
  if (key != VK_F10) return 0;
  if (FilterKey(&key)) return 0;
  const auto flags = static_cast<uint32_t>(args.longParam);
  if (args.message == WM_SYSKEYDOWN)
    OnKeyDown(key, flags);
  else
    OnKeyUp(key, flags);
  return 0;
}

intptr_t Application::HandleSystemCommand(const MessageArgs& args) {
  const uintptr_t command = args.wordParam & 0xFFF0u;
  const bool swallowed = command == SC_SIZE || command == SC_MOVE || command == SC_MAXIMIZE || command == SC_KEYMENU ||
                         command == SC_MONITORPOWER;
  if (swallowed && IsFullScreen()) return 1;
  return DefaultWindowProc(args.window, args.message, args.wordParam, args.longParam);
}

intptr_t Application::HandleMouseMove(const MessageArgs& args) {
  if (!active) return DefaultWindowProc(args.window, args.message, args.wordParam, args.longParam);
  OnMouseMove(args.position.x, args.position.y);
  return 0;
}

intptr_t Application::HandleButtonDown(const MessageArgs& args) {
  OnMouseDown(args.position.x, args.position.y, args.button);
  return 0;
}

intptr_t Application::HandleButtonUp(const MessageArgs& args) {
  OnMouseUp(args.position.x, args.position.y, args.button);
  return 0;
}

intptr_t Application::HandleDoubleClick(const MessageArgs& args) {
  OnDoubleClick(args.position.x, args.position.y, args.button);
  return 0;
}

intptr_t Application::HandleMouseWheel(const MessageArgs& args) {
  const int32_t delta = static_cast<int16_t>(HighWord(args.wordParam));
  OnMouseWheel(args.position.x, args.position.y, delta / WHEEL_DELTA);
  return DefaultWindowProc(args.window, args.message, args.wordParam, args.longParam);
}

intptr_t Application::HandleMinimizeRequest(const MessageArgs&) {
  if (active) {
    SetFullScreen(false);
    MinimizeHostWindow(window);
    active = 0;
  }
  return 0;
}

int32_t SizeWindowToClient(WindowHandle window, int32_t width, int32_t height) {
  return SetClientSize(window, width, height) ? S_OK : E_FAIL;
}

int32_t CenterWindow(WindowHandle window) {
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  if (!GetScreenSize(&screenWidth, &screenHeight) || !GetWindowFrameSize(window, &frameWidth, &frameHeight))
    return E_FAIL;
  return SetWindowFramePosition(window, (screenWidth - frameWidth) / 2, (screenHeight - frameHeight) / 2) ? S_OK
                                                                                                          : E_FAIL;
}
