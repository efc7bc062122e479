// Starting other programs: the user's browser through xdg-open, never through a shell.
#pragma once

#include <string>
#include <vector>

// Starts the program (looked up on PATH) with these arguments, the first being the program's name, and returns
// at once; a watcher thread collects it when it ends. False when it cannot be started.
bool StartProgram(const std::vector<std::string>& arguments);

// Opens the address in the user's browser with "xdg-open address" when IsAllowedWebAddress passes it; false
// (logged) when it is refused or xdg-open cannot be started. Never waits for the browser.
bool OpenWebPage(const char* address);
