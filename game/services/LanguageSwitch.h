// LanguageSwitch: the one way a game folder applies the chosen language.
#pragma once

// Applies the Language setting of the settings record; the Game implements it.
class LanguageSwitch {
 public:
  // The texts, fonts, help text and player names of the language, the key bindings read again over its defaults
  // and every menu rebuilt (also from inside the menu's own notification).
  virtual void SetLanguage() = 0;

 protected:
  ~LanguageSwitch() = default;
};
