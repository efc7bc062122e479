// How a file name the game writes with backslashes is shown in the log: with this platform's separator.
#pragma once

#include "engine/core/String.h"

// The name with every backslash turned into a slash (an empty name for null), for log lines that name a file.
String ShownPath(const char* name);
