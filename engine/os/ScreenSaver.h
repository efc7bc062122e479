// The system screen saver while the game runs.
#pragma once

// Whether the screen saver may start while the program's windows exist. Off keeps it off for this
// session only: the system's own setting is never changed, so it comes back when the program ends.
// The choice also holds for windows made later. Main thread only.
void SetScreenSaverAllowed(bool allowed);

// Whether the screen saver may start now.
bool IsScreenSaverAllowed();
