// The two settings Tellwick takes from the game's "settings.xml": the maker's web host and the consent to reports.
#pragma once

#include <cstdint>
#include <string>

struct ReportSettings {
  std::string webHost;      // "WebHost": empty sends nothing
  int32_t sendReports = 0;  // "SendReports": 1 when the player agreed that facts about the install are sent
};

// "settings.xml" in the game's user folder ($XDG_DATA_HOME/Velmarn/Tidefront/); empty when there is none.
std::string ReportSettingsPath();

// Reads "WebHost" and "SendReports" as the game does: a root attribute of the key's name, else the "value" of
// the first "property" child so named; SendReports is 1 for exactly "1" and 0 for any other value. The file is
// never written. False (the settings left as they were, the reason logged) when the file is missing, or refused
// as the game refuses it: larger than the game reads, nested too deeply, an element too crowded, or not XML with
// a "settings" root.
bool ReadReportSettings(const char* path, ReportSettings& settings);
