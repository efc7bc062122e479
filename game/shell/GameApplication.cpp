// GameApplication: the log and its start-up header, the memory check, error texts, sound start-up, the back
// buffer, fonts, pictures, and the frame that finishes start-up over its first three passes.
#include "game/shell/GameApplication.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <thread>

#include "engine/core/MathHelpers.h"
#include "engine/core/Result.h"
#include "engine/files/Loader.h"
#include "engine/os/SoundLibrary.h"
#include "engine/os/Window.h"
#include "engine/os/WindowMessageBox.h"
#include "engine/core/EngineLog.h"
#include "engine/core/ShownPath.h"
#include "engine/platform/SystemHelpers.h"

namespace {

// Carries a run from the moment before the window exists to its last frame, calling virtual hooks
// that the Game overrides. PreCreateWindow opens the log, checks memory and loads the settings;
// OnDisplayReady then ties the back buffer to the display's pixels, which fonts and the splash
// draw into. Frame spends its first passes on splash, sound and InitializeGame, and from then on
// calls DrawGame before each Present. A failing step returns its code, and HResultText fills in an
// error text where the step left none.
constexpr const char* kTitle = "Tidefront";
constexpr const char* kUserFolder = "Velmarn\\Tidefront";
constexpr int32_t kIconId = 101;
constexpr int32_t kRefreshRate = 60;
// Room for the message, the line break, the code's description and the ending zero together;
// longer texts are cut.
constexpr int32_t kErrorTextSize = 1024;
constexpr double kMegabyte = 1048576.0;

// The game whose log takes the engine's lines while it runs; its Log holds the log's lock.
std::atomic<GameApplication*> logOwner{nullptr};

// The line goes through "%s" so that a percent sign in an engine text is not taken for a format.
// Without an owner the line is dropped.
void WriteEngineLine(const char* text) {
  if (GameApplication* owner = logOwner.load()) owner->Log("%s", text);
}

// The texts of the codes a player may meet, in the words the error box has always used.
struct ResultDescription {
  uint32_t code;
  const char* text;
};
constexpr ResultDescription kResultDescriptions[] = {
    {0x8007000Eu, "Out of memory."},
    {0x8000FFFFu, "Unexpected failure"},
    {0x80004001u, "Not implemented"},
    {0x80070057u, "One or more arguments are invalid"},
    {0x80004002u, "No such interface supported"},
    {0x80004003u, "Invalid pointer"},
    {0x80070006u, "Invalid handle"},
    {0x80004004u, "Operation aborted"},
    {0x80004005u, "Unspecified failure"},
    {0x80070005u, "General access denied error"},
    {0x800401EAu, "Cannot open file"},
};

// Sample rates by the SoundFreqEnum setting; any value not listed plays at 16000 Hz.
int32_t SampleRateOf(int32_t soundFreqEnum) {
  switch (soundFreqEnum) {
    case 0:
      return 8000;
    case 1:
      return 11025;
    case 3:
      return 22050;
    case 4:
      return 32000;
    case 5:
      return 44100;
    default:
      return 16000;
  }
}

// GetMemoryKB reports kilobytes, so the product is formed in 64 bits and figures above 4 GB
// survive. Both counts start at 0 and the total is not used.
uint64_t AvailableMemoryBytes() {
  uint64_t totalKB = 0;
  uint64_t availableKB = 0;
  GetMemoryKB(totalKB, availableKB);
  return availableKB * 1024u;
}

}  // namespace

// Codes arrive signed while the table is unsigned: E_OUTOFMEMORY comes in as -2147024882 and
// matches 0x8007000E only after the cast. An unlisted code gives an empty text, never null, so
// callers can append the result directly.
const char* DescribeResult(int32_t code) {
  for (const ResultDescription& entry : kResultDescriptions)
    if (entry.code == static_cast<uint32_t>(code)) return entry.text;
  return "";
}

GameApplication::GameApplication() : pictureCache(&TheImageLoader(), 256) {}

GameApplication::~GameApplication() {
  // Only the game that owns the engine's log lines takes the sink down, so destroying another
  // instance leaves the running one's log connected. The sink goes first, then the owner, the
  // reverse of PreCreateWindow.
  if (logOwner.load() == this) {
    SetEngineLogSink(nullptr);
    logOwner.store(nullptr);
  }
  // The back buffer only borrows the display's pixels.
  backBuffer.Detach();
}

const char* GameApplication::GetSplashName() { return "splash.bmp"; }

const char* GameApplication::GetPackageName() { return ""; }

int32_t GameApplication::LoadSettings() { return S_OK; }

int32_t GameApplication::InitializeGame() { return S_OK; }

int32_t GameApplication::DrawGame() { return S_OK; }

Font* GameApplication::GetFont(int32_t index) { return fontRegistry.GetFont(index); }

// A sound that fails to load is logged and still answers S_OK, so the caller goes on without it.
// PreloadSoundFile does the same load but returns the failure.
int32_t GameApplication::PreloadSound(const String& name) {
  if (Failed(soundManager.Preload(name, DataPath().Text())))
    Log("FAILED to preload sound %s\n", ShownPath(name.Text()).Text());
  return S_OK;
}

int32_t GameApplication::UnloadSound(const String& name) { return soundManager.Unload(name); }

String GameApplication::GetDataPath() { return DataPath(); }

const String& GameApplication::DataPath() {
  // The virtual GetPackageName is asked on first use and its answer kept, so a name that changes
  // later is not noticed. A flag marks it as built because an empty name is a valid answer, the
  // one the base class gives.
  if (!packageNameBuilt) {
    packageName = GetPackageName();
    packageNameBuilt = true;
  }
  return packageName;
}

String GameApplication::GetLogPath() {
  const char* folder = GetAppDataPath(window, kUserFolder);
  // Without a user folder the log lands in the current directory. Otherwise the file name is
  // appended with no separator, so the folder text has to end with one.
  if (!folder) return String("log.txt");
  String path(folder);
  path += "log.txt";
  return path;
}

void GameApplication::Log(const char* format, ...) {
  if (!format) return;
  // One call writes at most kMaxPrintf characters and drops the rest. The text is formatted before
  // the lock is taken, so threads wait for each other only during the write. No line end is added;
  // callers bring their own.
  char text[LogFile::kMaxPrintf + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  std::lock_guard<std::recursive_mutex> guard(logLock);
  gameLog.Write(text);
}

void GameApplication::SetLogBuffered(bool on) {
  std::lock_guard<std::recursive_mutex> guard(logLock);
  gameLog.SetBuffered(on);
}

void GameApplication::HResultText(int32_t code, const char* format, ...) {
  // A null format clears the stored error, text and code alike.
  if (!format) {
    SetErrorText(nullptr, 0);
    return;
  }
  char message[kErrorTextSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  Log("Free mem %" PRIu64 " KB\r\n", AvailableMemoryBytes() / 1024u);
  char text[kErrorTextSize];
  // Message and description share one bounded buffer. E_OUTOFMEMORY with "Failed to load
  // settings." is stored as that sentence, a line break and "Out of memory."; a message that fills
  // the buffer leaves no room for the description.
  CopyBounded(text, message, kErrorTextSize);
  AppendBounded(text, "\r\n", kErrorTextSize);
  AppendBounded(text, DescribeResult(code), kErrorTextSize);
  // The stored text ends with the code's description; the log entry gets its own line end so the next entry
  // starts a line of its own.
  Log("%s\r\n", text);
  // The box names the code that failed, so a report from a player says what really went wrong.
  SetErrorText(text, code);
}

int32_t GameApplication::CheckFreeMemory() { return CheckFreeMemory(AvailableMemoryBytes()); }

// Having exactly the required amount is enough. Below it the player decides, and consent is the
// only way to S_OK.
int32_t GameApplication::CheckFreeMemory(uint64_t availableBytes) {
  if (availableBytes >= kRequiredFreeMemory) return S_OK;
  char text[512];
  std::snprintf(text, sizeof(text),
                "This game requires %.1f MB of free memory, but only %.1f MB is available.  You can close or remove "
                "apps and files to free up memory.  Do you want to continue anyways?",
                kRequiredFreeMemory / kMegabyte, static_cast<double>(availableBytes) / kMegabyte);
  const uint32_t placement = MB_TOPMOST | MB_SETFOREGROUND;
  // No is the default button, so a hasty Enter declines. Any answer but Yes, including a box that
  // could not be shown, ends the start with E_OUTOFMEMORY.
  const int32_t answer =
      ShowMessageBox(nullptr, text, "Low Memory Warning", MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING | placement);
  if (answer != IDYES) return E_OUTOFMEMORY;
  ShowMessageBox(nullptr,
                 "If the game exits or you get any errors, try to run it again after freeing up memory.  See the "
                 "game readme for memory optimization tips.",
                 "Low Memory Warning", MB_OK | placement);
  Log("Continuing with low memory.\n");
  return S_OK;
}

void GameApplication::LogHeader() {
  // Log adds no line end, so these three calls form a single line, "Tidefront v2.2", which the
  // next call's leading break closes.
  Log("%s", kTitle);
  Log(" v");
  Log("2.2");
  Log("\nBuild %s\n", __DATE__);
  Log("sizeof pixel %d int %d char %d float %d bool %d\n", static_cast<int>(sizeof(uint32_t)),
      static_cast<int>(sizeof(int32_t)), static_cast<int>(sizeof(char)), static_cast<int>(sizeof(float)),
      static_cast<int>(sizeof(bool)));
  // Machines have far more than 4 GB now: the figure is 64 bits from end to end.
  Log("Free memory %" PRIu64 " MB\n", AvailableMemoryBytes() / 1048576u);
  const std::time_t now = std::time(nullptr);
  // tm counts years from 1900 and months from 0, hence the two additions. The date line is left
  // out if the local time cannot be worked out.
  if (const std::tm* local = std::localtime(&now))
    Log("Date %d %02d %02d %02d:%02d\n", local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour,
        local->tm_min);
  Log("Timestamp %s\n", __TIMESTAMP__);
  // LogOSVersion writes to the file object directly instead of through Log, so the lock has to be
  // held here.
  std::lock_guard<std::recursive_mutex> guard(logLock);
  LogOSVersion(&gameLog);
}

int32_t GameApplication::PreInit() {
  params.title = kTitle;
  return S_OK;
}

int32_t GameApplication::PreCreateWindow() {
  const String logPath = GetLogPath();
  {
    // The path must be set before anything is logged, and the old file removed before the first
    // write. Lines are then collected until buffering is switched off, at a settings failure below
    // or in PreDestroyWindow.
    std::lock_guard<std::recursive_mutex> guard(logLock);
    gameLog.SetPath(logPath.Text());
    // Every run starts a new log.
    if (gameLog.Path()[0]) std::remove(gameLog.Path());
    gameLog.SetBuffered(true);
  }
  log.SetPath(logPath.Text());
  // From here on the engine's own lines land in the game's log, in order with the game's.
  logOwner.store(this);
  // The owner is stored before the sink is set, so even the first engine line finds a game to
  // write to.
  SetEngineLogSink(WriteEngineLine);
  LogHeader();
  GetOrderUrl("Software\\Velmarn\\Tidefront", "customaff.dat", orderUrlFound, orderUrl);
  GetMemoryUsedSinceStart();
  const int32_t memory = CheckFreeMemory();
  if (Failed(memory)) return memory;
  params.title = kTitle;
  params.iconId = kIconId;
  params.displayFlags = kDisplayBuffer;  // windowed
  params.bitsPerPixel = 32;
  params.refreshRate = kRefreshRate;
  params.windowStateFlags = kWindowStatePaintInactive;
  // Settings are read before the window is created and after the log is open, so a failure here
  // can be logged.
  const int32_t result = LoadSettings();
  if (!Failed(result)) return S_OK;
  // Writes out the collected lines at once, as the start ends here. The general message is used
  // only if LoadSettings did not leave a more exact one.
  SetLogBuffered(false);
  if (!GetErrorText()[0]) HResultText(result, "Failed to load settings.");
  return result;
}

int32_t GameApplication::InitInstance() {
  SetWindowIcon(window, kIconId);
  return S_OK;
}

// The back buffer only borrowed the display's pixels; a late draw (a reload after the run) then finds none.
void GameApplication::OnDisplayClosed() { backBuffer.Detach(); }

int32_t GameApplication::OnDisplayReady() {
  displayWidth = params.displayWidth;
  displayHeight = params.displayHeight;
  // Any earlier pixels are let go before the new ones are borrowed, so this hook can run again for
  // a new display. Fonts are given the address of backBuffer itself, which stays the same across
  // such a change.
  backBuffer.Detach();
  backBuffer.Attach(params.pixels, displayWidth, displayHeight);
  backBuffer.Clear();
  Log("Window %d x %d\n", displayWidth, displayHeight);
  fontRegistry.SetTarget(&backBuffer);
  return S_OK;
}

int32_t GameApplication::OnActivate() {
  MarkBufferDirty();
  soundManager.PauseAll();
  soundManager.ResumeAll();
  return S_OK;
}

int32_t GameApplication::OnSizeRestored() {
  MarkBufferDirty();
  soundManager.ResumeAll();
  return S_OK;
}

// Counterpart of OnSizeRestored, which resumes what is paused here.
int32_t GameApplication::OnMinimized() {
  soundManager.PauseAll();
  return S_OK;
}

int32_t GameApplication::OnMouseMove(int32_t x, int32_t y) {
  mouseX = x;
  mouseY = y;
  return S_OK;
}

int32_t GameApplication::PreDestroyWindow() {
  // A start that failed before the data loaded still has its log collected: it reaches the file before any
  // error box waits for the player.
  SetLogBuffered(false);
  // Cached sounds are stopped before the sound manager is shut down.
  soundManager.StopAllCached();
  soundManager.Shutdown();
  return S_OK;
}

// Can be called again after a settings change: the manager is initialized only if it is not up
// yet, while the volumes are applied each time. With both volumes at 0 it is shut down instead.
// Sample rate and stereo are read only at initialization, so changing them has no effect while
// sound is running.
void GameApplication::InitSound() {
  if (settings.SoundVolume == 0 && settings.MusicVolume == 0) {
    soundManager.Shutdown();
    return;
  }
  if (!soundManager.IsInitialized()) {
    const int32_t rate = SampleRateOf(settings.SoundFreqEnum);
    // A failed start is logged and the game goes on; the volume and track calls below are then
    // skipped.
    if (Failed(soundManager.Init(soundHardware != 0, rate, settings.SoundStereo != 0))) {
      Log("Sound init failed (UseHardware %d  Freq %d  Stereo %d).\n", soundHardware, rate, settings.SoundStereo);
      return;
    }
    Log("FMOD %.2f inited\nDriver %s\nFreq %dhz samples %d channels %d\n",
        static_cast<double>(GetSoundLibraryVersion()), GetSoundDriverName(GetSoundDriver()), GetSoundOutputRate(),
        GetSoundSampleCount(), GetSoundMaxChannels());
    soundManager.GetTrackIndex(&currentTrack);
    soundManager.SelectTrack(currentTrack);
  }
  soundManager.SetSfxVolume(settings.SoundVolume);
  soundManager.SetMusicVolume(settings.MusicVolume);
  // A music volume below 1 stops the track rather than playing it silently. Raising it again later
  // finds the music stopped and starts track 0.
  if (settings.MusicVolume < 1)
    soundManager.StopTrack();
  else if (soundManager.IsMusicStopped())
    soundManager.SelectTrack(0);
}

int32_t GameApplication::LoadBitmap(const char* name, Bitmap** picture) {
  if (!name) return E_INVALIDARG;
  return pictureCache.Get(String(name), picture, DataPath().Text());
}

int32_t GameApplication::ReleaseBitmap(const char* name) { return pictureCache.Release(String(name), nullptr); }

int32_t GameApplication::PreloadSoundFile(const char* name) {
  return soundManager.Preload(String(name), DataPath().Text());
}

int32_t GameApplication::UnloadSoundFile(const char* name) { return soundManager.Unload(String(name)); }

void GameApplication::ShowSplash() {
  backBuffer.Clear();
  const char* name = GetSplashName();
  Bitmap* picture = nullptr;
  // A picture with a zero side counts as missing too, because the scale below divides by both
  // sides.
  const int32_t result = LoadBitmap(name, &picture);
  // The game can run without its splash picture; the screen stays black until the first game frame.
  if (Failed(result) || !picture || picture->width == 0 || picture->height == 0) {
    Log("No splash picture %s (0x%x); starting without it.\n", ShownPath(name).Text(), static_cast<uint32_t>(result));
    return;
  }
  // The splash fills the screen as far as its shape allows, on small screens and large ones alike.
  const double scale = std::min(static_cast<double>(displayWidth) / picture->width,
                                static_cast<double>(displayHeight) / picture->height);
  // A 640 x 480 picture on a 1280 x 720 screen gets the smaller of 2.0 and 1.5, becomes 960 x 720,
  // and is placed 160 pixels from the left and 0 from the top.
  const auto width = static_cast<int32_t>(picture->width * scale);
  const auto height = static_cast<int32_t>(picture->height * scale);
  if (width > 0 && height > 0 && (width != picture->width || height != picture->height))
    picture->Resize(width, height, 0, 0xFF00FF);
  backBuffer.BlitAt(*picture, (backBuffer.width - picture->width) / 2, (backBuffer.height - picture->height) / 2);
  // Released only after the blit, when the back buffer holds its own copy of the pixels.
  pictureCache.Release(String(name), picture);
}

// Each start-up step has its own pass, so the Present at the end of pass 0 shows the splash before
// sound and loading take their time. Pass 2 runs InitializeGame and, if that succeeds, draws the
// first game frame too. A normal pass returns S_FALSE, which is not a failure; a negative code
// ends the pass before Present.
int32_t GameApplication::Frame() {
  if (splashPhase) {
    if (passCount == 0) {
      ShowSplash();
    } else if (passCount == 1) {
      if (!soundStarted) {
        soundStarted = 1;
        InitTrigTables();
        InitSound();
        RaiseHostWindow(window);
      }
    } else {
      // Cleared before the call, so InitializeGame is not started a second time even if it fails.
      splashPhase = 0;
      const int32_t result = InitializeGame();
      if (Failed(result)) {
        if (!GetErrorText()[0]) HResultText(result, "Initialize game failed");
        return result;
      }
      RaiseHostWindow(window);
    }
  }

  const auto statisticsSeconds = static_cast<double>(statisticsWatch.Elapsed());
  // Figures are renewed once at least a second has passed, which also keeps the divisor away from
  // zero: 61 frames in 1.02 seconds give about 59.8. The current frame is counted afterwards, in
  // the new period.
  if (statisticsSeconds >= 1.0) {
    framesPerSecond = static_cast<float>(framesThisSecond / statisticsSeconds);
    statisticsWatch.Restart();
    averagePresentTime = presentCount > 0 ? presentTimeSum / presentCount : 0.0;
    framesThisSecond = 0;
    presentTimeSum = 0.0;
    presentCount = 0;
  }
  ++framesThisSecond;
  std::this_thread::yield();

  // Measures from this same point in the previous pass, so it covers that pass's drawing and
  // Present as well. A negative reading becomes 0; a long one is handed on uncapped.
  float frameTime = static_cast<float>(frameWatch.Elapsed());
  frameWatch.Restart();
  if (frameTime < 0.0f) frameTime = 0.0f;
  gameFrameTime = frameTime;
  realFrameTime = frameTime;

  // Tested again here because the phase may have ended earlier in this pass. Once quitting is
  // requested nothing more is drawn, but Present still runs.
  if (!splashPhase && !IsQuitRequested()) {
    const int32_t result = DrawGame();
    if (Failed(result)) {
      if (!GetErrorText()[0]) HResultText(result, "DrawGame() FAILED.");
      return result;
    }
  }

  // Times Present alone, so the average above separates the cost of showing a frame from that of
  // drawing it.
  Stopwatch presentWatch;
  Present();
  presentTime = static_cast<double>(presentWatch.Elapsed());
  presentTimeSum += presentTime;
  ++presentCount;
  ++passCount;
  return S_FALSE;
}
