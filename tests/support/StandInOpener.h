// A stand-in for xdg-open, so tests of the pages the program opens see the addresses without a browser.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProcessGuards.h"

namespace testsupport {

// An xdg-open in the folder, first on PATH for the life of the object, that appends a line per call to a record
// file: printf of `printfArguments`, by default the address it was given.
class StandInOpener {
 public:
  explicit StandInOpener(const std::filesystem::path& folder, const std::string& printfArguments = "'%s\\n' \"$1\"")
      : opener(folder / "xdg-open"), record(folder / "opened.txt") {
    std::ofstream(opener) << "#!/bin/sh\nprintf " << printfArguments << " >> '" << record.string() << "'\n";
    chmod(opener.c_str(), 0755);
    const char* path = std::getenv("PATH");
    environment.Set("PATH", folder.string() + ":" + (path ? path : ""));
  }

  const std::filesystem::path& Opener() const { return opener; }

  // The lines recorded so far.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The lines once there are at least that many, or what there is after the time limit (openers run on their
  // own, so the record fills some time after the call).
  std::vector<std::string> WaitForLines(size_t atLeast,
                                        std::chrono::milliseconds limit = std::chrono::seconds(15)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<std::string> lines = Lines();
    while (lines.size() < atLeast && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      lines = Lines();
    }
    return lines;
  }

 private:
  std::filesystem::path opener;
  std::filesystem::path record;
  ScopedEnvironment environment;
};

}  // namespace testsupport
