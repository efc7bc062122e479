// Clipboard text: the 8-bit conversions and a round trip through SDL's clipboard.
#include "engine/os/Clipboard.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Result.h"
#include "engine/os/Window.h"
#include "engine/platform/SystemHelpers.h"

namespace {

// The test needs a window only to bring up the window system, so every message is answered with 0.
intptr_t IgnoreMessages(void*, WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

TEST(ClipboardTest, EightBitTextsConvertBothWays) {
  struct Case {
    const char* eightBit;
    const char* utf8;
  };
  // Bytes from 0xA0 up equal their Unicode code points, but 0x80 to 0x9F do not: 0x80 is the euro
  // sign, U+20AC.
  const Case cases[] = {
      {"Score: 1200", "Score: 1200"},
      {"Caf\xE9 \xBD", "Caf\xC3\xA9 \xC2\xBD"},
      {"\x80 \x93quoted\x94 \x99", "\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x84\xA2"},
      {"\xFF", "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Windows1252ToUtf8(c.eightBit), c.utf8);
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.eightBit);
  }
  // The page's five empty codes, characters it lacks and broken sequences.
  EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xEF\xBF\xBD");
  // Each character the page lacks becomes one '?', whether it took three bytes or four.
  EXPECT_EQ(Utf8ToWindows1252("\xE6\x97\xA5 \xF0\x9F\x98\x80"), "? ?");
  EXPECT_EQ(Utf8ToWindows1252("a\xC3"), "a?");
  // An overlong form of '/' must not decode to a slash.
  EXPECT_EQ(Utf8ToWindows1252("\xC0\xAF"), "?");
  EXPECT_EQ(Windows1252ToUtf8(nullptr), "");
}

TEST(ClipboardTest, TextRoundTripsThroughTheClipboard) {
  char buffer[8] = "stale";
  // No window system yet: no clipboard.
  EXPECT_EQ(SetClipboardText("early"), E_FAIL);
  EXPECT_EQ(GetClipboardText(buffer, sizeof(buffer)), E_FAIL);

  WindowDesc desc;
  desc.title = "Clipboard";
  desc.clientWidth = 64;
  desc.clientHeight = 48;
  desc.procedure = IgnoreMessages;
  // Creating the window starts the window system, so the calls that failed above now succeed.
  WindowHandle window = CreateHostWindow(desc);
  ASSERT_NE(window, nullptr) << HostWindowError();
  ASSERT_EQ(SetClipboardText("I won at Caf\xE9 Ridge!"), S_OK);
  std::string text;
  ASSERT_EQ(ReadClipboardText(text), S_OK);
  EXPECT_EQ(text, "I won at Caf\xE9 Ridge!");
  EXPECT_EQ(GetClipboardText(buffer, sizeof(buffer)), S_OK);
  // Eight bytes hold seven characters and the terminator; the rest is cut, and the call still
  // returns S_OK.
  EXPECT_STREQ(buffer, "I won a");
  DestroyHostWindow(window);
}

}  // namespace
