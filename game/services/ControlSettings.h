// The player's key bindings: the 53 actions with their default keys and names, the key names, the file
// "controls.xml", and the key-definition page on which the player rebinds them.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/platform/ControlMap.h"

class Bitmap;
class Font;
class GameTexts;

// The bindable actions, by their index in the map; the defaults add them in this order and "controls.xml"
// stores each binding under its index.
enum ControlAction : int32_t {
  kActionAction = 0,
  kActionSetSelection = 1,
  kActionRemoveFromSelection = 2,
  kActionClearSelection = 3,
  kActionCenterViewOnHQ = 4,
  kActionDeleteUnits = 5,
  kActionGameSpeed = 6,
  kActionTacticalMap = 7,
  kActionLeft = 8,
  kActionUp = 9,
  kActionRight = 10,
  kActionDown = 11,
  kActionExit = 12,
  kActionMinimize = 13,
  kActionScreenShot = 14,
  kActionWholeTerrainShot = 15,
  kActionHelp = 16,
  kActionToggleFullScreen = 17,
  kActionChangeOrders = 18,
  kActionAccelerateBuild = 19,
  kActionCreateAnother = 20,
  kActionAutoEngage = 21,
  kActionSelectAllOffensive = 22,
  kActionSelectAllLand = 23,
  kActionSelectAllAir = 24,
  kActionSelectAllSea = 25,
  kActionSetGroupToggle = 26,
  kActionPauseGame = 27,
  kActionHideGui = 28,
  kActionInfiniteBuild = 29,
  kActionRotateObject = 30,
  kActionLockView = 31,
  kActionGroup1 = 32,  // Group 1 to Group 10 are 32 to 41
  kActionIcon1 = 42,   // Icon 1 to Icon 10 are 42 to 51
  kActionSwitchTabs = 52,
  kControlActionCount = 53,
};

// The key bindings with the page that edits them. The shell owns one; the frame draws the page while open is
// set, and the key and mouse handlers hand it their input while it is open.
class ControlSettings {
 public:
  // The eight captions of the page, by index in captions.
  enum Caption : int32_t {
    kCaptionTitle = 0,
    kCaptionAction = 1,
    kCaptionButton = 2,
    kCaptionPressKey = 3,
    kCaptionOrClick = 4,
    kCaptionPage = 5,
    kCaptionDefaults = 6,
    kCaptionDone = 7,
    kCaptionCount = 8,
  };

  ControlSettings();

  // The texts of the action names and captions; null (the start) means English.
  void SetTexts(const GameTexts* provider) { texts = provider; }

  // Puts the display names of the special key codes into the map's key-name table.
  int32_t FillKeyNames();
  // Localises the captions and rebuilds the 53 actions with their default keys: 0.
  int32_t SetDefaults();
  // "controls.xml" in the user folder, or the bare name (the current folder) when that folder cannot be had.
  String GetFileName() const;
  // Applies "controls.xml" over the bindings: 0 applied, 1 no readable file, E_FAIL no "controls" element.
  // The file itself is never changed by a load.
  int32_t Load();
  // Writes every binding to "controls.xml" through an atomic replace: 0, or the write's failure (logged).
  int32_t Save();

  // The key bound to an action; a store through it rebinds the action (an index out of range reads 0 and
  // stores nowhere).
  int32_t& GetBoundKey(int32_t action) { return map.GetBoundKey(action); }
  // True when key is the key bound to action (an unbound action never matches).
  bool IsKeyFor(int32_t action, int32_t key) { return key != ControlMap::kNoKey && map.GetBoundKey(action) == key; }

  // The next page of the list; after the last page the first. 1 (nothing) before the page's first drawing.
  int32_t NextPage();
  // Moves the keyboard cursor by step rows, kept inside the list; the page follows it once the page is laid out.
  void MoveCursor(int32_t step);
  // Stores key (-1 unbinds) in the action whose key is awaited, ends the wait and writes the file: the save's
  // result; 1 when no key was awaited.
  int32_t AssignCapturedKey(int32_t key);
  // A key press while the page is open: 0.
  int32_t OnPageKeyDown(int32_t key, bool smartphoneControls);
  // A mouse release while the page is open: 0.
  int32_t OnPageClick(int32_t x, int32_t y);

  // Draws the page over the whole target with the title and text fonts and lays out its rows and buttons: 0;
  // E_POINTER without a font.
  int32_t DrawControlsPage(Bitmap& target, Font* titleFont, Font* textFont);

  ControlMap map;
  // The page is shown.
  bool open = false;
  // The action whose new key is being captured; -1 when none.
  int32_t awaitingRow = -1;
  // The row keyboard navigation has reached.
  int32_t cursorRow = 0;
  // The three buttons under the list, laid out by each drawing.
  Rect pageButton{0, 0, 0, 0};
  Rect doneButton{0, 0, 0, 0};
  Rect defaultsButton{0, 0, 0, 0};
  int32_t page = 0;
  // The list geometry of the last drawing, which turns a click into a row.
  int32_t listTop = 0;
  int32_t rowHeight = 0;
  int32_t rowsPerPage = 0;
  // The page's captions in the current language, by Caption.
  Array<String> captions;

 private:
  const char* Text(int32_t number, const char* english) const;

  const GameTexts* texts = nullptr;
};
