// Helpers shared by the key and front-end input tests: a private user folder per test, captured log lines and
// language stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "game/services/GameTexts.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/LogCapture.h"

namespace keytest {

// Points XDG_DATA_HOME at a fresh scratch folder for the life of the object, so each test has its own user
// folder, and restores the old value after.
class PrivateUserFolder {
 public:
  PrivateUserFolder() {
    const char* old = std::getenv("XDG_DATA_HOME");
    had = old != nullptr;
    saved = old != nullptr ? old : "";
    setenv("XDG_DATA_HOME", scratch.Path().c_str(), 1);
  }
  ~PrivateUserFolder() {
    if (had)
      setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  PrivateUserFolder(const PrivateUserFolder&) = delete;
  PrivateUserFolder& operator=(const PrivateUserFolder&) = delete;

  // The game's own folder inside it, where "controls.xml" lives.
  std::filesystem::path GameFolder() const { return scratch.Path() / "Velmarn" / "Tidefront"; }

 private:
  filetest::ScratchFolder scratch;
  bool had = false;
  std::string saved;
};

using testsupport::LogCapture;

// A language whose texts are set by number; a number without a text answers in English.
class TableTexts : public GameTexts {
 public:
  const char* GetText(int32_t number, const char* english) const override {
    const auto found = texts.find(number);
    return found != texts.end() ? found->second.c_str() : english;
  }
  std::map<int32_t, std::string> texts;
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace keytest
