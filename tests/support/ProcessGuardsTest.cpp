// The scoped guards give back the environment and the current folder exactly as they found them.
#include "tests/support/ProcessGuards.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Each test changes the process inside a block and checks it after the closing brace, once the
// guard's destructor has run. Variable reports a missing variable as "<unset>", which keeps it
// distinct from an empty one and keeps null out of std::string.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "<unset>";
}

TEST(ProcessGuardsTest, EnvironmentComesBackAsItWasBeforeTheFirstChange) {
  setenv("TIDEFRONT_GUARD_SET", "before", 1);
  unsetenv("TIDEFRONT_GUARD_UNSET");
  {
    testsupport::ScopedEnvironment environment("TIDEFRONT_GUARD_SET", "first");
    // The guard has now saved "before", then "first"; undoing them oldest first would leave
    // "first" behind.
    environment.Set("TIDEFRONT_GUARD_SET", "second");
    environment.Set("TIDEFRONT_GUARD_UNSET", "made");
    environment.Set("TIDEFRONT_GUARD_UNSET", nullptr);
    environment.Set("TIDEFRONT_GUARD_UNSET", "again");
    EXPECT_EQ(Variable("TIDEFRONT_GUARD_SET"), "second");
    EXPECT_EQ(Variable("TIDEFRONT_GUARD_UNSET"), "again");
  }
  EXPECT_EQ(Variable("TIDEFRONT_GUARD_SET"), "before");
  EXPECT_EQ(Variable("TIDEFRONT_GUARD_UNSET"), "<unset>");
  // The guard restored "before", so the test's own variable must be removed here or later tests in
  // this process would see it.
  unsetenv("TIDEFRONT_GUARD_SET");
}

TEST(ProcessGuardsTest, CurrentFolderComesBackAfterNestedChanges) {
  const std::filesystem::path start = std::filesystem::current_path();
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  {
    testsupport::ScopedCurrentFolder outer(temporary);
    {
      testsupport::ScopedCurrentFolder inner("/");
      EXPECT_EQ(std::filesystem::current_path(), "/");
    }
    // The system reports the current folder with symbolic links resolved, so the temporary path
    // needs the same treatment to compare equal.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(temporary));
  }
  EXPECT_EQ(std::filesystem::current_path(), start);
}

}  // namespace
