// What the Playing frame keeps from one frame to the next: report and warning clocks, the help fade, the
// interface refresh, and the flags the input handlers set for the drawing half.
#pragma once

#include <cstdint>

#include "engine/gui/MessageList.h"

// The Playing frame's own state; the Game holds one and a new game starts it afresh.
struct PlayingFrameState {
  // Game time of the last intelligence report.
  float intelReportTime = 0.0f;
  // Seconds of game frames since the last headquarters warning.
  float headquartersWarningTimer = 0.0f;
  // Game time of the last "no headquarters" voice; far back, so the first warning speaks.
  float noHeadquartersSoundTime = -1.0e6f;
  // The help box's fade, 0 hidden to 1 fully shown.
  float helpFade = 0.0f;
  // The panels are redrawn this frame; the input handlers read it between frames.
  uint8_t refreshInterface = 0;
  // Pixels the message list was moved right for the debug overlay, taken back before it is placed again.
  int32_t messageShift = 0;
  // Flags of the input handlers: the compact interface, the minimap layout, the confirmation shown (0 none,
  // 8 quit, 9 surrender).
  uint8_t compactInterface = 0;
  uint8_t minimapLayout = 1;
  int32_t confirmationKind = 0;

  // Moves the message list's box to its own place plus shift pixels to the right.
  void ShiftMessages(MessageList& messages, int32_t shift) {
    if (shift == messageShift) return;
    messages.SetBox(messages.GetBoxX() - messageShift + shift, messages.GetBoxY(), messages.GetBoxWidth(),
                    messages.GetBoxHeight());
    messageShift = shift;
  }
};

// Confirmation kinds of the Playing frame.
inline constexpr int32_t kConfirmQuit = 8;
inline constexpr int32_t kConfirmSurrender = 9;
