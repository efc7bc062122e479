// GameApplication, the engine's application layer under the game: splash, log, sound start, fonts, pictures, frame.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/files/ResourceCache.h"
#include "engine/graphics/Bitmap.h"
#include "engine/platform/Application.h"
#include "engine/platform/LogFile.h"
#include "engine/platform/Stopwatch.h"
#include "engine/sound/SoundManager.h"
#include "engine/text/Font.h"
#include "game/shell/FontRegistry.h"
#include "game/services/GameSettings.h"
#include "game/shell/ProfileTable.h"

// The application hooks of the game that need no world: start-up checks and the log, the display's back buffer,
// fonts and the picture cache, sound start-up, and the frame that finishes start-up over its first three passes.
// Its virtual operations follow Application's, from GetSplashName on; the Game overrides some of them.
class GameApplication : public Application {
 public:
  // Size of the available physical memory below which the player is asked before the game starts.
  static constexpr uint64_t kRequiredFreeMemory = 268435456ull;

  GameApplication();
  ~GameApplication() override;

  int32_t OnActivate() override;
  int32_t OnSizeRestored() override;
  int32_t OnMinimized() override;
  int32_t OnDisplayReady() override;
  void OnDisplayClosed() override;
  int32_t PreInit() override;
  int32_t PreCreateWindow() override;
  int32_t InitInstance() override;
  int32_t PreDestroyWindow() override;
  int32_t Frame() override;
  int32_t OnMouseMove(int32_t x, int32_t y) override;

  // The splash picture's file name.
  virtual const char* GetSplashName();
  // The package file every game load names; empty for none.
  virtual const char* GetPackageName();
  // Reads the settings before the window exists; negative stops the start.
  virtual int32_t LoadSettings();
  // Loads the data the front end needs, on the third frame; negative ends the program.
  virtual int32_t InitializeGame();
  // One frame of the game; negative ends the message loop.
  virtual int32_t DrawGame();
  // The font list's entry, or the Unicode font of its size while the language needs Unicode.
  virtual Font* GetFont(int32_t index);
  // The first font of exactly that name (through GetFont); null when there is none.
  Font* FindFont(const char* name) const { return fontRegistry.FindFont(name); }
  // Preloads an effect from the package; a failure is logged and not returned.
  virtual int32_t PreloadSound(const String& name);
  virtual int32_t UnloadSound(const String& name);
  // A copy of the package name, built once.
  virtual String GetDataPath();
  // "log.txt" in the user folder, or in the current folder when that cannot be made.
  virtual String GetLogPath();

  // The package name itself, built once on first use.
  const String& DataPath();
  // Formats one log entry (at most 2047 characters) into the game's log.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Switches the game's log in or out of buffered mode; leaving it writes what was collected.
  void SetLogBuffered(bool on);
  // Stores the text shown at exit: the formatted message, a line break and the description of the code; the
  // error box shows the real code with it.
  void HResultText(int32_t code, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // 0 with enough free memory, or when the player chooses to go on without; E_OUTOFMEMORY otherwise.
  int32_t CheckFreeMemory();
  int32_t CheckFreeMemory(uint64_t availableBytes);
  // Starts, restarts or stops sound from the sound settings.
  void InitSound();
  // Through the picture cache with the package name: 1 when cached, 0 when loaded now, negative on failure.
  int32_t LoadBitmap(const char* name, Bitmap** picture);
  // Frees a cached picture by name: 0, 1 when it is not cached, E_POINTER without a loader.
  int32_t ReleaseBitmap(const char* name);
  // The frames shown in the last whole second, and the average time a present took in it (seconds).
  float FramesPerSecond() const { return framesPerSecond; }
  double AveragePresentTime() const { return averagePresentTime; }
  int32_t PreloadSoundFile(const char* name);
  int32_t UnloadSoundFile(const char* name);

  ProfileTable profile;  // the player profile, kept from run to run
  String orderUrl;       // the custom order link, when one is configured
  bool orderUrlFound = false;
  Bitmap backBuffer;  // wraps the display's pixels
  // The named fonts and the Unicode fonts that stand in for them while the language needs Unicode.
  FontRegistry fontRegistry;
  ResourceCache<Bitmap> pictureCache;
  LogFile gameLog;
  int32_t mouseX = 0;
  int32_t mouseY = 0;
  SoundManager soundManager;
  int32_t displayWidth = 480;
  int32_t displayHeight = 360;
  uint8_t splashPhase = 1;
  GameSettings settings;
  int32_t currentTrack = 0;
  int32_t passCount = 0;  // completed Frame calls
  float gameFrameTime = 0.0f;
  float realFrameTime = 0.0f;

 private:
  // Draws the splash picture centred on a black back buffer; a missing picture leaves the screen black.
  void ShowSplash();
  // Writes the start-up header: name, version, build, sizes, free memory, date, time stamp, system.
  void LogHeader();

  String packageName;
  bool packageNameBuilt = false;
  // Frame timing and statistics, kept by Frame.
  Stopwatch frameWatch;
  Stopwatch statisticsWatch;
  int32_t framesThisSecond = 0;
  float framesPerSecond = 0.0f;
  double presentTime = 0.0;
  double presentTimeSum = 0.0;
  int32_t presentCount = 0;
  double averagePresentTime = 0.0;
  // Whether the second splash pass has started sound, and the hardware choice handed to the sound library.
  uint8_t soundStarted = 0;
  uint8_t soundHardware = 1;
  // The engine's log lines can come from other threads; every write to the game's log takes this lock.
  std::recursive_mutex logLock;
};

// The description HResultText appends for a code; empty for codes it does not know.
const char* DescribeResult(int32_t code);
