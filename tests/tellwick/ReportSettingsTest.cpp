// Host and consent read from the game's settings file as the game reads them, and files refused before parsing.
#include "tellwick/ReportSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/files/FileTestSupport.h"

namespace {

TEST(ReportSettingsTest, HostAndConsentAreReadAsTheGameReadsThem) {
  struct Case {
    std::string text;
    bool read;
    const char* host;
    int32_t sendReports;
  };
  // Sixteen levels are read, seventeen are not.
  std::string deepest = "<settings WebHost=\"https://a.example\">";
  for (int i = 0; i < 15; ++i) deepest += "<n>";
  for (int i = 0; i < 15; ++i) deepest += "</n>";
  deepest += "</settings>";
  std::string nested = "<settings WebHost=\"https://a.example\">";
  for (int i = 0; i < 16; ++i) nested += "<n>";
  for (int i = 0; i < 16; ++i) nested += "</n>";
  nested += "</settings>";
  const Case cases[] = {
      {"<settings><property name=\"Version\" value=\"2\"/><property name=\"WebHost\" value=\"https://a.example\"/>"
       "<property name=\"SendReports\" value=\"1\"/><AutoHelpDone><item value=\"x\"/></AutoHelpDone></settings>",
       true, "https://a.example", 1},
      {"<settings WebHost=\"http://127.0.0.1:8080\" SendReports=\"0\"/>", true, "http://127.0.0.1:8080", 0},
      // The attribute wins over a property; the first property of a name wins over a later one.
      {"<settings WebHost=\"https://a.example\"><property name=\"WebHost\" value=\"https://b.example\"/>"
       "<property name=\"SendReports\" value=\"1\"/><property name=\"SendReports\" value=\"0\"/></settings>",
       true, "https://a.example", 1},
      // Only exactly 1 agrees, as in the game: "5" or "1abc" is no consent.
      {"<settings><property name=\"SendReports\" value=\"5\"/></settings>", true, "", 0},
      {"<settings><property name=\"SendReports\" value=\"1abc\"/></settings>", true, "", 0},
      {"<settings><property name=\"SendReports\" value=\" 1 \"/></settings>", true, "", 1},
      {"<settings><property name=\"SendReports\" value=\"-3\"/></settings>", true, "", 0},
      {"<settings><property name=\"SendReports\" value=\"yes\"/></settings>", true, "", 0},
      {"<other WebHost=\"https://a.example\" SendReports=\"1\"/>", false, "", 0},
      {"<settings WebHost=\"https://a.example\"", false, "", 0},
      {"not xml", false, "", 0},
      {nested, false, "", 0},
      {deepest, true, "https://a.example", 0},
      {"<settings WebHost=\"https://a.example\"/><!--" + std::string(64 * 1024, 'x') + "-->", false, "", 0},
  };
  filetest::ScratchFolder folder;
  const std::string path = (folder.Path() / "settings.xml").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 120));
    filetest::WriteFile(path, filetest::TextBytes(c.text));
    ReportSettings settings;
    EXPECT_EQ(ReadReportSettings(path.c_str(), settings), c.read);
    EXPECT_EQ(settings.webHost, c.host);
    EXPECT_EQ(settings.sendReports, c.sendReports);
  }
  ReportSettings settings;
  EXPECT_FALSE(ReadReportSettings((folder.Path() / "missing.xml").c_str(), settings));
  EXPECT_FALSE(ReadReportSettings(folder.Path().c_str(), settings));
}

}  // namespace
