// The real game against hostile files: a player's files that are deep, huge, full of items, not files at all or
// in a folder it cannot write start the game on its defaults with the reason logged; data files of the same
// kinds stop the start-up with a message that names the file. Each run is a child with a time limit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/XmlLimits.h"
#include "game/services/GameSettings.h"
#include "game/shell/ProfileTable.h"
#include "game/shell/SettingsLoader.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/GameProcess.h"
#include "tests/support/ProcessGuards.h"

namespace {

namespace fs = std::filesystem;

// Far beyond a start-up, yet short enough that a hang or a stall of the kind these files once caused fails.
constexpr std::chrono::seconds kLimit{60};

std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::string Deep(const char* root, size_t depth) {
  return "<" + std::string(root) + ">" + Repeat("<a>", depth) + Repeat("</a>", depth) + "</" + root + ">";
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  filetest::WriteFile(path, filetest::TextBytes(text));
}

// One hostile file: how to make it under the folder, and a text the log (or output) must then hold.
struct Case {
  const char* name;
  std::function<void(const fs::path& folder)> make;
  const char* said;
};

TEST(HostileFilesTest, PlayersFilesStartTheGameOnItsDefaults) {
  const fs::path binary = fs::path(TIDEFRONT_BINARY_DIR) / "tidefront";
  const std::string settingsV2 = "<settings><property name=\"Version\" value=\"2\"/>";
  const std::vector<Case> cases = {
      {"deep settings", [](const fs::path& f) { Write(f / "settings.xml", Deep("settings", 100000)); },
       "nested deeper than 64 elements"},
      {"deep controls", [](const fs::path& f) { Write(f / "controls.xml", Deep("controls", 100000)); },
       "nested deeper than 64 elements"},
      {"oversized settings",
       [](const fs::path& f) { Write(f / "settings.xml", "<settings>" + std::string(5 << 20, ' ') + "</settings>"); },
       "larger than"},
      {"many help items",
       [&](const fs::path& f) {
         Write(f / "settings.xml",
               settingsV2 + "<AutoHelpDone>" + Repeat("<item value=\"x\"/>", 160000) + "</AutoHelpDone></settings>");
       },
       "Settings written"},
      {"many attributes",
       [](const fs::path& f) {
         std::string text = "<settings";
         for (int i = 0; i < 80000; ++i) text += " a" + std::to_string(i) + "=\"\"";
         Write(f / "settings.xml", text + "/>");
       },
       "more than 256 attributes"},
      {"unknown controls",
       [](const fs::path& f) {
         Write(f / "controls.xml",
               "<controls>" + Repeat("<control name=\"nothing\" value=\"65\"/>", 40000) + "</controls>");
       },
       "names no action"},
      {"UTF-16 settings",
       [&](const fs::path& f) {
         std::string text = "\xff\xfe";
         for (char c : settingsV2 + "</settings>") text += std::string{c, '\0'};
         Write(f / "settings.xml", text);
       },
       "not readable XML: it is encoded as UTF-16 (little-endian), and only UTF-8 is read"},
      {"settings folder", [](const fs::path& f) { fs::create_directories(f / "settings.xml" / "inside"); },
       "not a regular file"},
      {"settings FIFO",
       [](const fs::path& f) {
         fs::create_directories(f);
         mkfifo((f / "settings.xml").c_str(), 0600);
       },
       "not a regular file"},
      {"controls FIFO",
       [](const fs::path& f) {
         fs::create_directories(f);
         mkfifo((f / "controls.xml").c_str(), 0600);
       },
       "not a regular file"},
      {"settings link to /dev/zero",
       [](const fs::path& f) {
         fs::create_directories(f);
         fs::create_symlink("/dev/zero", f / "settings.xml");
       },
       "not a regular file"},
  };
  struct Running {
    const Case* c;
    filetest::ScratchFolder home;
    pid_t child = -1;
  };
  std::vector<std::unique_ptr<Running>> runs;
  for (const Case& c : cases) {
    auto run = std::make_unique<Running>();
    run->c = &c;
    c.make(gameprocess::UserFolder(run->home.Path()));
    runs.push_back(std::move(run));
  }
  // A few at a time: each is a whole game under the sanitizers.
  for (size_t first = 0; first < runs.size(); first += 4) {
    for (size_t i = first; i < runs.size() && i < first + 4; ++i) {
      Running& run = *runs[i];
      run.child = gameprocess::Start(binary, TIDEFRONT_BINARY_DIR, gameprocess::HeadlessSettings(run.home.Path(), 3),
                                     run.home.Path() / "output.txt");
    }
    for (size_t i = first; i < runs.size() && i < first + 4; ++i) {
      Running& run = *runs[i];
      SCOPED_TRACE(run.c->name);
      const gameprocess::RunResult result = gameprocess::Wait(run.child, run.home.Path() / "output.txt", kLimit);
      EXPECT_TRUE(result.exited) << result.output;
      EXPECT_EQ(result.exitCode, 0) << result.output;
      const std::string log = gameprocess::ReadText(gameprocess::UserFolder(run.home.Path()) / "log.txt");
      EXPECT_NE(log.find(run.c->said), std::string::npos) << log.substr(0, 4000);
    }
  }
}

// The largest settings file the game reads, written back at the exit, is read again at the next start: what the
// game keeps of it stays within the read's cap, however its texts grow when written.
TEST(HostileFilesTest, TheLargestSettingsFileReadIsWrittenBackAndReadAgain) {
  const fs::path binary = fs::path(TIDEFRONT_BINARY_DIR) / "tidefront";
  filetest::ScratchFolder home;
  const fs::path user = gameprocess::UserFolder(home.Path());
  // Quotes in single-quoted values: one byte each as read, six ("&quot;") as written.
  const std::string quotes(240, '"');
  std::string text =
      "<settings><property name='Version' value='2'/><property name='SoundVolume' value='37'/>"
      "<property name='MutatorName' value='" +
      std::string(kMaxNameTextLength, '"') + "'/><AutoHelpDone>";
  for (int i = 0; text.size() < kMaxUserXmlBytes - 300; ++i)
    text += "<item value='" + quotes + std::to_string(i) + "'/>";
  text += "</AutoHelpDone></settings>";
  ASSERT_LE(text.size(), kMaxUserXmlBytes);
  Write(user / "settings.xml", text);
  for (const char* run : {"the run that reads the largest file", "the run that reads what the first wrote"}) {
    SCOPED_TRACE(run);
    const gameprocess::RunResult result =
        gameprocess::Run(binary, TIDEFRONT_BINARY_DIR, gameprocess::HeadlessSettings(home.Path(), 3),
                         home.Path() / "output.txt", kLimit);
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = gameprocess::ReadText(user / "log.txt");
    EXPECT_EQ(log.find("refused"), std::string::npos) << log.substr(0, 4000);
    EXPECT_NE(log.find("Settings written"), std::string::npos) << log.substr(0, 4000);
    EXPECT_LE(fs::file_size(user / "settings.xml"), kMaxUserXmlBytes);
    EXPECT_NE(gameprocess::ReadText(user / "settings.xml").find("name=\"SoundVolume\" value=\"37\""),
              std::string::npos);
  }
}

// A data folder of its own for one run: every file of the built data linked in, the program beside it (so the
// game takes this folder for its data), and the one file under test made by the case.
fs::path DataFolderFor(const fs::path& root, const char* replaced) {
  const fs::path built = TIDEFRONT_BINARY_DIR;
  const fs::path folder = root / "game";
  fs::create_directories(folder);
  for (const char* name : {"schema.xml", "gui.xml", "terrain.xml", "terrainobjects.xml", "players.xml", "data.pak",
                           "stream-48-32.dat", "f16.dat", "f24.dat", "f30.dat", "fonts", "music"}) {
    if (std::string(name) != replaced && fs::exists(built / name)) fs::create_symlink(built / name, folder / name);
  }
  fs::create_hard_link(built / "tidefront", folder / "tidefront");
  return folder;
}

TEST(HostileFilesTest, DataFilesThatAreRefusedStopTheStartNamingTheFile) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::string crowded = "<configs";
  for (int i = 0; i < 80000; ++i) crowded += " a" + std::to_string(i) + "=\"\"";
  crowded += "/>";
  struct DataCase {
    const char* file;
    const char* kind;  // "fifo", "folder", "sparse", or the contents
    const char* said;
  };
  const std::vector<DataCase> cases = {
      {"schema.xml", "fifo", "schema.xml"},
      {"gui.xml", "fifo", "gui.xml"},
      {"terrain.xml", "folder", "terrain.xml"},
      {"terrainobjects.xml", "fifo", "terrainobjects.xml"},
      {"schema.xml", "sparse", "schema.xml"},
      {"schema.xml", deep.c_str(), "nested deeper than 64 elements"},
      {"gui.xml", crowded.c_str(), "more than 256 attributes"},
      {"data.pak", "fifo", "data.pak"},
      {"data.pak", "folder", "data.pak"},
      // A valid but empty index: the pictures are missing, and the message says why.
      {"data.pak", "zeros", "(the package data.pak holds no files)"},
      {"players.xml", "not xml", "players.xml: not readable XML"},
  };
  struct Running {
    const DataCase* c;
    filetest::ScratchFolder home;
    fs::path folder;
    pid_t child = -1;
  };
  std::vector<std::unique_ptr<Running>> runs;
  for (const DataCase& c : cases) {
    auto run = std::make_unique<Running>();
    run->c = &c;
    run->folder = DataFolderFor(run->home.Path(), c.file);
    const fs::path file = run->folder / c.file;
    const std::string kind = c.kind;
    if (kind == "fifo") {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    } else if (kind == "folder") {
      fs::create_directories(file / "inside");
    } else if (kind == "zeros") {
      Write(file, std::string(4096, '\0'));
    } else if (kind == "sparse") {
      { std::ofstream(file, std::ios::binary).flush(); }
      fs::resize_file(file, uintmax_t{3} << 30);
    } else {
      Write(file, kind);
    }
    runs.push_back(std::move(run));
  }
  for (size_t first = 0; first < runs.size(); first += 4) {
    for (size_t i = first; i < runs.size() && i < first + 4; ++i) {
      Running& run = *runs[i];
      run.child = gameprocess::Start(run.folder / "tidefront", run.folder,
                                     gameprocess::HeadlessSettings(run.home.Path(), 3), run.home.Path() / "output.txt");
    }
    for (size_t i = first; i < runs.size() && i < first + 4; ++i) {
      Running& run = *runs[i];
      SCOPED_TRACE(std::string(run.c->file) + " " + std::string(run.c->kind).substr(0, 12));
      const gameprocess::RunResult result = gameprocess::Wait(run.child, run.home.Path() / "output.txt", kLimit);
      EXPECT_TRUE(result.exited) << result.output;
      EXPECT_EQ(result.exitCode, 1) << result.output;
      // The message box of a headless run goes to standard error: it names the file.
      EXPECT_NE(result.output.find(run.c->said), std::string::npos) << result.output.substr(0, 4000);
    }
  }
}

// Every occurrence of from in the text, replaced; a transform that finds nothing fails the test.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  size_t count = 0;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()), ++count)
    text.replace(at, from.size(), to);
  EXPECT_GT(count, 0u) << from;
  return text;
}

// Data the game reads but cannot make a game from: each fault's message names the file, the element or unit and
// the reason, once, and nothing blames the map's size. Faults in the unit types or the countries end the start;
// those of the maps bring the title back; a value beyond the map is held (logged) and the game is made.
TEST(HostileFilesTest, DataThatCannotMakeAGameIsNamedWithTheFileAndTheCause) {
  struct DataCase {
    const char* name;
    const char* file;
    std::function<std::string(const std::string& text)> spoil;
    int exitCode;
    std::vector<std::string> said;  // in the log, in order
  };
  // Two thousand operations that flood the map before the players' regions grow, so no start finds land.
  const std::string layers = [] {
    std::string text = "<replace Replace=\"0\" With=\"Water\"/>";
    for (int i = 1; i < 2000; ++i) text += "<pixel Pos=\"0.5 0.5\" Channel=\"Water\"/>";
    return text;
  }();
  const std::vector<DataCase> cases = {
      {"no Headquarters",
       "schema.xml",
       [](const std::string& t) { return ReplaceAll(t, "<unit Name=\"Headquarters\"", "<unit Name=\"Quarters\""); },
       0,
       {"Error creating game.  schema.xml has no unit \"Headquarters\", which every player starts with"}},
      {"no Transport One",
       "schema.xml",
       [](const std::string& t) { return ReplaceAll(t, "<unit Name=\"Transport One\"", "<unit Name=\"Transport\""); },
       0,
       {"Error creating game.  schema.xml has no unit \"Transport One\""}},
      {"a missing unit picture",
       "schema.xml",
       [](const std::string& t) { return ReplaceAll(t, "plants\\tree.bmp", "plants\\gone.bmp"); },
       1,
       {"Error loading units.  schema.xml: the unit \"Tree\": its picture \"plants/gone.bmp\" cannot be loaded: "
        "it is missing"}},
      {"a building 255 tiles wide",
       "schema.xml",
       [](const std::string& t) {
         return ReplaceAll(t, "PowerReserve=\"50\" Width=\"3\" Height=\"3\"",
                           "PowerReserve=\"50\" Width=\"255\" Height=\"255\"");
       },
       0,
       {"Unit Headquarters: a footprint of 255 x 255 tiles is held to 16 x 16"}},
      {"a sight of two billion pixels",
       "schema.xml",
       [](const std::string& t) { return ReplaceAll(t, "ViewRad=\"400\"", "ViewRad=\"2147483647\""); },
       0,
       {"Unit Headquarters: ViewRad 2.14748e+09 is beyond the largest map and is held to 13584", "World digest: "}},
      {"a Border of 100 000",
       "terrain.xml",
       [](const std::string& t) { return ReplaceAll(t, "Border=\"4\"", "Border=\"100000\""); },
       0,
       {"terrain.xml: a grow's Border of 100000 does not fit a map of ", "World digest: "}},
      {"a missing terrain picture",
       "terrain.xml",
       [](const std::string& t) { return ReplaceAll(t, "<blit Image=\"terrain\\", "<blit Image=\"gone\\"); },
       0,
       {"Error creating game.  terrain.xml: the climate \"", "\" names the picture \"gone/", "\": it is missing"}},
      {"an undecodable terrain picture",
       "terrain.xml",
       [](const std::string& t) { return ReplaceAll(t, "<blit Image=\"terrain\\", "<blit Image=\"broken\\"); },
       0,
       {"Error creating game.  terrain.xml: the climate \"", "\" names the picture \"broken/",
        "\": it cannot be decoded"}},
      {"2000 layout operations",
       "terrain.xml",
       [&](const std::string& t) { return ReplaceAll(t, "<createplayerseeds/>", "<createplayerseeds/>" + layers); },
       0,
       {"Map attempt 1 refused: the Headquarters of ", "Error creating game.  no map of the landscape \"",
        "\" (terrain.xml) left room to start every player in 30 "
        "tries; the last: the Headquarters of "}},
      {"an unknown terrain object",
       "terrainobjects.xml",
       [](const std::string& t) { return ReplaceAll(t, "<o Name=\"Rock\"/>", "<o Name=\"Nothing Such\"/>"); },
       0,
       {"Error creating game.  terrainobjects.xml: the climate \"",
        "\" places \"Nothing Such\" on the channel \"Rock\", and schema.xml has no unit of that name"}},
      {"no objects for a climate",
       "terrainobjects.xml",
       [](const std::string& t) { return ReplaceAll(t, "<terrainobjects Name=\"", "<terrainobjects Name=\"Other "); },
       0,
       {"Error creating game.  terrainobjects.xml has no objects for the climate \""}},
  };
  struct Running {
    const DataCase* c;
    filetest::ScratchFolder home;
    fs::path folder;
    pid_t child = -1;
  };
  std::vector<std::unique_ptr<Running>> runs;
  for (const DataCase& c : cases) {
    auto run = std::make_unique<Running>();
    run->c = &c;
    run->folder = DataFolderFor(run->home.Path(), c.file);
    Write(run->folder / c.file, c.spoil(gameprocess::ReadText(fs::path(TIDEFRONT_BINARY_DIR) / c.file)));
    // Terrain pictures that are there but are no pictures, whichever climate the seed picks.
    for (const char* picture : {"grassland/grass.jpg", "desert/dune.jpg", "tundra/snow.jpg", "volcanic/ash.jpg"})
      Write(run->folder / "hires" / "broken" / picture, "not a picture");
    Write(gameprocess::UserFolder(run->home.Path()) / "settings.xml",
          "<settings><property name=\"Version\" value=\"2\"/><property name=\"AutoStartGame\" value=\"1\"/>"
          "<property name=\"AskTutorial\" value=\"0\"/><property name=\"VictoryType\" value=\"1\"/>"
          "<property name=\"NumPlayers\" value=\"2\"/><property name=\"MapSize\" value=\"0\"/></settings>");
    // A stored profile, so the run is no first one: a first run would draw the map size of its first game.
    {
      testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", (run->home.Path() / "config").c_str());
      ProfileTable profile;
      profile.SetString("Version", kProfileVersion);
      ASSERT_TRUE(profile.Save(kProfileProductCode));
    }
    runs.push_back(std::move(run));
  }
  for (size_t first = 0; first < runs.size(); first += 4) {
    for (size_t i = first; i < runs.size() && i < first + 4; ++i) {
      Running& run = *runs[i];
      std::vector<std::string> settings = gameprocess::HeadlessSettings(run.home.Path(), 5);
      settings.push_back("TIDEFRONT_SEED=1");
      run.child = gameprocess::Start(run.folder / "tidefront", run.folder, settings, run.home.Path() / "output.txt");
    }
    for (size_t i = first; i < runs.size() && i < first + 4; ++i) {
      Running& run = *runs[i];
      SCOPED_TRACE(run.c->name);
      const gameprocess::RunResult result = gameprocess::Wait(run.child, run.home.Path() / "output.txt", kLimit);
      EXPECT_TRUE(result.exited) << result.output;
      EXPECT_EQ(result.exitCode, run.c->exitCode) << result.output;
      const std::string log = gameprocess::ReadText(gameprocess::UserFolder(run.home.Path()) / "log.txt");
      size_t at = 0;
      for (const std::string& text : run.c->said) {
        at = log.find(text, at);
        ASSERT_NE(at, std::string::npos) << "\"" << text << "\" missing from the log:\n" << log.substr(0, 6000);
      }
      EXPECT_EQ(log.find("smaller map size"), std::string::npos) << log.substr(0, 6000);
      // The player is told once.
      for (const char* message : {"Error creating game.", "Error loading units."})
        EXPECT_EQ(log.find(message), log.rfind(message)) << log.substr(0, 6000);
    }
  }
}

}  // namespace
