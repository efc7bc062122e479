// What start-up learns about the screen and the machine: the desktop mode, the mode list, processor and system.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/os/WindowDisplay.h"

// Read once before the window opens; tests describe a machine of their own.
struct MachineFacts {
  bool hasDesktop = false;
  DisplayMode desktop;       // the desktop's current mode
  Array<DisplayMode> modes;  // the screen's modes in the host's order, at most 1023
  String megahertz;          // the processor's speed in whole MHz; empty when unknown
  String osVersion;          // "major.minor" of the system; empty when unknown
};

// Asks the host for the facts.
MachineFacts ReadMachineFacts();
