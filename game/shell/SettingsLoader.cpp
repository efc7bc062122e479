// The settings load of start-up, the display-mode choice and the pool sizes.
#include "game/shell/SettingsLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/NumberScan.h"
#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/files/LoadFile.h"
#include "engine/os/Web.h"
#include "engine/core/EngineLog.h"
#include "engine/platform/Profiler.h"
#include "engine/platform/SystemHelpers.h"
#include "engine/platform/TextFileHelpers.h"
#include "game/services/GameSettings.h"
#include "game/shell/ProfileTable.h"
#include "game/services/UtcDate.h"
#include "game/shell/WebServices.h"

namespace {

// What a picture (and so the display) can be; smaller screens than this are of no use to the interface.
constexpr int32_t kMinDisplayWidth = 320;
constexpr int32_t kMinDisplayHeight = 240;
constexpr int32_t kMaxDisplaySide = 16384;
constexpr int32_t kMaxRefresh = 1000;

// Objects per MemoryPoolSize of each pool; "Ani" has a fixed count.

// The landscapes a new player's first game may get.
constexpr int32_t kFirstRunLandscapes[] = {2, 10, 11, 8, 6};

// Rotation bits of the start-up state flags for ScreenRotation 0 to 3.
constexpr uint32_t kRotationBits[] = {0x10, 0x20, 0x80, 0x40};

// One "%d" of a scanf form: blanks, a sign and digits that fit 32 bits; false reads nothing.
bool ScanNumber(const char*& at, int32_t& value) { return ScanWholeNumber(at, value, &at, RangeRule::Refuse); }

// Reads "%dx%dx%d %dHz" as scanf would, giving how many numbers were read.
int32_t ScanResolution(const char* text, int32_t numbers[4]) {
  const char* at = text;
  int32_t count = 0;
  for (; count < 4; ++count) {
    if (count > 0) {
      if (count < 3) {
        if (*at != 'x') break;
        ++at;
      } else {
        while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
      }
    }
    if (!ScanNumber(at, numbers[count])) break;
  }
  return count;
}

int32_t ClampSide(int32_t value, int32_t low) {
  return value < low ? low : value > kMaxDisplaySide ? kMaxDisplaySide : value;
}

// The largest width and height among the display's modes and its desktop; 0 when nothing is known.
void LargestDisplaySize(const MachineFacts& machine, int32_t& width, int32_t& height) {
  width = 0;
  height = 0;
  for (const DisplayMode& mode : machine.modes) {
    if (mode.width > width) width = mode.width;
    if (mode.height > height) height = mode.height;
  }
  if (machine.hasDesktop) {
    if (machine.desktop.width > width) width = machine.desktop.width;
    if (machine.desktop.height > height) height = machine.desktop.height;
  }
}

bool HasArgument(const Array<String>& arguments, const char* word) {
  for (const String& argument : arguments) {
    if (argument.Text() && std::strcmp(argument.Text(), word) == 0) return true;
  }
  return false;
}

// A new profile: new game settings first, then the first-run keys in their fixed order.
void StartNewProfile(GameSettings& settings, ProfileTable& profile, const MachineFacts& machine) {
  settings.MapSize = RandomRange(0, 3);
  settings.Difficulty = 2;
  settings.RevealMap = 0;
  // A random half of new players would get the game speed 0.8 without being asked; every player starts at the
  // normal speed instead. The draw is still made, so the picks after it stay those of any other seeded run.
  RandomRange(0, 2);
  settings.UpdateScale = 1.0f;
  settings.Landscape = kFirstRunLandscapes[RandomRange(0, 5)];
  settings.Climate = RandomRange(1, 5);

  String id;
  FormatGuid(id);
  profile.SetString("Id", id.Text());
  profile.SetString("Version", kProfileVersion);
  profile.SetString("Platform", "WIN");
  profile.SetString("ProgAb", kProfileProductCode);
  profile.SetInt("ProgId", kProductNumber);
  profile.SetInt("Climate", settings.Climate);
  profile.SetInt("Landscape", settings.Landscape);
  profile.SetInt("UpdateScale", static_cast<int32_t>(settings.UpdateScale * 10.0f));
  profile.SetInt("Difficulty", 2);
  profile.SetInt("RevealMap", 0);
  profile.SetInt("GamesWon", 0);
  profile.SetInt("GamesLost", 0);
  profile.SetInt("MusicTrack", 0);
  profile.SetInt("MapSize", settings.MapSize);
  profile.SetInt("PlayerPop", 0);
  profile.SetInt("EnemyPop", 0);
  profile.SetInt("GameElapsed", 0);
  profile.SetInt("Language", settings.Language);
  profile.SetInt("Rand50", RandomRange(0, 2));
  profile.RecordSystemInfo(machine);
}

}  // namespace

ObjectPoolSizes PoolSizesFor(int32_t memoryPoolSize) {
  return ObjectPoolSizesFor(memoryPoolSize < kMinMemoryPoolSize   ? kMinMemoryPoolSize
                            : memoryPoolSize > kMaxMemoryPoolSize ? kMaxMemoryPoolSize
                                                                  : memoryPoolSize);
}

bool FindDisplayMode(const MachineFacts& machine, int32_t width, int32_t height, int32_t& refresh) {
  refresh = 60;
  const int32_t desktopRefresh = machine.hasDesktop ? machine.desktop.refreshRate : 0;
  bool found = false;
  for (const DisplayMode& mode : machine.modes) {
    if (mode.bitsPerPixel <= 16 || mode.width != width || mode.height != height) continue;
    if (mode.refreshRate < refresh || mode.refreshRate > desktopRefresh) continue;
    refresh = mode.refreshRate;
    found = true;
  }
  return found;
}

DisplayChoice ChooseDisplayMode(GameSettings& settings, const MachineFacts& machine) {
  DisplayChoice choice;
  if (!settings.ResolutionString.IsEmpty()) {
    int32_t numbers[4] = {0, 0, 0, 0};
    const int32_t count = ScanResolution(settings.ResolutionString.Text(), numbers);
    if (count >= 2) {
      choice.width = ClampSide(numbers[0], kMinDisplayWidth);
      choice.height = ClampSide(numbers[1], kMinDisplayHeight);
      // 0 Hz is a screen that did not say (an earlier run stored it so): it is no rate to ask for.
      if (count == 4) choice.refresh = numbers[3] > 0 && numbers[3] <= kMaxRefresh ? numbers[3] : 60;
      // A size the display cannot show would make a window of that size (gigabytes of pictures, seconds a
      // frame); it is held to the largest the display offers, and the held size is what is kept.
      int32_t largestWidth = 0;
      int32_t largestHeight = 0;
      LargestDisplaySize(machine, largestWidth, largestHeight);
      if (largestWidth > 0 && largestHeight > 0 && (choice.width > largestWidth || choice.height > largestHeight)) {
        EngineLog("Resolution %dx%d is larger than the display's %dx%d\n", choice.width, choice.height, largestWidth,
                  largestHeight);
        if (choice.width > largestWidth) choice.width = ClampSide(largestWidth, kMinDisplayWidth);
        if (choice.height > largestHeight) choice.height = ClampSide(largestHeight, kMinDisplayHeight);
        char text[64];
        std::snprintf(text, sizeof(text), "%dx%dx%d %dHz", choice.width, choice.height,
                      machine.hasDesktop && machine.desktop.bitsPerPixel > 0 ? machine.desktop.bitsPerPixel : 32,
                      choice.refresh);
        settings.ResolutionString = text;
      }
      return choice;
    }
  }

  // Without facts about the desktop the choice works from a common one instead of a zero-sized screen.
  DisplayMode desktop = machine.desktop;
  if (!machine.hasDesktop || desktop.width <= 0 || desktop.height <= 0) desktop = DisplayMode{1024, 768, 32, 60};
  int32_t width = 1024;
  int32_t height = 768;
  int32_t refresh = desktop.refreshRate;
  const float aspect = static_cast<float>(desktop.width) / static_cast<float>(desktop.height);
  struct Size {
    int32_t width;
    int32_t height;
  };
  auto tryInOrder = [&](const Size* sizes, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      if (FindDisplayMode(machine, sizes[i].width, sizes[i].height, refresh)) {
        width = sizes[i].width;
        height = sizes[i].height;
        return;
      }
    }
  };
  if (aspect > 1.5f && aspect <= 1.7f) {
    const Size wide[] = {{1024, 640}, {1280, 800}, {1600, 900}};
    tryInOrder(wide, 3);
  } else if (aspect > 1.7f && aspect <= 1.8f) {
    const Size wider[] = {{1024, 576}, {1280, 720}};
    tryInOrder(wider, 2);
  }
  if (!FindDisplayMode(machine, width, height, refresh)) {
    if (FindDisplayMode(machine, 800, 600, refresh)) {
      width = 800;
      height = 600;
    } else {
      width = 640;
      height = 480;
    }
  }

  int32_t megahertz = 0;
  if (!machine.megahertz.IsEmpty() && ParseInt(machine.megahertz.Text(), megahertz) != 1) megahertz = 0;
  if (megahertz >= 1500) {
    width = desktop.width;
    height = desktop.height;
  }
  if (megahertz > 0) {
    if (megahertz < 800 && width > 640) {
      width = 640;
      height = 480;
    } else if (megahertz < 1500 && width > 800) {
      width = 800;
      height = 600;
    } else if (width > 2000) {
      if (FindDisplayMode(machine, 1920, 1200, refresh)) {
        width = 1920;
        height = 1200;
      } else {
        width = 1024;
        height = 768;
      }
    }
  }
  if (width >= desktop.width && height >= desktop.height) {
    width = desktop.width;
    height = desktop.height;
  }

  choice.width = ClampSide(width, kMinDisplayWidth);
  choice.height = ClampSide(height, kMinDisplayHeight);
  choice.refresh = refresh;
  char text[64];
  // A desktop that reports no refresh rate stores none, as the Resolution item shows its modes.
  if (desktop.refreshRate > 0)
    std::snprintf(text, sizeof(text), "%dx%dx%d %dHz", width, height, desktop.bitsPerPixel, desktop.refreshRate);
  else
    std::snprintf(text, sizeof(text), "%dx%dx%d", width, height, desktop.bitsPerPixel);
  settings.ResolutionString = text;
  return choice;
}

int32_t LoadSettings(GameSettings& settings, ProfileTable& profile, WebServices& web, const SettingsLoadInput& input,
                     StartupParams& params, SettingsLoadHooks& hooks, SettingsLoadResult& result) {
  hooks.RestartStartClock();
  hooks.ReserveCacheRoom();
  SeedRand(input.seed);
  EngineLog("Seed %u\n", input.seed);
  result.seed = input.seed;
  GetUiLanguageCode(result.uiLanguage);
  EngineLog("Locale %s\n", result.uiLanguage.Text() ? result.uiLanguage.Text() : "");
  ReserveProfiler();
  SetUsePackFile(true);
  SetUseLooseFiles(true);
  SetLoadBufferSize(2000000);

  const String path = input.settingsPath.IsEmpty() ? SettingsFilePath() : input.settingsPath;
  const bool settingsLoaded = ExchangeSettings(settings, path.Text(), true) == 0;
  // Nothing is sent or fetched before the player's own host setting is known.
  SetWebHost(settings.WebHost.Text() ? settings.WebHost.Text() : "");

  profile.Load(kProfileProductCode);
  if (!(profile.Get("Version") == kProfileVersion)) StartNewProfile(settings, profile, input.machine);
  result.SessionCount = profile.CountSession(kProfileProductCode);

  if (!settingsLoaded) {
    result.FirstRun = true;
    web.SendInstallReport(settings.SendReports);
  }
  // A repeatable run's streams start from its seed once the settings are read, first run or not.
  if (input.repeatable) {
    SeedRand(input.seed);
    result.repeatable = 1;
  }

  result.display = ChooseDisplayMode(settings, input.machine);
  params.refreshRate = result.display.refresh;
  params.displayFlags = (params.displayFlags & ~kDisplayFullScreen) | (settings.Fullscreen ? kDisplayFullScreen : 0);
  EngineLog("Setting resolution %dx%d %dHz\n", result.display.width, result.display.height, result.display.refresh);
  EngineLog("Resolution string %s\n", settings.ResolutionString.Text() ? settings.ResolutionString.Text() : "");

  if (!settingsLoaded && result.display.width < 1024) settings.ShowTacticalHelp = 0;

  // Whole arguments only: a folder named "test" in the program's path is no request for test mode.
  result.playerValues.AutoSave = settings.AutoSave;
  result.playerValues.AutoPlay = settings.AutoPlay;
  result.playerValues.UpdateScale = settings.UpdateScale;
  if (HasArgument(input.arguments, "test")) {
    settings.AutoSave = 1;
    settings.AutoPlay = 1;
    result.testMode = true;
  }
  result.printInfo = HasArgument(input.arguments, "printinfo");

  if (settings.ScreenRotation >= 0 && settings.ScreenRotation <= 3) {
    params.windowStateFlags |= kRotationBits[settings.ScreenRotation];
  }

  TileSetup& tiles = result.tiles;
  if (input.hiresPictures) {
    tiles = TileSetup{48, 48, false, 1.0f, 1.0f};
  } else {
    tiles = TileSetup{32, 32, true, 2.0f / 3.0f, 2.0f / 3.0f};
  }
  hooks.ApplyTileSize(tiles);
  params.width = result.display.width;
  params.height = result.display.height;
  params.spare = settings.Hires;
  EngineLog("Tile %dx%d  TPIXEL %d\n", tiles.TileWidth, tiles.TileHeight, 4);
  result.tileRangeSquared = static_cast<float>(tiles.TileWidth * tiles.TileHeight * 625);

  result.pools = PoolSizesFor(settings.MemoryPoolSize);
  uint64_t allocatedBytes = 0;
  const int32_t poolResult = hooks.CreatePools(result.pools, allocatedBytes);
  if (Failed(poolResult)) return poolResult;
  if (!hooks.CreateTilePicture(tiles.TileWidth, tiles.TileHeight)) return E_OUTOFMEMORY;
  EngineLog("Allocated %d KB for objects\n", static_cast<int32_t>(allocatedBytes >> 10));

  const int32_t today = UtcDayNumber(input.nowSeconds);
  if (IsNewsCheckDue(today, settings.NotifyDay, settings.NotifyLastChecked) && web.StartNewsCheck()) {
    settings.NotifyLastChecked = today;
  }
  return S_OK;
}
