// The engine log: the installed sink receives every entry, null brings back standard error, long entries are cut.
#include "engine/core/EngineLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Entries sent through EngineLog are collected in one static string and compared with the expected
// text. The sink is a plain function without context, so it reaches the string through an
// accessor, and tests clear it before logging. Both tests end with the null sink, so later entries
// do not land here.
std::string& Captured() {
  static std::string text;
  return text;
}

void Capture(const char* text) { Captured() += text; }

TEST(EngineLogTest, InstalledSinkReceivesEntriesUntilReset) {
  Captured().clear();
  SetEngineLogSink(Capture);
  EngineLog("engine %d\n", 1);
  EngineLog("host %s\n", "two");
  EXPECT_EQ(Captured(), "engine 1\nhost two\n");

  Captured().clear();
  SetEngineLogSink(nullptr);
  testing::internal::CaptureStderr();
  EngineLog("to standard error\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to standard error\n");
  EXPECT_EQ(Captured(), "");
}

TEST(EngineLogTest, EntriesAreCutAtTheOneLengthNeverOverrun) {
  struct Case {
    size_t length;
    size_t expected;
  };
  // One byte of the limit is not available for text: an entry exactly kEngineLogEntryBytes long
  // loses its last character.
  const Case cases[] = {
      {kEngineLogEntryBytes - 1, kEngineLogEntryBytes - 1},
      {kEngineLogEntryBytes, kEngineLogEntryBytes - 1},
      {5000, kEngineLogEntryBytes - 1},
  };
  SetEngineLogSink(Capture);
  for (const Case& c : cases) {
    Captured().clear();
    EngineLog("%s", std::string(c.length, 'x').c_str());
    EXPECT_EQ(Captured(), std::string(c.expected, 'x')) << c.length;
  }
  SetEngineLogSink(nullptr);
}

}  // namespace
