// Tellwick's start to its form on the screen, and its answer to its end, timed on the program itself on an Xvfb
// display of its own, watched through Xlib.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/OwnDisplay.h"

namespace {

using Clock = std::chrono::steady_clock;

// The Xvfb server, the settings folder and the loopback host every run shares.
struct Stage {
  Stage() {
    if (xvfb.Name().empty()) return;
    setenv("DISPLAY", xvfb.Name().c_str(), 1);
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);

    char pattern[] = "/tmp/tellwick-bench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    home = pattern;
    std::filesystem::create_directories(home / "data/Velmarn/Tidefront");
    std::ofstream(home / "data/Velmarn/Tidefront/settings.xml")
        << "<settings WebHost=\"" << server.Base() << "\" SendReports=\"0\"/>\n";
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    display = XOpenDisplay(xvfb.Name().c_str());
    if (display) XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  }
  ~Stage() {
    // The connection closes before the server it goes to ends with the members.
    if (display) XCloseDisplay(display);
    std::error_code ignored;
    if (!home.empty()) std::filesystem::remove_all(home, ignored);
  }

  // The next window mapped on the screen, or 0 when none comes within the time.
  Window WaitForMap(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) return event.xmap.window;
      }
      pollfd readable{ConnectionNumber(display), POLLIN, 0};
      poll(&readable, 1, 5);
    }
    return 0;
  }

  // Presses and lets go of Escape in the window, as the keyboard would.
  void PressEscape(Window window) {
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, XK_Escape);
    for (int type : {KeyPress, KeyRelease}) {
      key.type = type;
      XSendEvent(display, window, True, KeyPressMask | KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    }
    XFlush(display);
  }

  loopback::Server server;
  testsupport::OwnDisplay xvfb;
  std::filesystem::path home;
  Display* display = nullptr;
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

// The program in the build folder: beside this benchmark, or one folder up.
pid_t StartTellwick() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  std::filesystem::path program = folder / "tellwick";
  if (!std::filesystem::is_regular_file(program, error)) program = folder.parent_path() / "tellwick";
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execl(program.c_str(), "tellwick", nullptr);
    _exit(127);
  }
  return child;
}

std::vector<double> startMilliseconds;
std::vector<double> endMilliseconds;

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

void BM_TellwickStartToForm(benchmark::State& state) {
  Stage& stage = TheStage();
  if (!stage.display) {
    state.SkipWithError("no Xvfb display");
    return;
  }
  for (auto _ : state) {
    const auto started = Clock::now();
    const pid_t tellwick = StartTellwick();
    const Window form = stage.WaitForMap(std::chrono::seconds(10));
    const auto mapped = Clock::now();
    if (!form) {
      kill(tellwick, SIGKILL);
      waitpid(tellwick, nullptr, 0);
      state.SkipWithError("the form never showed");
      return;
    }
    const double seconds = std::chrono::duration<double>(mapped - started).count();
    state.SetIterationTime(seconds);
    startMilliseconds.push_back(seconds * 1000.0);

    // The form takes keys once the toolkit has drawn it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto answered = Clock::now();
    stage.PressEscape(form);
    if (childprocess::WaitAtMost(tellwick, std::chrono::seconds(5), std::chrono::microseconds(200)) != 0) {
      state.SkipWithError("the form did not end with exit code 0 after Escape");
      return;
    }
    endMilliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - answered).count());
  }
}
BENCHMARK(BM_TellwickStartToForm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!startMilliseconds.empty()) {
    std::printf("Tellwick start to form: %.1f ms\n", Median(startMilliseconds));
    std::printf("Tellwick answer to end: %.1f ms\n", Median(endMilliseconds));
  }
  return 0;
}
