// The game's menus: the 18 option-menu pages bound to the settings, the shared name tables, the display-mode
// list, the save-slot labels and what choosing an item does.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/gui/OptionMenu.h"
#include "game/services/GameRoles.h"
#include "game/services/GameScreen.h"
#include "game/services/PopupIds.h"

class FrontEndInput;
class FrontEndScreens;
class TiXmlNode;
struct DisplayMode;

// The pages of the option menu; a page's number is its position in the menu.
enum MenuPage : int32_t {
  PageMainMenu = 0,
  PageQuitConfirm = 1,
  PageSettings = 2,
  PageSavedGames = 3,
  PageGraphicsOptions = 4,
  PageControls = 5,
  PageSoundOptions = 6,
  PageInGameMenu = 7,
  PageInGameQuit = 8,
  PageResignConfirm = 9,
  PageRandomMapSettings = 10,
  PageRandomMapSettings2 = 11,
  PageGameSettings = 12,
  PageLoadGame = 13,
  PageSaveGame = 14,
  PageInGameSettings = 15,
  PageAdvanced = 16,
  PageSkirmishMenu = 17,
  kMenuPageCount = 18,
};

// The game variables the menu items step, each named after its settings key. Every pointer is set through the
// typed binders below, so a Toggle always points at a byte, a range or choice at an int and a float range at a
// float; null leaves the item unbound.
struct MenuBindings {
  void* ShowItemHelp = nullptr;
  void* Resolution = nullptr;
  void* Fullscreen = nullptr;
  void* FastGUI = nullptr;
  void* ShowMinimapGroups = nullptr;
  void* DrawParticles = nullptr;
  void* EbbUnits = nullptr;
  void* DrawHealthWhenAttacked = nullptr;
  void* AutoCreateGroups = nullptr;
  void* BuildSnapToCenter = nullptr;
  void* ScrollSpeed = nullptr;
  void* AutoPlay = nullptr;
  void* AICanSurrender = nullptr;
  void* SoundVolume = nullptr;
  void* MusicVolume = nullptr;
  void* EnableNotifyVoices = nullptr;
  void* PercChanceVoice = nullptr;
  void* NumPlayers = nullptr;
  void* Difficulty = nullptr;
  void* Landscape = nullptr;
  void* Climate = nullptr;
  void* Mutator = nullptr;
  void* VictoryType = nullptr;
  void* RevealMap = nullptr;
  void* MapSize = nullptr;
  void* Population = nullptr;
  void* AlignPlayers = nullptr;
  void* PlayerTeam = nullptr;
  void* StartingCredits = nullptr;
  void* StartingTechLevel = nullptr;
  void* Language = nullptr;
  void* AutoSave = nullptr;
  void* UpdateScale = nullptr;
  void* ShowStats = nullptr;
  void* EnemyStatMult = nullptr;
  void* DetailedIconInfo = nullptr;
  void* AutoBuildGatesForPlayer = nullptr;
  void* EditMode = nullptr;
  // Read and written by the actions, not stepped.
  String* ResolutionString = nullptr;
  String* MutatorName = nullptr;
  int32_t* ShowTutorial = nullptr;
  int32_t* AskTutorial = nullptr;
};

// A Toggle flips one byte: a byte setting itself, or the lowest byte of an int setting that holds 0 or 1.
template <class Flag>
void* ToggleByte(Flag& flag) {
  static_assert(std::is_same_v<Flag, uint8_t> || std::is_same_v<Flag, int32_t>, "a toggle needs a byte or an int");
  static_assert(std::endian::native == std::endian::little, "the lowest byte of an int comes first");
  return reinterpret_cast<uint8_t*>(&flag);
}
inline void* IntValue(int32_t& value) { return &value; }
inline void* FloatValue(float& value) { return &value; }

// Binds every item to the settings record whose members are named after the keys of "settings.xml".
template <class Settings>
MenuBindings BindMenuSettings(Settings& s) {
  MenuBindings b;
  b.ShowItemHelp = ToggleByte(s.ShowItemHelp);
  b.Resolution = IntValue(s.Resolution);
  b.Fullscreen = ToggleByte(s.Fullscreen);
  b.FastGUI = ToggleByte(s.FastGUI);
  b.ShowMinimapGroups = ToggleByte(s.ShowMinimapGroups);
  b.DrawParticles = IntValue(s.DrawParticles);
  b.EbbUnits = ToggleByte(s.EbbUnits);
  b.DrawHealthWhenAttacked = ToggleByte(s.DrawHealthWhenAttacked);
  b.AutoCreateGroups = ToggleByte(s.AutoCreateGroups);
  b.BuildSnapToCenter = ToggleByte(s.BuildSnapToCenter);
  b.ScrollSpeed = FloatValue(s.ScrollSpeed);
  b.AutoPlay = ToggleByte(s.AutoPlay);
  b.AICanSurrender = ToggleByte(s.AICanSurrender);
  b.SoundVolume = IntValue(s.SoundVolume);
  b.MusicVolume = IntValue(s.MusicVolume);
  b.EnableNotifyVoices = ToggleByte(s.EnableNotifyVoices);
  b.PercChanceVoice = IntValue(s.PercChanceVoice);
  b.NumPlayers = IntValue(s.NumPlayers);
  b.Difficulty = IntValue(s.Difficulty);
  b.Landscape = IntValue(s.Landscape);
  b.Climate = IntValue(s.Climate);
  b.Mutator = IntValue(s.Mutator);
  b.VictoryType = IntValue(s.VictoryType);
  b.RevealMap = IntValue(s.RevealMap);
  b.MapSize = IntValue(s.MapSize);
  b.Population = IntValue(s.Population);
  b.AlignPlayers = IntValue(s.AlignPlayers);
  b.PlayerTeam = IntValue(s.PlayerTeam);
  b.StartingCredits = IntValue(s.StartingCredits);
  b.StartingTechLevel = IntValue(s.StartingTechLevel);
  b.Language = IntValue(s.Language);
  b.AutoSave = ToggleByte(s.AutoSave);
  b.UpdateScale = FloatValue(s.UpdateScale);
  b.ShowStats = IntValue(s.ShowStats);
  b.EnemyStatMult = IntValue(s.EnemyStatMult);
  b.DetailedIconInfo = ToggleByte(s.DetailedIconInfo);
  b.AutoBuildGatesForPlayer = ToggleByte(s.AutoBuildGatesForPlayer);
  b.EditMode = ToggleByte(s.EditMode);
  b.ResolutionString = &s.ResolutionString;
  b.MutatorName = &s.MutatorName;
  b.ShowTutorial = &s.ShowTutorial;
  b.AskTutorial = &s.AskTutorial;
  return b;
}

// "Climate Landscape m:ss - Date month/day h:mm" of a saved game.
String FormatSaveSlotLabel(const SaveSlotHeader& header);

// The screen's modes as the host layer reports them; tests hand in their own.
using DisplayModeQuery = bool (*)(int32_t index, DisplayMode* mode);
using DesktopModeQuery = bool (*)(DisplayMode* mode);

// "WxHxB RHz", or "WxHxB" for a mode whose refresh rate the screen does not report.
String FormatDisplayMode(const DisplayMode& mode);

// Appends the text of each mode from the first on, up to mode 1022, that passes the filters: with sameDepth,
// at least 16 bits and the desktop's depth; a size limit of 0 is no limit.
void ListDisplayModes(Array<String>& list, bool sameDepth, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                      int32_t maxHeight, DisplayModeQuery modeAt = nullptr, DesktopModeQuery desktop = nullptr);

// What the menus need from the game around them beyond the shared roles; the campaign's parts and the help window
// default to doing nothing for a host that has none.
class MenuHost {
 public:
  virtual ~MenuHost() = default;

  virtual const Array<String>& GetCountryNames() = 0;
  // The screens' modes for the Resolution item.
  virtual void ListDisplayModes(Array<String>& list) { ::ListDisplayModes(list, true, 640, 480, 0, 0); }
  virtual void ShowHelpWindow(const char* /*fileName*/) {}
  // The campaign's mission and its saves, and the unit index.
  virtual void ClearCampaignMission() {}
  virtual bool IsCampaignMission() const { return false; }
  virtual void OpenUnitIndex() {}
  virtual void SaveCampaign() {}
  virtual void LoadCampaignSave() {}

  virtual void SetFullScreen(bool on) = 0;
  virtual void OpenKeyDefinition() = 0;
  // Restarts sound with the volume settings.
  virtual void RestartSound() = 0;
  // The playlist's tracks: how many, and the one to play.
  virtual int32_t GetMusicTrackCount() const = 0;
  virtual void SelectMusicTrack(int32_t track) = 0;
  virtual void RequestMinimize() = 0;
};

// Builds the option menu and carries out what its items do; the game owns one and hands it its OptionMenu.
class GameMenus final : public OptionMenuListener {
 public:
  GameMenus(OptionMenu& menu, MenuHost& host, const GameRoles& roles, const MenuBindings& bindings);
  GameMenus(const GameMenus&) = delete;
  GameMenus& operator=(const GameMenus&) = delete;

  // Looks up the name tables, then empties the menu and builds all 18 pages in the current language.
  void BuildMenus();
  // Writes the label of save slot 1 to 5 into the description of its item on the Load and Save pages.
  void GetSaveSlotLabel(int32_t slot);
  // What choosing or stepping an item does.
  void OnMenuSelect(OptionMenu* menu, void* userData, int direction, int page, const char* subtitle, int item) override;
  // Leaves the in-game menu and resumes the game.
  void ResumeGame();
  // Fits the options' "Music Track" item to the tracks of the playlist.
  void UpdateMusicTrackOption();

  // The shared name tables: NUL-terminated texts, valid until the next BuildMenus, which looks them up anew.
  const char* const* StanceNames() const { return stanceNames.names; }
  const char* const* PlayerTypeNames() const { return playerTypeNames.names; }
  const char* const* DifficultyNames() const { return difficultyNames.names; }
  const char* const* MapSizeNames() const { return mapSizeNames.names; }
  const char* const* VictoryTypeNames() const { return victoryTypeNames.names; }
  const char* const* VictoryTypeDescriptions() const { return victoryTypeDescriptions.names; }
  const char* const* ResourceAmountNames() const { return resourceAmountNames.names; }
  const char* const* RevealMapNames() const { return revealMapNames.names; }

  // The chosen terrain layout's and terrain texture's "Name", or "Random".
  String LandscapeName = "Random";
  String ClimateName = "Random";
  // The value of the Customize Controls items: always 0, their only choice "Click".
  int32_t CustomizeControlsChoice = 0;
  // The chosen music track.
  int32_t MusicTrack = 0;
  // The front end's keys and commands, which carry out the Quit and order items; the front end sets it.
  FrontEndInput* input = nullptr;
  // The front end's screens, which show the tutorial's pop-ups; the front end sets it.
  FrontEndScreens* screens = nullptr;

 private:
  // A table of looked-up texts: the game's own copies, and the pointers other code reads.
  struct NameTable {
    static constexpr int32_t kMaxNames = 7;
    String texts[kMaxNames];
    const char* names[kMaxNames + 1] = {};
  };
  void LookUp(NameTable& table, int32_t firstNumber, const char* const* defaults, int32_t count);
  void AddMenuItem(int32_t nameNumber, int32_t descNumber, const char* nameDefault, const char* descDefault,
                   int32_t targetPage, int32_t kind, void* value, float min, float max, float step, const char* format,
                   const char* const* choices, int32_t choiceCount);
  void BuildPages(int32_t first, int32_t last);
  void FillRandomMapChoices();

  OptionMenu& menu;
  MenuHost& host;
  GameRoles roles;
  MenuBindings bindings;

  NameTable stanceNames;
  NameTable playerTypeNames;
  NameTable difficultyNames;
  NameTable mapSizeNames;
  NameTable victoryTypeNames;
  NameTable victoryTypeDescriptions;
  NameTable resourceAmountNames;
  NameTable revealMapNames;
  // The local choice lists of one build.
  NameTable onOff;
  NameTable particles;
  NameTable click;
  NameTable alignPlayers;
  // Where the main page's table has the order item that this build left out (no place to open the page), or -1:
  // the items after it sit one place earlier than the actions know them.
  int32_t leftOutOrderPlace = -1;
  // The Framerate item's values: Off, On, then the overlays' numbers.
  static constexpr int32_t kFramerateChoices = 7;
  const char* framerateNames[kFramerateChoices] = {};
  Array<String> displayModes;
};
