// Reading the machine's facts from the host layer.
#include "game/shell/MachineFacts.h"

#include <cstdio>

#include "engine/platform/SystemHelpers.h"

namespace {

// Mode numbers 0 to 1022 are asked for, as for the menus' mode list.
constexpr int32_t kMaxModes = 1023;

// "6.1.0-18-amd64" gives "6.1".
String MajorMinorOf(const String& release) {
  unsigned major = 0;
  unsigned minor = 0;
  if (release.IsEmpty() || std::sscanf(release.Text(), "%5u.%5u", &major, &minor) != 2) return String();
  char text[32];
  std::snprintf(text, sizeof(text), "%u.%u", major, minor);
  return String(text);
}

}  // namespace

MachineFacts ReadMachineFacts() {
  MachineFacts facts;
  facts.hasDesktop = GetDesktopDisplayMode(&facts.desktop);
  facts.modes.SetGrowBy(64);
  DisplayMode mode;
  for (int32_t index = 0; index < kMaxModes && GetDisplayModeAt(index, &mode); ++index) facts.modes.Add(mode);
  String identifier;
  String vendor;
  String name;
  GetCpuInfo(identifier, vendor, name, facts.megahertz);
  String release;
  GetOsVersionString(release);
  facts.osVersion = MajorMinorOf(release);
  return facts;
}
