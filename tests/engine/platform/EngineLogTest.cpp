// The engine log and the host log: one installed sink receives both, and null brings back the default.
#include "engine/platform/EngineLog.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/os/HostLog.h"

namespace {

std::string& Captured() {
  static std::string text;
  return text;
}

void Capture(const char* text) { Captured() += text; }

TEST(EngineLogTest, OneSinkReceivesEngineAndHostLinesUntilReset) {
  Captured().clear();
  SetEngineLogSink(Capture);
  EngineLog("engine %d\n", 1);
  HostLog("host %s\n", "two");
  EXPECT_EQ(Captured(), "engine 1\nhost two\n");

  // Installing through the host entry point serves the engine log too.
  Captured().clear();
  SetEngineLogSink(nullptr);
  SetHostLogSink(Capture);
  EngineLog("engine again\n");
  EXPECT_EQ(Captured(), "engine again\n");

  Captured().clear();
  SetHostLogSink(nullptr);
  testing::internal::CaptureStderr();
  EngineLog("to standard error\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to standard error\n");
  EXPECT_EQ(Captured(), "");
}

TEST(EngineLogTest, LongEntriesAreCutNotOverrun) {
  Captured().clear();
  SetEngineLogSink(Capture);
  const std::string longText(5000, 'x');
  EngineLog("%s", longText.c_str());
  SetEngineLogSink(nullptr);
  EXPECT_EQ(Captured(), std::string(2047, 'x'));
}

}  // namespace
