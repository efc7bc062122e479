// The layer check: a tree of one source file passes or fails by the layer table, and the real tree passes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/engine/files/FileTestSupport.h"

namespace {

// Runs the script check-layers.sh on folder trees and judges it by its exit status and its printed
// lines. RunCheck starts the script on one root and returns both in a CheckRun, which the two
// tests compare with what they expect. The table test writes one tiny source file per case into
// scratch trees, then looks for each file's line in the report. The other test runs the same
// script on the real source tree, so an include there that breaks the layer table fails the test
// program.
struct CheckRun {
  int status = -1;
  std::string output;
};

// Blocks until the script has ended. The status stays -1 when the pipe cannot be opened or the
// shell dies by a signal; no exit code has that value, so either test then fails.
CheckRun RunCheck(const std::string& root) {
  // popen hands over standard output alone, so 2>&1 joins the error stream to it. A message from
  // bash itself, such as a missing script, then shows up in the test's failure text, and an empty
  // output means both streams were silent.
  const std::string command =
      "bash '" + std::string(TIDEFRONT_SOURCE_DIR) + "/scripts/check-layers.sh' '" + root + "' 2>&1";
  CheckRun run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char block[4096];
  // Reads to the end before pclose, so that a long report cannot fill the pipe and leave the
  // script stuck or cut off. The block has no closing null, hence the append by count.
  for (size_t got; (got = std::fread(block, 1, sizeof(block), pipe)) > 0;) run.output.append(block, got);
  const int status = pclose(pipe);
  // pclose gives a wait status, not the exit code: on Linux an exit with 1 arrives as 256, and
  // WEXITSTATUS turns it back into 1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Each file includes one name; a failing file gets its own line with the rule it broke, a passing one none.
TEST(CheckLayersTest, IncludesPassOrFailByTheTable) {
  struct Case {
    // Path below the tree's root. It must differ from case to case and not be the tail of
    // another's path, because the report is searched for it.
    const char* file;
    // Written with its quotes or brackets, since both forms are tested. A relative one counts from
    // the file's own folder: "../gui/Frames.h" in engine/text/Glyph.cpp is expected to be refused
    // as engine/gui.
    const char* include;
    const char* failure;  // part of the file's failure line, or null when the include is allowed
  };
  const Case cases[] = {
      {"engine/core/Clock.cpp", "\"engine/os/Clock.h\"", "engine/core may not use engine/os"},
      {"engine/graphics/Pictures.cpp", "\"engine/platform/EngineLog.h\"",
       "engine/graphics may not use engine/platform"},
      {"engine/gui/MessageList.h", "\"game/world/Player.h\"", "engine/gui may not use game/world"},
      {"engine/gui/Frames.cpp", "\"engine/os/Window.h\"", "engine/gui may not use engine/os"},
      {"engine/text/Font.cpp", "\"../graphics/Bitmap.h\"", nullptr},
      {"engine/text/Glyph.cpp", "\"../gui/Frames.h\"", "engine/text may not use engine/gui"},
      {"engine/text/Local.cpp", "\"Local.h\"", nullptr},
      {"engine/platform/Application.cpp", "\"engine/files/LoadFile.h\"", nullptr},
      {"game/world/World.cpp", "\"engine/sound/SoundManager.h\"", nullptr},
      {"game/world/Orders.cpp", "\"game/view/WorldView.h\"", "game/world may not use game/view"},
      {"game/ai/ComputerPlayers.cpp", "\"game/interface/Interface.h\"", "game/ai may not use game/interface"},
      {"game/campaign/Campaign.cpp", "\"game/terrain/TerrainMap.h\"", nullptr},
      {"game/frontend/Menus.cpp", "\"game/ai/ComputerPlayers.h\"", "game/frontend may not use game/ai"},
      {"game/frontend/Title.cpp", "\"game/shell/Game.h\"", "game/frontend may not use game/shell"},
      {"game/frontend/Keys.cpp", "\"game/services/ControlSettings.h\"", nullptr},
      {"game/frontend/Pictures.cpp", "\"game/world/Ani.h\"", "game/frontend may not use game/world"},
      {"game/interface/Panels.cpp", "\"game/frontend/GameMenus.h\"", "game/interface may not use game/frontend"},
      {"game/interface/Keys.cpp", "\"game/services/ControlSettings.h\"", nullptr},
      {"game/interface/Hosts.cpp", "\"game/shell/GameHosts.h\"", "game/interface may not use game/shell"},
      {"game/services/Texts.cpp", "\"game/world/World.h\"", "game/services may not use game/world"},
      {"game/services/Cues.cpp", "\"game/shell/Game.h\"", "game/services may not use game/shell"},
      {"game/services/Sounds.cpp", "\"engine/sound/SoundManager.h\"", nullptr},
      {"game/world/Texts.cpp", "\"game/services/GameTexts.h\"", nullptr},
      {"game/view/Cues.cpp", "\"game/services/SoundEvents.h\"", nullptr},
      {"game/shell/Menus.cpp", "\"game/frontend/GameMenus.h\"", nullptr},
      {"game/editor/Editor.cpp", "\"game/world/World.h\"", "lies in no layer"},
      {"tools/packer/Main.cpp", "\"engine/gui/ListWidget.h\"", nullptr},
      {"tools/packer/Game.cpp", "\"game/world/World.h\"", "tools/packer may not use game/world"},
      {"tellwick/Main.cpp", "\"engine/os/Web.h\"", nullptr},
      {"tellwick/Pictures.cpp", "\"engine/graphics/Bitmap.h\"", "tellwick may not use engine/graphics"},
      {"tellwick/Checks.cpp", "\"tests/support/ProcessGuards.h\"", "lies in no layer tellwick may use"},
      {"tellwick/Labels.cpp", "\"engine/text/Font.h\"", "tellwick may not use engine/text"},
      {"tellwick/Form.cpp", "\"engine/gui/Widget.h\"", "tellwick may not use engine/gui"},
      {"tellwick/dialog/Dialog.cpp", "<FL/Fl_Window.H>", nullptr},
      {"tellwick/Settings.cpp", "<tinyxml.h>", nullptr},
      {"engine/gui/Window.cpp", "<FL/Fl.H>", "<FL/Fl.H> is for tellwick alone"},
      {"game/shell/Dialog.cpp", "<FL/Fl_Input.H>", "<FL/Fl_Input.H> is for tellwick alone"},
      {"engine/os/Window.cpp", "<SDL.h>", nullptr},
      {"engine/sound/Sound.cpp", "<SDL.h>", "<SDL.h> is for engine/os alone"},
      {"game/shell/Game.cpp", "<curl/curl.h>", "<curl/curl.h> is for engine/os alone"},
      {"engine/core/Net.cpp", "<sys/socket.h>", "<sys/socket.h> is for engine/os alone"},
      {"engine/files/Loader.cpp", "<jpeglib.h>", "<jpeglib.h> is for engine/graphics alone"},
      {"game/world/Units.cpp", "<tinyxml.h>", nullptr},
      {"engine/platform/Settings.cpp", "\"tinyxml.h\"", "<tinyxml.h> is for game/ alone"},
      {"tools/fontbake/Main.cpp", "<ft2build.h>", nullptr},
      {"tests/engine/AnyTest.cpp", "<SDL.h>", nullptr},
      {"bench/pictures/Bench.cpp", "\"game/shell/Game.h\"", nullptr},
      // Angle brackets find the tree's own headers too, so they are held to the table like quoted ones.
      {"engine/core/Strings.cpp", "<game/shell/Game.h>", "<game/shell/Game.h>: engine/core may not use game/shell"},
      {"engine/core/Array.cpp", "<engine/os/Window.h>", "engine/core may not use engine/os"},
      {"engine/files/Stream.cpp", "<engine/graphics/Bitmap.h>", nullptr},
      {"game/world/Ani.cpp", "<game/interface/Interface.h>", "game/world may not use game/interface"},
      {"tools/packer/Pack.cpp", "<engine/files/Package.h>", nullptr},
      {"tools/streamfile/Main.cpp", "<game/shell/BitmapStream.h>", "tools/streamfile may not use game/shell"},
      {"engine/os/Files.cpp", "<tests/support/ProcessGuards.h>", "lies in no layer engine/os may use"},
      // The world reads no clock, though its row allows the folders the clocks lie in; the layers above may.
      {"game/world/Steps.cpp", "\"engine/platform/Stopwatch.h\"", "game/world reads no clock"},
      {"game/world/Passes.cpp", "\"engine/platform/Profiler.h\"", "game/world reads no clock"},
      {"game/world/Ticks.cpp", "<engine/os/Clock.h>", "game/world reads no clock"},
      {"game/world/Dates.cpp", "\"game/services/WallClock.h\"", "game/world reads no clock"},
      {"game/world/Chrono.cpp", "<chrono>", "<chrono>: game/world reads no clock"},
      {"game/world/Time.h", "<ctime>", "<ctime>: game/world reads no clock"},
      {"game/world/CTime.cpp", "<time.h>", "<time.h>: game/world reads no clock"},
      {"game/world/Tables.cpp", "\"engine/platform/SystemHelpers.h\"", nullptr},
      {"game/world/Hosts.cpp", "\"engine/os/Paths.h\"", nullptr},
      {"game/world/Services.cpp", "\"game/services/UtcDate.h\"", nullptr},
      {"game/shell/Budget.cpp", "\"engine/platform/Stopwatch.h\"", nullptr},
      {"game/view/Sounds.cpp", "\"engine/platform/Profiler.h\"", nullptr},
      {"game/terrain/Clock.cpp", "\"engine/os/Clock.h\"", nullptr},
      {"engine/os/Timer.cpp", "<ctime>", nullptr},
  };
  // The exit status belongs to a whole run, so status 0 can only be shown in a tree without a
  // single failing file. The mixed tree shows that allowed files stay unreported beside failing
  // ones.
  filetest::ScratchFolder allowed;
  filetest::ScratchFolder mixed;
  for (const Case& c : cases) {
    const filetest::Bytes source = filetest::TextBytes("// x\n#include " + std::string(c.include) + "\n");
    filetest::WriteFile(mixed.Path() / c.file, source);
    if (!c.failure) filetest::WriteFile(allowed.Path() / c.file, source);
  }
  // The case of engine/text/Local.cpp includes a header beside itself, so both trees get an empty
  // one. The other included headers are not written.
  filetest::WriteFile(allowed.Path() / "engine/text/Local.h", {});
  filetest::WriteFile(mixed.Path() / "engine/text/Local.h", {});

  const CheckRun clean = RunCheck(allowed.Path().string());
  EXPECT_EQ(clean.status, 0) << clean.output;
  // Checked apart from the status: a run that ends with 0 but still prints something fails here.
  EXPECT_EQ(clean.output, "");

  const CheckRun run = RunCheck(mixed.Path().string());
  // Exactly 1, not just any failure: bash ends with 127 when it cannot find the script, and that
  // must not pass for a refused include.
  EXPECT_EQ(run.status, 1);
  for (const Case& c : cases) {
    // The colon ends the path, so a longer file name that merely begins with this one does not
    // match.
    const size_t line = run.output.find(std::string(c.file) + ":");
    if (!c.failure) {
      EXPECT_EQ(line, std::string::npos) << c.file << " includes " << c.include << "\n" << run.output;
      continue;
    }
    // Must come before the substr below, which throws when started at npos and would keep the
    // remaining cases from being checked.
    if (line == std::string::npos) {
      ADD_FAILURE() << c.file << " includes " << c.include << " unnoticed\n" << run.output;
      continue;
    }
    // Cuts the report to this file's line, since several cases expect the same words, such as
    // "game/world reads no clock", and another file's line could satisfy them. With the path at
    // 120 and the line's end at 180, 60 characters are taken; without a closing newline the length
    // is huge and substr stops at the end of the output.
    const std::string text = run.output.substr(line, run.output.find('\n', line) - line);
    EXPECT_NE(text.find(c.failure), std::string::npos) << text;
  }
}

// A failure here points at an include in the sources rather than at the script; the printed output
// tells which.
TEST(CheckLayersTest, TheSourceTreeKeepsItsLayers) {
  const CheckRun run = RunCheck(TIDEFRONT_SOURCE_DIR);
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
