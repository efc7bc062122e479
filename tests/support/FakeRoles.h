// The shared roles for fakes of the front end's and the mouse's hosts: every role answered quietly, each
// overridable by the fake that records it.
#pragma once

#include <cstdint>

#include "game/services/GameRoles.h"
#include "game/services/GameSettings.h"
#include "game/services/GuiLayout.h"
#include "game/services/Languages.h"

namespace testsupport {

// A state switch without steps, sounds and texts that do nothing, a session that only keeps the paused flag,
// and the settings, languages and layout a test fills in.
class FakeRoles : public StateSwitch, public SoundCues, public GameSession, public GameTexts {
 public:
  // The menu's description three lines above the bottom, the credits' left column at 32.
  FakeRoles() {
    layout.MenuLayout.descY = -1;
    layout.MenuLayout.inset = 32;
  }

  GameScreen State() const override { return shownState; }
  void ChangeState(GameScreen next) override { shownState = next; }
  int32_t PlaySoundEvent(int32_t, const Vector2D*) override { return 1; }
  int32_t PlaySoundEvent(const char*) override { return 1; }
  void SetPaused(bool on) override { pausedFlag = on; }
  bool IsPaused() const override { return pausedFlag; }
  void ClearPausedFlag() override { pausedFlag = false; }
  const char* GetText(int32_t, const char* englishText) const override { return englishText; }

  // The roles bundle over this fake and its records.
  GameRoles Roles() { return GameRoles{*this, *this, *this, *this, languageList, settingsRecord, layout}; }

  GameScreen shownState = GameScreen::Title;
  bool pausedFlag = false;
  Languages languageList;
  GameSettings settingsRecord;
  GuiLayout layout{};
};

}  // namespace testsupport
