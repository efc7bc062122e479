// A language change applied to the Game's pieces: fonts, widgets, the help panel, the players, key bindings,
// menus and captions.
#pragma once

#include <cstdint>

#include "game/services/Languages.h"
#include "game/shell/GuiHandOver.h"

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

// What ApplyLanguage reads and changes; the Game fills it from its members. Null parts are left out.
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

// Applies the Language setting (clamped into the list; 0 without languages): Unicode fonts and metrics, the
// widgets' fonts, the text table, the help panel, the players, key bindings and menus, and the captions.
void ApplyLanguage(Languages& languages, LanguageContext& context);
