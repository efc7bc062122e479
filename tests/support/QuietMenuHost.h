// A menu host whose actions do nothing, for the tests and benchmarks that only build, draw or read the menus.
#pragma once

#include <cstdint>

#include "game/frontend/GameMenus.h"
#include "tests/support/FakeRoles.h"

namespace testsupport {

// The English game's menu actions and roles, all without effect; a command id comes back as its result.
class QuietMenuHost : public MenuHost, public FakeRoles {
 public:
  bool ApplyLanguageForGame() override { return false; }
  const char* GetLanguageCode() override { return "en"; }
  void SetLanguage() override {}
  void SetFullScreen(bool) override {}
  void OpenKeyDefinition() override {}
  int32_t ExecuteCommand(int32_t id) override { return id; }
  void RestartSound() override {}
  void SelectMusicTrack(int32_t) override {}
  void UpdateMusicTrackOption() override {}
  void Quit() override {}
  void RequestMinimize() override {}
};

}  // namespace testsupport
