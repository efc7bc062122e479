// Application under SDL's dummy driver: life cycle and failure tags, exit paths, event dispatch, Present.
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Result.h"
#include "engine/os/Clock.h"
#include "engine/os/KeyCodes.h"
#include "engine/os/WindowInternal.h"
#include "engine/os/WindowMessageBox.h"

namespace {

// Records every hook and handler call as a line; a script decides what each frame does.
class RecordingApplication : public Application {
 public:
  // The tests compare this list as a whole, so a missing, extra or misplaced call fails them just
  // as a wrong one does.
  std::vector<std::string> calls;
  // Runs inside PreCreateWindow, the last point at which a change to the start values still
  // affects the window and its picture.
  std::function<void(StartupParams&)> adjustParams;
  // Receives the frame number counted from 1. Returning 0 keeps the loop going, and a failure code
  // ends it; without a script the first frame asks to quit.
  std::function<int32_t(int32_t frame)> onFrame;
  // Called while ExitInstance runs, to let a test disturb the program in the middle of its exit.
  std::function<void()> duringExit;
  int32_t preCreateResult = 0;
  int32_t initResult = 0;
  int32_t frames = 0;
  // Silences the life cycle hooks and Frame but not the input handlers, so a test of events can
  // list just the calls those events cause.
  bool recordInputOnly = false;

  int32_t PreInit() override {
    Hook("PreInit");
    return 0;
  }
  int32_t PreCreateWindow() override {
    Hook("PreCreateWindow");
    if (adjustParams) adjustParams(params);
    // The failure is returned after the hook has been recorded and the parameters changed, so a
    // failing step still shows up in the list.
    return preCreateResult;
  }
  int32_t OnDisplayReady() override {
    Hook("OnDisplayReady");
    return 0;
  }
  int32_t InitInstance() override {
    Hook("InitInstance");
    return initResult;
  }
  int32_t ExitInstance() override {
    Hook("ExitInstance");
    if (duringExit) duringExit();
    return 0;
  }
  int32_t PreDestroyWindow() override {
    Hook("PreDestroyWindow");
    return 0;
  }
  int32_t OnDestroy() override {
    Hook("OnDestroy");
    return 0;
  }
  // Recorded as input rather than as a hook, so it stays visible when recordInputOnly is set.
  int32_t OnMinimized() override { return Input("OnMinimized"); }
  int32_t OnActivate() override { return Input("activate"); }
  int32_t OnDeactivate() override { return Input("deactivate"); }
  int32_t Frame() override {
    ++frames;
    Hook("Frame");
    // A script that never quits must not hang the test.
    if (frames > 200) return E_FAIL;
    return onFrame ? onFrame(frames) : RequestQuit();
  }
  int32_t OnChar(int32_t character, uint32_t) override { return Input("char " + std::to_string(character)); }
  int32_t OnKeyDown(int32_t key, uint32_t) override {
    // The key table is read from within the handler: " held" shows that the table was updated
    // before the handler was called, and its absence shows a key that is reported without being
    // marked as down.
    return Input("keydown " + std::to_string(key) + (IsKeyDown(static_cast<uint32_t>(key)) ? " held" : ""));
  }
  int32_t OnKeyUp(int32_t key, uint32_t) override { return Input("keyup " + std::to_string(key)); }
  int32_t OnMouseMove(int32_t x, int32_t y) override { return Input(Position("move", x, y)); }
  int32_t OnMouseDown(int32_t x, int32_t y, int32_t button) override {
    return Input(Position("down", x, y) + " " + std::to_string(button));
  }
  int32_t OnMouseUp(int32_t x, int32_t y, int32_t button) override {
    return Input(Position("up", x, y) + " " + std::to_string(button));
  }
  int32_t OnDoubleClick(int32_t x, int32_t y, int32_t button) override {
    return Input(Position("double", x, y) + " " + std::to_string(button));
  }
  int32_t OnMouseWheel(int32_t, int32_t, int32_t notches) override { return Input("wheel " + std::to_string(notches)); }

  // A start record as the game fills it: 640 x 480, 32 bits, the plain display picture.
  int32_t StartDefault() {
    StartupParams startParams;
    startParams.instance = GetProgramInstance();
    startParams.title = "Tidefront";
    startParams.width = 640;
    startParams.height = 480;
    startParams.bitsPerPixel = 32;
    startParams.displayFlags = kDisplayBuffer;
    return Start(startParams);
  }

  // Null before the window is made and after it is destroyed; the tests use it from onFrame, where
  // the window exists.
  SDL_Window* SdlWindow() const { return window ? window->sdlWindow : nullptr; }

  using Application::displayPixels;

 private:
  void Hook(const char* name) {
    if (!recordInputOnly) calls.emplace_back(name);
  }
  int32_t Input(const std::string& line) {
    calls.push_back(line);
    return 0;
  }
  static std::string Position(const char* what, int32_t x, int32_t y) {
    return std::string(what) + " " + std::to_string(x) + " " + std::to_string(y);
  }
};

// A file that cannot be opened gives an empty string, so a log that was never written fails the
// comparison with its tag instead of stopping the test.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream read;
  read << file.rdbuf();
  return read.str();
}

// The running test's name is part of the file name, so two tests working in the same folder do not
// share a log.
std::string TestFileName(const char* suffix) {
  return std::string("application-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
}

using Calls = std::vector<std::string>;

}  // namespace

TEST(ApplicationTest, NormalRunCallsTheHooksInOrder) {
  RecordingApplication application;
  testing::internal::CaptureStderr();
  EXPECT_EQ(application.StartDefault(), S_OK);
  // No error text was stored, so no error box was shown.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // There is one Frame because no script is set and the first frame requests the quit.
  // ExitInstance comes before PreDestroyWindow, so the game can still use its window while it
  // exits.
  EXPECT_EQ(application.calls, (Calls{"PreInit", "PreCreateWindow", "OnDisplayReady", "InitInstance", "Frame",
                                      "ExitInstance", "PreDestroyWindow", "OnDestroy"}));
  EXPECT_STREQ(application.GetWindowClassName(), "Tidefront WndCls");
  // Both pointers are cleared by the time Start returns, so the application object keeps no
  // reference to the destroyed window or its picture.
  EXPECT_EQ(application.GetWindow(), nullptr);
  EXPECT_EQ(application.GetParams().pixels, nullptr);
}

TEST(ApplicationTest, MissingTitleFallsBackToTheDefault) {
  RecordingApplication application;
  StartupParams startParams;
  startParams.instance = GetProgramInstance();
  startParams.width = 64;
  startParams.height = 48;
  startParams.bitsPerPixel = 32;
  startParams.displayFlags = kDisplayBuffer;
  // The window title can be read only while the window exists, so it is checked from a frame; the
  // class name stays readable after Start.
  application.onFrame = [&](int32_t) {
    EXPECT_STREQ(SDL_GetWindowTitle(application.SdlWindow()), "VLMN Application");
    return application.RequestQuit();
  };
  EXPECT_EQ(application.Start(startParams), S_OK);
  EXPECT_STREQ(application.GetWindowClassName(), "VLMN Application WndCls");
}

TEST(ApplicationTest, EachFailingStartStepLogsItsTagAndTearsDown) {
  struct Case {
    const char* name;
    std::function<void(RecordingApplication&)> setUp;
    const char* tag;
    int32_t result;
    const char* errorText;
    Calls calls;
  };
  // Each row's call list shows how far the start came. PreDestroyWindow runs in every row, but
  // OnDestroy only where a window had been made, so a width of 0 leaves it out. The code
  // 0x80004005 in the texts is E_FAIL.
  const Case cases[] = {
      {"pre-create", [](RecordingApplication& app) { app.preCreateResult = E_OUTOFMEMORY; }, "PCW FAILED\n",
       E_OUTOFMEMORY, "", Calls{"PreInit", "PreCreateWindow", "PreDestroyWindow"}},
      {"window", [](RecordingApplication& app) { app.adjustParams = [](StartupParams& p) { p.width = 0; }; },
       "CMW FAILED\n", E_FAIL, "Could not create main window.\nInvalid window size or procedure.",
       Calls{"PreInit", "PreCreateWindow", "PreDestroyWindow"}},
      {"no mode", [](RecordingApplication& app) { app.adjustParams = [](StartupParams& p) { p.displayFlags = 0; }; },
       "OD FAILED\n", E_FAIL, "Display mode not set.\nError code: 0x80004005.",
       Calls{"PreInit", "PreCreateWindow", "PreDestroyWindow", "OnDestroy"}},
      {"16 bits", [](RecordingApplication& app) { app.adjustParams = [](StartupParams& p) { p.bitsPerPixel = 16; }; },
       "OD FAILED\n", E_FAIL, "Could not create GDI buffer.\n\nError code: 0x80004005.",
       Calls{"PreInit", "PreCreateWindow", "PreDestroyWindow", "OnDestroy"}},
      {"24 bits", [](RecordingApplication& app) { app.adjustParams = [](StartupParams& p) { p.bitsPerPixel = 24; }; },
       "OD FAILED\n", E_FAIL, "Could not create GDI buffer.\n\nError code: 0x80004005.",
       Calls{"PreInit", "PreCreateWindow", "PreDestroyWindow", "OnDestroy"}},
      // ExitInstance still runs, and the failure reaches the caller so the program's exit status shows it.
      {"init", [](RecordingApplication& app) { app.initResult = E_FAIL; }, "II FAILED\n", E_FAIL, "",
       Calls{"PreInit", "PreCreateWindow", "OnDisplayReady", "InitInstance", "ExitInstance", "PreDestroyWindow",
             "OnDestroy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string logPath = TestFileName(".log");
    // The log is compared as a whole, so a file left behind by an interrupted run must not add to
    // it.
    std::remove(logPath.c_str());
    RecordingApplication application;
    application.GetLog().SetPath(logPath.c_str());
    // The row's change is applied before the start, because the hooks read these fields while
    // Start is running.
    c.setUp(application);
    testing::internal::CaptureStderr();
    EXPECT_EQ(application.StartDefault(), c.result);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(logPath), c.tag);
    EXPECT_STREQ(application.GetErrorText(), c.errorText);
    EXPECT_EQ(application.calls, c.calls);
    EXPECT_EQ(application.GetWindow(), nullptr);
    // A stored error text reaches the player in the error box, captioned with the title.
    if (*c.errorText) {
      EXPECT_NE(shown.find(std::string("Tidefront Error: ") + c.errorText), std::string::npos);
    }
    std::remove(logPath.c_str());
  }
}

TEST(ApplicationTest, FailingFrameEndsTheLoopAndShowsTheStoredError) {
  RecordingApplication application;
  application.recordInputOnly = true;
  application.onFrame = [&](int32_t frame) {
    // Frames 1 and 2 return 0 and the loop goes on; frame 3 stores the text and fails. The count
    // of 3 below therefore shows that the loop stops at the failing frame itself.
    if (frame < 3) return 0;
    application.SetErrorText("Initialize game failed", E_FAIL);
    return E_FAIL;
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(application.StartDefault(), E_FAIL);
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(application.frames, 3);
  EXPECT_NE(shown.find("Tidefront Error: Initialize game failed\nError code: 0x80004005."), std::string::npos);
}

TEST(ApplicationTest, CloseRequestsAndTerminationSignalsTakeTheNormalExitPath) {
  struct Case {
    const char* name;
    std::function<void()> request;
  };
  // A raise in the running thread returns only after the signal's handler has run, so each request
  // is already pending when the frame returns. With the repeated signals, the second arrives
  // before the loop has had a chance to act on the first.
  const Case cases[] = {
      {"close box",
       [] {
         SDL_Event event{};
         event.type = SDL_WINDOWEVENT;
         event.window.event = SDL_WINDOWEVENT_CLOSE;
         SDL_PushEvent(&event);
       }},
      {"SIGTERM", [] { raise(SIGTERM); }},
      {"SIGINT", [] { raise(SIGINT); }},
      // A closed terminal, and signals that come again before the loop acts (a second Ctrl+C, `timeout` signalling
      // the program and then its group): still the one normal exit, never the default action.
      {"SIGHUP", [] { raise(SIGHUP); }},
      {"SIGTERM twice",
       [] {
         raise(SIGTERM);
         raise(SIGTERM);
       }},
      {"SIGINT, SIGTERM and SIGHUP",
       [] {
         raise(SIGINT);
         raise(SIGTERM);
         raise(SIGHUP);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingApplication application;
    application.onFrame = [&](int32_t frame) {
      if (frame == 1) c.request();
      return 0;
    };
    // One more signal while the exit saves: it changes nothing.
    application.duringExit = [] { raise(SIGTERM); };
    EXPECT_EQ(application.StartDefault(), S_OK);
    // The frame script never asks to quit, so a count of 1 means the request was acted on before
    // another frame was due.
    EXPECT_EQ(application.frames, 1);
    EXPECT_EQ(application.calls, (Calls{"PreInit", "PreCreateWindow", "OnDisplayReady", "InitInstance", "Frame",
                                        "ExitInstance", "PreDestroyWindow", "OnDestroy"}));
    // That last request waits as a quit message; the next case's program starts without it.
    WindowMessage waiting;
    while (PeekWindowMessage(&waiting)) {
    }
  }
}

TEST(ApplicationTest, RunLimitEndsAfterThatManyFrames) {
  // The limit is process-wide and is set back to 0 after the run, or it would cut later tests
  // short. The frame script returns 0 throughout, so nothing but the limit ends this run at 5.
  SetRunFrameLimit(5);
  RecordingApplication application;
  application.onFrame = [](int32_t) { return 0; };
  EXPECT_EQ(application.StartDefault(), S_OK);
  SetRunFrameLimit(0);
  EXPECT_EQ(application.frames, 5);
  EXPECT_EQ(application.calls.back(), "OnDestroy");
}

// Pushes real SDL events into the queue during a frame and compares the handler calls that come
// out, which covers the translation from SDL events to window messages as well as their dispatch.
TEST(ApplicationTest, InjectedEventsArriveAsHandlerCalls) {
  auto mouseButton = [](uint32_t type, uint8_t button, int32_t x, int32_t y, uint8_t clicks) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return std::vector<SDL_Event>{event};
  };
  auto motion = [](int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return std::vector<SDL_Event>{event};
  };
  // Both wheel fields are filled as SDL does it. For 100 / 120 of a notch, preciseY is about 0.83
  // while y truncates to 0, and the handler is expected to report 0 whole notches.
  auto wheel = [](float notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.preciseY = notches;
    event.wheel.y = static_cast<int32_t>(notches);
    return std::vector<SDL_Event>{event};
  };
  // Returns a single event, unlike the helpers around it, so a row can put several keys together
  // into one sequence.
  auto key = [](uint32_t type, SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod, uint8_t repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
  };
  auto windowEvents = [](std::initializer_list<uint8_t> kinds) {
    std::vector<SDL_Event> events;
    for (uint8_t kind : kinds) {
      SDL_Event event{};
      event.type = SDL_WINDOWEVENT;
      event.window.event = kind;
      events.push_back(event);
    }
    return events;
  };
  // SDL's text field is a fixed array, and snprintf cuts to its size and terminates it. The bytes
  // are UTF-8: C3 A9 decodes to 233 and F0 9F 98 80 to 128512, while a lone 80 and the overlong C0
  // AF must yield no character.
  auto text = [](const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof(event.text.text), "%s", utf8);
    return std::vector<SDL_Event>{event};
  };
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    Calls expected;
    // Off unless a row asks for it; without it the second press of a double click must arrive as
    // an ordinary press.
    bool doubleClicks = false;
  };
  // The client area is twice the display size, so every position arrives halved (truncated).
  const Case cases[] = {
      {"left click", mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 101, 51, 1), {"down 50 25 1"}},
      {"right release", mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1279, 959, 1), {"up 639 479 3"}},
      {"middle press", mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 3, 3, 1), {"down 1 1 2"}},
      {"second click without double clicks",
       mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, 2),
       {"down 5 5 1"}},
      {"second click with double clicks",
       mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, 2),
       {"double 5 5 1"},
       true},
      {"extra buttons are ignored", mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 10, 10, 1), {}},
      {"move", motion(640, 480), {"move 320 240"}},
      {"wheel two notches back", wheel(-2.0f), {"wheel -2"}},
      {"wheel part of a notch", wheel(100.0f / 120.0f), {"wheel 0"}},
      {"letter held and released",
       {key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0), key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, 0)},
       {"keydown 65 held", "keyup 65"}},
      {"auto-repeat",
       {key(SDL_KEYDOWN, SDLK_7, SDL_SCANCODE_7, 0), key(SDL_KEYDOWN, SDLK_7, SDL_SCANCODE_7, 0, 1)},
       {"keydown 55 held", "keydown 55 held"}},
      {"either shift is Shift", {key(SDL_KEYDOWN, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT)}, {"keydown 16 held"}},
      {"either control is Control",
       {key(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL)},
       {"keydown 17 held"}},
      {"F12", {key(SDL_KEYDOWN, SDLK_F12, SDL_SCANCODE_F12, 0)}, {"keydown 123 held"}},
      {"F10 is a system key the game sees but does not hold",
       {key(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10, 0)},
       {"keydown 121"}},
      {"Alt and Alt+F4 are swallowed",
       {key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT),
        key(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT)},
       {}},
      {"keypad with Num Lock", {key(SDL_KEYDOWN, SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM)}, {"keydown 101 held"}},
      {"keypad without Num Lock", {key(SDL_KEYDOWN, SDLK_KP_8, SDL_SCANCODE_KP_8, 0)}, {"keydown 38 held"}},
      {"punctuation",
       {key(SDL_KEYDOWN, SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0),
        key(SDL_KEYDOWN, SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0)},
       {"keydown 186 held", "keydown 219 held"}},
      {"another layout's letter falls back to the key's place",
       {key(SDL_KEYDOWN, 0x444, SDL_SCANCODE_A, 0)},
       {"keydown 65 held"}},
      {"Enter gives its character after the key",
       {key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0)},
       {"keydown 13 held", "char 13"}},
      {"Control with a letter gives a control character",
       {key(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL)},
       {"keydown 67 held", "char 3"}},
      {"text arrives as characters", text("a\xC3\xA9"), {"char 97", "char 233"}},
      {"broken and overlong sequences in text are skipped",
       text("\x80x\xC0\xAF\xF0\x9F\x98\x80"),
       {"char 120", "char 128512"}},
      {"focus lost and regained",
       windowEvents({SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}),
       {"deactivate", "activate"}},
      // Minimised, the loop only waits for input; the close request still ends it.
      {"minimised", windowEvents({SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_CLOSE}), {"OnMinimized"}},
      // A driver without a keyboard focus (offscreen) hides and shows the window but never gives it the focus:
      // being shown makes it active, so the frames go on and the run ends.
      {"hidden, then shown",
       windowEvents({SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}),
       {"OnMinimized", "activate"}},
  };
  // Positions are scaled from 1280 x 960 to 640 x 480: 101 * 640 / 1280 is 50.5 and arrives as 50,
  // and 1279 arrives as 639, still inside the picture.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingApplication application;
    application.recordInputOnly = true;
    // Double clicks are chosen before the window is made, so each row needs a fresh application.
    application.adjustParams = [&](StartupParams& p) { p.doubleClicks = c.doubleClicks ? 1 : 0; };
    application.onFrame = [&](int32_t frame) {
      if (frame == 1) {
        // The size is changed before the events are pushed, since the expected positions depend on
        // the client area at the time they are handled.
        EXPECT_EQ(SizeWindowToClient(application.GetWindow(), 1280, 960), S_OK);
        // The loop copies each event because SDL_PushEvent takes a pointer to a non-const event
        // and the rows are const.
        for (SDL_Event event : c.events) SDL_PushEvent(&event);
        return 0;
      }
      // The queued events are handled between frame 1 and this second frame, so quitting here does
      // not lose any of them. The minimised row ends through its own close event instead.
      return application.RequestQuit();
    };
    EXPECT_EQ(application.StartDefault(), S_OK);
    EXPECT_EQ(application.calls, c.expected);
  }
}

TEST(ApplicationTest, KeyStateTableCoversCodesBelow512) {
  RecordingApplication application;
  // WindowProc is called directly on an application that was never started, so no window or
  // message queue takes part. Code 511 is the last one in the table; 512 must be ignored when it
  // is set and reported as up when it is asked for.
  application.WindowProc(nullptr, WM_KEYDOWN, 511, 1);
  application.WindowProc(nullptr, WM_KEYDOWN, 512, 1);
  EXPECT_TRUE(application.IsKeyDown(511));
  EXPECT_FALSE(application.IsKeyDown(512));
  // The largest unsigned value would pass a range check made on a signed number, where it becomes
  // -1, so it is tried as well.
  EXPECT_FALSE(application.IsKeyDown(0xFFFFFFFFu));
  application.WindowProc(nullptr, WM_KEYUP, 511, 1);
  EXPECT_FALSE(application.IsKeyDown(511));
}

TEST(ApplicationTest, MinimisingStopsFramesAndInactiveDisplayChangesAreRefused) {
  RecordingApplication application;
  application.onFrame = [&](int32_t) {
    // A sent message is handled before the call returns, unlike a queued one, so the checks that
    // follow already see the minimised state.
    SendWindowMessage(application.GetWindow(), WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(application.IsActive());
    // S_FALSE is a success code that means nothing was done; the unchanged displayFlags confirm
    // that the refused mode was not stored either.
    EXPECT_EQ(application.SetDisplayMode(kDisplayBuffer | kDisplayFullScreen), S_FALSE);
    EXPECT_EQ(application.GetParams().displayFlags, kDisplayBuffer);
    EXPECT_EQ(application.Present(), S_FALSE);
    // Without the window's activation nothing would end the loop: the close box must still work.
    SendWindowMessage(application.GetWindow(), WM_CLOSE, 0, 0);
    // Returning 0 asks for more frames, so the single frame counted below shows that the loop
    // stopped because of the close message.
    return 0;
  };
  EXPECT_EQ(application.StartDefault(), S_OK);
  EXPECT_EQ(application.frames, 1);
  EXPECT_EQ(application.calls, (Calls{"PreInit", "PreCreateWindow", "OnDisplayReady", "InitInstance", "Frame",
                                      "OnMinimized", "ExitInstance", "PreDestroyWindow", "OnDestroy"}));
}

TEST(ApplicationTest, FullScreenSwitchAndBack) {
  RecordingApplication application;
  application.onFrame = [&](int32_t) {
    EXPECT_EQ(application.SetDisplayMode(kDisplayBuffer | kDisplayFullScreen), S_OK);
    // Each switch is checked twice, in the application's own state and in SDL's window flags, so
    // that the two cannot drift apart unnoticed.
    EXPECT_TRUE(application.IsFullScreen());
    EXPECT_TRUE(SDL_GetWindowFlags(application.SdlWindow()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(application.SetDisplayMode(kDisplayBuffer), S_OK);
    EXPECT_FALSE(application.IsFullScreen());
    EXPECT_FALSE(SDL_GetWindowFlags(application.SdlWindow()) & SDL_WINDOW_FULLSCREEN);
    int32_t width = 0;
    int32_t height = 0;
    // Leaving full screen has to bring back the windowed client size, not keep the size of the
    // desktop.
    EXPECT_TRUE(GetClientSize(application.GetWindow(), &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    return application.RequestQuit();
  };
  EXPECT_EQ(application.StartDefault(), S_OK);
}

TEST(ApplicationTest, ScaleMousePosLeavesThePointWithoutAClientArea) {
  RecordingApplication application;
  Point point{101, 51};
  // The application was never started, so there is no client area to divide by; the point must
  // come back unchanged.
  application.ScaleMousePos(&point);
  EXPECT_EQ(point, Point(101, 51));
}

TEST(ApplicationTest, ErrorTextIsCutToFit) {
  struct Case {
    const char* name;
    std::string text;
    int32_t code;
    std::string expected;
  };
  // The stored text holds at most 259 characters. With 250 characters of text, the line break and
  // "Error co" fill the remaining 9; with 300 characters the text itself is cut and no code line
  // fits.
  const Case cases[] = {
      {"with code", "Failed.", E_FAIL, "Failed.\nError code: 0x80004005."},
      {"without code", "Failed.", 0, "Failed."},
      {"code line cut", std::string(250, 'x'), E_FAIL, std::string(250, 'x') + "\nError co"},
      {"text cut", std::string(300, 'x'), E_FAIL, std::string(259, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingApplication application;
    EXPECT_EQ(application.SetErrorText(c.text.c_str(), c.code), S_OK);
    EXPECT_EQ(application.GetErrorText(), c.expected);
  }
  RecordingApplication application;
  // A null text is reported as a failure, yet a fixed description is stored, so an error box would
  // still have something to show.
  EXPECT_EQ(application.SetErrorText(nullptr, 0), E_FAIL);
  EXPECT_STREQ(application.GetErrorText(), "Invalid error code description.");
}

TEST(ApplicationTest, PresentPutsThePicturesPixelsInTheWindow) {
  struct Case {
    int32_t clientWidth;
    int32_t clientHeight;
  };
  // The sizes cover the picture's own size, a whole multiple, a smaller area of another shape, and
  // a large area with bars on all sides.
  for (const Case c : {Case{640, 480}, Case{1280, 960}, Case{320, 200}, Case{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(c.clientWidth) + " x " + std::to_string(c.clientHeight));
    RecordingApplication application;
    application.onFrame = [&](int32_t) {
      uint32_t* pixels = application.GetParams().pixels;
      // Every pixel gets a value of its own, since y stays below 4096 and x sits above it. The
      // largest, for 639 and 479, is 0x27F1DF, so the top byte stays zero and a misplaced pixel
      // cannot match by chance.
      for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) pixels[y * 640 + x] = static_cast<uint32_t>((x << 12) | y);
      // The window changes size after the picture is filled; the picture keeps its 640 x 480
      // pixels, so the pointer taken above remains usable for the comparison.
      SizeWindowToClient(application.GetWindow(), c.clientWidth, c.clientHeight);
      EXPECT_EQ(application.Present(), S_OK);
      SDL_Surface* surface = SDL_GetWindowSurface(application.SdlWindow());
      EXPECT_EQ(surface->w, c.clientWidth);
      EXPECT_EQ(surface->h, c.clientHeight);
      // The picture keeps its shape: scaled into its place, black bars beside it.
      const PictureFit fit = FitPictureToClient(c.clientWidth, c.clientHeight, 640, 480);
      // Mismatches are counted and checked once, because a check per pixel could print about two
      // million failures at 1920 x 1080.
      int32_t wrong = 0;
      for (int32_t y = 0; y < surface->h; ++y) {
        // The pitch is the length of a row in bytes and may exceed the width times four, so each
        // row is located through it.
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int32_t x = 0; x < surface->w; ++x) {
          const bool inside = x >= fit.left && x < fit.left + fit.width && y >= fit.top && y < fit.top + fit.height;
          // Goes back from the window to the picture pixel with truncating division. At 1920 x
          // 1080 the picture starts at 320 and is 1280 wide, so column 322 shows picture column 2
          // * 640 / 1280 = 1.
          const uint32_t expected =
              inside ? pixels[(y - fit.top) * 480 / fit.height * 640 + (x - fit.left) * 640 / fit.width] : 0u;
          // The top byte carries no colour and may differ in the window's surface, so it is masked
          // out.
          if ((row[x] & 0x00FFFFFFu) != expected) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0);
      // A click on the picture lands on the picture pixel shown there; one on a bar, on the nearest edge.
      Point centre{fit.left + fit.width / 2, fit.top + fit.height / 2};
      application.ScaleMousePos(&centre);
      EXPECT_EQ(centre, Point(320, 240));
      Point corner{0, 0};
      application.ScaleMousePos(&corner);
      EXPECT_EQ(corner, Point(0, 0));
      // A point beyond the client area is held to the last valid pixel, 639 and 479, not to the
      // picture's width and height, which would lie one past its end.
      Point beyond{c.clientWidth + 50, c.clientHeight + 50};
      application.ScaleMousePos(&beyond);
      EXPECT_EQ(beyond, Point(639, 479));
      return application.RequestQuit();
    };
    EXPECT_EQ(application.StartDefault(), S_OK);
  }
}

namespace {

TEST(ApplicationTest, PacedFramesComeOneRefreshApartAndAHiddenWindowDrawsNothing) {
  // Under the dummy driver frames run unpaced unless pacing is asked for.
  RecordingApplication unpaced;
  EXPECT_FALSE(unpaced.IsFramePaced());
  unpaced.SetFramePacing(FramePacing::On);
  EXPECT_TRUE(unpaced.IsFramePaced());

  // Each read of the test clock moves it 1 ms on, so the idle steps between frames let it run to the next due time.
  TestClock clock;
  clock.readStepMilliseconds = 1;
  // The clock is a local variable and the program keeps a pointer to it, so it has to be taken out
  // again before the test returns.
  SetTestClock(&clock);
  RecordingApplication application;
  application.SetFramePacing(FramePacing::On);
  std::vector<uint32_t> frameTimes;
  std::thread closer;
  application.onFrame = [&](int32_t frame) {
    // The field is read directly, because a read through the clock functions would move the time
    // on and distort the measured gaps.
    frameTimes.push_back(clock.tickMilliseconds);
    if (frame < 5) return 0;
    // Hidden, the window gets no frame: the loop sleeps until the quit that arrives a while later.
    SDL_HideWindow(application.SdlWindow());
    EXPECT_FALSE(IsWindowShown(application.GetWindow()));
    // The quit has to come from another thread, since the test's own thread is inside Start until
    // the loop ends. SDL allows events to be pushed from any thread.
    closer = std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
    return 0;
  };
  EXPECT_EQ(application.StartDefault(), S_OK);
  // The thread exists only if frame 5 was reached, and destroying a thread that is still joinable
  // would end the whole test program.
  if (closer.joinable()) closer.join();
  SetTestClock(nullptr);
  // Frame 5 hides the window and a real 300 ms pass before the quit, so a count of exactly 5 shows
  // that no frame was drawn while it was hidden.
  EXPECT_EQ(frameTimes.size(), 5u);
  // Integer division drops the fraction: a rate of 60, for example, gives 16, and the gaps checked
  // below may then be 15 to 17 ms.
  const uint32_t period = 1000 / static_cast<uint32_t>(application.PacedFrameRate());
  // Starts at 2, so the first gap measured is the one between the second and third frames; the gap
  // after the very first frame is not held to the period.
  for (size_t i = 2; i < frameTimes.size(); ++i) {
    SCOPED_TRACE(i);
    // Whole milliseconds of waiting: a frame may come up to one early, and no later than the clock's step.
    EXPECT_GE(frameTimes[i] - frameTimes[i - 1], period - 1);
    EXPECT_LE(frameTimes[i] - frameTimes[i - 1], period + clock.readStepMilliseconds);
  }
}

}  // namespace
