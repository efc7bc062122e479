// Headless message boxes: the text goes to standard error and the configured or default answer comes back.
#include "engine/os/WindowMessageBox.h"

#include <gtest/gtest.h>

#include <string>

// Calls ShowMessageBox with standard error captured and compares both the answer and the printed
// line. A configured 0 leaves the answer to the style's default button, while another value
// overrides it: MB_DEFBUTTON2 with IDYES gives IDYES. The setting outlives the call, so it is
// reset at the end.
TEST(WindowMessageBoxTest, HeadlessBoxesPrintAndAnswer) {
  struct Case {
    uint32_t style;
    int32_t configured;
    int32_t answer;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, 0, IDOK},
      {MB_YESNO | MB_ICONWARNING, 0, IDYES},
      {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, 0, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, 0, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, IDYES, IDYES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    SetHeadlessMessageBoxAnswer(c.configured);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox(nullptr, "Continue anyway?", "Low Memory Warning", c.style), c.answer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Low Memory Warning: Continue anyway?\n");
  }
  SetHeadlessMessageBoxAnswer(0);
}
