// File names shown in the log use this platform's separator.
#include "engine/core/ShownPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShownPathTest, BackslashesBecomeSlashes) {
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"ads\\ad0.save", "ads/ad0.save"},
      {"hires\\terrain\\grassland\\grass.jpg", "hires/terrain/grassland/grass.jpg"},
      {"blend\\terrain\\s03.bmp", "blend/terrain/s03.bmp"},
      {"already/slashed.txt", "already/slashed.txt"},
      {"", ""},
      {nullptr, ""},
  };
  // Text() may be null for an empty name, and a std::string can't be built from null, so null is
  // read as "". Each temporary lives until the whole expression ends, which keeps its text valid.
  for (const Case& c : cases) EXPECT_EQ(std::string(ShownPath(c.name).Text() ? ShownPath(c.name).Text() : ""), c.shown);
}

}  // namespace
