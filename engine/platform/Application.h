// Application, the base of the program's one application object: main window, message loop, display picture.
#pragma once

#include <cstdint>

#include "engine/core/Point.h"
#include "engine/os/Window.h"
#include "engine/os/WindowDisplay.h"
#include "engine/platform/LogFile.h"

// Bits of StartupParams::windowStateFlags.
constexpr uint32_t kWindowStateFullScreen = 0x1;     // the window is in full screen now
constexpr uint32_t kWindowStatePaintInactive = 0x4;  // while inactive, painting fills with the window colour

// Bits of StartupParams::displayFlags (any non-zero value means a display mode was chosen).
constexpr uint32_t kDisplayFullScreen = 0x1;
constexpr uint32_t kDisplayBuffer = 0x10;  // the plain display picture

// Message that asks the window to leave full screen and minimise itself.
constexpr uint32_t kMinimizeRequestMessage = WM_USER + 1;

// How frames are paced: by the screen's refresh unless frames run unpaced anyway (FramesRunUnpaced), always, or
// never.
enum class FramePacing { Automatic, On, Off };

// Size of the error text and of the window class name, terminator included.
constexpr int32_t kApplicationTextSize = 260;

// The start record: Run fills it, the derived class adjusts it, Start copies it.
struct StartupParams {
  InstanceHandle instance = nullptr;
  const char* title = nullptr;    // window caption and base of the class name
  uint32_t windowStateFlags = 0;  // kWindowState*; the game keeps its screen-rotation bits 4 to 7 here too
  uint32_t displayFlags = 0;      // kDisplay*; zero makes opening the display fail
  int32_t doubleClicks = 0;       // non-zero: second clicks arrive as double clicks
  int32_t runWhileInactive = 0;   // non-zero: frames run while the window is inactive
  int32_t width = 0;              // display size in pixels
  int32_t height = 0;
  int32_t bitsPerPixel = 0;       // 32; every other depth is refused
  int32_t refreshRate = 0;        // wanted Hz; 0 = whatever the screen runs at
  int32_t iconId = 0;             // 0 = the system's default icon
  uint32_t extraWindowStyle = 0;  // 0 = the standard (sizable) framed window
  int32_t screenWidth = 0;        // written by CreateMainWindow
  int32_t screenHeight = 0;
  int32_t displayWidth = 0;  // written by OpenDisplay
  int32_t displayHeight = 0;
  uint32_t* pixels = nullptr;  // written by OpenDisplay: the display picture, rows of exactly width pixels
  int32_t spare = 0;           // not read by the framework; the game keeps its Hires setting here
};

// Owns the main window, the message loop, the display picture and the full-screen switch; turns window messages
// into calls of the virtual handlers, with mouse positions in display pixels. The game derives from it.
class Application {
 public:
  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Fills a start record (640 x 480, 32 bits per pixel) and runs Start.
  virtual int32_t Run(InstanceHandle instance);
  // The whole life of the window; 0 after a normal end, negative when start-up or a frame failed.
  virtual int32_t Start(const StartupParams& startParams);
  virtual int32_t RequestQuit();
  virtual int32_t RequestMinimize();
  // The next count idle steps skip the frame; 0 gives E_FAIL.
  virtual int32_t SkipFrames(int32_t count);
  // While inactive 1 and nothing changes; else stores the flags and enters or leaves full screen.
  virtual int32_t SetDisplayMode(uint32_t flags);
  virtual int32_t NotifyDisplayReady(int32_t mode);
  // Stores the text (cut to fit) and, for a non-zero code, the line "\nError code: 0x%x.".
  virtual int32_t SetErrorText(const char* text, int32_t code);
  virtual int32_t MarkBufferDirty();
  virtual int32_t OnActivate();
  virtual int32_t OnDeactivate();
  virtual int32_t OnSizeRestored();
  virtual int32_t OnMinimized();
  virtual int32_t OnMaximized();
  virtual int32_t OnDisplayReady();
  // Told once the display picture is gone, so that nothing borrowing its pixels draws into freed memory.
  virtual void OnDisplayClosed() {}
  virtual int32_t PreInit();
  virtual int32_t PreCreateWindow();
  virtual int32_t InitInstance();
  virtual int32_t ExitInstance();
  virtual int32_t PreDestroyWindow();
  virtual int32_t OnDestroy();
  virtual int32_t Frame();
  virtual int32_t OnChar(int32_t character, uint32_t flags);
  virtual int32_t OnKeyDown(int32_t key, uint32_t flags);
  virtual int32_t OnKeyUp(int32_t key, uint32_t flags);
  virtual int32_t OnMouseMove(int32_t x, int32_t y);
  // Buttons: 1 left, 2 middle, 3 right.
  virtual int32_t OnMouseDown(int32_t x, int32_t y, int32_t button);
  virtual int32_t OnMouseUp(int32_t x, int32_t y, int32_t button);
  virtual int32_t OnDoubleClick(int32_t x, int32_t y, int32_t button);
  virtual int32_t OnMouseWheel(int32_t x, int32_t y, int32_t notches);
  virtual int32_t ResetButton(int32_t button);
  // The message dispatcher.
  virtual intptr_t WindowProc(WindowHandle window, uint32_t message, uintptr_t wordParam, intptr_t longParam);
  virtual ~Application();

  bool IsFullScreen() const { return (params.windowStateFlags & kWindowStateFullScreen) != 0; }
  // Whether the key is held; false for codes from 512 up.
  bool IsKeyDown(uint32_t key) const { return key < kKeyStateCount && keyStates[key] != 0; }
  // Client pixels to display pixels; a client area without size leaves the point as it is.
  void ScaleMousePos(Point* point) const;
  // Copies the display picture to the window: 0 done, 1 inactive, E_FAIL when it cannot be shown.
  int32_t Present();
  // Chooses how frames are paced from the next idle step on.
  void SetFramePacing(FramePacing pacing) { framePacing = pacing; }
  // Whether the idle steps wait for the next refresh between frames now.
  bool IsFramePaced() const;
  // Frames a second the pacing aims at: the screen's refresh rate, 60 when it does not say.
  int32_t PacedFrameRate() const;

  WindowHandle GetWindow() const { return window; }
  StartupParams& GetParams() { return params; }
  const StartupParams& GetParams() const { return params; }
  const char* GetErrorText() const { return errorText; }
  const char* GetWindowClassName() const { return windowClassName; }
  bool IsActive() const { return active != 0; }
  bool IsQuitRequested() const { return quitRequested != 0; }
  LogFile& GetLog() { return log; }

 protected:
  static constexpr uint32_t kKeyStateCount = 512;

  // Steps of Start.
  int32_t CreateMainWindow();
  int32_t OpenDisplay();
  int32_t CloseDisplay();
  int32_t DestroyMainWindow();
  int32_t SetFullScreen(bool enter);
  // The mode of this size and depth with the highest refresh rate not above maxRefresh.
  bool FindDisplayMode(DisplayMode* mode, int32_t width, int32_t height, int32_t bitsPerPixel, int32_t maxRefresh);
  // One pass of the loop without messages: pending requests, then a frame or a wait for input.
  int32_t Idle();
  // While frames are paced and the next is not due: waits for input or the due time and returns true.
  bool WaitForNextFrame();
  // Non-zero swallows the key before any key handler sees it.
  int32_t FilterKey(int32_t* key);
  // Called when the window becomes active again, before full screen is restored.
  void OnReactivate();

  WindowHandle window = nullptr;
  int32_t active = 0;
  int32_t mouseRefreshRequested = 0;  // the next idle step reports the cursor through OnMouseMove
  int32_t skipCount = 0;
  int32_t quitRequested = 0;
  int32_t minimizeRequested = 0;  // the next idle step posts kMinimizeRequestMessage
  int32_t waited = 0;             // the last idle step waited for input
  int32_t painted = 0;            // an idle step has run; painting draws nothing before it
  LogFile log;                    // start-up failure tags; no path, no log
  StartupParams params;
  int32_t bufferChanged = 0;
  int32_t keyRotationMode = 0;  // the game's RotateKeyMapping setting; nothing reads it
  char errorText[kApplicationTextSize];
  char windowClassName[kApplicationTextSize];
  DisplayPicture* display = nullptr;
  uint32_t* displayPixels = nullptr;
  int32_t displayWidth = 0;
  int32_t displayHeight = 0;
  int32_t displayBitsPerPixel = 0;
  uint8_t keyStates[kKeyStateCount];
  FramePacing framePacing = FramePacing::Automatic;
  uint64_t nextFrameDue = 0;  // clock counter reading at which the next paced frame runs; 0: at once

 private:
  // What a dispatcher entry receives: the message, its position already in display pixels, and the table's button.
  struct MessageArgs {
    WindowHandle window;
    uint32_t message;
    uintptr_t wordParam;
    intptr_t longParam;
    Point position;
    int32_t button;
  };
  using MessageHandler = intptr_t (Application::*)(const MessageArgs& args);
  struct DispatchEntry {
    uint32_t message;
    MessageHandler handler;
    int32_t button;
  };
  static const DispatchEntry kDispatchTable[];

  // The procedure the host window calls; context is the Application.
  static intptr_t MainWindowProcedure(void* context, WindowHandle window, uint32_t message, uintptr_t wordParam,
                                      intptr_t longParam);

  intptr_t HandleNothing(const MessageArgs& args);
  intptr_t HandleClose(const MessageArgs& args);
  intptr_t HandleDestroy(const MessageArgs& args);
  intptr_t HandleSize(const MessageArgs& args);
  intptr_t HandleActivate(const MessageArgs& args);
  intptr_t HandleShow(const MessageArgs& args);
  intptr_t HandlePaint(const MessageArgs& args);
  intptr_t HandleEraseBackground(const MessageArgs& args);
  intptr_t HandleKey(const MessageArgs& args);
  intptr_t HandleChar(const MessageArgs& args);
  intptr_t HandleSystemKey(const MessageArgs& args);
  intptr_t HandleSystemCommand(const MessageArgs& args);
  intptr_t HandleMouseMove(const MessageArgs& args);
  intptr_t HandleButtonDown(const MessageArgs& args);
  intptr_t HandleButtonUp(const MessageArgs& args);
  intptr_t HandleDoubleClick(const MessageArgs& args);
  intptr_t HandleMouseWheel(const MessageArgs& args);
  intptr_t HandleMinimizeRequest(const MessageArgs& args);
};

// Gives the window the outer size whose client area is width x height; its position stays.
int32_t SizeWindowToClient(WindowHandle window, int32_t width, int32_t height);

// Centres the window's frame on the screen; its size stays.
int32_t CenterWindow(WindowHandle window);
