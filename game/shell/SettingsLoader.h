// Start-up before the window opens: settings, profile and first run, display mode, tile size, pools, news.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/platform/Application.h"
#include "game/shell/MachineFacts.h"
#include "game/world/ObjectPools.h"

struct GameSettings;
class ProfileTable;
class WebServices;

// The pool sizes for a MemoryPoolSize, clamped first into the setting's range so every pool gets slots and
// none exceeds what a pool can hold.
ObjectPoolSizes PoolSizesFor(int32_t memoryPoolSize);

// The size of a map tile and how pictures are scaled to it.
struct TileSetup {
  int32_t TileWidth = 48;
  int32_t TileHeight = 48;
  bool scaling = false;  // pictures drawn at scaleX x scaleY
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};

// The display mode chosen for the window.
struct DisplayChoice {
  int32_t width = 1024;
  int32_t height = 768;
  int32_t refresh = 60;
};

// Among the modes of more than 16 bits with exactly this size, the highest refresh rate from 60 up to the
// desktop's; refresh is 60 when none is found (false).
bool FindDisplayMode(const MachineFacts& machine, int32_t width, int32_t height, int32_t& refresh);

// The mode from ResolutionString when it holds at least a width and a height (held to what a picture can
// be), else the automatic choice over the desktop, the mode list and the processor's speed, which is then
// stored in ResolutionString.
DisplayChoice ChooseDisplayMode(GameSettings& settings, const MachineFacts& machine);

// The parts of start-up that belong to the Game's own engine objects; the Game implements them.
class SettingsLoadHooks {
 public:
  virtual ~SettingsLoadHooks() = default;
  // Restarts the program-start stopwatch, which the data start-up waits on.
  virtual void RestartStartClock() = 0;
  // Gives the picture cache and the first sound cache their room (14000 and 700 entries).
  virtual void ReserveCacheRoom() {}
  // Takes the tile size and scaling into the frame context.
  virtual void ApplyTileSize(const TileSetup& tiles) = 0;
  // Creates the pools in order, stopping at the first failure: 0 or its code; allocatedBytes is the sum of
  // slot size times count of the pools made.
  virtual int32_t CreatePools(const ObjectPoolSizes& sizes, uint64_t& allocatedBytes) = 0;
  // Creates the tile picture of this size; false when memory runs out.
  virtual bool CreateTilePicture(int32_t width, int32_t height) = 0;
};

// What LoadSettings needs besides the Game's parts.
struct SettingsLoadInput {
  Array<String> arguments;  // the command line without the program's own path
  MachineFacts machine;
  bool hiresPictures = true;
  uint32_t seed = 0;        // the tick count at start-up, or the fixed seed of a repeatable run
  bool repeatable = false;  // the seed was given (TIDEFRONT_SEED): the streams restart from it after the settings
  int64_t nowSeconds = 0;   // the current time, seconds since 1970
  String settingsPath;      // empty: "settings.xml" in the user folder
};

// What LoadSettings leaves for the Game.
struct SettingsLoadResult {
  bool FirstRun = false;     // the settings file gave no settings
  int32_t SessionCount = 0;  // program starts, this one included
  bool testMode = false;     // the developer test flag, set by the argument "test"
  bool printInfo = false;    // the argument "printinfo": the build menus are dumped as HTML into the log
  // The player's own values of what the "test" argument changes, which the settings file keeps.
  struct {
    uint8_t AutoSave = 0;
    uint8_t AutoPlay = 0;
    float UpdateScale = 1.0f;
  } playerValues;
  String uiLanguage;  // the user's interface language code
  TileSetup tiles;
  float tileRangeSquared = 0.0f;  // the square of 25 tiles' distance
  ObjectPoolSizes pools{};
  DisplayChoice display;
  // 1 when the run was given its seed: each Playing frame then advances the world by the test step and paths
  // use the expansion budget, so one seed repeats on any machine.
  uint8_t repeatable = 0;
  // The run's seed (the fixed one of a repeatable run); every game of a repeatable run starts its world from it.
  uint32_t seed = 0;
};

// The profile version this program writes; a profile of any other version is treated as new.
constexpr const char* kProfileVersion = "2.2";

// The Game's settings load: reads the settings and the profile, fills a new profile and first-run settings,
// sends the first run's install report (with host and consent, off the main thread), chooses the display mode
// into params, sizes tiles and pools, and starts the weekly news check (with a host). 0, or the negative code
// of a failed pool or E_OUTOFMEMORY for the tile picture. Never waits on the network.
int32_t LoadSettings(GameSettings& settings, ProfileTable& profile, WebServices& web, const SettingsLoadInput& input,
                     StartupParams& params, SettingsLoadHooks& hooks, SettingsLoadResult& result);
