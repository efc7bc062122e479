// StepContext: what the passes of one world step are handed, apart from any drawing or loading state.
#pragma once

// The step's time: the seconds of game time it advances (0 while paused) and the world's clock after it. The
// world fills it from its own clock; nothing of the view, the screen or the pictures is in it.
struct StepContext {
  float TimeStep = 0;
  float GameTime = 0;
};
