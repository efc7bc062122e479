// The one path routine: turns the game's backslashed, case-blind file names into paths on this disk.
#pragma once

#include <string>

// Where a name came from; names read from data files or saved games may not leave the data folder.
enum class PathSource {
  Program,  // written in our code or given by the user: absolute names are allowed
  Data,     // read from data or a saved game: absolute names and ".." are refused
};

// Turns a game file name into a path to open: backslashes become slashes, and every component that
// exists on disk under another letter case is replaced by its spelling there (the folder listings
// are cached). Components that do not exist are kept as given, so the result also names new files.
// Relative names stay relative to the current folder. Returns false when the name is refused
// (empty, or absolute or holding ".." while it comes from data); the caller logs the refusal.
bool ResolvePath(const char* name, PathSource source, std::string& path);

// Forgets every cached folder listing (the cache also notices folders whose contents changed).
void ClearPathCache();
