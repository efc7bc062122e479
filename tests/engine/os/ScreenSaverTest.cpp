// The screen-saver switch under SDL's dummy driver, before and while a window exists.
#include "engine/os/ScreenSaver.h"

#include <gtest/gtest.h>

#include "engine/os/Window.h"

namespace {

intptr_t QuietProcedure(void*, WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

TEST(ScreenSaverTest, TheChoiceHoldsBeforeAndWhileAWindowExists) {
  // Chosen before any window: the window made afterwards follows it.
  SetScreenSaverAllowed(true);
  EXPECT_TRUE(IsScreenSaverAllowed());
  WindowDesc desc;
  desc.title = "saver";
  desc.clientWidth = 64;
  desc.clientHeight = 48;
  desc.procedure = QuietProcedure;
  WindowHandle window = CreateHostWindow(desc);
  ASSERT_NE(window, nullptr) << HostWindowError();
  EXPECT_TRUE(IsScreenSaverAllowed());

  SetScreenSaverAllowed(false);
  EXPECT_FALSE(IsScreenSaverAllowed());
  SetScreenSaverAllowed(true);
  EXPECT_TRUE(IsScreenSaverAllowed());
  DestroyHostWindow(window);
  SetScreenSaverAllowed(false);
}

}  // namespace
