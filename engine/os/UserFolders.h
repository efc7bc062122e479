// The per-user folders (XDG base directories), the program's folder, folder creation and wildcard file tests.
#pragma once

#include <string>

// "$XDG_DATA_HOME", else "$HOME/.local/share"; likewise "$XDG_CONFIG_HOME" (~/.config) and "$XDG_CACHE_HOME"
// (~/.cache). A variable that is unset, empty or not an absolute path counts as missing. No trailing slash;
// empty when neither the variable nor HOME gives a folder.
std::string UserDataHome();
std::string UserConfigHome();
std::string UserCacheHome();

// Creates the folder and every missing folder above it (mode 0700 for new ones); true when it exists after.
bool MakeFolders(const std::string& path);

// True when a file or folder matches the path. Only its last component may hold the wildcards * and ?, which
// match without regard to case as the game's file names were written; "*.*" matches every name.
bool PathMatchExists(const std::string& path);

// The running program's file as an absolute path; empty when unknown.
std::string ProgramFilePath();

// The folder the running program lies in, with a trailing slash; empty when unknown.
std::string ProgramFolder();

// The current folder as an absolute path; empty when unknown.
std::string CurrentFolder();

// Makes the folder the current folder; false when it cannot be entered.
bool SetCurrentFolder(const std::string& path);
