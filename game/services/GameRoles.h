// GameRoles: the narrow roles the shell makes once and hands every game folder at construction.
#pragma once

#include "game/services/GameSession.h"
#include "game/services/GameSettings.h"
#include "game/services/GameTexts.h"
#include "game/services/GuiLayout.h"
#include "game/services/LanguageSwitch.h"
#include "game/services/Languages.h"
#include "game/services/PictureSource.h"
#include "game/services/SoundCues.h"
#include "game/services/StateSwitch.h"
#include "game/services/WallClock.h"

class TiXmlNode;

// The shared services as roles: the state switch, sound cues, the running game, the texts, the language list and
// its switch, the settings record (the front end's menus and pages are its editor), the GUI layout values, the
// picture cache, the calendar clock and the merged data's root (a document without children before the data).
struct GameRoles {
  StateSwitch& states;
  SoundCues& sounds;
  GameSession& session;
  const GameTexts& texts;
  const Languages& languages;
  GameSettings& settings;
  const GuiLayout& layout;
  LanguageSwitch& languageSwitch;
  PictureSource& pictures;
  const WallClock& clock;
  const TiXmlNode& schema;
};
