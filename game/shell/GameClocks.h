// GameClocks: the clocks and flags of the running game, advanced by the frame.
#pragma once

#include <cstdint>

#include "engine/platform/Stopwatch.h"

// The game's clocks, pause and mode flags, and the frame-to-frame counters of its drawing.
struct GameClocks {
  uint8_t paused = 0;
  uint8_t neverPause = 0;
  uint8_t gameOver = 0;
  uint8_t testMode = 0;
  uint8_t simulationMode = 0;
  uint8_t singleStepRequest = 0;

  float timeStep = 0.0f;     // seconds of game time this frame; the world's step advances its own clock by it
  float currentTime = 0.0f;  // the system tick in seconds
  int32_t shadowBlendOperation = 0;
  uint8_t frameOpacity = 255;
  float chatterCountdown = 0.0f;
  float runningClock = 0.0f;  // real seconds of frames, for blinking
  float testWaitTime = 0.0f;  // how long a finished test game has shown its charts
  int32_t statisticsChart = 0;
  float interfaceRefreshTimer = 0.0f;
  float interfaceRefreshPeriod = 0.0f;
  Stopwatch programStartWatch;  // restarted when the settings are read
};
