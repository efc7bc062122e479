// Building the option menu: the name tables, the 18 pages as tables of items, the random-map choices from the
// data, the display modes and the save-slot labels.
#include "game/frontend/GameMenus.h"

#include <tinyxml.h>

#include <cstdio>

#include "engine/os/Web.h"
#include "engine/os/WindowDisplay.h"
#include "game/frontend/FrontEndTexts.h"

namespace {

// Most modes a screen may offer the Resolution item.
constexpr int32_t kMaxDisplayModes = 1024;
// ListDisplayModes asks for this number too, so one run makes at most 1023 queries, 0 to 1022. The
// limit of kMaxDisplayModes can only stop it when the list already held entries.
constexpr int32_t kLastModeNumber = 1022;
// Most countries and languages a choice offers.
constexpr int32_t kMaxListChoices = 1024;

// Where an item's choices come from.
enum class Choices {
  // BuildPages attaches no choices to such an item. The Landscape, Climate and Mutator choices
  // also use it, because their entries come from the data later, in FillRandomMapChoices.
  None,
  Particles,
  Click,
  Difficulty,
  VictoryTypes,
  RevealMap,
  MapSize,
  AlignPlayers,
  // From here to Languages the entries are known only when the menu is built, so BuildPages copies
  // them from a string list and works out the item's max from its length.
  DisplayModes,
  Countries,
  Languages,
  Framerate,
};

// An item variable that the menus keep themselves rather than the settings.
enum class OwnValue { None, CustomizeControls, MusicTrack };

// One row of a page table. A name number of -1 marks fixed texts that are not looked up; a description number of 0
// with an empty default is no description. A max below min takes the size of the choice list.
struct ItemDef {
  int32_t nameNumber;
  const char* nameDefault;
  int32_t descNumber;
  const char* descDefault;
  int32_t kind;
  int32_t target;  // the page a PageLink opens
  // A pointer to a member of MenuBindings, not an address: the tables can stay compile-time
  // constants, and BuildPages applies it to the bindings of the GameMenus object at hand. Null
  // means that the item has no setting.
  void* MenuBindings::*value;
  OwnValue own;
  float min;
  float max;
  float step;
  const char* format;
  Choices choices;
};

// Placeholder max for items with a run-time list. BuildPages replaces it by the last index, so a
// list of 12 modes gives 11; an empty list gives -1 and no choices.
constexpr float kList = -1.0f;

// The text of the main menu's order item, which opens the order page.
constexpr int32_t kOrderTextNumber = 605;

constexpr ItemDef Link(int32_t n, const char* name, int32_t d, const char* desc, int32_t target) {
  return {n, name, d, desc, OptionPageLink, target, nullptr, OwnValue::None, 0, 0, 1, "%d", Choices::None};
}
constexpr ItemDef Plain(int32_t n, const char* name, int32_t d, const char* desc) {
  return {n, name, d, desc, OptionPlain, 0, nullptr, OwnValue::None, 0, 0, 1, "%d", Choices::None};
}
constexpr ItemDef Toggle(int32_t n, const char* name, int32_t d, const char* desc, void* MenuBindings::*value) {
  return {n, name, d, desc, OptionToggle, 1, value, OwnValue::None, 0, 1, 1, "%d", Choices::None};
}
// The value is handled as an integer, so the format must take one: the tables pair Range with %d
// and FloatRange with %.0f or %.1f. Keep that pairing in new rows.
constexpr ItemDef Range(int32_t n, const char* name, int32_t d, const char* desc, void* MenuBindings::*value, float min,
                        float max, float step, const char* format) {
  return {n, name, d, desc, OptionIntRange, 1, value, OwnValue::None, min, max, step, format, Choices::None};
}
constexpr ItemDef FloatRange(int32_t n, const char* name, int32_t d, const char* desc, void* MenuBindings::*value,
                             float min, float max, float step, const char* format) {
  return {n, name, d, desc, OptionFloatRange, 1, value, OwnValue::None, min, max, step, format, Choices::None};
}
constexpr ItemDef Choice(int32_t n, const char* name, int32_t d, const char* desc, void* MenuBindings::*value,
                         float min, float max, Choices choices) {
  return {n, name, d, desc, OptionChoice, 1, value, OwnValue::None, min, max, 1, "", choices};
}
// Shared by the controls page and the in-game settings, which differ only in the description
// number. It is a choice with the single entry "Click" and a range of 0 to 0, and its variable
// belongs to GameMenus instead of the settings.
constexpr ItemDef CustomizeControls(int32_t d) {
  return {279,
          "Customize Controls",
          d,
          "Select this item to define custom keys",
          OptionChoice,
          1,
          nullptr,
          OwnValue::CustomizeControls,
          0,
          0,
          1,
          "",
          Choices::Click};
}

using B = MenuBindings;

// The order row has a null default because its caption comes from a function call, which a
// constexpr table can't hold. BuildPages may leave the row out, and then the rows below it move
// up: Settings stands at place 2 instead of 3.
constexpr ItemDef kMainMenu[] = {
    Link(226, "Play", 0, "", PageRandomMapSettings),
    Link(222, "Load", 0, "", PageLoadGame),
    Plain(kOrderTextNumber, nullptr, 0, ""),  // the order caption, unscrambled at build time
    Link(223, "Settings", 0, "", PageSettings),
    Plain(158, "Unit Index", 0, ""),
    Plain(224, "Credits", 0, ""),
    Plain(225, "Quit", 0, ""),
};
constexpr ItemDef kQuitConfirm[] = {
    Plain(227, "YES", 228, "Exit the game"),
    Link(229, "NO", 230, "Return to the game", PageMainMenu),
};
constexpr ItemDef kSettings[] = {
    Link(231, "Game", 232, "Adjust gameplay settings", PageGameSettings),
    Link(233, "Controls", 234, "Adjust input settings", PageControls),
    Link(235, "Graphics", 236, "Adjust graphic settings", PageGraphicsOptions),
    Link(237, "Sound", 238, "Adjust sound settings", PageSoundOptions),
    Link(391, "Advanced", 392, "Adjust detailed settings", PageAdvanced),
    Link(239, "Done", 240, "Return to the main menu", PageMainMenu),
};
constexpr ItemDef kSavedGames[] = {
    Link(239, "Done", 240, "Return to the main menu", PageMainMenu),
};
// Fast GUI has -1 for both numbers, so its name and description stay in English whatever language
// is loaded. Resolution stores an index into the mode list, which BuildPages corrects from the
// stored mode text.
constexpr ItemDef kGraphicsOptions[] = {
    Toggle(243, "Show Item Help", 244, "Display command icon tooltips", &B::ShowItemHelp),
    Choice(245, "Resolution", 254, "*** Requires Game Restart ***", &B::Resolution, 0, kList, Choices::DisplayModes),
    Toggle(247, "Full Screen", 248, "Toggle the game between full screen and windowed modes", &B::Fullscreen),
    Toggle(-1, "Fast GUI", -1, "Use a smaller update area for faster rendering", &B::FastGUI),
    Toggle(251, "Minimap Groups", 252, "Show minimap group boundaries", &B::ShowMinimapGroups),
    Choice(265, "Particles", 266, "Explosions and bullet effects", &B::DrawParticles, 0, 2, Choices::Particles),
    Toggle(267, "Ocean Waves", 268, "Units ebb with waves", &B::EbbUnits),
    Toggle(269, "Draw HP Bars", 270, "Draw unit health bars when unit is attacked.", &B::DrawHealthWhenAttacked),
    Link(275, "Done", 276, "Return to the settings menu", PageSettings),
};
constexpr ItemDef kControls[] = {
    Toggle(277, "Auto Create Groups", 278,
           "Groups of units of each kind are created automatically when a group is empty", &B::AutoCreateGroups),
    CustomizeControls(280),
    Toggle(283, "Build Snap", 284, "Move cursor to center of view after creating new structure", &B::BuildSnapToCenter),
    FloatRange(289, "Scroll Speed", 290, "Default is 500", &B::ScrollSpeed, 200, 900, 100, "%.0f"),
    Toggle(291, "AutoPlay", 292, "All players AI, game autostarts", &B::AutoPlay),
    Toggle(387, "AI Surrender", 388, "AI can surrender if overwhelmed", &B::AICanSurrender),
    Link(275, "Done", 276, "Return to the settings menu", PageSettings),
};
constexpr ItemDef kSoundOptions[] = {
    Range(295, "Effects Volume", 296, "Sound effects volume", &B::SoundVolume, 0, 100, 10, "%d%%"),
    Range(297, "Music Volume", 298, "Music soundtrack volume", &B::MusicVolume, 0, 100, 10, "%d%%"),
    Toggle(305, "Notify Voices", 306, "Female notification sounds (base attacked, out of ore)", &B::EnableNotifyVoices),
    Range(307, "Unit Voice Chance", 308, "Percent chance unit voice sound is played, set to 0 to disable voices",
          &B::PercChanceVoice, 0, 100, 5, "%d%%"),
    Link(275, "Done", 276, "Return to the settings menu", PageSettings),
};
constexpr ItemDef kInGameMenu[] = {
    Plain(311, "Continue", 312, "Continue the current game"),
    Plain(417, "Enable Tutorial", 418, "Enable help dialogs that pop up."),
    Plain(315, "Save", 0, ""),
    Plain(222, "Load", 0, ""),
    Plain(317, "Minimize", 318, ""),
    Link(319, "Settings", 320, "", PageInGameSettings),
    Link(321, "Resign", 322, "Admit defeat and view game stats", PageResignConfirm),
};
constexpr ItemDef kInGameQuit[] = {
    Plain(227, "YES", 326, ""),
    Link(229, "NO", 328, "", PageInGameMenu),
};
constexpr ItemDef kResignConfirm[] = {
    Plain(227, "YES", 330, ""),
    Link(229, "NO", 332, "", PageInGameMenu),
};
// Landscape, Climate and Mutator start without choices, with a max of -1, and are filled by
// FillRandomMapChoices. That method finds them by their displayed names, so a changed text number
// or default here must be changed there too. Difficulty runs from 1 to 6 for its six names, while
// the other choices on this page start at 0.
constexpr ItemDef kRandomMapSettings[] = {
    Plain(333, "START", 334, ""),
    Range(335, "Players", 336, "To play on teams see the game settings menu", &B::NumPlayers, 2, 4, 1, "%d"),
    Choice(337, "Difficulty", 338, "Robotic is the hardest setting", &B::Difficulty, 1, 6, Choices::Difficulty),
    Choice(339, "Landscape", 342, "", &B::Landscape, 0, -1, Choices::None),
    Choice(343, "Climate", 346, "", &B::Climate, 0, -1, Choices::None),
    Choice(347, "Mutator", 348, "", &B::Mutator, 0, -1, Choices::None),
    Choice(349, "Victory Type", 350, "", &B::VictoryType, 0, 5, Choices::VictoryTypes),
    Choice(351, "Reveal Map", 352, "Determines how fog of war is setup", &B::RevealMap, 0, 2, Choices::RevealMap),
    Choice(353, "Map Size", 354, "", &B::MapSize, 0, 3, Choices::MapSize),
    Link(357, "Cancel", 358, "", PageMainMenu),
};
constexpr ItemDef kRandomMapSettings2[] = {
    Choice(347, "Mutator", 348, "", &B::Mutator, 0, 0, Choices::None),
    Choice(349, "Victory", 350, "", &B::VictoryType, 0, 5, Choices::VictoryTypes),
    Choice(351, "Reveal Map", 352, "Determines how fog of war is setup", &B::RevealMap, 0, 2, Choices::RevealMap),
    Choice(353, "Map Size", 354, "", &B::MapSize, 0, 3, Choices::MapSize),
    Link(275, "Done", 368, "", PageRandomMapSettings),
};
constexpr ItemDef kGameSettings[] = {
    Range(373, "Population", 0, "", &B::Population, 50, 1000, 50, "%d"),
    Choice(375, "Align Players", 376, "Team players together", &B::AlignPlayers, 0, 2, Choices::AlignPlayers),
    Choice(377, "Country", 378, "Choose your nation", &B::PlayerTeam, 0, kList, Choices::Countries),
    Range(379, "Credits", 380, "Starting credits per player", &B::StartingCredits, 0, 10000, 1000, "%d"),
    Range(381, "Tech Level", 382, "Starting tech level", &B::StartingTechLevel, 1, 3, 1, "%d"),
    Choice(374, "Language", 0, "", &B::Language, 0, kList, Choices::Languages),
    Toggle(385, "AutoSave", 386, "Game is autosaved in Slot 5", &B::AutoSave),
    Link(275, "Done", 392, "", PageSettings),
};
// The five slot rows must stay first and in slot order, here and in kSaveGame, because
// GetSaveSlotLabel reaches slot n as item n - 1. Cancel names no target page here; both the main
// menu and the skirmish menu link to this page.
constexpr ItemDef kLoadGame[] = {
    Plain(393, "Slot 1", 394, ""), Plain(395, "Slot 2", 396, ""),
    Plain(397, "Slot 3", 398, ""), Plain(399, "Slot 4", 400, ""),
    Plain(401, "Slot 5", 402, ""), Plain(403, "Cancel", 404, "Return to the previous menu"),
};
constexpr ItemDef kSaveGame[] = {
    Plain(405, "Slot 1", 406, ""), Plain(407, "Slot 2", 408, ""),
    Plain(409, "Slot 3", 410, ""), Plain(411, "Slot 4", 412, ""),
    Plain(413, "Slot 5", 414, ""), Link(403, "Cancel", 404, "Return to the previous menu", PageInGameMenu),
};
// Written out in full because none of the helpers above makes an integer range over a variable
// that GameMenus keeps itself. Its range starts as 0 to 0.
constexpr ItemDef kMusicTrack = {
    425, "Music Track", 426, "", OptionIntRange, 1, nullptr, OwnValue::MusicTrack, 0, 0, 1, "%d", Choices::None};
constexpr ItemDef kInGameSettings[] = {
    CustomizeControls(420),
    Range(295, "Effects Volume", 422, "", &B::SoundVolume, 0, 100, 10, "%d%%"),
    Range(297, "Music Volume", 424, "", &B::MusicVolume, 0, 100, 10, "%d%%"),
    kMusicTrack,
    FloatRange(427, "Game Speed", 428, "Default is 1.0", &B::UpdateScale, 0.04f, 5.0f, 0.2f, "x %.1f"),
    FloatRange(435, "Scroll Speed", 436, "Default is 500", &B::ScrollSpeed, 200, 900, 100, "%.0f"),
    Link(437, "Done", 438, "", PageInGameMenu),
};
constexpr ItemDef kAdvanced[] = {
    Choice(261, "Framerate", 262, "Display frames rendered per second", &B::ShowStats, 0, 6, Choices::Framerate),
    Range(359, "Enemy Stat", 360, "Amount to change enemy armor and attack on newbie and robotic.", &B::EnemyStatMult,
          0, 100, 5, "%d%%"),
    Toggle(389, "Detailed Info", 390, "Displays more unit stats on popup info window", &B::DetailedIconInfo),
    Toggle(451, "Auto Build Gates", 452, "Builds a gate in center of walls longer than 6", &B::AutoBuildGatesForPlayer),
    Toggle(453, "Edit Mode", 454, "Create maps for campaign mode SEE ONLINE HELP", &B::EditMode),
    Link(275, "Done", 392, "", PageSettings),
};
constexpr ItemDef kSkirmishMenu[] = {
    Link(226, "New Game", 0, "", PageRandomMapSettings),
    Link(222, "Load", 0, "", PageLoadGame),
    Link(403, "Cancel", 404, "Return to the previous menu", PageMainMenu),
};

// One page as BuildPages reads it: the title, the first row of its table and the number of rows.
struct PageDef {
  const char* title;
  const ItemDef* items;
  int32_t count;
};

// Takes the row count from the array's type, so adding or removing a table row needs no second
// edit.
template <size_t N>
constexpr PageDef Page(const char* title, const ItemDef (&items)[N]) {
  return {title, items, static_cast<int32_t>(N)};
}

// In page-number order.
constexpr PageDef kPages[kMenuPageCount] = {
    Page("Main Menu", kMainMenu),
    Page("Quit", kQuitConfirm),
    Page("Settings", kSettings),
    Page("Saved Games", kSavedGames),
    Page("Graphics Options", kGraphicsOptions),
    Page("Controls", kControls),
    Page("Sound Options", kSoundOptions),
    Page("In Game Menu", kInGameMenu),
    Page("Quit", kInGameQuit),
    Page("Quit", kResignConfirm),
    Page("Random Map Settings", kRandomMapSettings),
    Page("Random Map Settings 2", kRandomMapSettings2),
    Page("Game Settings", kGameSettings),
    Page("Load", kLoadGame),
    Page("Save", kSaveGame),
    Page("In Game Settings", kInGameSettings),
    Page("Advanced", kAdvanced),
    Page("Skirmish Menu", kSkirmishMenu),
};

// In these name tables the position is the offset from the first text number given in BuildMenus:
// "Patrol" is entry 4 of a table that starts at 770, so its translation is text 774. Inserting an
// entry in the middle shifts the numbers of those after it.
constexpr const char* kStances[] = {"Hold", "Defend", "Attack", "Engage", "Patrol", "Explore", "Scavenge"};
constexpr const char* kPlayerTypes[] = {"Human", "Adaptive", "1 Newbie", "2 Easy", "3 Normal", "4 Hard", "5 Robotic"};
// The same names as kPlayerTypes without "Human", so each stands one place lower: "3 Normal" is
// entry 3 here and entry 4 there.
constexpr const char* kDifficulties[] = {"Adaptive", "1 Newbie", "2 Easy", "3 Normal", "4 Hard", "5 Robotic"};
constexpr const char* kMapSizes[] = {"Small", "Medium", "Large", "Huge"};
// Runs parallel to kVictoryDescriptions: entry 2, "Arms Race", is text 812 and its description is
// text 822. Both tables must keep the same order and length.
constexpr const char* kVictoryTypes[] = {"Normal",        "Assassination",    "Arms Race",        "Team Traitors",
                                         "All Your Base", "The Mega Project", "Scientists Domain"};
constexpr const char* kVictoryDescriptions[] = {
    "Deathmatch until only one player or team remains.",
    "If your leader (on a transport hovercraft) dies you lose.",
    "First player to launch a Ruziror I ICBM wins.",
    "When playing teams and after one team wins, team members must defeat each other.",
    "If your Headquarters is destroyed you lose.",
    "First to complete building a mega unit wins.",
    "First to complete researching Tech 3 wins.",
};
constexpr const char* kResourceAmounts[] = {"Scarce", "Normal", "Abundant"};
constexpr const char* kRevealModes[] = {"Normal", "Discovered", "Visible"};
constexpr const char* kOffOn[] = {"Off", "On"};
constexpr const char* kParticleLevels[] = {"Off", "Medium", "High"};
constexpr const char* kClick[] = {"Click"};
// The first two entries are never shown: BuildMenus puts the translated Off and On in their
// places. They remain so that the position equals the setting's value and the length matches
// kFramerateChoices.
constexpr const char* kFramerateViews[] = {"", "", "2", "3", "4", "5", "6"};
constexpr const char* kAlignments[] = {"None", "You+AI vs AI", "You vs AI+AI", "You vs 3 AI"};

// Accepts only a real array; a plain pointer, whose length is unknown, does not compile.
template <size_t N>
constexpr int32_t Count(const char* const (&)[N]) {
  return static_cast<int32_t>(N);
}

// The "Name" of an element, or null.
const char* NameOf(const TiXmlElement* element) { return element ? element->Attribute("Name") : nullptr; }

// A null node gives null, so lookups can be nested: with no "mutators" element, the search for its
// first "mutator" also ends in null and the loop over the entries doesn't run.
const TiXmlElement* FirstChild(const TiXmlNode* node, const char* name) {
  return node ? node->FirstChildElement(name) : nullptr;
}

}  // namespace

// The game time is cut to whole seconds and shown as minutes and seconds: 754 reads 12:34. Hours
// are not split off, so 3700 reads 61:40. A missing climate or landscape name becomes an empty
// text, since %s must not get a null pointer.
String FormatSaveSlotLabel(const SaveSlotHeader& header) {
  const int32_t seconds = static_cast<int32_t>(header.gameTime);
  // A label that would be longer is cut to fit, and snprintf still ends it with a zero.
  char label[512];
  std::snprintf(label, sizeof(label), "%s %s %d:%02d - Date %d/%d %d:%02d",
                header.climateName.Text() ? header.climateName.Text() : "",
                header.landscapeName.Text() ? header.landscapeName.Text() : "", seconds / 60, seconds % 60,
                header.month, header.day, header.hour, header.minute);
  return String(label);
}

// The text is also the key by which BuildPages finds the stored resolution again, for example
// "1920x1080x32 60Hz". If its format changes, stored texts in the old form no longer match an
// entry.
String FormatDisplayMode(const DisplayMode& mode) {
  // Ample room: four 32-bit numbers of at most 11 characters, the separators, "Hz" and the closing
  // zero need 50 bytes.
  char text[96];
  // A screen that reports no refresh rate gets none in the text, so the next start does not ask for 0 Hz.
  if (mode.refreshRate > 0)
    std::snprintf(text, sizeof(text), "%dx%dx%d %dHz", mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate);
  else
    std::snprintf(text, sizeof(text), "%dx%dx%d", mode.width, mode.height, mode.bitsPerPixel);
  return String(text);
}

// Appends the modes that pass the filters and does not clear the list first. A bound of 0 means no
// bound: with a minWidth of 1024 and a maxWidth of 0, a mode 800 wide is dropped and one 3840 wide
// is kept. A null query function is replaced by the platform's own, so a caller can supply others.
void ListDisplayModes(Array<String>& list, bool sameDepth, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                      int32_t maxHeight, DisplayModeQuery modeAt, DesktopModeQuery desktop) {
  if (!modeAt) modeAt = GetDisplayModeAt;
  if (!desktop) desktop = GetDesktopDisplayMode;
  DisplayMode current;
  // A failed query may have left the structure partly written, so it is put back to its defaults
  // before its depth is compared.
  if (!desktop(&current)) current = DisplayMode();
  for (int32_t number = 0; number <= kLastModeNumber && list.Count() < kMaxDisplayModes; ++number) {
    DisplayMode mode;
    // The first number without a mode ends the listing, so numbers have to be consecutive from 0.
    // Modes rejected by the filters below only skip their own number.
    if (!modeAt(number, &mode)) break;
    // Modes below 16 bits are dropped here even when the desktop itself runs at that depth.
    if (sameDepth && (mode.bitsPerPixel < 16 || mode.bitsPerPixel != current.bitsPerPixel)) continue;
    if ((minWidth && mode.width < minWidth) || (minHeight && mode.height < minHeight) ||
        (maxWidth && mode.width > maxWidth) || (maxHeight && mode.height > maxHeight))
      continue;
    list.Add(FormatDisplayMode(mode));
  }
}

// Only ties the object to its menu, host and settings. The menu has no pages from here until
// BuildMenus runs.
GameMenus::GameMenus(OptionMenu& menu, MenuHost& host, const GameRoles& roles, const MenuBindings& bindings)
    : menu(menu), host(host), roles(roles), bindings(bindings) {
  displayModes.SetGrowBy(16);
}

// Fills one name table with the texts firstNumber, firstNumber + 1 and so on, each falling back to
// its default. For the map sizes, which start at 800, slot 2 becomes text 802 or else "Large".
// Entries beyond kMaxNames are ignored, and slots beyond count become null.
void GameMenus::LookUp(NameTable& table, int32_t firstNumber, const char* const* defaults, int32_t count) {
  // The texts are copied: a language load frees the table GetText points into, and other code keeps reading
  // these names until the next build.
  for (int32_t i = 0; i < NameTable::kMaxNames; ++i) {
    table.texts[i] = i < count ? String(roles.texts.GetText(firstNumber + i, defaults[i])) : String();
    // The pointer leads into the String stored in the same slot, so it is valid only until that
    // text is replaced. An empty text gives "" instead of null, which keeps null as the mark for
    // the end of the names.
    table.names[i] = i < count ? (table.texts[i].Text() ? table.texts[i].Text() : "") : nullptr;
  }
  table.names[NameTable::kMaxNames] = nullptr;
}

// Rebuilds everything from the texts now loaded and can be called again, as after a language
// change. The name tables come first because the items are given pointers to them; then the menu
// is emptied, the pages are added in number order, and the save labels are written over the
// finished slot pages.
void GameMenus::BuildMenus() {
  LookUp(stanceNames, 770, kStances, Count(kStances));
  LookUp(playerTypeNames, 780, kPlayerTypes, Count(kPlayerTypes));
  LookUp(difficultyNames, 790, kDifficulties, Count(kDifficulties));
  LookUp(mapSizeNames, 800, kMapSizes, Count(kMapSizes));
  LookUp(victoryTypeNames, 810, kVictoryTypes, Count(kVictoryTypes));
  LookUp(victoryTypeDescriptions, 820, kVictoryDescriptions, Count(kVictoryDescriptions));
  LookUp(resourceAmountNames, 830, kResourceAmounts, Count(kResourceAmounts));
  LookUp(revealMapNames, 835, kRevealModes, Count(kRevealModes));
  LookUp(onOff, 730, kOffOn, Count(kOffOn));
  LookUp(particles, 725, kParticleLevels, Count(kParticleLevels));
  LookUp(click, 735, kClick, Count(kClick));
  LookUp(alignPlayers, 760, kAlignments, Count(kAlignments));

  // Emptied before it is filled, so that a repeated build doesn't keep the modes of the one
  // before.
  displayModes.Clear();
  host.ListDisplayModes(displayModes);

  static_assert(Count(kFramerateViews) == kFramerateChoices);
  // Borrows the pointers of the Off and On names, so this must follow their LookUp and be repeated
  // whenever that table is filled again.
  framerateNames[0] = onOff.names[0];
  framerateNames[1] = onOff.names[1];
  for (int32_t value = 2; value < kFramerateChoices; ++value) framerateNames[value] = kFramerateViews[value];

  menu.Clear();
  // BuildPages sets this only when it leaves the order item out. Without the reset, a rebuild that
  // does offer the item would keep the old place.
  leftOutOrderPlace = -1;
  menu.SetCaptions(onOff.names[1], onOff.names[0]);
  // The random-map page has to exist before FillRandomMapChoices can search it, so the pages are
  // built in two runs around that call. The runs must meet without a gap, because a page gets its
  // number from the order of adding.
  BuildPages(PageMainMenu, PageRandomMapSettings2);
  FillRandomMapChoices();
  BuildPages(PageGameSettings, PageSkirmishMenu);
  for (int32_t slot = 1; slot <= 5; ++slot) GetSaveSlotLabel(slot);
  menu.SetCallback(nullptr, this, this);
}

// A negative number takes the default text as it stands; any other number is looked up, with the
// default as fallback. The value may be null for an item without a variable.
void GameMenus::AddMenuItem(int32_t nameNumber, int32_t descNumber, const char* nameDefault, const char* descDefault,
                            int32_t targetPage, int32_t kind, void* value, float min, float max, float step,
                            const char* format, const char* const* choices, int32_t choiceCount) {
  OptionItemRecord record;
  record.name = nameNumber < 0 ? String(nameDefault) : String(roles.texts.GetText(nameNumber, nameDefault));
  record.description = descNumber < 0 ? String(descDefault) : String(roles.texts.GetText(descNumber, descDefault));
  record.targetPage = targetPage;
  record.kind = kind;
  record.value = value;
  record.min = min;
  record.max = max;
  record.step = step;
  record.format = format;
  // For run-time lists this points into an array that BuildPages reuses for the next such item and
  // drops on return, so AddItem has to take the texts during the call.
  record.choices = choices;
  record.choiceCount = choiceCount;
  menu.AddItem(record);
}

// Adds the pages first to last, both included. AddItem is given no page number, so the items of a
// page must follow its AddPage directly.
void GameMenus::BuildPages(int32_t first, int32_t last) {
  // Pointers to list texts for the Choice items that offer a list of their own.
  Array<const char*> listTexts;
  for (int32_t page = first; page <= last; ++page) {
    const PageDef& def = kPages[page];
    menu.AddPage(def.title, "");
    for (int32_t i = 0; i < def.count; ++i) {
      const ItemDef& item = def.items[i];
      // The order item only opens a web page: without a place to open it, it is not offered.
      if (item.nameNumber == kOrderTextNumber && !CanOpenOrderPage()) {
        // Remembers the place the item would have had, so that positions in the shortened page can
        // still be related to the full table.
        leftOutOrderPlace = i;
        continue;
      }
      // Picks the setting's address out of the bindings; it stays null when the item has no
      // setting or the setting is not bound. The two own variables below replace it.
      void* value = item.value ? bindings.*item.value : nullptr;
      if (item.own == OwnValue::CustomizeControls) value = &CustomizeControlsChoice;
      if (item.own == OwnValue::MusicTrack) value = &MusicTrack;
      const char* const* choices = nullptr;
      int32_t choiceCount = 0;
      float max = item.max;
      const Array<String>* list = nullptr;
      // The counts in these cases are written by hand and do not follow the name tables. A fourth
      // particle level, for instance, needs a count of 4 here and a max of 3 in its item row.
      switch (item.choices) {
        case Choices::Particles:
          choices = particles.names;
          choiceCount = 3;
          break;
        case Choices::Click:
          choices = click.names;
          choiceCount = 1;
          break;
        case Choices::Difficulty:
          choices = difficultyNames.names;
          choiceCount = 6;
          break;
        case Choices::VictoryTypes:
          choices = victoryTypeNames.names;
          choiceCount = 7;
          break;
        case Choices::RevealMap:
          choices = revealMapNames.names;
          choiceCount = 3;
          break;
        case Choices::MapSize:
          choices = mapSizeNames.names;
          choiceCount = 4;
          break;
        case Choices::AlignPlayers:
          choices = alignPlayers.names;
          choiceCount = 4;
          break;
        case Choices::DisplayModes:
          // The cases that set only list leave the choices, the count and the max to the shared
          // code after the switch.
          list = &displayModes;
          break;
        case Choices::Countries:
          list = &host.GetCountryNames();
          break;
        case Choices::Languages:
          list = &roles.languages.GetLanguageNames();
          break;
        case Choices::Framerate:
          // Off and On like every other toggle; the developers' overlays beyond keep their numbers.
          choices = framerateNames;
          choiceCount = kFramerateChoices;
          break;
        case Choices::None:
          break;
      }
      if (list) {
        listTexts.Clear();
        for (int32_t n = 0; n < list->Count() && n < kMaxListChoices; ++n)
          listTexts.Add((*list)[n].Text() ? (*list)[n].Text() : "");
        // The address is taken only after the last Add, since a growing array may move its
        // storage. An empty list has no first element, so it gives null.
        choices = listTexts.Count() > 0 ? &listTexts[0] : nullptr;
        choiceCount = listTexts.Count();
        max = static_cast<float>(choiceCount - 1);
      }
      if (item.choices == Choices::DisplayModes && bindings.Resolution && bindings.ResolutionString) {
        // The stored mode text chooses the entry; a mode the screen no longer offers keeps the old index.
        for (int32_t n = 0; n < displayModes.Count(); ++n) {
          // Runs before the item is added, so the item is created with the right index already in
          // its setting. The number of a mode can change between starts while its text does not.
          // If two entries have the same text, the first one is taken.
          if (displayModes[n] == *bindings.ResolutionString) {
            *static_cast<int32_t*>(bindings.Resolution) = n;
            break;
          }
        }
      }
      // Only the order item has a null default; its caption is fetched here at build time.
      const char* nameDefault = item.nameDefault ? item.nameDefault : OrderCaptionDefault();
      AddMenuItem(item.nameNumber, item.descNumber, nameDefault, item.descDefault, item.target, item.kind, value,
                  item.min, max, item.step, item.format, choices, choiceCount);
    }
  }
}

// Adds the data's landscapes, climates and mutators to the items that BuildPages left empty, and
// notes the names of the chosen ones. Items are found by their displayed text, through the same
// numbers and defaults that built them.
void GameMenus::FillRandomMapChoices() {
  const TiXmlNode* root = &roles.schema;
  const TiXmlElement* terrain = FirstChild(root, "terrain");

  // Landscape and climate: "Random" first, then the layouts or textures in document order.
  struct TerrainList {
    int32_t nameNumber;
    const char* nameDefault;
    const char* element;
    // Entry i of the list uses text firstText + i, so the third layout is text 442. Layouts have
    // the 20 numbers up to 459 before the climates begin at 460, and climates have the 20 up to
    // 479 before the mutators at 480.
    int32_t firstText;
    void* MenuBindings::*setting;
    String* chosenName;
  };
  const TerrainList lists[] = {
      {339, "Landscape", "terrainlayout", 440, &B::Landscape, &LandscapeName},
      {343, "Climate", "terraintexture", 460, &B::Climate, &ClimateName},
  };
  for (const TerrainList& list : lists) {
    const int32_t index = menu.FindItem(PageRandomMapSettings, roles.texts.GetText(list.nameNumber, list.nameDefault));
    if (index < 0) continue;
    // "Random" takes choice 0, which moves every data entry up by one: entry i is choice i + 1. It
    // is offered even when the data has no terrain element.
    menu.AddChoice(PageRandomMapSettings, index, roles.texts.GetText(439, "Random"));
    const int32_t* setting = static_cast<const int32_t*>(bindings.*list.setting);
    const char* name = "";
    int32_t i = 0;
    for (const TiXmlElement* entry = FirstChild(terrain, list.element); entry;
         entry = entry->NextSiblingElement(list.element), ++i) {
      // An entry without a name repeats the one before.
      if (const char* own = NameOf(entry)) name = own;
      menu.AddChoice(PageRandomMapSettings, index, roles.texts.GetText(list.firstText + i, name));
      // A setting of 3 matches the entry with i = 2. The name noted is the one from the data, not
      // the translation shown in the menu. A setting beyond the last entry leaves the previous
      // name unchanged.
      if (setting && *setting == i + 1) *list.chosenName = name;
    }
    if (setting && *setting == 0) *list.chosenName = "Random";
    // The item was added before it had choices, so its text is refreshed once they are all in.
    menu.RefreshItemText(PageRandomMapSettings, index);
  }

  const int32_t mutatorIndex = menu.FindItem(PageRandomMapSettings, roles.texts.GetText(347, "Mutator"));
  if (mutatorIndex < 0) return;
  const int32_t* mutator = static_cast<const int32_t*>(bindings.Mutator);
  int32_t i = 0;
  for (const TiXmlElement* entry = FirstChild(FirstChild(root, "mutators"), "mutator"); entry;
       entry = entry->NextSiblingElement("mutator"), ++i) {
    const char* name = NameOf(entry);
    menu.AddChoice(PageRandomMapSettings, mutatorIndex, roles.texts.GetText(480 + i, name ? name : ""));
    // Mutators have no "Random" entry, so the setting equals the position directly: 2 is the third
    // mutator, text 482. Unlike the terrain lists, an entry without a name counts as empty and
    // does not repeat the one before.
    if (mutator && *mutator == i && bindings.MutatorName) *bindings.MutatorName = name ? name : "";
  }
  menu.RefreshItemText(PageRandomMapSettings, mutatorIndex);
}

// Returns nothing: it reads the slot's save header and writes the label into the description of
// that slot on both the load and the save page. The item's name, such as "Slot 1", stays. A slot
// outside 1 to 5 is ignored.
void GameMenus::GetSaveSlotLabel(int32_t slot) {
  if (slot < 1 || slot > 5) return;
  SaveSlotHeader header;
  // A header that can't be read, as for a slot never saved, is labelled "Empty".
  const String label = roles.session.ReadSaveHeader(slot, header) ? FormatSaveSlotLabel(header) : String("Empty");
  for (const int32_t page : {PageLoadGame, PageSaveGame}) {
    // A page number is valid only below the page count, so a call before the slot pages are built
    // changes nothing.
    if (menu.GetPageCount() <= page) continue;
    if (OptionItem* item = menu.GetItem(page, slot - 1)) item->description = label;
  }
}
