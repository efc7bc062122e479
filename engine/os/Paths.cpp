// The one path routine on Linux: backslashes to slashes and a cached case-blind match of each component.
#include "engine/os/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// What one folder held when it was last listed.
struct FolderListing {
  timespec modified{};                                  // the folder's change time at the listing
  time_t listedAt = 0;                                  // wall-clock second of the listing
  std::unordered_set<std::string> exactNames;           // entries as spelled on disk
  std::unordered_map<std::string, std::string> folded;  // lower-case name -> first spelling on disk
};

// Folder listings by absolute folder path; guarded because sound streams open files off the main thread.
std::mutex cacheLock;
std::unordered_map<std::string, FolderListing> folderCache;

// The game's names are ASCII; folding only A-Z keeps bytes above 127 exact.
std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Folder times tick coarsely, so a folder changed in the second of its listing may hide a newer entry.
bool ListingIsCurrent(const FolderListing& listing, const struct stat& info) {
  return info.st_mtim.tv_sec == listing.modified.tv_sec && info.st_mtim.tv_nsec == listing.modified.tv_nsec &&
         info.st_mtim.tv_sec + 1 < listing.listedAt;
}

// Lists the folder into the listing; false when it cannot be read (then nothing matches in it).
bool ListFolder(const std::string& folder, FolderListing& listing) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  closedir(dir);
  // Sorted so that among several case variants the same one wins on every run.
  std::sort(names.begin(), names.end());
  listing.modified = info.st_mtim;
  listing.listedAt = time(nullptr);
  listing.exactNames.clear();
  listing.folded.clear();
  for (const std::string& name : names) {
    listing.folded.try_emplace(FoldCase(name), name);
    listing.exactNames.insert(name);
  }
  return true;
}

// Looks one component up in a cached listing: the exact spelling first, then any case variant.
const std::string* MatchInListing(const FolderListing& listing, const std::string& component) {
  auto exact = listing.exactNames.find(component);
  if (exact != listing.exactNames.end()) return &*exact;
  auto folded = listing.folded.find(FoldCase(component));
  return folded != listing.folded.end() ? &folded->second : nullptr;
}

// Finds the on-disk spelling of one component inside the folder; null when there is none.
// A miss in a cached listing re-lists the folder only when its change time moved.
const std::string* MatchComponent(const std::string& folder, const std::string& component) {
  auto found = folderCache.find(folder);
  if (found != folderCache.end()) {
    if (const std::string* match = MatchInListing(found->second, component)) return match;
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || ListingIsCurrent(found->second, info)) return nullptr;
  } else {
    found = folderCache.try_emplace(folder).first;
  }
  if (!ListFolder(folder, found->second)) {
    folderCache.erase(found);
    return nullptr;
  }
  return MatchInListing(found->second, component);
}

bool IsDriveName(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
}

}  // namespace

bool ResolvePath(const char* name, PathSource source, std::string& path) {
  path.clear();
  if (name == nullptr || name[0] == '\0') return false;
  std::string slashed(name);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  bool absolute = slashed[0] == '/';

  std::vector<std::string> components;
  for (size_t start = 0; start <= slashed.size();) {
    size_t end = slashed.find('/', start);
    if (end == std::string::npos) end = slashed.size();
    std::string component = slashed.substr(start, end - start);
    if (!component.empty() && component != ".") components.push_back(std::move(component));
    start = end + 1;
  }
  if (source == PathSource::Data) {
    if (absolute || IsDriveName(slashed)) return false;
    for (const std::string& component : components) {
      if (component == "..") return false;
    }
  }
  if (components.empty()) return false;

  // Folders are cached by absolute path so a change of the current folder cannot mislead the cache.
  std::string folder;
  if (absolute) {
    folder = "/";
  } else {
    char current[4096];
    if (getcwd(current, sizeof(current)) == nullptr) return false;
    folder = current;
  }

  std::lock_guard<std::mutex> guard(cacheLock);
  bool matching = true;
  for (const std::string& component : components) {
    const std::string* spelled = nullptr;
    // ".." is only reached from program names; it is kept as written.
    if (matching && component != "..") {
      spelled = MatchComponent(folder, component);
      matching = spelled != nullptr;
    }
    const std::string& part = spelled != nullptr ? *spelled : component;
    if (!path.empty() || absolute) {
      if (path.empty() || path.back() != '/') path += '/';
    }
    path += part;
    if (folder.back() != '/') folder += '/';
    folder += part;
  }
  return true;
}

void ClearPathCache() {
  std::lock_guard<std::mutex> guard(cacheLock);
  folderCache.clear();
}
