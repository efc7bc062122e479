// The game's screen states, shared by the shell's state machine and the input that depends on the screen.
#pragma once

#include <cstdint>

// The game's screens, numbered as its state machine numbers them (there are no screens 4 and 7; 0 is none).
enum class GameScreen : int32_t {
  None = 0,
  Title = 1,
  InitGame = 2,
  Playing = 3,
  Credits = 5,
  UnitIndex = 6,
  CampaignChart = 8,
  Briefing = 9,
  Debriefing = 10,
  TitleDemo = 11,
};
