// The shared roles for fakes of the front end's and the mouse's hosts: every role answered quietly, each
// overridable by the fake that records it.
#pragma once

#include <tinyxml.h>

#include <cstdint>

#include "engine/core/Result.h"
#include "game/services/GameRoles.h"
#include "game/services/GameSettings.h"
#include "game/services/GuiLayout.h"
#include "game/services/Languages.h"

namespace testsupport {

// A state switch without steps, sounds and texts that do nothing, a session that only keeps the paused flag, a
// language switch that changes nothing, no pictures, a clock that stands still, and the settings, languages,
// layout and schema a test fills in.
class FakeRoles : public StateSwitch,
                  public SoundCues,
                  public GameSession,
                  public GameTexts,
                  public LanguageSwitch,
                  public PictureSource,
                  public WallClock {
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
  void StartLoop(const char*) override {}
  void StopLoop(const char*) override {}
  void SetPaused(bool on) override { pausedFlag = on; }
  bool IsPaused() const override { return pausedFlag; }
  void ClearPausedFlag() override { pausedFlag = false; }
  const char* GetText(int32_t, const char* englishText) const override { return englishText; }
  void SetLanguage() override {}
  int32_t GetBitmap(const String&, Bitmap** picture) override {
    *picture = nullptr;
    return E_FAIL;
  }
  int32_t ReleaseBitmapObject(Bitmap*) override { return 1; }
  int32_t ReleaseBitmap(const String&) override { return 1; }
  int64_t GetTimeNow() const override { return timeNow; }

  // The language names, in order, with the code of the applied language.
  void FillLanguages(std::initializer_list<const char*> names, const char* code = "en") {
    Array<String> list;
    for (const char* name : names) list.Add(String(name));
    languageList.Fill(list, code);
  }

  // The roles bundle over this fake and its records; the schema is the one schemaRoot names at the time.
  GameRoles Roles() {
    return GameRoles{*this,  *this, *this, *this, languageList, settingsRecord,
                     layout, *this, *this, *this, *schemaRoot};
  }

  GameScreen shownState = GameScreen::Title;
  bool pausedFlag = false;
  Languages languageList;
  GameSettings settingsRecord;
  GuiLayout layout{};
  int64_t timeNow = 0;
  TiXmlDocument schemaDocument;
  const TiXmlNode* schemaRoot = &schemaDocument;
};

}  // namespace testsupport
