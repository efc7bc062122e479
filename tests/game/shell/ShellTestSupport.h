// Shared helpers of the shell tests: captured log lines.
#pragma once

#include <string>
#include <vector>

#include "engine/core/EngineLog.h"

namespace shelltest {

// Collects engine log lines for the life of the object.
class LogCapture {
 public:
  LogCapture() {
    Lines().clear();
    SetEngineLogSink([](const char* text) { Lines().push_back(text); });
  }
  ~LogCapture() { SetEngineLogSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  // Whether some line starts with the text.
  static bool Has(const std::string& start) {
    for (const std::string& line : Lines()) {
      if (line.rfind(start, 0) == 0) return true;
    }
    return false;
  }
  // Index of the first line starting with the text, or -1.
  static int IndexOf(const std::string& start) {
    for (size_t i = 0; i < Lines().size(); ++i) {
      if (Lines()[i].rfind(start, 0) == 0) return static_cast<int>(i);
    }
    return -1;
  }
};

}  // namespace shelltest
