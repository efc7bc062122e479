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

#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/GameProcess.h"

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
       "more than 4096 attributes"},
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
       "not readable XML"},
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
      {"gui.xml", crowded.c_str(), "more than 4096 attributes"},
      {"data.pak", "fifo", "data.pak"},
      {"data.pak", "folder", "data.pak"},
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

}  // namespace
