// A menu host whose actions do nothing, for the tests and benchmarks that only build, draw or read the menus.
#pragma once

#include <cstdint>

#include "game/frontend/GameMenus.h"
#include "tests/support/FakeRoles.h"

namespace testsupport {

// The English game's menu actions and roles, all without effect.
class QuietMenuHost : public MenuHost, public FakeRoles {
 public:
  void SetFullScreen(bool) override {}
  void OpenKeyDefinition() override {}
  void RestartSound() override {}
  int32_t GetMusicTrackCount() const override { return 0; }
  void SelectMusicTrack(int32_t) override {}
  void RequestMinimize() override {}
};

}  // namespace testsupport
