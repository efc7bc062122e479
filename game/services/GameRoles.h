// GameRoles: the narrow roles the shell makes once and hands every game folder at construction.
#pragma once

#include "game/services/GameSession.h"
#include "game/services/GameSettings.h"
#include "game/services/GameTexts.h"
#include "game/services/GuiLayout.h"
#include "game/services/Languages.h"
#include "game/services/SoundCues.h"
#include "game/services/StateSwitch.h"

// The shared services as roles: the state switch, sound cues, the running game, the texts, the language list, the
// settings record (the front end's menus and pages are its editor) and the GUI layout values.
struct GameRoles {
  StateSwitch& states;
  SoundCues& sounds;
  GameSession& session;
  const GameTexts& texts;
  const Languages& languages;
  GameSettings& settings;
  const GuiLayout& layout;
};
