// XDG folders from the environment, the program's folder, mkdir of whole paths and fnmatch's case-blind matching.
#include "engine/os/UserFolders.h"

#include <SDL.h>
#include <dirent.h>
#include <fnmatch.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Works out per-user folders and tests or creates paths through system calls, keeping no state of
// its own between calls. The three XDG getters share one helper, which takes the variable when it
// holds an absolute path and otherwise appends a fixed tail to HOME. Functions that give text
// report failure as an empty string, the others as false.
std::string FolderFromEnvironment(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') {
    std::string folder = value;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  }
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return std::string();
  std::string folder = home;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + underHome;
}

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

}  // namespace

std::string UserDataHome() { return FolderFromEnvironment("XDG_DATA_HOME", "/.local/share"); }
std::string UserConfigHome() { return FolderFromEnvironment("XDG_CONFIG_HOME", "/.config"); }
std::string UserCacheHome() { return FolderFromEnvironment("XDG_CACHE_HOME", "/.cache"); }

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  std::string partial;
  size_t position = 0;
  while (position <= path.size()) {
    size_t next = path.find('/', position);
    if (next == std::string::npos) next = path.size();
    partial = path.substr(0, next);
    position = next + 1;
    // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one before the leading slash is
    // skipped, as mkdir would fail on it.
    if (partial.empty()) continue;
    // A folder that another process made meanwhile is as good as one made here.
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // EEXIST also comes back when a plain file has the name, so this last look decides whether the
  // path really is a folder.
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PathMatchExists(const std::string& path) {
  if (path.empty()) return false;
  const size_t slash = path.rfind('/');
  // "saves/a*" lists "saves", "/a*" lists "/", and a bare "a*" lists the current folder.
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  // Without a wildcard the name goes straight to stat, so case then counts as the file system has
  // it.
  if (!HasWildcard(pattern)) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
  }
  // The old wildcard "*.*" also matched names without a dot.
  if (pattern == "*.*") pattern = "*";
  DIR* listing = opendir(folder.c_str());
  if (!listing) return false;
  bool found = false;
  while (struct dirent* entry = readdir(listing)) {
    // Skipped so that "*" finds nothing in an empty folder.
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) == 0) {
      found = true;
      break;
    }
  }
  closedir(listing);
  return found;
}

std::string ProgramFilePath() {
  std::vector<char> buffer(PATH_MAX + 1);
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::string();
  return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string ProgramFolder() {
  // SDL asks the system for the program's own file, so a symbolic link to it does not move its folder.
  char* folder = SDL_GetBasePath();
  if (!folder) return std::string();
  std::string path = folder;
  SDL_free(folder);
  return path;
}

std::string CurrentFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  return getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

bool SetCurrentFolder(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }
