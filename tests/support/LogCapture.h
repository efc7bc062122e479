// Engine log lines collected by a test while it watches, one object at a time.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"

namespace testsupport {

// Collects engine log lines for the life of the object (the sink is the log's only one, so one capture at a time).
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
  // Every line as written, one after the other.
  static std::string Text() {
    std::string text;
    for (const std::string& line : Lines()) text += line;
    return text;
  }
  static void Clear() { Lines().clear(); }
  // Whether some line contains the text.
  static bool Contains(const std::string& text) {
    return std::any_of(Lines().begin(), Lines().end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  // Whether some line starts with the text.
  static bool StartsWith(const std::string& start) { return IndexOf(start) >= 0; }
  // Index of the first line starting with the text, or -1.
  static int IndexOf(const std::string& start) {
    for (size_t i = 0; i < Lines().size(); ++i) {
      if (Lines()[i].rfind(start, 0) == 0) return static_cast<int>(i);
    }
    return -1;
  }
};

}  // namespace testsupport
