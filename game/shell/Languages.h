// Languages: the language list of the schema, the text table of the chosen language and the work of applying it.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "game/shell/GuiHandOver.h"
#include "game/shell/TextTable.h"

class FontRegistry;
class GuiPictures;
class PlayerTables;
class TextPanel;
class TiXmlNode;
struct GuiLayout;

// The parts of a language change that other game folders own.
class LanguageHooks {
 public:
  // Resets the key bindings to their defaults and reads "controls.xml" again.
  virtual void ReloadKeyBindings() = 0;
  // Rebuilds the menus with the texts of the new language.
  virtual void BuildMenus() = 0;

 protected:
  ~LanguageHooks() = default;
};

// What SetLanguage reads and changes; the Game fills it from its members. Null parts are left out.
struct LanguageContext {
  const TiXmlNode* schema = nullptr;  // the schema document with its top-level "languages"
  int32_t* language = nullptr;        // the Language setting: 0 is the first, built-in language
  const char* packageName = nullptr;
  const char* helpAddress = nullptr;  // the maker's help page; empty when no web host is set
  int32_t screenWidth = 0;
  int32_t smoothScrollBorder = 4;  // the SmoothScrollBorder setting
  FontRegistry* fonts = nullptr;
  GuiLayout* layout = nullptr;
  const GuiPictures* pictures = nullptr;
  GuiWidgets widgets;
  TextPanel* helpPanel = nullptr;
  PlayerTables* players = nullptr;
  LanguageHooks* hooks = nullptr;
};

// The language the first run picks from the user's interface language; the Game copies it into its settings.
struct FirstRunLanguage {
  bool matched = false;
  int32_t language = 0;
  bool hasTeam = false;
  int32_t playerTeam = 0;
  bool englishVoicesOff = false;  // the voices are English: PercChanceVoice and EnableNotifyVoices become 0
};

// Owns the language names, the chosen language's text table and the flag that selects the Unicode fonts.
class Languages {
 public:
  Languages();

  // Appends the "Name" of every "language" child of the top-level "languages" in schema order. On a first run
  // the last language whose "Code" begins with the interface code (de matches de and de-ch, not ade) is chosen.
  FirstRunLanguage BuildLanguageList(const TiXmlNode* schema, bool firstRun, const char* interfaceCode);

  // Applies the Language setting (clamped into the list; 0 without languages): Unicode fonts and metrics, the
  // widgets' fonts, the text table, the help panel, the players, key bindings and menus, and the captions.
  void SetLanguage(LanguageContext& context);

  // The text of the chosen language, or the English text (see TextTable::GetText).
  const char* GetText(int32_t number, const char* englishText) const { return table.GetText(number, englishText); }
  const TextTable& GetTextTable() const { return table; }
  TextTable& GetTextTable() { return table; }
  const Array<String>& GetLanguageNames() const { return LanguageNames; }
  bool IsUnicodeLanguage() const { return UnicodeLanguage; }
  // The code of the applied language ("en" by default).
  const String& GetLanguageCode() const { return code; }

 private:
  // Reads the English lines once, from the first language's file, so translations can be checked as they load.
  const TextTable* EnglishReference(const TiXmlNode* schema, const char* packageName);
  void SetHelpText(LanguageContext& context);

  Array<String> LanguageNames;
  bool UnicodeLanguage = false;
  TextTable table;
  TextTable englishTexts;
  bool englishTried = false;
  String code;
};
