// The settings file: every key round trips, bad values are clamped or ignored, broken files leave the defaults.
#include "game/services/GameSettings.h"
#include "game/services/XmlFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ConsentCases.h"
#include "tests/support/LogCapture.h"

namespace {

// Drives ExchangeSettings through real files: with true as its last argument it reads a file into
// a GameSettings, with false it writes one out. A test puts hand-built XML in the fixture's
// folder, reads it, then compares the members, the result code and often the captured log.
// Round-trip tests go on to write the settings and parse the new file with TinyXML, independently
// of the reader under test. The result codes matter: S_OK means settings were taken, S_FALSE that
// the XML parsed but held no usable settings, and negative values are failures, so the tests
// compare with exact codes where S_FALSE must not pass.
std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// are on disk before the caller reads them. Binary mode keeps the odd bytes of the broken-file
// cases unchanged.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A settings file with Version 2 and the given properties.
std::string SettingsFile(const std::vector<std::pair<std::string, std::string>>& properties) {
  // Version comes first and is 2, without which the other settings would be ignored. Names and
  // values are pasted in unescaped, so callers must pass text that is already valid inside an XML
  // attribute.
  std::string text = "<settings>\n<property name=\"Version\" value=\"2\"/>\n";
  for (const auto& [name, value] : properties) {
    text += "<property name=\"" + name + "\" value=\"" + value + "\"/>\n";
  }
  return text + "</settings>\n";
}

// The (name, value) pairs of the "property" elements of a written file, in order.
std::vector<std::pair<std::string, std::string>> Properties(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> found;
  TiXmlDocument document;
  // A file that does not load, or has no settings root, gives an empty list, which then fails the
  // callers' size checks.
  if (!document.LoadFile(path.c_str())) return found;
  const TiXmlElement* root = document.FirstChildElement("settings");
  for (const TiXmlElement* p = root ? root->FirstChildElement("property") : nullptr; p;
       p = p->NextSiblingElement("property")) {
    // A missing value attribute becomes "(none)", because building a std::string from the null
    // that TinyXML returns is undefined. The name is used directly, so each property must have
    // one.
    found.emplace_back(p->Attribute("name"), p->Attribute("value") ? p->Attribute("value") : "(none)");
  }
  return found;
}

// Turns a null text pointer into "", so the comparisons below never build a std::string from null.
std::string Text(const String& text) { return text.Text() ? text.Text() : ""; }

// GoogleTest constructs a new fixture object for each test, so files one test leaves in its
// scratch member are not shared through the fixture with the next.
class GameSettingsTest : public ::testing::Test {
 protected:
  std::string Path(const char* name = "settings.xml") const { return scratch / name; }

  // Tests that count the folder's entries or check that it is empty rely on nothing else being put
  // here.
  filetest::ScratchFolder scratch;
};

TEST_F(GameSettingsTest, EveryKeyRoundTripsInItsFixedOrder) {
  // Written untouched, the defaults supply the full list of keys, so a key added to the writer
  // later joins this test without a change here.
  GameSettings defaults;
  const std::string defaultsPath = Path("defaults.xml");
  ASSERT_EQ(ExchangeSettings(defaults, defaultsPath.c_str(), false), S_OK);
  const auto written = Properties(defaultsPath);
  ASSERT_GE(written.size(), 4u);
  EXPECT_EQ(written.front(), std::make_pair(std::string("Version"), std::string("2")));
  EXPECT_EQ(written[1].first, "Resolution");
  EXPECT_EQ(written[3].first, "Mutator");
  EXPECT_EQ(written[5].first, "MutatorName");
  EXPECT_EQ(written[written.size() - 2].first, "WebHost");
  EXPECT_EQ(written.back().first, "SendReports");
  std::map<std::string, int> seen;
  // The counter is raised before the comparison, so a second property with the same name gives 2
  // and fails.
  for (const auto& property : written) EXPECT_EQ(++seen[property.first], 1) << property.first << " written twice";

  // Every value moved away from its default and still inside its range; a read followed by a write must
  // give the same file, so no key is lost, renamed or clamped on the way.
  const std::map<std::string, std::string> atRangeEnd = {
      {"Difficulty", "3"}, {"StartingTechLevel", "2"}, {"DrawParticles", "1"}, {"SoundFreqEnum", "4"}};
  // Keeps the order of the written file without Version, so changed[i] must later match reread[i +
  // 1].
  std::vector<std::pair<std::string, std::string>> changed;
  for (const auto& [name, value] : written) {
    if (name == "Version") continue;
    std::string next;
    // These keys get a fixed value because the general rule below could step past their range, and
    // the clamped result would look like a lost value.
    if (atRangeEnd.count(name)) {
      next = atRangeEnd.at(name);
    } else if (value.find('.') != std::string::npos) {
      char text[64];
      std::snprintf(text, sizeof(text), "%f", std::stod(value) + 0.5);
      next = text;
    } else if (!value.empty() && (std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-')) {
      const long number = std::stol(value);
      // Zero and one are swapped so that on/off keys stay valid, and other numbers go up by one:
      // SoundVolume 90 becomes 91 and MapSize 2 becomes 3, its highest value.
      next = std::to_string(number == 0 ? 1 : number == 1 ? 0 : number + 1);
    } else {
      // Texts, including empty ones, become "x" and the key, so each is unique and two mixed-up
      // text keys would show: WebHost becomes "xWebHost".
      next = "x" + name;
    }
    changed.emplace_back(name, next);
  }
  std::string file = "<settings>\n<property name=\"Version\" value=\"2\"/>\n";
  for (const auto& [name, value] : changed) file += "<property name=\"" + name + "\" value=\"" + value + "\"/>\n";
  file += "<AutoHelpDone><item value=\"Headquarters\"/><item value=\"Mini Map\"/></AutoHelpDone>\n</settings>\n";
  WriteText(Path(), file);

  GameSettings settings;
  ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_OK);
  const std::string again = Path("again.xml");
  ASSERT_EQ(ExchangeSettings(settings, again.c_str(), false), S_OK);
  auto reread = Properties(again);
  // One more than was changed, as the writer puts Version back in front.
  ASSERT_EQ(reread.size(), changed.size() + 1);
  for (size_t i = 0; i < changed.size(); ++i) EXPECT_EQ(reread[i + 1], changed[i]);
  ASSERT_EQ(settings.AutoHelpDone.Count(), 2);
  EXPECT_EQ(Text(settings.AutoHelpDone[1]), "Mini Map");
  EXPECT_EQ(settings.MaxShadowOffset.x, -54.5f);
  EXPECT_EQ(Text(settings.WebHost), "xWebHost");
  EXPECT_EQ(settings.SendReports, 1);
  // The help topics are not property elements, so Properties does not see them and the raw text is
  // searched. The space before the slash is how TinyXML prints an empty element.
  EXPECT_NE(ReadText(again).find("<item value=\"Mini Map\" />"), std::string::npos);
}

TEST_F(GameSettingsTest, BadValuesAreClampedOrLeaveTheDefault) {
  // One key and value per case, with a function that picks the member to check. Double holds the
  // 32-bit integers and floats exactly, so one type serves them all.
  struct Case {
    const char* key;
    const char* value;
    std::function<double(const GameSettings&)> member;
    double expected;
  };
  // One character over the limit, the shortest code that must be refused.
  const std::string longCode(kMaxCouponCodeLength + 1, 'C');
  // Number out of range and text that is no number differ: SoundVolume 150 is clamped to 100, but
  // "70dB" leaves 90, as does 99999999999, which does not fit 32 bits. Surrounding spaces and a
  // plus sign are accepted. For floats, 1e30 is clamped to 5 while nan and inf leave 1. The
  // SpecialConfig limit is an integer division, 2147483647 / 3600 = 596523, so multiplying by 3600
  // cannot overflow an int32_t.
  const Case cases[] = {
      {"SoundVolume", "70dB", [](const GameSettings& s) { return s.SoundVolume; }, 90},
      {"SoundVolume", "2.5", [](const GameSettings& s) { return s.SoundVolume; }, 90},
      {"SoundVolume", "0x10", [](const GameSettings& s) { return s.SoundVolume; }, 90},
      {"SoundVolume", " 42 ", [](const GameSettings& s) { return s.SoundVolume; }, 42},
      {"SoundVolume", "+5", [](const GameSettings& s) { return s.SoundVolume; }, 5},
      {"Fullscreen", "1x", [](const GameSettings& s) { return s.Fullscreen; }, 1},
      {"Fullscreen", "0.9", [](const GameSettings& s) { return s.Fullscreen; }, 1},
      {"SoundVolume", "loud", [](const GameSettings& s) { return s.SoundVolume; }, 90},
      {"SoundVolume", "150", [](const GameSettings& s) { return s.SoundVolume; }, 100},
      {"SoundVolume", "99999999999", [](const GameSettings& s) { return s.SoundVolume; }, 90},
      {"NumPlayers", "9", [](const GameSettings& s) { return s.NumPlayers; }, 4},
      {"NumPlayers", "0", [](const GameSettings& s) { return s.NumPlayers; }, 2},
      {"MapSize", "7", [](const GameSettings& s) { return s.MapSize; }, 3},
      {"MapSize", "-1", [](const GameSettings& s) { return s.MapSize; }, 0},
      {"Difficulty", "0", [](const GameSettings& s) { return s.Difficulty; }, 1},
      {"Difficulty", "12", [](const GameSettings& s) { return s.Difficulty; }, 6},
      {"VictoryType", "7", [](const GameSettings& s) { return s.VictoryType; }, 6},
      {"Language", "5000", [](const GameSettings& s) { return s.Language; }, kMaxLanguageIndex},
      {"Language", "-3", [](const GameSettings& s) { return s.Language; }, 0},
      {"MemoryPoolSize", "100000", [](const GameSettings& s) { return s.MemoryPoolSize; }, kMaxMemoryPoolSize},
      {"MemoryPoolSize", "-8", [](const GameSettings& s) { return s.MemoryPoolSize; }, kMinMemoryPoolSize},
      {"ScreenRotation", "4", [](const GameSettings& s) { return s.ScreenRotation; }, 3},
      {"ChatterTime", "0", [](const GameSettings& s) { return s.ChatterTime; }, 10},
      {"SpecialConfig", "2000000000", [](const GameSettings& s) { return s.SpecialConfig; }, 2147483647 / 3600},
      {"Fullscreen", "5", [](const GameSettings& s) { return s.Fullscreen; }, 1},
      {"Fullscreen", "-1", [](const GameSettings& s) { return s.Fullscreen; }, 1},
      {"Fullscreen", "0", [](const GameSettings& s) { return s.Fullscreen; }, 0},
      {"ScrollSpeed", "750.5", [](const GameSettings& s) { return s.ScrollSpeed; }, 750.5},
      {"ScrollSpeed", "fast", [](const GameSettings& s) { return s.ScrollSpeed; }, 500},
      {"UpdateScale", "0", [](const GameSettings& s) { return s.UpdateScale; }, 0.04f},
      {"UpdateScale", "nan", [](const GameSettings& s) { return s.UpdateScale; }, 1},
      {"UpdateScale", "inf", [](const GameSettings& s) { return s.UpdateScale; }, 1},
      {"UpdateScale", "1e30", [](const GameSettings& s) { return s.UpdateScale; }, 5},
      {"TimePlayed", "-100", [](const GameSettings& s) { return s.TimePlayed; }, 0},
      {"BaseConfig", longCode.c_str(), [](const GameSettings& s) { return s.BaseConfig.length; }, 0},
      {"BaseConfig", "SAVE20", [](const GameSettings& s) { return s.BaseConfig.length; }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    WriteText(Path(), SettingsFile({{c.key, c.value}}));
    // A new capture and new settings for each case, so neither a log line nor a value from the
    // case before can satisfy this one.
    testsupport::LogCapture log;
    GameSettings settings;
    ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_OK);
    // Both sides are narrowed to float because some members are floats; the largest whole number
    // here, 596523, is still exact in a float.
    EXPECT_FLOAT_EQ(static_cast<float>(c.member(settings)), static_cast<float>(c.expected));
    // A whole-number key that is given no whole number says so.
    const std::string value = c.value;
    if (value == "70dB" || value == "2.5" || value == "0x10") {
      EXPECT_TRUE(log.Contains(std::string("Settings: ") + c.key + " ")) << log.Text();
    }
  }
  {
    // The consent of a file without settings is read as strictly.
    WriteText(Path(), "<settings><property name=\"SendReports\" value=\"2\"/></settings>");
    GameSettings settings;
    // Starts at 1 so that the 0 below proves "2" was turned into a refusal. Other keys keep their
    // old value when the text is bad; consent must not.
    settings.SendReports = 1;
    EXPECT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_FALSE);
    EXPECT_EQ(settings.SendReports, 0);
  }

  // A clamped or unreadable value is written back in its safe form.
  WriteText(Path(), SettingsFile({{"Fullscreen", "5"}, {"NumPlayers", "9"}, {"ScrollSpeed", "750.5"}}));
  GameSettings settings;
  ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_OK);
  ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), false), S_OK);
  const std::string written = ReadText(Path());
  EXPECT_NE(written.find("name=\"Fullscreen\" value=\"1\""), std::string::npos);
  EXPECT_NE(written.find("name=\"NumPlayers\" value=\"4\""), std::string::npos);
  EXPECT_NE(written.find("name=\"ScrollSpeed\" value=\"750.500000\""), std::string::npos);
}

TEST_F(GameSettingsTest, ConsentIsExactlyTheOneCharacterOne) {
  for (const testsupport::ConsentCase& c : testsupport::kConsentCases) {
    SCOPED_TRACE(std::string("SendReports = \"") + c.text + "\"");
    WriteText(Path(), SettingsFile({{"SendReports", c.text}}));
    testsupport::LogCapture log;
    GameSettings settings;
    // Starts at the opposite of the expected answer, so a reader that left the member alone would
    // fail in every case.
    settings.SendReports = 1 - c.consent;
    ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_OK);
    EXPECT_EQ(settings.SendReports, c.consent);
    // Anything but 0 or 1 says that it gives no consent.
    EXPECT_EQ(log.Contains("Settings: SendReports is "), std::string(c.text) != "0" && std::string(c.text) != "1")
        << log.Text();
  }
}

TEST_F(GameSettingsTest, TheFirstValueOfAKeyWinsAndARootAttributeWinsOverAll) {
  // SoundVolume is 40 on the root and 10 as a property, and the root wins. MusicVolume appears
  // twice and keeps the first, 20. ShowStats has no value attribute and must end as 0.
  WriteText(Path(),
            "<settings SoundVolume=\"40\"><property name=\"Version\" value=\"2\"/>"
            "<property name=\"SoundVolume\" value=\"10\"/><property name=\"MusicVolume\" value=\"20\"/>"
            "<property name=\"MusicVolume\" value=\"30\"/><property name=\"ShowStats\"/></settings>");
  GameSettings settings;
  ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_OK);
  EXPECT_EQ(settings.SoundVolume, 40);
  EXPECT_EQ(settings.MusicVolume, 20);
  EXPECT_EQ(settings.ShowStats, 0);
}

TEST_F(GameSettingsTest, BrokenFilesLeaveTheDefaultsAreLoggedAndKeptAside) {
  // The result tells two kinds of failure apart: E_FAIL for a file that is missing or cannot be
  // parsed or accepted, S_FALSE for readable XML without version 2 settings.
  struct Case {
    const char* name;
    std::string text;  // "(none)": no file at all
    int32_t result;
    bool keptAside;  // moved to settings.xml.damaged, so the player's file survives the exit's write
  };
  // Both values differ from the defaults, 90 and 2, so a single value leaking out of a refused
  // file shows.
  const std::string complete = SettingsFile({{"SoundVolume", "10"}, {"MapSize", "0"}});
  // The text has 139 characters, so the cut at 69 falls inside the name SoundVolume. The version
  // before it is whole, yet nothing of the file may be used.
  const std::string truncated = complete.substr(0, complete.size() / 2);
  std::string utf16 = "\xff\xfe";
  // Puts a zero byte after each ASCII character, which with the FF FE mark in front makes
  // little-endian UTF-16.
  for (char c : complete) utf16 += std::string{c, '\0'};
  // The binary case passes its length, 13, because the zero byte would otherwise end the text. The
  // too large case is valid XML with spaces after it, so only its size can be the reason for
  // refusal. The last case is not kept aside although it gives S_FALSE: its only property is one
  // that is taken even without a version.
  const Case cases[] = {
      {"missing", "(none)", E_FAIL, false},
      {"empty", "", E_FAIL, true},
      {"not XML", "SoundVolume=10\n", E_FAIL, true},
      {"truncated", truncated, E_FAIL, true},
      {"binary", std::string("\x01\xff\xfe<settings\x00>", 13), E_FAIL, true},
      {"UTF-16", utf16, E_FAIL, true},
      {"too large", complete + std::string(kMaxUserXmlBytes, ' '), E_FAIL, true},
      {"another root", "<options><property name=\"Version\" value=\"2\"/></options>", S_FALSE, true},
      {"no version",
       "<settings><property name=\"SoundVolume\" value=\"10\"/><property name=\"MapSize\" value=\"0\"/></settings>",
       S_FALSE, true},
      {"version 1",
       "<settings><property name=\"Version\" value=\"1\"/><property name=\"SoundVolume\" value=\"10\"/></settings>",
       S_FALSE, true},
      {"version not a number",
       "<settings><property name=\"Version\" value=\"two\"/><property name=\"SoundVolume\" value=\"10\"/>"
       "</settings>",
       S_FALSE, true},
      {"only the host and consent", "<settings><property name=\"SendReports\" value=\"0\"/></settings>", S_FALSE,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are removed first, because a kept copy from the case before would make the
    // existence check below pass or fail wrongly. Removing a file that is not there is no error.
    std::filesystem::remove(Path());
    std::filesystem::remove(Path() + ".damaged");
    if (c.text != "(none)") WriteText(Path(), c.text);
    testsupport::LogCapture log;
    GameSettings settings;
    // One topic is already in the list, so the count of 1 below shows that a refused file neither
    // clears the list nor adds to it.
    settings.AutoHelpDone.Add(String("Headquarters"));
    EXPECT_EQ(ExchangeSettings(settings, Path().c_str(), true), c.result);
    EXPECT_EQ(settings.SoundVolume, 90);
    EXPECT_EQ(settings.MapSize, 2);
    EXPECT_EQ(settings.AutoHelpDone.Count(), 1);
    EXPECT_EQ(std::filesystem::exists(Path() + ".damaged"), c.keptAside);
    if (c.keptAside) {
      // The kept file must match byte for byte, including zero bytes and the cut-off end.
      EXPECT_EQ(ReadText(Path() + ".damaged"), c.text);
    }
    // Every refusal says which file and why; only a missing file is quietly a first run.
    EXPECT_EQ(log.Contains("Settings: " + Path()), c.text != "(none)") << log.Text();
  }
}

TEST_F(GameSettingsTest, WhatIsNotAFileIsRefusedWithALogLineAndLeftWhereItIs) {
  const std::string fifo = Path("fifo.xml");
  // Opening a FIFO for reading normally waits until something opens it for writing, and here
  // nothing does.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string zeros = Path("zeros.xml");
  // The link looks like a settings file by name, but leads to a device that never reaches an end,
  // so reading until the end would not stop.
  std::filesystem::create_symlink("/dev/zero", zeros);
  const std::string folder = Path("folder.xml");
  std::filesystem::create_directories(folder);
  for (const std::string& path : {fifo, zeros, folder}) {
    SCOPED_TRACE(path);
    testsupport::LogCapture log;
    // The first read runs in a child process, so a reader that hangs on the FIFO or the endless
    // device does not do so first in the test itself. Status 0 means E_FAIL came back and the
    // default volume was kept.
    const int status = childprocess::Run(
        [&] {
          GameSettings settings;
          return ExchangeSettings(settings, path.c_str(), true) == E_FAIL && settings.SoundVolume == 90 ? 0 : 1;
        },
        10);
    EXPECT_EQ(status, 0);
    // The read is repeated in this process, where the result and the captured log can be checked
    // directly.
    GameSettings settings;
    EXPECT_EQ(ExchangeSettings(settings, path.c_str(), true), E_FAIL);
    EXPECT_TRUE(log.Contains("Settings: " + path + " refused (")) << log.Text();
    // Unlike a damaged regular file, such a path must not be renamed, as it holds no settings of
    // the player.
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
  }
}

TEST_F(GameSettingsTest, OverlongTextsAreNotReadNorWrittenAgain) {
  // A 100 MB host or help item would be kept and rewritten at every exit; text keys have their longest length.
  const std::string longHost = "https://" + std::string(300, 'h') + ".example";
  std::string file = SettingsFile({{"WebHost", longHost},
                                   {"MutatorName", std::string(300, 'm')},
                                   {"ResolutionString", "800x600" + std::string(100, '9')}});
  // SettingsFile writes properties only, so the list is inserted in front of the closing tag. The
  // overlong item is dropped alone, and "Radar" after it is still read.
  file.insert(file.find("</settings>"),
              "<AutoHelpDone><item value=\"" + std::string(1000, 'i') + "\"/><item value=\"Radar\"/></AutoHelpDone>\n");
  WriteText(Path(), file);
  testsupport::LogCapture log;
  GameSettings settings;
  ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_OK);
  EXPECT_EQ(Text(settings.WebHost), "");
  EXPECT_EQ(Text(settings.MutatorName), "Normal");
  EXPECT_EQ(Text(settings.ResolutionString), "");
  ASSERT_EQ(settings.AutoHelpDone.Count(), 1);
  EXPECT_EQ(Text(settings.AutoHelpDone[0]), "Radar");
  // Said once, though the host is read before the other keys.
  EXPECT_EQ(log.Text().find("WebHost is "), log.Text().rfind("WebHost is ")) << log.Text();
  EXPECT_TRUE(log.Contains("WebHost is ")) << log.Text();

  // A host name of 255 characters still fits.
  const std::string longest = "https://" + std::string(255, 'h') + ":65535";
  WriteText(Path(), SettingsFile({{"WebHost", longest}}));
  // The same settings object is used again. Its host is empty after the refusal, so the text below
  // can only come from this read.
  ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_OK);
  EXPECT_EQ(Text(settings.WebHost), longest);
}

TEST_F(GameSettingsTest, HostAndConsentAreTakenFromAFileWithoutSettings) {
  // A machine may be given its host and consent before the first run; the run still counts as the first.
  WriteText(Path(),
            "<settings><property name=\"WebHost\" value=\"http://127.0.0.1:8080\"/>"
            "<property name=\"SendReports\" value=\"1\"/><property name=\"SoundVolume\" value=\"10\"/></settings>");
  GameSettings settings;
  // S_FALSE although two values were taken: without a Version the remaining keys are ignored, so
  // SoundVolume stays 90 and not 10.
  EXPECT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_FALSE);
  EXPECT_EQ(Text(settings.WebHost), "http://127.0.0.1:8080");
  EXPECT_EQ(settings.SendReports, 1);
  EXPECT_EQ(settings.SoundVolume, 90);
}

TEST_F(GameSettingsTest, TheMutatorIndexAndNameKeepTheirOwnKeys) {
  // Properties are a list of pairs and not a map, because the earlier form uses the key Mutator
  // twice and the order of the two is part of the case.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> properties;
    int32_t index;
    const char* text;
  };
  // With a repeated Mutator key, the number becomes the index and the other text the name, in
  // either order. Digits are never taken as a name, so "3" twice gives index 3 and leaves
  // "Normal". MutatorName wins over an old text, and the index is then 0 because "Old" is no
  // number.
  const Case cases[] = {
      {"own keys", {{"Mutator", "3"}, {"MutatorName", "Frenzy"}}, 3, "Frenzy"},
      {"earlier file, index then name", {{"Mutator", "3"}, {"Mutator", "Frenzy"}}, 3, "Frenzy"},
      {"earlier file, name then index", {{"Mutator", "Frenzy"}, {"Mutator", "2"}}, 2, "Frenzy"},
      {"earlier file, digits as the name", {{"Mutator", "3"}, {"Mutator", "3"}}, 3, "Normal"},
      {"name key wins over an old text", {{"Mutator", "Old"}, {"MutatorName", "New"}}, 0, "New"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(Path(), SettingsFile(c.properties));
    GameSettings settings;
    ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_OK);
    EXPECT_EQ(settings.Mutator, c.index);
    EXPECT_EQ(Text(settings.MutatorName), c.text);
  }

  // Written and read again, both members must survive, which fails if they share a key that only
  // one of them can own.
  GameSettings settings;
  settings.Mutator = 4;
  settings.MutatorName = "Frenzy";
  ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), false), S_OK);
  GameSettings reread;
  ASSERT_EQ(ExchangeSettings(reread, Path().c_str(), true), S_OK);
  EXPECT_EQ(reread.Mutator, 4);
  EXPECT_EQ(Text(reread.MutatorName), "Frenzy");
}

TEST_F(GameSettingsTest, HelpTopicsAreAddedToTheList) {
  GameSettings settings;
  settings.AutoHelpDone.Add(String("Headquarters"));
  // The item without a value and the element named other are skipped, so A, B and the escaped text
  // join the topic already there, which makes four.
  WriteText(Path(),
            "<settings><property name=\"Version\" value=\"2\"/><AutoHelpDone><item value=\"A\"/><item/>"
            "<item value=\"B\"/><other value=\"X\"/><item value=\"&lt;C&amp;\"/></AutoHelpDone></settings>");
  ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_OK);
  ASSERT_EQ(settings.AutoHelpDone.Count(), 4);
  EXPECT_EQ(Text(settings.AutoHelpDone[0]), "Headquarters");
  EXPECT_EQ(Text(settings.AutoHelpDone[3]), "<C&");

  // A file without a list leaves the four topics in place; reading does not empty the list first.
  WriteText(Path(), SettingsFile({}));
  ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_OK);
  EXPECT_EQ(settings.AutoHelpDone.Count(), 4);

  // A topic already there is not added again, and the list keeps no more than the game could ever add: what is
  // read is written back at the exit, and must stay a file the next start reads.
  std::string crowded = "<settings><property name=\"Version\" value=\"2\"/><AutoHelpDone><item value=\"A\"/>";
  // The four topics leave room for 1020 of the 1034 new ones, so 14 are dropped. A second "A"
  // would take a place and change that number, so the log line also proves duplicates are not
  // counted.
  for (int32_t i = 0; i < kMaxSettingsListItems + 10; ++i) crowded += "<item value=\"t" + std::to_string(i) + "\"/>";
  WriteText(Path(), crowded + "</AutoHelpDone></settings>");
  testsupport::LogCapture log;
  ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), true), S_OK);
  ASSERT_EQ(settings.AutoHelpDone.Count(), kMaxSettingsListItems);
  // Index 4 is the first free place after the four old topics, so t0 there shows that "A" was
  // skipped and the order kept.
  EXPECT_EQ(Text(settings.AutoHelpDone[4]), "t0");
  EXPECT_TRUE(log.Contains("Settings: AutoHelpDone holds more than 1024 items; 14 were dropped")) << log.Text();
}

TEST_F(GameSettingsTest, AFailedWriteIsReportedAndLeavesNothingBehind) {
  GameSettings settings;
  // The path names a folder: the new file is made beside it, but cannot replace it.
  std::filesystem::create_directories(Path());
  // Failures are negative, so the check accepts whichever error code the write reports.
  EXPECT_LT(ExchangeSettings(settings, Path().c_str(), false), 0);
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
  // Removing a folder that is not empty throws, so this also shows that nothing was written into
  // it. With the folder gone, an empty scratch folder proves the new file made beside it was
  // deleted too.
  std::filesystem::remove(Path());
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));

  // Here the parent folder does not exist, so the write must fail; the entry count at the end also
  // shows it was not created.
  EXPECT_LT(ExchangeSettings(settings, (scratch / "missing/settings.xml").c_str(), false), 0);

  // Texts that XML must escape come back unchanged.
  settings.BaseConfig = "A\"<&>'B";
  settings.WebHost = "http://127.0.0.1:1";
  ASSERT_EQ(ExchangeSettings(settings, Path().c_str(), false), S_OK);
  GameSettings reread;
  ASSERT_EQ(ExchangeSettings(reread, Path().c_str(), true), S_OK);
  EXPECT_EQ(Text(reread.BaseConfig), "A\"<&>'B");
  // One entry, settings.xml itself: the successful write left no temporary file, and the read
  // after it set no damaged copy aside.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()), {}), 1);
}

}  // namespace
