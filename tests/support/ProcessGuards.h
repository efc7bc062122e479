// Scoped guards for tests that change the process: the current folder and environment variables come back as
// they were when the guard ends, however the test ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

// Makes a folder current for the life of the object.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::filesystem::path& folder) : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
  }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  std::filesystem::path previous;
};

// Sets or removes environment variables for the life of the object; each goes back to its first saved state.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  // Sets one variable at once; a null value removes it.
  ScopedEnvironment(const char* name, const char* value) { Set(name, value); }
  ~ScopedEnvironment() {
    // Restored newest first, so a variable set twice ends with the value from before the first change.
    for (auto saved = changed.rbegin(); saved != changed.rend(); ++saved) {
      if (saved->value)
        setenv(saved->name.c_str(), saved->value->c_str(), 1);
      else
        unsetenv(saved->name.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // A null value removes the variable.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    changed.push_back(Saved{name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  void Set(const char* name, const std::string& value) { Set(name, value.c_str()); }

 private:
  struct Saved {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Saved> changed;
};

// Leaves the folder existing and empty, whatever it held before.
inline void MakeEmptyFolder(const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
}

}  // namespace testsupport
