// Host and consent read from the game's settings file as the game reads them, and files refused before parsing.
#include "tellwick/ReportSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/XmlLimits.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/ConsentCases.h"

namespace {

TEST(ReportSettingsTest, HostAndConsentAreReadAsTheGameReadsThem) {
  struct Case {
    std::string text;
    bool read;
    const char* host;
    int32_t sendReports;
  };
  // As deep, as large and as crowded as the game reads, and one step beyond.
  const auto nested = [](int32_t depth) {
    std::string text = "<settings WebHost=\"https://a.example\">";
    for (int32_t i = 1; i < depth; ++i) text += "<n>";
    for (int32_t i = 1; i < depth; ++i) text += "</n>";
    return text + "</settings>";
  };
  const auto crowded = [](int32_t attributes) {
    std::string text = "<settings WebHost=\"https://a.example\"";
    for (int32_t i = 1; i < attributes; ++i) text += " a" + std::to_string(i) + "=\"\"";
    return text + "/>";
  };
  const std::string padding = "<!--" + std::string(kMaxUserXmlBytes - 64, 'x') + "-->";
  const Case cases[] = {
      {"<settings><property name=\"Version\" value=\"2\"/><property name=\"WebHost\" value=\"https://a.example\"/>"
       "<property name=\"SendReports\" value=\"1\"/><AutoHelpDone><item value=\"x\"/></AutoHelpDone></settings>",
       true, "https://a.example", 1},
      {"<settings WebHost=\"http://127.0.0.1:8080\" SendReports=\"0\"/>", true, "http://127.0.0.1:8080", 0},
      // The attribute wins over a property; the first property of a name wins over a later one.
      {"<settings WebHost=\"https://a.example\"><property name=\"WebHost\" value=\"https://b.example\"/>"
       "<property name=\"SendReports\" value=\"1\"/><property name=\"SendReports\" value=\"0\"/></settings>",
       true, "https://a.example", 1},
      {"<other WebHost=\"https://a.example\" SendReports=\"1\"/>", false, "", 0},
      {"<settings WebHost=\"https://a.example\"", false, "", 0},
      {"not xml", false, "", 0},
      {nested(kMaxXmlDepth), true, "https://a.example", 0},
      {nested(kMaxXmlDepth + 1), false, "", 0},
      {crowded(kMaxXmlAttributes), true, "https://a.example", 0},
      {crowded(kMaxXmlAttributes + 1), false, "", 0},
      // The game's own cap: a file far above the few kilobytes it writes, but one the game reads, is read too.
      {"<settings WebHost=\"https://a.example\"/>" + padding, true, "https://a.example", 0},
      {"<settings WebHost=\"https://a.example\"/>" + padding + std::string(64, ' '), false, "", 0},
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

// The one table of consent values the game is tested with too.
TEST(ReportSettingsTest, ConsentIsExactlyTheOneCharacterOne) {
  filetest::ScratchFolder folder;
  const std::string path = (folder.Path() / "settings.xml").string();
  for (const testsupport::ConsentCase& c : testsupport::kConsentCases) {
    SCOPED_TRACE(std::string("SendReports = \"") + c.text + "\"");
    filetest::WriteFile(path, filetest::TextBytes(std::string("<settings><property name=\"SendReports\" value=\"") +
                                                  c.text + "\"/></settings>"));
    ReportSettings settings;
    settings.sendReports = 1 - c.consent;
    EXPECT_TRUE(ReadReportSettings(path.c_str(), settings));
    EXPECT_EQ(settings.sendReports, c.consent);
  }
}

}  // namespace
