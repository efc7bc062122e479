// The two settings Tellwick takes from the game's "settings.xml": the maker's web host and the consent to reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Largest settings file read; a bigger one is no settings file the game wrote.
constexpr size_t kMaxSettingsFileBytes = 64 * 1024;
// Deepest element nesting read; the game's own file nests three deep.
constexpr int32_t kMaxSettingsNestingDepth = 16;

struct ReportSettings {
  std::string webHost;      // "WebHost": empty sends nothing
  int32_t sendReports = 0;  // "SendReports": 1 when the player agreed that facts about the install are sent
};

// "settings.xml" in the game's user folder ($XDG_DATA_HOME/Velmarn/Tidefront/); empty when there is none.
std::string ReportSettingsPath();

// Reads "WebHost" and "SendReports" as the game does: a root attribute of the key's name, else the "value" of
// the first "property" child so named; SendReports is clamped to 0 or 1. The file is never written. False (the
// settings left as they were) when the file is missing, larger than 64 KB, nested too deeply or not XML with a
// "settings" root.
bool ReadReportSettings(const char* path, ReportSettings& settings);
